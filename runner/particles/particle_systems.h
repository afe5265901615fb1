// The particle-system table: creation on a layer or at a depth, clearing and
// destruction, deferred depth changes, the per-step update and what happens
// to systems when a room ends and the next one starts. A system is bound to
// the current room through a particle-system layer element; both keep the
// other's index in step.
#pragma once

#include <cstdint>

#include "runner/particles/particle_structs.h"

class CRoom;
struct CLayerParticleElement;

CParticleSystem* ParticleSystem_Get(int32_t index);
bool ParticleSystem_Exists(int32_t index);
int32_t ParticleSystem_Count();
int32_t ParticleSystem_CountUsed(int32_t* last, int32_t* slots);
int32_t ParticleSystem_CountParticles(int32_t index);

// Takes a slot and links the system with the element (which may be null).
int32_t ParticleSystem_Create(int32_t layerId, bool persistent, CLayerParticleElement* element);
// Layer -1: a new element at depth 0 of the current room; else on that layer
// of the target room of layer functions. -1 when the room or layer is missing.
int32_t ParticleSystem_CreateOnLayer(int32_t layerId, bool persistent);
// Places a new element as ParticleSystem_CreateOnLayer does; null on failure.
CLayerParticleElement* ParticleSystem_PlaceElement(int32_t layerId);
void ParticleSystem_Clear(int32_t index, bool newElement);
void ParticleSystem_Destroy(int32_t index);
void ParticleSystem_DestroyAll();
// Every type and every system gone (the runner's one-time initialisation).
void Particle_ClearAll();
// Everything freed, the shape textures included (the runner's shutdown);
// the rooms are gone by then and are not touched.
void Particle_Shutdown();
// Every system record freed without touching any room.
void ParticleSystem_FreeRecords();

void ParticleSystem_SetPosition(int32_t index, float x, float y);
void ParticleSystem_SetColour(int32_t index, uint32_t colour, float alpha);
void ParticleSystem_SetAngle(int32_t index, float degrees);
void ParticleSystem_SetAutoDraw(int32_t index, bool on);
void ParticleSystem_SetAutoUpdate(int32_t index, bool on);
void ParticleSystem_SetDrawOrder(int32_t index, bool oldToNew);
void ParticleSystem_SetGlobalSpace(int32_t index, bool on);
void ParticleSystem_SetMatrix(int32_t index, const float matrix[16]);

// Stores the depth; the system moves there when the step's lists are next
// brought up to date (ParticleSystem_ApplyDepthChanges).
void ParticleSystem_SetDepth(int32_t index, float depth);
void ParticleSystem_ApplyDepthChanges();
void ParticleSystem_ReattachAtDepth(int32_t index);
void ParticleSystem_SetLayer(int32_t index, int32_t layerId);
int32_t ParticleSystem_GetLayer(int32_t index);

// Every existing system with automatic update, once.
void ParticleSystem_UpdateAll();
void ParticleSystem_Update(int32_t index);

void ParticleSystem_RoomEnd(CRoom* room);
void ParticleSystem_RoomStart(CRoom* room);
