// What the step phases use of subsystems built elsewhere: timelines, time
// sources, views and cameras, sequences, input, networking and particles,
// layers. step_phases_pending.cpp stands in, doing nothing, for
// the time lines, time sources, sequences, joystick events, networking,
// physics and particles, which land later.
#pragma once

#include <cstdint>

class CInstance;
class CRoom;
class CTimeLine;
class CTimeSource;

// The number of moments of the timeline.
int32_t TimeLine_GetMomentCount(const CTimeLine* timeline);

// The time-source module's three built-in roots (0, 1, 2); null when it has none.
CTimeSource* TimeSource_GetBuiltInRoot(int32_t which);
// Adds time to a root's accumulation, in microseconds.
void TimeSource_Accumulate(CTimeSource* root, int64_t microseconds);
// Hands the root's accumulated time to each of its direct children and clears it.
void TimeSource_TickChildren(CTimeSource* root);
void TimeSource_UpdateTree(CTimeSource* root);
// The microseconds the last frame took (delta_time).
int64_t Run_GetDeltaTime();

// Whether the room draws through views and view i (0 to 7) is visible.
bool Room_ViewVisible(const CRoom* room, int32_t view);
// The inverse view-projection matrix of view i's camera, the camera updated
// first when it needs it; false when the view has no camera.
bool View_GetCameraInverseMatrix(const CRoom* room, int32_t view, float matrix[16]);

// The event for the room's sequences, which get it before the instances.
void Sequence_PerformRoomEvent(CRoom* room, int32_t type, int32_t subtype);
// Advances the room's sequences by a step.
void Sequence_UpdateRoom(CRoom* room);
// Dispatches the sprite sequences' messages and clears them.
void Sequence_DispatchSpriteMessages();

// The phases of other subsystems that Run_Update runs in their places.
void Network_Update();
void Input_HandleKeyboardEvents();
void Input_HandleJoystickEvents();
void Input_HandleMouseEvents();
void Particles_UpdateAll();
// The room's per-step layer upkeep (scrolling, element animation).
void Room_UpdateLayers(CRoom* room);
// Re-places the instance on a layer of its new depth.
void Layer_SyncInstanceDepth(CRoom* room, CInstance* instance);
