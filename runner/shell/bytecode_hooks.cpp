// What the bytecode machine asks of the instance and room layers: variables
// by target number, the instances a `with` visits, and target names.
#include "runner/shell/bytecode_hooks.h"

#include <vector>

#include "runner/bytecode/vm_code_units.h"
#include "runner/bytecode/vm_exec.h"
#include "runner/bytecode/vm_target_hooks.h"
#include "runner/core/value/value.h"
#include "runner/instance/instance.h"
#include "runner/instance/object/object_def.h"
#include "runner/room/variables/variable_access.h"
#include "runner/room/with.h"
#include "runner/script/code.h"

namespace {

bool GetOnTarget(int32_t target, int32_t id, int32_t index, RValue* out, bool* noInstance)
{
    g_VariableNoInstance = false;
    const bool found = Variable_GetOnTarget(target, id, index, out, false, false);
    *noInstance = g_VariableNoInstance;
    return found;
}

// The instances a bytecode with statement visits, in the order they were
// gathered: for an object index its own instances and the pending ones of it
// or a descendant; for any other target what a with statement of compiled
// code visits (whose list holds all but the last, which runs first).
int32_t Gather(int32_t target, OVObjectBase* const** list)
{
    static std::vector<OVObjectBase*> s_gathered;
    s_gathered.clear();
    if (target >= 0 && target < INSTANCE_FIRST_ID) {
        CInstance* const* gathered = nullptr;
        const int32_t count = With_GatherObjectInstances(target, &gathered);
        for (int32_t i = 0; i < count; ++i) s_gathered.push_back(reinterpret_cast<OVObjectBase*>(gathered[i]));
        *list = s_gathered.data();
        return count;
    }
    WithIterator iterator;
    CInstance* self = nullptr;
    CInstance* other = nullptr;
    RValue number;
    RValue_InitReal(&number, target);
    const int32_t count = With_Begin(&iterator, &self, &other, &number);
    if (count > 0) {
        for (int32_t i = 1; i < count; ++i) s_gathered.push_back(reinterpret_cast<OVObjectBase*>(iterator.list[i]));
        s_gathered.push_back(reinterpret_cast<OVObjectBase*>(self));
    }
    With_End(&iterator, &self, &other);
    *list = s_gathered.data();
    return static_cast<int32_t>(s_gathered.size());
}

OVObjectBase* FirstOfTarget(CInstance* self, CInstance* other, int32_t target)
{
    ObjectIterator iterator;
    ObjectIter_Begin(&iterator, target, self, other, false);
    for (OVObjectBase* found; (found = ObjectIter_Next(&iterator)) != nullptr; ObjectIter_Advance(&iterator)) {
        // A struct self or the global object has no instance flags.
        if (found->m_objectKind != OBJECT_KIND_INSTANCE || !Instance_IsDead(static_cast<CInstance*>(found)))
            return found;
    }
    return nullptr;
}

}  // namespace

void Runner_InstallBytecodeHooks()
{
    g_CodeRunHooks.runBytecode = VM_RunCodeUnit;
    g_CodeRunHooks.attachBytecode = VM_AttachBytecode;
    g_CodeRunHooks.freeBytecode = VM_FreeBytecode;
    VM_InstallErrorHooks();
    g_VMTargetHooks.getOnTarget = GetOnTarget;
    g_VMTargetHooks.setOnTarget = Variable_SetOnTarget;
    g_VMTargetHooks.setOnObject = Variable_SetOnObject;
    g_VMTargetHooks.firstOfTarget = FirstOfTarget;
    g_VMTargetHooks.targetName = Variable_TargetTypeName;
    g_VMTargetHooks.gather = Gather;
}
