#pragma once

#include <vector>

namespace gamedata {

class GameDataWriter;
struct ParticleEmitterDescription;
struct ParticleSystemDescription;

// The particle-emitter chunk (PSEM): a word (1), the record count, each
// record's offset, then the 236-byte records.
void WriteParticleEmitters(GameDataWriter& writer, const std::vector<ParticleEmitterDescription>& emitters);
// The particle-system chunk (PSYS): a word (1), the record count, each
// record's offset; a record is the name's offset, the origin, the draw order,
// the global-space word and the emitter count with the emitter indexes.
void WriteParticleSystems(GameDataWriter& writer, const std::vector<ParticleSystemDescription>& systems);

}  // namespace gamedata
