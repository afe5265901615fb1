// The instance built-ins of the game function group that are not thin calls
// of an instance command (those live in instance_commands_builtins.cpp):
// copying instances, activation and deactivation by target, all at once or
// by region, saving, loading and changing the game, and the timer built-ins.
#pragma once

#include <cstdint>
#include <vector>

#include "runner/core/routines.h"

class CInstance;
struct RValue;

// The handlers, under the names they are registered with.
void F_InstanceCopy(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_InstanceDeactivateAll(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_InstanceDeactivateObject(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_InstanceDeactivateRegion(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_InstanceActivateAll(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_InstanceActivateObject(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_InstanceActivateRegion(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_Sleep(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_SchedulerResolutionSet(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_SchedulerResolutionGet(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);

// --- entries for compiled game code, which calls them directly ---------------------

// instance_destroy: no argument destroys self, one names the target, a
// second (read as a boolean) says whether the Destroy event runs.
void Instance_DestroyDirect(CInstance* self, CInstance* other, int32_t argc, RValue** args);
// instance_number of the object.
double Instance_NumberDirect(CInstance* self, CInstance* other, int32_t object);

// --- activation ------------------------------------------------------------------

// -1 self, -2 other, an id, -3 every deactivated instance, or an object with
// its descendants: each deactivated (and not destroyed) instance named is activated.
void Instance_ActivateTarget(CInstance* self, CInstance* other, int32_t target);

// The instances the activation built-ins walk, as the room holds them now:
// the active ones (and, while activations wait for the list update, those
// still held among the deactivated that are live again), and the deactivated
// ones (wherever the room still holds them). They are rebuilt on every
// request, so instances created since the last one are never missed.
const std::vector<CInstance*>& InstanceList_Active();
// Calls visit for each instance of the rebuilt list, when given.
const std::vector<CInstance*>& InstanceList_Deactivated(void (*visit)(CInstance* instance) = nullptr);

// The region of the last region built-in; edges count as inside.
struct ActivationRegion {
    bool inside = true;
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
};
extern ActivationRegion g_ActivationRegion;
