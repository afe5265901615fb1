// The option table and the parser that applies it.
#include "runner/shell/command_line_options.h"

#include <cstring>

#include "runner/core/command_line.h"
#include "runner/core/console.h"
#include "runner/core/error/error_minidump.h"
#include "runner/core/error/error_settings.h"
#include "runner/core/gc/gc.h"
#include "runner/core/run_flags.h"
#include "runner/core/string/string_helpers.h"
#include "runner/core/tconsole.h"
#include "runner/core/timing.h"
#include "runner/debug/debug_overlay.h"
#include "runner/dialog/dialog.h"
#include "runner/physics/physics_world.h"
#include "runner/script/code.h"
#include "runner/script/vm_switches.h"

namespace {

// second is the second value of the one option that takes two.
using OptionAction = void (*)(const char* value, const char* second);

// One switch and its effect. valueCount, 0 to 2 in this table, tells the parser how many tokens to
// take after the name; apply gets null for a value the option does not take.
struct OptionRow {
    const char* name;
    int32_t valueCount;
    OptionAction apply;
};

RunnerOptions& O() { return g_RunnerOptions; }

// Adds window bits to those already on, so -debug and -audiodebug on one line show both windows.
// The options keep the same bits.
void OpenOverlay(uint32_t windows)
{
    DebugOverlay_SetFlags(DebugOverlay_GetFlags() | OVERLAY_FLAG_OPEN | windows);
    O().overlayVisibleWindows |= OVERLAY_FLAG_OPEN | windows;
}

// A plain request does not undo a full one: after -fullminidump, -headless passes false here, yet
// dumps stay full because MiniDump_SetFull gets the stored flag, not the argument.
void CrashDumpsOn(bool full)
{
    O().crashDumps = true;
    if (full) O().fullCrashDump = true;
    MiniDump_SetFull(O().fullCrashDump);
}

// In the order the parser tests them.
const OptionRow kOptions[] = {
    {"-debug", 0,
     [](const char*, const char*) {
         // Only a game picked by hand can be debugged this way: once data.win
         // or -game has named the game, the switch does nothing.
         if (O().gameFile != nullptr) return;
         // Order on the line matters: with no game file set before, "-debug -game a.win" gets here
         // and "-game a.win -debug" does not.
         OpenOverlay(OVERLAY_FLAG_FPS);
         Physics_SetAssertHandler();
         O().debug = true;
     }},
    {"-trace", 0, [](const char*, const char*) { g_VMSwitches.trace = true; }},
    {"-vmtrace", 0, [](const char*, const char*) { O().vmTrace = true; }},
    {"-ext", 0, [](const char*, const char*) { O().externalCallsOff = true; }},
    {"-noerrors", 0, [](const char*, const char*) { ErrorSettings_SetDialogEnabled(false); }},
    {"-oldexec", 0, [](const char*, const char*) { g_GameCodeEnabled = false; }},
    {"-noaudio", 0, [](const char*, const char*) { O().audioDisabled = true; }},
    {"-inawindow", 0, [](const char*, const char*) { g_OptionInAWindow = true; }},
    {"-minidump", 0, [](const char*, const char*) { CrashDumpsOn(false); }},
    {"-fullminidump", 0, [](const char*, const char*) { CrashDumpsOn(true); }},
    {"-outputdebugstring", 0, [](const char*, const char*) { Console_SetSystemDebugOutput(true); }},
    {"-minidumpdir", 1,
     [](const char* value, const char*) {
         String_Replace(&O().minidumpFolder, value);
         MiniDump_SetFolder(value);
     }},
    {"-game", 1, [](const char* value, const char*) { String_Replace(&O().gameFile, value); }},
    {"-exit", 1, [](const char* value, const char*) { String_Replace(&O().exitFile, value); }},
    {"-dir", 1, [](const char* value, const char*) { String_Replace(&O().folder, value); }},
    {"-ovdebugpath", 1, [](const char* value, const char*) { String_Replace(&O().debugFilePath, value); }},
    {"-record", 1,
     [](const char* value, const char*) {
         String_Replace(&O().recordFile, value);
         O().recording = true;
     }},
    {"-software", 0, [](const char*, const char*) { O().software = true; }},
    {"-intel", 0,
     [](const char*, const char*) {
         O().intel = true;
         O().intelSecond = true;
     }},
    {"-audiodebug", 0, [](const char*, const char*) { OpenOverlay(OVERLAY_FLAG_AUDIO); }},
    {"-networkdebug", 0, [](const char*, const char*) { O().networkDebug = true; }},
    {"-vanillaGFX", 0, [](const char*, const char*) { O().vanillaGraphics = true; }},
    {"-playback", 1,
     [](const char* value, const char*) {
         String_Replace(&O().playbackFile, value);
         O().playback = true;
     }},
    {"-output", 1,
     [](const char* value, const char*) {
         String_Replace(&O().outputFile, value);
         Console_SetOutputFile(value);
     }},
    {"-debugoutput", 1,
     [](const char* value, const char*) {
         String_Replace(&O().debugOutputFile, value);
         Console_SetDebugOutputFile(value);
     }},
    {"-headless", 0,
     [](const char*, const char*) {
         // Running headless also turns on crash dumps, as -minidump does, and turns automatic
         // garbage collection off.
         O().headless = true;
         ErrorSettings_SetHeadless(true);
         CrashDumpsOn(false);
         g_GCAutomatic = false;
     }},
    {"-profiledump", 2,
     [](const char* value, const char* seconds) {
         String_Replace(&O().profileDumpFile, value);
         O().profileDumpInterval = Runner_ParseDecimal(seconds);
     }},
    {"-sleepmargin", 1,
     [](const char* value, const char*) {
         g_SleepMargin = Runner_ParseDecimal(value);
         O().sleepMarginFixed = true;
     }},
    {"-multivb", 0, [](const char*, const char*) { O().vertexBufferMethod = 1; }},
    {"-novb", 0, [](const char*, const char*) { O().vertexBufferMethod = 2; }},
    {"-compresstextures", 0, [](const char*, const char*) { O().compressTextures = true; }},
    {"-manualvsync", 0, [](const char*, const char*) { O().manualVsync = true; }},
    {"-nodirectinput", 0, [](const char*, const char*) { O().noDirectInput = true; }},
    {"-runTest", 0, [](const char*, const char*) { O().runTest = true; }},
    {"-wallpaper", 0, [](const char*, const char*) { O().wallpaper = true; }},
    // Scripted answers for every dialog, one a line (runner/dialog/dialog.h).
    {"--answers", 1, [](const char* value, const char*) { Dialog_UseAnswerFile(value); }},
    // The frame shown after that many frames, written as a PNG; then the run ends.
    {"--screenshot", 2,
     [](const char* file, const char* frames) {
         const int32_t count = Runner_ParseDecimal(frames);
         // A count below 1 leaves any earlier file and count as they were. Both tokens have been
         // taken by now, so parsing goes on after them.
         if (count < 1) {
             g_DebugConsole->Output("--screenshot FILE FRAMES takes a frame count from 1, not \"%s\"; no screenshot\n",
                                    frames);
             return;
         }
         String_Replace(&O().screenshotFile, file);
         O().screenshotFrames = count;
     }},
    {"-monitor", 1,
     [](const char* value, const char*) {
         // The two words must match exactly; other text is parsed as a decimal index, so "2" gives
         // MONITOR_INDEX with index 2.
         if (std::strcmp(value, "span") == 0) {
             O().monitorChoice = MONITOR_SPAN;
         } else if (std::strcmp(value, "main") == 0) {
             O().monitorChoice = MONITOR_MAIN;
         } else {
             O().monitorChoice = MONITOR_INDEX;
             O().monitorIndex = Runner_ParseDecimal(value);
         }
     }},
};

// Whole-token, case-sensitive match: "-Debug" does not find the "-debug" row. Null means the token
// is not an option.
const OptionRow* FindOption(const char* token)
{
    for (const OptionRow& row : kOptions)
        if (std::strcmp(row.name, token) == 0) return &row;
    return nullptr;
}

// Switches that must be given again on each parse. Other options, such as the game file and
// headless, carry over from an earlier parse unless the new line changes them.
void ResetPerCallOptions()
{
    g_GameCodeEnabled = true;
    DebugOverlay_SetFlags(0);
    O().debug = false;
    O().externalCallsOff = false;
    O().recording = false;
    O().playback = false;
    O().audioDisabled = false;
    g_OptionInAWindow = false;
}

}  // namespace

