// Layer built-ins under test: a writer-made game with a parent object, a
// child object and one room asset, a live room made by hand as the current
// one, layer and element ids starting afresh, the debug console captured and
// errors thrown as game code sees them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/core/error/error_exception.h"
#include "runner/core/error/error_settings.h"
#include "runner/core/value/conversions.h"
#include "runner/gamedata/game_data.h"
#include "runner/instance/instance.h"
#include "runner/instance/object/object_def.h"
#include "runner/room/layer.h"
#include "runner/room/layer/layer_scripts.h"
#include "runner/room/room.h"
#include "runner/room/room_table.h"
#include "runner/shell/game_data_load.h"
#include "tests/support/builtin_calls.h"
#include "tests/support/capturing_console.h"
#include "tests/support/release_game.h"
#include "tests/support/runner_fixture.h"
#include "tests/support/writer_game.h"

// Frees the layer-script instance at once: left to the collector, it would
// outlive the object table that the next test frees.
inline void FreeLayerScriptInstance()
{
    CInstance* instance = Layer_GetScriptInstance();
    Layer_DropScriptInstance();
    if (instance == nullptr) return;
    instance->PreFree();
    OVObjectBase_Free(instance, false);
}

class LayerBuiltinFixture : public test_support::RunnerTest, protected test_support::BuiltinCalls {
protected:
    void SetUp() override
    {
        ErrorSettings_SetHeadless(true);
        gamedata::GameDescription game;
        gamedata::ObjectDescription parent;
        parent.name = "obj_parent";
        gamedata::ObjectDescription child;
        child.name = "obj_child";
        child.parent = 0;
        game.objects = {parent, child};
        gamedata::RoomDescription asset;
        asset.name = "rm_other";
        asset.recordVersion = 2;
        game.rooms = {asset};
        ASSERT_TRUE(test_support::LoadWriterGame(game));
        g_LayerIdCounter = 0;
        g_LayerMinimumId = 0;
        g_LayerElementIdCounter = 0;
        g_LayerTargetRoom = -1;
        g_LayerForceDrawDepth = false;
        g_LayerForcedDepth = 0.0f;
        m_room = std::make_unique<CRoom>();
        g_RunRoom = m_room.get();
        g_DebugConsole = &m_console;
    }

    void TearDown() override
    {
        FreeLayerScriptInstance();
        test_support::FreeRoomAndInstances(m_room);
        Room_FreeLive();
        Room_FreeAll();
        test_support::ReleaseGame();
    }

    CRoom* Room() { return m_room.get(); }

    std::vector<double> Reals(const char* name, std::vector<test_support::BuiltinArg> args)
    {
        return RealsOf(name, std::move(args), {-999});
    }
    // What the debug console got since the last look.
    std::string TakeConsole()
    {
        std::string text = m_console.text;
        m_console.text.clear();
        return text;
    }
    static qwl::Value Text(const char* text) { return qwl::Value(text); }

    CInstance* Make(int32_t objectIndex, float depth)
    {
        return m_room->CreateInstanceAtDepth(0, 0, depth, objectIndex);
    }

    std::unique_ptr<CRoom> m_room;
    test_support::CapturingConsole m_console;
};
