/*
 * Forwards two questions to functions installed in a global table, and answers them itself while
 * an entry is empty.
 */
#include "runner/lang/lang_hooks.h"

#include "runner/core/gc/gc.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/object_runtime_internal.h"
#include "runner/script/targets.h"

// Constant initialisation readies the table before any dynamic initialiser runs, so one that fills
// it is not overwritten later.
constinit LangHooks g_LangHooks;

const char* LangHooks_InstanceObjectName(const OVObjectBase* instance)
{
    return g_LangHooks.instanceObjectName != nullptr ? g_LangHooks.instanceObjectName(instance) : nullptr;
}

OVObjectBase* LangHooks_FirstInstance(CInstance* self, CInstance* other, int32_t target)
{
    if (g_LangHooks.firstInstance != nullptr) return g_LangHooks.firstInstance(self, other, target);
    switch (target) {
    case TARGET_SELF: return AsObject(self);
    case TARGET_OTHER: return AsObject(other);
    case TARGET_GLOBAL: return g_pGlobalObject;
    default: return nullptr;
    }
}
