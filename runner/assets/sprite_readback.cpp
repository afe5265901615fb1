// A sprite frame read back from its texture page into a CPU bitmap of the
// untrimmed frame, for boxes and masks of sprites that keep no bitmaps.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "runner/assets/sprite.h"
#include "runner/assets/sprite_masks.h"
#include "runner/core/error/error.h"
#include "runner/gfx/surface/surfaces.h"
#include "runner/gfx/texture/texture.h"
#include "runner/gfx/texture/texture_load_manager.h"
#include "runner/gfx/texture/texture_page_entry.h"
#include "runner/gfx/texture/texture_pages.h"
#include "runner/image/bitmap32.h"

namespace {

// Rebuilds one frame of a bitmap sprite at its untrimmed size from the pixels of its texture page.
// The entry's rectangle is read back, then placed at the frame's offset in a new bitmap, by
// straight row copies when the sizes agree and otherwise by stepping through the source at a
// fractional rate. The helper gives the fraction lost when the offset is cut to whole pixels, and
// the stepping starts from it.
float SpriteReadbackFraction(float value) { return value - std::trunc(value); }

}  // namespace

// The caller owns the returned bitmap. Null means the frame could not be read, and of these cases
// only a wrong texture format shows an error here.
CBitmap32* Sprite_GenerateBitmapDataForFrame(const CSprite* sprite, int32_t frame)
{
    // Unlike GetFrameEntry, a frame past the end is refused here, not wrapped.
    if (sprite == nullptr || sprite->kind != SPRITE_KIND_BITMAP || frame < 0 || frame >= sprite->frameCount ||
        sprite->frameEntries == nullptr)
        return nullptr;
    const TexturePageEntry* entry = sprite->frameEntries[frame];
    // The scales below divide by w and h, so a zero must not get through.
    if (entry == nullptr || entry->w <= 0 || entry->h <= 0 || entry->cropWidth <= 0 || entry->cropHeight <= 0)
        return nullptr;
    const TexturePage* page = GR_Texture_Get(entry->texture);
    if (page == nullptr || page->loadError != 0 || page->texture == nullptr) return nullptr;
    if (page->texture->format != 6) {
        Error_Show("GenerateBitmapDataForFrame() - can't use texture with format %s, must be %s",
                   GR_Surface_FormatName(page->texture->format), "surface_rgba8unorm");
        return nullptr;
    }
    const int32_t w = entry->w, h = entry->h;
    const std::unique_ptr<uint8_t[]> block(GR_Surface_ReadPixels(entry->texture, entry->x, entry->y, w, h));
    if (block == nullptr) return nullptr;
    const auto* source = reinterpret_cast<const uint32_t*>(block.get());

    // A page scaled down on load keeps the entry's rectangle in page pixels
    // while the crop stays in frame pixels.
    const float sx = static_cast<float>(entry->cropWidth) / static_cast<float>(w);
    const float sy = static_cast<float>(entry->cropHeight) / static_cast<float>(h);
    const int32_t cropWidth = entry->cropWidth, cropHeight = entry->cropHeight;
    // std::clamp needs an upper bound no less than its lower one, so the bitmap is never made
    // smaller than the crop.
    const int32_t width = std::max(static_cast<int32_t>(static_cast<float>(entry->originalWidth) * sx), cropWidth);
    const int32_t height = std::max(static_cast<int32_t>(static_cast<float>(entry->originalHeight) * sy), cropHeight);
    auto* bitmap = new CBitmap32(width, height);
    uint32_t* target = bitmap->Pixels();
    const int32_t left =
        std::clamp(static_cast<int32_t>(static_cast<float>(entry->xOffset) * sx), 0, width - cropWidth);
    const int32_t top =
        std::clamp(static_cast<int32_t>(static_cast<float>(entry->yOffset) * sy), 0, height - cropHeight);

    if (cropWidth == w && cropHeight == h) {
        for (int32_t row = 0; row < h; ++row)
            std::memcpy(
                &target[static_cast<size_t>(top + row) * static_cast<size_t>(width) + static_cast<size_t>(left)],
                &source[static_cast<size_t>(row) * static_cast<size_t>(w)], static_cast<size_t>(w) * 4);
        return bitmap;
    }
    // Source pixels per bitmap pixel: a rectangle 2 wide with a crop of 5 gives sx 2.5 and stepX
    // 0.4.
    const float stepX = sx > 0.0f ? 1.0f / sx : 1.0f, stepY = sy > 0.0f ? 1.0f / sy : 1.0f;
    float sourceRow = SpriteReadbackFraction(static_cast<float>(entry->yOffset) * sy);
    for (int32_t row = 0; row < cropHeight; ++row, sourceRow += stepY) {
        const int32_t y = std::min(static_cast<int32_t>(sourceRow), h - 1);
        float sourceColumn = SpriteReadbackFraction(static_cast<float>(entry->xOffset) * sx);
        uint32_t* out =
            &target[static_cast<size_t>(top + row) * static_cast<size_t>(width) + static_cast<size_t>(left)];
        // With that rectangle and an xOffset of 1, the scaled offset 2.5 starts the column at 0.5.
        // The fifth column reaches 2.1, and the limit of w - 1 keeps it on pixel 1.
        for (int32_t column = 0; column < cropWidth; ++column, sourceColumn += stepX)
            out[column] = source[static_cast<size_t>(y) * static_cast<size_t>(w) +
                                 static_cast<size_t>(std::min(static_cast<int32_t>(sourceColumn), w - 1))];
    }
    return bitmap;
}
