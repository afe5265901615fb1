// The sprite record: clearing it, finding a frame's entry, and the steps that
// turn a run-time sprite's bitmaps into textures, entries and masks.
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "runner/assets/skeleton_sprite.h"
#include "runner/assets/sprite.h"
#include "runner/assets/sprite_runtime.h"
#include "runner/gfx/texture/texture_page_entry.h"
#include "runner/gfx/texture/texture_pages.h"
#include "runner/image/bitmap32.h"

namespace {

constexpr int32_t kSpriteRecordFormatRgba8 = 6;

}  // namespace

CSprite::~CSprite() { Clear(); }

void CSprite::FreeFrameEntries()
{
    // The array is always the sprite's; the entries only when it made them.
    if (frameEntries != nullptr && ownsFrameEntries)
        for (int32_t i = 0; i < ownedEntryCount; ++i) {
            // A handle game code was given must never name a freed entry.
            if (entryHandlesGiven) TexturePageEntry_Unregister(frameEntries[i]);
            delete frameEntries[i];
        }
    entryHandlesGiven = false;
    delete[] frameEntries;
    frameEntries = nullptr;
    ownsFrameEntries = false;
}

void CSprite::Clear()
{
    FreeFrameEntries();
    for (int32_t i = 0; i < bitmapCount; ++i) {
        delete bitmaps[i];
        bitmaps[i] = nullptr;
    }
    ReleaseTextures();
    delete[] bitmaps;
    delete[] textures;
    bitmaps = nullptr;
    textures = nullptr;
    bitmapCount = textureCount = frameCount = 0;
    bboxLeft = bboxTop = bboxRight = bboxBottom = 0.0f;
    width = height = 1;
    xOrigin = yOrigin = 0;
    transparent = true;
    smooth = false;
    preload = true;
    bboxMode = SPRITE_BBOX_AUTOMATIC;
    collisionKind = SPRITE_COLLISION_PRECISE;
    hasSequence = false;
    if (sequence != nullptr && g_SpriteHooks.releaseSequence != nullptr) g_SpriteHooks.releaseSequence(sequence);
    sequence = nullptr;
    DropNineSlice();
    FreeGeneratedMasks();
    FreeVectorArt();
    // File masks describe the frames as loaded; a refill at another size
    // must never read them, so they go with the frames.
    fileMaskData = nullptr;
    fileMaskCount = 0;
    name = nullptr;
    index = 0;
    kind = SPRITE_KIND_BITMAP;
    delete skeleton;
    skeleton = nullptr;
}

void CSprite::FreeGeneratedMasks()
{
    if (!ownsGeneratedMasks) return;
    for (int32_t i = 0; i < generatedMaskCount; ++i) delete[] generatedMasks[i].bits;
    delete[] generatedMasks;
    generatedMasks = nullptr;
    generatedMaskCount = 0;
    ownsGeneratedMasks = false;
}

void CSprite::ReleaseTextures()
{
    for (int32_t i = 0; i < textureCount; ++i) {
        if (textures[i] >= 0) GR_Texture_Release(textures[i]);
        textures[i] = -1;
    }
}

const TexturePageEntry* CSprite::GetFrameEntry(int32_t frame) const
{
    // A skeleton sprite's entries are its atlas pages, not frames.
    if (kind == SPRITE_KIND_VECTOR || kind == SPRITE_KIND_SKELETON || frameCount < 1 || frameEntries == nullptr)
        return nullptr;
    const int32_t i = Sprite_WrapFrame(frame, frameCount);
    // Owned entries number the bitmaps, which a producer may have made fewer of.
    if (ownsFrameEntries && i >= ownedEntryCount) return nullptr;
    return frameEntries[i];
}

int32_t CSprite::GetFrameTexture(int32_t frame) const
{
    if (kind != SPRITE_KIND_BITMAP || frameCount < 1 || frameEntries != nullptr) return -1;
    const int32_t i = Sprite_WrapFrame(frame, frameCount);
    return i < textureCount ? textures[i] : -1;
}

