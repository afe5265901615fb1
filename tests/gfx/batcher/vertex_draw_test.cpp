// Vertex buffers drawn on the OpenGL device: through the batcher in chunks,
// and frozen into a static buffer that survives the device letting it go.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runner/gfx/batcher/batcher.h"
#include "tests/gfx/batcher/batcher_test_support.h"
#include "tests/gfx/batcher/vertex_test_support.h"
#include "tests/support/golden_image.h"

namespace vertex_draw_test {

class VertexDrawTest : public BatcherTest, public VertexCalls {
protected:
    void SetUp() override
    {
        BatcherTest::SetUp();
        RegisterBuiltins();
    }
    void TearDown() override
    {
        Builtin_FreeTable();
        BatcherTest::TearDown();
    }

    // A closed buffer of `count` zeroed vertices of the format.
    qwl::Value ZeroBuffer(const qwl::Value& format, int32_t count)
    {
        qwl::Value buffer = Buffer();
        const VertexFormatRecord* record = VertexFormat_Get(IdOf(format));
        VertexBufferRecord* vertices = VertexBuffer_Get(buffer.get()->v32);
        const uint32_t bytes = record->stride * static_cast<uint32_t>(count);
        VertexBuffer_SetCapacity(vertices, bytes);
        std::memset(vertices->data, 0, bytes);
        vertices->writeOffset = bytes;
        vertices->vertexCount = count;
        vertices->contentFormat = record->id;
        return buffer;
    }

    void ClearFrame()
    {
        Graphics::Clear(kBatcherBlack, 1.0f, 0, 3);
        g_BatcherStats.drawCalls = 0;
    }
};

TEST_F(VertexDrawTest, LargeListsAreDrawnInChunksAndLargeStripsNotAtAll)
{
    qwl::Value format = Format({"position_3d", "normal", "colour", "texcoord"});
    ASSERT_EQ(VertexFormat_Get(IdOf(format))->stride, 36u);
    qwl::Value buffer = ZeroBuffer(format, 20000);

    Call("vertex_submit", {buffer, PRIMITIVE_TRIANGLE_LIST, -1});
    Graphics::Flush();
    EXPECT_EQ(g_BatcherStats.drawCalls, 2u);  // 16383 (a whole number of triangles), then 3617
    EXPECT_EQ(g_BatcherStats.largestBatch, 16383u);
    EXPECT_EQ(g_BatcherStats.frameVertices, 20000u);

    ClearFrame();
    Call("vertex_submit", {buffer, PRIMITIVE_TRIANGLE_STRIP, -1});
    Graphics::Flush();
    EXPECT_EQ(g_BatcherStats.drawCalls, 0u);
    EXPECT_NE(console.text.find("vertex_submit()::size exceeds maximum allowable size\n"), std::string::npos);
}

// Release mode hands the primitive on unchecked: a kind that names none
// draws the vertices as points, not as the batcher's own quads.
TEST_F(VertexDrawTest, AnUncheckedKindThatNamesNoPrimitiveDrawsPoints)
{
    qwl::Value format = Format({"position", "colour"});
    qwl::Value buffer = Buffer();
    Call("vertex_begin", {buffer, format});
    for (const auto& corner : {std::pair{2.5, 2.5}, {20.5, 2.5}, {20.5, 20.5}, {2.5, 20.5}}) {
        Call("vertex_position", {buffer, corner.first, corner.second});
        Call("vertex_colour", {buffer, 0x0000FF, 1.0});
    }
    Call("vertex_end", {buffer});
    ClearFrame();
    Vertex_SetCheckedWriters(false);
    Call("vertex_submit", {buffer, 7, -1});
    Vertex_SetCheckedWriters(true);
    Graphics::Flush();
    const std::vector<uint32_t> pixels = ReadFrame();
    EXPECT_EQ(PixelAt(pixels, 2, 2), kBatcherRed);
    EXPECT_EQ(PixelAt(pixels, 20, 20), kBatcherRed);
    EXPECT_EQ(PixelAt(pixels, 11, 11), kBatcherBlack) << "filled as a quad";
}

// Colour before position: a layout no built-in format has.
TEST_F(VertexDrawTest, AFrozenCustomFormatDrawsAsTheBatcherDoesAndSurvivesDeviceLoss)
{
    Call("vertex_format_begin", {});
    Call("vertex_format_add_colour", {});
    Call("vertex_format_add_position", {});
    qwl::Value format = Call("vertex_format_end", {});
    qwl::Value buffer = Buffer();
    Call("vertex_begin", {buffer, format});
    const struct {
        float x, y;
        double colour;
    } corners[] = {{4, 4, 0x0000FF},  {36, 4, 0x0000FF},  {4, 44, 0x0000FF},
                   {28, 6, 0x00FF00}, {60, 10, 0xFF0000}, {40, 44, 0xFFFF00}};
    for (const auto& corner : corners) {
        Call("vertex_colour", {buffer, corner.colour, 1.0});
        Call("vertex_position", {buffer, corner.x, corner.y});
    }
    Call("vertex_end", {buffer});
    EXPECT_EQ(console.text.find("out of order"), std::string::npos);

    Call("vertex_submit", {buffer, PRIMITIVE_TRIANGLE_LIST, -1});
    const std::vector<uint32_t> batched = ReadFrame();

    ClearFrame();
    EXPECT_EQ(Num("vertex_freeze", {buffer}), 0);
    EXPECT_EQ(ErrorOf("vertex_freeze", {buffer}), "vertex_freeze: Illegal vertex buffer specified.");
    EXPECT_EQ(ErrorOf("vertex_submit", {buffer, PRIMITIVE_TRIANGLE_FAN, -1}), "vertex_submit: Primitive type error.");
    EXPECT_EQ(ErrorOf("vertex_position", {buffer, 1, 1}), "VERTEX BUILDER: Illegal vertex buffer specified.");
    Call("vertex_submit", {buffer, PRIMITIVE_TRIANGLE_LIST, -1});
    EXPECT_EQ(g_BatcherStats.drawCalls, 1u);
    const std::vector<uint32_t> frozen = ReadFrame();
    golden::Expect("vertex_buffer_frozen", frozen, kWidth, kHeight);
    EXPECT_EQ(frozen, batched);

    // The device buffer goes, as it does when the device is lost; the next
    // submit makes it again from the bytes the buffer kept.
    VertexBuffers_ReleaseFrozen();
    ClearFrame();
    Call("vertex_submit", {buffer, PRIMITIVE_TRIANGLE_LIST, -1});
    EXPECT_EQ(ReadFrame(), frozen);

    // From the fourth vertex on: the second triangle alone.
    ClearFrame();
    Call("vertex_submit_ext", {buffer, PRIMITIVE_TRIANGLE_LIST, -1, 3, 3});
    const std::vector<uint32_t> second = ReadFrame();
    EXPECT_EQ(PixelAt(second, 8, 8), kBatcherBlack);
    EXPECT_EQ(PixelAt(second, 44, 16), PixelAt(frozen, 44, 16));
}

}  // namespace vertex_draw_test
