// Starting the game at its first room, switching rooms, and ending the game.
// Persistent instances travel from the room being left to the room being
// entered through the carried list, which belongs to no room in between.
#include "runner/shell/room_switch.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "runner/audio/audio.h"
#include "runner/core/console.h"
#include "runner/core/error/error_context.h"
#include "runner/core/gc/gc.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/room_codes.h"
#include "runner/core/run_flags.h"
#include "runner/core/timing.h"
#include "runner/core/value/conversions.h"
#include "runner/debug/debug_link.h"
#include "runner/debug/debugger_link.h"
#include "runner/draw/text/text_state.h"
#include "runner/gamedata/game_data.h"
#include "runner/gfx/draw_state.h"
#include "runner/gfx/gr_device.h"
#include "runner/gfx/state/render_state_manager.h"
#include "runner/input/io_state.h"
#include "runner/instance/collision/collision_tree.h"
#include "runner/instance/collision/instance_collision.h"
#include "runner/instance/events/event_dispatch.h"
#include "runner/instance/events/event_types.h"
#include "runner/instance/instance.h"
#include "runner/instance/instance_world.h"
#include "runner/instance/object/object_def.h"
#include "runner/instance/object/object_event_lists.h"
#include "runner/instance/object/object_table.h"
#include "runner/instance/step_phases.h"
#include "runner/room/camera/room_cameras.h"
#include "runner/room/layer.h"
#include "runner/room/layer/layer_remove.h"
#include "runner/room/layer/layer_runtime.h"
#include "runner/room/room.h"
#include "runner/room/room_draw.h"
#include "runner/room/room_effects.h"
#include "runner/room/room_table.h"
#include "runner/room/variables/global_variables.h"
#include "runner/script/code.h"
#include "runner/shell/frame.h"
#include "runner/shell/game_options.h"
#include "runner/shell/render_states.h"
#include "runner/system/extension_runtime.h"
#include "runner/window_base/window_cursor.h"

