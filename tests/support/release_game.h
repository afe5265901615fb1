// Releasing the loaded game data between the tests of one load: the
// objects and the block they were read from (test_support::UnloadGame in
// runner_fixture.h frees everything a run made).
#pragma once

#include "runner/instance/object/object_def.h"
#include "runner/shell/game_data_load.h"

namespace test_support {

// The objects first: their names and event code point into the game data.
inline void ReleaseGame()
{
    Object_FreeAll();
    GameData_Release();
}

}  // namespace test_support
