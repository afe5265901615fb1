// The textures of vector art: ramps baked from gradient stops, and the
// images of bitmap items stored inside blocks of versions below 8.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "runner/assets/vector_sprite.h"
#include "runner/encoding/memory_stream.h"
#include "runner/gfx/texture/texture_pages.h"
#include "runner/image/image_decode.h"

namespace {

constexpr int32_t kVectorTextureFormat = 6;  // 32-bit RGBA

// The length handed over is width * height * 4, so the pixels must be packed four bytes each with
// no padding between rows.
int32_t VectorTexture_Make(int32_t width, int32_t height, const uint8_t* pixels)
{
    return GR_Texture_Create(width, height, kVectorTextureFormat, pixels, width * height * 4);
}

// Kind 0 gives a strip of 256 by 1 and kind 1 a disc of 64 by 64. For other kinds it returns early
// and rampTexture keeps the value it had.
void VectorTexture_MakeRamp(VectorFillStyle* style)
{
    std::vector<uint32_t> pixels;
    int32_t width = 0, height = 0;
    if (style->gradientKind == 0) {
        width = 256;
        height = 1;
        for (int32_t t = 0; t < 256; ++t) pixels.push_back(VectorGradient_ColourAt(style->stops, t));
    } else if (style->gradientKind == 1) {
        // Both loops run from -31 to 32, which is 64 steps, so the centre of the gradient (i = j =
        // 0) is texel 31 of 0 to 63 on each axis.
        width = height = 64;
        for (int32_t j = -31; j <= 32; ++j)
            for (int32_t i = -31; i <= 32; ++i) {
                // A distance of 31 texels maps to 255, the last position of the ramp. One texel
                // from the centre gives 8.2, cut to 8. The corner i = j = 32 gives about 372, so
                // VectorGradient_ColourAt must take positions past 255.
                const double distance = std::sqrt(static_cast<double>(i * i + j * j)) / 31.0 * 255.0;
                pixels.push_back(VectorGradient_ColourAt(style->stops, static_cast<int32_t>(distance)));
            }
    } else {
        return;
    }
    // The colours go over as raw bytes, so the memory layout of each 32-bit colour has to match
    // the texture format. The vector is freed on return.
    style->rampTexture = VectorTexture_Make(width, height, reinterpret_cast<const uint8_t*>(pixels.data()));
}

// The pixels of one decoder, freed by it.
struct VectorDecodedPixels {
    // Stays null when no decoder ran or the decoder failed. Otherwise the destructor frees it when
    // VectorTexture_DecodeBitmap returns, by whichever path, which is after the texture was made.
    uint8_t* pixels = nullptr;
    ~VectorDecodedPixels()
    {
        if (pixels != nullptr) Image_FreePixels(pixels);
    }
};

// Inflates the alpha bytes into the fourth byte of each pixel.
void VectorTexture_ApplyAlpha(const uint8_t* alpha, size_t length, uint8_t* pixels, int32_t width, int32_t height)
{
    // The packed bytes are copied behind a four-byte length, the form in which the stream is given
    // to ZDecompressStream. The length is written in the machine's own byte order.
    std::vector<uint8_t> framed(4 + length);
    const auto size = static_cast<uint32_t>(length);
    std::memcpy(framed.data(), &size, 4);
    if (length > 0) std::memcpy(framed.data() + 4, alpha, length);
    CStream source;
    source.UseExternal(framed.data(), static_cast<int64_t>(framed.size()));
    const std::unique_ptr<CStream> inflated(ZDecompressStream(&source));
    // When inflating fails, the pixels keep the alpha they came with and the bitmap is still used.
    if (inflated == nullptr) return;
    // Limited by both the inflated bytes and the pixel count, so neither buffer is overrun. With
    // too few alpha bytes the remaining pixels stay as decoded.
    const int64_t count = std::min<int64_t>(inflated->Capacity(), static_cast<int64_t>(width) * height);
    for (int64_t i = 0; i < count; ++i) pixels[i * 4 + 3] = inflated->Data()[i];
}

// Each kind fills either decoded.pixels, from an image decoder, or raw, converted here. A kind
// that fails its checks leaves both empty, and then the bitmap keeps its texture and size. The
// offsets in the bitmap count from the start of block.
void VectorTexture_DecodeBitmap(VectorBitmap* bitmap, const uint8_t* block, const VectorArt& art)
{
    const uint8_t* data = block + bitmap->dataOffset;
    const auto length = static_cast<uint32_t>(bitmap->dataLength);
    int32_t width = -1, height = -1;
    VectorDecodedPixels decoded;
    std::vector<uint8_t> raw;
    switch (bitmap->dataKind) {
    case 0: {
        // Kind 0 keeps its JPEG tables once for the whole art, so they are put in front of the
        // image's own bytes to give the decoder one stream.
        std::vector<uint8_t> joined(art.jpegTables, art.jpegTables + art.jpegTablesLength);
        joined.insert(joined.end(), data, data + length);
        decoded.pixels = ReadJPEG(joined.data(), static_cast<uint32_t>(joined.size()), &width, &height, false);
        break;
    }
    case 1:
    case 2:
        decoded.pixels = ReadJPEG(data, length, &width, &height, false);
        // Kind 2 is kind 1 with separately packed alpha. It can only be applied after decoding,
        // when the pixels and their size are known.
        if (decoded.pixels != nullptr && bitmap->dataKind == 2)
            VectorTexture_ApplyAlpha(block + bitmap->alphaOffset, bitmap->alphaLength, decoded.pixels, width, height);
        break;
    case 3: decoded.pixels = Image_DecodePNG(data, length, &width, &height, false); break;
    case 4: decoded.pixels = ReadGIF(data, length, &width, &height, false, false); break;
    case 5:
    case 8: {
        // One palette index a pixel, rows padded to four bytes.
        width = bitmap->width;
        height = bitmap->height;
        // Checked before the sizes are cast to size_t, where a negative one would become huge.
        // Leaving the switch here keeps raw empty, so no texture is made.
        if (width <= 0 || height <= 0 || !Image_SizeAllowed(width, height)) break;
        // Rounds the width up to a multiple of four: a width of 5 gives a stride of 8, a width of
        // 8 stays 8.
        const size_t stride = (static_cast<size_t>(width) + 3) & ~size_t{3};
        if (stride * static_cast<size_t>(height) > bitmap->dataLength) break;
        const uint8_t* palette = block + bitmap->paletteOffset;
        const size_t entries = bitmap->paletteLength / 4;
        // Zero filled, so a pixel whose index lies past the palette stays fully transparent black.
        raw.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                const size_t index = data[static_cast<size_t>(y) * stride + static_cast<size_t>(x)];
                if (index >= entries) continue;
                const uint8_t* e = palette + index * 4;
                uint8_t* p = &raw[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
                // Palette entries store blue first while the texture takes red first, so bytes 0
                // and 2 change places. Alpha stays fourth.
                p[0] = e[2];
                p[1] = e[1];
                p[2] = e[0];
                p[3] = e[3];
            }
        break;
    }
    case 6:
    case 7:
    case 9: {
        width = bitmap->width;
        height = bitmap->height;
        if (width <= 0 || height <= 0 || !Image_SizeAllowed(width, height)) break;
        const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
        // Dividing the data length avoids a multiplication that might overflow. An image of 10 by
        // 10 needs 100 pixels, so at least 400 bytes.
        if (bitmap->dataLength / 4 < pixels) break;
        raw.resize(pixels * 4);
        for (size_t i = 0; i < pixels; ++i) {
            // The same exchange of red and blue as for palette entries, with the pixels stored
            // directly and no row padding.
            raw[i * 4] = data[i * 4 + 2];
            raw[i * 4 + 1] = data[i * 4 + 1];
            raw[i * 4 + 2] = data[i * 4];
            raw[i * 4 + 3] = data[i * 4 + 3];
        }
        break;
    }
    default: break;
    }
    const uint8_t* pixels = decoded.pixels != nullptr ? decoded.pixels : (raw.empty() ? nullptr : raw.data());
    if (pixels == nullptr || width <= 0 || height <= 0) return;
    bitmap->texture = VectorTexture_Make(width, height, pixels);
    // For the decoded kinds the size found in the image replaces the one stored with the item.
    bitmap->width = width;
    bitmap->height = height;
}

}  // namespace

