// The rollback frame and the rollback built-ins, with a writer-made game run
// frame by frame in the test's process.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <tuple>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/render_device_null.h"
#include "platform/window/game_window.h"
#include "runner/assets/sprite.h"
#include "runner/core/command_line.h"
#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/core/error/error_exception.h"
#include "runner/core/error/error_settings.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/plain_struct.h"
#include "runner/core/object/struct_building.h"
#include "runner/core/random.h"
#include "runner/core/run_flags.h"
#include "runner/core/value/value.h"
#include "runner/core/variable_names.h"
#include "runner/gamedata/game_data.h"
#include "runner/gfx/gr_device.h"
#include "runner/input/io_window_handlers.h"
#include "runner/input/rollback_input/rollback_input.h"
#include "runner/instance/events/event_types.h"
#include "runner/instance/instance.h"
#include "runner/instance/instance_commands.h"
#include "runner/instance/instance_world.h"
#include "runner/instance/object/object_def.h"
#include "runner/instance/object/object_event_lists.h"
#include "runner/multiplayer/rollback_builtins.h"
#include "runner/multiplayer/rollback_game_state.h"
#include "runner/multiplayer/rollback_listener_runner.h"
#include "runner/multiplayer/rollback_prefs.h"
#include "runner/rollback/rollback_game.h"
#include "runner/rollback/rollback_listener.h"
#include "runner/rollback/rollback_state.h"
#include "runner/room/room.h"
#include "runner/room/room_table.h"
#include "runner/room/variables/global_variables.h"
#include "runner/room/variables/instance_variables.h"
#include "runner/script/builtin_variables.h"
#include "runner/script/link_record.h"
#include "runner/shell/frame.h"
#include "runner/shell/game_data_load.h"
#include "runner/shell/room_switch.h"
#include "runner/window/window.h"
#include "runner/window_base/message_pump.h"
#include "tests/support/capturing_console.h"
#include "tests/support/runner_fixture.h"
#include "tests/support/writer_game.h"
#include "tools/gamedata/game_description.h"

