// Stands in for saved games, the game change and the system timer until the
// files subsystem and the runner shell provide them: saving and loading do
// nothing, no game change starts, and a resolution request is only noted.
#include "runner/instance/instance_builtins_services.h"

namespace {

int32_t s_schedulerResolution = -1;

}  // namespace

void GameState_SaveFile(const char* /*fileName*/) {}

void GameState_LoadFile(const char* /*fileName*/) {}

void GameState_SaveBuffer(int64_t /*buffer*/) {}

void GameState_LoadBuffer(int64_t /*buffer*/) {}

void GameChange_Launch(const char* /*program*/, const char* /*parameters*/, const char* /*workingDirectory*/) {}

void Runner_SetSchedulerResolution(int32_t milliseconds) { s_schedulerResolution = milliseconds; }

int32_t Runner_GetSchedulerResolution() { return s_schedulerResolution; }
