// The header chunk (GEN8): names, ids, window settings, room order, game speed.
#include <cmath>
#include <cstring>

#include "runner/core/console.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/run_flags.h"
#include "runner/core/string/string_helpers.h"
#include "runner/core/timing.h"
#include "runner/core/variable_names.h"
#include "runner/gamedata/game_data.h"

GameHeader g_GameHeader;
const char* const kDefaultDisplayName = "Made with Quillwork";

namespace {

// Where the room order lies, by format version: {count word, first entry word}.
void RoomOrderWords(uint32_t version, uint32_t* countWord, uint32_t* firstWord)
{
    // The count moves back as later versions put words before it: word 25 is the display name from
    // version 10, 26 and 27 come with 11, 28 and 29 with 12, 30 with 13 and 31 with 14. Version 9
    // thus has its count at 25 and entries from 26, version 14 its count at 32 and entries from
    // 33.
    if (version < 8) {
        *countWord = 11;
    } else if (version < 10) {
        *countWord = 25;
    } else if (version == 10) {
        *countWord = 26;
    } else if (version == 11) {
        *countWord = 28;
    } else if (version == 12) {
        *countWord = 30;
    } else if (version == 13) {
        *countWord = 31;
    } else {
        *countWord = 32;
    }
    *firstWord = *countWord + 1;
}

bool HeaderWord(const ChunkView& chunk, uint32_t word, uint32_t* out)
{
    // Takes word indexes, not byte offsets: word 17 is read at byte 68 of the chunk.
    if (chunk.Word(word * 4, out)) return true;
    GameData_Fail("The header chunk is truncated: word %u lies past its %u bytes", word, chunk.length);
    return false;
}

// A string named by an offset word: null for offset 0; a bad offset fails the load.
bool HeaderText(const ChunkView& chunk, uint32_t word, const char** out)
{
    uint32_t offset = 0;
    if (!HeaderWord(chunk, word, &offset)) return false;
    *out = chunk.Text(offset);
    // Offset 0 is a valid absence and succeeds with null, so callers must handle a null text even
    // when the result is true.
    if (offset != 0 && *out == nullptr) {
        GameData_Fail("The header's string at word %u (offset %u) lies outside the file", word, offset);
        return false;
    }
    return true;
}

// Runs in both passes, so the size check and the windowed option apply each time and the second
// pass cannot bring back a flag the first one cleared.
bool ReadWindow(const ChunkView& chunk)
{
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t flags = 0;
    if (!HeaderWord(chunk, 15, &width) || !HeaderWord(chunk, 16, &height) || !HeaderWord(chunk, 17, &flags))
        return false;
    // The window, the application surface and the screen arithmetic that
    // centres and scales the window all take this size as it is.
    const auto signedWidth = static_cast<int32_t>(width);
    // Read as signed so that a word such as 0xFFFFFFFF becomes -1 and is refused by the lower
    // bound.
    const auto signedHeight = static_cast<int32_t>(height);
    if (signedWidth < 1 || signedWidth > kGameWindowMaxSize || signedHeight < 1 || signedHeight > kGameWindowMaxSize) {
        GameData_Fail("The header's window size %d x %d is outside 1 to %d pixels a side", signedWidth, signedHeight,
                      kGameWindowMaxSize);
        return false;
    }
    g_GameHeader.windowWidth = static_cast<int32_t>(width);
    g_GameHeader.windowHeight = static_cast<int32_t>(height);
    // Only the stored flags lose the full-screen bit; the chunk itself is unchanged.
    if (g_OptionInAWindow) flags &= ~WINDOW_FLAG_FULLSCREEN;
    g_GameHeader.windowFlags = flags;
    return true;
}

bool ReadRoomOrder(const ChunkView& chunk)
{
    uint32_t countWord = 0;
    uint32_t firstWord = 0;
    // Depends on formatVersion, which the caller must have stored already.
    RoomOrderWords(g_GameHeader.formatVersion, &countWord, &firstWord);
    uint32_t count = 0;
    if (!HeaderWord(chunk, countWord, &count)) return false;
    // The second test is needed because count * 4 wraps at 32 bits: a count of 0x40000001 becomes
    // 4 bytes and could pass the first test alone.
    if (!chunk.HasBytes(firstWord * 4, count * 4) || count > chunk.length / 4) {
        GameData_Fail("The header's room order of %u rooms does not fit its %u bytes", count, chunk.length);
        return false;
    }
    g_GameHeader.roomOrderCount = static_cast<int32_t>(count);
    // The entries stay in the file's block; only their count and their offset from the file's
    // start are kept.
    g_GameHeader.roomOrderOffset = chunk.start + firstWord * 4;
    return true;
}

}  // namespace

