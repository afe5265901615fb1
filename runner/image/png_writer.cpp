#include "runner/image/png_writer.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <png.h>
#include <string>

#include "platform/files/file_system.h"
#include "runner/core/console.h"

namespace {

// libpng reports failures by calling back and never returning; the message
// is kept here and the jump lands in PngWriter_Encode.
struct PngWriterFailure {
    std::jmp_buf jump;
    char message[256];
};

[[noreturn]] void PngWriter_OnError(png_structp png, png_const_charp message)
{
    auto* failure = static_cast<PngWriterFailure*>(png_get_error_ptr(png));
    std::snprintf(failure->message, sizeof failure->message, "%s", message != nullptr ? message : "PNG error");
    std::longjmp(failure->jump, 1);
}

void PngWriter_OnWarning(png_structp, png_const_charp) {}

// Holds no object with a destructor, so the long jump out of libpng skips
// nothing that needs cleaning up.
bool PngWriter_Encode(std::FILE* file, int32_t width, int32_t height, const uint8_t* rows, int32_t pitch,
                      PngWriterFailure* failure)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, failure, PngWriter_OnError, PngWriter_OnWarning);
    if (png == nullptr) {
        std::snprintf(failure->message, sizeof failure->message, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        std::snprintf(failure->message, sizeof failure->message, "out of memory");
        return false;
    }
    if (setjmp(failure->jump) != 0) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int32_t row = 0; row < height; ++row) png_write_row(png, rows + static_cast<ptrdiff_t>(row) * pitch);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool PngWriter_Fail(const char* path, const char* reason)
{
    g_OutputConsole->Output("Cannot write image %s: %s\n", path, reason);
    return false;
}

}  // namespace

bool Image_WritePng(const char* path, int32_t width, int32_t height, const uint8_t* rgbaRows, int32_t pitch)
{
    if (path == nullptr || path[0] == '\0') return PngWriter_Fail("", "no file name");
    if (width <= 0 || height <= 0 || width > PNG_USER_WIDTH_MAX || height > PNG_USER_HEIGHT_MAX)
        return PngWriter_Fail(path, "unusable image size");
    if (rgbaRows == nullptr || pitch < width * 4) return PngWriter_Fail(path, "no pixels");

    std::string temporary = std::string(path) + ".XXXXXX";
    const int descriptor = File_CreateTemporary(temporary.data());
    if (descriptor < 0) return PngWriter_Fail(path, std::strerror(errno));
    std::FILE* file = File_StreamOf(descriptor, "wb");
    if (file == nullptr) {
        const int error = errno;
        File_Close(descriptor);
        File_Remove(temporary.c_str());
        return PngWriter_Fail(path, std::strerror(error));
    }

    PngWriterFailure failure{};
    bool written = PngWriter_Encode(file, width, height, rgbaRows, pitch, &failure);
    // A full disk may only show when the buffered tail is flushed.
    if (std::fflush(file) != 0 || std::ferror(file) != 0) {
        if (written) std::snprintf(failure.message, sizeof failure.message, "%s", std::strerror(errno));
        written = false;
    }
    if (std::fclose(file) != 0 && written) {
        std::snprintf(failure.message, sizeof failure.message, "%s", std::strerror(errno));
        written = false;
    }
    if (written && std::rename(temporary.c_str(), path) != 0) {
        std::snprintf(failure.message, sizeof failure.message, "%s", std::strerror(errno));
        written = false;
    }
    if (!written) {
        File_Remove(temporary.c_str());
        return PngWriter_Fail(path, failure.message);
    }
    return true;
}
