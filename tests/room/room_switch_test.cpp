#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runner/assets/sprite.h"
#include "runner/compiled_code/compiled_code.h"
#include "runner/core/error/error.h"
#include "runner/core/error/error_context.h"
#include "runner/core/error/error_settings.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/run_flags.h"
#include "runner/debug/debugger_link.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/value_stream.h"
#include "runner/gamedata/game_data.h"
#include "runner/instance/events/event_types.h"
#include "runner/instance/instance.h"
#include "runner/instance/instance_commands.h"
#include "runner/instance/instance_world.h"
#include "runner/instance/object/object_def.h"
#include "runner/instance/object/object_event_lists.h"
#include "runner/room/room.h"
#include "runner/room/room_saved.h"
#include "runner/room/room_table.h"
#include "runner/room/variables/global_variables.h"
#include "runner/room/variables/instance_variables.h"
#include "runner/script/builtin_table.h"
#include "runner/script/builtin_variables.h"
#include "runner/script/link_record.h"
#include "runner/shell/frame.h"
#include "runner/shell/game_data_load.h"
#include "runner/shell/game_link.h"
#include "runner/shell/room_switch.h"
#include "tests/support/capturing_console.h"
#include "tests/support/release_game.h"
#include "tests/support/runner_fixture.h"
#include "tests/support/writer_game.h"
#include "tools/gamedata/game_description.h"

