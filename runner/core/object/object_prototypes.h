// The root objects of the object runtime and the objects made from them:
// plain objects of class "Object", native function objects, and the
// instance test of `instanceof`.
#pragma once

#include <cstdint>

#include "runner/core/routines.h"

class CInstance;
class CScriptRef;
class OVObjectBase;
struct RValue;

// The "Object" prototype: class "Object", no prototype of its own, the
// default property hooks and a "toString" that renders structs. Made on first
// use, never collected.
OVObjectBase* JS_CreateObjectPrototype();

// result (raw storage) becomes a new struct of class "Object" whose prototype
// is the "Object" prototype, extensible, with the default hooks. The other
// parameters let it serve as the construct hook of native constructors.
void JS_NewObject(RValue* result, OVObjectBase* function = nullptr, CInstance* other = nullptr, int32_t argc = 0,
                  RValue* args = nullptr);

// A function object (class "Function") running the routine; "length" holds
// the arity. A constructor is made with JS_NewObject as its construct hook.
CScriptRef* JS_CreateNativeFunction(BuiltinRoutine routine, int32_t arity, bool isConstructor);

// Whether the value's prototype chain reaches the function's prototype object
// (its member 0): 0 no (also for a value that is no object), 1 yes, 2 the
// function has no prototype object.
int32_t Function_HasInstance(OVObjectBase* function, const RValue* value);

// Lets `instanceof` recognise what a constructor made by compiled code
// constructs: its static struct becomes its prototype member (member 0), and
// Function_HasInstance its instance test, unless it has its own.
void Method_PrepareConstructor(CScriptRef* constructor);
