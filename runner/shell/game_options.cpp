// The OPTN chunk in its two layouts, and the option constants.
#include "runner/shell/game_options.h"

#include <cstdlib>
#include <cstring>

#include "runner/core/command_line.h"
#include "runner/core/error/error_settings.h"
#include "runner/core/run_flags.h"
#include "runner/core/timing.h"
#include "runner/core/value/value.h"
#include "runner/gamedata/game_data.h"
#include "runner/gfx/draw_state.h"
#include "runner/overlay/overlay.h"
#include "runner/shell/frame.h"
#include "runner/storage/save_path.h"
#include "runner/window/window.h"

// Turns the options chunk into g_GameOptions and hands some of the values on to the window,
// drawing, error and save code. GameData_LoadChunks calls Options_InitDefaults before it walks the
// chunks, so OPTN_Load writes over defaults. OPTN_Load picks one of two word layouts, reads its
// fixed words, then the name and value pairs that follow them. Both layouts fill the same fields,
// so later code need not know which one the file had.
GameOptions g_GameOptions;

namespace {

constexpr uint32_t kOptionsNewFormatVersion = 2;
constexpr uint32_t kNewFormatConstantsWord = 15;
constexpr uint32_t kOldFormatConstantsWord = 35;

bool OptionBit(uint32_t bits, uint32_t bit) { return ((bits >> bit) & 1u) != 0; }

// Flags are stored under the bit numbers of the new layout, whichever layout they came from. Both
// states are written, so a flag that is off also clears a bit set earlier.
void KeepOptionFlag(uint32_t bit, bool on)
{
    if (on)
        g_GameOptions.keptFlags |= 1u << bit;
    else
        g_GameOptions.keptFlags &= ~(1u << bit);
}

// Depends on g_GameHeader, which must be filled before the options are read.
bool OptionsHeaderFiveOrLater() { return g_GameHeader.formatVersion >= 5; }

// Pushes the options that other parts of the runner read from their own state.
void ApplyGameOptions()
{
    // These targets hold their own copies, so a change to g_GameOptions reaches them only when
    // this runs again, as it does after the defaults and after a read chunk.
    g_PauseWhenInactive = g_GameOptions.pauseWhenInactive;
    ErrorSettings_SetAllErrorsFatal(g_GameOptions.allErrorsAbort);
    LoadSave_SetUnrestrictedFileAccess(g_GameOptions.sandboxOff);
}

void OptionsSetFullscreen(bool on)
{
    // With g_OptionInAWindow set, the file's fullscreen choice is dropped and the field keeps its
    // default.
    if (!g_OptionInAWindow) g_GameOptions.fullscreen = on;
}

void OptionsSetWindowColour(uint32_t colour)
{
    g_GameOptions.windowColour = colour;
    Window_SetColour(colour);
}

void ReadNewFormatBits(uint32_t bits)
{
    OptionsSetFullscreen(OptionBit(bits, OPTION_BIT_FULLSCREEN));
    g_GameOptions.showCursor = OptionBit(bits, OPTION_BIT_SHOW_CURSOR);
    g_GameOptions.altEnterTogglesFullscreen = OptionBit(bits, OPTION_BIT_ALT_ENTER);
    g_GameOptions.pauseWhenInactive = OptionBit(bits, OPTION_BIT_PAUSE_INACTIVE);
    g_GameOptions.allErrorsAbort = OptionBit(bits, OPTION_BIT_ERRORS_ABORT);
    static constexpr uint32_t kKeptBits[] = {1, 3, 5, 6, 8, 10, 11, 12, 13, 14, 16, 17, 18, 20, 22, 24, 25};
    // Stored under their own positions without being acted on here; bit 5, for example, lands in
    // keptFlags as 1 << 5.
    for (uint32_t bit : kKeptBits) KeepOptionFlag(bit, OptionBit(bits, bit));
    if (OptionsHeaderFiveOrLater())
        KeepOptionFlag(OPTION_BIT_HEADER_V5_FLAG, OptionBit(bits, OPTION_BIT_HEADER_V5_FLAG));
    g_GameOptions.collisionOption = OptionBit(bits, OPTION_BIT_COLLISION);
    // In wallpaper mode the file has no say over the sandbox, and the field stays at its default.
    if (!g_RunnerOptions.wallpaper) g_GameOptions.sandboxOff = OptionBit(bits, OPTION_BIT_SANDBOX_OFF);
    g_ArrayCopyOnWrite = OptionBit(bits, OPTION_BIT_COPY_ON_WRITE);
}

// The words of the new layout; false when the chunk is too short for them.
bool ReadOptionsNewLayout(const ChunkView& chunk)
{
    uint32_t words[kNewFormatConstantsWord] = {};
    // All words are read before any is used, so a chunk that is too short leaves the options as
    // they were.
    for (uint32_t i = 0; i < kNewFormatConstantsWord; ++i)
        if (!chunk.Word(i * 4, &words[i])) return false;
    ReadNewFormatBits(words[2]);
    g_GameOptions.percentage = static_cast<int32_t>(words[4]);
    OptionsSetWindowColour(words[5]);
    g_GameOptions.keptWord9 = static_cast<int32_t>(words[9]);
    g_GameOptions.keptWord10 = static_cast<int32_t>(words[10]);
    g_GameOptions.dataBlockOffset = words[13];
    g_GameOptions.keptWord14Flag = words[14] != 0;
    return true;
}

bool ReadOptionsOldLayout(const ChunkView& chunk)
{
    uint32_t words[kOldFormatConstantsWord] = {};
    for (uint32_t i = 0; i < kOldFormatConstantsWord; ++i)
        if (!chunk.Word(i * 4, &words[i])) return false;
    // An old-layout flag takes a whole word, and any nonzero value counts as on.
    auto on = [&words](uint32_t word) { return words[word] != 0; };
    OptionsSetFullscreen(on(0));
    KeepOptionFlag(1, on(1));
    KeepOptionFlag(3, on(3));
    g_GameOptions.showCursor = on(4);
    g_GameOptions.percentage = static_cast<int32_t>(words[5]);
    // From here word numbers and bit numbers part: word 6 feeds bit 5, word 7 bit 6 and word 13
    // bit 8.
    KeepOptionFlag(5, on(6));
    KeepOptionFlag(6, on(7));
    OptionsSetWindowColour(words[8]);
    KeepOptionFlag(8, on(13));
    g_GameOptions.keptWord9 = static_cast<int32_t>(words[14]);
    g_GameOptions.altEnterTogglesFullscreen = on(15);
    // Words 16 to 20 feed bits 10 to 14; bit 12, for instance, reads word 18.
    for (uint32_t bit = 10; bit <= 14; ++bit) KeepOptionFlag(bit, on(16 + bit - 10));
    g_GameOptions.keptWord10 = static_cast<int32_t>(words[21]);
    g_GameOptions.pauseWhenInactive = on(22);
    // This layout reads no word for bits 24 and 25, so they are cleared outright.
    KeepOptionFlag(24, false);
    KeepOptionFlag(25, false);
    KeepOptionFlag(16, on(23));
    g_GameOptions.dataBlockOffset = words[26];
    KeepOptionFlag(17, on(27));
    g_GameOptions.keptWord14Flag = on(28);
    KeepOptionFlag(18, on(29));
    KeepOptionFlag(20, on(31));
    g_GameOptions.allErrorsAbort = on(32);
    KeepOptionFlag(22, on(33));
    if (OptionsHeaderFiveOrLater()) KeepOptionFlag(OPTION_BIT_HEADER_V5_FLAG, on(34));
    return true;
}

int32_t OptionsDecimal(const char* text) { return Runner_ParseDecimal(text); }

// The constants' pairs start at the count word; every pair's texts must lie
// in the file.
bool ReadOptionConstants(const ChunkView& chunk, uint32_t countWord)
{
    uint32_t count = 0;
    if (!chunk.Word(countWord * 4, &count)) return false;
    const uint32_t first = (countWord + 1) * 4;
    // The start is checked first because the unsigned subtraction would wrap if the chunk ended
    // before it. Dividing the room by 8 avoids overflow in count * 8. In the new layout the pairs
    // start at byte 64, so a chunk of 80 bytes has room for 2.
    if (!chunk.HasBytes(first, 0) || count > (chunk.length - first) / 8) {
        GameData_Fail("The options chunk lists %u constants but has room for fewer", count);
        return false;
    }
    g_GameOptions.constantNames.clear();
    g_GameOptions.constantValues.clear();
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t nameOffset = 0;
        uint32_t valueOffset = 0;
        // The count check above has already shown that both words of each pair lie in the chunk,
        // so the results are not tested.
        chunk.Word(first + i * 8, &nameOffset);
        chunk.Word(first + i * 8 + 4, &valueOffset);
        const char* name = chunk.Text(nameOffset);
        const char* value = chunk.Text(valueOffset);
        if (name == nullptr || value == nullptr) {
            GameData_Fail("Option constant %u has a name or value outside the file", i);
            return false;
        }
        // The names matched here set runner state and stay out of the constant lists; every other
        // name is listed.
        if (std::strcmp(name, "@@SleepMargin") == 0) {
            g_SleepMargin = OptionsDecimal(value);
        } else if (std::strcmp(name, "@@DrawColour") == 0) {
            g_GameOptions.drawColour = Options_ParseNumber(value);
            Draw_SetDefaultColour(g_GameOptions.drawColour);
        } else if (std::strcmp(name, "@@VersionMajor") == 0) {
            g_GameOptions.versionMajor = OptionsDecimal(value);
        } else if (std::strcmp(name, "@@VersionMinor") == 0) {
            g_GameOptions.versionMinor = OptionsDecimal(value);
        } else if (std::strcmp(name, "@@VersionBuild") == 0) {
            g_GameOptions.versionBuild = OptionsDecimal(value);
        } else if (std::strcmp(name, "@@VersionRevision") == 0) {
            g_GameOptions.versionRevision = OptionsDecimal(value);
        } else {
            // The two lists grow together, so a name and its value share an index.
            g_GameOptions.constantNames.push_back(name);
            g_GameOptions.constantValues.push_back(value);
        }
    }
    return true;
}

}  // namespace

