// The resource pack the build makes: its table, its images and which data
// counts as lying inside it.
#include <gtest/gtest.h>

#include <cstring>

#include "runner/gfx/runner_resources.h"
#include "runner/gfx/texture/texture.h"
#include "tests/support/runner_fixture.h"

namespace runner_resources_test {

// Checks the pack that RunnerResources_Init sets up, through its entry lookup, its containment
// test and the textures loaded from it. The fixture runs the init before each test, so a test can
// ask for entries at once. No call gives the pack's start, so two tests work it out from entry 0.
// WordAt copies header words out with memcpy, which needs no alignment.
uint32_t WordAt(const uint8_t* at)
{
    uint32_t value = 0;
    std::memcpy(&value, at, 4);
    return value;
}

class RunnerResources : public test_support::RunnerTest {
protected:
    void SetUp() override { RunnerResources_Init(); }
};

TEST_F(RunnerResources, PackHoldsItsSeventeenImages)
{
    ASSERT_EQ(RunnerResources_Count(), 17);
    uint32_t size = 0;
    const uint8_t* first = RunnerResources_Entry(0, &size);
    // The 4 bytes and 17 eight-byte table entries end at 140; the next multiple of 128 is 256,
    // where entry 0 starts.
    const uint8_t* pack = first - 256;
    const uint8_t* previousEnd = pack + 4 + 8 * 17;
    for (int32_t i = 0; i < 17; ++i) {
        const uint8_t* data = RunnerResources_Entry(i, &size);
        ASSERT_NE(data, nullptr) << i;
        EXPECT_EQ((data - pack) % 128, 0) << i;
        // Gaps from alignment may lie between images, but no image may start before the last one
        // ends.
        EXPECT_GE(data, previousEnd) << i;
        previousEnd = data + size;
        if (i == 16) {
            EXPECT_EQ(std::memcmp(data, "\x89PNG", 4), 0);
            continue;
        }
        const uint32_t width = i == 15 ? 256 : 64;
        const uint32_t height = i == 15 ? 128 : 64;
        EXPECT_EQ(std::memcmp(data, "RAW ", 4), 0) << i;
        EXPECT_EQ(WordAt(data + 4), width) << i;
        EXPECT_EQ(WordAt(data + 8), height) << i;
        // A 16-byte header and 4 bytes a pixel: 64 x 64 gives 16400 bytes, 256 x 128 gives 131088.
        EXPECT_EQ(size, 16 + width * height * 4) << i;
    }
    EXPECT_EQ(RunnerResources_Entry(17, &size), nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(RunnerResources_Entry(-1, &size), nullptr);
}

TEST_F(RunnerResources, ContainsHoldsFromThePackStartToItsLastByte)
{
    uint32_t size = 0;
    const uint8_t* pack = RunnerResources_Entry(0, &size) - 256;
    EXPECT_FALSE(RunnerResources_Contains(pack - 1));
    EXPECT_TRUE(RunnerResources_Contains(pack));
    for (int32_t i = 0; i < 17; ++i) {
        const uint8_t* data = RunnerResources_Entry(i, &size);
        EXPECT_TRUE(RunnerResources_Contains(data)) << i;
        EXPECT_TRUE(RunnerResources_Contains(data + size - 1)) << i;
        // Past an earlier image lies padding or the next image, still inside the pack; only the
        // last image's end is the pack's end.
        if (i == 16) {
            EXPECT_FALSE(RunnerResources_Contains(data + size));
        }
    }
    EXPECT_FALSE(RunnerResources_Contains(nullptr));
}

TEST_F(RunnerResources, ImagesBecomeTexturesThatKeepThePackData)
{
    // One image of each shape: a small RAW, the wide RAW and the PNG, which decodes to 64 x 64.
    for (const int32_t i : {0, 15, 16}) {
        Texture* texture = RunnerResources_LoadImage(i);
        ASSERT_NE(texture, nullptr) << i;
        EXPECT_EQ(texture->width, i == 15 ? 256u : 64u) << i;
        EXPECT_EQ(texture->height, i == 15 ? 128u : 64u) << i;
        // Freeing the texture leaves the pack's bytes alone.
        Graphics::FreeTexture(texture);
    }
    EXPECT_EQ(RunnerResources_LoadImage(17), nullptr);
}

}  // namespace runner_resources_test
