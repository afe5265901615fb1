// Saved games: game_save and game_load through the built-in table, the load
// that waits for the next frame start, and the checks that refuse a saved
// state before it changes anything.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "runner/buffers/buffer.h"
#include "runner/buffers/buffer_table.h"
#include "runner/compiled_code/compiled_code.h"
#include "runner/core/array/array_access.h"
#include "runner/core/object/object_cells.h"
#include "runner/core/variable_names.h"
#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/core/error/error_exception.h"
#include "runner/core/error/error_settings.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/run_flags.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/value.h"
#include "runner/gamedata/game_data.h"
#include "runner/gamestate/game_state.h"
#include "runner/gfx/draw_state.h"
#include "runner/instance/instance.h"
#include "runner/instance/instance_world.h"
#include "runner/instance/object/object_def.h"
#include "runner/instance/object/object_event_lists.h"
#include "runner/room/camera/camera.h"
#include "runner/room/camera/camera_manager.h"
#include "runner/room/room.h"
#include "runner/room/room_table.h"
#include "runner/room/variables/global_variables.h"
#include "runner/script/builtin_table.h"
#include "runner/shell/game_data_load.h"
#include "runner/shell/room_switch.h"
#include "runner/storage/load_save.h"
#include "tests/storage/storage_fixture.h"
#include "tests/support/capturing_console.h"
#include "tests/support/release_game.h"
#include "tests/support/writer_game.h"
#include "tools/gamedata/game_description.h"

namespace game_state_test {

enum Object : int32_t { OBJ_A, OBJ_KEEP };
enum Room : int32_t { RM_ONE, RM_TWO, RM_PHYSICS };

gamedata::RoomInstanceDescription Placed(int32_t object, int32_t id)
{
    gamedata::RoomInstanceDescription placed;
    placed.objectIndex = object;
    placed.id = id;
    return placed;
}

// Two rooms with instances, the first persistent, and an object whose
// instances are persistent; a third room has a physics world.
gamedata::GameDescription TwoRoomGame()
{
    gamedata::GameDescription game;
    game.header.gameName = "Corvellan";
    gamedata::ObjectDescription plain;
    plain.name = "obj_a";
    gamedata::ObjectDescription keep;
    keep.name = "obj_keep";
    keep.persistent = true;
    game.objects = {plain, keep};
    gamedata::RoomDescription one;
    one.name = "rm_one";
    one.caption = "First";
    one.persistent = true;
    one.instances = {Placed(OBJ_A, 100001), Placed(OBJ_KEEP, 100002)};
    gamedata::RoomDescription two;
    two.name = "rm_two";
    two.instances = {Placed(OBJ_A, 100010), Placed(OBJ_A, 100011)};
    gamedata::RoomDescription physics;
    physics.name = "rm_physics";
    physics.physicsWorld = true;
    game.rooms = {one, two, physics};
    game.header.roomOrder = {RM_ONE, RM_TWO, RM_PHYSICS};
    game.header.lastInstanceId = 100100;
    return game;
}

// The game running in rm_two, rm_one kept live beside it (it is persistent),
// the persistent instance carried over; the debug console captured.
class SavedGames : public test_support::StorageTest {
protected:
    void SetUp() override
    {
        StorageTest::SetUp();
        ErrorSettings_SetHeadless(true);
        ASSERT_TRUE(test_support::LoadWriterGame(TwoRoomGame()));
        Object_BuildEventLists();
        Instance_SetLastId(g_GameHeader.lastInstanceId);
        g_NewRoomCode = -1;
        g_GameRunning = true;
        Run_StartGame();
        Run_SwitchRoom(RM_TWO);
        m_savedConsole = g_DebugConsole;
        g_DebugConsole = &m_console;
    }

    void TearDown() override
    {
        g_DebugConsole = m_savedConsole;
        g_DrawSwitches.drawEvents = true;
        GameState_Reset();
        Buffer_FreeAll();
        Run_EndGame();
        Run_FreeInstanceTable();
        Room_FreeAll();
        test_support::ReleaseGame();
        Builtin_FreeTable();
        StorageTest::TearDown();
    }

