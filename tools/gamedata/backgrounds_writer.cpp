/*
 * Turns background images into texture-page entries, then writes the BGND records that refer to
 * them. The first step gets RGBA pixels from a PNG file or from the description, places them whole
 * or trimmed, and returns one entry number per background. The second step takes that list back
 * and pairs it with the backgrounds by index, so both calls need the same backgrounds in the same
 * order.
 */
#include "tools/gamedata/backgrounds_writer.h"

#include <algorithm>
#include <stdexcept>

#include "tools/gamedata/game_description.h"

namespace gamedata {

namespace {

std::vector<uint8_t> BackgroundsWriter_Rgba(const BackgroundDescription& background, int32_t* width, int32_t* height)
{
    // A named file takes precedence: the description's own pixels and size are then ignored.
    if (!background.file.empty()) return ReadPngFile(background.file, width, height);
    *width = background.width;
    *height = background.height;
    // The count must match exactly: a 4 x 3 image needs 12 pixels. The width test also turns away
    // a 0 x 0 image, whose count of 0 would match.
    if (background.pixels.size() != static_cast<size_t>(*width) * static_cast<size_t>(*height) || *width <= 0)
        throw std::invalid_argument("the image of background " + background.name + " is not width x height pixels");
    std::vector<uint8_t> rgba(background.pixels.size() * 4);
    // Each pixel is unpacked from its lowest byte up: 0xAABBCCDD becomes DD, CC, BB, AA, so alpha
    // comes from the top byte.
    for (size_t i = 0; i < background.pixels.size(); ++i)
        for (size_t byte = 0; byte < 4; ++byte) rgba[4 * i + byte] = static_cast<uint8_t>(background.pixels[i] >> (8 * byte));
    return rgba;
}

// The opaque pixels alone on a page of their own, at their offset in the image.
int32_t BackgroundsWriter_AddTrimmed(TexturePageSet& pages, const std::vector<uint8_t>& rgba, int32_t width,
                                     int32_t height)
{
    // The bounds start inside out, so the first pixel with a nonzero alpha sets all four. If there
    // is none, right stays -1, which the check after the loop relies on.
    int32_t left = width, top = height, right = -1, bottom = -1;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            if (rgba[4 * (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) + 3] != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right < 0) throw std::invalid_argument("a trimmed background has no opaque pixel");
    // Both edges are inclusive, hence the + 1: left 2 and right 5 make a width of 4.
    const int32_t w = right - left + 1;
    const int32_t h = bottom - top + 1;
    std::vector<uint8_t> cropped(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    for (int32_t y = 0; y < h; ++y)
        std::copy_n(rgba.begin() + 4 * ((top + y) * static_cast<ptrdiff_t>(width) + left), 4 * w,
                    cropped.begin() + 4 * y * static_cast<ptrdiff_t>(w));
    // The page holds only the crop, so the offsets and the original size keep its place in the
    // full image. Opaque pixels from (2, 3) to (5, 9) of a 16 x 16 image give a 4 x 7 page with
    // offsets 2 and 3.
    PageEntryPlacement placement;
    placement.page = pages.AddPage(cropped, w, h);
    placement.width = placement.cropWidth = w;
    placement.height = placement.cropHeight = h;
    placement.xOffset = left;
    placement.yOffset = top;
    placement.originalWidth = width;
    placement.originalHeight = height;
    return pages.AddEntry(placement);
}

}  // namespace

std::vector<int32_t> AddBackgroundImages(TexturePageSet& pages,
                                         const std::vector<std::optional<BackgroundDescription>>& backgrounds)
{
    // Empty slots keep their -1, so that entry numbers stay aligned with the backgrounds.
    std::vector<int32_t> entries(backgrounds.size(), -1);
    for (size_t i = 0; i < backgrounds.size(); ++i) {
        if (!backgrounds[i]) continue;
        int32_t width = 0, height = 0;
        const std::vector<uint8_t> rgba = BackgroundsWriter_Rgba(*backgrounds[i], &width, &height);
        entries[i] = backgrounds[i]->trimmed ? BackgroundsWriter_AddTrimmed(pages, rgba, width, height)
                                             : pages.AddImage(rgba, width, height);
    }
    return entries;
}

void WriteBackgrounds(GameDataWriter& writer, const std::vector<std::optional<BackgroundDescription>>& backgrounds,
                      const std::vector<int32_t>& entries, const TexturePageSet& pages)
{
    ChunkBuilder& chunk = writer.AddChunk("BGND");
    chunk.U32(static_cast<uint32_t>(backgrounds.size()));
    const uint32_t slots = chunk.Size();
    chunk.Pad(4 * backgrounds.size());
    for (size_t i = 0; i < backgrounds.size(); ++i) {
        if (!backgrounds[i]) continue;
        const BackgroundDescription& background = *backgrounds[i];
        chunk.PatchLabelRef(slots + 4 * static_cast<uint32_t>(i), chunk.Here());
        chunk.StringRef(background.name);
        chunk.U32(background.transparent ? 1 : 0);
        chunk.U32(background.smooth ? 1 : 0);
        chunk.U32(background.preload ? 1 : 0);
        chunk.LabelRef(pages.EntryLabel(entries[i]));
        chunk.I32(background.recordVersion);
        // A record below version 2 ends here, without the tile fields.
        if (background.recordVersion < 2) continue;
        for (const int32_t word : {background.tileWidth, background.tileHeight, background.tileBorderX,
                                   background.tileBorderY, background.tileColumns, background.framesPerTile,
                                   background.tileCount, background.collisionSprite})
            chunk.I32(word);
        chunk.U64(static_cast<uint64_t>(background.frameLength));
        // Negative counts are taken as 0, since a cast to size_t would make them huge. With
        // framesPerTile at 0 there are no cells, so the division in the loop never meets a zero.
        const size_t cells = static_cast<size_t>(std::max(background.tileCount, 0)) *
                             static_cast<size_t>(std::max(background.framesPerTile, 0));
        for (size_t cell = 0; cell < cells; ++cell) {
            const auto tile = static_cast<int32_t>(cell / static_cast<size_t>(background.framesPerTile));
            // All frames of one tile come before the next tile. With two frames per tile and no
            // list given, the cells hold 0, 0, 1, 1, 2, 2; a list that is too short is filled up
            // with 0.
            chunk.I32(background.frames.empty() ? tile : (cell < background.frames.size() ? background.frames[cell] : 0));
        }
    }
}

}  // namespace gamedata
