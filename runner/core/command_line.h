// The command line: its tokens, the argument table the argument built-ins
// read, and the option globals the parser (runner/shell/command_line_options.h)
// fills. Options that take effect at
// once (-debug, -debugoutput, -audiodebug and the console and error switches)
// are applied while parsing; the rest are read later by their owners.
#pragma once

#include <cstdint>

// Longest token kept, its terminating zero included; the bytes of a longer
// token beyond it are read and dropped.
constexpr int32_t COMMAND_LINE_TOKEN_CAPACITY = 4096;

// The whole command line of the current cycle (UTF-8); null before the entry
// sets it. Runner_PrepareGameChange replaces it before an in-process restart.
const char* Runner_GetCommandLine();
// Takes a copy.
void Runner_SetCommandLine(const char* line);
// The process's arguments joined into one line, each quoted when it holds a
// separator or is empty, so that the tokenizer gives them back unchanged.
void Runner_SetCommandLineFromArguments(int argc, char** argv);

// Reads the token starting at the position into `token` (zero-terminated, at
// most COMMAND_LINE_TOKEN_CAPACITY bytes), appends a copy to the argument
// table and returns the position after it. A null line, or nothing but
// separators left, returns without a token (the buffer empty, nothing
// appended). Separators are spaces and control characters, so UTF-8
// text passes through; a double quote switches quoting on and off and is not
// copied.
int32_t Runner_NextCommandLineToken(int32_t position, const char* line, char* token);

// The argument table: every token of the command line in order.
int32_t Runner_ArgumentCount();
// Null outside [0, count).
const char* Runner_Argument(int32_t index);
void Runner_ClearArguments();

// Monitor choice of -monitor.
enum MonitorChoice : int32_t {
    MONITOR_MAIN = 0,
    MONITOR_INDEX = 1,
    MONITOR_SPAN = 2,
};

// Values the options set. File names are owned copies (null when not given);
// giving an option again frees the earlier copy.
struct RunnerOptions {
    bool debug = false;
    bool vmTrace = false;           // stored, never read
    bool externalCallsOff = false;  // -ext
    bool audioDisabled = false;
    bool crashDumps = false;  // -minidump, -fullminidump, -headless
    bool fullCrashDump = false;
    bool headless = false;
    bool software = false;  // stored, never read
    bool intel = false;     // stored, never read (two flags in the original layout)
    bool intelSecond = false;
    bool networkDebug = false;
    bool vanillaGraphics = false;   // stored, never read
    bool compressTextures = false;  // stored, never read
    bool manualVsync = false;       // options.ini may not change it afterwards
    bool noDirectInput = false;
    bool runTest = false;  // stored, never read
    bool wallpaper = false;
    bool recording = false;
    bool playback = false;
    bool sleepMarginFixed = false;   // -sleepmargin: options.ini may not change it
    int32_t vertexBufferMethod = 0;  // 1 -multivb, 2 -novb; 0 left to options.ini
    int32_t profileDumpInterval = 0;  // -profiledump: seconds between dumps
    int32_t screenshotFrames = 0;  // --screenshot: frames run before the image is taken
    int32_t monitorChoice = MONITOR_MAIN;
    int32_t monitorIndex = 0;
    uint32_t overlayVisibleWindows = 0;
    char* minidumpFolder = nullptr;
    char* exitFile = nullptr;       // game run next, in this process
    char* folder = nullptr;         // -dir: stored, never read
    char* debugFilePath = nullptr;  // -ovdebugpath: stored, never read
    char* recordFile = nullptr;
    char* playbackFile = nullptr;
    char* outputFile = nullptr;
    char* debugOutputFile = nullptr;
    char* profileDumpFile = nullptr;
    char* screenshotFile = nullptr;  // --screenshot: the PNG written, then the run ends
    char* gameFile = nullptr;  // data.win beside the program, or -game: what start-up loads
};
extern RunnerOptions g_RunnerOptions;

// The game-data file loaded (UTF-8, the path the load resolved), null before
// a load. Set by the load (RunnerLoadGame), which takes the path to load as
// its argument; the save area, the save paths and reports read it.
extern char* g_GameFile;
void Runner_SetGameFile(const char* path);

// A decimal number as options read it: an optional sign and the leading
// digits, 0 when there are none; saturates at the 32-bit limits.
int32_t Runner_ParseDecimal(const char* text);
