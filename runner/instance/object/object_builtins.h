// The object built-ins of the resource group: questions about object
// definitions and the few defaults game code may change at run time. A
// changed default reaches only instances created afterwards.
#pragma once

#include <cstdint>

#include "runner/core/routines.h"

class CInstance;
struct RValue;

// The handlers, under the names they are registered with.
void F_ObjectExists(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_ObjectGetName(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_ObjectGetSprite(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_ObjectGetSolid(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_ObjectGetVisible(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_ObjectGetPersistent(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_ObjectGetMask(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_ObjectGetParent(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_ObjectGetPhysics(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_ObjectIsAncestor(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_ObjectSetSprite(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_ObjectSetSolid(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_ObjectSetVisible(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_ObjectSetPersistent(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_ObjectSetMask(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
