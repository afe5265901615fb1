/*
 * Replaces the running game by a new process. The built-in passes its two texts to the launch,
 * which starts the child held, lets it run once the shared block is filled in, then frees this
 * game's resources, waits for the child's frames and exits. The block carries the window, the
 * fullscreen flags and the frame counter between the two processes, so it must be written before
 * the child is released. Nothing is freed until the child is known to run, because a failed start
 * returns to the game.
 */
#include "runner/system/game_change.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/kernel/process.h"
#include "runner/buffers/buffer_table.h"
#include "runner/collections/ds_registry.h"
#include "runner/core/console.h"
#include "runner/core/gc/gc.h"
#include "runner/core/value/value.h"
#include "runner/gamedata/save_area.h"
#include "runner/script/argument_getters.h"
#include "runner/storage/path_text.h"
#include "runner/window_base/window_shared_block.h"

GameChangeHooks g_GameChangeHooks;

namespace {

// The parameters as arguments: split at spaces and control characters, a
// double quote switching quoting on and off.
std::vector<std::string> SplitParameters(const char* text)
{
    std::vector<std::string> arguments;
    std::string current;
    bool quoted = false;
    // Tells an empty quoted argument from no argument at all: a "" b gives three arguments, the
    // middle one empty, while a run of spaces adds none.
    bool any = false;
    for (const char* c = text; *c != '\0'; ++c) {
        // The quote is dropped and does not end the argument: ab"c d"e gives the single argument
        // abc de. There is no escape for a quote.
        if (*c == '"') {
            quoted = !quoted;
            any = true;
        } else if (!quoted && static_cast<unsigned char>(*c) <= ' ') {
            if (any) arguments.push_back(current);
            current.clear();
            any = false;
        } else {
            current += *c;
            any = true;
        }
    }
    // The last argument has no separator after it; one with an unclosed quote runs to the end of
    // the text and is added here too.
    if (any) arguments.push_back(current);
    return arguments;
}

}  // namespace

GameChangeChild GameChange_Start(const char* program, const char* parameters, const char* folder)
{
    GameChangeChild started;
    const bool self = program == nullptr || program[0] == '\0';
    // The path to execute and the name shown to the child differ for this program: the link is
    // executed, the real program path becomes argument 0.
    const std::string path = self ? std::string("/proc/self/exe") : std::string(program);
    const std::string name = self ? std::string(Runner_GetProgramPath()) : path;
    if (name.empty()) return started;
    const std::string working = Path_Normalise(Process_WorkingFolder() + "/" + (folder != nullptr ? folder : ""), "/");
    g_DebugConsole->Output("Setting workingdir to %s\n", working.c_str());

    std::vector<std::string> words = SplitParameters(parameters != nullptr ? parameters : "");
    words.insert(words.begin(), name);
    std::vector<char*> argv;
    // The pointers lead into the strings of `words`, so the name is inserted before this loop and
    // `words` must not change until the child is started.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    SharedRunnerBlock* block = SharedRunnerBlock_Get();
    SharedRunnerBlock_RecordWindow();
    SharedRunnerBlock_PublishHandle();
    // Taken before the child exists, so that the later wait can tell the child's frames from those
    // counted earlier.
    started.framesBefore = block->presentedFrames;
    // Held until the block is ready for it: it reads the fullscreen flags.
    ProcessHold hold;
    const int child = Process_StartHeld(path.c_str(), argv.data(), working.c_str(), &hold);
    if (child < 0) {
        g_DebugConsole->Output("CreateProcess() failed with error code: 0x%x\n", static_cast<unsigned>(errno));
        SharedRunnerBlock_ClearHandle();
        return started;
    }
    SharedRunnerBlock_ClearHandle();
    // Written while the child is still held, so it is in place before the child's first
    // instruction.
    block->childThreadId = static_cast<uint32_t>(child);
    if (block->fullscreenWanted != 0 && block->borderlessFullscreen == 0) {
        g_DebugConsole->Output(
            "WARNING: game_change() called while in full-screen mode! This will not transition cleanly due to mode "
            "switching. Use of windowed/borderless full-screen is suggested instead.");
        if (g_GameChangeHooks.leaveExclusiveFullscreen != nullptr) g_GameChangeHooks.leaveExclusiveFullscreen();
        // Set again after the hook, whatever leaving exclusive mode did to the flag, so that the
        // child still finds fullscreen wanted.
        block->fullscreenWanted = 1;
    }
    if (!Process_ReleaseChild(child, &hold)) {
        g_DebugConsole->Output("CreateProcess() failed with error code: 0x%x\n", static_cast<unsigned>(errno));
        return started;
    }
    // Set only after the release succeeded, so a process of 0 or more means a child that was let
    // go; the earlier returns leave it at -1.
    started.process = child;
    return started;
}

void GameChange_Launch(const char* program, const char* parameters, const char* folder)
{
    const GameChangeChild child = GameChange_Start(program, parameters, folder);
    if (child.process < 0) return;
    // From here this game cannot go on: what it holds goes, so that the new
    // game has the devices to itself.
    if (g_GameChangeHooks.releaseAudio != nullptr) g_GameChangeHooks.releaseAudio();
    if (g_GameChangeHooks.releaseGraphics != nullptr) g_GameChangeHooks.releaseGraphics();
    Buffer_FreeAll();
    GC_Shutdown();
    DS_FreeAll();
    GC_CollectAll();
    GC_Reset();
    // However long the new game takes to show its frames, it is waited for,
    // so that the two games are never on the screen together.
    int status = 0;
    if (!SharedRunnerBlock_WaitForChild(child.framesBefore, child.process)) {
        g_ErrorConsole->Output("game_change(): the new game ended before it showed a frame\n");
        status = 1;
    }
    // The hook is expected to end the process; the two lines below serve when it is unset or
    // returns.
    if (g_GameChangeHooks.endProcess != nullptr) g_GameChangeHooks.endProcess(status);
    std::fflush(nullptr);
    Process_ExitNow(status);
}

void F_GameChange(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/, RValue* args)
{
    result.kind = VALUE_UNDEFINED;
    const char* folder = Arg_GetString(args, 0);
    const char* parameters = Arg_GetString(args, 1);
    // The empty program name selects this program. The script gives the folder first, the launch
    // takes it last.
    GameChange_Launch("", parameters, folder);
}
