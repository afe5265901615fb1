// Particle effects designed in the editor: the emitter assets of the PSEM
// chunk (each with a particle type of its own) and the system assets of the
// PSYS chunk; systems built from them; and the fifteen built-in shape
// textures with their replacements among the embedded images.
#pragma once

#include <cstdint>

#include "runner/particles/particle_structs.h"

struct ChunkView;
struct CLayerParticleElement;
struct EmbeddedImage;
struct Texture;

constexpr int32_t kParticleShapeCount = 14;
constexpr int32_t kParticleTextureCount = 15;

// Chunk readers. A chunk whose counts or offsets run outside it is refused
// with a console line and adds nothing; the load goes on.
bool PSEM_Load(const ChunkView& chunk);
bool PSYS_Load(const ChunkView& chunk);
// Frees both asset tables (and forgets that the chunks were read).
void ParticleAssets_Free();

int32_t ParticleEmitterAsset_Count();
const CParticleEmitter* ParticleEmitterAsset_Get(int32_t index);
int32_t ParticleSystemAsset_Count();
bool ParticleSystemAsset_Exists(int32_t index);
const CParticleSystemAsset* ParticleSystemAsset_Get(int32_t index);

// A live system from asset A, on the given element or placed as
// ParticleSystem_CreateOnLayer places one; -1 when none is made.
int32_t ParticleSystem_CreateFromAsset(int32_t asset, int32_t layerId, bool persistent,
                                       CLayerParticleElement* element);
// A live system from asset A on no layer and in no room (a sequence's
// particle track draws it itself); -1 when none is made.
int32_t ParticleSystem_CreateFromAssetUnplaced(int32_t asset, bool persistent);
// part_particles_burst: the asset's emitters emit once into the system at (x, y).
void ParticleSystem_BurstAsset(int32_t system, float x, float y, int32_t asset);

// The start-up step: slots 0..13 from the runner's resource pack, slot 14 plain white.
void Particle_CreateShapeTextures();
void Particle_FreeShapeTextures();
Texture* Particle_GetShapeTexture(int32_t slot);
// After the embedded images are read: each shape's replacement, if any.
void Particle_FindShapeImages();
const EmbeddedImage* Particle_GetShapeReplacement(int32_t shape);
