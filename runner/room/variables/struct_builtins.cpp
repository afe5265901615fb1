// struct_foreach, and the static structs of functions and structs.
#include <vector>

#include "runner/core/error/error.h"
#include "runner/core/gc/gc.h"
#include "runner/core/object/method_call.h"
#include "runner/core/object/object_base.h"
#include "runner/core/value/held_value.h"
#include "runner/core/variable_names.h"
#include "runner/room/variables/variable_builtins.h"
#include "runner/room/variables/variable_builtins_internal.h"
#include "runner/script/argument_getters.h"
#include "runner/script/script_methods.h"
#include "runner/script/variable_cells.h"

using namespace variable_builtins;

namespace struct_builtins {

OVObjectBase* AsObject(CInstance* instance) { return reinterpret_cast<OVObjectBase*>(instance); }

// A callback's two arguments, released however the call ends.
struct NameAndValue {
    RValue values[2];
    NameAndValue(const char* name, const RValue* value)
    {
        RValue_InitString(&values[0], name);
        RValue_CopyConstruct(&values[1], value);
    }
    ~NameAndValue()
    {
        RValue_Release(&values[0]);
        RValue_Release(&values[1]);
    }
    NameAndValue(const NameAndValue&) = delete;
    NameAndValue& operator=(const NameAndValue&) = delete;
};

}  // namespace struct_builtins

void F_StructForeach(RValue&, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    if (!IsStruct(&args[0])) {
        Error_Show("struct_foreach :: argument 0 should be of type struct");
        return;
    }
    OVObjectBase* object = args[0].obj;
    RValue* method = Arg_GetMethod(args, 1, self, other);
    if (method == nullptr || object->m_pVariables == nullptr) return;
    // The ids are taken first: the callback may add or remove members, and a
    // removed member's cell goes back to the pool. Each is looked up again
    // when its turn comes; one removed by then is passed over.
    std::vector<int32_t> ids;
    ids.reserve(static_cast<size_t>(object->m_pVariables->Count()));
    object->m_pVariables->ForEach([&ids](int32_t id, RValue*) { ids.push_back(id); });
    GCContextScope keep(object);
    for (const int32_t id : ids) {
        const RValue* cell = object->m_pVariables != nullptr ? OVObjectBase_FindOwnVar(object, id) : nullptr;
        if (cell == nullptr) continue;
        struct_builtins::NameAndValue arguments(Variable_NameById(object, id), cell);
        HeldValue discarded;
        Method_CallValueEx(struct_builtins::AsObject(self), struct_builtins::AsObject(other), &discarded.value, method,
                           2, arguments.values);
    }
}

void F_StaticGet(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    OVObjectBase* statics = nullptr;
    if (IsStruct(&args[0])) {
        statics = args[0].obj->m_pPrototype;
    } else if (RValue_Kind(&args[0]) == VALUE_REF && RValue_RefType(&args[0]) == REFTYPE_SCRIPT) {
        // The reference holds the function id: a built-in's has no statics.
        statics = Script_GetStatics(RValue_RefIndex(&args[0]));
    } else if (RValue_Kind(&args[0]) != VALUE_OBJECT) {
        statics = Script_GetStatics(Arg_GetInt32(args, 0));
    }
    if (statics != nullptr) RValue_InitObject(&result, statics);
}

void F_StaticSet(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (!IsStruct(&args[0])) return;
    OVObjectBase* object = args[0].obj;
    OVObjectBase* statics = Arg_GetStruct(args, 1);
    if (statics == nullptr) return;
    for (const OVObjectBase* at = statics; at != nullptr; at = at->m_pPrototype) {
        if (at == object) {
            Error_Show("static_set :: infinite loop detected, unable to set");
            return;
        }
    }
    object->m_pPrototype = statics;
    GC_WriteBarrier(object, statics);
}
