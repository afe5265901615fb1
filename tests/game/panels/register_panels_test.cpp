// The register panels on the desk: what they draw (recorded), their sizes
// after the creation chain, clicking a bit, dragging on the 16-unit grid and
// resizing within the limits.
#include <string>
#include <vector>

#include "runner/gfx/record/draw_record.h"
#include "runner/script/builtin_table.h"
#include "tests/game/panels/panel_run.h"

namespace register_panels_test {

using namespace panel_run;

// One register's drawing, summed up: shadow layers, pins and where the first
// sits, the sprite of the editor button, and the texts in their order.
std::string Summary(const std::vector<DrawRecord>& records)
{
    int32_t shadows = 0, pins = 0, sprites = 0;
    std::string firstPin, texts;
    for (const DrawRecord& r : records) {
        if (r.kind == DRAW_RECORD_RECTANGLE && !r.outline && r.colour[0] == 0 && r.alpha > 0.09 && r.alpha < 0.11)
            ++shadows;
        if (r.kind == DRAW_RECORD_CIRCLE && r.p[2] == 16.0f) {
            if (pins++ == 0)
                firstPin = std::to_string(static_cast<int>(r.p[0])) + "," + std::to_string(static_cast<int>(r.p[1]));
        }
        if (r.kind == DRAW_RECORD_SPRITE && r.sprite == game::SPR_EDIT_BUTTON) ++sprites;
        if (r.kind == DRAW_RECORD_TEXT) texts += r.text + "|";
    }
    return std::to_string(shadows) + " " + std::to_string(pins) + " " + firstPin + " " + std::to_string(sprites) + " " +
           texts;
}

int32_t s_recordFrame = -1;
void RecordedRegisterDraw(CInstance* self, CInstance* other)
{
    const bool recording = s_frame == s_recordFrame;
    if (recording) DrawRecord_Start();
    game::qwl_Object_extended_register_Draw_0(self, other);
    if (!recording) return;
    DrawRecord_Stop();
    const std::string key = "desk_" + panel_run::Text(Value(*qwl::Member(self, game::row_title)));
    Fact(key.c_str(), Summary(DrawRecord_List()));
}

TEST(RegisterPanels, TheDeskShowsEveryRegisterWithShadowPinsAndValues)
{
    const game_run::Run run = RunPanels(
        4,
        [](int32_t frame, CInstance*) {
            if (frame == 1) s_recordFrame = 3;
            if (frame == 2) Fact("box_eax", Box(Panel(game::row_eax)));
        },
        [] {
            game_run::Replace("qwl_Object_extended_register_Draw_0", reinterpret_cast<void*>(RecordedRegisterDraw));
        });
    ASSERT_EQ(run.status, 0);
    const struct {
        const char* key;
        const char* expected;
    } kFacts[] = {
        // A register child is 450 x 400 whatever its record says.
        {"box_eax", "100 1200 450 400"},
        // shadows, pins and the first pin, the editor button, then the texts:
        // title, "Data:", part names, decimal and little-endian hexadecimal.
        {"desk_EAX", "10 4 100,1200 1 EAX|Data:|AH|AL|AX|0|00 00 00 00|"},
        {"desk_EBX", "10 4 800,1200 1 EBX|Data:|BH|BL|BX|0|00 00 00 00|"},
        {"desk_ECX", "10 4 1500,1200 1 ECX|Data:|CH|CL|CX|0|00 00 00 00|"},
        {"desk_EDX", "10 4 2200,1200 1 EDX|Data:|DH|DL|DX|0|00 00 00 00|"},
        {"desk_ESP", "10 4 100,1700 1 ESP|Data:|SP|999|E7 03 00 00|"},
        {"desk_EBP", "10 4 800,1700 1 EBP|Data:|BP|999|E7 03 00 00|"},
        {"desk_EDI", "10 4 1500,1700 1 EDI|Data:|DI|0|00 00 00 00|"},
        {"desk_ESI", "10 4 2200,1700 1 ESI|Data:|SI|0|00 00 00 00|"},
        {"desk_EIP", "10 4 1456,-240 1 EIP|Data:|IP|0|00 00 00 00|"},
    };
    for (const auto& fact : kFacts) EXPECT_EQ(run.Fact(fact.key), fact.expected) << fact.key;
}

// audio_play_sound as the panels call it: sound, priority, loop, gain.
std::vector<std::string> s_sounds;
void SpyPlaySound(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    std::string call;
    for (int32_t i = 0; i < argc; ++i) call += (i ? " " : "") + panel_run::Text(Value(args[i]));
    s_sounds.push_back(call);
    RValue_InitReal(&result, 0);
}

TEST(RegisterPanels, ClickingBitThirtyOneOfAZeroRegister)
{
    const game_run::Run run = RunPanels(
        16,
        [](int32_t frame, CInstance* con) {
            Value eax = Panel(game::row_eax);
            // The cell of bit 31: from (x + w/16, y + 0.75 h), 14.06 by 25.
            const double cellX = 100 + 450.0 / 16 + 7, cellY = 1200 + 300 + 12;
            switch (frame) {
            case 8:
                Builtin_Replace("audio_play_sound", SpyPlaySound);
                qwl::SetGlobal(game::row_vol, Value(0.5));
                PressAt(cellX, cellY);
                break;
            case 9: ReleaseAt(cellX, cellY); break;
            case 10: {
                Fact("signed_value", Read(eax, game::row_value));
                // The unsigned view of a zero register, and the same click.
                qwl::Set(eax, game::row_signed, Value(false));
                CInstance* panel = con;
                CInstance* outer = con;
                qwl::WithLoop with(panel, outer, *eax.get());
                if (with.Runs()) {
                    Value zero(0.0), ignored;
                    RValue* args[] = {zero.get()};
                    game::qwl_Script_update_register_data(panel, outer, ignored.get(), 1, args);
                }
                PressAt(cellX, cellY);
                break;
            }
            case 11: ReleaseAt(cellX, cellY); break;
            case 12: s_recordFrame = 13; break;
            case 14: {
                Fact("unsigned_value", Read(eax, game::row_value));
                std::string sounds;
                for (const std::string& call : s_sounds) sounds += "[" + call + "]";
                Fact("sounds", sounds);
                break;
            }
            default: break;
            }
        },
        [] {
            game_run::Replace("qwl_Object_extended_register_Draw_0", reinterpret_cast<void*>(RecordedRegisterDraw));
        });
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.Fact("signed_value"), "-2147483648");
    EXPECT_EQ(run.Fact("unsigned_value"), "2147483648");
    EXPECT_EQ(run.Fact("desk_EAX"), "10 4 100,1200 1 EAX|Data:|AH|AL|AX|2147483648|00 00 00 80|");
    // One click a press, priority 0.8, no loop, at the gain vol.
    EXPECT_EQ(run.Fact("sounds"), "[0 0.8 false 0.5][0 0.8 false 0.5]");
}

