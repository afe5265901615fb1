// What the value built-ins ask of the instance layer above them: an
// instance's object name (instanceof) and the first instance a target names
// (@@GetInstance@@, method). The instance layer fills them when it is linked
// (runner/instance/instance.cpp); until then no instance exists, and the
// callers below answer as that layer would with none.
#pragma once

#include <cstdint>

class CInstance;
class OVObjectBase;

struct LangHooks {
    // The name of an instance's object; null when it has none.
    const char* (*instanceObjectName)(const OVObjectBase* instance) = nullptr;
    // The first instance the target number names; null when none.
    OVObjectBase* (*firstInstance)(CInstance* self, CInstance* other, int32_t target) = nullptr;
};
extern constinit LangHooks g_LangHooks;

const char* LangHooks_InstanceObjectName(const OVObjectBase* instance);
// Without the instance layer: self, other and the global object; null for the rest.
OVObjectBase* LangHooks_FirstInstance(CInstance* self, CInstance* other, int32_t target);
