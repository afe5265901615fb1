/*
 * Joins the save-path lookup to the PNG writer, passing the rows as tightly packed at four bytes a
 * pixel.
 */
#include "runner/image/png_file.h"

#include <filesystem>
#include <system_error>

#include "runner/image/png_writer.h"
#include "runner/storage/save_path.h"

bool write_png_file(const char* name, const uint8_t* pixels, int32_t width, int32_t height)
{
    char path[2048];
    if (name == nullptr || !LoadSave_ResolveSavePath(path, sizeof path, name)) return false;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!folder.empty()) {
        std::error_code ignored;
        // A folder still missing after this makes the writer's temporary file fail, which returns
        // false.
        std::filesystem::create_directories(folder, ignored);
    }
    return Image_WritePng(path, width, height, pixels, width * 4);
}