namespace {

constexpr int32_t kDefaultCursor = 0;
constexpr int32_t kHiddenCursor = -1;

// The start stopped before its first room to wait for a debugger.
bool s_startHeldForDebugger = false;

// After each group of room events: the pending lists applied and the dead
// removed, all of them when forced.
void UpdateAndRemoveDead(CRoom* room, bool forced)
{
    UpdateActiveLists();
    room->RemoveDeadInstances(forced);
}

// The room's creation code runs once, on a throwaway instance that no room holds.
void RunRoomCreationCode(CRoom* room)
{
    if (room->m_pCreationCode == nullptr) return;
    const CurrentEventState saved = g_CurrentEvent;
    g_CurrentEvent.object = -1;
    g_CurrentEvent.type = EVENT_TYPE_ROOM_CREATION_CODE;
    g_CurrentEvent.subtype = -1;
    g_CreationCodeRoom = g_CurrentRoomIndex;
    auto* runner = new CInstance(0.0f, 0.0f, 0, ObjectTable_RecordCount(), false);
    GC_AddRoot(runner);
    Code_Execute(runner, runner, room->m_pCreationCode, nullptr, 0);
    GC_RemoveRoot(runner);
    g_CurrentEvent = saved;
}

void RunCreationOrder(CRoom* room)
{
    for (int32_t id : room->m_CreationOrder) {
        CInstance* instance = Instance_FindById(id);
        if (instance == nullptr) continue;
        if ((instance->m_Instflags & INSTANCE_CARRIED_INTO_ROOM) != 0) {
            instance->m_Instflags &= ~INSTANCE_CARRIED_INTO_ROOM;
            continue;
        }
        // One destroyed by an earlier instance gets nothing; one that destroys
        // itself in one of its four still runs the rest, as any event does.
        if ((instance->m_Instflags & INSTANCE_DEAD_MASK) != 0) continue;
        Instance_PerformEvent(instance, instance, EVENT_PRE_CREATE, 0);
        if (instance->m_pPreCreationCode != nullptr)
            Code_Execute(instance, instance, instance->m_pPreCreationCode, nullptr, 0);
        Instance_PerformEvent(instance, instance, EVENT_CREATE, 0);
        if (instance->m_pCreationCode != nullptr)
            Code_Execute(instance, instance, instance->m_pCreationCode, nullptr, 0);
        instance->m_Instflags |= INSTANCE_CREATED;
    }
    room->m_CreationOrder.clear();
}

// A persistent room taken back: its instances rejoin the lists they left.
void TakeBack(CRoom* room)
{
    for (CInstance* instance = room->m_Active.first; instance != nullptr; instance = instance->m_pNext) {
        if ((instance->m_Instflags & INSTANCE_INACTIVE_MASK) == 0 && instance->m_pObject != nullptr)
            Object_AddInstance(instance->m_pObject, instance);
        Instance_CreatePhysicsBody(instance, room);
        InstanceIdMap_Insert(instance);
        instance->m_Instflags &= ~INSTANCE_IN_COLLISION_TREE;
        instance->m_Instflags |= INSTANCE_BBOX_DIRTY;
    }
    for (CInstance* instance = room->m_Deactive.first; instance != nullptr; instance = instance->m_pNext) {
        Instance_CreatePhysicsBody(instance, room);
        instance->m_Instflags &= ~INSTANCE_IN_COLLISION_TREE;
    }
    CollisionTree_Rebuild(true);
}

// The layer of the carried instance's name in the new room (made at the
// instance's depth when the room has none of that name); -1 without a name.
int32_t CarriedLayerId(CRoom* room, size_t index, const CInstance* carried)
{
    if (index >= g_CarriedLayerNames.size() || g_CarriedLayerNames[index].empty()) return -1;
    const char* name = g_CarriedLayerNames[index].c_str();
    CLayer* layer = Room_GetLayerByName(room, name);
    if (layer == nullptr) layer = Room_CreateLayer(room, Real_TruncateToInt32(carried->i_depth), name);
    return layer->id;
}

void PlaceCarried(CRoom* room)
{
    for (size_t index = 0; index < g_CarriedInstances.size(); ++index) {
        CInstance* carried = g_CarriedInstances[index];
        const int32_t layerId = CarriedLayerId(room, index, carried);
        CInstance* same = nullptr;
        for (CInstance* member = room->m_Active.first; member != nullptr; member = member->m_pNext)
            if (member->i_id == carried->i_id) same = member;
        if (same != nullptr) {
            // The room's own instance takes over the carried one's state.
            Layer_RemoveInstance(room, same);
            Instance_CopyFrom(same, carried, false);
            same->m_layerId = layerId;
            Instance_CreatePhysicsBody(same, room);
            same->m_Instflags =
                (same->m_Instflags & ~(INSTANCE_ON_LAYER | INSTANCE_IN_COLLISION_TREE)) | INSTANCE_CARRIED_INTO_ROOM;
            CollisionTree_MarkDirty(same);
            GC_RemoveRoot(carried);  // nothing holds the carried one any more
            continue;
        }
        if (carried->m_pObject != nullptr) Object_AddInstance(carried->m_pObject, carried);
        Instance_CreatePhysicsBody(carried, room);
        room->m_Active.Prepend(carried);
        InstanceIdMap_Insert(carried);
        // Placed when the room's layers start: on the layer of its name, else by depth.
        carried->m_layerId = layerId;
        carried->m_Instflags = (carried->m_Instflags & ~(INSTANCE_ON_LAYER | INSTANCE_IN_COLLISION_TREE)) |
                               INSTANCE_BBOX_DIRTY | INSTANCE_CARRIED_INTO_ROOM;
        // As for an instance made in the room: an object that collides only
        // through an ancestor joins the index (taking a room back clears
        // what objects inherited).
        Object_InheritCollision(carried->m_pObject);
        CollisionTree_MarkDirty(carried);
    }
    g_CarriedInstances.clear();
    g_CarriedLayerNames.clear();
}

// Carried instances that no room will take: they leave their objects' lists
// too, so that no loop over an object meets them, and go to the collector.
void ForgetCarried()
{
    for (CInstance* instance : g_CarriedInstances) {
        Instance_UnlinkFromLists(instance);
        GC_RemoveRoot(instance);
    }
    g_CarriedInstances.clear();
    g_CarriedLayerNames.clear();
}

// The first room of the game, or the room a pending code names; a game
// ended before it starts enters none.
void EnterFirstRoom()
{
    int32_t room = g_NewRoomCode;
    if (room == ROOM_CODE_NONE || room == ROOM_CODE_RESTART) room = Room_First();
    if (g_NewRoomCode == ROOM_CODE_END || g_NewRoomCode == ROOM_CODE_STOP) {
        g_ErrorConsole->Output("Game ended before loading first room\n");
        g_GameRunning = false;
        return;
    }
    if (room < 0) {
        // A game with no rooms at all has nothing to play and ends quietly.
        // One whose rooms its room order does not reach cannot run: a header
        // of another format version reads the order from other words, so the
        // version is part of the reason.
        if (Room_CountLive() > 0) {
            g_DebugConsole->Output("The game has %d rooms but no first room to start: its room order (read as "
                                   "data format version %u) is empty\n",
                                   Room_CountLive(), static_cast<unsigned>(g_GameHeader.formatVersion));
            g_ExitCode = 1;
        } else {
            g_ErrorConsole->Output("Game ended before loading first room\n");
        }
        g_GameRunning = false;
        return;
    }
    g_OutputConsole->Output("About to startroom\n");
    Run_StartRoom(room, true);
    if (g_NewRoomCode >= 0) Run_SwitchRoom(g_NewRoomCode);
    MemoryManager::ReportStats(-1, "Current Memory Stats");
}

}  // namespace

