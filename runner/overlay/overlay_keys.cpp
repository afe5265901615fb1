/*
 * Translates the runner's key codes into the interface library's key input. A short list of code
 * ranges is expanded at compile time into a 256-entry table, and every lookup goes through that
 * table. The key map and the per-frame held flags both subtract the same base from a key number,
 * so the library finds a named key at the index where the feed stored it. The map has to be filled
 * before the library can recognise its named keys, and the feed then has to run for each frame.
 */
#include "runner/overlay/overlay_keys.h"

#include <array>
#include <imgui.h>

namespace {

struct KeyRange {
    uint8_t first, last;  // runner codes, inclusive
    // Code c of a range gets key + (c - first): in {65, 90, 546}, code 67 gives 548, which is
    // OVERLAY_KEY_C.
    int16_t key;          // the first code's key number; the rest follow in order
};

// Runs of codes whose key numbers follow one another.
constexpr KeyRange kKeyRanges[] = {
    {8, 8, 523},     {9, 9, 512},     {13, 13, 525},   {19, 19, 599},   {27, 27, 526},   {32, 32, 524},
    {33, 33, 517},   {34, 34, 518},   {35, 35, 520},   {36, 36, 519},   {37, 37, 513},   {38, 38, 515},
    {39, 39, 514},   {40, 40, 516},   {44, 44, 598},   {45, 45, 521},   {46, 46, 522},   {48, 57, 536},
    {65, 90, 546},   {91, 91, 530},   {92, 92, 534},   {96, 105, 600},  {106, 106, 612}, {107, 107, 614},
    {109, 109, 613}, {110, 110, 610}, {111, 111, 611}, {112, 123, 572}, {160, 160, 528}, {161, 161, 532},
    {162, 162, 527}, {163, 163, 531}, {164, 164, 529}, {165, 165, 533}, {186, 186, 589}, {187, 187, 590},
    {188, 188, 585}, {189, 189, 586}, {190, 190, 587}, {191, 191, 588}, {192, 192, 594}, {219, 219, 591},
    {220, 220, 592}, {221, 221, 593}, {222, 222, 584},
};

constexpr std::array<int16_t, 256> MakeTable()
{
    // Value-initialised, so each code outside the ranges holds 0, which is OVERLAY_KEY_NONE.
    std::array<int16_t, 256> table{};
    for (const KeyRange& range : kKeyRanges)
        for (int code = range.first; code <= range.last; ++code)
            table[static_cast<size_t>(code)] = static_cast<int16_t>(range.key + (code - range.first));
    return table;
}

constexpr std::array<int16_t, 256> kTable = MakeTable();

constexpr int32_t kCodeShift = 16;
constexpr int32_t kCodeControl = 17;
constexpr int32_t kCodeAlt = 18;
constexpr int32_t kCodeLeftWin = 91;
constexpr int32_t kCodeRightWin = 92;

}  // namespace

int32_t DebugOverlay_VirtualKeyToImGuiKey(int32_t code)
{
    // The table has exactly 256 entries; a code outside it gets the same answer as a code without
    // a row.
    if (code < 0 || code > 255) return OVERLAY_KEY_NONE;
    return kTable[static_cast<size_t>(code)];
}

void OverlayKeys_FillKeyMap(ImGuiIO& io)
{
    struct Pair {
        ImGuiKey_ named;
        int32_t key;
    };
    static constexpr Pair kMap[] = {
        {ImGuiKey_Tab, OVERLAY_KEY_TAB},         {ImGuiKey_LeftArrow, OVERLAY_KEY_LEFT},
        {ImGuiKey_RightArrow, OVERLAY_KEY_RIGHT}, {ImGuiKey_UpArrow, OVERLAY_KEY_UP},
        {ImGuiKey_DownArrow, OVERLAY_KEY_DOWN},   {ImGuiKey_PageUp, OVERLAY_KEY_PAGE_UP},
        {ImGuiKey_PageDown, OVERLAY_KEY_PAGE_DOWN}, {ImGuiKey_Home, OVERLAY_KEY_HOME},
        {ImGuiKey_End, OVERLAY_KEY_END},         {ImGuiKey_Insert, OVERLAY_KEY_INSERT},
        {ImGuiKey_Delete, OVERLAY_KEY_DELETE},   {ImGuiKey_Backspace, OVERLAY_KEY_BACKSPACE},
        {ImGuiKey_Space, OVERLAY_KEY_SPACE},     {ImGuiKey_Enter, OVERLAY_KEY_ENTER},
        {ImGuiKey_Escape, OVERLAY_KEY_ESCAPE},   {ImGuiKey_KeyPadEnter, OVERLAY_KEY_ENTER},
        {ImGuiKey_A, OVERLAY_KEY_A},             {ImGuiKey_C, OVERLAY_KEY_C},
        {ImGuiKey_V, OVERLAY_KEY_V},             {ImGuiKey_X, OVERLAY_KEY_X},
        {ImGuiKey_Y, OVERLAY_KEY_Y},             {ImGuiKey_Z, OVERLAY_KEY_Z},
    };
    // Must match the index used in OverlayKeys_Feed. Tab, 512, lands on 256 and the largest
    // number, 614, on 358. Both Enter entries share one index, since the table has no separate
    // number for the keypad's.
    for (const Pair& pair : kMap) io.KeyMap[pair.named] = pair.key - OVERLAY_KEY_BASE;
}

void OverlayKeys_Feed(ImGuiIO& io, bool (*down)(int32_t code))
{
    // The loop below only ever sets flags, so without this a released key would stay held.
    for (bool& held : io.KeysDown) held = false;
    for (int32_t code = 0; code < 256; ++code) {
        const int32_t key = DebugOverlay_VirtualKeyToImGuiKey(code);
        if (key != OVERLAY_KEY_NONE && down(code)) io.KeysDown[key - OVERLAY_KEY_BASE] = true;
    }
    io.KeyCtrl = down(kCodeControl);
    io.KeyShift = down(kCodeShift);
    io.KeyAlt = down(kCodeAlt);
    // The library has a single Super flag, so either of the two codes sets it.
    io.KeySuper = down(kCodeLeftWin) || down(kCodeRightWin);
}
