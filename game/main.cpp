// Program entry: hands the command line and the game's compiled code to the
// runner and ends with the runner's exit status.
#include "runner/core/command_line.h"
#include "runner/shell/runner_main.h"
#include "runner/shell/startup.h"

int main(int argc, char** argv)
{
    Runner_SetCommandLineFromArguments(argc, argv);
    // The game's compiled code is not linked in yet: the runner runs the
    // game-data file it is given without it.
    Runner_SetGameLink(nullptr);
    return RunnerMain();
}
