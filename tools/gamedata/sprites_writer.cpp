/*
 * Writes sprites in two passes that share a vector of PlacedSprite, one element per sprite slot.
 * The first pass puts bitmap frames and skeleton atlas pages on the texture pages and keeps the
 * entry numbers, with the full pixels of bitmap frames. The second pass writes the sprite chunk,
 * turning entry numbers into label references and deriving boxes and masks from the kept pixels.
 * It therefore needs the same sprite list and the same page set as the first. Vector sprites skip
 * the first pass, since their art goes straight into their record.
 */
#include "tools/gamedata/sprites_writer.h"

#include <algorithm>
#include <stdexcept>

#include "tools/gamedata/game_description.h"
#include "tools/gamedata/sequences_writer.h"
#include "tools/gamedata/skeleton_block_writer.h"
#include "tools/gamedata/vector_block_writer.h"

namespace gamedata {

namespace {

// Splits each pixel into four bytes, lowest first, so the top byte lands last as alpha: 0x80030201
// becomes 01 02 03 80.
std::vector<uint8_t> SpritesWriter_Rgba(const std::vector<uint32_t>& pixels)
{
    std::vector<uint8_t> rgba(pixels.size() * 4);
    for (size_t i = 0; i < pixels.size(); ++i)
        for (int byte = 0; byte < 4; ++byte) rgba[4 * i + static_cast<size_t>(byte)] = static_cast<uint8_t>(pixels[i] >> (8 * byte));
    return rgba;
}

// Tests the alpha byte, the fourth of each pixel; an alpha of 1 already counts as opaque. At width
// 4, pixel (1, 2) is number 9 and its alpha is byte 39. The caller keeps x and y inside the frame.
bool SpritesWriter_Opaque(const PlacedSprite& sprite, size_t frame, int32_t x, int32_t y)
{
    return sprite.frames[frame][4 * (static_cast<size_t>(y) * static_cast<size_t>(sprite.width) + static_cast<size_t>(x)) + 3] != 0;
}

// A vector sprite's record: its size and box from the art's bounds.
void WriteVectorSprite(ChunkBuilder& chunk, const SpriteDescription& sprite)
{
    const VectorArtDescription& art = *sprite.vector;
    // The casts drop the fraction, so 31.5 gives 31. These two bounds serve as the size and again
    // as the right and bottom of the box.
    const auto w = static_cast<int32_t>(art.bounds[1]), h = static_cast<int32_t>(art.bounds[3]);
    chunk.StringRef(sprite.name);
    // The box goes out as left, right, bottom, top, as in the other sprite records.
    for (const int32_t word : {w, h, static_cast<int32_t>(art.bounds[0]), w, h, static_cast<int32_t>(art.bounds[2]), 1,
                               0, 1, sprite.bboxMode, sprite.collisionKind, sprite.xOrigin, sprite.yOrigin})
        chunk.I32(word);
    chunk.U32(0xFFFFFFFFu);  // the versioned layout
    chunk.U32(1);
    chunk.U32(1);  // a vector sprite
    chunk.F32(sprite.playbackSpeed);
    chunk.I32(sprite.playbackSpeedType);
    WriteVectorSpriteBody(chunk, art);
}

// A skeleton sprite's record: its atlas pages' entries, then its skeleton block.
void WriteSkeletonSprite(ChunkBuilder& chunk, const SpriteDescription& sprite, const PlacedSprite& pages,
                         const TexturePageSet& set)
{
    const SkeletonSpriteDescription& skeleton = *sprite.skeleton;
    chunk.StringRef(sprite.name);
    // The box is the full image, with inclusive edges: width 64 gives a right edge of 63.
    for (const int32_t word : {sprite.width, sprite.height, 0, sprite.width - 1, sprite.height - 1, 0, 1, 0, 1,
                               sprite.bboxMode, sprite.collisionKind, sprite.xOrigin, sprite.yOrigin})
        chunk.I32(word);
    chunk.U32(0xFFFFFFFFu);  // the versioned layout
    chunk.U32(1);
    chunk.U32(2);  // a skeleton sprite
    chunk.F32(sprite.playbackSpeed);
    chunk.I32(sprite.playbackSpeedType);
    chunk.U32(static_cast<uint32_t>(pages.entries.size()));
    // These entries and the block's page list below both follow the order of skeleton.pages, so
    // page n of one belongs to page n of the other.
    for (const int32_t entry : pages.entries) chunk.LabelRef(set.EntryLabel(entry));
    // The version is left at the description's default of 3, so the block carries a page count and
    // page sizes instead of image words.
    SkeletonBlockDescription block;
    block.json = skeleton.json;
    block.atlas = skeleton.atlas;
    for (const SkeletonSpriteDescription::Page& page : skeleton.pages)
        block.pages.push_back({static_cast<uint32_t>(page.width), static_cast<uint32_t>(page.height), 0});
    const std::vector<uint8_t> bytes = WriteSkeletonBlock(block);
    chunk.Bytes(bytes.data(), bytes.size());
    // The scrambled texts can have any length, so the chunk is brought back to a whole word before
    // the next record.
    chunk.Pad((4 - chunk.Size() % 4) % 4);
}

}  // namespace

// The result has the same length and indexes as sprites; empty slots and vector sprites keep a
// default element. Throws std::invalid_argument for a bitmap sprite without frames, for pixels
// that do not match the stated size and for frames of unequal size.
std::vector<PlacedSprite> AddSpriteFrames(TexturePageSet& pages,
                                          const std::vector<std::optional<SpriteDescription>>& sprites)
{
    std::vector<PlacedSprite> placed(sprites.size());
    for (size_t i = 0; i < sprites.size(); ++i) {
        if (!sprites[i]) continue;
        const SpriteDescription& sprite = *sprites[i];
        if (sprite.vector) continue;  // no bitmap frames
        if (sprite.skeleton) {
            for (const SkeletonSpriteDescription::Page& page : sprite.skeleton->pages) {
                const std::vector<uint8_t> rgba = SpritesWriter_Rgba(page.pixels);
                // Checked before the page is added, since the byte count must agree with the size
                // handed to AddImage.
                if (rgba.size() != static_cast<size_t>(page.width) * static_cast<size_t>(page.height) * 4)
                    throw std::invalid_argument("an atlas page of sprite " + sprite.name + " is not its size");
                placed[i].entries.push_back(pages.AddImage(rgba, page.width, page.height));
            }
            // Skeleton sprites get entries but no kept frames, because their record needs neither
            // a pixel box nor masks.
            continue;
        }
        if (sprite.frames.empty()) throw std::invalid_argument("sprite " + sprite.name + " has no frames");
        PlacedSprite& out = placed[i];
        for (const SpriteFrameDescription& frame : sprite.frames) {
            int32_t width = sprite.width, height = sprite.height;
            std::vector<uint8_t> rgba;
            if (!frame.file.empty()) {
                // The size comes from the PNG and replaces the sprite's width and height for this
                // frame.
                rgba = ReadPngFile(frame.file, &width, &height);
            } else {
                rgba = SpritesWriter_Rgba(frame.pixels);
                if (rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
                    throw std::invalid_argument("a frame of sprite " + sprite.name + " is not width x height pixels");
            }
            // The first frame sets the sprite's size and the later ones must match it, because
            // boxes and masks read all frames with one width and height.
            if (out.frames.empty()) {
                out.width = width;
                out.height = height;
            } else if (width != out.width || height != out.height) {
                throw std::invalid_argument("the frames of sprite " + sprite.name + " differ in size");
            }
            // Trimming affects the page entry alone; the pixels kept below stay untrimmed, so box
            // and mask coordinates remain those of the full frame.
            out.entries.push_back(sprite.trim ? pages.AddTrimmedImage(rgba, width, height)
                                              : pages.AddImage(rgba, width, height));
            // Moved last, after the page set has read the pixels.
            out.frames.push_back(std::move(rgba));
        }
    }
    return placed;
}

// Call it with the result of AddSpriteFrames for the same sprites and the same page set: placed is
// read by sprite index, and its entry numbers are looked up in pages.
void WriteSprites(GameDataWriter& writer, const std::vector<std::optional<SpriteDescription>>& sprites,
                  const std::vector<PlacedSprite>& placed, const TexturePageSet& pages)
{
    ChunkBuilder& chunk = writer.AddChunk("SPRT");
    chunk.U32(static_cast<uint32_t>(sprites.size()));
    const uint32_t slots = chunk.Size();
    chunk.Pad(4 * sprites.size());
    for (size_t i = 0; i < sprites.size(); ++i) {
        if (!sprites[i]) continue;
        const SpriteDescription& sprite = *sprites[i];
        if (sprite.vector) {
            chunk.PatchLabelRef(slots + 4 * static_cast<uint32_t>(i), chunk.Here());
            WriteVectorSprite(chunk, sprite);
            continue;
        }
        if (sprite.skeleton) {
            chunk.PatchLabelRef(slots + 4 * static_cast<uint32_t>(i), chunk.Here());
            WriteSkeletonSprite(chunk, sprite, placed[i], pages);
            continue;
        }
        const PlacedSprite& frames = placed[i];
        // The placed size, not the description's, since a PNG frame may have changed it.
        const int32_t w = frames.width, h = frames.height;

        // The box: the opaque pixels of every frame, the full image, or as given.
        int32_t left = 0, top = 0, right = w - 1, bottom = h - 1;
        // Mode 2 takes the given box and mode 0 measures one; any other mode keeps the full image
        // set above.
        if (sprite.bboxMode == 2) {
            left = sprite.bboxLeft;
            top = sprite.bboxTop;
            right = sprite.bboxRight;
            bottom = sprite.bboxBottom;
        } else if (sprite.bboxMode == 0) {
            // Starts from an inverted box, so the first opaque pixel pulls in both sides. At width
            // 8 with opaque columns 2 to 5, left goes from 7 to 2 and right from 0 to 5. If no
            // pixel is opaque, the start values are written.
            left = w - 1, top = h - 1, right = 0, bottom = 0;
            for (size_t f = 0; f < frames.frames.size(); ++f)
                for (int32_t y = 0; y < h; ++y)
                    for (int32_t x = 0; x < w; ++x)
                        if (SpritesWriter_Opaque(frames, f, x, y)) {
                            left = std::min(left, x);
                            right = std::max(right, x);
                            top = std::min(top, y);
                            bottom = std::max(bottom, y);
                        }
        }

        chunk.PatchLabelRef(slots + 4 * static_cast<uint32_t>(i), chunk.Here());
        chunk.StringRef(sprite.name);
        // The box order is left, right, bottom, top, with bottom before top.
        for (const int32_t word : {w, h, left, right, bottom, top, 1, 0, 1, sprite.bboxMode, sprite.collisionKind,
                                   sprite.xOrigin, sprite.yOrigin})
            chunk.I32(word);
        chunk.U32(0xFFFFFFFFu);  // the versioned layout
        chunk.U32(sprite.sequence ? 2 : 1);  // version 2 adds the sequence; no nine-slice
        chunk.U32(0);                        // a bitmap sprite
        chunk.F32(sprite.playbackSpeed);
        chunk.I32(sprite.playbackSpeedType);
        // Names the sequence offset's place; the word itself is written just for a sprite with a
        // sequence, so the frame count follows directly otherwise.
        const uint32_t sequenceSlot = chunk.Size();
        if (sprite.sequence) chunk.U32(0);
        chunk.U32(static_cast<uint32_t>(frames.entries.size()));
        for (const int32_t entry : frames.entries) chunk.LabelRef(pages.EntryLabel(entry));

        // Masks, rows of whole bytes with the leftmost pixel in the top bit.
        const size_t masks = sprite.collisionKind != 1 ? 0 : (sprite.separateMasks ? frames.frames.size() : 1);
        // Collision kinds other than 1 get a count of 0 and no mask bytes.
        chunk.U32(static_cast<uint32_t>(masks));
        // Rounds up to whole bytes: 10 pixels need 2 bytes, 8 need 1.
        const int32_t stride = (w + 7) / 8;
        for (size_t m = 0; m < masks; ++m) {
            std::vector<uint8_t> bits(static_cast<size_t>(stride) * static_cast<size_t>(h), 0);
            for (size_t f = 0; f < frames.frames.size(); ++f) {
                // A separate mask reads its own frame alone. A shared mask lets every frame
                // through, so a bit is set where at least one frame is opaque. Pixel x = 9 sets
                // 0x40 in the row's second byte.
                if (sprite.separateMasks && f != m) continue;
                for (int32_t y = 0; y < h; ++y)
                    for (int32_t x = 0; x < w; ++x)
                        if (SpritesWriter_Opaque(frames, f, x, y))
                            bits[static_cast<size_t>(y * stride + x / 8)] |= static_cast<uint8_t>(0x80u >> (x % 8));
            }
            chunk.Bytes(bits.data(), bits.size());
        }
        // Padding follows the last mask, not each one. Two masks of 3 bytes lie together as 6
        // bytes and are then filled to 8.
        chunk.Pad((4 - chunk.Size() % 4) % 4);
        if (sprite.sequence) {
            // The offset leads to the word before the sequence record, not to the record itself,
            // so both must be written right after this patch.
            chunk.PatchLabelRef(sequenceSlot, chunk.Here());
            chunk.U32(1);  // the word before the record, not examined
            WriteSequenceRecord(chunk, *sprite.sequence);
        }
    }
}

}  // namespace gamedata
