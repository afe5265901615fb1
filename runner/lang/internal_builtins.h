// The object runtime's internal built-ins: the "@@" rows and a few test and
// exception rows. Compiled code calls @@NewQWLObject@@ (`new`),
// @@NewQWLArray@@ (array literals), @@This@@, @@Global@@ and @@Other@@ through
// its link rows; the others serve the bytecode machine.
#pragma once

#include <cstdint>

#include "runner/core/routines.h"

class CInstance;
class OVObjectBase;

// The first instance the target number names (-1 self, -2 other, -3 all, an
// object index or an instance id), the global object for -5; null when none.
OVObjectBase* Target_FirstInstance(CInstance* self, CInstance* other, int32_t target);

// Built-in handlers; the registry's tables in runner/bindings name them.
void F_JSThis(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_JSGlobal(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_JSPrint(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_JSFail(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_JSDelete(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_JSNull(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_JSNullObject(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_JSOther(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_JSGetInstance(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
