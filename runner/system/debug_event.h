// debug_event: the debug commands game code sends by name, and the counts of
// live resources its "ResourceCounts" command reports.
#pragma once

#include <cstdint>

#include "runner/core/routines.h"

// Counts of pools kept by subsystems this one cannot call; filled at start-up
// by those that have them. A null entry counts none (highest index -1, no
// slots). A pool count gives the live entries and, through the out-values,
// the highest used index and the allocated slot count.
struct ResourceCountHooks {
    using PoolCount = int32_t (*)(int32_t* highest, int32_t* slotCount);
    using Count = int32_t (*)();
    PoolCount motionGrids = nullptr;
    PoolCount audioEmitters = nullptr;
    PoolCount particleSystems = nullptr;
    PoolCount particleTypes = nullptr;
    Count particleEmitters = nullptr;
    Count fonts = nullptr;
};
extern ResourceCountHooks g_ResourceCountHooks;

// Built-in handler; the registry's tables in runner/bindings name it.
// debug_event(command, [quiet]) -> a struct some commands fill.
void F_DebugEvent(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