namespace {

enum SwitchObject : int32_t { OBJ_A, OBJ_PERSISTENT, OBJ_KILLER, OBJ_SELF_KILLER, SWITCH_OBJECT_COUNT };
enum SwitchRoom : int32_t { RM_START, RM_KEEP, RM_EMPTY, RM_KILLER, RM_FAILING, RM_SELF_KILLER };

std::vector<std::string> g_switchLog;
int32_t g_gotoOnCreate = -1;  // a room the next Create asks for
int32_t g_codeEventObject = -99;  // event_object as the last instance creation code saw it

const char* const kTags[] = {"PreCreate", "Create",  "GameStart", "RoomStart", "RoomEnd",
                             "GameEnd",   "CleanUp", "precode",   "code",      "roomcode"};

template <int Tag>
void SwitchRecord(CInstance* self, CInstance*)
{
    // The room's creation code runs on a throwaway instance: the room names it.
    const int32_t who = Tag == 9 ? g_CurrentRoomIndex : self->i_id;
    g_switchLog.push_back(std::string(kTags[Tag]) + " " + std::to_string(who));
    if (Tag == 8) g_codeEventObject = g_CurrentEvent.object;
    if (Tag == 1 && g_gotoOnCreate >= 0) {
        g_NewRoomCode = g_gotoOnCreate;
        g_gotoOnCreate = -1;
    }
}

// obj_killer, Create: instance_destroy(100021)
void SwitchKill(CInstance* self, CInstance* other)
{
    g_switchLog.push_back("kill " + std::to_string(self->i_id));
    Instance_Destroy(self, other, 100021, true, false);
}

// obj_self_killer, PreCreate: instance_destroy()
void SwitchKillSelf(CInstance* self, CInstance* other)
{
    g_switchLog.push_back("kill " + std::to_string(self->i_id));
    Instance_Destroy(self, other, self->i_id, true, false);
}

// rm_failing's creation code: an error.
void SwitchFail(CInstance*, CInstance*) { Error_Show("the room code failed"); }

OVCVarRow g_switchIdRow{"", -1};
OVCVarRow* g_switchNoRows[] = {nullptr};
OVCScriptRow g_switchScripts[] = {
    {"qwl_PreCreate", reinterpret_cast<void*>(SwitchRecord<0>), &g_switchIdRow},
    {"qwl_Create", reinterpret_cast<void*>(SwitchRecord<1>), &g_switchIdRow},
    {"qwl_GameStart", reinterpret_cast<void*>(SwitchRecord<2>), &g_switchIdRow},
    {"qwl_RoomStart", reinterpret_cast<void*>(SwitchRecord<3>), &g_switchIdRow},
    {"qwl_RoomEnd", reinterpret_cast<void*>(SwitchRecord<4>), &g_switchIdRow},
    {"qwl_GameEnd", reinterpret_cast<void*>(SwitchRecord<5>), &g_switchIdRow},
    {"qwl_CleanUp", reinterpret_cast<void*>(SwitchRecord<6>), &g_switchIdRow},
    {"qwl_precode", reinterpret_cast<void*>(SwitchRecord<7>), &g_switchIdRow},
    {"qwl_code", reinterpret_cast<void*>(SwitchRecord<8>), &g_switchIdRow},
    {"qwl_roomcode", reinterpret_cast<void*>(SwitchRecord<9>), &g_switchIdRow},
    {"qwl_kill", reinterpret_cast<void*>(SwitchKill), &g_switchIdRow},
    {"qwl_fail", reinterpret_cast<void*>(SwitchFail), &g_switchIdRow},
    {"qwl_kill_self", reinterpret_cast<void*>(SwitchKillSelf), &g_switchIdRow},
};

void SwitchLink(OVCLinkRecord* record)
{
    record->scriptCount = static_cast<int32_t>(std::size(g_switchScripts));
    record->scripts = g_switchScripts;
    record->varNames = g_switchNoRows;
    record->builtinRefs = g_switchNoRows;
}

gamedata::RoomInstanceDescription Placed(int32_t object, int32_t id, int32_t code = -1, int32_t preCode = -1)
{
    gamedata::RoomInstanceDescription placed;
    placed.objectIndex = object;
    placed.id = id;
    placed.creationCode = code;
    placed.preCreationCode = preCode;
    return placed;
}

gamedata::GameDescription SwitchGame()
{
    gamedata::GameDescription game;
    for (const OVCScriptRow& row : g_switchScripts) game.codeEntries.push_back(row.name);
    gamedata::ObjectDescription recorded;
    recorded.events = {{EVENT_PRE_CREATE, 0, 0},
                       {EVENT_CREATE, 0, 1},
                       {EVENT_OTHER, EVENT_OTHER_GAME_START, 2},
                       {EVENT_OTHER, EVENT_OTHER_ROOM_START, 3},
                       {EVENT_OTHER, EVENT_OTHER_ROOM_END, 4},
                       {EVENT_OTHER, EVENT_OTHER_GAME_END, 5},
                       {EVENT_CLEAN_UP, 0, 6}};
    recorded.name = "obj_a";
    gamedata::ObjectDescription persistent = recorded;
    persistent.name = "obj_persistent";
    persistent.persistent = true;
    gamedata::ObjectDescription killer;
    killer.name = "obj_killer";
    killer.events = {{EVENT_CREATE, 0, 10}};
    gamedata::ObjectDescription selfKiller;
    selfKiller.name = "obj_self_killer";
    selfKiller.events = {{EVENT_PRE_CREATE, 0, 12}, {EVENT_CREATE, 0, 1}, {EVENT_CLEAN_UP, 0, 6}};
    game.objects = {recorded, persistent, killer, selfKiller};

    gamedata::RoomDescription start;
    start.name = "rm_start";
    start.caption = "The start";
    start.creationCode = 9;
    start.instances = {Placed(OBJ_A, 100001, 8, 7), Placed(OBJ_A, 100002), Placed(-1, 100003),
                       Placed(OBJ_PERSISTENT, 100004)};
    gamedata::RoomDescription keep;
    keep.name = "rm_keep";
    keep.caption = "The keep";
    keep.persistent = true;
    keep.creationCode = 9;
    keep.instances = {Placed(OBJ_A, 100010)};
    gamedata::RoomDescription empty;
    empty.name = "rm_empty";
    gamedata::RoomDescription killing;
    killing.name = "rm_killer";
    killing.creationCode = 9;
    killing.instances = {Placed(OBJ_KILLER, 100020), Placed(OBJ_A, 100021, 8, 7)};
    gamedata::RoomDescription failing;
    failing.name = "rm_failing";
    failing.creationCode = 11;
    gamedata::RoomDescription selfKilling;
    selfKilling.name = "rm_self_killer";
    selfKilling.instances = {Placed(OBJ_SELF_KILLER, 100030, 8, 7)};
    game.rooms = {start, keep, empty, killing, failing, selfKilling};
    game.header.roomOrder = {RM_START, RM_KEEP, RM_EMPTY, RM_KILLER};
    game.header.lastInstanceId = 100100;
    return game;
}

// The game loaded as start-up loads it, not yet started.
class RoomSwitching : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        ErrorSettings_SetHeadless(true);
        Builtin_FreeTable();
        GameLink_Bind(SwitchLink);
        const std::vector<uint8_t> bytes = gamedata::WriteGameData(Game());
        auto* data = static_cast<uint8_t*>(MM_Alloc(bytes.size()));
        std::memcpy(data, bytes.data(), bytes.size());
        const auto size = static_cast<uint32_t>(bytes.size());
        ASSERT_TRUE(Game_LoadBlock(data, size));
        Object_BuildEventLists();
        Instance_SetLastId(g_GameHeader.lastInstanceId);
        g_NewRoomCode = -1;
        g_GameRunning = true;
        g_switchLog.clear();
        g_gotoOnCreate = -1;
    }

    void TearDown() override
    {
        Run_EndGame();
        Run_FreeInstanceTable();
        Room_FreeAll();
        test_support::ReleaseGame();
        GameLink_Release();
        Builtin_FreeTable();
    }

    virtual gamedata::GameDescription Game() { return SwitchGame(); }

    // The log since the last call.
    static std::vector<std::string> Log()
    {
        std::vector<std::string> log;
        log.swap(g_switchLog);
        return log;
    }

    static std::vector<int32_t> ActiveIds()
    {
        std::vector<int32_t> ids;
        for (CInstance* instance = g_RunRoom->m_Active.first; instance != nullptr; instance = instance->m_pNext)
            ids.push_back(instance->i_id);
        return ids;
    }
};

