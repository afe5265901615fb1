// The game-data file: one block read whole into memory and walked chunk by
// chunk, in two passes (runner/shell/game_data_load.h). The first pass reads
// the header, the string table and the variable names before the window
// exists; the second hands every chunk to the reader of the subsystem that
// owns it. Strings and tables inside the block are used in place for the
// whole run.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runner/gamedata/chunk_view.h"

struct GameDataFile {
    uint8_t* data = nullptr;
    uint32_t size = 0;
};
extern GameDataFile g_GameData;
// True when the pointer lies inside the loaded game data, which is never
// freed: owners of pointers that may point there test this before freeing.
bool GameData_Contains(const void* pointer);
// The first pass met a CODE chunk.
extern bool g_GameDataHasCodeChunk;

// Values of the header chunk (GEN8).
struct GameHeader {
    uint32_t headerOffset = 0;  // file offset of the header's data; 0 before it is read
    uint8_t debugByte = 0;      // 0 when the game was built for debugging
    uint8_t formatVersion = 0;
    bool newFormat = false;  // format 15 and later
    const char* name = nullptr;
    char* configName = nullptr;  // "Default" when the header names none
    char* gameName = nullptr;    // the save-area folder name; null when none
    char* displayName = nullptr;
    uint32_t lastInstanceId = 0;
    uint32_t lastTileId = 0;
    uint32_t gameId = 0;
    uint32_t keptWords6to9[4] = {};
    int32_t windowWidth = 800;
    int32_t windowHeight = 480;
    uint32_t windowFlags = 0x2;
    uint32_t keptWords18to24[7] = {};
    uint64_t keptWords26to27 = 0;
    uint64_t featureMask = ~uint64_t{0};  // all bits before format 12
    uint32_t word30 = 0;
    uint32_t word31 = 6502;
    bool extensionFlag = false;  // bit 16 of the window flags
    int32_t roomOrderCount = 0;
    uint32_t roomOrderOffset = 0;  // file offset of the room indexes
    bool hasGameSpeed = false;
    float gameSpeed = 0.0f;
};
extern GameHeader g_GameHeader;

// The largest window side the header may ask for. Nothing larger is a real
// window, and far larger sizes overflow the arithmetic that centres it.
constexpr int32_t kGameWindowMaxSize = 16384;

// Window flags of the header.
enum GameWindowFlags : uint32_t {
    WINDOW_FLAG_FULLSCREEN = 0x1,
    WINDOW_FLAG_VSYNC = 0x2,
    WINDOW_FLAG_INTERPOLATE = 0x8,
    WINDOW_FLAG_KEEP_ASPECT = 0x10,
    WINDOW_FLAG_SHOW_CURSOR = 0x20,
    WINDOW_FLAG_SIZEABLE = 0x40,
    WINDOW_FLAG_ROAMING_SAVE_AREA = 0x2000,
    WINDOW_FLAG_BORDERLESS = 0x4000,
    WINDOW_FLAG_EXTENSION = 0x10000,
};

// The display name until the header names one.
extern const char* const kDefaultDisplayName;

// The string chunk: per index a file offset of {u32 length, text, terminator}.
struct StringTable {
    uint32_t count = 0;
    uint32_t tableOffset = 0;  // file offset of the offset table
};
extern StringTable g_StringTable;
// The text of string index i, or null when the index or its offset is bad.
const char* GameData_GetString(uint32_t index);
// Whether string index i is in the table; its text goes to `text`, null
// for an entry whose offset is 0.
bool GameData_StringEntry(uint32_t index, const char** text);

// Lists kept for later stages: global initialisation scripts (GLOB), game-end
// scripts (QWEN), feature names (FEAT), as counts and file offsets of their words.
struct CodeIndexList {
    uint32_t count = 0;
    uint32_t offset = 0;
};
extern CodeIndexList g_GlobalInitCodes;
extern CodeIndexList g_GameEndCodes;
extern CodeIndexList g_FeatureStrings;
uint32_t GameData_ListEntry(const CodeIndexList& list, uint32_t index);

// The largest game-data file: its size must fit the signed 32-bit sizes the
// file's offsets and the runner's tables use, with a terminator after it.
constexpr uint32_t kGameDataMaxBytes = 0x7ffffffeu;
// The whole file in a zero-terminated block of the memory manager, its size
// in `size`. Null, with the reason in `why`, for anything but a readable
// regular file of at most kGameDataMaxBytes; never waits on a named pipe.
uint8_t* GameData_ReadWholeFile(const char* path, uint32_t* size, char* why, size_t whyBytes);

// Frees the block and forgets everything read from it (the header, the
// string table and the lists).
void GameData_Forget();

// Calls visit(chunk, context) for every chunk of a non-empty length; false
// when a visit is, or (after a report) when a chunk header or length runs
// past the end of the file. The chunks start after the 8-byte FORM header.
using ChunkVisitor = bool (*)(const ChunkView& chunk, void* context);
bool GameData_WalkChunks(const uint8_t* data, uint32_t size, ChunkVisitor visit, void* context);
// Whether the FORM header's size word counts the rest of the file.
bool GameData_SizeWordMatches(const uint8_t* data, uint32_t size);

// Ends the process after a fatal load error (a function or variable name the
// runner cannot resolve); std::exit unless replaced.
extern void (*g_GameDataFatalExit)(int code);

// Reports what is wrong with the file on the error console and marks the load failed.
void GameData_Fail(const char* format, ...) __attribute__((format(printf, 1, 2)));
bool GameData_Failed();
// Starts a load with no failure noted.
void GameData_ClearFailure();