// Applies each option as soon as it is read, left to right, so the later of two that set the same
// field wins: "-multivb -novb" leaves vertexBufferMethod at 2.
void Runner_ParseCommandLine(const char* line)
{
    ResetPerCallOptions();
    // An empty line still clears the per-call switches above, but the argument table keeps what an
    // earlier parse put there.
    if (line == nullptr || line[0] == '\0') return;
    Runner_ClearArguments();

    // The option's name, then its values: the next tokens, which stay in the
    // argument table too.
    char name[COMMAND_LINE_TOKEN_CAPACITY];
    // Filled only when the option's valueCount asks for them, so they must not be read otherwise.
    char first[COMMAND_LINE_TOKEN_CAPACITY];
    char second[COMMAND_LINE_TOKEN_CAPACITY];
    int32_t position = 0;
    do {
        position = Runner_NextCommandLineToken(position, line, name);
        const OptionRow* option = FindOption(name);
        // In a do-while, continue goes on to the loop condition, so an unknown last token still
        // ends the loop. Unknown tokens are passed over without a message.
        if (option == nullptr) continue;
        // The next token is the value whatever it looks like: "-game -debug" names a game file
        // "-debug" and does not run the -debug action.
        if (option->valueCount > 0) position = Runner_NextCommandLineToken(position, line, first);
        if (option->valueCount > 1) position = Runner_NextCommandLineToken(position, line, second);
        // The values point into the local buffers, which later options overwrite and which end
        // with this call, so an action that keeps the text needs its own copy.
        option->apply(option->valueCount > 0 ? first : nullptr, option->valueCount > 1 ? second : nullptr);
    } while (line[position] != '\0');
}

// Goes further than the reset at the start of a parse: options that would carry over, with their
// strings, go back to their defaults too.
void Runner_ResetOptions()
{
    RunnerOptions& options = O();
    // These strings must be freed before the assignment below overwrites the pointers, or they
    // would leak. A new option that owns a string belongs in this list.
    for (char** slot : {&options.minidumpFolder, &options.exitFile, &options.folder, &options.debugFilePath,
                        &options.recordFile, &options.playbackFile, &options.outputFile, &options.debugOutputFile,
                        &options.profileDumpFile, &options.screenshotFile, &options.gameFile})
        String_Free(*slot);
    options = RunnerOptions{};
    DebugOverlay_SetFlags(0);
    // Freed apart from options.gameFile above, so the two must not share one string. Clearing the
    // pointer keeps a second reset from freeing it again.
    String_Free(g_GameFile);
    g_GameFile = nullptr;
    g_OptionInAWindow = false;
    g_GameCodeEnabled = true;
    Runner_ClearArguments();
}
