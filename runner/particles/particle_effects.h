// The engine effects: twelve ready-made particle effects drawn below or above
// the room, or on a layer, from 35 engine-owned particle types whose settings
// are written again on every call. Main thread only.
#pragma once

#include <cstdint>

class CLayer;

constexpr int32_t kEffectKindCount = 12;
constexpr int32_t kEffectTypeCount = 35;
constexpr float kEffectDepthBelow = 50.0f;
constexpr float kEffectDepthAbove = -15000.0f;

// The two engine systems and the effect types, each made when missing.
void Effect_InitSystems();
// Runs Effect_InitSystems, then effect kind 0..11 into the system; another
// kind makes nothing more. Size 0 small, 2 large, anything else medium.
void Effect_Create(int32_t system, int32_t kind, float x, float y, int32_t size, uint32_t colour);
// The particles of both engine systems (not those of layer effect systems).
void Effect_Clear();
// The step factor that keeps effects alike in real time at higher game speeds.
float Effect_SpeedFactor();

int32_t Effect_SystemBelow();
int32_t Effect_SystemAbove();
// The layer's effect system, made when it has none as any system is made on
// a layer (on it in the current room, else at depth 0 of the current room);
// -1 when none can be made. The layer keeps it: one system a layer.
int32_t Effect_LayerSystem(CLayer* layer);
// The type table no longer holds the effect types: they are made again.
void Effect_ForgetTypes();
// Start state again (the systems are not destroyed: the system table is).
void Effect_Forget();
// The type index of an effect type, in creation order (tests).
int32_t Effect_Type(int32_t slot);