TEST(RegisterPanels, DraggingSnapsTowardsZeroAndResizingStaysWithinTheLimits)
{
    const game_run::Run run = RunPanels(38, [](int32_t frame, CInstance*) {
        Value eax = Panel(game::row_eax), ebx = Panel(game::row_ebx);
        const auto flags = [](const Value& panel) {
            return Read(panel, game::row_moving) + " " + Read(panel, game::row_scaling_width) + " " +
                   Read(panel, game::row_scaling_height);
        };
        switch (frame) {
        // Move EBX by its grip to (712, 712), then on to (-712, 712).
        case 20: PressAt(808, 1208); break;
        case 21: MoveTo(712, 712); break;
        case 22: ReleaseAt(712, 712); break;
        case 23:
            Fact("moved", Box(ebx) + " " + flags(ebx));
            PressAt(712, 712);
            break;
        case 24: MoveTo(-712, 712); break;
        case 25: ReleaseAt(-712, 712); break;
        case 26:
            Fact("moved_negative", Box(ebx));
            // EAX's bottom-right corner square starts both resizes.
            PressAt(100 + 450 - 8, 1200 + 400 - 8);
            break;
        case 27: MoveTo(100 + 200, 1200 + 3000); break;
        case 29:
            Fact("resized_far", Box(eax) + " " + flags(eax));
            MoveTo(60, 1100);
            break;
        case 31:
            Fact("resized_small", Box(eax));
            ReleaseAt(60, 1100);
            break;
        case 33:
            Fact("released", flags(eax));
            // EAX moving and resizing; a press on EBX's grip takes only the move.
            qwl::Set(eax, game::row_moving, Value(true));
            qwl::Set(eax, game::row_scaling_width, Value(true));
            PressAt(-704 + 8, 704 + 8);
            break;
        case 35:
            Fact("taken", flags(eax) + " / " + flags(ebx));
            ReleaseAt(-704 + 8, 704 + 8);
            break;
        default: break;
        }
    });
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.Fact("moved"), "704 704 450 400 true false false");
    EXPECT_EQ(run.Fact("moved_negative"), "-704 704 450 400");
    EXPECT_EQ(run.Fact("resized_far"), "100 1200 192 1440 false true true");
    EXPECT_EQ(run.Fact("resized_small"), "100 1200 128 128");
    EXPECT_EQ(run.Fact("released"), "false false false");
    EXPECT_EQ(run.Fact("taken"), "false true false / true false false");
}

