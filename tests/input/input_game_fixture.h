// A writer-made game for the input events: a 16x16 button at (100, 100)
// with mouse events, a typist with keyboard events, and a joystick watcher
// with some of the legacy joystick events. Every event runs the
// same routine, which logs "step type:subtype object".
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "runner/assets/sprite.h"
#include "runner/core/error/error_context.h"
#include "runner/core/error/error_settings.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/run_flags.h"
#include "runner/gamedata/game_data.h"
#include "runner/input/input_events.h"
#include "runner/input/io_state.h"
#include "runner/instance/collision/collision_tree.h"
#include "runner/instance/events/event_types.h"
#include "runner/instance/instance.h"
#include "runner/instance/instance_commands.h"
#include "runner/instance/object/object_def.h"
#include "runner/instance/object/object_event_lists.h"
#include "runner/room/room.h"
#include "runner/script/link_record.h"
#include "runner/shell/game_data_load.h"
#include "runner/window/window.h"
#include "tests/support/release_game.h"
#include "tests/support/runner_fixture.h"
#include "tests/support/writer_game.h"
#include "tools/gamedata/game_description.h"

namespace input_game {

// Builds a small game in memory, loads it as the runner would, and turns the input events of a
// step into lines of text. Game describes the objects, SetUp writes and loads them, and their
// handlers run LogEvent, which adds to g_log. A test creates its instances, hands in window input
// and calls StepEvents, which updates the input, runs the keyboard and mouse handling and returns
// the lines. The log, the step number and the input state are global and are set up anew for each
// test.
enum Object : int32_t { BUTTON, TYPIST, HOVER, JOYSTICK };
constexpr int32_t kBoxSprite = 0;
constexpr int32_t kKeyA = 'A';

inline std::vector<std::string> g_log;
inline int32_t g_step = 0;

inline void LogEvent(CInstance* self, CInstance*)
{
    // In the order of Object, since the instance's object index picks the name.
    static const char* const kNames[] = {"button", "typist", "hover", "joystick"};
    // For example "3 6:50 button" for a mouse event of subtype 50 in step 3.
    g_log.push_back(std::to_string(g_step) + " " + std::to_string(g_CurrentEvent.type) + ":" +
                    std::to_string(g_CurrentEvent.subtype) + " " + kNames[self->i_objectindex]);
}

inline OVCVarRow g_idRow{"", -1};
inline OVCVarRow* g_noRows[] = {nullptr};
inline OVCScriptRow g_scripts[] = {{"log", reinterpret_cast<void*>(LogEvent), &g_idRow}};

inline gamedata::GameDescription Game()
{
    gamedata::GameDescription game;
    gamedata::ObjectDescription button;
    button.name = "obj_button";
    button.sprite = kBoxSprite;
    for (int32_t subtype : {0, 3, 4, 7, 12, 13, 50, 53, 56, 60, 61}) button.events.push_back({EVENT_MOUSE, subtype, 0});
    gamedata::ObjectDescription typist;
    typist.name = "obj_typist";
    for (int32_t type : {EVENT_KEYBOARD, EVENT_KEY_PRESS, EVENT_KEY_RELEASE})
        for (int32_t subtype : {0, 1, 5, kKeyA}) typist.events.push_back({type, subtype, 0});
    // Enter and leave have an object of their own, so they do not mix into the lines expected of
    // the button.
    gamedata::ObjectDescription hover;
    hover.name = "obj_hover";
    hover.sprite = kBoxSprite;
    hover.events = {{EVENT_MOUSE, MOUSE_EVENT_ENTER, 0}, {EVENT_MOUSE, MOUSE_EVENT_LEAVE, 0}};
    gamedata::ObjectDescription joystick;
    joystick.name = "obj_joystick";
    // Joystick 1: left, right, up, down, buttons 1-3 and 8; joystick 2: left, button 1.
    for (int32_t subtype : {16, 17, 18, 19, 21, 22, 23, 28, 31, 36})
        joystick.events.push_back({EVENT_MOUSE, subtype, 0});
    // The position in this list is the object's index, so it has to keep the order of Object.
    game.objects = {button, typist, hover, joystick};
    return game;
}

class InputGame : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        ErrorSettings_SetHeadless(true);
        Sprite_FreeAll();
        // The objects refer to the sprite by this index; any other would leave them without their
        // box.
        ASSERT_EQ(test_support::AddBoxSprite(), kBoxSprite);

        m_record.scriptCount = static_cast<int32_t>(std::size(g_scripts));
        m_record.scripts = g_scripts;
        m_record.varNames = g_noRows;
        m_record.builtinRefs = g_noRows;
        g_pLinkRecord = &m_record;
        const std::vector<uint8_t> bytes = gamedata::WriteGameData(Game());
        // The vector ends with SetUp while the game is used throughout the test, so the loader
        // gets a copy.
        auto* data = static_cast<uint8_t*>(MM_Alloc(bytes.size()));
        std::memcpy(data, bytes.data(), bytes.size());
        ASSERT_TRUE(Game_LoadBlock(data, static_cast<uint32_t>(bytes.size())));
        // Needs the loaded objects; TearDown frees the lists before the game.
        Object_BuildEventLists();

        m_room = std::make_unique<CRoom>();
        m_room->m_width = 640;
        m_room->m_height = 480;
        g_RunRoom = m_room.get();
        CollisionTree_Rebuild(true);
        g_log.clear();
        g_step = 0;
        // These records are global and would otherwise keep what the test before left in them.
        for (PointerRecord& record : g_PointerRecords) record = PointerRecord{};
        IO_Init();
    }

    void TearDown() override
    {
        IO_Shutdown();
        test_support::FreeRoomAndInstances(m_room);
        Object_FreeEventLists();
        test_support::ReleaseGame();
        Sprite_FreeAll();
    }

    static CInstance* Create(int32_t object, float x = 0.0f, float y = 0.0f)
    {
        // The instance goes into g_RunRoom's game at depth 0, so SetUp must have run.
        return Command_CreateInstanceDepth(object, x, y, 0, nullptr, nullptr);
    }

    // The log of one step's input events, without its step number.
    static std::vector<std::string> StepEvents()
    {
        ++g_step;
        g_log.clear();
        // The input has to be updated first, as both handlers work on the current set. Keyboard
        // before mouse gives the order the tests expect, with types 5, 9 and 10 ahead of 6.
        IO_Update();
        HandleKeyboard();
        HandleMouse();
        std::vector<std::string> events;
        // Cuts after the first space: "3 6:50 button" becomes "6:50 button".
        for (const std::string& line : g_log) events.push_back(line.substr(line.find(' ') + 1));
        return events;
    }

    // g_pLinkRecord points at this member, so it has to live as long as the loaded game is in use.
    OVCLinkRecord m_record{};
    std::unique_ptr<CRoom> m_room;
};

}  // namespace input_game
