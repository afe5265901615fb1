// A surface copied onto the target must give the pixels of drawing it as a
// quad, and the copy must refuse every set-up in which the two would differ.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "runner/gfx/batcher/batcher_device.h"
#include "runner/gfx/matrices.h"
#include "runner/gfx/shader/constant_buffers.h"
#include "runner/gfx/surface/surface_pixels.h"
#include "runner/gfx/surface/surfaces.h"
#include "tests/gfx/batcher/batcher_test_support.h"

namespace surface_copy_target_test {

// Compares GR_Surface_CopyToTarget with drawing the same surface as a quad, using a source with
// patterned pixels. BlueTarget makes a cleared surface and leaves it set as the target; a test
// then draws or copies, resets the target and reads the pixels back. One test wants equal pixels
// from both ways, the other wants a refusal and an untouched target whenever state, matrix or size
// would make them differ.
class SurfaceCopyTarget : public BatcherTest {
protected:
    void SetUp() override
    {
        BatcherTest::SetUp();
        // The copy refuses to run with blending on, so the tests begin with it off.
        BatcherStates_Set(RS_BLENDENABLE, 0);
        // Every pixel different, alpha included, so a lost channel or a
        // flipped row shows.
        std::vector<uint32_t> pattern(static_cast<size_t>(kWidth * kHeight));
        // The multiplication wraps at 32 bits and the or keeps alpha above zero: pixel 0 is
        // 0x01000000 and pixel 1 is 0x9F3779B1.
        for (uint32_t i = 0; i < pattern.size(); ++i) pattern[i] = (i * 2654435761u) | 0x01000000u;
        source = GR_Surface_Create(kWidth, kHeight, -1, 6);
        ASSERT_GE(source, 0);
        Graphics::WritePixels(reinterpret_cast<const uint8_t*>(pattern.data()), GR_Surface_GetTexture(source), 0, 0,
                              kWidth, kHeight);
    }

    void TearDown() override
    {
        GR_Surface_FreeAll();
        BatcherTest::TearDown();
    }

    // A surface of the frame's size cleared to blue, set as the target.
    static int32_t BlueTarget(int32_t width = kWidth, int32_t height = kHeight)
    {
        const int32_t id = GR_Surface_Create(width, height, -1, 6);
        EXPECT_GE(id, 0);
        EXPECT_TRUE(GR_Surface_SetTarget(0, id));
        Graphics::Clear(kBatcherBlue, 1.0f, 0, 3);
        return id;
    }

    static std::vector<uint32_t> Read(int32_t surface)
    {
        std::unique_ptr<uint8_t[]> block(GR_Surface_ReadPixels(GR_Surface_GetTexture(surface), 0, 0, kWidth, kHeight));
        // If the read gives no block the words keep this filler.
        std::vector<uint32_t> words(static_cast<size_t>(kWidth * kHeight), 0xDEADBEEFu);
        if (block != nullptr) std::memcpy(words.data(), block.get(), words.size() * 4);
        return words;
    }

    int32_t source = -1;
};

TEST_F(SurfaceCopyTarget, TheCopyGivesThePixelsOfTheQuad)
{
    const int32_t drawn = BlueTarget();
    GR_Surface_DrawStretched(source, 0.0f, 0.0f, kWidth, kHeight, 0xFFFFFF, 1.0f);
    // The quad may still be waiting in the batch, so it is flushed while its surface is the
    // target.
    Graphics::Flush();
    ASSERT_TRUE(GR_Surface_ResetTarget());

    const int32_t copied = BlueTarget();
    EXPECT_TRUE(GR_Surface_CopyToTarget(source));
    ASSERT_TRUE(GR_Surface_ResetTarget());

    const std::vector<uint32_t> quad = Read(drawn);
    // Shows that the quad was really drawn; otherwise two surfaces left blue would pass as equal.
    EXPECT_NE(quad[0], kBatcherBlue);
    EXPECT_EQ(Read(copied), quad);
}

TEST_F(SurfaceCopyTarget, SetUpsTheCopyWouldGetWrongAreRefusedAndLeaveTheTarget)
{
    // Element 12 moves the world 3 units along x, so a quad would land beside the place the copy
    // writes to.
    const float shifted[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 0, 0, 1};
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    struct Case {
        const char* what;
        int32_t state;  // RS_NONE: none changed
        uint32_t value;
        const float* world;
        int32_t targetWidth;
    } cases[] = {
        {"blending on", RS_BLENDENABLE, 1, identity, kWidth},
        {"alpha test on", RS_ALPHATESTENABLE, 1, identity, kWidth},
        {"alpha not written", RS_COLORWRITEENABLE, 7, identity, kWidth},
        {"world matrix moved", RS_NONE, 0, shifted, kWidth},
        {"target of another size", RS_NONE, 0, identity, kWidth + 2},
    };
    for (const Case& c : cases) {
        // The target is cleared before the case's state is set, so a reduced write mask cannot
        // affect the blue it starts from.
        const int32_t target = BlueTarget(c.targetWidth, kHeight);
        BatcherStates_Push();
        if (c.state != RS_NONE) BatcherStates_Set(c.state, static_cast<int32_t>(c.value));
        Graphics::SetMatrix(MATRIX_WORLD, c.world);
        EXPECT_FALSE(GR_Surface_CopyToTarget(source)) << c.what;
        // Matrix and states are put back before the next case, so each refusal has one cause.
        Graphics::SetMatrix(MATRIX_WORLD, identity);
        BatcherStates_Pop();
        ASSERT_TRUE(GR_Surface_ResetTarget());
        // The source's first pixel is 0x01000000, so a copy made in spite of the refusal would
        // show here.
        EXPECT_EQ(Read(target)[0], kBatcherBlue) << c.what;
        GR_Surface_Free(target, false);
    }
    // The source is no target of its own.
    ASSERT_TRUE(GR_Surface_SetTarget(0, source));
    EXPECT_FALSE(GR_Surface_CopyToTarget(source));
    ASSERT_TRUE(GR_Surface_ResetTarget());
}

}  // namespace surface_copy_target_test
