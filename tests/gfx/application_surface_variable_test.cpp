// The application_surface variable on the OpenGL device: it names the
// surface room drawing draws into, and the surface built-ins take it; and
// handle_parse of surface references.
#include <string>
#include <vector>

#include "runner/bindings/builtin_registry.h"
#include "runner/compiled_code/compiled_code.h"
#include "runner/core/value/conversions.h"
#include "runner/gfx/surface/surfaces.h"
#include "runner/room/room_draw.h"
#include "runner/room/variables/global_variables.h"
#include "runner/room/variables/instance_variables.h"
#include "runner/script/builtin_table.h"
#include "runner/script/builtin_variables.h"
#include "tests/gfx/batcher/batcher_test_support.h"
#include "tests/support/writer_game.h"

namespace application_surface_variable_test {

using test_support::CallBuiltin;

// Runs script built-ins by name against real surfaces and checks the references they give and
// take. Each test starts from built-in and variable tables that SetUp empties and fills again, so
// lookups by name find just what was registered there. One test makes the surface natively and
// reads it back through the variable; the other makes surfaces through script calls and sends
// reference text through the parser. Both compare plain surface indices, the one form that the
// native and script sides share.
class ApplicationSurfaceVariable : public BatcherTest {
protected:
    void SetUp() override
    {
        BatcherTest::SetUp();
        Builtin_FreeTable();
        BuiltinRegistry_RegisterGroups();
        BuiltinVar_Clear();
        BuiltinVar_RegisterInstanceVariables();
        BuiltinVar_RegisterGlobalVariables();
    }
    // Undoes SetUp in reverse: surfaces and tables go before the base fixture is torn down.
    void TearDown() override
    {
        GR_Surface_FreeAll();
        BuiltinVar_Clear();
        Builtin_FreeTable();
        BatcherTest::TearDown();
    }

    // Looks the variable up by name on each call and reads it with no instance and no array index,
    // as a global.
    static qwl::Value ApplicationSurface()
    {
        qwl::Value out;
        BuiltinVar_Get(nullptr, BuiltinVar_Find("application_surface"), ARRAY_INDEX_NO_INDEX, out.get());
        return out;
    }
};

TEST_F(ApplicationSurfaceVariable, NamesTheSurfaceRoomDrawingMakesAndTheBuiltinsMeasureIt)
{
    const int32_t made = GR_Surface_EnsureApplicationSurface(320, 200);
    ASSERT_GE(made, 0);
    const qwl::Value surface = ApplicationSurface();
    ASSERT_EQ(RValue_Kind(surface.get()), VALUE_REF);
    EXPECT_EQ(RValue_RefType(surface.get()), REFTYPE_SURFACE);
    EXPECT_EQ(RValue_RefIndex(surface.get()), made);
    EXPECT_EQ(RValue_ToReal(CallBuiltin("surface_get_width", nullptr, {surface}).get()), 320.0);
    EXPECT_EQ(RValue_ToReal(CallBuiltin("surface_get_height", nullptr, {surface}).get()), 200.0);
    EXPECT_EQ(RValue_ToReal(CallBuiltin("surface_exists", nullptr, {surface}).get()), 1.0);
}

// handle_parse gives a surface reference back when its index is below the
// surface table's count, whether or not a surface has that id: ids count up
// and are never reused, so after frees the two part ways.
TEST_F(ApplicationSurfaceVariable, HandleParseTakesBackASurfaceReferenceBelowTheTablesCount)
{
    // Surfaces left from earlier would raise the count checked below, and with it the limit that
    // the cases rely on.
    GR_Surface_FreeAll();
    std::vector<qwl::Value> made;
    for (int i = 0; i < 3; ++i) made.push_back(CallBuiltin("surface_create", nullptr, {16, 8}));
    for (const qwl::Value& surface : made) ASSERT_EQ(RValue_Kind(surface.get()), VALUE_REF);
    const int32_t kept = RValue_RefIndex(made[2].get());
    CallBuiltin("surface_free", nullptr, {made[0]});
    CallBuiltin("surface_free", nullptr, {made[1]});
    ASSERT_EQ(GR_Surface_Count(), 1);
    // Three rising ids from 0 or more put the third at 2 or above, so it differs from the fixed
    // cases and lies past the count of 1.
    ASSERT_GE(kept, 2);

    // With a count of 1, -1 and 0 pass as below it, though neither names a live surface; 1 fails,
    // and so does the surface still alive.
    const struct {
        int32_t index;
        bool valid;
    } cases[] = {{-1, true}, {0, true}, {1, false}, {kept, false}};
    for (const auto& c : cases) {
        const std::string reference = "ref surface " + std::to_string(c.index);
        const qwl::Value parsed = CallBuiltin("handle_parse", nullptr, {qwl::Value(reference.c_str())});
        // A refused reference comes back as undefined, so it has no type or index to check.
        if (!c.valid) {
            EXPECT_EQ(RValue_Kind(parsed.get()), VALUE_UNDEFINED) << reference;
            continue;
        }
        ASSERT_EQ(RValue_Kind(parsed.get()), VALUE_REF) << reference;
        EXPECT_EQ(RValue_RefType(parsed.get()), REFTYPE_SURFACE);
        EXPECT_EQ(RValue_RefIndex(parsed.get()), c.index);
    }
}

}  // namespace application_surface_variable_test