namespace rollback_frame_test {

// Plays a small written game through the real frame loop and checks what a rollback session does
// with it. The fixture installs Step and Draw as events of the managed player object, loads two
// rooms and starts the game. Tests then call the rollback built-ins, usually to define a player
// object and create a session, and advance the game with Frames. Step and Draw report through the
// globals below, which are compared with g_RollbackGame, the captured console text and the
// instances. SetUp resets most of these globals, and a test that needs another starting value has
// to set it before running frames.
inline int32_t g_steps = 0;
inline int32_t g_draws = 0;
// Makes Draw take a random number, to show whether drawing can disturb the simulation.
inline bool g_drawRandom = false;
inline bool g_lockedInStep = false;
// Starts as the opposite of what the test expects, so the check can pass only once Draw has run
// and stored an unlocked state. g_lockedInStep starts false for the same reason.
inline bool g_lockedInDraw = true;
// Gains one entry for each Step call that is not following input, replayed steps included.
inline std::vector<uint32_t> g_stepRandoms;

// Chooses between the two modes of Step: following the "d" key, or taking a random position.
inline bool g_followInput = false;
// Whether every input struct read was a plain struct: the shared prototype and class "Object".
inline bool g_inputStructsPlain = true;

// The player object's step event. It runs once per player object in each simulated frame and again
// when the frame is replayed, so what it does to the instance must depend on nothing but the
// restored state, the input and the random stream.
inline void Step(CInstance* self, CInstance*)
{
    ++g_steps;
    if (g_followInput) {
        // Moves right while the player's "d" input is held.
        qwl::Value input = test_support::CallBuiltin("rollback_get_input", self, {});
        // The flag is sticky: one input of another shape keeps it false until a test sets it
        // again. The kind is tested first because obj may be read only for an object, and a null
        // class name becomes "" because a string_view cannot be built from null.
        g_inputStructsPlain = g_inputStructsPlain && RValue_Kind(input.get()) == VALUE_OBJECT &&
                              input->obj->m_pPrototype == Struct_GetPrototype() &&
                              std::string_view(input->obj->m_pClassName != nullptr ? input->obj->m_pClassName : "") ==
                                  "Object";
        // No struct, no "d" member and an undefined "d" all count as a key that is not held.
        RValue* right = RValue_Kind(input.get()) == VALUE_OBJECT ? OVObjectBase_FindMember(input->obj, "d") : nullptr;
        // One unit per step makes the distance a count of the frames in which the key was held.
        if (right != nullptr && RValue_Kind(right) != VALUE_UNDEFINED && right->real != 0) self->i_x += 1.0f;
        return;
    }
    // Read during the step itself, because the lock differs between simulating and drawing.
    g_lockedInStep = g_RandomSeedLocked;
    // A simulated value that depends on the simulation's random stream.
    self->i_x = static_cast<float>(Random_Next() % 1000);
    // Taken back from the float without loss, since the values run from 0 to 999.
    g_stepRandoms.push_back(static_cast<uint32_t>(self->i_x));
}
// The player object's draw event. It changes no instance, so its effects are the counter, the
// noted lock state and perhaps one advance of the random stream.
inline void Draw(CInstance*, CInstance*)
{
    ++g_draws;
    g_lockedInDraw = g_RandomSeedLocked;
    // The number is dropped; what matters is that the stream in use moves on.
    if (g_drawRandom) Random_Next();
}

inline OVCVarRow g_idRow{"", -1};
inline OVCVarRow* g_noRows[] = {nullptr};
// The order is fixed by the events in SetUp, whose last number is the row to run: 0 for step and 1
// for draw.
inline OVCScriptRow g_scripts[] = {{"step", reinterpret_cast<void*>(Step), &g_idRow},
                                   {"draw", reinterpret_cast<void*>(Draw), &g_idRow}};

// These are positions in game.objects, so SetUp must list the objects in the same order.
enum : int32_t { OBJ_PLAYER, OBJ_PLAIN };

// Each test gets a freshly loaded and started game with two rooms, a null drawing device and a
// console whose text can be searched. Call and Frames turn an unexpected runtime error into a test
// failure, while CallRaising and ErrorOf work together where the error is the expected result.
class RollbackFrame : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        ErrorSettings_SetHeadless(true);
        // Drawing goes to the null device on a hidden window.
        ASSERT_TRUE(Window_Create(640, 480));
        // The kind has to be chosen before GR_D3D_Init, which sets up the device.
        GR_D3D_SetDeviceKind(RenderDeviceKind::Null);
        GR_D3D_Init(g_WindowHandle, 640, 480, 0);
        // Must equal the number of rows in g_scripts.
        m_record.scriptCount = 2;
        m_record.scripts = g_scripts;
        m_record.varNames = g_noRows;
        m_record.builtinRefs = g_noRows;
        // The global points into the fixture, so TearDown has to clear it before the fixture goes.
        g_pLinkRecord = &m_record;
        gamedata::GameDescription game;
        gamedata::ObjectDescription player;
        player.name = "obj_player";
        // Managed instances are the ones rollback states hold; obj_plain keeps the default so that
        // tests can tell the two apart.
        player.managed = true;
        player.events = {{EVENT_STEP, 0, 0}, {EVENT_DRAW, 0, 1}};
        gamedata::ObjectDescription plain;
        plain.name = "obj_plain";
        game.objects = {player, plain};
        gamedata::RoomDescription room;
        room.name = "rm_play";
        room.recordVersion = 2;
        gamedata::RoomLayerDescription layer;
        layer.name = "Instances";
        layer.id = 1;
        room.layers = {layer};
        // A second room with a managed and a plain instance of its own.
        gamedata::RoomDescription other = room;
        other.name = "rm_other";
        other.instances = {{0, 0, OBJ_PLAYER, 100010}, {0, 0, OBJ_PLAIN, 100011}};
        // The layer repeats the ids of the room's instances, so the two lists must be changed
        // together.
        other.layers[0].instanceIds = {100010, 100011};
        game.rooms = {room, other};
        // Room 0 comes first, so the game starts in rm_play, which has no instances of its own.
        game.header.roomOrder = {0, 1};
        // Equals the highest instance id used in the rooms above.
        game.header.lastInstanceId = 100011;
        ASSERT_TRUE(test_support::LoadWriterGame(game));
        Object_BuildEventLists();
        g_GameRunning = true;
        Run_StartGame();
        // Reset after the start, so that steps or draws run by Run_StartGame are not counted.
        g_steps = g_draws = 0;
        g_drawRandom = false;
        g_followInput = false;
        g_stepRandoms.clear();
        // The capturing console goes in last, which keeps the output of loading out of the text
        // the tests search.
        m_was = g_DebugConsole;
        g_DebugConsole = &m_console;
    }
    // Takes the setup down from the running game towards the window: the game ends before its
    // rooms, objects and sprites are freed, and the device shuts down before its window is
    // destroyed.
    void TearDown() override
    {
        g_DebugConsole = m_was;
        Run_SetFrameOverride(nullptr);
        Run_EndGame();
        Room_FreeAll();
        Object_FreeAll();
        Sprite_FreeAll();  // the players' avatars
        GameData_Release();
        g_pLinkRecord = nullptr;
        GR_D3D_Shutdown();
        Window_DestroyAndUnhook(g_WindowHandle);
        Runner_ClearQuit();
    }

    // A runtime error the call raises fails the test with its message.
    static qwl::Value Call(const char* name, std::vector<test_support::BuiltinArg> arguments = {})
    {
        try {
            return test_support::CallBuiltin(name, nullptr, std::move(arguments));
        } catch (OVQWLException& exception) {
            ADD_FAILURE() << name << ": " << OVQWLException_GetMessage(exception);
            // The caught exception owns a value, which the catcher has to release.
            RValue_Release(&exception.value);
            return {};
        }
    }
    // Lets the runtime error escape to the caller, so it belongs inside ErrorOf; Call would catch
    // it first and fail the test.
    static qwl::Value CallRaising(const char* name, std::vector<test_support::BuiltinArg> arguments = {})
    {
        return test_support::CallBuiltin(name, nullptr, std::move(arguments));
    }
    // Gives the message of the runtime error raised by the call, or "" when there is none. Errors
    // are made to throw for the length of the call, and the earlier setting is put back on both
    // paths.
    static std::string ErrorOf(const std::function<void()>& call)
    {
        const bool throwing = g_ErrorsThrow;
        g_ErrorsThrow = true;
        std::string message;
        try {
            call();
        } catch (OVQWLException& exception) {
            message = OVQWLException_GetMessage(exception);
            RValue_Release(&exception.value);
        }
        g_ErrorsThrow = throwing;
        return message;
    }
    // Runs whole frames of the game. A runtime error fails the test and skips the frames that
    // remain, but the test goes on after the call.
    static void Frames(int32_t count)
    {
        try {
            for (int32_t i = 0; i < count; ++i) Run_Frame();
        } catch (OVQWLException& exception) {
            ADD_FAILURE() << OVQWLException_GetMessage(exception);
            RValue_Release(&exception.value);
        }
    }

    OVCLinkRecord m_record{};
    test_support::CapturingConsole m_console;
    tagIConsole* m_was = nullptr;
};

