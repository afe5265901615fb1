// Replaced by a later wave's time lines, time sources, sequences, gamepads,
// networking, physics world and particles: until then no time line has
// moments, there are no time sources or sequences, no joystick events, no
// network, physics world or particles; each entry point does nothing.
#include "runner/instance/step_phases_services.h"

int32_t TimeLine_GetMomentCount(const CTimeLine* /*timeline*/) { return 0; }

CTimeSource* TimeSource_GetBuiltInRoot(int32_t /*which*/) { return nullptr; }
void TimeSource_Accumulate(CTimeSource* /*root*/, int64_t /*microseconds*/) {}
void TimeSource_TickChildren(CTimeSource* /*root*/) {}
void TimeSource_UpdateTree(CTimeSource* /*root*/) {}

void Sequence_PerformRoomEvent(CRoom* /*room*/, int32_t /*type*/, int32_t /*subtype*/) {}
void Sequence_UpdateRoom(CRoom* /*room*/) {}
void Sequence_DispatchSpriteMessages() {}

void Network_Update() {}
void Input_HandleJoystickEvents() {}
void Particles_UpdateAll() {}
