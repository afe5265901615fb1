// The PSEM and PSYS readers and the asset tables they fill.
#include "runner/particles/particle_assets.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "runner/core/console.h"
#include "runner/core/value/conversions.h"
#include "runner/gamedata/chunk_view.h"
#include "runner/lang/ref_validity_hooks.h"
#include "runner/particles/particle_types.h"

namespace {

// Turns two chunks of the game data into tables of emitter and system assets, which are then
// looked up by index. Each loader checks its whole chunk in a first pass and builds objects in a
// second, so the record readers do no bounds checks of their own. A system asset refers to
// emitters by their position in the emitter table, and those references are pruned once the
// emitters have been read, whichever chunk comes first. The tables own their objects and names
// until ParticleAssets_Free.
constexpr uint32_t kEmitterRecordSize = 236;
// The header ends with the emitter count at offset 20, and the emitter indexes follow from offset
// 24. The emitter record above has a fixed size instead: its last field is at 232 and takes 4
// bytes.
constexpr uint32_t kSystemRecordHeader = 24;

std::vector<CParticleEmitter*> s_emitterAssets;
std::vector<CParticleSystemAsset*> s_systemAssets;
bool s_emittersRead = false;

// The copy includes the terminator and comes from new[], to match the delete[] in
// ParticleAssets_Free. The text must not be null, since strlen reads it at once.
char* CopyText(const char* text)
{
    const size_t length = std::strlen(text);
    auto* copy = new char[length + 1];
    std::memcpy(copy, text, length + 1);
    return copy;
}

// The offset of record i when a record of `size` bytes lies wholly inside
// the chunk there; 0 otherwise.
uint32_t RecordAt(const ChunkView& chunk, uint32_t i, uint32_t size)
{
    uint32_t offset = 0;
    // The offset table starts at byte 8, after the count at byte 4, with four bytes per record.
    if (!chunk.Word(8 + 4 * i, &offset)) return 0;
    // The order of the tests keeps the unsigned subtractions from wrapping. With start 1000,
    // length 500 and offset 1300, 200 bytes remain, so a record of 236 bytes is refused.
    if (offset < chunk.start || offset - chunk.start > chunk.length || chunk.length - (offset - chunk.start) < size)
        return 0;
    return offset;
}

// The chunk's record count, when its offset table fits in the chunk.
bool RecordCount(const ChunkView& chunk, uint32_t* count)
{
    // The length is tested before 8 is taken from it, and the division avoids the overflow that
    // multiplying a huge count by 4 could cause. A length of 28 allows at most 5 records.
    return chunk.Word(4, count) && chunk.length >= 8 && *count <= (chunk.length - 8) / 4;
}

// Reads fields by their byte offset from the start of one record. It uses memcpy because a record
// need not be aligned for its field types, and it relies on the loaders having checked the
// record's extent.
struct RecordReader {
    const uint8_t* at;
    int32_t I32(uint32_t offset) const
    {
        int32_t value = 0;
        std::memcpy(&value, at + offset, 4);
        return value;
    }
    uint32_t U32(uint32_t offset) const { return static_cast<uint32_t>(I32(offset)); }
    float F32(uint32_t offset) const
    {
        float value = 0.0f;
        std::memcpy(&value, at + offset, 4);
        return value;
    }
    bool Bool(uint32_t offset) const { return U32(offset) != 0; }
    // A float field the type holds as a whole number.
    int32_t Whole(uint32_t offset) const { return Real_TruncateToInt32(F32(offset)); }
};

// Builds one emitter asset together with a new particle type of its own, and links them through
// typeIndex. The emitter's position in s_emitterAssets is its asset index, so records must be read
// in chunk order.
void ReadEmitterRecord(const RecordReader& r, const char* name)
{
    const int32_t typeIndex = ParticleType_Create();
    CParticleType* t = ParticleType_Get(typeIndex);
    t->sprite = r.I32(72);
    t->shape = r.I32(76);
    t->frame = r.Whole(80);
    t->animate = r.Bool(84);
    t->stretch = r.Bool(88);
    t->random = r.Bool(92);
    // Mode 2 makes Particle_StepColour blend through all three colours read below.
    t->colourMode = 2;
    for (uint32_t c = 0; c < 3; ++c) t->colour[c] = r.U32(96 + 4 * c);
    // The top byte of each colour carries its alpha: 0x80 there gives 128 / 255, about 0.502.
    // Particle_BlendColour later ignores that byte.
    t->alpha1 = static_cast<float>(t->colour[0] >> 24) / 255.0f;
    t->alpha2 = static_cast<float>(t->colour[1] >> 24) / 255.0f;
    t->alpha3 = static_cast<float>(t->colour[2] >> 24) / 255.0f;
    t->additive = r.Bool(108);
    t->life_min = r.Whole(112);
    t->life_max = r.Whole(116);
    t->xscale = r.F32(120);
    t->yscale = r.F32(124);
    // The order of this array is the order of the fields in the record: entry i is read from 128 +
    // 4 * i. The 22 entries end at 216, where ang_relative follows, so moving an entry would load
    // the wrong field.
    float* const floats[] = {&t->size_xmin,  &t->size_xmax,  &t->size_ymin,    &t->size_ymax,
                             &t->size_xincr, &t->size_yincr, &t->size_xwiggle, &t->size_ywiggle,
                             &t->speed_min,  &t->speed_max,  &t->speed_incr,   &t->speed_wiggle,
                             &t->grav_amount, &t->grav_dir,  &t->dir_min,      &t->dir_max,
                             &t->dir_incr,   &t->dir_wiggle, &t->ang_min,      &t->ang_max,
                             &t->ang_incr,   &t->ang_wiggle};
    for (uint32_t i = 0; i < sizeof(floats) / sizeof(floats[0]); ++i) *floats[i] = r.F32(128 + 4 * i);
    t->ang_relative = r.Bool(216);
    t->death_type = r.I32(220);
    t->death_number = r.I32(224);
    t->step_type = r.I32(228);
    t->step_number = r.I32(232);

    auto* e = new CParticleEmitter{};
    e->name = CopyText(name);
    e->enabled = r.Bool(4);
    e->mode = r.I32(8);
    e->number = r.F32(12);
    e->relative = r.Bool(16);
    e->delay_min = r.F32(20);
    e->delay_max = r.F32(24);
    e->delay_unit = r.I32(28);
    e->interval_min = r.F32(32);
    e->interval_max = r.F32(36);
    e->interval_unit = r.I32(40);
    e->distribution = r.I32(44);
    e->shape = r.I32(48);
    // The record holds a centre and a size, while the emitter holds edges: a centre of 10 and a
    // width of 4 become xmin 8 and xmax 12.
    const float cx = r.F32(52), cy = r.F32(56), w = r.F32(60), h = r.F32(64);
    e->xmin = cx - w * 0.5f;
    e->ymin = cy - h * 0.5f;
    e->xmax = cx + w * 0.5f;
    e->ymax = cy + h * 0.5f;
    e->particleType = typeIndex;
    s_emitterAssets.push_back(e);
}

// Emitter indexes of the system assets that name no emitter asset are
// dropped, each with a console line; only once the emitters are known.
void DropMissingEmitters()
{
    // Before the emitters are read each index would look missing, and the systems would lose their
    // lists. Both loaders call this function, so either order of the chunks works.
    if (!s_emittersRead) return;
    for (CParticleSystemAsset* asset : s_systemAssets) {
        std::vector<int32_t> kept;
        for (int32_t index : asset->emitters) {
            if (ParticleEmitterAsset_Get(index) != nullptr) {
                kept.push_back(index);
                continue;
            }
            g_DebugConsole->Output("Particle system asset %d names emitter %d, which does not exist: it is left out\n",
                                   asset->index, index);
        }
        // The kept indexes stay in their old order, on which FillFromAsset and the burst depend.
        asset->emitters.swap(kept);
    }
}

}  // namespace

