// Program entry: hands the command line and the game's compiled code to the
// runner and ends with the runner's exit status.
#include "game/link/script_table.h"
#include "runner/core/command_line.h"
#include "runner/shell/runner_main.h"
#include "runner/shell/startup.h"

int main(int argc, char** argv)
{
    Runner_SetCommandLineFromArguments(argc, argv);
    Runner_SetGameLink(game::OVC_LinkGameCode);
    g_RunnerProcessEndsAfterRun = true;
    return RunnerMain();
}