using Lines = std::vector<std::string>;

TEST_F(RoomSwitching, EventsOfRoomStartSwitchesAndGameEndRunInOrder)
{
    Run_StartGame();
    // Per record in record order, PreCreate, pre-creation code, Create and
    // creation code; a record without an object makes nothing.
    EXPECT_EQ(Log(),
              (Lines{"PreCreate 100001", "precode 100001", "Create 100001", "code 100001", "PreCreate 100002",
                     "Create 100002", "PreCreate 100004", "Create 100004", "GameStart 100001", "GameStart 100002",
                     "GameStart 100004", "roomcode 0", "RoomStart 100001", "RoomStart 100002", "RoomStart 100004"}));
    EXPECT_EQ(Instance_FindById(100003), nullptr);
    EXPECT_TRUE(g_RunRoom->m_CreationOrder.empty());
    CInstance* persistent = Instance_FindById(100004);

    // Leaving a room that is not persistent cleans up all but the persistent
    // instance, which arrives first in the next room.
    Run_SwitchRoom(RM_KEEP);
    EXPECT_EQ(Log(),
              (Lines{"RoomEnd 100001", "RoomEnd 100002", "RoomEnd 100004", "CleanUp 100001", "CleanUp 100002",
                     "PreCreate 100010", "Create 100010", "roomcode 1", "RoomStart 100004", "RoomStart 100010"}));
    EXPECT_EQ(ActiveIds(), (std::vector<int32_t>{100004, 100010}));
    EXPECT_EQ(Instance_FindById(100004), persistent);
    EXPECT_EQ(Room_GetLive(RM_START), nullptr);

    // A persistent room is kept, its instances out of the id table meanwhile.
    Run_SwitchRoom(RM_EMPTY);
    EXPECT_EQ(Log(), (Lines{"RoomEnd 100004", "RoomEnd 100010", "RoomStart 100004"}));
    EXPECT_NE(Room_GetLive(RM_KEEP), nullptr);
    EXPECT_EQ(Instance_FindById(100010), nullptr);
    EXPECT_EQ(ActiveIds(), (std::vector<int32_t>{100004}));

    // Entered again it runs no second Create and no creation code.
    Run_SwitchRoom(RM_KEEP);
    EXPECT_EQ(Log(), (Lines{"RoomEnd 100004", "RoomStart 100004", "RoomStart 100010"}));
    EXPECT_EQ(ActiveIds(), (std::vector<int32_t>{100004, 100010}));
    EXPECT_NE(Instance_FindById(100010), nullptr);

    Run_EndGame();
    EXPECT_EQ(Log(), (Lines{"RoomEnd 100004", "RoomEnd 100010", "GameEnd 100004", "GameEnd 100010", "CleanUp 100004",
                            "CleanUp 100010"}));
    EXPECT_EQ(g_RunRoom, nullptr);
    EXPECT_EQ(Room_GetLive(RM_KEEP), nullptr);
}

