// PNG through libpng. Each call has its own libpng state, so decodes on the
// job workers and on the main thread never share anything.
#include <csetjmp>
#include <cstring>
#include <png.h>

#include "runner/core/console.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/image/image_decode.h"

namespace {

constexpr size_t kPngSignatureSize = 8;
// Deflate never expands its input by more than this factor, so image data
// needing more bytes than size x factor cannot be in the file.
constexpr uint64_t kPngInflateLimit = 1032;

struct PngMemoryReader {
    const uint8_t* data;
    size_t size;
    size_t offset;
};

void PngDecode_ReadBytes(png_structp png, png_bytep out, size_t length)
{
    auto* reader = static_cast<PngMemoryReader*>(png_get_io_ptr(png));
    if (length > reader->size - reader->offset) png_error(png, "read past the end of the data");
    std::memcpy(out, reader->data + reader->offset, length);
    reader->offset += length;
}

// libpng's own handlers print to standard error; the runner reports once.
void PngDecode_Error(png_structp png, png_const_charp /*message*/) { png_longjmp(png, 1); }
void PngDecode_Warning(png_structp /*png*/, png_const_charp /*message*/) {}

struct PngDecodeState {
    png_structp png = nullptr;
    png_infop info = nullptr;
    PngMemoryReader reader{};
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    uint8_t* pixels = nullptr;
    png_bytep* rows = nullptr;
};

void PngDecode_Destroy(PngDecodeState* state)
{
    if (state->png != nullptr) png_destroy_read_struct(&state->png, &state->info, nullptr);
    MM_Free(state->rows);
    state->rows = nullptr;
}

// Reads up to the transformed header; false (nothing printed) when the data
// is no PNG at all. With withPixels also decodes into a new block. The
// libpng calls that may jump back live here alone, with nothing in scope
// that needs destroying.
bool PngDecode_Run(PngDecodeState* state, bool withPixels)
{
    if (setjmp(png_jmpbuf(state->png)) != 0) return false;
    png_set_read_fn(state->png, &state->reader, PngDecode_ReadBytes);
    png_set_sig_bytes(state->png, static_cast<int>(kPngSignatureSize));
    // Any size the format can state; the library's own default limit would
    // refuse wide strips.
    png_set_user_limits(state->png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    png_read_info(state->png, state->info);
    const png_uint_32 width = png_get_image_width(state->png, state->info);
    const png_uint_32 height = png_get_image_height(state->png, state->info);
    // The filtered rows must fit what the data can inflate to; divided, not
    // multiplied, as a row may need more than 32 bits of bytes.
    const uint64_t rowBytes = static_cast<uint64_t>(png_get_rowbytes(state->png, state->info)) + 1;
    const uint64_t inflated = static_cast<uint64_t>(state->reader.size) * kPngInflateLimit;
    if (rowBytes > inflated || height > inflated / rowBytes) png_error(state->png, "image larger than its data");
    const int colourType = png_get_color_type(state->png, state->info);
    if (png_get_bit_depth(state->png, state->info) == 16) png_set_strip_16(state->png);
    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(state->png);
    if (colourType == PNG_COLOR_TYPE_GRAY) png_set_expand_gray_1_2_4_to_8(state->png);
    // Only a palette's transparency chunk gives alpha: grey and colour
    // images without an alpha channel stay opaque whatever key colour they
    // name.
    const bool hasTransparency =
        colourType == PNG_COLOR_TYPE_PALETTE && png_get_valid(state->png, state->info, PNG_INFO_tRNS) != 0;
    if (hasTransparency) png_set_tRNS_to_alpha(state->png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(state->png);
    if ((colourType & PNG_COLOR_MASK_ALPHA) == 0 && !hasTransparency)
        png_set_filler(state->png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(state->png);
    png_read_update_info(state->png, state->info);
    if (png_get_rowbytes(state->png, state->info) != static_cast<size_t>(width) * 4)
        png_error(state->png, "unexpected row size");
    state->width = width;
    state->height = height;
    if (!withPixels) return true;
    state->pixels = Image_AllocPixels(static_cast<int32_t>(width), static_cast<int32_t>(height), false);
    state->rows =
        static_cast<png_bytep*>(MemoryManager::TryAlloc(sizeof(png_bytep) * height, __FILE__, __LINE__, false));
    if (state->pixels == nullptr || state->rows == nullptr) png_error(state->png, "out of memory");
    for (png_uint_32 y = 0; y < height; ++y) state->rows[y] = state->pixels + static_cast<size_t>(y) * width * 4;
    png_read_image(state->png, state->rows);
    return true;
}

// The header, and with withPixels the pixels, of a PNG in memory.
bool PngDecode_Read(PngDecodeState* state, const uint8_t* data, uint32_t size, bool withPixels)
{
    if (data == nullptr || size < kPngSignatureSize || png_sig_cmp(data, 0, kPngSignatureSize) != 0) {
        g_ErrorConsole->Output("Not a PNG\n");
        return false;
    }
    state->reader = PngMemoryReader{data, size, kPngSignatureSize};
    state->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngDecode_Error, PngDecode_Warning);
    if (state->png != nullptr) state->info = png_create_info_struct(state->png);
    const bool ok = state->info != nullptr && PngDecode_Run(state, withPixels);
    if (!ok) {
        g_ErrorConsole->Output("ReadPNG :: a PNG error occured\n");
        MM_Free(state->pixels);
        state->pixels = nullptr;
    }
    PngDecode_Destroy(state);
    return ok;
}

}  // namespace

bool Image_GetPNGSize(const uint8_t* data, uint32_t size, int32_t* width, int32_t* height)
{
    PngDecodeState state;
    const bool ok = PngDecode_Read(&state, data, size, false);
    *width = ok ? static_cast<int32_t>(state.width) : -1;
    *height = ok ? static_cast<int32_t>(state.height) : -1;
    return ok;
}

uint8_t* Image_DecodePNG(const uint8_t* data, uint32_t size, int32_t* width, int32_t* height, bool applyScale)
{
    PngDecodeState state;
    if (!PngDecode_Read(&state, data, size, true)) {
        *width = -1;
        *height = -1;
        return nullptr;
    }
    *width = static_cast<int32_t>(state.width);
    *height = static_cast<int32_t>(state.height);
    if (applyScale) Image_ApplyGlobalScale(state.pixels, width, height);
    return state.pixels;
}

void Image_FreePNG(uint8_t* pixels) { MM_Free(pixels); }
