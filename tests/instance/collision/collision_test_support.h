// A small game for the collision index and collision event tests: objects
// with and without collision events, solid ones, a parent with a child, a
// managed one, and 16 x 16 sprites colliding by their boxes (one animated with a per-pixel mask).
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "runner/assets/sprite.h"
#include "runner/core/error/error_settings.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/run_flags.h"
#include "runner/gamedata/game_data.h"
#include "runner/instance/collision/collision_events.h"
#include "runner/instance/collision/collision_tree.h"
#include "runner/instance/events/event_types.h"
#include "runner/instance/instance.h"
#include "runner/instance/motion/instance_motion.h"
#include "runner/instance/object/object_def.h"
#include "runner/instance/object/object_event_lists.h"
#include "runner/rollback/rollback_state.h"
#include "runner/room/room.h"
#include "runner/script/link_record.h"
#include "runner/shell/game_data_load.h"
#include "tests/support/release_game.h"
#include "tests/support/runner_fixture.h"
#include "tests/support/writer_game.h"
#include "tools/gamedata/game_description.h"

namespace collision_test {

enum TestObject : int32_t { PLAIN, WALL, HUNTER, PREY, PARENT, CHILD, SOLID_A, SOLID_B, SPINNER, BOT, OBJECT_COUNT };
enum TestSprite : int32_t { BOX_SPRITE, ANIMATED_MASK_SPRITE };

// One Collision event that ran, with where self and other stood then.
struct EventRun {
    CInstance* self;
    CInstance* other;
    float selfX;
    float otherX;
};
inline std::vector<EventRun> g_runs;
// Runs inside every Collision event, after it is recorded.
inline std::function<void(CInstance* self, CInstance* other)> g_onEvent;

inline void CollisionCode(CInstance* self, CInstance* other)
{
    g_runs.push_back({self, other, self->i_x, other->i_x});
    if (g_onEvent) g_onEvent(self, other);
}

inline OVCVarRow g_idRow{"", -1};
inline OVCVarRow* g_noRows[] = {nullptr};
inline OVCScriptRow g_scripts[] = {{"qwl_Object_any_Collision", reinterpret_cast<void*>(CollisionCode), &g_idRow}};

inline gamedata::GameDescription TestGame()
{
    struct Row {
        const char* name;
        int32_t sprite;
        bool solid;
        bool managed;
        int32_t parent;
        int32_t collidesWith;  // -1: no Collision event
    };
    const Row rows[OBJECT_COUNT] = {
        {"obj_plain", BOX_SPRITE, false, false, -1, -1},
        {"obj_wall", BOX_SPRITE, true, false, -1, -1},
        {"obj_hunter", BOX_SPRITE, false, false, -1, PREY},
        {"obj_prey", BOX_SPRITE, false, false, -1, HUNTER},
        {"obj_parent", BOX_SPRITE, false, false, -1, -1},
        {"obj_child", BOX_SPRITE, false, false, PARENT, -1},
        {"obj_solid_a", BOX_SPRITE, true, false, -1, SOLID_B},
        {"obj_solid_b", BOX_SPRITE, true, false, -1, SOLID_A},
        {"obj_spinner", ANIMATED_MASK_SPRITE, false, false, -1, PREY},
        {"obj_bot", BOX_SPRITE, false, true, -1, PREY},  // managed: a rollback game keeps it out of the index
    };
    gamedata::GameDescription game;
    for (const Row& row : rows) {
        gamedata::ObjectDescription object;
        object.name = row.name;
        object.sprite = row.sprite;
        object.solid = row.solid;
        object.managed = row.managed;
        object.parent = row.parent;
        if (row.collidesWith >= 0) object.events.push_back({EVENT_COLLISION, row.collidesWith, 0});
        game.objects.push_back(object);
    }
    return game;
}

inline CSprite* Sprite16(int32_t frames, int32_t collisionKind)
{
    auto* sprite = new CSprite();
    sprite->bboxRight = 15.0f;
    sprite->bboxBottom = 15.0f;
    sprite->width = 16;
    sprite->height = 16;
    sprite->frameCount = frames;
    sprite->collisionKind = collisionKind;
    return sprite;
}

class CollisionFixture : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        ErrorSettings_SetHeadless(true);
        Sprite_FreeAll();
        ASSERT_EQ(Sprite_Add(Sprite16(1, SPRITE_COLLISION_BOX)), BOX_SPRITE);
        ASSERT_EQ(Sprite_Add(Sprite16(2, SPRITE_COLLISION_PRECISE)), ANIMATED_MASK_SPRITE);

        m_record.scriptCount = 1;
        m_record.scripts = g_scripts;
        m_record.varNames = g_noRows;
        m_record.builtinRefs = g_noRows;
        g_pLinkRecord = &m_record;
        ASSERT_TRUE(test_support::LoadWriterGame(TestGame()));
        CreateColPairs();

        m_room = std::make_unique<CRoom>();
        g_RunRoom = m_room.get();
        CollisionTree_Rebuild(true);
        g_runs.clear();
        g_onEvent = nullptr;
    }

    void TearDown() override
    {
        test_support::FreeRoomAndInstances(m_room);
        EXPECT_TRUE(g_CollisionUpdateList.Empty());
        EXPECT_TRUE(g_CollisionCandidateList.Empty());
        g_onEvent = nullptr;
        test_support::ReleaseGame();
        Sprite_FreeAll();
    }

    // A new instance, entered into the index as the room does for new instances.
    CInstance* Create(int32_t object, float x, float y = 0.0f)
    {
        CInstance* instance = m_room->CreateInstanceAtDepth(x, y, 0.0f, object);
        CollisionTree_AddInstance(instance);
        return instance;
    }

    // One step of motion as the update does it: the previous position is
    // noted, then the instance moves by its speed.
    static void Move(CInstance* instance, float hspeed)
    {
        instance->i_xprevious = instance->i_x;
        instance->i_yprevious = instance->i_y;
        Instance_SetHSpeed(instance, hspeed);
        Instance_SetPosition(instance, instance->i_x + hspeed, instance->i_y);
    }

    static bool InIndex(const CInstance* instance) { return (instance->m_Instflags & INSTANCE_IN_COLLISION_TREE) != 0; }

    OVCLinkRecord m_record{};
    std::unique_ptr<CRoom> m_room;
};

}  // namespace collision_test
