#include "runner/system/game_change.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/kernel/clock.h"
#include "platform/kernel/process.h"
#include "runner/buffers/buffer_table.h"
#include "runner/core/console.h"
#include "runner/core/value/value.h"
#include "runner/gamedata/save_area.h"
#include "runner/script/argument_getters.h"
#include "runner/storage/load_save.h"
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
    bool any = false;
    for (const char* c = text; *c != '\0'; ++c) {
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
    if (any) arguments.push_back(current);
    return arguments;
}

}  // namespace

bool GameChange_Launch(const char* program, const char* parameters, const char* folder, int32_t timeoutMilliseconds)
{
    const bool self = program == nullptr || program[0] == '\0';
    const std::string path = self ? std::string("/proc/self/exe") : std::string(program);
    const std::string name = self ? std::string(Runner_GetProgramPath()) : path;
    if (name.empty()) return false;
    const std::string working = Path_Normalise(Process_WorkingFolder() + "/" + (folder != nullptr ? folder : ""), "/");
    g_DebugConsole->Output("Setting workingdir to %s\n", working.c_str());

    std::vector<std::string> words = SplitParameters(parameters != nullptr ? parameters : "");
    words.insert(words.begin(), name);
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    SharedRunnerBlock* block = SharedRunnerBlock_Get();
    SharedRunnerBlock_PublishHandle();
    const uint32_t framesBefore = block->presentedFrames;
    const int child = Process_Start(path.c_str(), argv.data(), working.c_str());
    if (child < 0) {
        g_DebugConsole->Output("CreateProcess() failed with error code: 0x%x\n", static_cast<unsigned>(errno));
        SharedRunnerBlock_ClearHandle();
        return false;
    }
    block->childThreadId = static_cast<uint32_t>(child);
    if (block->fullscreenActive != 0 && block->borderlessFullscreen == 0)
        g_DebugConsole->Output(
            "WARNING: game_change() called while in full-screen mode! This will not transition cleanly due to mode "
            "switching. Use of windowed/borderless full-screen is suggested instead.\n");

    // The child writes the counter from another process: read it afresh each time.
    const volatile uint32_t* counter = &block->presentedFrames;
    const uint64_t start = Clock_GetTickCountMs();
    bool tookOver = false;
    for (;;) {
        if (*counter != framesBefore) {
            tookOver = true;
            break;
        }
        if (Process_ChildEnded(child)) {
            g_DebugConsole->Output("game_change(): the new game ended before it started\n");
            break;
        }
        if (static_cast<int64_t>(Clock_GetTickCountMs() - start) >= timeoutMilliseconds) {
            g_DebugConsole->Output("game_change(): the new game did not start within %d ms\n", timeoutMilliseconds);
            break;
        }
        Clock_SleepUS(1000);
    }
    SharedRunnerBlock_ClearHandle();
    return tookOver;
}

void F_GameChange(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/, RValue* args)
{
    result.kind = VALUE_UNDEFINED;
    const char* folder = Arg_GetString(args, 0);
    const char* parameters = Arg_GetString(args, 1);
    if (!GameChange_Launch("", parameters, folder, kGameChangeWaitMilliseconds)) return;
    // The new game runs on its own now. What the system does not take back
    // at exit goes first: the buffers (their workers finish) and the
    // temporary folder, and audio (its device thread stops).
    if (g_GameChangeHooks.releaseAudio != nullptr) g_GameChangeHooks.releaseAudio();
    Buffer_FreeAll();
    LoadSave_DeleteTempFolder();
    std::fflush(nullptr);
    Process_ExitNow(0);
}
