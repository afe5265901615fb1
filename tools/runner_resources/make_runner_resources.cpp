// Writes the runner's resource pack as a C++ source: the particle shape
// images, the debug overlay's image and one PNG shape, packed as the runner
// reads them (see runner/gfx/runner_resources.h for the layout).
//
//   make_runner_resources <output.cpp>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <png.h>
#include <vector>

namespace {

constexpr uint32_t kEntryCount = 17;
constexpr uint32_t kFirstOffset = 256;
constexpr uint32_t kAlignment = 128;
constexpr int kShapeSize = 64;

using Coverage = std::function<double(double x, double y)>;  // x, y in -1..1; 0..1 back

void Put32(std::vector<uint8_t>* bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i) bytes->push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// White pixels whose alpha is the coverage at each pixel's centre.
std::vector<uint8_t> ShapePixels(int width, int height, const Coverage& coverage)
{
    std::vector<uint8_t> pixels;
    pixels.reserve(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double u = (x + 0.5) / width * 2.0 - 1.0;
            const double v = (y + 0.5) / height * 2.0 - 1.0;
            const double a = std::fmin(std::fmax(coverage(u, v), 0.0), 1.0);
            pixels.insert(pixels.end(), {255, 255, 255, static_cast<uint8_t>(std::lround(a * 255.0))});
        }
    }
    return pixels;
}

std::vector<uint8_t> RawImage(int width, int height, const std::vector<uint8_t>& pixels)
{
    std::vector<uint8_t> bytes{'R', 'A', 'W', ' '};
    Put32(&bytes, static_cast<uint32_t>(width));
    Put32(&bytes, static_cast<uint32_t>(height));
    Put32(&bytes, 0);
    bytes.insert(bytes.end(), pixels.begin(), pixels.end());
    return bytes;
}

std::vector<uint8_t> PngImage(int width, int height, const std::vector<uint8_t>& pixels)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
    std::vector<uint8_t> bytes(size);
    if (size == 0 || !png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), 0, nullptr)) return {};
    bytes.resize(size);
    return bytes;
}

double Radius(double x, double y) { return std::sqrt(x * x + y * y); }

// The fifteen particle images: a spare diamond, then shapes 0 to 13 in
// order, so that shape s is entry s + 1 as the particles load it.
std::vector<Coverage> Shapes()
{
    return {
        [](double x, double y) { return std::fabs(x) + std::fabs(y) < 0.9 ? 1.0 : 0.0; },  // spare: diamond
        [](double x, double y) { return Radius(x, y) < 0.1 ? 1.0 : 0.0; },                        // pixel
        [](double x, double y) { return Radius(x, y) < 0.9 ? 1.0 : 0.0; },                        // disk
        [](double x, double y) { return std::fabs(x) < 0.8 && std::fabs(y) < 0.8 ? 1.0 : 0.0; },  // square
        [](double, double y) { return std::fabs(y) < 0.08 ? 1.0 : 0.0; },                         // line
        [](double x, double y) {                                                                  // star
            const double angle = std::atan2(y, x);
            return Radius(x, y) < 0.35 + 0.55 * std::pow(std::fabs(std::cos(2.5 * angle)), 3.0) ? 1.0 : 0.0;
        },
        [](double x, double y) { return std::fabs(Radius(x, y) - 0.8) < 0.08 ? 1.0 : 0.0; },  // circle
        [](double x, double y) {
            return std::fabs(Radius(x, y) - 0.6) < 0.25 ? 1.0 - std::fabs(Radius(x, y) - 0.6) * 4.0 : 0.0;
        },                                                                                     // ring
        [](double x, double y) { return 1.0 - Radius(x, y); },                                 // sphere
        [](double x, double y) { return std::pow(std::fmax(0.0, 1.0 - Radius(x, y)), 3.0); },  // flare
        [](double x, double y) {                                                               // spark
            return std::fmax(0.0, 1.0 - std::fabs(x) * 8.0) * (1.0 - std::fabs(y)) +
                   std::fmax(0.0, 1.0 - std::fabs(y) * 8.0) * (1.0 - std::fabs(x));
        },
        [](double x, double y) {  // explosion
            const double angle = std::atan2(y, x);
            return (1.0 - Radius(x, y)) * (0.6 + 0.4 * std::sin(7.0 * angle));
        },
        [](double x, double y) {
            return (1.0 - Radius(x, y)) * (0.7 + 0.3 * std::sin(5.0 * x) * std::cos(4.0 * y));
        },                                                                                                    // cloud
        [](double x, double y) { return (1.0 - Radius(x, y)) * (0.5 + 0.5 * std::sin(9.0 * x + 3.0 * y)); },  // smoke
        [](double x, double y) {                                                                              // snow
            const double angle = std::atan2(y, x);
            return Radius(x, y) < 0.9 && std::fabs(std::sin(3.0 * angle)) < 0.15 + 0.2 * (1.0 - Radius(x, y)) ? 1.0
                                                                                                              : 0.0;
        },
    };
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_runner_resources <output.cpp>\n");
        return 2;
    }
    std::vector<std::vector<uint8_t>> entries;
    for (const Coverage& shape : Shapes())
        entries.push_back(RawImage(kShapeSize, kShapeSize, ShapePixels(kShapeSize, kShapeSize, shape)));
    // The overlay's image: a soft panel with a lighter top edge.
    entries.push_back(
        RawImage(256, 128, ShapePixels(256, 128, [](double, double y) { return 0.55 + 0.4 * std::fmax(0.0, -y); })));
    entries.push_back(PngImage(kShapeSize, kShapeSize, ShapePixels(kShapeSize, kShapeSize, [](double x, double y) {
                                   return std::pow(std::fmax(0.0, 1.0 - Radius(x, y)), 1.5);
                               })));
    if (entries.size() != kEntryCount || entries.back().empty()) {
        std::fprintf(stderr, "make_runner_resources: could not make the images\n");
        return 1;
    }

    std::vector<uint8_t> pack;
    Put32(&pack, kEntryCount);
    uint32_t offset = kFirstOffset;
    for (const std::vector<uint8_t>& entry : entries) {
        Put32(&pack, static_cast<uint32_t>(entry.size()));
        Put32(&pack, offset);
        offset += static_cast<uint32_t>((entry.size() + kAlignment - 1) / kAlignment * kAlignment);
    }
    pack.resize(kFirstOffset, 0);
    for (const std::vector<uint8_t>& entry : entries) {
        pack.insert(pack.end(), entry.begin(), entry.end());
        pack.resize((pack.size() + kAlignment - 1) / kAlignment * kAlignment, 0);
    }

    std::FILE* out = std::fopen(argv[1], "w");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(out, "// Made by tools/runner_resources/make_runner_resources at build time.\n");
    std::fprintf(out, "#include <cstdint>\n\n");
    std::fprintf(out, "extern const uint32_t g_RunnerResourcePackSize = %zuu;\n", pack.size());
    std::fprintf(out, "alignas(16) extern const uint8_t g_RunnerResourcePack[] = {\n");
    for (size_t i = 0; i < pack.size(); ++i) std::fprintf(out, "%u,%s", pack[i], i % 32 == 31 ? "\n" : "");
    std::fprintf(out, "};\n");
    return std::fclose(out) == 0 ? 0 : 1;
}