uint32_t Options_ParseNumber(const char* text)
{
    if (text == nullptr) return 0;
    // Base 0 lets the prefix choose the base: "0x10" gives 16, "010" gives 8 and "10" gives 10.
    // Text with no leading number gives 0.
    return static_cast<uint32_t>(std::strtoul(text, nullptr, 0));
}

void Options_InitDefaults()
{
    // The collision option outlives the reset. The old layout never writes it, so after such a
    // file the earlier value still holds.
    const bool collision = g_GameOptions.collisionOption;
    g_GameOptions = GameOptions{};
    g_GameOptions.collisionOption = collision;
    ApplyGameOptions();
}

// False means just an unknown new-format version, which leaves the defaults alone. A chunk too
// short for its fields returns true, but records a failure through GameData_Fail.
bool OPTN_Load(const ChunkView& chunk)
{
    uint32_t first = 0;
    if (!chunk.Word(0, &first)) {
        GameData_Fail("The options chunk is too short");
        return true;
    }
    // The top bit of the first word marks the new layout. In the old one that word is the
    // fullscreen flag, so a 0 or 1 there selects the old reader.
    const bool newFormat = static_cast<int32_t>(first) < 0;
    if (newFormat) {
        uint32_t version = 0;
        if (!chunk.Word(4, &version) || version != kOptionsNewFormatVersion) return false;
    }
    const bool fields = newFormat ? ReadOptionsNewLayout(chunk) : ReadOptionsOldLayout(chunk);
    if (!fields) {
        GameData_Fail("The options chunk is too short for its fields");
        return true;
    }
    // The result is not needed: bad pairs are reported inside, and the fixed options already read
    // are still applied below.
    ReadOptionConstants(chunk, newFormat ? kNewFormatConstantsWord : kOldFormatConstantsWord);
    Overlay_SetGameVersion(g_GameOptions.versionMajor, g_GameOptions.versionMinor, g_GameOptions.versionRevision,
                           g_GameOptions.versionBuild);
    ApplyGameOptions();
    return true;
}