void CSprite::CreateTextures(bool fromPixels)
{
    ReleaseTextures();
    if (frameEntries != nullptr && !ownsFrameEntries) return;  // the frames live on the game data's pages
    delete[] textures;
    textureCount = frameCount > 0 ? frameCount : 0;
    textures = textureCount > 0 ? new int32_t[static_cast<size_t>(textureCount)] : nullptr;
    for (int32_t i = 0; i < textureCount; ++i) {
        textures[i] = -1;
        if (i >= bitmapCount || bitmaps[i] == nullptr) continue;
        const CBitmap32* bitmap = bitmaps[i];
        // Both forms upload the bitmap's pixels; the texture layer keeps no CPU copy.
        (void)fromPixels;
        textures[i] = GR_Texture_Create(bitmap->Width(), bitmap->Height(), kSpriteRecordFormatRgba8, bitmap->Pixels(),
                                        bitmap->Width() * bitmap->Height() * 4);
    }
}

void CSprite::BuildFrameEntries()
{
    if (frameEntries != nullptr) {
        if (!ownsFrameEntries) return;
        FreeFrameEntries();
    }
    frameEntries = new TexturePageEntry*[static_cast<size_t>(bitmapCount > 0 ? bitmapCount : 1)]();
    for (int32_t i = 0; i < bitmapCount; ++i) {
        const auto w = static_cast<int16_t>(bitmaps[i] != nullptr ? bitmaps[i]->Width() : 0);
        const auto h = static_cast<int16_t>(bitmaps[i] != nullptr ? bitmaps[i]->Height() : 0);
        const auto texture = static_cast<int16_t>(i < textureCount ? textures[i] & 0xFFFF : -1);
        frameEntries[i] = new TexturePageEntry{0, 0, w, h, 0, 0, w, h, w, h, texture};
    }
    ownsFrameEntries = true;
    ownedEntryCount = bitmapCount;
}

void CSprite::CreateMasks()
{
    FreeGeneratedMasks();
    if (collisionKind != SPRITE_COLLISION_PRECISE || !transparent || frameCount == 0 || kind != SPRITE_KIND_BITMAP ||
        bitmapCount == 0 || (frameEntries != nullptr && !ownsFrameEntries))
        return;
    const int32_t stride = MaskStride();
    const int32_t size = stride * height;
    generatedMasks = new SpriteMask[static_cast<size_t>(frameCount)];
    generatedMaskCount = frameCount;
    for (int32_t i = 0; i < frameCount; ++i) {
        SpriteMask& mask = generatedMasks[i];
        mask.size = size;
        mask.bits = new uint8_t[static_cast<size_t>(size > 0 ? size : 1)]();
        const CBitmap32* bitmap = i < bitmapCount ? bitmaps[i] : nullptr;
        if (bitmap == nullptr) continue;
        // The bitmap may be smaller than the frame; what it lacks is clear.
        const int32_t columns = bitmap->Width() < width ? bitmap->Width() : width;
        const int32_t rows = bitmap->Height() < height ? bitmap->Height() : height;
        for (int32_t y = 0; y < rows; ++y) {
            const uint32_t* pixel = bitmap->Pixels() + static_cast<size_t>(y) * static_cast<size_t>(bitmap->Width());
            for (int32_t x = 0; x < columns; ++x)
                if (pixel[x] > 0x00FFFFFFu) mask.bits[y * stride + x / 8] |= static_cast<uint8_t>(0x80u >> (x % 8));
        }
    }
    ownsGeneratedMasks = true;
}

void CSprite::ComputeCullRadius()
{
    const uint32_t ox = static_cast<uint32_t>(xOrigin);
    const uint32_t oy = static_cast<uint32_t>(yOrigin);
    const uint32_t ex = static_cast<uint32_t>(width) - ox;
    const uint32_t ey = static_cast<uint32_t>(height) - oy;
    int32_t radius = 0;
    for (const uint32_t squared : {ox * ox + oy * oy, ex * ex + oy * oy, ox * ox + ey * ey, ex * ex + ey * ey}) {
        const auto corner = static_cast<int32_t>(std::ceil(std::sqrt(static_cast<float>(squared))));
        if (corner > radius) radius = corner;
    }
    cullRadius = radius;
}