    static qwl::Value Call(const char* name, std::vector<test_support::BuiltinArg> arguments)
    {
        return test_support::CallBuiltin(name, nullptr, std::move(arguments));
    }
    static qwl::Value Text(const char* text)
    {
        qwl::Value value;
        RValue_InitString(value.get(), text);
        return value;
    }
    // What the caption variables' setters keep: a counted string record.
    static void SetCaption(RefString** slot, const char* text)
    {
        RValue value;
        RValue_InitString(&value, text);
        ++value.str->m_refCount;
        if (*slot != nullptr) (*slot)->Release();
        *slot = value.str;
        RValue_Release(&value);
    }
    static std::string Caption(const RefString* caption) { return caption != nullptr ? caption->Text() : ""; }
    static std::vector<int32_t> ActiveIds(const CRoom* room)
    {
        std::vector<int32_t> ids;
        for (CInstance* instance = room->m_Active.first; instance != nullptr; instance = instance->m_pNext)
            ids.push_back(instance->i_id);
        return ids;
    }
    static std::vector<uint8_t> Bytes(int32_t index)
    {
        IBuffer* buffer = Buffer_Get(index);
        return std::vector<uint8_t>(buffer->Data(), buffer->Data() + buffer->UsedSize());
    }

    test_support::CapturingConsole m_console;
    tagIConsole* m_savedConsole = nullptr;
};

TEST_F(SavedGames, ALoadRestoresTheGameAtTheNextFrameStartNotInTheCallingEvent)
{
    g_Score = 120;
    g_Lives = 3;
    g_Health = 55.5;
    g_GameHeader.gameId = 4711;
    Call("draw_enable_drawevent", {0.0});
    Call("game_save", {Text("slot1.sav")});
    EXPECT_TRUE(LoadSave_SaveFileExists("slot1.sav"));
    EXPECT_EQ(ActiveIds(g_RunRoom), (std::vector<int32_t>{100002, 100010, 100011}));

    // The game moves on: other values, captions and room.
    g_Score = 1;
    g_Lives = 0;
    g_Health = 9.0;
    g_GameHeader.gameId = 99;
    Call("draw_enable_drawevent", {1.0});
    Run_SwitchRoom(RM_ONE);
    ASSERT_EQ(g_CurrentRoomIndex, RM_ONE);

    Call("game_load", {Text("slot1.sav")});
    // Queued only: the calling event still sees the running game.
    EXPECT_EQ(g_Score, 1);
    EXPECT_EQ(g_CurrentRoomIndex, RM_ONE);
    // A second load in the same frame is ignored; the first one applies.
    Call("game_load", {Text("slot1.sav")});
    EXPECT_NE(m_console.text.find("WARNING: Load game being ignored due to load game already queued\n"),
              std::string::npos);

    ASSERT_TRUE(GameState_ApplyPendingLoad());
    EXPECT_EQ(g_Score, 120);
    EXPECT_EQ(g_Lives, 3);
    EXPECT_DOUBLE_EQ(g_Health, 55.5);
    EXPECT_EQ(g_GameHeader.gameId, 4711u);
    EXPECT_FALSE(g_DrawSwitches.drawEvents) << "the room is drawn again only when the game says so";
    EXPECT_EQ(g_CurrentRoomIndex, RM_TWO);
    ASSERT_NE(g_RunRoom, nullptr);
    EXPECT_EQ(static_cast<CRoom*>(g_RunRoom), Room_GetLive(RM_TWO));
    EXPECT_EQ(ActiveIds(g_RunRoom), (std::vector<int32_t>{100002, 100010, 100011}));
    EXPECT_NE(Instance_FindById(100010), nullptr);
    // The persistent room comes back too, its instances out of the id table.
    ASSERT_NE(Room_GetLive(RM_ONE), nullptr);
    EXPECT_EQ(ActiveIds(Room_GetLive(RM_ONE)), (std::vector<int32_t>{100001}));
    EXPECT_EQ(Instance_FindById(100001), nullptr);
    // Nothing is left queued.
    EXPECT_FALSE(GameState_ApplyPendingLoad());
}

TEST_F(SavedGames, CaptionsTravelAndASavedStateSavesAgainToTheSameBytes)
{
    SetCaption(&g_CaptionScore, "Points");
    SetCaption(&g_CaptionLives, "Ships");
    const int32_t first = Buffer_Create(64, BUFFER_GROW, 1);
    const int32_t second = Buffer_Create(64, BUFFER_GROW, 1);
    ASSERT_TRUE(RValue_ToBool(Call("game_save_buffer", {static_cast<double>(first)}).get()));
    SetCaption(&g_CaptionScore, "changed");
    SetCaption(&g_CaptionLives, "changed");
    ASSERT_TRUE(RValue_ToBool(Call("game_load_buffer", {static_cast<double>(first)}).get()));
    ASSERT_TRUE(GameState_ApplyPendingLoad());
    EXPECT_EQ(Caption(g_CaptionScore), "Points");
    EXPECT_EQ(Caption(g_CaptionLives), "Ships");
    // The caller's buffer stays the caller's.
    ASSERT_NE(Buffer_Get(first), nullptr);
    ASSERT_TRUE(RValue_ToBool(Call("game_save_buffer", {static_cast<double>(second)}).get()));
    EXPECT_EQ(Bytes(first), Bytes(second));
}

TEST_F(SavedGames, ALoadedInstanceTakesItsObjectsVisibleAndSolidSettings)
{
    CInstance* saved = Instance_FindById(100010);
    ASSERT_NE(saved, nullptr);
    saved->m_Instflags = (saved->m_Instflags & ~INSTANCE_VISIBLE) | INSTANCE_SOLID;
    Call("game_save", {Text("flags.sav")});
    Call("game_load", {Text("flags.sav")});
    ASSERT_TRUE(GameState_ApplyPendingLoad());
    const CInstance* loaded = Instance_FindById(100010);
    ASSERT_NE(loaded, nullptr);
    EXPECT_NE(loaded->m_Instflags & INSTANCE_VISIBLE, 0u);
    EXPECT_EQ(loaded->m_Instflags & INSTANCE_SOLID, 0u);
}

// A deactivated instance comes back as it was left: on its layer and
// known by its id, so activating it by id brings it back to the game.
TEST_F(SavedGames, ADeactivatedInstanceIsLoadedOnItsLayerAndActivatedByItsId)
{
    Call("instance_deactivate_object", {100011.0});
    g_RunRoom->UpdateActiveLists();
    ASSERT_EQ(ActiveIds(g_RunRoom), (std::vector<int32_t>{100002, 100010}));
    Call("game_save", {Text("asleep.sav")});
    Call("game_load", {Text("asleep.sav")});
    ASSERT_TRUE(GameState_ApplyPendingLoad());

    const CInstance* loaded = g_RunRoom->m_Deactive.first;
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->i_id, 100011);
    EXPECT_NE(loaded->m_Instflags & INSTANCE_ON_LAYER, 0u);
    Call("instance_activate_object", {100011.0});
    g_RunRoom->UpdateActiveLists();
    EXPECT_EQ(ActiveIds(g_RunRoom), (std::vector<int32_t>{100002, 100010, 100011}));
    EXPECT_NE(loaded->m_Instflags & INSTANCE_ON_LAYER, 0u);
}