// Making the instances from the records leaves the event object at the last
// made record's object; creation codes, which run outside any event, see it.
TEST_F(RoomSwitching, CreationCodeSeesTheLastPlacedRecordsObjectAsEventObject)
{
    g_CurrentEvent.object = -1;
    g_codeEventObject = -99;
    Run_StartGame();
    EXPECT_EQ(g_codeEventObject, OBJ_PERSISTENT);
}

TEST_F(RoomSwitching, AnInstanceDestroyedByAnEarlierCreateGetsNoEventsOrCodes)
{
    g_NewRoomCode = RM_KILLER;  // a pending room is the one the game starts in
    Run_StartGame();
    // Its destruction runs its own events; the room runs none for it.
    EXPECT_EQ(Log(), (Lines{"kill 100020", "CleanUp 100021", "roomcode 3"}));
    EXPECT_EQ(Instance_FindById(100021), nullptr);
    EXPECT_EQ(g_RunRoom->m_Active.count, 1);
}

// Events run even when their instance destroys itself in them: one that
// goes in its PreCreate still gets its codes and its Create.
TEST_F(RoomSwitching, AnInstanceThatDestroysItselfInItsPreCreateStillRunsTheRest)
{
    g_NewRoomCode = RM_SELF_KILLER;
    Run_StartGame();
    EXPECT_EQ(Log(), (Lines{"kill 100030", "CleanUp 100030", "precode 100030", "Create 100030", "code 100030"}));
    EXPECT_EQ(Instance_FindById(100030), nullptr);
}

TEST_F(RoomSwitching, ARoomAskedForInTheFirstCreateIsEnteredAtOnce)
{
    g_gotoOnCreate = RM_EMPTY;
    Run_StartGame();
    EXPECT_EQ(g_CurrentRoomIndex, RM_EMPTY);
    const Lines log = Log();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2], "CleanUp 100002");
    EXPECT_EQ(log.back(), "RoomStart 100004");
}

TEST_F(RoomSwitching, PendingRoomCodes)
{
    struct Case {
        int32_t code;
        bool ends;
        int32_t room;  // the room current afterwards; -1 none
        bool running;
    };
    const Case cases[] = {
        {-1, false, RM_START, true},        // nothing pending
        {RM_EMPTY, false, RM_EMPTY, true},  // a room
        {-300, false, RM_START, true},      // a saved game to load: the room stays
        {-200, false, RM_START, true},      // restart: the first room again
        {-100, true, RM_START, false},      // end
        {-400, true, RM_START, false},      // stop after an error
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        Run_StartGame();
        Log();
        g_NewRoomCode = c.code;
        EXPECT_EQ(Run_CheckNewRoom(), c.ends);
        EXPECT_EQ(g_GameRunning, c.running);
        EXPECT_EQ(g_CurrentRoomIndex, c.room);
        if (c.code == -200) {
            // The restarted game made the room's instances anew; nothing carried is left over.
            EXPECT_EQ(Log(), (Lines{"RoomEnd 100001", "RoomEnd 100002",   "RoomEnd 100004",   "GameEnd 100001",
                                    "GameEnd 100002", "GameEnd 100004",   "CleanUp 100004",   "CleanUp 100001",
                                    "CleanUp 100002", "PreCreate 100001", "precode 100001",   "Create 100001",
                                    "code 100001",    "PreCreate 100002", "Create 100002",    "PreCreate 100004",
                                    "Create 100004",  "GameStart 100001", "GameStart 100002", "GameStart 100004",
                                    "roomcode 0",     "RoomStart 100001", "RoomStart 100002", "RoomStart 100004"}));
            EXPECT_EQ(Run_CarriedCount(), 0);
            EXPECT_EQ(Object_Get(OBJ_PERSISTENT)->m_ownInstances.count, 1);
            EXPECT_EQ(g_RunRoom->m_Active.count, 3);
        }
        Run_EndGame();
        g_NewRoomCode = -1;
        g_GameRunning = true;
    }

    // Ending before the first room: no room starts.
    g_NewRoomCode = -100;
    Log();
    Run_StartGame();
    EXPECT_EQ(g_RunRoom, nullptr);
    EXPECT_FALSE(g_GameRunning);
    EXPECT_TRUE(Log().empty());
}

