// audio_bus_main: the main bus object, undefined while there is none.
#include "runner/audio/audio_variables.h"

#include "runner/audio/audio_bus.h"
#include "runner/core/value/value.h"

namespace {

// Returns true even without a bus, as undefined is a valid value here. The old value of out is
// released on both paths.
bool GetMainBus(CInstance*, int32_t, RValue* out)
{
    OVObjectBase* bus = Audio_GetMainBus();
    RValue_Release(out);
    if (bus == nullptr)
        RValue_InitUndefined(out);
    else
        RValue_InitObject(out, bus);
    return true;
}

constexpr GlobalVariableRow kAudioRows[] = {
    {"audio_bus_main", GetMainBus, nullptr},
};

}  // namespace

// The span views a constant array that lives for the whole run.
std::span<const GlobalVariableRow> Audio_GlobalVariableRows() { return kAudioRows; }