// A sync test simulates each frame twice and compares the results, so steps are doubled while
// draws are not.
TEST_F(RollbackFrame, ASyncTestRunsEachStepTwiceAndDrawsOnceOnItsOwnRandomStream)
{
    Call("rollback_define_player", {OBJ_PLAYER});
    Call("rollback_create_game", {2});
    EXPECT_EQ(g_RollbackGame.sessionType, ROLLBACK_SESSION_SYNC_TEST);
    EXPECT_NE(m_console.text.find("Starting in local synctest mode, all events will fire twice.\n"),
              std::string::npos);
    // These frames let the session start and create its player objects, so the counting below
    // begins from a steady state.
    Frames(3);
    ASSERT_TRUE(g_RollbackGame.running);
    ASSERT_EQ(g_RollbackGame.players.size(), 2u);
    EXPECT_NE(m_console.text.find("Creating 2 player objects in room.\n"), std::string::npos);
    const int32_t steps = g_steps;
    const int32_t draws = g_draws;
    Frames(10);
    // Two players, two runs of each frame and ten frames give 40 steps; drawing happens once per
    // frame and gives 20.
    EXPECT_EQ(g_steps - steps, 2 * 2 * 10) << m_console.text;
    EXPECT_EQ(g_draws - draws, 2 * 10);
    EXPECT_TRUE(g_lockedInStep);
    EXPECT_FALSE(g_lockedInDraw);
    EXPECT_EQ(m_console.text.find("Diff at byte position"), std::string::npos) << m_console.text;
    // The built-in variables read the session.
    if (BuiltinVar_Find("rollback_current_frame") < 0) {
        // The variables are registered here when the table lacks them, so the lookups below do not
        // depend on which tests ran earlier in the process.
        BuiltinVar_Clear();
        BuiltinVar_RegisterInstanceVariables();
        BuiltinVar_RegisterGlobalVariables();
    }
    // Reads a global built-in variable with no instance and no array index. A failed read is
    // reported under the variable's name.
    const auto variable = [](const char* name) {
        qwl::Value out;
        EXPECT_TRUE(BuiltinVar_Get(nullptr, BuiltinVar_Find(name), ARRAY_INDEX_NO_INDEX, out.get())) << name;
        return out;
    };
    EXPECT_EQ(RValue_Kind(variable("rollback_current_frame").get()), VALUE_INT64);
    EXPECT_EQ(variable("rollback_current_frame")->v64, g_RollbackGame.currentFrame);
    EXPECT_EQ(RValue_Kind(variable("rollback_game_running").get()), VALUE_BOOL);
    EXPECT_NE(variable("rollback_game_running")->real, 0.0);
    qwl::Value param = variable("rollback_event_param");
    ASSERT_EQ(RValue_Kind(param.get()), VALUE_OBJECT);
    EXPECT_EQ(OVObjectBase_FindMember(param->obj, "num_players")->real, 2.0);
    EXPECT_STREQ(RValue_GetStringOrEmpty(variable("rollback_api_server").get()), "https://api.quillwork.games");
    // The player objects carry their player's variables.
    CInstance* second = Instance_FindById(g_RollbackGame.players.at(1));
    ASSERT_NE(second, nullptr);
    // Players are numbered from 0, so the second one is "player 1".
    EXPECT_STREQ(RValue_GetStringOrEmpty(OVObjectBase_FindMember(second, "player_name")), "player 1");
    EXPECT_STREQ(RValue_GetStringOrEmpty(OVObjectBase_FindMember(second, "player_type")), "Guest");
}