// The caption and the legacy background rows are the current room's own:
// each room shows its caption from the data file, a write stays with its room.
TEST_F(RoomSwitching, EachRoomShowsItsOwnCaptionAndBackgrounds)
{
    BuiltinVar_Clear();
    BuiltinVar_RegisterInstanceVariables();
    BuiltinVar_RegisterGlobalVariables();
    auto get = [](const char* name) {
        qwl::Value out;
        BuiltinVar_Get(nullptr, BuiltinVar_Find(name), ARRAY_INDEX_NO_INDEX, out.get());
        return out;
    };
    auto set = [](const char* name, qwl::Value value) {
        BuiltinVar_Set(nullptr, BuiltinVar_Find(name), ARRAY_INDEX_NO_INDEX, value.get());
    };
    auto caption = [&get] { return std::string(RValue_GetStringOrEmpty(get("room_caption").get())); };

    Run_StartGame();
    EXPECT_EQ(caption(), "The start");
    set("background_x", qwl::Value(12.0));
    Run_SwitchRoom(RM_KEEP);
    EXPECT_EQ(caption(), "The keep");
    EXPECT_EQ(RValue_ToReal(get("background_x").get()), 0.0);
    set("room_caption", qwl::Value("Kept"));
    set("background_x", qwl::Value(7.0));
    Run_SwitchRoom(RM_EMPTY);
    EXPECT_EQ(caption(), "");
    // The persistent room keeps what was written to it; a room that is not
    // persistent starts again from its asset.
    Run_SwitchRoom(RM_KEEP);
    EXPECT_EQ(caption(), "Kept");
    EXPECT_EQ(RValue_ToReal(get("background_x").get()), 7.0);
    Run_SwitchRoom(RM_START);
    EXPECT_EQ(caption(), "The start");
    EXPECT_EQ(RValue_ToReal(get("background_x").get()), 0.0);
    BuiltinVar_Clear();
}

// A saved room names its creation code the way it was read: a room of a game
// with code, and its live copy, by the empty text; a room made at run time
// has no name, saved as the one-byte text 0x04.
TEST_F(RoomSwitching, SavedRoomsCarryTheirCreationCodeName)
{
    const auto codeName = [](CRoom* room) {
        MemoryValueStream saved;
        EXPECT_TRUE(Room_SerializeState(room, &saved));
        saved.ReadString();  // caption
        for (int i = 0; i < 6; ++i) saved.ReadS32();  // size, speed, persistence, colour and its switch
        return std::string(saved.ReadString());
    };
    Run_StartGame();
    EXPECT_EQ(codeName(g_RunRoom), "");
    EXPECT_EQ(codeName(Room_Get(RM_EMPTY)), "");
    EXPECT_EQ(codeName(Room_Get(Room_Add())), "\x04");
}

TEST_F(RoomSwitching, AnErrorInARoomsCreationCodeNamesTheRoom)
{
    Run_StartGame();
    // Reported, not thrown: the report is the last error's text.
    const bool throwing = g_ErrorsThrow;
    g_ErrorsThrow = false;
    g_ErrorAbortRequested = false;
    Run_SwitchRoom(RM_FAILING);
    g_ErrorsThrow = throwing;
    const std::string report = g_LastErrorText != nullptr ? g_LastErrorText->Text() : "";
    EXPECT_EQ(report.rfind("FATAL ERROR in Room Creation Code for room rm_failing\n", 0), 0u) << report;
}