// Returns true even for a refused chunk; the console line is the sign of failure. A refusal also
// leaves s_emittersRead unset, so the system assets keep their emitter lists.
bool PSEM_Load(const ChunkView& chunk)
{
    uint32_t count = 0;
    if (!RecordCount(chunk, &count)) {
        g_DebugConsole->Output("Chunk PSEM is refused: its record count runs past the chunk\n");
        return true;
    }
    // Every record is checked before any is read, so a refused chunk adds nothing.
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = RecordAt(chunk, i, kEmitterRecordSize);
        uint32_t nameOffset = 0;
        // The name must be readable here because CopyText cannot take null.
        if (offset == 0 || !chunk.FileWord(offset, &nameOffset) || chunk.Text(nameOffset) == nullptr) {
            g_DebugConsole->Output("Chunk PSEM is refused: emitter record %u lies outside the chunk or has no name\n",
                                   i);
            return true;
        }
    }
    s_emitterAssets.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        // The first pass has shown that this offset is not 0, so it can be used without another
        // test.
        const uint32_t offset = RecordAt(chunk, i, kEmitterRecordSize);
        const RecordReader reader{chunk.file + offset};
        ReadEmitterRecord(reader, chunk.Text(reader.U32(0)));
    }
    s_emittersRead = true;
    DropMissingEmitters();
    return true;
}