TEST_F(SavedGames, LoadsThatCannotBeQueuedWarnAndChangeNothing)
{
    Call("game_load", {Text("missing.sav")});
    EXPECT_NE(m_console.text.find("WARNING: Game load failed, missing.sav not found\n"), std::string::npos);
    EXPECT_FALSE(RValue_ToBool(Call("game_load_buffer", {42}).get()));
    EXPECT_NE(m_console.text.find("WARNING: No buffer available for 42\n"), std::string::npos);
    EXPECT_FALSE(RValue_ToBool(Call("game_save_buffer", {42}).get()));
    EXPECT_FALSE(GameState_ApplyPendingLoad());
}

TEST_F(SavedGames, ADeletedBufferIsLookedUpAtFrameStartAndLoadsNothing)
{
    const int32_t index = Buffer_Create(64, BUFFER_GROW, 1);
    ASSERT_TRUE(RValue_ToBool(Call("game_save_buffer", {static_cast<double>(index)}).get()));
    g_Score = 77;
    ASSERT_TRUE(RValue_ToBool(Call("game_load_buffer", {static_cast<double>(index)}).get()));
    Buffer_Free(index);
    EXPECT_FALSE(GameState_ApplyPendingLoad());
    EXPECT_EQ(g_Score, 77);
    EXPECT_NE(m_console.text.find("WARNING: No buffer available for " + std::to_string(index)), std::string::npos);
}

