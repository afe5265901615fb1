// The GUI space on the OpenGL device, where an application surface exists.
#include "runner/bindings/builtin_registry.h"
#include "runner/core/value/conversions.h"
#include "runner/gfx/surface/surfaces.h"
#include "runner/room/room_draw.h"
#include "runner/script/builtin_table.h"
#include "tests/gfx/batcher/batcher_test_support.h"
#include "tests/support/writer_game.h"

namespace gui_size_device_test {

using test_support::CallBuiltin;

// With an application surface the GUI space is its size until maximised.
class GuiSizeOnDevice : public BatcherTest {
protected:
    void SetUp() override
    {
        BatcherTest::SetUp();
        // The table is emptied before the groups are registered, so the test starts from this
        // registration alone.
        Builtin_FreeTable();
        BuiltinRegistry_RegisterGroups();
        g_AppSurface = AppSurfaceState{};
        RoomDraw_Init();
    }
    void TearDown() override
    {
        RoomDraw_Init();
        // Surfaces are freed while the base fixture is still up; its own TearDown comes last.
        GR_Surface_FreeAll();
        Builtin_FreeTable();
        BatcherTest::TearDown();
    }
};

TEST_F(GuiSizeOnDevice, TheApplicationSurfaceSizesTheGuiUntilMaximised)
{
    g_AppSurface.id = GR_Surface_EnsureApplicationSurface(320, 200);
    ASSERT_GE(g_AppSurface.id, 0);
    // Each check calls the built-in again, so it sees the size as it is at that moment.
    auto width = [] { return RValue_ToReal(CallBuiltin("display_get_gui_width", nullptr, {}).get()); };
    auto height = [] { return RValue_ToReal(CallBuiltin("display_get_gui_height", nullptr, {}).get()); };
    EXPECT_EQ(width(), 320);
    EXPECT_EQ(height(), 200);
    CallBuiltin("display_set_gui_maximise", nullptr, {});
    EXPECT_EQ(width(), kWidth);
    EXPECT_EQ(height(), kHeight);
    // The id stays in g_AppSurface after the surface is freed. The size must therefore fall back
    // because the surface is gone, not because the id was reset.
    GR_Surface_Free(g_AppSurface.id, true);
    CallBuiltin("display_set_gui_size", nullptr, {-1, -1});
    EXPECT_EQ(width(), kWidth) << "a freed application surface no longer sizes it";
}

}  // namespace gui_size_device_test
