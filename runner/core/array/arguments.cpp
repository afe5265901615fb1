// Arguments objects and the element stores they share with "Array" objects.
#include "runner/core/array/arguments.h"

#include "runner/core/array/arguments_element_store.h"
#include "runner/core/gc/gc.h"
#include "runner/core/object/method_call.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/object_prototypes.h"
#include "runner/core/object/properties.h"
#include "runner/core/object/script_ref.h"
#include "runner/core/object/struct_building.h"

namespace {

constexpr uint32_t LENGTH_FLAGS = MEMBER_CONFIGURABLE | MEMBER_WRITABLE;
constexpr uint32_t CALLEE_FLAGS = MEMBER_CONFIGURABLE | MEMBER_WRITABLE;

}  // namespace

void Arguments_Create(RValue* out, CScriptRef* method, int32_t argc, const RValue* args, bool strict)
{
    JS_NewObject(out);
    OVObjectBase* arguments = out->obj;
    // The new object stays on top of the GC context stack while its members are stored, because
    // the top entry is what array writes take as their container.
    GCContextScope context(arguments);
    arguments->m_flags |= OBJECT_FLAG_EXTENSIBLE;
    arguments->m_getHook = Arguments_GetHook;
    arguments->m_pClassName = "Arguments";
    OVObjectBase_SetMemberReal(arguments, "length", argc, LENGTH_FLAGS);

    // The store follows the declared count but "length" follows argc: a method declaring 3 and
    // called with 1 argument gets 3 slots and a "length" of 1.
    const int32_t declared = method != nullptr ? Method_DeclaredLength(method) : 0;
    OVObjectBase* store = ElementStore_Create(declared > argc ? declared : argc);
    ElementStore_Attach(arguments, store);
    // The store already has a slot for each argument, so no write here makes it grow and the order
    // does not affect the result.
    for (int32_t i = argc - 1; i >= 0; --i) ElementStore_Set(store, i, &args[i], MEMBER_ATTRIBUTES);

    if (!strict && method != nullptr) {
        RValue callee;
        RValue_InitObject(&callee, method);
        callee.flags = CALLEE_FLAGS;
        ObjectDefineHook define = Object_NearestDefineHook(arguments);
        (define != nullptr ? define : Object_DefaultDefineHook)(arguments, "callee", &callee, false);
    }
}

void Arguments_GetHook(OVObjectBase* object, RValue* out, const char* name)
{
    int64_t index = 0;
    const OVObjectBase* store = ElementStore_Of(object);
    // The bound is the store's slot count, not "length", so a declared argument that was not
    // passed still reads as undefined here. The result is the slot's bits without a count of its
    // own.
    if (Property_IsIndexName(name, &index) && store != nullptr && index < store->m_slotCount) {
        *out = store->m_pSlots[index];
        return;
    }
    Object_DefaultGetHook(object, out, name);
}

int32_t Arguments_DefineHook(OVObjectBase* object, const char* name, RValue* value, bool throwFlag)
{
    int64_t index = 0;
    OVObjectBase* store = ElementStore_Of(object);
    // The limit leaves room for index + 1 as a 32-bit slot count: 2147483646 is still an element,
    // while 2147483647 becomes an ordinary member.
    if (Property_IsIndexName(name, &index) && store != nullptr && index <= INT32_MAX - 1) {
        // An index beyond the store grows it, as an "Array" element write does,
        // rather than writing past its slots.
        ElementStore_Set(store, static_cast<int32_t>(index), value, value->flags & MEMBER_ATTRIBUTES);
        return DEFINE_DONE;
    }
    // The search starts at the prototype, because starting at an object that has this function as
    // its own hook would find it again and recurse without end.
    ObjectDefineHook define = Object_NearestDefineHook(object->m_pPrototype);
    return (define != nullptr ? define : Object_DefaultDefineHook)(object, name, value, throwFlag);
}