// Each broken state is refused whole: the score, the globals and the rooms
// of the running game stay as they were.
TEST_F(SavedGames, ABrokenSavedStateLoadsNothing)
{
    const int32_t index = Buffer_Create(64, BUFFER_GROW, 1);
    ASSERT_TRUE(RValue_ToBool(Call("game_save_buffer", {static_cast<double>(index)}).get()));
    const std::vector<uint8_t> good = Bytes(index);
    // The global record: version, game id, room, room code, transition, score.
    constexpr size_t kVersion = 0;
    constexpr size_t kRoom = 8;
    constexpr size_t kRoomCode = 12;
    // The keys' block closes the state: s32 852, the count, 44 bytes a key.
    const size_t keys = [&] {
        for (size_t count = 0; count <= 128 && 8 + 44 * count <= good.size(); ++count) {
            const size_t at = good.size() - 8 - 44 * count;
            int32_t words[2];
            std::memcpy(words, good.data() + at, sizeof words);
            if (words[0] == 852 && words[1] == static_cast<int32_t>(count)) return at;
        }
        return size_t{0};
    }();
    ASSERT_GT(keys, 0u);
    // Only the globals' reader has a word for what it refuses.
    struct Case {
        const char* what;
        size_t offset;
        int32_t value;
        bool truncate;
        const char* console;
    };
    const Case cases[] = {{"version 851", kVersion, 851, false, ""},
                          {"a room past the saved rooms", kRoom, 7, false, ""},
                          {"a room change to a room the game does not have", kRoomCode, Room_Count(), false, ""},
                          {"a room change to no code", kRoomCode, -16776961, false, ""},
                          {"cut inside the global record", 20, 0, true, ""},
                          {"keys version 851", keys, 851, false, ""},
                          {"129 keys", keys + 4, 129, false, ""},
                          {"cut inside the rooms", keys - 4, 0, true, ""}};
    CRoom* running = g_RunRoom;
    for (const Case& broken : cases) {
        std::vector<uint8_t> bytes = good;
        if (broken.truncate)
            bytes.resize(broken.offset);
        else
            std::memcpy(bytes.data() + broken.offset, &broken.value, 4);
        const int32_t copy = Buffer_Create(static_cast<int32_t>(bytes.size()), BUFFER_GROW, 1);
        Buffer_Get(copy)->WriteArray(BUFFER_U8, bytes.data(), static_cast<int32_t>(bytes.size()));
        g_Score = 5;
        ASSERT_TRUE(RValue_ToBool(Call("game_load_buffer", {static_cast<double>(copy)}).get())) << broken.what;
        g_Score = 6;
        m_console.text.clear();
        EXPECT_FALSE(GameState_ApplyPendingLoad()) << broken.what;
        EXPECT_EQ(m_console.text, broken.console) << broken.what;
        EXPECT_EQ(g_Score, 6) << broken.what;
        EXPECT_EQ(static_cast<CRoom*>(g_RunRoom), running) << broken.what;
        EXPECT_EQ(ActiveIds(g_RunRoom), (std::vector<int32_t>{100002, 100010, 100011})) << broken.what;
        Buffer_Free(copy);
    }
}

// A saved game holding another number of globals than the game raises the
// format error when the load applies, before anything changes; the buffer
// the load made goes with it, so the next load is queued.
TEST_F(SavedGames, AnotherGlobalCountRaisesTheFormatErrorAndChangesNothing)
{
    Call("game_save", {Text("globals.sav")});
    Variable_GlobalIdByName("sg_named_after_the_save");
    Call("game_load", {Text("globals.sav")});
    g_Score = 6;
    const bool threw = g_ErrorsThrow;
    g_ErrorsThrow = true;
    std::string raised;
    try {
        GameState_ApplyPendingLoad();
    } catch (OVQWLException& exception) {
        raised = OVQWLException_GetMessage(exception);
        RValue_Release(&exception.value);
    }
    g_ErrorsThrow = threw;
    EXPECT_EQ(raised, "Save game format has changed");
    EXPECT_EQ(g_Score, 6);
    EXPECT_EQ(ActiveIds(g_RunRoom), (std::vector<int32_t>{100002, 100010, 100011}));
    m_console.text.clear();
    Call("game_load", {Text("globals.sav")});
    EXPECT_EQ(m_console.text, "");
}

