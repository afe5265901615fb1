// The audio core's copy of the listener, handed to the library once a tick.
#pragma once

struct ListenerState {
    float position[3] = {};
    float velocity[3] = {};
    float at[3] = {0.0f, 0.0f, -1.0f};
    float up[3] = {0.0f, 0.0f, 1.0f};
    float gain = 1.0f;
    bool dirty = true;
};

void ListenerState_SetPosition(ListenerState& state, float x, float y, float z);
void ListenerState_SetVelocity(ListenerState& state, float x, float y, float z);
void ListenerState_SetOrientation(ListenerState& state, float atX, float atY, float atZ, float upX, float upY,
                                  float upZ);
void ListenerState_SetGain(ListenerState& state, float gain);
float ListenerState_GetGain(const ListenerState& state);
void ListenerState_Apply(ListenerState& state);
