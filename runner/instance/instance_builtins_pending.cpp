// Stands in for saved games and the game change until the files subsystem
// and the runner shell provide them: saving and loading do
// nothing and no game change starts.
#include "runner/instance/instance_builtins_services.h"

void GameState_SaveFile(const char* /*fileName*/) {}

void GameState_LoadFile(const char* /*fileName*/) {}

void GameState_SaveBuffer(int64_t /*buffer*/) {}

void GameState_LoadBuffer(int64_t /*buffer*/) {}

void GameChange_Launch(const char* /*program*/, const char* /*parameters*/, const char* /*workingDirectory*/) {}
