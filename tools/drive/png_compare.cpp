// Compares a frame the driver saved with a golden image, channel by channel
// within a tolerance (as the golden-image tests do).
//
//     png-compare ACTUAL GOLDEN [TOLERANCE]
//
// Exit status 0 when they match, 1 when they differ (the first differing
// pixel and the count are printed), 2 when either cannot be read.
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <tuple>
#include <vector>

namespace {

bool ReadPng(const char* path, std::vector<uint32_t>* pixels, uint32_t* width, uint32_t* height)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path) == 0) return false;
    image.format = PNG_FORMAT_RGBA;
    pixels->assign(static_cast<size_t>(image.width) * image.height, 0);
    if (png_image_finish_read(&image, nullptr, pixels->data(), 0, nullptr) == 0) return false;
    *width = image.width;
    *height = image.height;
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: png-compare ACTUAL GOLDEN [TOLERANCE]\n");
        return 2;
    }
    const int tolerance = argc == 4 ? std::atoi(argv[3]) : 3;
    std::vector<uint32_t> actual, golden;
    uint32_t width = 0, height = 0, goldenWidth = 0, goldenHeight = 0;
    for (const auto& [path, pixels, w, h] :
         {std::tuple{argv[1], &actual, &width, &height}, std::tuple{argv[2], &golden, &goldenWidth, &goldenHeight}}) {
        if (!ReadPng(path, pixels, w, h)) {
            std::fprintf(stderr, "png-compare: cannot read %s\n", path);
            return 2;
        }
    }
    if (width != goldenWidth || height != goldenHeight) {
        std::printf("png-compare: %ux%u, the golden image is %ux%u\n", width, height, goldenWidth, goldenHeight);
        return 1;
    }
    size_t wrong = 0;
    for (size_t i = 0; i < actual.size(); ++i) {
        for (int channel = 0; channel < 4; ++channel) {
            const int a = static_cast<int>((actual[i] >> (8 * channel)) & 0xFF);
            const int b = static_cast<int>((golden[i] >> (8 * channel)) & 0xFF);
            if (std::abs(a - b) <= tolerance) continue;
            if (wrong++ == 0)
                std::printf("png-compare: first at (%zu, %zu): 0x%08x, expected 0x%08x\n", i % width, i / width,
                            actual[i], golden[i]);
            break;
        }
    }
    if (wrong == 0) return 0;
    std::printf("png-compare: %zu pixels differ\n", wrong);
    return 1;
}
