// The update of one frame: the event phases in their fixed order, each
// followed by the streams' service (when they have no thread of their own)
// and the list update, ending early when a room change is pending.
#include "runner/core/command_line.h"
#include "runner/core/profile_marks.h"
#include "runner/core/run_flags.h"
#include "runner/core/timing.h"
#include "runner/debug/debug_overlay.h"
#include "runner/events/async_events.h"
#include "runner/input/input_events.h"
#include "runner/instance/collision/collision_events.h"
#include "runner/instance/events/event_dispatch.h"
#include "runner/instance/events/event_types.h"
#include "runner/instance/instance.h"
#include "runner/instance/instance_trail.h"
#include "runner/instance/motion/instance_motion.h"
#include "runner/instance/step_phases.h"
#include "runner/net/network.h"
#include "runner/particles/particles.h"
#include "runner/physics/physics_world.h"
#include "runner/room/room.h"
#include "runner/room/room_effects.h"
#include "runner/sequence/sequence.h"
#include "runner/shell/frame.h"
#include "runner/wallpaper/network_manager.h"

namespace {

// The draw event's subtype for a resized window.
constexpr int32_t kDrawResizeSubtype = 65;

// Noted before the phases: the physics step is told whether an instance has
// a timeline set.
bool s_anyTimelineSet = false;

void BeginStep()
{
    Sequence_PerformRoomEvent(g_RunRoom, EVENT_STEP, EVENT_STEP_BEGIN);
    ProfileBlockScope mark(PROFILE_BLOCK_HANDLE_STEP);
    HandleStep(EVENT_STEP_BEGIN);
}

void Step()
{
    FX_StepAll(g_RunRoom);
    Sequence_UpdateRoom(g_RunRoom);
    Sequence_PerformRoomEvent(g_RunRoom, EVENT_STEP, EVENT_STEP_NORMAL);
    ProfileBlockScope mark(PROFILE_BLOCK_HANDLE_STEP);
    HandleStep(EVENT_STEP_NORMAL);
}

void TimeSources() { HandleTimeSources(Run_GetDeltaTime()); }

void Alarms()
{
    ProfileBlockScope mark(PROFILE_BLOCK_HANDLE_ALARM);
    HandleAlarm();
}

void Mouse()
{
    ProfileBlockScope mark(PROFILE_BLOCK_HANDLE_MOUSE);
    HandleMouse();
}

void Motion()
{
    Sequence_DispatchSpriteMessages();
    Sequence_ClearSpriteMessages();
    if (g_RunRoom->m_pPhysicsWorld != nullptr) {
        ProfileBlockScope mark(PROFILE_BLOCK_PHYSICS_WORLD_UPDATE);
        g_RunRoom->m_pPhysicsWorld->Update(GameClock_GetWholeFPS(&g_GameClock), s_anyTimelineSet);
    } else {
        ProfileBlockScope mark(PROFILE_BLOCK_HANDLE_INSTANCE_MOVEMENT);
        Instance_HandleMovement(g_RunRoom);
    }
}

void Other()
{
    ProfileBlockScope mark(PROFILE_BLOCK_HANDLE_OTHER);
    HandleOther();
}

void Collisions()
{
    // A physics world reports its own contacts.
    if (g_RunRoom->m_pPhysicsWorld != nullptr) return;
    ProfileBlockScope mark(PROFILE_BLOCK_HANDLE_COLLISION);
    HandleCollision();
}

void EndStep()
{
    Sequence_PerformRoomEvent(g_RunRoom, EVENT_STEP, EVENT_STEP_END);
    ProfileBlockScope mark(PROFILE_BLOCK_HANDLE_STEP);
    HandleStep(EVENT_STEP_END);
}

constexpr void (*kPhases[])() = {
    BeginStep,
    Network_Update,
    HandleTimelines,
    TimeSources,
    Alarms,
    HandleKeyboard,
    Joystick_HandleEvents,
    Mouse,
    Step,
    Motion,
    Other,
    AsyncEvent_ProcessRequests,
    Collisions,
    EndStep,
};

void PrepareInstances(CRoom* room)
{
    s_anyTimelineSet = false;
    SpriteAnimationWalk walk;
    g_ActiveListTrail.Begin();
    for (CInstance* instance = room->m_Active.first; instance != nullptr;) {
        g_ActiveListTrail.Visit(instance);
        CInstance* next = instance->m_pNext;
        instance->i_xprevious = instance->i_x;
        instance->i_yprevious = instance->i_y;
        if (instance->pPath != nullptr) {
            instance->pPath->i_pathpositionprevious = instance->pPath->i_pathposition;
            if (instance->pPath->i_timelineindex >= 0) s_anyTimelineSet = true;
        }
        Run_UpdateSpriteAnimation(instance, &walk);
        instance = next;
    }
    g_ActiveListTrail.End();
}

// The window's size changed since the last update: the draw event's resize
// subtype, with the dead removed before and after.
void ResizeEvent(CRoom* room)
{
    if (!g_WindowResizeEventPending) return;
    g_WindowResizeEventPending = false;
    room->RemoveDeadInstances();
    PerformEventAll(EVENT_DRAW, kDrawResizeSubtype);
    UpdateActiveLists();
    room->RemoveDeadInstances();
}

}  // namespace

void Run_Update()
{
    DebugOverlayTimerScope bar(OVERLAY_TIMER_UPDATE, "Update");
    CRoom* room = g_RunRoom;
    if (room == nullptr) return;
    ResizeEvent(room);
    PrepareInstances(room);
    Room_UpdateLayers(room);
    for (void (*phase)() : kPhases) {
        phase();
        {
            ProfileBlockScope mark(PROFILE_BLOCK_UPDATE_ACTIVE_LISTS);
            UpdateActiveLists();
        }
        if (g_NewRoomCode != -1) return;
    }
    {
        ProfileBlockScope mark(PROFILE_BLOCK_PARTICLES_UPDATE_ALL);
        Particles_UpdateAll();
    }
    if (g_RunnerOptions.wallpaper && NetworkManager::GetInstance() != nullptr) NetworkManager::GetInstance()->Process();
}
