// Writes small seed images for the decoder fuzzers: one folder per target
// (image_png, image_gif, image_jpeg, image_fioq) under the folder given,
// each with a few images of different shapes.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/gamedata/fioq_encoder.h"
#include "tools/gamedata/image_fixtures.h"

namespace {

// Writes the whole vector in binary mode, replacing an existing file. fopen makes no folders, so
// the target's folder has to exist first; when the open fails, the seed is skipped and the run
// goes on.
void ImageSeeds_Write(const std::filesystem::path& path, const std::vector<uint8_t>& data)
{
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data.data(), 1, data.size(), file);
        std::fclose(file);
    }
}

// Fills width * height * channels bytes with a pattern that depends on the index alone, so each
// run gives the same images. Byte 8, for example, is (296 ^ 1) cut to its low eight bits, which is
// 41.
std::vector<uint8_t> ImageSeeds_Pixels(int width, int height, int channels)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * channels);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>((i * 37) ^ (i / 7));
    return pixels;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_image_seeds FOLDER\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    // Made before the first write, because ImageSeeds_Write cannot create them.
    for (const char* kind : {"png", "gif", "jpeg", "fioq"})
        std::filesystem::create_directories(root / (std::string("image_") + kind));
    const GifColorType colours[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    // The sizes cover a single pixel, two odd-sized shapes and a square, 33x9 being wider than 32.
    for (const auto& [width, height] : std::vector<std::pair<int, int>>{{1, 1}, {5, 3}, {16, 16}, {33, 9}}) {
        const std::string name = std::to_string(width) + "x" + std::to_string(height);
        const std::vector<uint8_t> rgba = ImageSeeds_Pixels(width, height, 4);
        const std::vector<uint8_t> grey = ImageSeeds_Pixels(width, height, 1);
        ImageSeeds_Write(root / "image_png" / (name + "_rgba.png"), EncodePng(PNG_FORMAT_RGBA, width, height, rgba.data()));
        ImageSeeds_Write(root / "image_png" / (name + "_grey.png"), EncodePng(PNG_FORMAT_GRAY, width, height, grey.data()));
        ImageSeeds_Write(root / "image_jpeg" / (name + "_grey.jpg"), EncodeJpeg(width, height, 1, grey.data()));
        const std::vector<uint8_t> rgb = ImageSeeds_Pixels(width, height, 3);
        ImageSeeds_Write(root / "image_jpeg" / (name + "_rgb.jpg"), EncodeJpeg(width, height, 3, rgb.data()));
        std::vector<uint8_t> indices(static_cast<size_t>(width) * height);
        for (size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<uint8_t>(i % 4);
        // Wider images get a frame that starts one column in and is one column narrower, so that
        // it does not cover the canvas: 5x3 gives a 4x3 frame at x = 1. A 1x1 image keeps its full
        // width, since narrowing it would leave nothing.
        const GifFrame frame{width > 2 ? 1 : 0, 0, width > 2 ? width - 1 : width, height, {}, 2};
        GifFrame placed = frame;
        // The frame needs exactly its own number of indices, so only the front of the canvas-sized
        // list is copied: 12 of 15 for 5x3. The values stay within 0 to 3, the four colours above.
        placed.indices.assign(indices.begin(), indices.begin() + static_cast<long>(frame.width * frame.height));
        ImageSeeds_Write(root / "image_gif" / (name + ".gif"), EncodeGif(width, height, placed, colours, width % 2 == 1));
        ImageSeeds_Write(root / "image_fioq" / (name + ".fioq"), gamedata::EncodeFioq(rgba.data(), width, height));
        ImageSeeds_Write(root / "image_fioq" / (name + ".2zoq"), gamedata::EncodeFioqBzip2(rgba.data(), width, height));
    }
    return 0;
}
