// The instances carried from the room being left to the next.
#include "runner/instance/instance.h"
#include "runner/room/room_table.h"

// Holds carried instances as plain pointers, which the list does not free, and finds them by id or
// position.
std::vector<CInstance*> g_CarriedInstances;
std::vector<std::string> g_CarriedLayerNames;

bool Run_IsCarriedInstance(int32_t id)
{
    // Room building asks this so that a placed record whose instance is already travelling is not
    // created twice.
    for (const CInstance* instance : g_CarriedInstances)
        if (instance->i_id == id) return true;
    return false;
}

int32_t Run_CarriedCount() { return static_cast<int32_t>(g_CarriedInstances.size()); }

CInstance* Run_CarriedInstance(int32_t index)
{
    const bool inRange = index >= 0 && static_cast<size_t>(index) < g_CarriedInstances.size();
    return inRange ? g_CarriedInstances[static_cast<size_t>(index)] : nullptr;
}
