// The game's build-time options (the OPTN chunk) and the few start-up
// options of "options.ini". The defaults are set at the start of each load
// of the chunks; options.ini is read before that, while the game file is
// located. Many flags are carried only so that the format is whole: nothing
// here reads them.
#pragma once

#include <cstdint>
#include <vector>

#include "runner/gamedata/chunk_view.h"

class IniFile;

// Bits of the option word (new format), also used for the old format's flags.
enum GameOptionBit : uint32_t {
    OPTION_BIT_FULLSCREEN = 0,
    OPTION_BIT_SHOW_CURSOR = 4,
    OPTION_BIT_ALT_ENTER = 9,
    OPTION_BIT_PAUSE_INACTIVE = 15,
    OPTION_BIT_ERRORS_ABORT = 21,
    OPTION_BIT_HEADER_V5_FLAG = 23,
    OPTION_BIT_COLLISION = 27,
    OPTION_BIT_SANDBOX_OFF = 28,
    OPTION_BIT_COPY_ON_WRITE = 29,
};

struct GameOptions {
    bool fullscreen = false;  // kept: the header's window flags decide
    bool showCursor = true;
    bool altEnterTogglesFullscreen = true;
    bool pauseWhenInactive = false;
    bool allErrorsAbort = false;
    bool sandboxOff = false;
    bool collisionOption = false;  // not reset by the defaults
    uint32_t drawColour = 0xFFFFFFFFu;
    int32_t versionMajor = 0;
    int32_t versionMinor = 0;
    int32_t versionBuild = 0;
    int32_t versionRevision = 0;
    int32_t percentage = 100;
    uint32_t windowColour = 0xFFFFFF;
    // The flags nothing reads, at their option-word bit positions.
    uint32_t keptFlags = 0;
    int32_t keptWord9 = 0;
    int32_t keptWord10 = 0;
    bool keptWord14Flag = false;
    uint32_t dataBlockOffset = 0;  // file offset; 0 for none
    // Option constants other than the special "@@" ones, in file order; the
    // texts lie in the game-data file.
    std::vector<const char*> constantNames;
    std::vector<const char*> constantValues;
};
extern GameOptions g_GameOptions;

void Options_InitDefaults();
// False only for a new-format chunk whose version word is not 2; a chunk too
// short for its fields or constants reports through the load's failure path.
bool OPTN_Load(const ChunkView& chunk);
// Reads the start-up options of options.ini (null: there is none).
void Options_ReadIni(const IniFile* document);
void Options_ReadPreGraphicsInit(const IniFile* document);

// An option constant's number with base detection: "0x" hexadecimal, a
// leading "0" octal, else decimal (as strtoul reads it).
uint32_t Options_ParseNumber(const char* text);

// The options' cursor-visible and fullscreen-switch settings, as the window reads them.
bool Options_CursorVisible();
bool Options_AllowFullscreenSwitching();