// Plays the same single-player game twice, with Draw taking random numbers only the second time.
// The values seen by Step must be the same in both runs.
TEST_F(RollbackFrame, RandomNumbersDrawnWhileDrawingLeaveTheSimulationAlone)
{
    std::vector<uint32_t> runs[2];
    for (const bool drawRandom : {false, true}) {
        Call("rollback_define_player", {OBJ_PLAYER});
        Call("rollback_create_game", {1, false});
        g_drawRandom = drawRandom;
        g_stepRandoms.clear();
        Frames(20);
        runs[drawRandom ? 1 : 0] = g_stepRandoms;
        // One more frame is run after leaving, and the session is expected to be gone only then.
        Call("rollback_leave_game");
        Frames(1);  // the reset
        EXPECT_EQ(g_RollbackGame.session, nullptr);
        // The first run's player object must go before the second run makes its own; left in the
        // room it would step too and add numbers to the second list.
        Instance_Destroy(nullptr, nullptr, OBJ_PLAYER, false, true);
        g_RunRoom->RemoveDeadInstances(true);
    }
    // Two empty lists would compare equal, so this makes sure that steps did run.
    EXPECT_FALSE(runs[0].empty());
    EXPECT_EQ(runs[0], runs[1]);
}

// One player alone gives a sync test, and one player with false gives single player. Two players
// with false are refused on this target, and five are out of range.
TEST_F(RollbackFrame, CreateGameArgumentsChooseTheSession)
{
    Call("rollback_create_game", {1});
    EXPECT_EQ(g_RollbackGame.sessionType, ROLLBACK_SESSION_SYNC_TEST);
    // Drops the session so that the next creation starts from none.
    RollbackGame_Clear();
    Call("rollback_create_game", {1, false});
    EXPECT_EQ(g_RollbackGame.sessionType, ROLLBACK_SESSION_SINGLE);
    EXPECT_NE(m_console.text.find("Starting in single player mode.\n"), std::string::npos);
    RollbackGame_Clear();
    EXPECT_EQ(ErrorOf([] { CallRaising("rollback_create_game", {2, false}); }),
              "Multiplayer rollback is only supported in the rendlgx target.");
    // A refused creation must leave no session behind.
    EXPECT_EQ(g_RollbackGame.session, nullptr);
    RollbackGame_Clear();
    EXPECT_EQ(ErrorOf([] { CallRaising("rollback_create_game", {5}); }),
              "rollback_create_game, number of players set to 5 but must be in the range 1 to 4.");
}

