// What the player sees behind a modal dialog that the game opens halfway
// through drawing a frame: the window as it was, the last finished frame
// darkened, and nothing of the frame being drawn nor of an earlier dialog.
// The whole runner plays a writer-made game in a child process; each
// dialog's first picture is read back from the window there and written
// beside the frame the run saves, for this process to check.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/window/virtual_keys.h"
#include "platform/window/window_events.h"
#include "runner/core/value/value.h"
#include "runner/dialog/dialog.h"
#include "runner/dialog/dialog_in_window.h"
#include "runner/dialog/dialog_view.h"
#include "runner/gfx/gr_device.h"
#include "runner/script/calls.h"
#include "runner/script/compiled_value.h"
#include "runner/script/link_record.h"
#include "tests/support/golden_image.h"
#include "tests/support/runner_frame.h"
#include "tools/gamedata/game_description.h"

namespace dialog_behind_test {

constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 400;
constexpr int32_t kDialogFrame = 3;
// Each frame paints the window's left half, then its right half; colours as
// the game gives them (red in the low byte).
constexpr uint32_t kLeft[] = {0, 0x0000C0, 0xC08000, 0x40E0E0};
constexpr uint32_t kRight[] = {0, 0x00C000, 0x8000C0, 0xE04040};

OVCVarRow g_refSetColour{"draw_set_colour", 0};
OVCVarRow g_refRectangle{"draw_rectangle", 0};
OVCVarRow g_refShowMessage{"show_message", 0};
OVCVarRow* g_builtinRefs[] = {&g_refSetColour, &g_refRectangle, &g_refShowMessage, nullptr};
OVCVarRow* g_noVarRows[] = {nullptr};

int32_t s_frame = 0;
int32_t s_dialogs = 0;

void Paint(CInstance* self, uint32_t colour, double left)
{
    qwl::Value ignored, value(static_cast<double>(colour));
    RValue* colourArgs[] = {value.get(), nullptr};
    Builtin_CallRow(self, self, ignored.get(), 1, &g_refSetColour, colourArgs);
    qwl::Value x1(left), y1(0.0), x2(left + kWidth / 2 - 1), y2(static_cast<double>(kHeight - 1)), outline(0.0);
    RValue* rectangle[] = {x1.get(), y1.get(), x2.get(), y2.get(), outline.get(), nullptr};
    Builtin_CallRow(self, self, ignored.get(), 5, &g_refRectangle, rectangle);
}

void ShowMessage(CInstance* self, const char* text)
{
    qwl::Value ignored, message(text);
    RValue* arguments[] = {message.get(), nullptr};
    Builtin_CallRow(self, self, ignored.get(), 1, &g_refShowMessage, arguments);
}

// obj_painter's drawing: in the dialog frame, between the two halves, a tall
// message and then a short one.
void PainterDraw(CInstance* self, CInstance*)
{
    const int32_t frame = ++s_frame < kDialogFrame ? s_frame : kDialogFrame;
    Paint(self, kLeft[frame], 0.0);
    if (s_frame == kDialogFrame) {
        ShowMessage(self, "The first message\nhas\nfive\nlines\nof text.");
        ShowMessage(self, "The second one has one.");
    }
    Paint(self, kRight[frame], kWidth / 2);
}

OVCScriptRow g_rows[] = {
    {"qwl_Object_obj_painter_Draw", reinterpret_cast<void*>(PainterDraw), nullptr},
};

void LinkGame(OVCLinkRecord* record)
{
    record->scriptCount = static_cast<int32_t>(std::size(g_rows));
    record->varNames = g_noVarRows;
    record->builtinRefs = g_builtinRefs;
    record->scripts = g_rows;
}

gamedata::GameDescription PaintingGame(int32_t drawSubtype)
{
    gamedata::GameDescription game;
    game.header.name = "dialog_behind";
    game.header.windowWidth = kWidth;
    game.header.windowHeight = kHeight;
    game.header.roomOrder = {0};
    for (const OVCScriptRow& row : g_rows) game.codeEntries.push_back(row.name);
    gamedata::ObjectDescription painter;
    painter.name = "obj_painter";
    painter.events = {{8, drawSubtype, 0}};
    game.objects = {painter};
    gamedata::RoomDescription room;
    room.name = "rm_only";
    room.width = kWidth;
    room.height = kHeight;
    room.colour = 0x303030;
    gamedata::RoomInstanceDescription placed;
    placed.id = 100001;
    room.instances = {placed};
    game.rooms = {room};
    game.header.lastInstanceId = 100001;
    return game;
}

std::string DialogFile(const std::string& png, int32_t dialog)
{
    return png.substr(0, png.size() - 4) + ".dialog" + std::to_string(dialog);
}

// In the child: the window as the dialog's first picture left it, and the
// dialog's bounds, then Enter.
void WatchDialog(DialogView& view)
{
    ++s_dialogs;
    std::vector<uint32_t> pixels(static_cast<size_t>(kWidth * kHeight), 0xDEADBEEFu);
    GR_D3D_Device->ReadPixels(TextureHandle{}, 0, 0, kWidth, kHeight, pixels.data(), 0);
    const DialogRect bounds = view.Bounds();
    std::ofstream out(DialogFile(test_support::g_frameRunPng, s_dialogs), std::ios::binary);
    out.write(reinterpret_cast<const char*>(&bounds), sizeof bounds);
    out.write(reinterpret_cast<const char*>(pixels.data()), static_cast<std::streamsize>(pixels.size() * 4));
    WindowEvent enter{};
    enter.kind = WindowEventKind::KeyDown;
    enter.key = VK_RETURN;
    view.HandleEvent(enter);
}

struct DialogPicture {
    DialogRect bounds{};
    std::vector<uint32_t> pixels;
};

DialogPicture ReadDialog(const std::string& png, int32_t dialog)
{
    DialogPicture picture;
    std::ifstream in(DialogFile(png, dialog), std::ios::binary);
    in.read(reinterpret_cast<char*>(&picture.bounds), sizeof picture.bounds);
    picture.pixels.resize(static_cast<size_t>(kWidth * kHeight));
    in.read(reinterpret_cast<char*>(picture.pixels.data()), static_cast<std::streamsize>(picture.pixels.size() * 4));
    if (!in) picture.pixels.clear();
    return picture;
}

// Black at 0.4 over the colour, a channel at a time.
uint32_t Darkened(uint32_t colour)
{
    uint32_t out = 0;
    for (int32_t shift = 0; shift < 24; shift += 8)
        out |= static_cast<uint32_t>((((colour >> shift) & 0xFFu) * 153u + 127u) / 255u) << shift;
    return out;
}

bool Near(uint32_t a, uint32_t b)
{
    for (int32_t shift = 0; shift < 24; shift += 8) {
        const int32_t d = static_cast<int32_t>((a >> shift) & 0xFFu) - static_cast<int32_t>((b >> shift) & 0xFFu);
        if (d > 1 || d < -1) return false;
    }
    return true;
}

class DialogBehind : public ::testing::TestWithParam<int32_t> {};

TEST_P(DialogBehind, TheLastFinishedFrameIsBehindEachDialogAndTheFrameGoesOnWithoutThem)
{
    s_frame = 0;
    s_dialogs = 0;
    Dialog_SetForm(Dialog_InWindowForm());
    g_DialogFrameObserver = WatchDialog;
    const std::string name = GetParam() == 0 ? "dialog_behind_draw" : "dialog_behind_draw_gui";
    const std::string png =
        test_support::RunGameForFrame(gamedata::WriteGameData(PaintingGame(GetParam())), LinkGame, name, kDialogFrame);
    g_DialogFrameObserver = nullptr;
    Dialog_SetForm(nullptr);

    // Frame 2 was the last one shown when the dialogs opened in frame 3.
    for (int32_t dialog = 1; dialog <= 2; ++dialog) {
        const DialogPicture picture = ReadDialog(png, dialog);
        ASSERT_FALSE(picture.pixels.empty()) << "dialog " << dialog << " was not seen";
        // The frame's outline may fall a pixel outside the bounds.
        const DialogRect& b = picture.bounds;
        const DialogRect drawn{b.x - 1, b.y - 1, b.width + 2, b.height + 2};
        size_t wrong = 0;
        uint32_t firstWrong = 0;
        for (int32_t y = 0; y < kHeight; ++y) {
            for (int32_t x = 0; x < kWidth; ++x) {
                if (drawn.Contains(x, y)) continue;
                const uint32_t expected = Darkened(x < kWidth / 2 ? kLeft[2] : kRight[2]);
                const uint32_t seen = picture.pixels[static_cast<size_t>(y * kWidth + x)];
                if (Near(seen, expected)) continue;
                if (wrong++ == 0) firstWrong = seen;
            }
        }
        EXPECT_EQ(wrong, 0u) << "dialog " << dialog << ": first wrong pixel " << std::hex << firstWrong;
    }
    EXPECT_LT(ReadDialog(png, 2).bounds.height, ReadDialog(png, 1).bounds.height);

    // The frame the dialogs opened in was finished and shown without them.
    std::vector<uint32_t> pixels;
    int32_t width = 0;
    int32_t height = 0;
    ASSERT_TRUE(golden::ReadPng(png, &pixels, &width, &height)) << "no frame saved at " << png;
    ASSERT_EQ(width, kWidth);
    ASSERT_EQ(height, kHeight);
    size_t wrong = 0;
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
            wrong += pixels[static_cast<size_t>(y * kWidth + x)] !=
                     (0xFF000000u | (x < kWidth / 2 ? kLeft[kDialogFrame] : kRight[kDialogFrame]));
    EXPECT_EQ(wrong, 0u);
}

// The Draw event paints the application surface; the Draw GUI event paints
// the frame over it, after the surface was put there.
INSTANTIATE_TEST_SUITE_P(DrawAndDrawGui, DialogBehind, ::testing::Values(0, 64));

}  // namespace dialog_behind_test
