// JPEG through libjpeg (the version 62 interface) from memory. A fatal
// library error jumps back here, fails the decode and, once everything the
// decode made is freed, is raised as a runtime error with the library's
// text. Decode jobs only fail: a worker has no script to raise it in.
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <jerror.h>
#include <jpeglib.h>

#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/image/image_decode.h"

namespace {

struct JpegErrorManager {
    jpeg_error_mgr base;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];  // the fatal error's text, empty without one
};

void JpegDecode_ErrorExit(j_common_ptr info)
{
    auto* error = reinterpret_cast<JpegErrorManager*>(info->err);
    (*info->err->format_message)(info, error->message);
    g_ErrorConsole->Output("ReadJPEG :: %s\n", error->message);
    std::longjmp(error->jump, 1);
}

// Data that ends before the image does fails the decode at once: there is
// nothing after it to read, and libjpeg would go on making up every
// remaining row of the size the header claims. An image whose data stops
// at a marker is shown as libjpeg makes it, the rest of its rows filled.
// Other warnings are not worth a line each.
void JpegDecode_EmitMessage(j_common_ptr info, int level)
{
    if (level >= 0) return;
    ++info->err->num_warnings;
    if (info->err->msg_code == JWRN_JPEG_EOF) std::longjmp(reinterpret_cast<JpegErrorManager*>(info->err)->jump, 1);
}

struct JpegDecodeState {
    jpeg_decompress_struct info;
    JpegErrorManager error{};
    uint8_t* pixels = nullptr;
    uint8_t* row = nullptr;
    ImageRows* image = nullptr;  // the rows decoded so far
    int32_t width = -1;
    int32_t height = -1;
};

void JpegDecode_Store(uint8_t* out, const uint8_t* row, JDIMENSION width, int components)
{
    for (JDIMENSION x = 0; x < width; ++x, out += 4) {
        const uint8_t* in = row + static_cast<size_t>(x) * static_cast<size_t>(components);
        if (components == 1) {
            out[0] = out[1] = out[2] = in[0];
            out[3] = 255;
        } else if (components == 3) {
            std::memcpy(out, in, 3);
            out[3] = 255;
        } else if (components == 4) {
            std::memcpy(out, in, 4);
        }
    }
}

// The library calls that may jump back, with nothing in scope that needs
// destroying. The caller made the decompressor and destroys it.
bool JpegDecode_Run(JpegDecodeState* state, const uint8_t* data, uint32_t size, bool withPixels)
{
    if (setjmp(state->error.jump) != 0) return false;
    jpeg_mem_src(&state->info, data, size);
    // Tables given as a stream of their own ahead of the image are read,
    // then the image's header after them.
    int header = JPEG_HEADER_TABLES_ONLY;
    while (header == JPEG_HEADER_TABLES_ONLY) header = jpeg_read_header(&state->info, FALSE);
    if (header != JPEG_HEADER_OK) return false;
    if (!withPixels) {
        state->width = static_cast<int32_t>(state->info.image_width);
        state->height = static_cast<int32_t>(state->info.image_height);
        return true;
    }
    jpeg_start_decompress(&state->info);
    const JDIMENSION width = state->info.output_width;
    const JDIMENSION height = state->info.output_height;
    const int components = state->info.output_components;
    state->row = static_cast<uint8_t*>(MemoryManager::TryAlloc(
        static_cast<uint64_t>(width) * static_cast<uint64_t>(components), __FILE__, __LINE__, false));
    if (state->row == nullptr) return false;
    // The header's size alone allocates nothing: the image grows with the
    // rows decoded, so data cut short fails having claimed only what it filled.
    state->image = new ImageRows(static_cast<int32_t>(width), static_cast<int32_t>(height));
    while (state->info.output_scanline < height) {
        const auto y = static_cast<int32_t>(state->info.output_scanline);
        JSAMPROW rows[1] = {state->row};
        if (jpeg_read_scanlines(&state->info, rows, 1) != 1) return false;
        uint8_t* out = state->image->Row(y);
        if (out == nullptr) return false;
        JpegDecode_Store(out, state->row, width, components);
    }
    jpeg_finish_decompress(&state->info);
    if (!state->image->Finish()) return false;
    state->pixels = state->image->Take();
    state->width = static_cast<int32_t>(width);
    state->height = static_cast<int32_t>(height);
    return true;
}

bool JpegDecode_Read(JpegDecodeState* state, const uint8_t* data, uint32_t size, bool withPixels)
{
    if (data == nullptr || size == 0) return false;
    state->info.err = jpeg_std_error(&state->error.base);
    state->error.base.error_exit = JpegDecode_ErrorExit;
    state->error.base.emit_message = JpegDecode_EmitMessage;
    jpeg_create_decompress(&state->info);
    const bool ok = JpegDecode_Run(state, data, size, withPixels);
    jpeg_destroy_decompress(&state->info);
    MM_Free(state->row);
    state->row = nullptr;
    delete state->image;
    state->image = nullptr;
    if (!ok) {
        MM_Free(state->pixels);
        state->pixels = nullptr;
        state->width = -1;
        state->height = -1;
    }
    return ok;
}

}  // namespace

bool Image_GetJPEGSize(const uint8_t* data, uint32_t size, int32_t* width, int32_t* height)
{
    JpegDecodeState state;
    const bool ok = JpegDecode_Read(&state, data, size, false);
    *width = state.width;
    *height = state.height;
    return ok;
}

uint8_t* ReadJPEG(const uint8_t* data, uint32_t size, int32_t* width, int32_t* height, bool /*flag*/)
{
    JpegDecodeState state;
    JpegDecode_Read(&state, data, size, true);
    *width = state.width;
    *height = state.height;
    if (state.error.message[0] != '\0') Error_ShowText(state.error.message);
    return state.pixels;
}

uint8_t* ReadJPEGWithoutRaising(const uint8_t* data, uint32_t size, int32_t* width, int32_t* height)
{
    JpegDecodeState state;
    JpegDecode_Read(&state, data, size, true);
    *width = state.width;
    *height = state.height;
    return state.pixels;
}

void Image_FreeJPEG(uint8_t* pixels) { MM_Free(pixels); }
