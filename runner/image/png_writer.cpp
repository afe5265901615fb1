#include "runner/image/png_writer.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <png.h>
#include <string>

#include "platform/files/file_system.h"
#include "runner/core/console.h"

namespace {

// The stages of an encode, each with the line a failure in it prints.
enum PngWriterStage { PNG_STAGE_INIT_IO, PNG_STAGE_HEADER, PNG_STAGE_BYTES, PNG_STAGE_END };
constexpr const char* kPngStageFailures[] = {
    "[write_png_file] Error during init_io\n",
    "[write_png_file] Error during writing header\n",
    "[write_png_file] Error during writing bytes",
    "[write_png_file] Error during end of write",
};

// libpng reports failures by calling back and never returning; the jump
// lands in PngWriter_Encode.
struct PngWriterFailure {
    std::jmp_buf jump;
};

[[noreturn]] void PngWriter_OnError(png_structp png, png_const_charp)
{
    std::longjmp(static_cast<PngWriterFailure*>(png_get_error_ptr(png))->jump, 1);
}

void PngWriter_OnWarning(png_structp, png_const_charp) {}

// The stream is unbuffered, so a write that fails (a full disk) fails here,
// in the stage that made it.
void PngWriter_WriteToStream(png_structp png, png_bytep data, png_size_t length)
{
    if (std::fwrite(data, 1, length, static_cast<std::FILE*>(png_get_io_ptr(png))) != length)
        png_error(png, "write failed");
}

void PngWriter_FlushStream(png_structp) {}

// Holds no object with a destructor, so the long jump out of libpng skips
// nothing that needs cleaning up. The stage is volatile: it changes between
// the setjmp and the jump back.
bool PngWriter_Encode(std::FILE* file, int32_t width, int32_t height, const uint8_t* rows, int32_t pitch,
                      PngWriterFailure* failure)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, failure, PngWriter_OnError, PngWriter_OnWarning);
    if (png == nullptr) {
        g_ErrorConsole->Output("[write_png_file] png_create_write_struct failed\n");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        g_ErrorConsole->Output("[write_png_file] png_create_info_struct failed\n");
        return false;
    }
    volatile PngWriterStage stage = PNG_STAGE_INIT_IO;
    if (setjmp(failure->jump) != 0) {
        png_destroy_write_struct(&png, &info);
        g_ErrorConsole->Output("%s", kPngStageFailures[stage]);
        return false;
    }
    png_set_write_fn(png, file, PngWriter_WriteToStream, PngWriter_FlushStream);
    stage = PNG_STAGE_HEADER;
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    stage = PNG_STAGE_BYTES;
    for (int32_t row = 0; row < height; ++row) png_write_row(png, rows + static_cast<ptrdiff_t>(row) * pitch);
    stage = PNG_STAGE_END;
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool Image_WritePng(const char* path, int32_t width, int32_t height, const uint8_t* rgbaRows, int32_t pitch)
{
    // Rows that are not there cannot be read; a size libpng refuses is told
    // by its header stage.
    if (path == nullptr || path[0] == '\0' || rgbaRows == nullptr || (width > 0 && int64_t{pitch} < int64_t{width} * 4))
        return false;

    std::string temporary = std::string(path) + ".XXXXXX";
    const int descriptor = File_CreateTemporary(temporary.data());
    if (descriptor < 0) return false;
    std::FILE* file = File_StreamOf(descriptor, "wb");
    if (file == nullptr) {
        File_Close(descriptor);
        File_Remove(temporary.c_str());
        return false;
    }

    // Unbuffered: libpng hands over chunks in a few large pieces, and a write
    // that fails must fail in the stage that made it.
    std::setvbuf(file, nullptr, _IONBF, 0);
    PngWriterFailure failure{};
    bool written = PngWriter_Encode(file, width, height, rgbaRows, pitch, &failure);
    if (std::fclose(file) != 0) written = false;
    if (written && std::rename(temporary.c_str(), path) != 0) written = false;
    if (!written) File_Remove(temporary.c_str());
    return written;
}
