/*
 * Collects the listener's position, velocity and orientation in a ListenerState and sends them to
 * the audio library together. The setters only store and mark the state dirty; ListenerState_Apply
 * then makes the library calls and clears the mark. Gain takes a shorter path and reaches the
 * library as soon as it is set.
 */
#include "runner/audio/lib/listener_state.h"

#include "runner/audio/lib/al.h"
#include "runner/core/console.h"

void ListenerState_SetPosition(ListenerState& state, float x, float y, float z)
{
    state.position[0] = x;
    state.position[1] = y;
    state.position[2] = z;
    state.dirty = true;
}

void ListenerState_SetVelocity(ListenerState& state, float x, float y, float z)
{
    state.velocity[0] = x;
    state.velocity[1] = y;
    state.velocity[2] = z;
    state.dirty = true;
}

void ListenerState_SetOrientation(ListenerState& state, float atX, float atY, float atZ, float upX, float upY,
                                  float upZ)
{
    state.at[0] = atX;
    state.at[1] = atY;
    state.at[2] = atZ;
    state.up[0] = upX;
    state.up[1] = upY;
    state.up[2] = upZ;
    state.dirty = true;
}

// Leaves dirty alone, since ListenerState_Apply does not send the gain.
void ListenerState_SetGain(ListenerState& state, float gain)
{
    state.gain = gain;
    alListenerf(AL_GAIN, gain);
}

float ListenerState_GetGain(const ListenerState& state) { return state.gain; }

void ListenerState_Apply(ListenerState& state)
{
    // Without a context dirty stays set, so the values still count as unsent. The flag is not
    // tested here: every call with a context sends everything.
    if (alcGetCurrentContext() == nullptr) return;
    alListener3f(AL_POSITION, state.position[0], state.position[1], state.position[2]);
    if (uint32_t error = alGetError())
        g_DebugConsole->Output("Error setting listener position %d\n", static_cast<int>(error));
    alListener3f(AL_VELOCITY, state.velocity[0], state.velocity[1], state.velocity[2]);
    if (uint32_t error = alGetError())
        g_DebugConsole->Output("Error setting listener velocity %d\n", static_cast<int>(error));
    // The library takes the facing direction first, then the up direction, in one array.
    const float orientation[6] = {state.at[0], state.at[1], state.at[2], state.up[0], state.up[1], state.up[2]};
    alListenerfv(AL_ORIENTATION, orientation);
    if (uint32_t error = alGetError())
        g_DebugConsole->Output("Error setting listener orientation %d\n", static_cast<int>(error));
    state.dirty = false;
}
