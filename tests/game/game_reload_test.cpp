// The game loaded again in one process, as an in-process restart loads it:
// every row of the link record gets the id this load gives it, whatever an
// earlier load left there.
#include "game/names/link_rows.h"
#include "runner/room/variables/global_variables.h"
#include "runner/room/variables/instance_variables.h"
#include "runner/script/builtin_variables.h"
#include "tests/game/game_script_fixture.h"
#include "tests/support/build_paths.h"

namespace {

using game_test::GameScripts;

// The first load here has no built-in variables, so the rows naming them
// (depth, view_xview) become named variables; the second has them, as the
// runner's start-up does, and the rows must become those built-in rows.
TEST_F(GameScripts, RowsNamingBuiltinVariablesFollowTheLoadAfterAnUnload)
{
    ASSERT_LT(BuiltinVar_Find("depth"), 0);
    EXPECT_GE(game::row_depth.id, VARIABLE_ID_NAMED_BASE);

    test_support::UnloadGame();
    BuiltinVar_RegisterInstanceVariables();
    BuiltinVar_RegisterGlobalVariables();
    GameLink_Bind(game::OVC_LinkGameCode);
    ASSERT_TRUE(Game_Load(build_paths::GameData().c_str()));

    for (const OVCVarRow* row : {&game::row_depth, &game::row_view_xview, &game::row_x}) {
        const int32_t builtin = BuiltinVar_Find(row->name);
        ASSERT_GE(builtin, 0) << row->name;
        EXPECT_EQ(row->id, builtin) << row->name;
    }
}

}  // namespace
