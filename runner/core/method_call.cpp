// Methods whose code is compiled game code or a built-in are called directly;
// bytecode methods and the object runtime's own functions are not callable yet.
#include "runner/core/method_call.h"

#include "runner/core/memory_manager.h"
#include "runner/core/object_base.h"
#include "runner/core/script_ref.h"
#include "runner/script/builtin_table.h"
#include "runner/script/variable_names.h"

namespace {

CInstance* AsSelf(OVObjectBase* object) { return reinterpret_cast<CInstance*>(object); }

}  // namespace

int32_t Method_CallValue(OVObjectBase* self, RValue* result, const RValue* value, int32_t argc, RValue* args)
{
    if (RValue_Kind(value) != VALUE_OBJECT || !Object_IsMethod(value->obj)) return 1;
    auto* ref = static_cast<CScriptRef*>(value->obj);
    OVObjectBase* boundSelf = ref->m_boundSelf.kind == VALUE_OBJECT ? ref->m_boundSelf.obj : nullptr;
    OVObjectBase* callSelf = boundSelf != nullptr ? boundSelf : self;
    if (ref->m_pCompiledRoutine != nullptr) {
        // Compiled code takes its arguments as an array of pointers.
        RValue* inline_pointers[16];
        RValue** pointers = argc <= 16 ? inline_pointers
                                       : static_cast<RValue**>(MM_Alloc(sizeof(RValue*) * static_cast<uint64_t>(argc)));
        for (int32_t i = 0; i < argc; ++i) pointers[i] = &args[i];
        ref->m_pCompiledRoutine(AsSelf(callSelf), AsSelf(callSelf), result, argc, pointers);
        if (pointers != inline_pointers) MM_Free(pointers);
    } else if (ref->m_pNativeRoutine != nullptr) {
        ref->m_pNativeRoutine(*result, AsSelf(callSelf), AsSelf(callSelf), argc, args);
    }
    return 0;
}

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
    auto* method = new CScriptRef(g_DefaultSlotCount, VALUE_UNSET);
    if (const BuiltinFunction* row = Builtin_Row(callableId)) {
        method->m_pNativeRoutine = row->routine;
        method->m_pName = row->name;
    }
    RValue_InitObject(out, method);
    out->flags = 0;
}
