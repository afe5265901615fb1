/*
 * Passes listener changes for index 0 on to the library's listener state and drops those for other
 * indexes. The default mask and the falloff model are kept here as plain globals. The model is
 * stored as given and tested both when set and when read back, so that only a known one is turned
 * into a library value.
 */
#include "runner/audio/audio_listener.h"

#include <algorithm>

#include "runner/audio/audio_core.h"
#include "runner/audio/lib/al.h"
#include "runner/audio/lib/listener_state.h"
#include "runner/core/console.h"

namespace {

uint32_t s_defaultListenerMask = 1;
int32_t s_falloffModel = 0;

// Model 0 is none; models 1 to 8 are the library's 0xD001 to 0xD008.
bool KnownModel(int32_t model) { return model >= 0 && model <= 8; }
// Model 3 gives 0xD000 + 3 = 0xD003. Call it only for a model that passes KnownModel.
uint32_t LibraryModel(int32_t model) { return model == 0 ? 0u : 0xD000u + static_cast<uint32_t>(model); }

// Also null when Audio_GetListener has none, so each caller tests the result.
ListenerState* ListenerAt(int32_t index) { return index == 0 ? Audio_GetListener() : nullptr; }

}  // namespace

void Audio_ListenerSetPosition(int32_t index, float x, float y, float z)
{
    if (ListenerState* listener = ListenerAt(index)) ListenerState_SetPosition(*listener, x, y, z);
}

void Audio_ListenerSetVelocity(int32_t index, float x, float y, float z)
{
    if (ListenerState* listener = ListenerAt(index)) ListenerState_SetVelocity(*listener, x, y, z);
}

void Audio_ListenerSetOrientation(int32_t index, float atX, float atY, float atZ, float upX, float upY, float upZ)
{
    if (ListenerState* listener = ListenerAt(index))
        ListenerState_SetOrientation(*listener, atX, atY, atZ, upX, upY, upZ);
}

bool Audio_ListenerGetData(int32_t index, float out[12])
{
    const ListenerState* listener = ListenerAt(index);
    if (listener == nullptr) return false;
    // Three floats each: position in 0 to 2, velocity 3 to 5, look 6 to 8, up 9 to 11. On false
    // the array is left untouched.
    std::copy(listener->position, listener->position + 3, out);
    std::copy(listener->velocity, listener->velocity + 3, out + 3);
    std::copy(listener->at, listener->at + 3, out + 6);
    std::copy(listener->up, listener->up + 3, out + 9);
    return true;
}

void Audio_SetMasterGain(int32_t index, float gain)
{
    if (ListenerState* listener = ListenerAt(index)) ListenerState_SetGain(*listener, std::max(gain, 0.0f));
}

float Audio_GetMasterGain(int32_t index)
{
    const ListenerState* listener = ListenerAt(index);
    return listener != nullptr ? ListenerState_GetGain(*listener) : 0.0f;
}

int32_t Audio_GetListenerCount() { return 1; }

const char* Audio_GetListenerName(int32_t index) { return index == 0 ? "default" : nullptr; }

uint32_t Audio_GetDefaultListenerMask() { return s_defaultListenerMask; }

void Audio_SetDefaultListenerMask(uint32_t mask) { s_defaultListenerMask = mask; }

void Audio_SetFalloffModel(int32_t model)
{
    // Kept even when unknown: the library then stays on its earlier model, while
    // Audio_GetALDistanceModel answers -1.
    s_falloffModel = model;
    if (KnownModel(model))
        alDistanceModel(LibraryModel(model));
    else
        g_DebugConsole->Output("Attempting to set audio falloff to unknown model\n");
}

int32_t Audio_GetALDistanceModel()
{
    if (KnownModel(s_falloffModel)) return static_cast<int32_t>(LibraryModel(s_falloffModel));
    g_DebugConsole->Output("Audio falloff is an unknown model\n");
    return -1;
}

void Audio_ResetListenerGlobals()
{
    s_defaultListenerMask = 1;
    s_falloffModel = 0;
}
