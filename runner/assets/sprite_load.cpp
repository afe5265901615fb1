// Run-time sprites from images: recognising and decoding image files, the
// strip rule that cuts an image into frames, one-frame sprites from grabbed
// images, and appending a frame.
#include <cstring>
#include <memory>
#include <new>

#include "runner/assets/sprite.h"
#include "runner/assets/sprite_runtime.h"
#include "runner/core/console.h"
#include "runner/gfx/texture/texture_page_entry.h"
#include "runner/gfx/texture/texture_pages.h"
#include "runner/image/bitmap32.h"
#include "runner/image/image_decode.h"
#include "runner/image/tbitmap.h"
#include "runner/storage/load_save.h"

namespace {

// A bitmap of the image: the pixels unchanged, or through the loader that
// makes them opaque, clears the background colour and softens the edges.
CBitmap32* SpriteLoadBitmap(const CBitmap32& image, bool removeBackground, bool smoothEdges)
{
    // smoothEdges has no effect on this path; edges are softened just along with background
    // removal. Either way the caller owns the result.
    if (!removeBackground) return new CBitmap32(image);
    const std::unique_ptr<IBitmap> plain(image.ToIBitmap());
    if (plain == nullptr) return nullptr;
    auto* cleaned = new CBitmap32(plain.get(), true, smoothEdges);
    if (cleaned->IsValid()) return cleaned;
    delete cleaned;
    return nullptr;
}

// A compressed texture file makes a one-frame sprite of the size its header
// gives; its blocks go to the texture as they are (the texture layer reads
// them, not this loader), so the frame's box is the whole frame and it has
// no mask: precise tests take every pixel as solid.
bool SpriteLoadAstc(CSprite& sprite, const uint8_t* data, uint32_t size, const SpriteLoadSettings& settings)
{
    constexpr uint32_t kHeaderSize = 16;
    // The fields read below reach byte 12, so this test also keeps them inside the data. A header
    // with nothing after it is refused.
    if (size <= kHeaderSize) return false;
    // Three bytes, lowest first: 0x2C, 0x01, 0x00 give 300.
    const auto read24 = [data](int32_t at) { return data[at] | data[at + 1] << 8 | data[at + 2] << 16; };
    const int32_t width = read24(7), height = read24(10);
    // The frame entry stores sizes in signed 16-bit fields, so 32767 is the largest that fits.
    if (width < 1 || height < 1 || width > 32767 || height > 32767) return false;
    // The texture keeps its bytes after this call while the caller still owns data, hence a copy.
    // Running out of memory gives false instead of an exception.
    auto* copy = new (std::nothrow) uint8_t[size];
    if (copy == nullptr) return false;
    std::memcpy(copy, data, size);
    // The texture takes the copy as its own.
    const int32_t texture = GR_Texture_CreateFromTXTR(copy, size, false);
    const TexturePage* page = texture >= 0 ? GR_Texture_GetPage(texture) : nullptr;
    if (page == nullptr || page->width != width || page->height != height) {
        // A header whose block size no texture takes.
        if (texture >= 0)
            GR_Texture_Release(texture);
        else
            delete[] copy;
        return false;
    }
    // Nothing in the sprite has changed before this point, so each failure above leaves it as it
    // was. Name and index are carried across Clear to keep the sprite's identity in its slot.
    const char* keptName = sprite.name;
    const int32_t keptIndex = sprite.index;
    sprite.Clear();
    sprite.name = keptName;
    sprite.index = keptIndex;
    sprite.frameCount = 1;
    sprite.width = width;
    sprite.height = height;
    sprite.bboxMode = SPRITE_BBOX_AUTOMATIC;
    sprite.preload = true;
    sprite.transparent = settings.transparent;
    sprite.smooth = settings.smooth;
    sprite.collisionKind = settings.collisionKind;
    sprite.xOrigin = settings.xOrigin;
    sprite.yOrigin = settings.yOrigin;
    sprite.textureCount = 1;
    sprite.textures = new int32_t[1]{texture};
    const auto w = static_cast<int16_t>(width), h = static_cast<int16_t>(height);
    sprite.frameEntries = new TexturePageEntry* [1] {
        new TexturePageEntry{0, 0, w, h, 0, 0, w, h, w, h, static_cast<int16_t>(texture & 0xFFFF)}
    };
    sprite.ownsFrameEntries = true;
    sprite.ownedEntryCount = 1;
    sprite.bboxLeft = sprite.bboxTop = 0.0f;
    // Box edges are the last pixel inside, not one past it: a width of 64 gives a right edge of
    // 63.
    sprite.bboxRight = static_cast<float>(width - 1);
    sprite.bboxBottom = static_cast<float>(height - 1);
    sprite.ComputeCullRadius();
    return true;
}

// Frees the decoder's pixels on whichever path leaves LoadFromImageData, with the release function
// that belongs to them instead of delete.
struct DecodedPixels {
    uint8_t* pixels = nullptr;
    ~DecodedPixels() { Image_FreePixels(pixels); }
};

}  // namespace

