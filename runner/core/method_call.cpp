// Methods whose code is compiled game code or a built-in are called directly;
// bytecode methods and the object runtime's own functions are not callable yet.
#include "runner/core/method_call.h"

#include "runner/core/memory_manager.h"
#include "runner/core/object_base.h"
#include "runner/core/script_ref.h"
#include "runner/core/struct_building.h"
#include "runner/script/builtin_table.h"
#include "runner/script/variable_names.h"

namespace {

CInstance* AsSelf(OVObjectBase* object) { return reinterpret_cast<CInstance*>(object); }

}  // namespace

int32_t Method_Invoke(OVObjectBase* self, OVObjectBase* other, RValue* result, CScriptRef* method, int32_t argc,
                      RValue* args)
{
    // A bound self wins over the self passed in; other is handed on unchanged either way.
    OVObjectBase* boundSelf = method->m_boundSelf.kind == VALUE_OBJECT ? method->m_boundSelf.obj : nullptr;
    OVObjectBase* callSelf = boundSelf != nullptr ? boundSelf : self;
    if (method->m_pCompiledRoutine != nullptr) {
        // Compiled code takes its arguments as an array of pointers.
        RValue* inlinePointers[16];
        // Up to 16 arguments need no allocation; with 17 the array takes 17 * sizeof(RValue*)
        // bytes from the manager.
        RValue** pointers = argc <= 16 ? inlinePointers
                                       : static_cast<RValue**>(MM_Alloc(sizeof(RValue*) * static_cast<uint64_t>(argc)));
        // The pointers lead into the caller's own array, so whatever the routine writes through
        // them lands in args.
        for (int32_t i = 0; i < argc; ++i) pointers[i] = &args[i];
        struct FreePointers {
            RValue** pointers;
            RValue** inlinePointers;
            ~FreePointers()
            {
                // Runs on a normal exit and when the routine throws, so the allocated array is not
                // leaked; the inline one must never reach MM_Free.
                if (pointers != inlinePointers) MM_Free(pointers);
            }
        } freePointers{pointers, inlinePointers};
        method->m_pCompiledRoutine(AsSelf(callSelf), AsSelf(other), result, argc, pointers);
    } else if (method->m_pNativeRoutine != nullptr) {
        method->m_pNativeRoutine(*result, AsSelf(callSelf), AsSelf(other), argc, args);
    }
    return 0;
}

int32_t Method_CallValue(OVObjectBase* self, RValue* result, const RValue* value, int32_t argc, RValue* args)
{
    // The kind is tested first because obj is read only for object values. Returning 1 leaves
    // result untouched.
    if (RValue_Kind(value) != VALUE_OBJECT || !Object_IsMethod(value->obj)) return 1;
    return Method_Invoke(self, self, result, static_cast<CScriptRef*>(value->obj), argc, args);
}

// The nearest holder decides: a member on the object that is not a method hides a method of that
// name further up the prototypes, and the search fails there.
bool Object_FindMethodMember(OVObjectBase* object, const char* name, RValue* out)
{
    const int32_t id = Variable_LookupInstanceId(name);
    if (id < 0) return false;
    for (OVObjectBase* holder = object; holder != nullptr; holder = holder->m_pPrototype) {
        const RValue* cell = OVObjectBase_FindOwnVar(holder, id);
        if (cell == nullptr) continue;
        if (RValue_Kind(cell) != VALUE_OBJECT || !Object_IsMethod(cell->obj)) return false;
        *out = *cell;
        return true;
    }
    return false;
}

void Method_NewUnbound(RValue* out, int32_t callableId, CInstance* /*self*/, CInstance* /*other*/)
{
    // Must come first, since it fills the raw storage that out->obj is read from.
    RValue_SetNewScriptRef(out);
    auto* method = static_cast<CScriptRef*>(out->obj);
    if (method == nullptr) return;
    if (const BuiltinFunction* row = Builtin_Row(callableId)) {
        method->m_pNativeRoutine = row->routine;
        method->m_pName = row->name;
    }
}
