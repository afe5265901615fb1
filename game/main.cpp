// Program entry: hands the game's compiled code to the runner.
#include <cstdio>

#include "game/link_record.h"

int main(int /*argc*/, char** /*argv*/)
{
    if (Game_LinkRecord() == nullptr) {
        std::puts("Corvellan: the runner cannot start a game yet (no game code is linked); exiting.");
        return 0;
    }
    return 0;
}