// Follows the built-ins through three stages: no session, a session made but not started, and a
// running game.
TEST_F(RollbackFrame, BuiltinsBeforeAndAfterTheGameIsMade)
{
    // Without a session this answers false and raises nothing.
    EXPECT_EQ(RValue_Kind(Call("rollback_sync_on_frame").get()), VALUE_BOOL);
    EXPECT_EQ(Call("rollback_sync_on_frame")->v32, 0);
    EXPECT_EQ(ErrorOf([] { CallRaising("rollback_get_info", {0}); }),
              "Do not read player info before the game has started. Call to rollback_get_info().");
    Call("rollback_define_player", {OBJ_PLAYER});
    Call("rollback_create_game", {2});
    // The same object again is accepted; another one is not.
    EXPECT_EQ(ErrorOf([] { CallRaising("rollback_define_player", {OBJ_PLAYER}); }), "");
    EXPECT_EQ(ErrorOf([] { CallRaising("rollback_define_player", {OBJ_PLAIN}); }),
              "rollback_define_player must be called before rollback_create_game and rollback_join_game.");
    EXPECT_EQ(ErrorOf([] { CallRaising("rollback_use_manual_start"); }),
              "rollback_use_manual_start must be called before rollback_create_game and rollback_join_game.");
    Frames(2);
    ASSERT_TRUE(g_RollbackGame.running);
    // The local player 0 is the "User", and the other player of the sync test is a "Guest".
    for (const auto& [player, name, type] : {std::tuple{0, "player 0", "User"}, std::tuple{1, "player 1", "Guest"}}) {
        qwl::Value info = Call("rollback_get_info", {static_cast<double>(player)});
        ASSERT_EQ(RValue_Kind(info.get()), VALUE_OBJECT);
        EXPECT_STREQ(RValue_GetStringOrEmpty(OVObjectBase_FindMember(info->obj, "player_name")), name);
        EXPECT_STREQ(RValue_GetStringOrEmpty(OVObjectBase_FindMember(info->obj, "player_type")), type);
    }
    // Two players have the ids 0 and 1, so 2 is the first one out of range.
    EXPECT_EQ(ErrorOf([] { CallRaising("rollback_get_info", {2}); }), "Info player_id 2 is out of range.");
    // Each player's avatar is a 64 by 64 sprite of its own.
    const CSprite* avatar = Sprite_Get(g_RollbackGame.definitions.at(0).avatarSprite);
    ASSERT_NE(avatar, nullptr);
    EXPECT_EQ(avatar->width, 64);
    EXPECT_EQ(avatar->height, 64);
    EXPECT_NE(g_RollbackGame.definitions.at(1).avatarSprite, g_RollbackGame.definitions.at(0).avatarSprite);
    EXPECT_TRUE(Rollback_GetListener()->PlayersReady());
    // Without a definition a sync-test player is named by number.
    g_RollbackGame.definitions.erase(1);
    CLayer* layer = Room_GetLayerByName(g_RunRoom, "Instances");
    // Called directly, outside a frame. The new instance takes over the entry of player 1, which
    // is read back below.
    Rollback_CreatePlayerObject(layer, 1);
    CInstance* made = Instance_FindById(g_RollbackGame.players.at(1));
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(RValue_GetStringOrEmpty(OVObjectBase_FindMember(made, "player_name")), "local player 1");
}

