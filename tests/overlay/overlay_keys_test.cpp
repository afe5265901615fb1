// The overlay's key table and the per-frame hand-over of keys and modifiers.
#include <gtest/gtest.h>

#include <imgui.h>
#include <set>

#include "runner/overlay/overlay_keys.h"

namespace overlay_keys_test {

TEST(OverlayKeys, TableGivesSidedModifiersAndNothingForTheGenericOnes)
{
    const struct {
        int32_t code;
        int32_t key;
    } cases[] = {
        {7, 0},     {8, 523},   {9, 512},   {13, 525},  {16, 0},    {17, 0},    {18, 0},    {19, 599},
        {20, 0},    {33, 517},  {36, 519},  {37, 513},  {38, 515},  {48, 536},  {57, 545},  {65, 546},
        {90, 571},  {93, 0},    {96, 600},  {107, 614}, {108, 0},   {109, 613}, {123, 583}, {144, 0},
        {160, 528}, {161, 532}, {162, 527}, {163, 531}, {164, 529}, {165, 533}, {186, 589}, {222, 584},
        {223, 0},   {255, 0},   {-1, 0},    {256, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(DebugOverlay_VirtualKeyToImGuiKey(c.code), c.key) << c.code;
}

std::set<int32_t> g_held;
bool Held(int32_t code) { return g_held.count(code) != 0; }

TEST(OverlayKeys, ReleasingCtrlAloneReleasesTheModifier)
{
    ImGuiIO io;
    OverlayKeys_FillKeyMap(io);
    g_held = {17, 162, 67};
    OverlayKeys_Feed(io, Held);
    EXPECT_TRUE(io.KeyCtrl);
    EXPECT_TRUE(io.KeysDown[OVERLAY_KEY_LEFT_CTRL - OVERLAY_KEY_BASE]);
    EXPECT_TRUE(io.KeysDown[io.KeyMap[ImGuiKey_C]]);

    // Nothing held at all: the modifier goes up with its key.
    g_held = {};
    OverlayKeys_Feed(io, Held);
    EXPECT_FALSE(io.KeyCtrl);
    EXPECT_FALSE(io.KeysDown[io.KeyMap[ImGuiKey_C]]);

    // The generic codes set the modifiers but are no keys of their own.
    g_held = {16, 18, 92};
    OverlayKeys_Feed(io, Held);
    EXPECT_TRUE(io.KeyShift && io.KeyAlt && io.KeySuper);
    int32_t down = 0;
    for (bool held : io.KeysDown) down += held ? 1 : 0;
    EXPECT_EQ(down, 1);  // the right Windows key only
}

}  // namespace overlay_keys_test
