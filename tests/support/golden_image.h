// Golden images: a read-back compared with a PNG kept in the golden folder
// beside the test, channel by channel within a small tolerance.
// CORVELLAN_UPDATE_GOLDEN=1 writes the images instead; a mismatch leaves the
// image that was drawn as NAME.actual.png in the build tree's test output
// folder (build_paths::OutputFolder), wherever the program was started from.
#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/build_paths.h"

namespace golden {

// Compares drawn pixels with a stored PNG, or stores them as the new reference. Expect either
// writes through WritePng and stops, or loads the reference with ReadPng, checks its size and then
// compares. Both helpers pass whole words as RGBA bytes, which on a little-endian machine puts red
// first in memory, as libpng wants it.
inline bool WritePng(const std::string& path, const std::vector<uint32_t>& pixels, int32_t width, int32_t height)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr) != 0;
}

inline bool ReadPng(const std::string& path, std::vector<uint32_t>* pixels, int32_t* width, int32_t* height)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return false;
    // Set after the header is read, which fills in the file's own format: libpng then converts to
    // four bytes a pixel, one word of the buffer.
    image.format = PNG_FORMAT_RGBA;
    pixels->assign(static_cast<size_t>(image.width) * image.height, 0);
    if (png_image_finish_read(&image, nullptr, pixels->data(), 0, nullptr) == 0) return false;
    *width = static_cast<int32_t>(image.width);
    *height = static_cast<int32_t>(image.height);
    return true;
}

// Pixels are 0xAABBGGRR words, rows from the top.
inline void Expect(const char* name, const std::vector<uint32_t>& pixels, int32_t width, int32_t height,
                   int32_t tolerance = 3)
{
    const std::string path = std::string(CORVELLAN_GOLDEN_DIR) + "/" + name + ".png";
    const char* update = std::getenv("CORVELLAN_UPDATE_GOLDEN");
    // Just the first character counts, and an updating run compares nothing.
    if (update != nullptr && update[0] == '1') {
        ASSERT_TRUE(WritePng(path, pixels, width, height)) << path;
        return;
    }
    std::vector<uint32_t> expected;
    int32_t expectedWidth = 0;
    int32_t expectedHeight = 0;
    ASSERT_TRUE(ReadPng(path, &expected, &expectedWidth, &expectedHeight)) << "no golden image " << path;
    // The loop uses positions in pixels to index expected, so the sizes must agree first; pixels
    // must hold width * height words.
    ASSERT_EQ(expectedWidth, width);
    ASSERT_EQ(expectedHeight, height);
    int32_t wrong = 0;
    std::string first;
    for (size_t i = 0; i < pixels.size(); ++i) {
        for (int channel = 0; channel < 4; ++channel) {
            const int32_t a = static_cast<int32_t>((pixels[i] >> (8 * channel)) & 0xFF);
            const int32_t b = static_cast<int32_t>((expected[i] >> (8 * channel)) & 0xFF);
            // With tolerance 3, 0x10 against 0x13 passes and 0x10 against 0x14 is wrong.
            if (std::abs(a - b) <= tolerance) continue;
            if (wrong++ == 0) {
                char text[128];
                // Index 650 in an image 320 wide gives 650 % 320 = 10 and 650 / 320 = 2, so (10,
                // 2).
                std::snprintf(text, sizeof text, "first at (%d, %d): 0x%08x, expected 0x%08x",
                              static_cast<int>(i % static_cast<size_t>(width)),
                              static_cast<int>(i / static_cast<size_t>(width)), pixels[i], expected[i]);
                first = text;
            }
            // One bad channel settles the pixel, so wrong counts pixels, not channels.
            break;
        }
    }
    if (wrong != 0) {
        // With an error code a failure to make the folder does not throw; WritePng then returns
        // false and the message tells of it.
        std::error_code ignored;
        std::filesystem::create_directories(build_paths::OutputFolder(), ignored);
        const std::string actual = build_paths::OutputFolder() + "/" + name + ".actual.png";
        const bool kept = WritePng(actual, pixels, width, height);
        ADD_FAILURE() << name << ": " << wrong << " pixels differ; " << first
                      << (kept ? "; drawn: " + actual : "; the drawn image could not be kept at " + actual);
    }
}

}  // namespace golden
