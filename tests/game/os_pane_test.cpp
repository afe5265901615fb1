// The OS pane played through the game's input: the file browser's columns,
// its shortened and hovered names, files written or removed showing the next
// frame, a press
// that loads (two files in the rows' overlap) and closes the pane, and the
// close icon.
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "game/os/file_browser.h"
#include "game/panels/panel_support.h"
#include "runner/gamedata/save_area.h"
#include "runner/script/builtin_table.h"
#include "tests/game/panels/panel_run.h"

namespace os_pane_test {

using panel_run::Fact;
using qwl::Value;

TEST(FileBrowserSlots, SixteenNamesAColumnAndRowsThatOverlap)
{
    const struct {
        int32_t index;
        double textX, textY, hitBottom;
    } kCases[] = {
        {0, 464, 410, 480},    {1, 464, 474, 544},
        {15, 464, 1370, 1440}, {16, 1064, 410, 480},  // the 17th: a second column at x + 664
        {33, 1664, 474, 544},
    };
    for (const auto& c : kCases) {
        const game::BrowserSlot slot = game::FileBrowser_Slot(c.index, 400, 260);
        EXPECT_EQ(slot.textX, c.textX) << c.index;
        EXPECT_EQ(slot.textY, c.textY) << c.index;
        EXPECT_EQ(slot.hitX1, c.textX) << c.index;
        EXPECT_EQ(slot.hitY1, c.textY) << c.index;
        EXPECT_EQ(slot.hitX2, c.textX + 550) << c.index;
        EXPECT_EQ(slot.hitY2, c.hitBottom) << c.index;
    }
}

void GuiToWindow(double guiX, double guiY, int32_t* x, int32_t* y)
{
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    Input_WindowToGui(0, 0, &x0, &y0);
    Input_WindowToGui(100, 100, &x1, &y1);
    *x = static_cast<int32_t>(std::lround((guiX - x0) / ((x1 - x0) / 100)));
    *y = static_cast<int32_t>(std::lround((guiY - y0) / ((y1 - y0) / 100)));
}
void Move(double guiX, double guiY)
{
    int32_t x = 0, y = 0;
    GuiToWindow(guiX, guiY, &x, &y);
    IO_SetMousePosition(x, y);
}
void Press(double guiX, double guiY)
{
    int32_t x = 0, y = 0;
    GuiToWindow(guiX, guiY, &x, &y);
    IO_SetMousePosition(x, y);
    IO_MouseDownEvent(1, x, y);
}
void Release() { IO_MouseUpEvent(1, IO_GetWindowMouseX(), IO_GetWindowMouseY()); }

// A press on the first window row whose GUI y lies within [low, high]; false when none does.
bool PressInBand(double guiX, double low, double high)
{
    int32_t x = 0, y = 0;
    GuiToWindow(guiX, (low + high) / 2, &x, &y);
    for (int32_t row = y - 3; row <= y + 3; ++row) {
        float gx = 0, gy = 0;
        Input_WindowToGui(static_cast<float>(x), static_cast<float>(row), &gx, &gy);
        if (gy < low || gy > high) continue;
        IO_SetMousePosition(x, row);
        IO_MouseDownEvent(1, x, row);
        return true;
    }
    return false;
}

void WriteProgram(const std::string& name)
{
    Value path(("myprograms/" + name).c_str());
    Value file = game::panel::CallByName(nullptr, nullptr, "file_text_open_write", {path});
    game::panel::CallByName(nullptr, nullptr, "file_text_write_string", {file, Value("BLOCK")});
    game::panel::CallByName(nullptr, nullptr, "file_text_close", {file});
}

// The names the browser drew in the last frame: "x,y text" by name order of drawing.
std::vector<std::string> s_drawn;
BuiltinRoutine s_drawTextTransformed = nullptr;
void NoteText(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    if (argc >= 3 && RValue_Kind(&args[2]) == VALUE_STRING) {
        char line[256];
        std::snprintf(line, sizeof line, "%g,%g %s", args[0].real, args[1].real, RValue_GetStringOrEmpty(&args[2]));
        s_drawn.emplace_back(line);
    }
    s_drawTextTransformed(result, self, other, argc, args);
}

std::string Drawn(const std::string& name)
{
    for (const std::string& line : s_drawn)
        if (line.find(' ' + name) != std::string::npos) return line;
    return "(none)";
}

std::vector<std::string> s_loaded;
RValue* NoteLoad(CInstance*, CInstance*, RValue* result, int32_t argc, RValue** args)
{
    if (argc > 0) s_loaded.emplace_back(RValue_GetStringOrEmpty(args[0]));
    RValue_InitUndefined(result);
    return result;
}
RValue* SaveAnother(CInstance*, CInstance*, RValue* result, int32_t, RValue**)
{
    WriteProgram("zz.cvlp");
    RValue_InitUndefined(result);
    return result;
}

std::string Loaded()
{
    std::string text;
    for (const std::string& name : s_loaded) text += name + " ";
    s_loaded.clear();
    return text;
}

Value Os() { return qwl::Target(static_cast<double>(game::OBJ_V_OPERATING_SYSTEM)); }
std::string Page()
{
    return std::to_string(static_cast<int>(RValue_AsReal(qwl::Get(Os(), game::row_pane_open).get())));
}

// The pane at (400, 260): names from y 410 on a pitch of 64; the close icon's
// box from x frame_x - 600 - 64 = 2246 to 2310, y 260 to 324.
TEST(FileBrowser, ColumnsHoverASaveThatShowsAndPressesThatLoadAndClose)
{
    const game_run::Run run = panel_run::RunPanels(
        40,
        [](int32_t frame, CInstance*) {
            const std::vector<std::string> drawn = s_drawn;
            s_drawn.clear();
            switch (frame) {
            case 1: {
                // The runner's table is built at start: the spy goes in with the first frame.
                int32_t index = -1;
                Builtin_Find("draw_text_transformed", &index);
                const char* name = nullptr;
                int32_t argumentCount = 0;
                Builtin_GetInfo(index, &name, &s_drawTextTransformed, &argumentCount);
                Builtin_Replace("draw_text_transformed", NoteText);
                break;
            }
            case 2: {
                for (int32_t i = 1; i <= 16; ++i) {
                    char name[16];
                    std::snprintf(name, sizeof name, "p%02d.cvlp", i);
                    WriteProgram(name);
                }
                WriteProgram("program17.cvlp");
                Move(3000, 1000);
                qwl::Set(Os(), game::row_pane_open, Value(1.0));
                break;
            }
            case 4:
                s_drawn = drawn;
                Fact("first", Drawn("p01.cvlp"));
                Fact("sixteenth", Drawn("p16.cvlp"));
                Fact("seventeenth", Drawn("program17.c..."));
                Fact("width", panel_run::Read(Os(), game::row_filebrowser_width));
                Move(1064 + 100, 410 + 20);
                break;
            case 6:
                s_drawn = drawn;
                Fact("hovered", Drawn("program17.cvlp"));
                // The folder is searched on every frame: a file written
                // outside a save shows at once, as does a save, and a file
                // removed goes.
                WriteProgram("zy.cvlp");
                IO_KeyDownEvent(17, 0, false);
                IO_KeyDownEvent('S', 0, false);
                break;
            case 7:
                s_drawn = drawn;
                Fact("before_save", Drawn("zy.cvlp"));
                IO_KeyUpEvent('S', 0);
                IO_KeyUpEvent(17, 0);
                break;
            case 8:
                s_drawn = drawn;
                Fact("after_save", Drawn("zy.cvlp") + " | " + Drawn("zz.cvlp"));
                s_drawn.clear();
                std::filesystem::remove(std::string(Runner_GetSaveAreaRoot()) + "myprograms/zy.cvlp");
                Press(1064 + 100, 410 + 20);
                break;
            case 9:
                s_drawn = drawn;
                Fact("after_remove", Drawn("zy.cvlp") + " | " + Drawn("zz.cvlp"));
                Release();
                break;
            case 11:
                Fact("loaded_17", Loaded() + "page " + Page());
                qwl::Set(Os(), game::row_pane_open, Value(1.0));
                break;
            case 13:
                // Rows 0 and 1 overlap from y 474 to 480: a press there loads both.
                Fact("overlap_y", std::to_string(PressInBand(464 + 100, 474, 480)));
                break;
            case 14: Release(); break;
            case 16:
                Fact("loaded_both", Loaded() + "page " + Page());
                qwl::Set(Os(), game::row_pane_open, Value(1.0));
                break;
            case 18: Press(2280, 290); break;
            case 19: Release(); break;
            case 20:
                s_drawn = drawn;
                Fact("closed", Page() + " " + std::to_string(Drawn("p01.cvlp") != "(none)"));
                break;
            case 22:
                s_drawn = drawn;
                Fact("after_close", Drawn("p01.cvlp"));
                break;
            default: break;
            }
        },
        [] {
            game_run::Replace("qwl_Script_load_program", reinterpret_cast<void*>(NoteLoad));
            game_run::Replace("qwl_Script_save_program_as", reinterpret_cast<void*>(SaveAnother));
        });
    ASSERT_EQ(run.status, 0) << run.output;
    // filebrowser_width = 2910 - 600 - 400.
    EXPECT_EQ(run.Fact("width"), "1910");
    EXPECT_EQ(run.Fact("first"), "464,410 p01.cvlp");
    EXPECT_EQ(run.Fact("sixteenth"), "464,1370 p16.cvlp");
    EXPECT_EQ(run.Fact("seventeenth"), "1064,410 program17.c...");
    EXPECT_EQ(run.Fact("hovered"), "1064,410 program17.cvlp");
    EXPECT_EQ(run.Fact("before_save"), "1064,474 zy.cvlp");
    EXPECT_EQ(run.Fact("after_save"), "1064,474 zy.cvlp | 1064,538 zz.cvlp");
    EXPECT_EQ(run.Fact("after_remove"), "(none) | 1064,474 zz.cvlp");
    EXPECT_EQ(run.Fact("loaded_17"), "program17.cvlp page 0");
    ASSERT_EQ(run.Fact("overlap_y"), "1");
    EXPECT_EQ(run.Fact("loaded_both"), "p01.cvlp p02.cvlp page 0");
    // The close icon shuts the pane; the names are still drawn in that frame.
    EXPECT_EQ(run.Fact("closed"), "0 1");
    EXPECT_EQ(run.Fact("after_close"), "(none)");
}

}  // namespace os_pane_test