// First pass: everything the window and the built-in registration need (the
// loader registers the built-ins right after it).
bool GameHeader_ReadFirstPass(const ChunkView& chunk)
{
    g_StartupConsole->Output("Get Header Information\n");
    GameHeader& header = g_GameHeader;
    uint32_t word0 = 0;
    if (!HeaderWord(chunk, 0, &word0)) return false;
    header.headerOffset = chunk.start;
    // The lowest byte is the debug byte and the next one the version: 0x00000E01 gives debug byte
    // 1 and version 14.
    header.debugByte = static_cast<uint8_t>(word0 & 0xff);
    header.formatVersion = static_cast<uint8_t>((word0 >> 8) & 0xff);
    const uint32_t version = header.formatVersion;

    const char* name = nullptr;
    const char* config = nullptr;
    const char* gameName = nullptr;
    uint32_t flags = 0;
    // Word 17 is required whatever the version, so a header shorter than 18 words (72 bytes) fails
    // here.
    if (!HeaderText(chunk, 1, &name) || !HeaderText(chunk, 2, &config) || !HeaderText(chunk, 10, &gameName) ||
        !HeaderWord(chunk, 5, &header.gameId) || !HeaderWord(chunk, 17, &flags))
        return false;
    // Kept as the pointer that was read, while the configuration, game and display names are
    // copies that GameData_Forget frees.
    header.name = name;
    String_Replace(&header.configName, config != nullptr ? config : "Default");
    String_Free(header.gameName);
    // Stays null without a name; Runner_SafeGameName turns that into an empty name, which leaves
    // the game without a save-area root.
    header.gameName = gameName != nullptr ? String_Duplicate(gameName) : nullptr;
    header.extensionFlag = (flags & WINDOW_FLAG_EXTENSION) != 0;

    if (version >= 10) {
        const char* displayName = nullptr;
        if (!HeaderText(chunk, 25, &displayName)) return false;
        // Without a display name in the file, the value already in the header stays.
        if (displayName != nullptr) String_Replace(&header.displayName, displayName);
    }
    uint32_t low = 0;
    uint32_t high = 0;
    if (version >= 11) {
        if (!HeaderWord(chunk, 26, &low) || !HeaderWord(chunk, 27, &high)) return false;
        // The lower half comes first in the file: words 5 and 1 make 0x100000005. The cast must
        // come before the shift, as a 32-bit value cannot be shifted by 32.
        header.keptWords26to27 = static_cast<uint64_t>(high) << 32 | low;
    }
    if (version >= 12) {
        if (!HeaderWord(chunk, 28, &low) || !HeaderWord(chunk, 29, &high)) return false;
        header.featureMask = static_cast<uint64_t>(high) << 32 | low;
        if (version >= 13 && !HeaderWord(chunk, 30, &header.word30)) return false;
        if (version >= 14 && !HeaderWord(chunk, 31, &header.word31)) return false;
    } else {
        // Versions below 12 carry no mask, so every feature bit counts as set.
        header.featureMask = ~uint64_t{0};
    }
    // Older headers have no window size to read, so the window fields keep their values.
    if (version >= 8 && !ReadWindow(chunk)) return false;
    header.newFormat = version >= 15;
    g_VariableNamesFromInstanceTable = header.newFormat;
    return true;
}

// Second pass: ids, the window again, the room order and the game speed.
bool GEN8_Load(const ChunkView& chunk)
{
    GameHeader& header = g_GameHeader;
    uint32_t word0 = 0;
    // Fields are stored as they are read, so a failure part of the way leaves the earlier ones
    // changed.
    if (!HeaderWord(chunk, 0, &word0) || !HeaderWord(chunk, 5, &header.gameId) ||
        !HeaderWord(chunk, 3, &header.lastInstanceId) || !HeaderWord(chunk, 4, &header.lastTileId))
        return false;
    // Set again before ReadRoomOrder, which picks the place of the room count by it.
    header.formatVersion = static_cast<uint8_t>((word0 >> 8) & 0xff);
    const uint32_t version = header.formatVersion;
    for (uint32_t i = 0; i < 4; ++i)
        if (!HeaderWord(chunk, 6 + i, &header.keptWords6to9[i])) return false;
    if (version >= 8) {
        if (!ReadWindow(chunk)) return false;
        for (uint32_t i = 0; i < 7; ++i)
            if (!HeaderWord(chunk, 18 + i, &header.keptWords18to24[i])) return false;
    }
    // Must precede the game speed, whose place depends on the number of rooms.
    if (!ReadRoomOrder(chunk)) return false;
    if (version >= 14) {
        uint32_t speedBits = 0;
        // Entries start at word 33 in these versions and ten words lie between the last one and
        // the speed. With 3 rooms the entries fill words 33 to 35 and the speed is word 46.
        if (!HeaderWord(chunk, 43 + static_cast<uint32_t>(header.roomOrderCount), &speedBits)) return false;
        // The word holds the bits of a float, so they are copied, not converted as a number.
        std::memcpy(&header.gameSpeed, &speedBits, sizeof speedBits);
        // The finite test is needed besides the comparison, because NaN <= 0 is false and would
        // slip through. hasGameSpeed and the clock are set only after this check.
        if (!std::isfinite(header.gameSpeed) || header.gameSpeed <= 0.0f) {
            GameData_Fail("The header's game speed %g is not a positive number", static_cast<double>(header.gameSpeed));
            return false;
        }
        header.hasGameSpeed = true;
        GameClock_SetFPS(&g_GameClock, header.gameSpeed);
    }
    return true;
}
