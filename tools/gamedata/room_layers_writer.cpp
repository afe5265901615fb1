// The layer list of a room record: each layer record is 48 bytes, its effect
// parameter records (12 bytes each), then the payload of its type.
#include "tools/gamedata/room_layers_writer.h"

#include <cstring>

#include "tools/gamedata/chunk_builder.h"
#include "tools/gamedata/game_description.h"

namespace gamedata {
namespace {

// Points an offset word the caller has already reserved at the current end, then writes a count,
// the slots and the entries there. With 2 entries and the list at byte 0, the slots are at 4 and 8
// and the first entry at 12. writeEntry must append entry i at the end of the chunk, because its
// slot is patched just before the call.
void WriteOffsetList(ChunkBuilder& chunk, uint32_t listWordAt, size_t count, auto&& writeEntry)
{
    chunk.PatchLabelRef(listWordAt, chunk.Here());
    chunk.U32(static_cast<uint32_t>(count));
    const uint32_t slots = chunk.Size();
    chunk.Pad(4 * count);
    for (size_t i = 0; i < count; ++i) {
        chunk.PatchLabelRef(slots + 4 * static_cast<uint32_t>(i), chunk.Here());
        writeEntry(i);
    }
}

void WriteBackground(ChunkBuilder& chunk, const RoomLayerBackgroundDescription& background)
{
    chunk.U32(background.visible ? 1 : 0);
    chunk.U32(background.secondFlag ? 1 : 0);
    chunk.I32(background.sprite);
    chunk.U32(background.htiled ? 1 : 0);
    chunk.U32(background.vtiled ? 1 : 0);
    chunk.U32(background.stretch ? 1 : 0);
    chunk.U32(background.colour);
    chunk.F32(background.firstFrame);
    chunk.F32(background.speed);
    chunk.I32(background.speedType);
}

void WriteTile(ChunkBuilder& chunk, const RoomLayerTileDescription& tile)
{
    for (int32_t word : {tile.x, tile.y, tile.background, tile.sourceLeft, tile.sourceTop, tile.width, tile.height})
        chunk.I32(word);
    // The gap keeps xScale at byte 36 of the 48-byte record.
    chunk.Pad(8);  // two words nothing reads
    chunk.F32(tile.xScale);
    chunk.F32(tile.yScale);
    chunk.U32(tile.colour);
}

// Also used for sequences, which share this 44-byte record.
void WriteSprite(ChunkBuilder& chunk, const RoomLayerSpriteDescription& sprite)
{
    chunk.StringRef(sprite.name);
    chunk.I32(sprite.asset);
    chunk.I32(sprite.x);
    chunk.I32(sprite.y);
    chunk.F32(sprite.xScale);
    chunk.F32(sprite.yScale);
    chunk.U32(sprite.colour);
    chunk.F32(sprite.speed);
    chunk.I32(sprite.speedType);
    chunk.F32(sprite.frame);
    chunk.F32(sprite.angle);
}

void WriteParticles(ChunkBuilder& chunk, const RoomLayerParticleDescription& particles)
{
    chunk.StringRef(particles.name);
    chunk.I32(particles.system);
    chunk.I32(particles.x);
    chunk.I32(particles.y);
    chunk.F32(particles.xScale);
    chunk.F32(particles.yScale);
    chunk.U32(particles.colour);
    chunk.F32(particles.angle);
}

// The four asset lists follow their offset words; an empty list is offset 0.
void WriteAssets(ChunkBuilder& chunk, const RoomLayerDescription& layer)
{
    // The position of the first of the four offset words: tiles at +0, sprites at +4, sequences at
    // +8 and particles at +12.
    const uint32_t words = chunk.Size();
    chunk.Pad(16);
    // WriteOffsetList patches its word even for a count of 0, so an empty list has to be skipped
    // here to keep its offset 0.
    if (!layer.tiles.empty())
        WriteOffsetList(chunk, words, layer.tiles.size(), [&](size_t i) { WriteTile(chunk, layer.tiles[i]); });
    if (!layer.sprites.empty())
        WriteOffsetList(chunk, words + 4, layer.sprites.size(), [&](size_t i) { WriteSprite(chunk, layer.sprites[i]); });
    if (!layer.sequences.empty())
        WriteOffsetList(chunk, words + 8, layer.sequences.size(),
                        [&](size_t i) { WriteSprite(chunk, layer.sequences[i]); });
    if (!layer.particles.empty())
        WriteOffsetList(chunk, words + 12, layer.particles.size(),
                        [&](size_t i) { WriteParticles(chunk, layer.particles[i]); });
}

// Writes twelve fixed words, the effect parameters, and then one payload chosen by the layer's
// type. Data held for other types is ignored.
void WriteLayer(ChunkBuilder& chunk, const RoomLayerDescription& layer)
{
    chunk.StringRef(layer.name);
    chunk.I32(layer.id);
    chunk.U32(layer.type);
    chunk.I32(layer.depth);
    chunk.F32(layer.xOffset);
    chunk.F32(layer.yOffset);
    chunk.F32(layer.hSpeed);
    chunk.F32(layer.vSpeed);
    chunk.U32(layer.visible ? 1 : 0);
    chunk.U32(layer.effectEnabled ? 1 : 0);
    chunk.StringRef(layer.effectType);
    chunk.U32(static_cast<uint32_t>(layer.effectParams.size()));
    for (const RoomLayerEffectParamDescription& param : layer.effectParams) {
        chunk.U32(param.type);
        chunk.StringRef(param.name);
        chunk.StringRef(param.value);
    }
    switch (layer.type) {
    case ROOM_LAYER_BACKGROUND: WriteBackground(chunk, layer.background); break;
    case ROOM_LAYER_INSTANCES:
        // The ids are stored inline after their count, without offset slots.
        chunk.U32(static_cast<uint32_t>(layer.instanceIds.size()));
        for (int32_t id : layer.instanceIds) chunk.I32(id);
        break;
    case ROOM_LAYER_ASSETS: WriteAssets(chunk, layer); break;
    case ROOM_LAYER_TILEMAP: {
        chunk.I32(layer.tileset);
        chunk.I32(layer.tilemapWidth);
        chunk.I32(layer.tilemapHeight);
        // Bytes that are already packed take precedence, and cells is then ignored. No byte length
        // is written, only the width and height before the data.
        const std::vector<uint8_t> packed = layer.packedCells ? *layer.packedCells : PackTilemapCells(layer.cells);
        chunk.Bytes(packed.data(), packed.size());
        break;
    }
    // A type without a case gets no payload; its record ends after the effect parameters.
    default: break;
    }
}

}  // namespace

// Run-length encodes the cells. A control byte with the high bit set means one cell repeated, with
// the run length minus one in the low bits; otherwise it counts the literal cells that follow.
// Cells {5, 5, 5, 7, 8, 8} become 0x82 and 5, 0x01 and 7, then 0x81 and 8: 15 bytes. No cells give
// no bytes.
std::vector<uint8_t> PackTilemapCells(const std::vector<uint32_t>& cells)
{
    std::vector<uint8_t> packed;
    auto word = [&](uint32_t value) {
        uint8_t bytes[4];
        // Stores the cell in the byte order of the machine running the tool.
        std::memcpy(bytes, &value, 4);
        packed.insert(packed.end(), bytes, bytes + 4);
    };
    size_t at = 0;
    while (at < cells.size()) {
        // A run stops at 128 cells because the length minus one must fit in 7 bits, so the largest
        // control byte is 0xFF. Longer runs are split.
        size_t run = 1;
        while (at + run < cells.size() && run < 128 && cells[at + run] == cells[at]) ++run;
        if (run >= 2) {
            packed.push_back(static_cast<uint8_t>(0x80 | (run - 1)));
            word(cells[at]);
            at += run;
            continue;
        }
        // A literal run up to the next pair of equal cells.
        size_t literal = 1;
        // The cap of 127 keeps the control byte's high bit clear. The inner bounds check lets the
        // last cell, which has no neighbour to compare with, join the literal: {1, 2, 3} becomes
        // one literal run of 3.
        while (at + literal < cells.size() && literal < 127 &&
               !(at + literal + 1 < cells.size() && cells[at + literal] == cells[at + literal + 1]))
            ++literal;
        packed.push_back(static_cast<uint8_t>(literal));
        for (size_t i = 0; i < literal; ++i) word(cells[at + i]);
        at += literal;
    }
    return packed;
}

// The word at listWordAt must already be in the chunk. Unlike the asset lists, an empty layer list
// is still written, as a count of 0 with the word pointing at it.
void WriteRoomLayers(ChunkBuilder& chunk, uint32_t listWordAt, const std::vector<RoomLayerDescription>& layers)
{
    WriteOffsetList(chunk, listWordAt, layers.size(), [&](size_t i) { WriteLayer(chunk, layers[i]); });
}

}  // namespace gamedata
