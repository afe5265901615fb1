// Cameras under test: objects from a writer-made game, a room made by hand
// as the current one, the camera and view built-ins in the table, errors
// thrown as game code sees them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runner/core/conversions.h"
#include "runner/core/error.h"
#include "runner/core/error_exception.h"
#include "runner/core/error_settings.h"
#include "runner/instance/object_def.h"
#include "runner/room/camera.h"
#include "runner/room/camera_manager.h"
#include "runner/room/room.h"
#include "runner/script/builtin_table.h"
#include "runner/shell/game_data.h"
#include "tests/support/writer_game.h"

// Gives each camera test a small world: a loaded game with the single object obj_target, an empty
// room standing as the current one, and a built-in table filled by the camera registration. Num,
// Reals and ErrorOf all run through Call, which turns a thrown game error into a message, so a
// test can look at the result or at the text. The room belongs to m_room and g_RunRoom only points
// at it, so SetUp and TearDown have to change the two together.
class CameraFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ErrorSettings_SetHeadless(true);
        gamedata::GameDescription game;
        gamedata::ObjectDescription target;
        target.name = "obj_target";
        game.objects = {target};
        ASSERT_TRUE(test_support::LoadWriterGame(game));
        // The table is emptied before the camera rows go in, so the tests do not depend on rows
        // left from earlier.
        Builtin_FreeTable();
        Camera_RegisterBuiltins();
        g_CameraManager.Reset();
        m_room = std::make_unique<CRoom>();
        g_RunRoom = m_room.get();
    }

    void TearDown() override
    {
        g_CameraManager.Reset();
        g_ErrorsThrow = false;
        // Cleared before the room is freed, so the global never points at a dead room.
        g_RunRoom = nullptr;
        test_support::FreeRoomAndInstances(m_room);
        Builtin_FreeTable();
        Object_FreeAll();
        GameData_Release();
    }

    // The result, or the thrown message in error.
    qwl::Value Call(const char* name, std::vector<test_support::BuiltinArg> args, std::string* error = nullptr)
    {
        g_ErrorsThrow = true;
        qwl::Value result;
        try {
            result = test_support::CallBuiltin(name, nullptr, std::move(args));
        } catch (OVQWLException& exception) {
            if (error != nullptr) *error = OVQWLException_GetMessage(exception);
            // The caught exception still holds its value, which is released here once the message
            // has been read.
            RValue_Release(&exception.value);
        }
        g_ErrorsThrow = false;
        return result;
    }
    double Num(const char* name, std::vector<test_support::BuiltinArg> args)
    {
        qwl::Value value = Call(name, std::move(args));
        return RValue_ToReal(value.get());
    }
    std::vector<double> Reals(const char* name, std::vector<test_support::BuiltinArg> args)
    {
        qwl::Value value = Call(name, std::move(args));
        std::vector<double> reals;
        // A result of another kind gives an empty list; the array members below may only be read
        // for an array.
        if (RValue_Kind(value.get()) != VALUE_ARRAY) return reals;
        for (int32_t i = 0; i < value->arr->m_length; ++i) reals.push_back(RValue_ToReal(&value->arr->m_pItems[i]));
        return reals;
    }
    std::string ErrorOf(const char* name, std::vector<test_support::BuiltinArg> args)
    {
        std::string error;
        Call(name, std::move(args), &error);
        return error;
    }

    std::unique_ptr<CRoom> m_room;
};