void Run_SetCurrentRoom(CRoom* room) { g_RunRoom = room; }

void Run_StartRoom(int32_t index, bool first)
{
    g_NewRoomCode = ROOM_CODE_NONE;
    if (first) IO_Clear();
    Room_ResetEffectParticles();
    g_CurrentRoomIndex = index;
    CRoom* room = Room_GetLive(index);
    const bool takenBack = room != nullptr;
    if (takenBack) {
        Run_SetCurrentRoom(room);
        TakeBack(room);
    } else {
        room = new CRoom();
        Room_SetLive(index, room);
        Run_SetCurrentRoom(room);
        room->CopyFrom(Room_Get(index), false, true);
    }
    if (g_CollisionTree == nullptr) CollisionTree_Rebuild(true);
    Room_StartCameras(room);
    Room_StartParticles(room);
    Room_SetUpViews(room);
    PlaceCarried(room);
    Room_StartLayers(room);
    if (!takenBack) RunCreationOrder(room);
    UpdateAndRemoveDead(room, false);
    if (first) {
        PerformEventAll(EVENT_OTHER, EVENT_OTHER_GAME_START);
        UpdateAndRemoveDead(room, false);
    }
    if (!takenBack) RunRoomCreationCode(room);
    PerformEventAll(EVENT_OTHER, EVENT_OTHER_ROOM_START);
    Room_BroadcastEffectMethod(room, "room_start");
    UpdateAndRemoveDead(room, false);
}

void Run_EndRoom(bool gameEnding)
{
    CRoom* room = g_RunRoom;
    if (room == nullptr) return;
    Room_EndCameras(room);
    UpdateAndRemoveDead(room, true);
    // The end events run fully even when one of them asks for another room.
    const int32_t savedCode = g_NewRoomCode;
    g_NewRoomCode = ROOM_CODE_NONE;
    Room_BroadcastEffectMethod(room, "room_end");
    PerformEventAll(EVENT_OTHER, EVENT_OTHER_ROOM_END);
    UpdateAndRemoveDead(room, true);
    if (gameEnding) {
        PerformEventAll(EVENT_OTHER, EVENT_OTHER_GAME_END);
        room->RunPersistentCleanUp();
        UpdateAndRemoveDead(room, true);
    }
    g_NewRoomCode = savedCode;
    Room_EndParticles(room);
    Room_EndVirtualKeys(room);
    room->UpdateActiveLists();

    g_CarriedInstances.clear();
    g_CarriedLayerNames.clear();
    for (CInstance* instance = room->m_Active.first; instance != nullptr; instance = instance->m_pNext) {
        if (instance->m_pPhysicsObject != nullptr) Instance_ReleasePhysics(instance);
        if ((instance->m_Instflags & 0x100043u) != INSTANCE_PERSISTENT) continue;
        g_CarriedInstances.push_back(instance);
        const CLayer* layer = Room_GetLayerById(room, instance->m_layerId);
        g_CarriedLayerNames.emplace_back(layer != nullptr && !layer->dynamic && layer->name != nullptr ? layer->name
                                                                                                       : "");
    }
    // A carried instance belongs to no room until the next one starts; it
    // never stays linked in this room's list as well, where the next room's
    // list would overwrite its links.
    for (CInstance* instance : g_CarriedInstances) room->RemoveCarriedInstance(instance);
    for (CInstance* instance : g_CarriedInstances) GC_AddRoot(instance);
    UpdateAndRemoveDead(room, true);
    g_ActiveSnapshotChanged = true;
    g_DeactivatedSnapshotChanged = true;

    if (room->m_persistent) {
        // The room keeps its instances in its lists; they leave the tables the
        // game searches until the room is entered again.
        for (CInstance* instance = room->m_Active.first; instance != nullptr; instance = instance->m_pNext) {
            if ((instance->m_Instflags & 0x100043u) != 0) continue;
            if (instance->m_pObject != nullptr) Object_RemoveInstance(instance->m_pObject, instance);
            InstanceIdMap_Remove(instance->i_id);
        }
        Room_SuspendLayers(room);
        CollisionTree_Reset();
    } else {
        Room_SuspendLayers(room);
        Room_SetLive(g_CurrentRoomIndex, nullptr);
    }
    Run_SetCurrentRoom(nullptr);
}

