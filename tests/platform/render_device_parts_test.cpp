// Drawing into a texture in flushed parts (as the device does on a software
// rasteriser) must draw exactly what one whole draw does, whatever the part
// size and wherever the parts fall between draws.
#include <cstring>

#include "platform/graphics/gl_device.h"
#include "tests/platform/render_device_test_support.h"

namespace {

constexpr int32_t kWidth = 64;
constexpr int32_t kHeight = 48;

// One primitive on each pixel of the target, coloured by its place, so a
// primitive drawn twice, dropped or cut wrongly shows. `quads`: four corners
// a pixel, round it, for DrawQuads.
std::vector<ColourVertex> PrimitivePerPixel(Topology topology, bool quads = false)
{
    std::vector<ColourVertex> vertices;
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) {
            const auto fx = static_cast<float>(x), fy = static_cast<float>(y);
            const uint32_t colour = 0xFF000000u | static_cast<uint32_t>(x * 4) | static_cast<uint32_t>(y * 5) << 8;
            if (quads) {
                vertices.push_back({fx, fy, 0, colour});
                vertices.push_back({fx + 1, fy, 0, colour});
                vertices.push_back({fx + 1, fy + 1, 0, colour});
                vertices.push_back({fx, fy + 1, 0, colour});
            } else if (topology == Topology::TriangleList) {
                vertices.push_back({fx, fy, 0, colour});
                vertices.push_back({fx + 1, fy, 0, colour});
                vertices.push_back({fx, fy + 1, 0, colour});
                vertices.push_back({fx + 1, fy, 0, colour});
                vertices.push_back({fx + 1, fy + 1, 0, colour});
                vertices.push_back({fx, fy + 1, 0, colour});
            } else if (topology == Topology::LineList) {
                vertices.push_back({fx, fy + 0.5f, 0, colour});
                vertices.push_back({fx + 1, fy + 0.5f, 0, colour});
            } else {
                vertices.push_back({fx + 0.5f, fy + 0.5f, 0, colour});
            }
        }
    return vertices;
}

class DrawPartsTest : public GLDeviceTest {
protected:
    // The pixels of the vertices drawn with the part sizes, as `draws` draw
    // calls of about equal length; with `quads`, as DrawQuads of one pixel each.
    std::vector<uint32_t> DrawWithParts(Topology topology, uint32_t partVertices, int32_t draws, bool quads = false,
                                        float partPixels = 0.0f, uint32_t partQuads = 0)
    {
        auto* gl = static_cast<GLRenderDevice*>(device);
        gl->SetDrawParts(partVertices, partPixels, partQuads);
        const TextureHandle target = BindTarget(kWidth, kHeight);
        const std::vector<ColourVertex> vertices = PrimitivePerPixel(topology, quads);
        BufferDesc desc;
        desc.size = static_cast<uint32_t>(vertices.size() * sizeof(ColourVertex));
        desc.dynamic = true;
        const BufferHandle buffer = device->CreateBuffer(desc, nullptr);
        void* memory = device->MapBuffer(buffer, MapMode::Discard);
        std::memcpy(memory, vertices.data(), desc.size);
        device->UnmapBuffer(buffer);
        UseColourVertices(buffer);
        // Draw boundaries on whole primitives, parts wherever they fall.
        const uint32_t unit = quads                                ? 4
                              : topology == Topology::TriangleList ? 6
                              : topology == Topology::LineList     ? 2
                                                                   : 1;
        const auto primitives = static_cast<uint32_t>(vertices.size()) / unit;
        uint32_t done = 0;
        for (int32_t d = 1; d <= draws; ++d) {
            const uint32_t upTo = primitives * static_cast<uint32_t>(d) / static_cast<uint32_t>(draws);
            if (quads)
                device->DrawQuads(upTo - done, done * unit, static_cast<float>(upTo - done));
            else
                device->Draw(topology, (upTo - done) * unit, done * unit);
            done = upTo;
        }
        std::vector<uint32_t> pixels = Read(target, kWidth, kHeight);
        device->DestroyBuffer(buffer);
        return pixels;
    }
};

TEST_F(DrawPartsTest, PartsDrawWhatOneWholeDrawDraws)
{
    struct Case {
        Topology topology;
        uint32_t partVertices;
        int32_t draws;
    };
    const Case cases[] = {
        {Topology::TriangleList, 1, 1},      {Topology::TriangleList, 4, 3},    {Topology::TriangleList, 7, 5},
        {Topology::TriangleList, 9000, 7},   {Topology::TriangleList, 9000, 1}, {Topology::LineList, 3, 2},
        {Topology::LineList, 1000, 9},       {Topology::PointList, 5, 4},       {Topology::PointList, 1000, 1},
        {Topology::TriangleList, 9000, 100}, {Topology::PointList, 100000, 75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "topology " << static_cast<int>(c.topology) << ", parts of "
                                        << c.partVertices << ", " << c.draws << " draws");
        const std::vector<uint32_t> whole = DrawWithParts(c.topology, 0, 1);
        EXPECT_EQ(whole[0], 0xFF000000u);  // every pixel drawn, the first black
        EXPECT_EQ(whole.back(), 0xFF000000u | (kWidth - 1) * 4 | (kHeight - 1) * 5 << 8);
        EXPECT_EQ(DrawWithParts(c.topology, c.partVertices, c.draws), whole);
    }
}

// Quads are cut by the pixels they fill or by their count: parts of a quad or
// a few, and parts falling between draws, draw what the same triangles drawn
// whole do.
TEST_F(DrawPartsTest, QuadsInPartsDrawWhatTheirTrianglesDrawWhole)
{
    const std::vector<uint32_t> triangles = DrawWithParts(Topology::TriangleList, 0, 1);
    struct Case {
        float partPixels;
        uint32_t partQuads;
        int32_t draws;
    };
    const Case cases[] = {{0.0f, 0, 1},      {0.5f, 0, 1}, {1.0f, 0, 3}, {7.0f, 0, 5}, {1000.0f, 0, 7},
                          {1000.0f, 0, 100}, {1e9f, 0, 2}, {1e9f, 1, 1}, {1e9f, 5, 3}, {1000.0f, 300, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "parts of " << c.partPixels << " pixels or " << c.partQuads << " quads, "
                                        << c.draws << " draws");
        EXPECT_EQ(DrawWithParts(Topology::TriangleList, 0, c.draws, true, c.partPixels, c.partQuads), triangles);
    }
}

TEST_F(DrawPartsTest, SoftwareRasterisersDrawTexturesInParts)
{
    auto* gl = static_cast<GLRenderDevice*>(device);
    const bool software = std::strstr(device->Info().name, "llvmpipe") != nullptr ||
                          std::strstr(device->Info().name, "softpipe") != nullptr;
    EXPECT_EQ(gl->DrawPartVertices() != 0, software) << device->Info().name;
    if (software) {
        EXPECT_EQ(gl->DrawPartVertices() % 6, 0u) << "parts should not cut a quad of two triangles";
        EXPECT_GT(gl->DrawPartPixels(), 0.0f);
    }
}

}  // namespace