bool PSYS_Load(const ChunkView& chunk)
{
    uint32_t count = 0;
    bool good = RecordCount(chunk, &count);
    for (uint32_t i = 0; good && i < count; ++i) {
        const uint32_t offset = RecordAt(chunk, i, kSystemRecordHeader);
        uint32_t emitters = 0;
        // RecordAt has already ensured that the header fits, so the subtraction in the bound
        // cannot wrap. A record 100 bytes into a chunk of 140 leaves 16 bytes after its header,
        // room for 4 indexes.
        good = offset != 0 && chunk.FileWord(offset + 20, &emitters) &&
               emitters <= (chunk.length - (offset - chunk.start) - kSystemRecordHeader) / 4;
    }
    if (!good) {
        g_DebugConsole->Output("Chunk PSYS is refused: a count or offset runs past the chunk\n");
        return true;
    }
    for (uint32_t i = 0; i < count; ++i) {
        const RecordReader r{chunk.file + RecordAt(chunk, i, kSystemRecordHeader)};
        auto* asset = new CParticleSystemAsset{};
        // Unlike an emitter, a system asset may lack a name; the null is kept, and delete[]
        // accepts it later.
        const char* name = chunk.Text(r.U32(0));
        asset->name = name != nullptr ? CopyText(name) : nullptr;
        asset->xorigin = r.I32(4);
        asset->yorigin = r.I32(8);
        asset->drawOrder = r.I32(12);
        asset->globalSpace = r.Bool(16);
        // Taken before the push_back, so the size is the position this asset is about to get.
        asset->index = static_cast<int32_t>(s_systemAssets.size());
        const uint32_t n = r.U32(20);
        asset->emitters.reserve(n);
        for (uint32_t k = 0; k < n; ++k) asset->emitters.push_back(r.I32(kSystemRecordHeader + 4 * k));
        s_systemAssets.push_back(asset);
    }
    DropMissingEmitters();
    return true;
}

void ParticleAssets_Free()
{
    for (CParticleEmitter* e : s_emitterAssets) {
        delete[] e->name;
        delete e;
    }
    s_emitterAssets.clear();
    for (CParticleSystemAsset* asset : s_systemAssets) {
        delete[] asset->name;
        delete asset;
    }
    s_systemAssets.clear();
    // Without this reset, a later PSYS chunk read before its PSEM chunk would be checked against
    // the emptied table and lose its emitters.
    s_emittersRead = false;
}

int32_t ParticleEmitterAsset_Count() { return static_cast<int32_t>(s_emitterAssets.size()); }

// An index out of range gives null, which serves callers as the test for a missing asset.
const CParticleEmitter* ParticleEmitterAsset_Get(int32_t index)
{
    if (index < 0 || index >= ParticleEmitterAsset_Count()) return nullptr;
    return s_emitterAssets[static_cast<size_t>(index)];
}

int32_t ParticleSystemAsset_Count() { return static_cast<int32_t>(s_systemAssets.size()); }

bool ParticleSystemAsset_Exists(int32_t index) { return ParticleSystemAsset_Get(index) != nullptr; }

const CParticleSystemAsset* ParticleSystemAsset_Get(int32_t index)
{
    if (index < 0 || index >= ParticleSystemAsset_Count()) return nullptr;
    return s_systemAssets[static_cast<size_t>(index)];
}

// The comma expression stores the function in the hook table while statics are initialised; the
// value true merely gives the variable something to hold.
[[maybe_unused]] static const bool s_particleSystemRefsHooked =
    (g_RefValidityHooks.assetExists[13] = ParticleSystemAsset_Exists, true);