// The bitmaps read from block, so it must be the one their offsets were made for. The ramps need
// only the gradient stops. Handles already in the fields are overwritten, so
// VectorArt_FreeTextures has to run before a second call.
void VectorArt_CreateTextures(VectorArt* art, const uint8_t* block)
{
    for (VectorItem& item : art->items) {
        if (item.type == VECTOR_ITEM_BITMAP && art->version < 8) VectorTexture_DecodeBitmap(&item.bitmap, block, *art);
        if (item.type != VECTOR_ITEM_SHAPE) continue;
        for (VectorSubshape& sub : item.shape.subshapes)
            for (VectorFillStyle& style : sub.fillStyles)
                if (style.type == VECTOR_FILL_GRADIENT) VectorTexture_MakeRamp(&style);
    }
}

// Any handle from 0 up counts as a texture, whatever the art's version or the fill's type. Each is
// set to -1 after its release, so a second call releases nothing twice.
void VectorArt_FreeTextures(VectorArt* art)
{
    for (VectorItem& item : art->items) {
        if (item.type == VECTOR_ITEM_BITMAP && item.bitmap.texture >= 0) {
            GR_Texture_Release(item.bitmap.texture);
            item.bitmap.texture = -1;
        }
        if (item.type != VECTOR_ITEM_SHAPE) continue;
        for (VectorSubshape& sub : item.shape.subshapes)
            for (VectorFillStyle& style : sub.fillStyles)
                if (style.rampTexture >= 0) {
                    GR_Texture_Release(style.rampTexture);
                    style.rampTexture = -1;
                }
    }
}
