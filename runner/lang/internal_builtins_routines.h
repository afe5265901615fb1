// The routines of the internal built-ins, shared between their files and the
// built-in registry.
#pragma once

#include <cstdint>

// Forward declarations are enough, since the signatures use these types only through pointers and
// references.
class CInstance;
struct RValue;

// Objects, arrays and instanceof (internal_builtins_objects.cpp).
void F_JSNewQWLObject(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// Element i of the new array comes from args[i]; no arguments give an empty array.
void F_JSNewQWLArray(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// args[0] is the function to construct from, and the rest are passed to its construct routine.
void F_JSNew(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// Takes alternating names and values.
void F_JSNewObject(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_JSNewProperty(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// Leaves result untouched and works on self's prototype; a null self or an unknown script makes it
// do nothing.
void F_JSCopyStatic(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// The function comes first and the tested value second, the reverse of the written expression.
void F_JSInstanceOf(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_JSTypeOf(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);

// Exceptions (internal_builtins_exceptions.cpp).
void F_JSTryHook(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_JSTryUnhook(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_JSThrow(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_JSFinishCatch(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_JSFinishFinally(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_ExceptionUnhandledHandler(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
