// The debugger's graphics records: a surface's and a texture's pixels as
// sub-command 18 answers them, and the draw state and the texture and surface
// lists of the break record set.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "runner/debugger/debugger_bytes.h"
#include "runner/debugger/debugger_records.h"
#include "runner/gfx/draw_state.h"
#include "runner/gfx/state/render_state_manager.h"
#include "runner/gfx/surface/surface_pixels.h"
#include "runner/gfx/surface/surfaces.h"
#include "tests/debugger/debugger_test_support.h"
#include "tests/support/gfx_test_support.h"

namespace debugger_test {

// Checks the bytes the debugger sends about graphics, on a 32 by 32 OpenGL test device. One test
// sends a pixel request and walks through the reply; the other calls the record writers directly
// into a buffer and parses it back. Both read the fields strictly in order and end by checking
// that nothing is left, so a field added or dropped on the writing side shows up here.
class DebuggerGraphics : public GraphicsTest {
protected:
    void SetUp() override
    {
        GraphicsTest::SetUp();
        Start(RenderDeviceKind::OpenGL, 32, 32);
    }
    void TearDown() override
    {
        // Frees the surfaces before the base class takes its graphics setup down.
        GR_Surface_FreeAll();
        GraphicsTest::TearDown();
    }
};

TEST_F(DebuggerGraphics, PixelsOfASurfaceAndOfItsTextureAndMissingEntries)
{
    const int32_t surface = GR_Surface_Create(4, 2, -1, 6);
    ASSERT_GE(surface, 0);
    const int32_t texture = GR_Surface_GetTexture(surface);
    std::vector<uint8_t> pixels(4 * 2 * 4);
    // Gives values 1 to 218 in steps of 7, so all 32 bytes differ and swapped rows or channels
    // can't pass unnoticed.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 7 + 1);
    Graphics::WritePixels(pixels.data(), texture, 0, 0, 4, 2);

    // The request holds a count, then pairs of an id and a flag: 0 asks for a surface, 1 for a
    // texture.
    const std::vector<uint8_t> bytes = Send(Request(18)
                                                .U32(4)
                                                .U32(static_cast<uint32_t>(surface)).U32(0)
                                                .U32(static_cast<uint32_t>(texture)).U32(1)
                                                .U32(999).U32(0)    // no such surface
                                                .U32(9999).U32(1)); // no such texture
    Reply in(bytes, 18);
    // Both entries answer with the same texture and pixels, but the one asked for by texture has
    // -1 as its surface.
    const int32_t surfaceIds[] = {surface, -1};
    for (int32_t surfaceId : surfaceIds) {
        EXPECT_EQ(in.S32(), texture);
        EXPECT_EQ(in.S32(), surfaceId);
        EXPECT_EQ(in.U32(), 4u);
        EXPECT_EQ(in.U32(), 2u);
        ASSERT_EQ(in.U32(), pixels.size());
        std::vector<uint8_t> read(pixels.size());
        for (uint8_t& byte : read) byte = static_cast<uint8_t>(in.Byte());
        EXPECT_EQ(read, pixels) << surfaceId;
    }
    // A missing entry is a lone -1 with no size or pixels after it.
    EXPECT_EQ(in.S32(), -1);
    EXPECT_EQ(in.S32(), -1);
    EXPECT_EQ(in.Left(), 0u);
}

TEST_F(DebuggerGraphics, TheBreakRecordsCarryTheDrawStateAndTheLoadedPagesAndSurfaces)
{
    const int32_t first = GR_Surface_Create(8, 8, -1, 6);
    const int32_t second = GR_Surface_Create(2, 2, -1, 6);
    ASSERT_GE(second, 0);
    GR_Draw_SetColour(0x123456u);
    GR_Draw_SetAlpha(0.5f);

    std::vector<uint8_t> bytes;
    DebugWriter out(&bytes);
    Debug_WriteDrawState(out);
    Debug_WriteTextureState(out);
    DebugReader in(bytes.data(), bytes.data() + bytes.size());

    EXPECT_EQ(in.U32(), 38u);
    for (int32_t id = 0; id < 35; ++id) EXPECT_EQ(in.U32(), g_RenderStateManager.GetRenderState(id)) << id;
    // Only the low 24 bits are compared; the top byte is left out.
    EXPECT_EQ(in.U32() & 0xFFFFFFu, 0x123456u);
    const uint32_t alphaBits = in.U32();
    float alpha = 0;
    // Alpha travels as the bit pattern of a float inside a 32-bit word.
    std::memcpy(&alpha, &alphaBits, 4);
    EXPECT_FLOAT_EQ(alpha, GR_Draw_GetAlpha());

    std::vector<uint32_t> pages(in.U32());
    for (uint32_t& page : pages) page = in.U32();
    // The page list may hold other textures too, so it is searched, while the surface list must be
    // exactly these two in order of creation.
    for (int32_t surface : {first, second})
        EXPECT_NE(std::find(pages.begin(), pages.end(), static_cast<uint32_t>(GR_Surface_GetTexture(surface))),
                  pages.end());
    ASSERT_EQ(in.U32(), 2u);
    for (int32_t surface : {first, second}) {
        EXPECT_EQ(in.S32(), surface);
        EXPECT_EQ(in.S32(), GR_Surface_GetTexture(surface));
    }
    EXPECT_EQ(in.Left(), 0u);
    // Colour and alpha are global draw state and would otherwise carry over into later tests.
    GR_Draw_ResetColourAndAlpha();
}

}  // namespace debugger_test