// Follows preferences from text to stored bytes and back, then shows where an encoding that is too
// long is refused: not when it becomes the default, but when a session has to take it.
TEST_F(RollbackFrame, PreferencesRoundTripAndLongOnesAreRefusedWhenSent)
{
    Call("rollback_use_player_prefs");
    RValue text;
    RValue_InitString(&text, "blue");
    Call("rollback_set_player_prefs", {text});
    // The stored preferences are an encoding of their own, so the text can be released before they
    // are decoded.
    RValue_Release(&text);
    ASSERT_EQ(g_RollbackGame.defaultPrefs.set, 1);
    RValue decoded;
    Rollback_DecodePrefs(g_RollbackGame.defaultPrefs.bytes, g_RollbackGame.defaultPrefs.size, &decoded);
    EXPECT_STREQ(RValue_GetStringOrEmpty(&decoded), "blue");
    RValue_Release(&decoded);

    // Without a session a long encoding becomes the default as it is; the
    // session refuses it when the game is made.
    const std::string longText(900, 'x');
    RValue tooLong;
    RValue_InitString(&tooLong, longText.c_str());
    EXPECT_EQ(ErrorOf([&] { CallRaising("rollback_set_player_prefs", {tooLong}); }), "");
    // Four bytes come before the text, and the 900 characters are followed by a terminating zero:
    // 4 + 901 = 905.
    EXPECT_EQ(g_RollbackGame.defaultPrefs.size, 4u + 901u);
    // Bytes over the limit decode to undefined, not to a shortened text.
    Rollback_DecodePrefs(g_RollbackGame.defaultPrefs.bytes, g_RollbackGame.defaultPrefs.size, &decoded);
    EXPECT_EQ(RValue_Kind(&decoded), VALUE_UNDEFINED);
    EXPECT_EQ(ErrorOf([] { CallRaising("rollback_create_game", {1, false}); }),
              "rollback_create_game failed to set the default player preferences.");

    // With a session the refusal is the setter's own.
    RValue_InitString(&text, "red");
    // The short text is accepted, which shows that the next refusal comes from the length alone.
    EXPECT_EQ(ErrorOf([&] { CallRaising("rollback_set_player_prefs", {text}); }), "");
    EXPECT_EQ(ErrorOf([&] { CallRaising("rollback_set_player_prefs", {tooLong}); }),
              "rollback_set_player_prefs failed to set the preferences.");
    RValue_Release(&text);
    RValue_Release(&tooLong);
}

// Covers three separate things: the progress message of an event, the warnings about persistent
// instances, and the lookup of launch values.
TEST_F(RollbackFrame, EventsWithoutATotalAndLaunchValuesByPrefix)
{
    RollbackEvent event;
    event.code = 1001;
    event.a = 3;
    event.b = 1;  // count 1, total 0
    // With a total of 0 there is no ratio to work out, and the progress is reported as 0%.
    EXPECT_TRUE(Rollback_OnEvent(&event));
    EXPECT_NE(m_console.text.find("Synchronizing with player 3, progress: 0%\n"), std::string::npos);
    EXPECT_EQ(g_RollbackGame.eventId, 1001);

    // A persistent managed instance holding a reference to an instance that is not here warns once per variable.
    CInstance* keeper = g_RunRoom->CreateInstanceAtDepth(0, 0, 0, OBJ_PLAYER);
    keeper->m_Instflags |= INSTANCE_PERSISTENT;
    RValue elsewhere;
    // No instance in the game has the id 999999, so the reference cannot be resolved.
    RValue_InitRefTyped(&elsewhere, REFTYPE_INSTANCE, 999999);
    OVObjectBase_SetMemberValue(keeper, "target", &elsewhere, 0);
    OVObjectBase_SetMemberValue(keeper, "again", &elsewhere, 0);
    // Emptied so that the searches below see just the output of this check.
    m_console.text.clear();
    Rollback_CheckPersistentReferences();
    for (const char* name : {"target", "again"}) {
        const std::string line = std::string("Warning! Object referenced in variable '") + name +
                                 "' does not exist in the current room.";
        const size_t at = m_console.text.find(line);
        EXPECT_NE(at, std::string::npos) << name;
        // The second search starts one character after the first hit, so a repeated warning would
        // be found.
        EXPECT_EQ(m_console.text.find(line, at + 1), std::string::npos) << name;
    }
    keeper->m_Instflags &= ~INSTANCE_PERSISTENT;  // not carried into the next test's game

    // The key may go on before its '='; a bare key is passed over.
    const auto arguments = [](const char* line) {
        // Arguments are kept between calls, so the former line's must go before a new line is
        // split. Each call returns the position where the next token search begins, until the line
        // is used up.
        Runner_ClearArguments();
        const auto length = static_cast<int32_t>(std::strlen(line));
        std::vector<char> token(COMMAND_LINE_TOKEN_CAPACITY);
        for (int32_t position = 0; position < length;)
            position = Runner_NextCommandLineToken(position, line, token.data());
    };
    arguments("game api_env api_envx=example.test");
    // The bare "api_env" has no value and is skipped; "api_envx=example.test" begins with the key,
    // so the text after its '=' is the answer.
    EXPECT_EQ(Rollback_GetLaunchValue("api_env"), "example.test");
    arguments("game api_env");
    EXPECT_EQ(Rollback_GetLaunchValue("api_env"), "");
    Runner_ClearArguments();
}

