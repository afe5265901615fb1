// Cameras under test: objects from a writer-made game, a room made by hand
// as the current one, the camera and view built-ins in the table, errors
// thrown as game code sees them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runner/bindings/builtin_registry.h"
#include "runner/core/error/error.h"
#include "runner/core/error/error_exception.h"
#include "runner/core/error/error_settings.h"
#include "runner/core/value/conversions.h"
#include "runner/gamedata/game_data.h"
#include "runner/instance/object/object_def.h"
#include "runner/room/camera/camera.h"
#include "runner/room/camera/camera_manager.h"
#include "runner/room/room.h"
#include "runner/script/builtin_table.h"
#include "runner/shell/game_data_load.h"
#include "tests/support/builtin_calls.h"
#include "tests/support/release_game.h"
#include "tests/support/runner_fixture.h"
#include "tests/support/writer_game.h"

class CameraFixture : public test_support::RunnerTest, protected test_support::BuiltinCalls {
protected:
    void SetUp() override
    {
        ErrorSettings_SetHeadless(true);
        gamedata::GameDescription game;
        gamedata::ObjectDescription target;
        target.name = "obj_target";
        game.objects = {target};
        ASSERT_TRUE(test_support::LoadWriterGame(game));
        Builtin_FreeTable();
        BuiltinRegistry_RegisterStartRows();
        ResetCameras();
        m_room = std::make_unique<CRoom>();
        g_RunRoom = m_room.get();
    }

    void TearDown() override
    {
        test_support::FreeRoomAndInstances(m_room);
        Builtin_FreeTable();
        test_support::ReleaseGame();
    }

    // No camera, and the table at its first size, which other tests' rooms
    // grow and Reset keeps.
    static void ResetCameras()
    {
        g_CameraManager.Reset();
        g_CameraManager = CCameraManager();
    }

    std::vector<double> Reals(const char* name, std::vector<test_support::BuiltinArg> args)
    {
        return RealsOf(name, std::move(args), {});
    }

    std::unique_ptr<CRoom> m_room;
};
