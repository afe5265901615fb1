// Saving a sprite's frames as PNG files: one frame, or every frame side by
// side in a strip. Only frames with a CPU bitmap can be saved.
#include <algorithm>
#include <cstring>

#include "runner/assets/sprite.h"
#include "runner/assets/sprite_runtime.h"
#include "runner/core/console.h"
#include "runner/image/bitmap32.h"
#include "runner/image/png_file.h"
#include "runner/storage/save_path.h"

namespace {

// Files game code names are written in the save area only (a path
// elsewhere is refused, with the resolver's line).
bool SpriteSavePNG(const char* name, const CBitmap32& image)
{
    char path[1024];
    if (name == nullptr || !LoadSave_ResolveSavePath(path, sizeof path, name)) return false;
    return write_png_file(path, reinterpret_cast<const uint8_t*>(image.Pixels()), image.Width(), image.Height());
}

}  // namespace

bool Sprite_SaveFrame(const CSprite* sprite, int32_t frame, const char* path)
{
    const CBitmap32* bitmap = nullptr;
    if (sprite != nullptr && sprite->kind == SPRITE_KIND_BITMAP && frame >= 0 && frame < sprite->frameCount &&
        frame < sprite->bitmapCount)
        bitmap = sprite->bitmaps[frame];
    if (bitmap == nullptr || !bitmap->IsValid()) {
        g_DebugConsole->Output("sprite_save() failed - no bitmap data available\n");
        return false;
    }
    return SpriteSavePNG(path, *bitmap);
}

bool Sprite_SaveStrip(const CSprite* sprite, const char* path)
{
    if (sprite == nullptr || sprite->frameCount <= 0) return false;
    const bool complete =
        sprite->bitmapCount >= sprite->frameCount && std::all_of(sprite->bitmaps, sprite->bitmaps + sprite->frameCount,
                                                                 [](const CBitmap32* b) { return b != nullptr; });
    if (!complete) {
        g_DebugConsole->Output("sprite_save_strip() failed - Missing bitmap data\n");
        return false;
    }
    const int32_t w = sprite->width, h = sprite->height;
    CBitmap32 strip(w * sprite->frameCount, h, 0u);  // opaque black
    for (int32_t i = 0; i < sprite->frameCount; ++i) {
        const CBitmap32& frame = *sprite->bitmaps[i];
        const int32_t columns = std::min(frame.Width(), w), rows = std::min(frame.Height(), h);
        for (int32_t y = 0; y < rows; ++y)
            std::memcpy(strip.Pixels() + static_cast<size_t>(y) * static_cast<size_t>(strip.Width()) + i * w,
                        frame.Pixels() + static_cast<size_t>(y) * static_cast<size_t>(frame.Width()),
                        static_cast<size_t>(columns) * 4);
    }
    return SpriteSavePNG(path, strip);
}