// Holds a key for 200 of 600 frames and checks that the local player moves in that time and at no
// other.
TEST_F(RollbackFrame, ASyncTestGameRunsSixHundredFramesFollowingTheKeys)
{
    g_followInput = true;
    // SetUp does not reset this flag and Step can only turn it off, so it is set here.
    g_inputStructsPlain = true;
    Call("rollback_define_player", {OBJ_PLAYER});
    Call("rollback_create_game", {2});
    Frames(2);
    ASSERT_TRUE(g_RollbackGame.running);
    CInstance* local = Instance_FindById(g_RollbackGame.players.at(0));
    ASSERT_NE(local, nullptr);
    const float start = local->i_x;
    Frames(98);
    // No key was down during the first 98 frames, so the player has not moved.
    EXPECT_EQ(local->i_x, start);
    IO_KeyDownEvent('D', 0, false);
    Frames(200);
    IO_KeyUpEvent('D', 0);
    // Two more frames let the last held input work through before the distance is measured.
    Frames(2);
    const float moved = local->i_x - start;
    // 200 held frames at one unit each give about 200, with two either way for when the press and
    // release take effect. The second run of a frame adds nothing, because it starts again from
    // the saved state.
    EXPECT_GE(moved, 198.0f);
    EXPECT_LE(moved, 202.0f);
    Frames(298);
    EXPECT_EQ(local->i_x - start, moved);
    // 2 + 98 + 200 + 2 + 298 = 600.
    EXPECT_EQ(g_RollbackGame.currentFrame, 600);  // every frame simulated one
    EXPECT_TRUE(g_inputStructsPlain);
    // Every replayed frame matched its first run.
    EXPECT_EQ(m_console.text.find("Diff at byte position"), std::string::npos);
}

// Loading a state has to change the room when the state names another one. The state is saved in
// room 0 and its room number is then overwritten.
TEST_F(RollbackFrame, AStateOfAnotherRoomLoadedWithoutAnInstanceListSwitchesToIt)
{
    std::vector<uint8_t> state;
    std::vector<uint32_t> ids;
    int32_t instanceBytes = 0, instanceCount = 0;
    ASSERT_TRUE(RollbackGame_SaveState(&state, &ids, &instanceBytes, &instanceCount));
    // rm_play has no instances and no session has made players, so the state holds none.
    EXPECT_EQ(instanceCount, 0);
    ASSERT_EQ(g_CurrentRoomIndex, 0);
    // The same state as saved in the second room: its room word follows the u64 frame.
    const int32_t otherRoom = 1;
    std::memcpy(state.data() + sizeof(uint64_t), &otherRoom, sizeof otherRoom);
    // A null list with a count of 0 is accepted and means that no instance ids are given.
    ASSERT_TRUE(RollbackGame_LoadState(state.data(), state.size(), nullptr, 0));
    EXPECT_EQ(g_CurrentRoomIndex, 1);
    // The state holds no managed instance, so the room's own managed one goes
    // and its plain one stays.
    EXPECT_EQ(Instance_FindById(100010), nullptr);
    EXPECT_NE(Instance_FindById(100011), nullptr);
}

// A state with an unknown room must be refused before anything changes.
TEST_F(RollbackFrame, AStateOfARoomTheGameDoesNotHaveIsRefusedLeavingTheRoom)
{
    std::vector<uint8_t> state;
    std::vector<uint32_t> ids;
    int32_t instanceBytes = 0, instanceCount = 0;
    ASSERT_TRUE(RollbackGame_SaveState(&state, &ids, &instanceBytes, &instanceCount));
    // The game has rooms 0 and 1, so 2 is the first index past the end and 7 lies well beyond it.
    for (const int32_t room : {2, 7}) {
        std::memcpy(state.data() + sizeof(uint64_t), &room, sizeof room);
        EXPECT_FALSE(RollbackGame_LoadState(state.data(), state.size(), nullptr, 0)) << room;
        EXPECT_EQ(g_CurrentRoomIndex, 0) << room;
        // The refused load must not have made a room under that index either.
        EXPECT_EQ(Room_GetLive(room), nullptr) << room;
    }
}

}  // namespace rollback_frame_test