// An array's element count is checked against what the saved state still
// holds before anything is allocated for it: a count of 2^31 - 1 refuses
// the load instead of asking for 32 GiB.
TEST_F(SavedGames, AnArrayCountTheStateCannotHoldRefusesTheLoad)
{
    CInstance* instance = g_RunRoom->m_Active.first;
    ASSERT_NE(instance, nullptr);
    RValue* cell = VariableCell_GetOrCreate(instance, VARIABLE_ID_NAMED_BASE);
    Array_ReplaceWithNew(cell, instance);
    Array_GrowToInclude(cell->arr, 0);
    RValue_InitReal(RefArray_Element(cell->arr, 0), 12345.5);
    const int32_t index = Buffer_Create(64, BUFFER_GROW, 1);
    ASSERT_TRUE(RValue_ToBool(Call("game_save_buffer", {static_cast<double>(index)}).get()));
    std::vector<uint8_t> bytes = Bytes(index);
    // The array's record: kind 2, count 1, then the real's kind and value.
    std::vector<uint8_t> record(20, 0);
    record[0] = VALUE_ARRAY;
    record[4] = 1;
    const double element = 12345.5;
    std::memcpy(record.data() + 12, &element, sizeof element);
    const auto found = std::search(bytes.begin(), bytes.end(), record.begin(), record.end());
    ASSERT_NE(found, bytes.end());
    const int32_t huge = INT32_MAX;
    std::memcpy(&*found + 4, &huge, 4);
    IBuffer* buffer = Buffer_Get(index);
    buffer->Seek(0, 0);
    buffer->WriteArray(BUFFER_U8, bytes.data(), static_cast<int32_t>(bytes.size()));

    g_Score = 6;
    ASSERT_TRUE(RValue_ToBool(Call("game_load_buffer", {static_cast<double>(index)}).get()));
    EXPECT_FALSE(GameState_ApplyPendingLoad());
    EXPECT_NE(m_console.text.find("Saved array holds a count of 2147483647 that does not fit\n"), std::string::npos);
    EXPECT_EQ(g_Score, 6);
    EXPECT_EQ(ActiveIds(g_RunRoom), (std::vector<int32_t>{100002, 100010, 100011}));
}

// A camera's saved id must name a slot of the saved table: one near the top
// of the range, one far beyond the table or one below -1 refuses the load
// before the running cameras are touched.
TEST_F(SavedGames, ASavedCameraIdOutsideItsTableRefusesTheLoad)
{
    CCamera* camera = g_CameraManager.CreateCamera();
    const int32_t id = camera->GetId();
    constexpr float kMarkX = 12345.5f;
    camera->SetViewX(kMarkX);
    const int32_t index = Buffer_Create(64, BUFFER_GROW, 1);
    ASSERT_TRUE(RValue_ToBool(Call("game_save_buffer", {static_cast<double>(index)}).get()));
    const std::vector<uint8_t> good = Bytes(index);
    // The record: the id, six 16-float matrices, then the view's x.
    uint8_t mark[4];
    std::memcpy(mark, &kMarkX, 4);
    const auto found = std::search(good.begin(), good.end(), std::begin(mark), std::end(mark));
    ASSERT_NE(found, good.end());
    const size_t idAt = static_cast<size_t>(found - good.begin()) - 4 - 6 * 16 * 4;
    int32_t savedId = 0;
    std::memcpy(&savedId, good.data() + idAt, 4);
    ASSERT_EQ(savedId, id);
    const int32_t capacity = g_CameraManager.Capacity();

    for (const int32_t broken : {INT32_MAX, 1000000, -5}) {
        std::vector<uint8_t> bytes = good;
        std::memcpy(bytes.data() + idAt, &broken, 4);
        IBuffer* buffer = Buffer_Get(index);
        buffer->Seek(0, 0);
        buffer->WriteArray(BUFFER_U8, bytes.data(), static_cast<int32_t>(bytes.size()));
        g_Score = 6;
        m_console.text.clear();
        ASSERT_TRUE(RValue_ToBool(Call("game_load_buffer", {static_cast<double>(index)}).get())) << broken;
        EXPECT_FALSE(GameState_ApplyPendingLoad()) << broken;
        EXPECT_EQ(m_console.text, "") << broken;
        EXPECT_EQ(g_Score, 6) << broken;
        EXPECT_EQ(g_CameraManager.GetCamera(id), camera) << broken;
        EXPECT_EQ(g_CameraManager.Capacity(), capacity) << broken;
    }
}

TEST_F(SavedGames, ARoomWithAPhysicsWorldIsNotSaved)
{
    Run_SwitchRoom(RM_PHYSICS);
    ASSERT_NE(g_RunRoom->m_pPhysicsWorld, nullptr);
    EXPECT_FALSE(GameState_SaveFile("physics.sav"));
    EXPECT_FALSE(LoadSave_SaveFileExists("physics.sav"));
}

}  // namespace game_state_test