// Tells the format from the leading bytes, not from the file name. JPEG is settled with three
// bytes; the others need four, so the length is tested again before the four-byte comparisons.
SpriteImageKind Sprite_ImageKind(const uint8_t* data, uint32_t size)
{
    if (data == nullptr || size < 3) return SPRITE_IMAGE_UNKNOWN;
    if (data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return SPRITE_IMAGE_JPEG;
    if (size < 4) return SPRITE_IMAGE_UNKNOWN;
    if (std::memcmp(data, "\x89PNG", 4) == 0) return SPRITE_IMAGE_PNG;
    if (std::memcmp(data, "GIF8", 4) == 0) return SPRITE_IMAGE_GIF;
    if (std::memcmp(data, "fioq", 4) == 0 || std::memcmp(data, "2zoq", 4) == 0) return SPRITE_IMAGE_QOI;
    if (std::memcmp(data, "\x13\xAB\xA1\x5C", 4) == 0) return SPRITE_IMAGE_ASTC;
    return SPRITE_IMAGE_UNKNOWN;
}

bool Sprite_NameIsAddress(const char* name)
{
    return name != nullptr && (std::strncmp(name, "http://", 7) == 0 || std::strncmp(name, "https://", 8) == 0);
}

bool Sprite_ReadFile(const char* name, uint8_t** data, uint32_t* size)
{
    if (name == nullptr || *name == '\0') return false;
    // The save area is tried first, so a saved file hides a bundled one of the same name. On
    // success the caller must free the array with delete[].
    return SaveArea_ReadWholeFile(name, data, size) || Bundle_ReadWholeFile(name, data, size);
}

bool Sprite_FileExists(const char* name)
{
    return name != nullptr && *name != '\0' && (LoadSave_SaveFileExists(name) || LoadSave_BundleFileExists(name));
}

// Decodes by content and hands the pixels to LoadFromDecodedImage. ASTC data skips that route
// because its blocks are never turned into pixels here. QOI is recognised but refused like unknown
// data, before the sprite is touched.
bool CSprite::LoadFromImageData(const uint8_t* data, uint32_t size, const SpriteLoadSettings& settings)
{
    DecodedPixels decoded;
    int32_t w = -1, h = -1;
    switch (Sprite_ImageKind(data, size)) {
    case SPRITE_IMAGE_PNG: decoded.pixels = Image_DecodePNG(data, size, &w, &h, false); break;
    case SPRITE_IMAGE_GIF: decoded.pixels = ReadGIF(data, size, &w, &h, false, false); break;
    case SPRITE_IMAGE_JPEG: decoded.pixels = ReadJPEG(data, size, &w, &h, false); break;
    case SPRITE_IMAGE_ASTC: return SpriteLoadAstc(*this, data, size, settings);
    case SPRITE_IMAGE_QOI:
    case SPRITE_IMAGE_UNKNOWN: return false;
    }
    if (decoded.pixels == nullptr || w < 1 || h < 1) return false;
    return LoadFromDecodedImage(decoded.pixels, w, h, settings);
}

bool CSprite::LoadFromDecodedImage(const uint8_t* pixels, int32_t imageWidth, int32_t imageHeight,
                                   const SpriteLoadSettings& settings)
{
    const CBitmap32 image(imageWidth, imageHeight, reinterpret_cast<const uint32_t*>(pixels));
    // Comes first because it clears the sprite; settings stored earlier would be lost.
    LoadStrip(&image, settings.transparent, settings.smooth, settings.frames);
    bboxMode = SPRITE_BBOX_AUTOMATIC;
    preload = true;
    collisionKind = settings.collisionKind;
    xOrigin = settings.xOrigin;
    yOrigin = settings.yOrigin;
    CreateTextures(false);
    BuildFrameEntries();
    ComputeBoundingBox();
    CreateMasks();
    // LoadStrip sets the frame count just when it succeeds, so this reports its failure too. The
    // sprite has been emptied by then.
    return frameCount > 0;
}

// Cuts the image into equal frames side by side. The width is divided in whole pixels: 100 pixels
// in 3 frames give 33 each, starting at 0, 33 and 66, and the last column is left out.
void CSprite::LoadStrip(const CBitmap32* image, bool removeBackground, bool smoothEdges, int32_t frames)
{
    Clear();
    transparent = removeBackground;
    smooth = smoothEdges;
    if (frames < 1) frames = 1;
    // A strip narrower than its frame count has no frame to cut.
    if (image == nullptr || !image->IsValid() || image->Width() / frames < 1) {
        g_DebugConsole->Output("CSprite::LoadStrip :: Unable to load sprite data\n");
        return;
    }
    // The background is removed from the whole image before cutting, so the frames all come from
    // one cleaned picture.
    const std::unique_ptr<CBitmap32> whole(SpriteLoadBitmap(*image, removeBackground, smoothEdges));
    if (whole == nullptr) {
        g_DebugConsole->Output("CSprite::LoadStrip :: Unable to load sprite data\n");
        return;
    }
    width = image->Width() / frames;
    height = image->Height();
    frameCount = bitmapCount = frames;
    bitmaps = new CBitmap32*[static_cast<size_t>(frames)];
    for (int32_t i = 0; i < frames; ++i) bitmaps[i] = new CBitmap32(*whole, i * width, 0, width, height);
}

// Makes a one-frame sprite that keeps its name and index. If the bitmap cannot be made, the sprite
// ends up without frames but still takes the settings.
void CSprite::LoadFromImage(const CBitmap32& image, const SpriteLoadSettings& settings)
{
    const char* keptName = name;
    const int32_t keptIndex = index;
    Clear();
    name = keptName;
    index = keptIndex;
    CBitmap32* frame = SpriteLoadBitmap(image, settings.transparent, settings.smooth);
    if (frame != nullptr) {
        frameCount = bitmapCount = 1;
        width = image.Width();
        height = image.Height();
        bitmaps = new CBitmap32* [1] { frame };
    }
    bboxMode = SPRITE_BBOX_AUTOMATIC;
    collisionKind = settings.collisionKind;
    transparent = settings.transparent;
    smooth = settings.smooth;
    preload = settings.preload;
    xOrigin = settings.xOrigin;
    yOrigin = settings.yOrigin;
    CreateTextures(false);
    BuildFrameEntries();
    ComputeBoundingBox();
    CreateMasks();
}

// Adds one frame at the end. The first frame sets the sprite's size and later ones are resized to
// it. A bitmap that cannot be made leaves the sprite unchanged.
void CSprite::AddFrameFromImage(const CBitmap32& image, bool removeBackground, bool smoothEdges)
{
    CBitmap32* frame = SpriteLoadBitmap(image, removeBackground, smoothEdges);
    if (frame == nullptr) return;
    if (frameCount == 0) {
        width = image.Width();
        height = image.Height();
    }
    auto** grown = new CBitmap32*[static_cast<size_t>(bitmapCount) + 1];
    for (int32_t i = 0; i < bitmapCount; ++i) grown[i] = bitmaps[i];
    frame->Resize(width, height);
    grown[bitmapCount] = frame;
    // Frees the old pointer array alone; the bitmaps now hang from the grown one.
    delete[] bitmaps;
    bitmaps = grown;
    ++bitmapCount;
    frameCount = bitmapCount;
    CreateTextures(false);
    BuildFrameEntries();
    ComputeBoundingBox();
    CreateMasks();
}
