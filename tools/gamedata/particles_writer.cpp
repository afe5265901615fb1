/*
 * Writes the particle emitters and the particle systems as two separate chunks that begin alike.
 * Both writers reserve one offset slot per record, then append the records in order and patch each
 * slot as its record starts. Emitter records have a fixed field order, while system records vary
 * in length with their emitter lists. A system names its emitters by index, and the indexes are
 * written as given, so the caller must keep them in step with the emitter list.
 */
#include "tools/gamedata/particles_writer.h"

#include <cstdint>

#include "tools/gamedata/chunk_builder.h"
#include "tools/gamedata/game_description.h"

namespace gamedata {

namespace {

// Room for the record offsets, each patched to its record as it is written.
uint32_t OffsetSlots(ChunkBuilder& chunk, size_t count)
{
    chunk.U32(1);
    chunk.U32(static_cast<uint32_t>(count));
    // Taken after the count and before the padding, so this is the position of slot 0; the slot of
    // record i is 4 * i bytes further on.
    const uint32_t slots = chunk.Size();
    chunk.Pad(4 * count);
    return slots;
}

void Bool(ChunkBuilder& chunk, bool value) { chunk.U32(value ? 1 : 0); }

// The order of the calls is the record's layout. A record of 236 bytes is 59 words; all but the
// colours come to 56, so colour has to hold three entries.
void WriteEmitter(ChunkBuilder& chunk, const ParticleEmitterDescription& e)
{
    chunk.StringRef(e.name);
    Bool(chunk, e.enabled);
    chunk.I32(e.mode);
    chunk.F32(e.number);
    Bool(chunk, e.relative);
    chunk.F32(e.delayMin);
    chunk.F32(e.delayMax);
    chunk.I32(e.delayUnit);
    chunk.F32(e.intervalMin);
    chunk.F32(e.intervalMax);
    chunk.I32(e.intervalUnit);
    chunk.I32(e.distribution);
    chunk.I32(e.regionShape);
    for (float f : {e.centreX, e.centreY, e.width, e.height}) chunk.F32(f);
    // A constant word between the region and the sprite; it puts the sprite at byte 72 of the
    // record.
    chunk.U32(0);
    chunk.I32(e.sprite);
    chunk.I32(e.shape);
    chunk.F32(e.frame);
    Bool(chunk, e.animate);
    Bool(chunk, e.stretch);
    Bool(chunk, e.randomFrame);
    for (uint32_t colour : e.colour) chunk.U32(colour);
    Bool(chunk, e.additive);
    // The order in this list is the order in the record, so a field moved here shifts what a
    // reader finds.
    for (float f : {e.lifeMin, e.lifeMax, e.xscale, e.yscale, e.sizeXMin, e.sizeXMax, e.sizeYMin, e.sizeYMax,
                    e.sizeXIncr, e.sizeYIncr, e.sizeXWiggle, e.sizeYWiggle, e.speedMin, e.speedMax, e.speedIncr,
                    e.speedWiggle, e.gravAmount, e.gravDir, e.dirMin, e.dirMax, e.dirIncr, e.dirWiggle, e.angMin,
                    e.angMax, e.angIncr, e.angWiggle})
        chunk.F32(f);
    Bool(chunk, e.angRelative);
    for (int32_t word : {e.deathType, e.deathNumber, e.stepType, e.stepNumber}) chunk.I32(word);
}

}  // namespace

void WriteParticleEmitters(GameDataWriter& writer, const std::vector<ParticleEmitterDescription>& emitters)
{
    ChunkBuilder& chunk = writer.AddChunk("PSEM");
    const uint32_t slots = OffsetSlots(chunk, emitters.size());
    for (size_t i = 0; i < emitters.size(); ++i) {
        chunk.PatchLabelRef(slots + 4 * static_cast<uint32_t>(i), chunk.Here());
        WriteEmitter(chunk, emitters[i]);
    }
}

void WriteParticleSystems(GameDataWriter& writer, const std::vector<ParticleSystemDescription>& systems)
{
    ChunkBuilder& chunk = writer.AddChunk("PSYS");
    const uint32_t slots = OffsetSlots(chunk, systems.size());
    for (size_t i = 0; i < systems.size(); ++i) {
        const ParticleSystemDescription& s = systems[i];
        chunk.PatchLabelRef(slots + 4 * static_cast<uint32_t>(i), chunk.Here());
        chunk.StringRef(s.name);
        chunk.I32(s.xorigin);
        chunk.I32(s.yorigin);
        chunk.I32(s.drawOrder);
        Bool(chunk, s.globalSpace);
        // Six words come before the indexes, so a system with 2 emitters takes 32 bytes.
        chunk.I32(static_cast<int32_t>(s.emitters.size()));
        for (int32_t index : s.emitters) chunk.I32(index);
    }
}

}  // namespace gamedata