// A debugger to be waited for holds the start before its first room; the
// room is entered once the debugger lets the game go.
TEST_F(RoomSwitching, AStartWaitingForADebuggerEntersNoRoomUntilReleased)
{
    g_DebugLinkHooks.serviceServer = [] {};
    g_DebugLink.waitAtStart = true;
    Run_StartGame();
    EXPECT_EQ(g_RunRoom, nullptr);
    EXPECT_TRUE(Log().empty());
    EXPECT_FALSE(Run_ResumeHeldStart());

    g_DebugLink.waitAtStart = false;
    EXPECT_TRUE(Run_ResumeHeldStart());
    EXPECT_EQ(g_CurrentRoomIndex, RM_START);
    EXPECT_EQ(Log().back(), "RoomStart 100004");
    EXPECT_FALSE(Run_ResumeHeldStart());
    DebugLink_Reset();
}

// obj_persistent, shown by a 16 x 16 box sprite, under a parent object.
class CarriedCollisions : public RoomSwitching {
protected:
    static constexpr int32_t kParent = SWITCH_OBJECT_COUNT;

    void SetUp() override
    {
        RoomSwitching::SetUp();
        ASSERT_EQ(test_support::AddBoxSprite(), 0);
    }
    void TearDown() override
    {
        RoomSwitching::TearDown();
        Sprite_FreeAll();
    }
    gamedata::GameDescription Game() override
    {
        gamedata::GameDescription game = SwitchGame();
        gamedata::ObjectDescription parent;
        parent.name = "obj_parent";
        game.objects.push_back(parent);
        game.objects[OBJ_PERSISTENT]->parent = kParent;
        game.objects[OBJ_PERSISTENT]->sprite = 0;
        return game;
    }
};

// The index holds the parent while the carried instance's own object is not
// marked (leaving a persistent room keeps the objects' marks): arriving, the
// object inherits the mark and the instance joins the index, so a query on
// the parent through the index meets it.
TEST_F(CarriedCollisions, ACarriedInstanceThatCollidesThroughItsParentIsMetThroughTheIndex)
{
    Run_StartGame();
    Run_SwitchRoom(RM_KEEP);
    CObjectDef* child = Object_Get(OBJ_PERSISTENT);
    Object_Get(kParent)->m_flags |= OBJECT_IN_COLLISION_TREE;
    ASSERT_EQ(child->m_flags & (OBJECT_COLLISION_EVENTS | OBJECT_IN_COLLISION_TREE), 0u);
    Run_SwitchRoom(RM_EMPTY);
    ASSERT_EQ(ActiveIds(), (std::vector<int32_t>{100004}));
    EXPECT_NE(child->m_flags & OBJECT_IN_COLLISION_TREE, 0u);
    const qwl::Value hit = test_support::CallBuiltin("collision_rectangle", nullptr, {2, 2, 6, 6, kParent, 0, 0});
    ASSERT_EQ(RValue_Kind(hit.get()), VALUE_REF);
    EXPECT_EQ(RValue_RefIndex(hit.get()), 100004);
}

// The switching game with an extension whose initialisation cannot be found.
class RoomSwitchingWithoutExtension : public RoomSwitching {
protected:
    gamedata::GameDescription Game() override
    {
        gamedata::GameDescription game = SwitchGame();
        gamedata::ExtensionPackageDescription package;
        package.name = "missing";
        gamedata::ExtensionFileDescription file;
        file.fileName = "missing.qwl";
        file.initName = "nowhere";
        file.finalName = "";
        package.files = {file};
        game.extensions = {package};
        return game;
    }
};

TEST_F(RoomSwitchingWithoutExtension, AnExtensionThatCannotStartLeavesTheGameWithoutARoom)
{
    test_support::CapturingConsole output;
    tagIConsole* saved = g_OutputConsole;
    g_OutputConsole = &output;
    const bool throwing = g_ErrorsThrow;
    g_ErrorsThrow = false;
    Run_StartGame();
    g_ErrorsThrow = throwing;
    g_OutputConsole = saved;
    EXPECT_EQ(g_RunRoom, nullptr);
    EXPECT_TRUE(Log().empty());
    EXPECT_NE(output.text.find("Done ObjectLists\n"), std::string::npos);
    EXPECT_EQ(output.text.find("Done Extension_Initialize"), std::string::npos) << output.text;
    const std::string report = g_LastErrorText != nullptr ? g_LastErrorText->Text() : "";
    EXPECT_NE(report.find("Could not locate initialization function nowhere"), std::string::npos) << report;
}

}  // namespace
