// Variables read on an instance that describe the running event and the
// system rather than the instance: async_load, event_data, display_aa,
// delta_time and webgl_enabled. Self is not used.
#include "runner/collections/ds_registry.h"
#include "runner/core/frame_timing.h"
#include "runner/gfx/gr_display.h"
#include "runner/instance/events/event_dispatch.h"
#include "runner/room/variables/instance_variables.h"
#include "runner/room/variables/instance_variables_internal.h"

using namespace instance_variables;

namespace {

// Five getters share one signature, leave the instance and index unused, put a value in out and
// pass back what Real or Reference returns. The two map getters go through MapOrNone: a negative
// map id reads as the real -1, while 0 and up becomes a ds_map reference. A constant table ties
// each getter to its id and name, and the last function hands that table out.
bool MapOrNone(RValue* out, int32_t map) { return map < 0 ? Real(out, -1.0) : Reference(out, REFTYPE_DS_MAP, map); }

bool GetAsyncLoad(CInstance*, int32_t, RValue* out) { return MapOrNone(out, g_AsyncEventCurrentMap); }

bool GetEventData(CInstance*, int32_t, RValue* out) { return MapOrNone(out, Event_GetCurrentDataMap()); }

bool GetDisplayAA(CInstance*, int32_t, RValue* out) { return Real(out, Graphics_GetMultisampleMask()); }

bool GetDeltaTime(CInstance*, int32_t, RValue* out) { return Real(out, static_cast<double>(Run_GetDeltaTime())); }

bool GetWebGLEnabled(CInstance*, int32_t, RValue* out) { return Real(out, 1.0); }

constexpr InstanceVariableRow kInstanceSystemRows[] = {
    {INSTANCE_VAR_ASYNC_LOAD, "async_load", GetAsyncLoad, nullptr},
    {INSTANCE_VAR_EVENT_DATA, "event_data", GetEventData, nullptr},
    {INSTANCE_VAR_DISPLAY_AA, "display_aa", GetDisplayAA, nullptr},
    {INSTANCE_VAR_DELTA_TIME, "delta_time", GetDeltaTime, nullptr},
    {INSTANCE_VAR_WEBGL_ENABLED, "webgl_enabled", GetWebGLEnabled, nullptr},
};

}  // namespace

// The span only views the table, which has static storage, so callers may keep it.
std::span<const InstanceVariableRow> InstanceVariables_SystemRows() { return kInstanceSystemRows; }
