// What the code pane lays over and beside its grid: the register tags, the
// inspection of a cell, the information box, the display toggles and the
// pane's last presses, the jump arrows and the grid scrollbar, and the
// memory section bands; checked on the live room with the drawing recorder.
#include <cmath>

#include "tests/game/editor/pane_input.h"

namespace pane_overlays_test {

using namespace editor_fixture;
using namespace pane_input;

// One line a fact: the texts' line feeds are written as '|'.
void Fact(std::FILE* out, const std::string& key, std::string value)
{
    for (char& c : value)
        if (c == '\n') c = '|';
    std::fprintf(out, "%s %s\n", key.c_str(), value.c_str());
}

std::string Number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

void Recorded(const PaneInput& input)
{
    DrawRecord_Start();
    Draw(input);
    DrawRecord_Stop();
}

// Texts drawn upright (the register names) and "+More", with their places.
std::string Tags()
{
    std::string tags;
    for (const DrawRecord& r : DrawRecord_List())
        if (r.kind == DRAW_RECORD_TEXT && (r.p[4] == 90 || r.text == "+More") && r.p[0] < CellLeft(2) + kCell)
            tags += r.text + "@" + Number(r.p[0]) + "," + Number(r.p[1]) + " ";
    return tags;
}

void SetRegister(const OVCVarRow& row, double value)
{
    qwl::Set(qwl::Get(game::editor::Controller(), row), game::row_value, Value(value));
}

void TagScenarios(std::FILE* out)
{
    UseInput();
    Value pane = Pane();
    Recorded(At(0, 0));
    Fact(out, "tags_off", "[" + Tags() + "]");
    qwl::Set(pane, game::row_show_pointers, Value(true));
    // Names stand in the engine's instance order. At the start seven registers hold 0 (all but ESP and EBP): four names, then "+More".
    Recorded(At(0, 0));
    Fact(out, "tags_zero", Tags());
    // ESP and EBP hold 999: with the window from 999 they tag its first cell.
    qwl::Set(pane, game::row_first_address, Value(999.0));
    Recorded(At(0, 0));
    Fact(out, "tags_999", Tags());
    qwl::Set(pane, game::row_first_address, Value(0.0));
    // Two registers on cell 7, none on 8 (600.5 and -1 mark nothing).
    for (const OVCVarRow* row : {&game::row_eax, &game::row_ecx, &game::row_edx, &game::row_ebx, &game::row_esi,
                                 &game::row_edi, &game::row_eip})
        SetRegister(*row, 100);
    SetRegister(game::row_eax, 7);
    SetRegister(game::row_edx, 7);
    SetRegister(game::row_ecx, 8.5);
    SetRegister(game::row_ebx, -1);
    Recorded(At(0, 0));
    int32_t tagFills = 0;
    const double light = RValue_AsReal(qwl::Global(game::row_intelLight).get());
    for (const DrawRecord& r : DrawRecord_List())
        if (r.kind == DRAW_RECORD_RECTANGLE && !r.outline && r.colour[0] == static_cast<uint32_t>(light) &&
            std::fabs(r.p[3] - (CellTop(7) - 0.7 * kCell)) < 0.01)
            ++tagFills;
    Fact(out, "tags_two", Tags() + std::to_string(tagFills));

    // Addresses and outlines: the label of address 7 reads "7".
    std::string label;
    for (const DrawRecord& r : DrawRecord_List())
        if (r.kind == DRAW_RECORD_TEXT && std::fabs(r.p[0] - (CellLeft(7) + 18)) < 0.01 &&
            std::fabs(r.p[1] - (CellTop(7) + 18)) < 0.01)
            label += r.text;
    Fact(out, "address_label", label);

    // Inspection: a press on cell 26 selects it; the panel shows its address and content.
    Recorded(CellCentre(26, LeftAt(0, 0)));
    Recorded(At(0, 0));
    std::string texts;
    for (const DrawRecord& r : DrawRecord_List())
        if (r.kind == DRAW_RECORD_TEXT && r.p[0] == 2910 - 948) texts += "[" + r.text + "]";
    uint32_t outline = 0;
    for (const DrawRecord& r : DrawRecord_List())
        if (r.kind == DRAW_RECORD_LINE && r.p[4] == 8 && std::fabs(r.p[0] - (CellLeft(26) + 16)) < 0.01 &&
            std::fabs(r.p[1] - (CellTop(26) + 16)) < 0.01)
            outline = r.colour[0];
    char white[16];
    std::snprintf(white, sizeof white, "%06X", outline);
    Fact(out, "inspect_empty", Read(pane, game::row_inspected_address) + " " + texts + " " + white);
    PlaceBlock(Palette(PAL_MOV_TO_EAX), 26);
    qwl::Set(pane, game::row_inspected_address, Value(26.0));
    Recorded(At(0, 0));
    texts.clear();
    for (const DrawRecord& r : DrawRecord_List())
        if (r.kind == DRAW_RECORD_TEXT && r.p[0] == 2910 - 948) texts += "[" + r.text + "]";
    Fact(out, "inspect_block", texts);
    qwl::Set(pane, game::row_inspected_address, Value(1399.0));
    Recorded(At(0, 0));
    texts.clear();
    for (const DrawRecord& r : DrawRecord_List())
        if (r.kind == DRAW_RECORD_TEXT && r.p[0] == 2910 - 948) texts += "[" + r.text + "]";
    Fact(out, "inspect_last", texts);
    // A press in the grid area keeps it; outside it (the palette) it ends, on any tab.
    Draw(LeftAt(2960, 2700));
    const std::string kept = Read(pane, game::row_inspected_address);
    Draw(LeftAt(4500, 1000));
    const std::string cleared = Read(pane, game::row_inspected_address);
    qwl::Set(pane, game::row_inspected_address, Value(5.0));
    qwl::SetGlobal(game::row_rightpane, Value(1.0));
    Draw(LeftAt(4500, 1000));
    qwl::SetGlobal(game::row_rightpane, Value(0.0));
    Fact(out, "inspect_clear", kept + " " + cleared + " " + Read(pane, game::row_inspected_address));
}

TEST(GridOverlays, RegisterTagsAddressesAndInspection)
{
    const game_run::Run run = RunEditor(TagScenarios);
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_EQ(run.Fact("error"), "(none)") << run.output;
    const struct {
        const char* key;
        const char* expected;
    } kFacts[] = {
        {"tags_off", "[]"},
        {"tags_zero",
         "EIP@2982.00,506.00 ESI@3032.00,506.00 EDI@3082.00,506.00 EDX@3132.00,506.00 +More@2988.00,516.00 "},
        {"tags_999", "EBP@2982.00,506.00 ESP@3032.00,506.00 "},
        {"tags_two", "EDX@3196.63,935.27 EAX@3246.63,935.27 1"},
        {"address_label", "7"},
        {"inspect_empty", "26 [Inspecting: 0x0000001A][Empty|NOP] FFFFFF"},
        {"inspect_block", "[Inspecting: 0x0000001A][Instruction: MOV to EAX|Opcode: B8]"},
        {"inspect_last", "[Inspecting: 0x00000577][Empty|NOP]"},
        {"inspect_clear", "1399 -1 -1"},
    };
    for (const auto& fact : kFacts) EXPECT_EQ(run.Fact(fact.key), fact.expected) << fact.key;
}

// --- the information box, toggles and last presses -----------------------------------

int32_t s_arrows = 0;
std::string s_arrowArgs;
RValue* CountArrow(CInstance*, CInstance*, RValue* result, int32_t argc, RValue** args)
{
    ++s_arrows;
    s_arrowArgs += (argc > 0 ? Read(Value(*args[0]), game::row_instruction_name) : "?") + "/" +
                   (argc > 1 ? Read(Value(*args[1]), game::row_instruction_name) : "?") + "/" +
                   (argc > 2 ? Text(args[2]) : "?") + " ";
    RValue_InitUndefined(result);
    return result;
}

std::string InfoText()
{
    for (const DrawRecord& r : DrawRecord_List())
        if (r.kind == DRAW_RECORD_TEXT && r.text.rfind("Instruction: ", 0) == 0 && r.p[0] > kDelimiter)
            return r.text + " @" + Number(r.p[1]);
    return "(none)";
}

void PanelScenarios(std::FILE* out)
{
    UseInput();
    Value pane = Pane();
    // Two operands: each with its type on a line of its own; one operand: the first text only.
    qwl::Set(pane, game::row_info_box_on, Value(true));
    qwl::Set(pane, game::row_info_box_block, Palette(PAL_MOV));
    qwl::Set(pane, game::row_info_box_block_number, Value(3.0));
    Recorded(At(0, 0));
    Fact(out, "info_two", InfoText());
    qwl::Set(pane, game::row_info_box_block, Palette(PAL_MOV_TO_EAX));
    qwl::Set(pane, game::row_info_box_block_number, Value(5.0));
    qwl::Set(pane, game::row_scrollbar_progress_2, Value(1.0));
    Recorded(At(0, 0));
    Fact(out, "info_one", InfoText());
    qwl::Set(pane, game::row_scrollbar_progress_2, Value(0.0));
    // The close button, at (x + 0.95 w, y + 0.1 h) of the box at y 1430.
    const double x = kDelimiter + 156, w = 5250 - (5250 - kDelimiter) / 10 - x;
    Draw(LeftAt(x + 0.95 * w, 1430 + 60));
    Fact(out, "info_closed", Read(pane, game::row_info_box_on));
    qwl::Set(pane, game::row_block_held, Value(-4.0));

    // The toggles flip once a press, whatever the button does in between.
    std::string flips;
    const double b = 2910 + 0.02 * 2554;
    for (const PaneInput& input :
         {LeftAt(b + 40, 2940), At(b + 40, 2940), LeftAt(b + 40, 2940), LeftAt(b + 360, 2940)}) {
        PaneInput held = input;
        held.held = true;
        Draw(held);
        flips += Read(pane, game::row_show_pointers) + "/" + Read(pane, game::row_show_jumps) + " ";
    }
    Fact(out, "toggles", flips);

    // Jump arrows: a JMP Relative at 3 (offset at 4), a LOOP at 10, with "Show jmps" on and off.
    ClearMemory();
    PlaceBlock(Palette(27), 3);
    PlaceBlock(Palette(PAL_IMM8), 4);
    PlaceBlock(Palette(25), 10);
    PlaceBlock(Palette(PAL_IMM8), 11);
    game_run::Replace("qwl_Script_draw_jump_arrow", reinterpret_cast<void*>(CountArrow));
    qwl::Set(pane, game::row_show_jumps, Value(false));
    Draw(At(0, 0));
    const int32_t off = s_arrows;
    qwl::Set(pane, game::row_show_jumps, Value(true));
    Draw(At(0, 0));
    Fact(out, "arrows", std::to_string(off) + " " + s_arrowArgs);
    s_arrowArgs.clear();
    qwl::Set(pane, game::row_first_address, Value(4.0));
    Draw(At(0, 0));
    Fact(out, "arrow_scrolled_off", "[" + s_arrowArgs + "]");
    qwl::Set(pane, game::row_first_address, Value(0.0));

    // The grid scrollbar's thumb at both ends of its run.
    std::string thumbs;
    for (const double progress : {0.0, 1.0}) {
        qwl::Set(pane, game::row_scrollbar_progress_1, Value(progress));
        Recorded(At(0, 0));
        for (const DrawRecord& r : DrawRecord_List())
            if (r.kind == DRAW_RECORD_CIRCLE && r.p[2] == 48 && r.p[0] < kDelimiter && !r.outline)
                thumbs += Number(r.p[0]) + "," + Number(r.p[1]) + " ";
        for (const DrawRecord& r : DrawRecord_List())
            if (r.kind == DRAW_RECORD_RECTANGLE && r.p[1] == 556 && r.p[3] == 2600 && r.p[0] < kDelimiter)
                thumbs += "track " + Number(r.p[0]) + "-" + Number(r.p[2]) + " ";
    }
    qwl::Set(pane, game::row_scrollbar_progress_1, Value(0.0));
    qwl::Set(pane, game::row_first_address, Value(0.0));
    Fact(out, "thumbs", thumbs);

    // The "Code" tab opens the pane to its widest; the edge press starts a resize on any tab.
    Draw(LeftAt(2950, 190));
    Fact(out, "code_tab", Read(pane, game::row_frame_x) + " " + Read(pane, game::row_frame_width));
    qwl::Set(pane, game::row_frame_x, Value(2910.0));
    qwl::SetGlobal(game::row_rightpane, Value(1.0));
    Draw(LeftAt(2900, 1500));
    qwl::SetGlobal(game::row_rightpane, Value(0.0));
    Fact(out, "edge_press", Read(pane, game::row_resizing));
    qwl::Set(pane, game::row_resizing, Value(false));
}

TEST(PaneOverlays, InformationBoxTogglesArrowsAndScrollbar)
{
    const game_run::Run run = RunEditor(PanelScenarios);
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_EQ(run.Fact("error"), "(none)") << run.output;
    const struct {
        const char* key;
        const char* expected;
    } kFacts[] = {
        {"info_two",
         "Instruction: MOV 8B /r|Moves source to destination, leaving source unaffected. Automatically "
         "places a ModR/M block.|dest: r32|src: r/m32 @982.00"},
        // Scrolled to the end, the box keeps to y 100 at the least.
        {"info_one", "Instruction: MOV B8|Moves the next 4 bytes, an immediate value, into EAX. @164.00"},
        {"info_closed", "false"},
        {"toggles", "true/false true/false false/false false/true "},
        {"arrows", "0 JMP/imm/3 "},
        {"arrow_scrolled_off", "[]"},
        {"thumbs", "2941.00,556.00 track 2927.00-2954.00 2941.00,2600.00 track 2927.00-2954.00 "},
        {"code_tab", "1024 2554"},
        {"edge_press", "true"},
    };
    for (const auto& fact : kFacts) EXPECT_EQ(run.Fact(fact.key), fact.expected) << fact.key;
}

// --- the section bands -------------------------------------------------------------

void BandScenarios(std::FILE* out)
{
    UseInput();
    Value pane = Pane();
    const struct {
        const char* key;
        double gridWidth, first;
    } kWindows[] = {{"bands_0_80", 2750, 0},
                    {"bands_360_80", 2750, 360},
                    {"bands_400_60", 3350, 400},
                    {"bands_399_27", 893.9, 399}};
    for (const auto& window : kWindows) {
        const double frameX = window.gridWidth > 1000 ? 1024 : 2910;
        qwl::Set(pane, game::row_frame_x, Value(frameX));
        qwl::Set(pane, game::row_delimiter_position, Value(1 - window.gridWidth / (5464 - frameX)));
        qwl::Set(pane, game::row_first_address, Value(window.first));
        Recorded(At(0, 0));
        std::string bands = Read(pane, game::row_cellcount) + ":";
        for (const DrawRecord& r : DrawRecord_List())
            if (r.kind == DRAW_RECORD_LINE && r.p[4] == 12 && r.p[0] == r.p[2] && r.p[0] < frameX + window.gridWidth)
                bands += " " + Number(r.p[1]) + "-" + Number(r.p[3]);
        for (const DrawRecord& r : DrawRecord_List())
            if (r.kind == DRAW_RECORD_TEXT && r.p[4] == 90 && (r.text[0] == '.' || r.text == "Stack"))
                bands += " " + r.text + "@" + Number(r.p[1]);
        Fact(out, window.key, bands);
    }
    qwl::Set(pane, game::row_frame_x, Value(2910.0));
    qwl::Set(pane, game::row_delimiter_position, Value(0.65));
    qwl::Set(pane, game::row_first_address, Value(0.0));
}

TEST(SectionBands, BandsSpanTheRowsOfTheirSections)
{
    const game_run::Run run = RunEditor(BandScenarios);
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_EQ(run.Fact("error"), "(none)") << run.output;
    EXPECT_EQ(run.Fact("bands_0_80"), "80: 556.00-2656.00 .text@1606.00");
    EXPECT_EQ(run.Fact("bands_360_80"), "80: 556.00-1579.75 1579.75-2656.00 .text@1067.88 .data@2117.88");
    EXPECT_EQ(run.Fact("bands_400_60"), "60: 577.00-2656.00 .data@1616.50");
    // Starting at the text section's last address: no ".text" band, ".data" from the lower clamp.
    EXPECT_EQ(run.Fact("bands_399_27"), "27: 577.00-2656.00 .data@1616.50");
}

}  // namespace pane_overlays_test