// The move grip is the runner's point_in_triangle: a press on its long edge,
// the one facing the panel's corner, starts no move; one unit inside does.
TEST(RegisterPanels, APressOnTheGripsLongEdgeStartsNoMove)
{
    const game_run::Run run = RunPanels(32, [](int32_t frame, CInstance* con) {
        Value ebx = Panel(game::row_ebx);
        // EBX is put under the pointer's room point (whole units) so that the
        // point lies on the grip's long edge, 32 + 32 = 64 from the corner, or
        // one unit inside it; then the press.
        const auto placeUnder = [&](double dx) {
            Value mx, my;
            BuiltinVar_Get(con, game::row_mouse_x.id, ARRAY_INDEX_NO_INDEX, mx.get());
            BuiltinVar_Get(con, game::row_mouse_y.id, ARRAY_INDEX_NO_INDEX, my.get());
            Value px(mx.get()->real - dx), py(my.get()->real - 32);
            CInstance* panel = nullptr;
            CInstance* outer = nullptr;
            qwl::WithLoop with(panel, outer, *ebx.get());
            if (with.Runs()) do {
                    BuiltinVar_Set(panel, game::row_x.id, ARRAY_INDEX_NO_INDEX, px.get());
                    BuiltinVar_Set(panel, game::row_y.id, ARRAY_INDEX_NO_INDEX, py.get());
                } while (with.Next());
            PressAt(832, 1232);
        };
        switch (frame) {
        case 20: MoveTo(832, 1232); break;
        case 21: placeUnder(32); break;
        case 23:
            Fact("on_edge", Read(ebx, game::row_moving));
            ReleaseAt(832, 1232);
            break;
        case 25: placeUnder(31); break;
        case 27:
            Fact("inside", Read(ebx, game::row_moving));
            ReleaseAt(832, 1232);
            break;
        default: break;
        }
    });
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.Fact("on_edge"), "false");
    EXPECT_EQ(run.Fact("inside"), "true");
}

}  // namespace register_panels_test

namespace register_panels_test {

// A panel takes no notice of the pointer right of the code pane's edge less
// 64, below the System pane's top less 32, or over the open file browser: a
// press on its grip there starts no move, though the controller's click
// still selects it. Each case puts EBX's corner 8 units up and left of the
// press, and is pressed and released in turn.
TEST(RegisterPanels, APressOnAGripUnderAPaneStartsNoMoveButSelects)
{
    struct Case {
        const char* key;
        double x, y;
        bool browserOpen;
    };
    // The code pane's edge at 2910, the System pane's top at 2712; the file
    // browser from (400, 260) while it is open.
    // Points a little inside each bound, and well outside it (the pointer
    // reaches the game in window pixels of several units).
    static const Case kCases[] = {
        {"desk", 1200, 1000, false},
        {"pane_edge_less_64", 2846 + 16, 1000, false},
        {"left_of_that", 2846 - 100, 1000, false},
        {"system_top_less_32", 1200, 2680 + 16, false},
        {"above_that", 1200, 2680 - 100, false},
        {"file_browser", 1200, 1000, true},
    };
    // A press made in one frame reaches the game in the next, whose Draw
    // takes it: the flags are read a frame later still.
    const game_run::Run run =
        RunPanels(20 + 5 * static_cast<int32_t>(std::size(kCases)), [](int32_t frame, CInstance*) {
            Value ebx = Panel(game::row_ebx);
            const int32_t n = (frame - 20) / 5, phase = (frame - 20) % 5;
            if (frame < 20 || n >= static_cast<int32_t>(std::size(kCases))) return;
            const Case& c = kCases[n];
            const Value os = qwl::Target(static_cast<double>(game::OBJ_V_OPERATING_SYSTEM));
            if (phase == 0) {
                qwl::Set(os, game::row_pane_open, Value(c.browserOpen ? 1.0 : 0.0));
                CInstance* panel = nullptr;
                CInstance* outer = nullptr;
                qwl::WithLoop with(panel, outer, *ebx.get());
                Value px(c.x - 8), py(c.y - 8);
                if (with.Runs()) do {
                        BuiltinVar_Set(panel, game::row_x.id, ARRAY_INDEX_NO_INDEX, px.get());
                        BuiltinVar_Set(panel, game::row_y.id, ARRAY_INDEX_NO_INDEX, py.get());
                    } while (with.Next());
                MoveTo(c.x, c.y);
            }
            if (phase == 1) PressAt(c.x, c.y);
            if (phase == 3) {
                Fact(c.key, Read(ebx, game::row_moving) + " " + Read(ebx, game::row_selected));
                ReleaseAt(c.x, c.y);
            }
        });
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.Fact("desk"), "true true");
    EXPECT_EQ(run.Fact("pane_edge_less_64"), "false true");
    EXPECT_EQ(run.Fact("left_of_that"), "true true");
    EXPECT_EQ(run.Fact("system_top_less_32"), "false true");
    EXPECT_EQ(run.Fact("above_that"), "true true");
    EXPECT_EQ(run.Fact("file_browser"), "false true");
}

}  // namespace register_panels_test
