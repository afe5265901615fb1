/*
 * Serialises vector art into a byte block and appends it, after a version word, to a sprite's
 * chunk data. WriteVectorSpriteBody calls WriteVectorBlock, which writes the items through the
 * item, fill and mesh helpers, then the frames and masks. All of them append to one VectorBytes
 * buffer, so the order of calls is the layout. The version decides which fields exist and is
 * handed down to each helper.
 */
#include "tools/gamedata/vector_block_writer.h"

#include <cstring>

#include "tools/gamedata/game_description.h"

namespace gamedata {

namespace {

class VectorBytes {
public:
    void U32(uint32_t value)
    {
        // Low byte first whatever the host's byte order: 0x12345678 is stored as 78 56 34 12.
        for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(value >> shift));
    }
    void I32(int32_t value) { U32(static_cast<uint32_t>(value)); }
    void F32(float value)
    {
        uint32_t bits = 0;
        // Copies the bit pattern; a cast would convert the number instead.
        std::memcpy(&bits, &value, 4);
        U32(bits);
    }
    void Raw(const std::vector<uint8_t>& data) { bytes.insert(bytes.end(), data.begin(), data.end()); }
    // Rounds the length up to a multiple of 4 with zeros: 5 becomes 8, while 8 stays 8.
    void Pad() { bytes.resize((bytes.size() + 3) & ~size_t{3}, 0); }
    void Floats(const std::vector<float>& values)
    {
        for (const float value : values) F32(value);
    }
    void Indexes(const std::vector<uint16_t>& values)
    {
        // Indexes are held in 16 bits but stored as 32-bit words, so no padding is needed after
        // them.
        for (const uint16_t value : values) U32(value);
    }
    void Transform(const float t[6])
    {
        for (int i = 0; i < 6; ++i) F32(t[i]);
    }
    std::vector<uint8_t> bytes;
};

// The type word decides what follows: a colour for 1, a gradient with its stops for 2, a bitmap
// reference for 3. Any other type writes the type word alone.
void VectorWriter_Fill(VectorBytes& out, const VectorFillDescription& fill, uint32_t version)
{
    out.U32(fill.type);
    if (fill.type == 1) {
        out.U32(fill.colour);
    } else if (fill.type == 2) {
        out.U32(fill.kind);
        if (version >= 8) out.I32(fill.rampEntry);
        out.Transform(fill.transform);
        for (int i = 0; i < 3; ++i) out.U32(0);
        out.I32(static_cast<int32_t>(fill.stops.size()));
        for (const auto& [ratio, colour] : fill.stops) {
            out.I32(ratio);
            out.U32(colour);
        }
    } else if (fill.type == 3) {
        out.U32(fill.kind);
        out.U32(fill.bitmapId);
        out.Transform(fill.transform);
        for (int i = 0; i < 3; ++i) out.U32(0);
    }
}

void VectorWriter_Mesh(VectorBytes& out, const VectorMeshDescription& mesh, uint32_t version)
{
    out.U32(0);
    out.I32(mesh.fillStyle);
    out.I32(mesh.lineStyle);
    // Counts are in elements, not numbers: 8 vertex floats count as 4 vertices and 6 triangle
    // indexes as 2 triangles.
    for (const size_t count : {mesh.fillVertices.size() / 2, mesh.indexPairs.size() / 2, mesh.fillTriangles.size() / 3,
                               mesh.lineVertices.size() / 2, mesh.lineTriangles.size() / 3})
        out.U32(static_cast<uint32_t>(count));
    if (version >= 5) {
        out.U32(static_cast<uint32_t>(mesh.fillFringeEdges.size() / 2));
        out.U32(static_cast<uint32_t>(mesh.fillFringeOffsets.size() / 2));
    }
    if (version >= 6) {
        out.U32(static_cast<uint32_t>(mesh.lineFringeEdges.size() / 2));
        out.U32(static_cast<uint32_t>(mesh.lineFringeOffsets.size() / 2));
    }
    out.Floats(mesh.fillVertices);
    out.Indexes(mesh.indexPairs);
    out.Indexes(mesh.fillTriangles);
    out.Floats(mesh.lineVertices);
    out.Indexes(mesh.lineTriangles);
    // The version tests must match those around the counts above, or the counts would not describe
    // the arrays that follow.
    if (version >= 5) {
        out.Indexes(mesh.fillFringeEdges);
        out.Floats(mesh.fillFringeOffsets);
    }
    if (version >= 6) {
        out.Indexes(mesh.lineFringeEdges);
        out.Floats(mesh.lineFringeOffsets);
    }
}

// Types 1 (shapes) and 2 (bitmaps) have a body; other types end after the type and id.
void VectorWriter_Item(VectorBytes& out, const VectorItemDescription& item, uint32_t version)
{
    out.U32(item.type);
    out.U32(item.id);
    if (item.type == 1) {
        for (int i = 0; i < 4; ++i) out.F32(0.0f);
        out.U32(static_cast<uint32_t>(item.subshapes.size()));
        for (const VectorSubshapeDescription& sub : item.subshapes) {
            out.U32(static_cast<uint32_t>(sub.fills.size()));
            out.U32(static_cast<uint32_t>(sub.lineColours.size()));
            out.U32(static_cast<uint32_t>(sub.meshes.size()));
            for (const VectorFillDescription& fill : sub.fills) VectorWriter_Fill(out, fill, version);
            for (const uint32_t colour : sub.lineColours) out.U32(colour);
            for (const VectorMeshDescription& mesh : sub.meshes) VectorWriter_Mesh(out, mesh, version);
        }
    } else if (item.type == 2) {
        out.U32(item.bitmapKind);
        out.U32(item.width);
        out.U32(item.height);
        // From version 8 on an atlas entry takes the place of the three lengths and the pixel
        // data, so the item ends here.
        if (version >= 8) {
            out.I32(item.atlasEntry);
            return;
        }
        out.U32(static_cast<uint32_t>(item.data.size()));
        out.U32(static_cast<uint32_t>(item.alpha.size()));
        out.U32(static_cast<uint32_t>(item.palette.size()));
        out.Raw(item.data);
        out.Raw(item.alpha);
        out.Raw(item.palette);
        // One padding for all three arrays, which lie back to back and are told apart by their
        // lengths.
        out.Pad();
    }
}

}  // namespace

