// The vector block reader. Every count and length is checked against the
// bytes left before it is used, and every 16-bit mesh index against the
// vertex array it indexes, so a damaged block is refused whole.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "runner/assets/vector_sprite.h"

namespace {

// Walks the block forward. Each move of m_at is checked or clamped against Left(), so m_at stays
// at or below m_size and the subtraction in Left() can't wrap. A read that fails leaves the
// position where it was.
class VectorCursor {
public:
    VectorCursor(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    size_t Left() const { return m_size - m_at; }
    size_t At() const { return m_at; }
    const uint8_t* Here() const { return m_data + m_at; }

    bool U32(uint32_t* out)
    {
        if (Left() < 4) return false;
        // Copied rather than read through a cast pointer, as nothing makes the block's address a
        // multiple of four.
        std::memcpy(out, m_data + m_at, 4);
        m_at += 4;
        return true;
    }
    bool I32(int32_t* out)
    {
        uint32_t word = 0;
        if (!U32(&word)) return false;
        *out = static_cast<int32_t>(word);
        return true;
    }
    bool F32(float* out)
    {
        uint32_t word = 0;
        if (!U32(&word)) return false;
        std::memcpy(out, &word, 4);
        return true;
    }
    // `count` whole words may follow.
    bool Fits(uint64_t words) const { return words <= Left() / 4; }
    bool Skip(uint64_t bytes)
    {
        // Compared in 64 bits before the narrowing below, so a large length can't shrink into one
        // that seems to fit.
        if (bytes > Left()) return false;
        m_at += static_cast<size_t>(bytes);
        return true;
    }
    // Bytes, then padding to a multiple of four.
    // The padding may be missing at the very end of the block.
    bool SkipPadded(uint64_t bytes)
    {
        if (!Skip(bytes)) return false;
        // Five bytes need (4 - 1) % 4 = 3 of padding. The outer remainder turns the 4 that a
        // multiple of four would give into 0.
        const uint64_t pad = (4 - bytes % 4) % 4;
        m_at += static_cast<size_t>(pad < Left() ? pad : Left());
        return true;
    }
    bool Floats(uint32_t pairs, std::vector<float>* out)
    {
        // The 2ull widens the product: 0x80000000 pairs would wrap to 0 in 32 bits and pass.
        // Checking before the resize also keeps a damaged count from asking for a huge allocation.
        if (!Fits(2ull * pairs)) return false;
        out->resize(2ull * pairs);
        // An empty vector's data() may be null, which memcpy must not be given even for zero
        // bytes.
        if (pairs > 0) std::memcpy(out->data(), m_data + m_at, 8ull * pairs);
        m_at += 8ull * pairs;
        return true;
    }
    // 16-bit fields stored in the low half of a word each.
    bool Indexes(uint64_t count, std::vector<uint16_t>* out)
    {
        if (!Fits(count)) return false;
        out->resize(count);
        for (uint64_t i = 0; i < count; ++i) {
            uint32_t word = 0;
            // The whole word is read and the cast below drops its upper half, so 0x00010005 is
            // kept as 5.
            std::memcpy(&word, m_data + m_at, 4);
            (*out)[i] = static_cast<uint16_t>(word);
            m_at += 4;
        }
        return true;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

// Reads the block strictly in stored order, each method advancing the one shared cursor and
// filling its part of art. The first failure returns false up through the callers, leaving art
// partly filled, so it is usable only after Read gives true.
struct VectorReader {
    VectorCursor cursor;
    VectorArt* art;
    std::string* error;

    // Returns false in every case, so callers can write "return Fail(...)" or "read || Fail(...)".
    // As failed reads don't move the cursor, the offset in the message is where the refused read
    // began.
    bool Fail(const char* what)
    {
        char line[160];
        std::snprintf(line, sizeof line, "vector data: %s at byte %zu", what, cursor.At());
        *error = line;
        return false;
    }

    // A transform (a, b, tx, c, d, ty) placed for row vectors.
    bool Matrix(float m[16])
    {
        // All six values are read before m is touched, so a short block leaves the matrix as it
        // was. No message is set here; callers that can run short add their own.
        float v[6];
        for (float& value : v)
            if (!cursor.F32(&value)) return false;
        std::memset(m, 0, 16 * sizeof(float));
        // A point (x, y) goes to (a*x + b*y + tx, c*x + d*y + ty), with the translation in the
        // fourth row. The values 2, 0, 10, 0, 3, 20 send (1, 1) to (12, 23).
        m[0] = v[0];
        m[4] = v[1];
        m[12] = v[2];
        m[1] = v[3];
        m[5] = v[4];
        m[13] = v[5];
        m[10] = m[15] = 1.0f;
        return true;
    }

    // Reads one style, whose length depends on its type. An unknown type takes only its type word,
    // keeps VECTOR_FILL_NONE and still succeeds, so the later styles keep their indexes.
    bool FillStyle(VectorFillStyle* style)
    {
        uint32_t type = 0;
        if (!cursor.U32(&type)) return Fail("a fill style runs past the end");
        if (type == VECTOR_FILL_SOLID) {
            style->type = type;
            return cursor.U32(&style->colour) || Fail("a solid fill runs past the end");
        }
        if (type == VECTOR_FILL_GRADIENT) {
            style->type = type;
            int32_t stops = 0;
            // The ramp entry is stored only from version 8 on. Reading it for an older block would
            // shift each later field by one word.
            if (!cursor.U32(&style->gradientKind) || (art->version >= 8 && !cursor.I32(&style->rampEntry)) ||
                !Matrix(style->matrix) || !cursor.Skip(12) || !cursor.I32(&stops))
                return Fail("a gradient fill runs past the end");
            // A stop is two words. Once this check passes, the reads in the loop can't fail, which
            // is why their results are not tested.
            if (stops < 0 || !cursor.Fits(2ull * static_cast<uint32_t>(stops)))
                return Fail("a gradient's stop count runs past the end");
            style->stops.resize(static_cast<size_t>(stops));
            for (VectorGradientStop& stop : style->stops) {
                cursor.I32(&stop.ratio);
                cursor.U32(&stop.colour);
            }
            return true;
        }
        if (type == VECTOR_FILL_BITMAP) {
            style->type = type;
            if (!cursor.U32(&style->bitmapKind) || !cursor.U32(&style->bitmapId) || !Matrix(style->matrix) ||
                !cursor.Skip(12))
                return Fail("a bitmap fill runs past the end");
            // Bitmaps are looked up among the items read before.
            for (size_t i = 0; i < art->items.size(); ++i)
                if (art->items[i].type == VECTOR_ITEM_BITMAP && art->items[i].id == style->bitmapId) {
                    // The first item with the id wins, and without a match the index stays -1.
                    // Items not read yet are still VECTOR_ITEM_EMPTY, so they can't match.
                    style->bitmapItem = static_cast<int32_t>(i);
                    break;
                }
        }
        return true;
    }

    // An empty list passes with any limit, while a limit of 0 refuses any index at all.
    static bool IndexesBelow(const std::vector<uint16_t>& indexes, uint32_t limit)
    {
        for (const uint16_t index : indexes)
            if (index >= limit) return false;
        return true;
    }

    // Reads the header, then the arrays in the order of their counts, and checks the indexes last,
    // when the sizes of the vertex arrays are known.
    bool Mesh(VectorMesh* mesh)
    {
        uint32_t counts[9] = {};
        if (!cursor.U32(&mesh->word0) || !cursor.I32(&mesh->fillStyle) || !cursor.I32(&mesh->lineStyle))
            return Fail("a mesh header runs past the end");
        // Version 5 adds two counts and version 6 two more. Counts an older block doesn't store
        // stay 0, so their arrays are read as empty and take no bytes.
        const int stored = art->version >= 6 ? 9 : (art->version >= 5 ? 7 : 5);
        for (int i = 0; i < stored; ++i)
            if (!cursor.U32(&counts[i])) return Fail("a mesh header runs past the end");
        const uint32_t a = counts[0], b = counts[1], c = counts[2], d = counts[3], e = counts[4], f = counts[5],
                       g = counts[6], h = counts[7], i = counts[8];
        if (!cursor.Floats(a, &mesh->fillVertices) || !cursor.Indexes(2ull * b, &mesh->indexPairs) ||
            !cursor.Indexes(3ull * c, &mesh->fillTriangles) || !cursor.Floats(d, &mesh->lineVertices) ||
            !cursor.Indexes(3ull * e, &mesh->lineTriangles) || !cursor.Indexes(2ull * f, &mesh->fillFringeEdges) ||
            !cursor.Floats(g, &mesh->fillFringeOffsets) || !cursor.Indexes(2ull * h, &mesh->lineFringeEdges) ||
            !cursor.Floats(i, &mesh->lineFringeOffsets))
            return Fail("a mesh's arrays run past the end");
        // Fringe edges index both the vertices and their offsets.
        const uint32_t fillFringeLimit = g > 0 && g < a ? g : a;
        // The smaller array sets the limit: 10 line vertices with 6 offsets allow indexes 0 to 5.
        // With no offsets stored, the vertex count alone decides.
        const uint32_t lineFringeLimit = i > 0 && i < d ? i : d;
        if (!IndexesBelow(mesh->indexPairs, a) || !IndexesBelow(mesh->fillTriangles, a) ||
            !IndexesBelow(mesh->fillFringeEdges, fillFringeLimit))
            return Fail("a mesh index is past its fill vertices");
        if (!IndexesBelow(mesh->lineTriangles, d) || !IndexesBelow(mesh->lineFringeEdges, lineFringeLimit))
            return Fail("a mesh index is past its line vertices");
        return true;
    }

    // Reads four floats, then the subshapes, each holding its fill styles, line colours and meshes
    // in that order.
    bool Shape(VectorShape* shape)
    {
        uint32_t subshapes = 0;
        for (float& value : shape->stored)
            if (!cursor.F32(&value)) return Fail("a shape runs past the end");
        if (!cursor.U32(&subshapes)) return Fail("a shape runs past the end");
        // Each subshape takes three words at least.
        if (!cursor.Fits(3ull * subshapes)) return Fail("a shape's subshape count runs past the end");
        shape->subshapes.resize(subshapes);
        for (VectorSubshape& sub : shape->subshapes) {
            uint32_t fills = 0, lines = 0, meshes = 0;
            if (!cursor.U32(&fills) || !cursor.U32(&lines) || !cursor.U32(&meshes))
                return Fail("a subshape runs past the end");
            // A fill style is one word at least, a line style one, a mesh eight.
            if (!cursor.Fits(static_cast<uint64_t>(fills) + lines + 8ull * meshes))
                return Fail("a subshape's counts run past the end");
            sub.fillStyles.resize(fills);
            for (VectorFillStyle& style : sub.fillStyles)
                if (!FillStyle(&style)) return false;
            // Checked again because a fill style may take far more than the one word counted
            // above, a gradient for instance. After this the colour reads below can't fail.
            if (!cursor.Fits(lines)) return Fail("line styles run past the end");
            sub.lineColours.resize(lines);
            for (uint32_t& colour : sub.lineColours) cursor.U32(&colour);
            sub.meshes.resize(meshes);
            for (VectorMesh& mesh : sub.meshes)
                if (!Mesh(&mesh)) return false;
        }
        return true;
    }

    // Records where the image lies without copying or decoding it. The offsets count from the
    // start of the block, so the decoding step needs the same block.
    bool Bitmap(VectorBitmap* bitmap)
    {
        uint32_t w = 0, h = 0;
        if (!cursor.U32(&bitmap->dataKind) || !cursor.U32(&w) || !cursor.U32(&h))
            return Fail("a bitmap runs past the end");
        bitmap->width = static_cast<int32_t>(w);
        bitmap->height = static_cast<int32_t>(h);
        // From version 8 on, an atlas entry stands in place of the image data, so the offsets and
        // lengths stay 0.
        if (art->version >= 8) return cursor.I32(&bitmap->atlasEntry) || Fail("a bitmap runs past the end");
        uint32_t data = 0, alpha = 0, palette = 0;
        if (!cursor.U32(&data) || !cursor.U32(&alpha) || !cursor.U32(&palette))
            return Fail("a bitmap runs past the end");
        // Three 32-bit lengths can add up to more than 32 bits hold, so the sum is made in 64.
        const uint64_t total = static_cast<uint64_t>(data) + alpha + palette;
        if (total > cursor.Left()) return Fail("a bitmap's image runs past the end");
        // The three parts lie back to back, with padding only after the last. At byte 100 with 50
        // data and 20 alpha bytes, alpha starts at 150 and the palette at 170.
        bitmap->dataOffset = cursor.At();
        bitmap->dataLength = data;
        bitmap->alphaOffset = bitmap->dataOffset + data;
        bitmap->alphaLength = alpha;
        bitmap->paletteOffset = bitmap->alphaOffset + alpha;
        bitmap->paletteLength = palette;
        return cursor.SkipPadded(total) || Fail("a bitmap's image runs past the end");
    }

    bool Frames(int32_t count)
    {
        // A frame takes five words at least.
        if (count < 0 || !cursor.Fits(5ull * static_cast<uint32_t>(count)))
            return Fail("the frame count runs past the end");
        art->timeline.frames.resize(static_cast<size_t>(count));
        for (VectorFrame& frame : art->timeline.frames) {
            int32_t objects = 0;
            if (!cursor.I32(&objects)) return Fail("a frame runs past the end");
            for (float& bound : frame.bounds) {
                if (!cursor.F32(&bound)) return Fail("a frame runs past the end");
                // Stored in twentieths of a pixel: 640 becomes 32.
                bound *= VECTOR_UNIT_SCALE;
            }
            // An object is 25 words: the 16 read into w, 6 for the matrix and 3 skipped. This
            // check covers them all, so the reads in the loop below go untested; a change to the
            // record's length must change the 25 too.
            if (objects < 0 || !cursor.Fits(25ull * static_cast<uint32_t>(objects)))
                return Fail("a frame's object count runs past the end");
            frame.objects.resize(static_cast<size_t>(objects));
            for (VectorFrameObject& object : frame.objects) {
                int32_t w[16];
                for (int32_t& word : w) cursor.I32(&word);
                object.placed = w[0];
                object.item = w[1];
                object.depth = w[2];
                object.clipDepth = w[3];
                // Stored blue, green, red, alpha; kept in the colour's byte order.
                const int lanes[4] = {2, 1, 0, 3};
                // Lane 0, red, takes w[6] and w[10]; lane 2, blue, takes w[4] and w[8].
                for (int lane = 0; lane < 4; ++lane) {
                    object.multiply[lane] = w[4 + lanes[lane]];
                    object.add[lane] = w[8 + lanes[lane]];
                    object.fringeAdd[lane] = object.add[lane];
                }
                for (int k = 0; k < 4; ++k) {
                    float bound = 0.0f;
                    // These words were read as integers but hold float bits. Copying keeps the
                    // bits, where a cast would convert the number.
                    std::memcpy(&bound, &w[12 + k], 4);
                    object.bounds[k] = bound * VECTOR_UNIT_SCALE;
                }
                Matrix(object.matrix);
                cursor.Skip(12);
                // Needs the items read first. An object that isn't placed may keep an index out of
                // range, so code using the item has to test placed beforehand.
                if (object.placed != 0 && (object.item < 0 || static_cast<size_t>(object.item) >= art->items.size()))
                    return Fail("a frame object names no item");
            }
        }
        return true;
    }

    bool Masks(uint32_t count)
    {
        // Each mask takes at least its length word, which bounds the resize below.
        if (!cursor.Fits(count)) return Fail("the mask count runs past the end");
        art->masks.resize(count);
        for (VectorMaskStream& mask : art->masks) {
            if (!cursor.U32(&mask.size)) return Fail("a mask runs past the end");
            // Taken before the skip moves the cursor on. It points into the block, so the stream
            // has to be decoded while the block is still there.
            mask.data = cursor.Here();
            if (!cursor.SkipPadded(mask.size)) return Fail("a mask runs past the end");
        }
        return true;
    }

    bool Read()
    {
        uint32_t header = 0;
        if (!cursor.U32(&header)) return Fail("the header runs past the end");
        // With the top bit clear, the first word is just the JPEG tables' length and the version
        // is 4. With it set, the other 31 bits are the length and the version follows: 0x80000010
        // means 16 bytes of tables.
        uint32_t tables = header;
        art->version = 4;
        if ((header & 0x80000000u) != 0) {
            tables = header & 0x7FFFFFFFu;
            if (!cursor.U32(&art->version)) return Fail("the header runs past the end");
        }
        if (tables != 0) {
            art->jpegTables = cursor.Here();
            art->jpegTablesLength = tables;
            if (!cursor.SkipPadded(tables)) return Fail("the JPEG tables run past the end");
        }
        uint32_t items = 0;
        if (!cursor.U32(&items)) return Fail("the item count runs past the end");
        // An item takes two words at least.
        if (!cursor.Fits(2ull * items)) return Fail("the item count runs past the end");
        // Every item starts out as VECTOR_ITEM_EMPTY. One of an unknown type stays so and takes
        // only its type and id, so the next item is read right after them.
        art->items.resize(items);
        for (VectorItem& item : art->items) {
            uint32_t type = 0;
            if (!cursor.U32(&type) || !cursor.U32(&item.id)) return Fail("an item runs past the end");
            if (type == VECTOR_ITEM_SHAPE) {
                item.type = type;
                if (!Shape(&item.shape)) return false;
            } else if (type == VECTOR_ITEM_BITMAP) {
                item.type = type;
                if (!Bitmap(&item.bitmap)) return false;
            }
        }
        int32_t frames = 0;
        uint32_t masks = 0;
        if (!cursor.U32(&art->timeline.word) || !cursor.I32(&frames)) return Fail("the timeline runs past the end");
        for (float& bound : art->timeline.bounds) {
            if (!cursor.F32(&bound)) return Fail("the timeline runs past the end");
            bound *= VECTOR_UNIT_SCALE;
        }
        if (!cursor.U32(&masks) || !cursor.U32(&art->maskWidth) || !cursor.U32(&art->maskHeight))
            return Fail("the timeline runs past the end");
        // The masks give the sprite its size, and each is (width + 7) / 8
        // bytes a row with a 32-bit byte count. They are made whole at load
        // from runs a few bytes may give, so all of them together keep to
        // what one may be.
        const uint64_t maskBytes = (uint64_t{art->maskWidth} + 7) / 8 * art->maskHeight;
        // The order matters: the last product is reached only once maskBytes is within 31 bits, so
        // multiplying by a 32-bit count can't overflow 64. Masks of 100 by 50 take 13 bytes a row,
        // 650 each, and ten of them 6500.
        if (masks > 0 && (art->maskWidth > INT32_MAX || art->maskHeight > INT32_MAX || maskBytes > INT32_MAX ||
                          maskBytes * masks > INT32_MAX))
            return Fail("the mask size is too large");
        if (!Frames(frames)) return false;
        return masks == 0 || Masks(masks);
    }
};

}  // namespace

// Pass a fresh art and keep it only on true, since a failure can leave it half filled. The error
// string is written without a null check, so it must be given.
bool VectorBlock_Read(const uint8_t* block, size_t size, VectorArt* art, std::string* error)
{
    if (block == nullptr) {
        *error = "vector data: none";
        return false;
    }
    VectorReader reader{VectorCursor(block, size), art, error};
    return reader.Read();
}

uint32_t VectorGradient_ColourAt(const std::vector<VectorGradientStop>& stops, int32_t t)
{
    if (stops.empty()) return 0;
    t = t < 0 ? 0 : (t > 255 ? 255 : t);
    // Below the first stop there is nothing to mix with. This also ensures t is at or above the
    // left stop's ratio in the loop.
    if (t < stops.front().ratio) return stops.front().colour;
    for (size_t i = 1; i < stops.size(); ++i) {
        // Stops at the first ratio that reaches t, and mixes that stop with the one before it.
        if (stops[i].ratio < t) continue;
        const VectorGradientStop& s0 = stops[i - 1];
        const VectorGradientStop& s1 = stops[i];
        // Stops sharing a ratio would make the division below divide by zero.
        if (s1.ratio == s0.ratio) return s0.colour;
        // A file's ratios may lie anywhere in 32 bits: the mix is worked in 64.
        const auto f = static_cast<uint32_t>(((int64_t{t} - s0.ratio) * 256) / (int64_t{s1.ratio} - s0.ratio));
        // f is the weight of the right stop, 0 to 256. For ratios 0 and 255 with t = 51 it is 51 *
        // 256 / 255 = 51, and a channel going from 0 to 255 gives 255 * 51 / 256 = 50.
        uint32_t out = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const uint32_t c0 = (s0.colour >> shift) & 255u, c1 = (s1.colour >> shift) & 255u;
            // The weights add up to 256, so a channel stays within 255 and can't spill into the
            // next.
            out |= ((c0 * (256 - f)) / 256 + (c1 * f) / 256) << shift;
        }
        return out;
    }
    return stops.back().colour;
}

void VectorMask_Decode(const uint8_t* runs, uint32_t size, int32_t width, int32_t height, uint8_t* bits)
{
    const int32_t stride = (width + 7) / 8;
    // Counts pixels, not bytes. A width or height of 0 makes it 0, so the loop doesn't run and
    // nothing is divided by a zero width.
    const int64_t total = static_cast<int64_t>(width) * height;
    int64_t at = 0;
    // Runs beyond the last pixel are ignored, and a stream that ends early leaves the remaining
    // pixels as the caller set them.
    for (uint32_t i = 0; i < size && at < total; ++i) {
        // The byte 0x83 gives (3) + 1 = 4 solid pixels. A run can't be empty, and may carry on
        // into the next row.
        const int32_t count = (runs[i] & 127) + 1;
        const bool solid = (runs[i] & 128) != 0;
        for (int32_t k = 0; k < count && at < total; ++k, ++at) {
            if (!solid) continue;
            const int64_t y = at / width, x = at % width;
            // The leftmost pixel is the highest bit. With width 10 the stride is 2, so pixel 13 is
            // y 1, x 3: byte 2, bit 0x10. Bits are only ever set here, hence the need for a
            // cleared buffer.
            bits[y * stride + x / 8] |= static_cast<uint8_t>(0x80u >> (x % 8));
        }
    }
}