void Run_SwitchRoom(int32_t index)
{
    if (g_GameHeader.debugByte == 0) {
        char text[512];
        std::snprintf(text, sizeof text, "Room switch from %s to %s", Room_GetName(g_CurrentRoomIndex),
                      Room_GetName(index));
        Debug_AddEvent(text, 2);
    }
    Run_EndRoom(false);
    Run_StartRoom(index, false);
}

void Run_StartGame()
{
    FX_InitForRooms();
    g_OutputConsole->Output("Done g_EffectsManager.Init()\n");
    Shell_RestoreRenderStates();
    g_OutputConsole->Output("Done RenderStateManager\n");
    // Built afresh at every start: a restart lists each object once.
    Object_BuildEventLists();
    g_OutputConsole->Output("Done ObjectLists\n");
    // An extension that could not start leaves the game without a room.
    if (!Extension_Initialise()) return;
    g_OutputConsole->Output("Done Extension_Initialize\n");
    if (!g_CarriedInstances.empty()) {
        g_OutputConsole->Output("Doing Persistent Instances\n");
        ForgetCarried();
        g_OutputConsole->Output("Done Persistent Instances\n");
    }
    // A debugger asked to be waited for: the tick enters the first room once
    // the debugger lets the game go.
    s_startHeldForDebugger = Debug_WaitingForDebugger();
    if (s_startHeldForDebugger) {
        MemoryManager::ReportStats(-1, "Current Memory Stats");
        return;
    }
    EnterFirstRoom();
}

bool Run_ResumeHeldStart()
{
    if (!s_startHeldForDebugger || Debug_WaitingForDebugger()) return false;
    s_startHeldForDebugger = false;
    EnterFirstRoom();
    return true;
}

void Run_EndGame()
{
    s_startHeldForDebugger = false;
    Run_EndRoom(true);
    Room_FreeLive();
    Run_SetCurrentRoom(nullptr);
    // Game End and Clean Up have run: an extension they called is finalised
    // only now. One that fails to finalise leaves the rest as it is.
    if (!Extension_Finalise()) return;
    Window_SetCursor(kDefaultCursor);
    // What the end events started stops with the game.
    Audio_StopAll(true);
    GR_Text_ResetState();
    Shell_ResetRenderStates();
    CollisionTree_Reset();
    FX_ShutdownRooms();
    GC_Collect(4);
}

void Game_Prepare()
{
    Object_PrintCount();
    GR_Draw_PrepareForGame();
    if (g_GameHeader.hasGameSpeed) GameClock_SetFPS(&g_GameClock, g_GameHeader.gameSpeed);
    g_Score = 0;
    g_Lives = -1;
    g_TransitionKind = 0;
    g_FrameCounter = 0;
    g_CursorSprite = -1;
    Window_SetCursor(g_GameOptions.showCursor ? kDefaultCursor : kHiddenCursor);
    RenderStateManager_ResetSamplerFilters(g_GraphicsDevice.interpolate);
}

bool Room_Prepare() { return true; }

void Run_FreeInstanceTable() { ForgetCarried(); }

void Room_FreeResources()
{
    Run_SetCurrentRoom(nullptr);
    Room_FreeAll();
}
