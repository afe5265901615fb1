// Reads a PNG file back as 8-bit RGBA through libpng, for checking what the
// runner wrote.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <png.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "tests/support/scratch_folder.h"

struct PngPixels {
    bool ok = false;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t sourceFormat = 0;  // as stored in the file
    std::vector<uint8_t> rgba;

    // 0xRRGGBBAA, for readable expectations.
    uint32_t At(uint32_t x, uint32_t y) const
    {
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
        return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
    }
};

inline PngPixels ReadPngFile(const std::string& path)
{
    PngPixels result;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return result;
    result.sourceFormat = image.format;
    image.format = PNG_FORMAT_RGBA;
    result.rgba.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, result.rgba.data(), 0, nullptr) == 0) return result;
    result.width = image.width;
    result.height = image.height;
    result.ok = true;
    return result;
}

// The names in a folder, to see that nothing was left behind.
inline std::vector<std::string> FolderEntries(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}
