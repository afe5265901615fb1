// A physics room's Collision events through the runner's own frame and
// event dispatch (the collision hook as the runner installs it): a box
// resting on a floor, with events whose code sits on either side or on
// neither.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "runner/assets/sprite.h"
#include "runner/compiled_code/compiled_code.h"
#include "runner/core/console.h"
#include "runner/core/error/error_settings.h"
#include "runner/gamedata/game_data.h"
#include "runner/instance/events/event_types.h"
#include "runner/instance/instance.h"
#include "runner/instance/object/object_event_lists.h"
#include "runner/physics/physics_world.h"
#include "runner/room/room.h"
#include "runner/room/room_table.h"
#include "runner/script/builtin_table.h"
#include "runner/script/link_record.h"
#include "runner/shell/frame.h"
#include "runner/shell/game_link.h"
#include "runner/shell/room_switch.h"
#include "tests/support/capturing_console.h"
#include "tests/support/release_game.h"
#include "tests/support/runner_fixture.h"
#include "tests/support/writer_game.h"
#include "tools/gamedata/game_description.h"

namespace physics_collision_code_test {

enum Object : int32_t { FLOOR, BOX };

struct Hit {
    int32_t self, other, points;
    bool operator==(const Hit&) const = default;
};
std::vector<Hit> g_hits;

// The Collision events' code: the pair and the points the event can read.
void RecordHit(CInstance* self, CInstance* other)
{
    g_hits.push_back({self->i_objectindex, other->i_objectindex,
                      g_RunRoom->m_pPhysicsWorld->GetCollisionPointCount(self)});
}

OVCVarRow g_idRow{"", -1};
OVCVarRow* g_noRows[] = {nullptr};
OVCScriptRow g_rows[] = {{"qwl_hit", reinterpret_cast<void*>(RecordHit), &g_idRow}};

void Link(OVCLinkRecord* record)
{
    record->scriptCount = static_cast<int32_t>(std::size(g_rows));
    record->scripts = g_rows;
    record->varNames = g_noRows;
    record->builtinRefs = g_noRows;
}

constexpr int32_t kHit = 0;  // the code entry
constexpr int32_t kNone = -1;

// A floor and a 16-pixel box standing on it, each with a Collision event
// with the other whose code is kHit or kNone.
gamedata::GameDescription RestingBoxGame(int32_t floorCode, int32_t boxCode)
{
    gamedata::GameDescription game;
    game.header.gameSpeed = 60.0f;
    for (const OVCScriptRow& row : g_rows) game.codeEntries.push_back(row.name);
    gamedata::ObjectDescription floor;
    floor.name = "obj_floor";
    floor.sprite = 0;
    floor.physics.enabled = true;
    floor.physics.shape = 1;  // a box from its points
    floor.physics.points = {{0, 0}, {256, 0}, {256, 16}, {0, 16}};
    floor.events = {{EVENT_COLLISION, BOX, floorCode}};
    gamedata::ObjectDescription box = floor;
    box.name = "obj_box";
    box.physics.density = 0.5f;
    box.physics.points = {{0, 0}, {16, 0}, {16, 16}, {0, 16}};
    box.events = {{EVENT_COLLISION, FLOOR, boxCode}};
    game.objects = {floor, box};

    gamedata::RoomDescription room;
    room.name = "rm_physics";
    room.physicsWorld = true;
    room.gravityY = 10.0f;
    room.pixelsToMetres = 0.1f;
    room.instances = {{0, 200, FLOOR, 100001}, {120, 184, BOX, 100002}};
    game.rooms = {room};
    game.header.roomOrder = {0};
    return game;
}

class PhysicsCollisionCode : public test_support::RunnerTest {
protected:
    void StartGame(int32_t floorCode, int32_t boxCode)
    {
        Runner_ResetForTests();
        started = true;
        ErrorSettings_SetHeadless(true);
        Sprite_FreeAll();
        ASSERT_EQ(test_support::AddBoxSprite(), 0);
        Builtin_FreeTable();
        GameLink_Bind(Link);
        ASSERT_TRUE(test_support::LoadWriterGame(RestingBoxGame(floorCode, boxCode)));
        Object_BuildEventLists();
        Instance_SetLastId(g_GameHeader.lastInstanceId);
        Run_StartRoom(0, true);
        ASSERT_NE(g_RunRoom, nullptr);
        ASSERT_NE(g_RunRoom->m_pPhysicsWorld, nullptr);
        g_hits.clear();
    }
    void EndGame()
    {
        if (!started) return;
        started = false;
        if (g_RunRoom != nullptr) Run_EndGame();
        Run_FreeInstanceTable();
        Room_FreeAll();
        Object_FreeEventLists();
        test_support::ReleaseGame();
        GameLink_Release();
        Builtin_FreeTable();
        Sprite_FreeAll();
    }
    void TearDown() override { EndGame(); }
    bool started = false;
};

// Whichever side's event has code, it runs once a frame while the two
// touch, and reads both points of the face's manifold; an event without
// code runs nothing.
TEST_F(PhysicsCollisionCode, AnEventWithCodeRunsWhicheverSideHasIt)
{
    struct Case {
        int32_t floorCode, boxCode;
        std::vector<Hit> frame;  // the events of one touching frame
    };
    const Case cases[] = {
        {kNone, kHit, {{BOX, FLOOR, 2}}},
        {kHit, kNone, {{FLOOR, BOX, 2}}},
        {kHit, kHit, {{FLOOR, BOX, 2}, {BOX, FLOOR, 2}}},
        {kNone, kNone, {}},
    };
    for (const Case& c : cases) {
        StartGame(c.floorCode, c.boxCode);
        for (int32_t frame = 1; frame <= 10; ++frame) {
            g_hits.clear();
            Run_Update();
            EXPECT_EQ(g_hits, c.frame) << "floor " << c.floorCode << " box " << c.boxCode << " frame " << frame;
        }
        EndGame();
    }
}

// A pair is reported past 8 manifolds in a frame (here 10 sub-steps a
// frame) the same whether or not its events run code, which decides
// whether the pair is recorded or only counted.
TEST_F(PhysicsCollisionCode, APairPastEightManifoldsIsReportedWithOrWithoutCode)
{
    constexpr char kWarning[] = "WARNING: Too many manifolds in collision\n";
    std::vector<int32_t> reports[2];
    for (const int32_t code : {kHit, kNone}) {
        StartGame(kNone, code);
        g_RunRoom->m_pPhysicsWorld->m_updateSpeed = 600;
        test_support::CapturingConsole console;
        tagIConsole* saved = g_DebugConsole;
        g_DebugConsole = &console;
        for (int32_t frame = 0; frame < 20; ++frame) {
            console.text.clear();
            Run_Update();
            int32_t count = 0;
            for (size_t at = console.text.find(kWarning); at != std::string::npos;
                 at = console.text.find(kWarning, at + 1))
                ++count;
            reports[code == kHit ? 0 : 1].push_back(count);
        }
        g_DebugConsole = saved;
        if (code == kHit) {
            EXPECT_FALSE(g_hits.empty());
        }
        EndGame();
    }
    EXPECT_EQ(reports[1], reports[0]);
    EXPECT_EQ(reports[0].back(), 2) << "resting: a manifold each sub-step, the ninth and tenth reported";
}

}  // namespace physics_collision_code_test