std::vector<uint8_t> WriteVectorBlock(const VectorArtDescription& art)
{
    VectorBytes out;
    const auto tables = static_cast<uint32_t>(art.jpegTables.size());
    // Version 4 starts with the bare table length. Other versions set its top bit to announce a
    // version word: 16 bytes of tables at version 6 give 0x80000010, then 6. The length itself
    // must therefore stay below 2^31.
    if (art.version == 4) {
        out.U32(tables);
    } else {
        out.U32(tables | 0x80000000u);
        out.U32(art.version);
    }
    out.Raw(art.jpegTables);
    out.Pad();
    out.U32(static_cast<uint32_t>(art.items.size()));
    for (const VectorItemDescription& item : art.items) VectorWriter_Item(out, item, art.version);
    out.U32(0);
    out.I32(static_cast<int32_t>(art.frames.size()));
    // Bounds are stored at twenty times their described value, so 10.5 becomes 210. The same
    // bounds are repeated for each frame and each object.
    for (const float bound : art.bounds) out.F32(bound * 20.0f);
    out.U32(static_cast<uint32_t>(art.masks.size()));
    out.U32(art.maskWidth);
    out.U32(art.maskHeight);
    for (const VectorFrameDescription& frame : art.frames) {
        out.I32(static_cast<int32_t>(frame.objects.size()));
        for (const float bound : art.bounds) out.F32(bound * 20.0f);
        for (const VectorObjectDescription& object : frame.objects) {
            for (const int32_t word : {object.placed, object.item, object.depth, object.clipDepth}) out.I32(word);
            // Stored blue, green, red, alpha.
            for (const int lane : {2, 1, 0, 3}) out.I32(object.multiply[lane]);
            for (const int lane : {2, 1, 0, 3}) out.I32(object.add[lane]);
            for (const float bound : art.bounds) out.F32(bound * 20.0f);
            out.Transform(object.transform);
            for (int i = 0; i < 3; ++i) out.U32(0);
        }
    }
    for (const std::vector<uint8_t>& mask : art.masks) {
        // The length excludes the padding, so finding the next mask means rounding it up to a
        // multiple of 4.
        out.U32(static_cast<uint32_t>(mask.size()));
        out.Raw(mask);
        out.Pad();
    }
    return out.bytes;
}

void WriteVectorSpriteBody(ChunkBuilder& chunk, const VectorArtDescription& art)
{
    chunk.U32(art.version);
    if (art.version >= 8) chunk.U32(0);  // no entries
    // Built in a buffer of its own, so the padding inside is counted from the block's start, not
    // from the chunk's.
    const std::vector<uint8_t> block = WriteVectorBlock(art);
    chunk.Bytes(block.data(), block.size());
}

}  // namespace gamedata
