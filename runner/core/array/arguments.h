// Objects whose numeric member names index an element store: the Arguments
// object of a call, and "Array" objects. The store is the object's member 1,
// an object whose slots hold the elements; its slot count is the element
// count and its slot capacity may be larger.
#pragma once

#include <cstdint>

class CScriptRef;
class OVObjectBase;
struct RValue;

// The variable id under which both classes keep their element store.
constexpr int32_t ELEMENT_STORE_MEMBER = 1;

// The object's element store, or null.
OVObjectBase* ElementStore_Of(const OVObjectBase* object);

// --- Arguments objects ---------------------------------------------------------------

// out (raw storage) becomes the Arguments object of a call: "length" = argc,
// a store of the method's declared "length" slots when that is more than
// argc (the extra ones undefined), and, unless strict, "callee" = the method.
void Arguments_Create(RValue* out, CScriptRef* method, int32_t argc, const RValue* args, bool strict);
// Index names below the element count read the element (borrowed, as every
// get hook gives); any other name is an ordinary member.
void Arguments_GetHook(OVObjectBase* object, RValue* out, const char* name);
// Index names write the element, growing the store when the index lies
// beyond it; any other name goes to the prototypes' define hook.
int32_t Arguments_DefineHook(OVObjectBase* object, const char* name, RValue* value, bool throwFlag);

// --- "Array" objects -----------------------------------------------------------------

// out (raw storage) becomes an "Array" object of count undefined elements.
void ArrayObject_Create(RValue* out, int32_t count);
// Index names set the element; any other name goes to the define hook chain.
void ArrayObject_Put(OVObjectBase* object, RValue* value, const char* name);
// Element i receives a counted copy of the value (attributes 6). A store too
// small grows to 1.5 times its capacity, or to i + 1 when that is more; the
// elements between the old count and i become undefined. False for a negative i.
bool ArrayObject_SetElement(OVObjectBase* store, int32_t i, const RValue* value);
