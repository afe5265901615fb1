// Numbers far out of any integer's range where the game makes integers of
// them: block colours a program file sets, the game's own colours and counts,
// an address past every cell. The file loads, every pane draws, and the
// integer is the processor's truncation (the lowest one for NaN, the
// infinities and values past the type), so a colour's low 24 bits are black.
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "game/os/program_records.h"
#include "runner/dialog/dialog.h"
#include "tests/game/editor/pane_input.h"

namespace out_of_range_numbers_test {

using namespace editor_fixture;
using namespace pane_input;

void Fact(std::FILE* out, const std::string& key, const std::string& value)
{
    std::fprintf(out, "%s %s\n", key.c_str(), value.c_str());
}

std::string Programs() { return std::string(std::getenv("XDG_DATA_HOME")) + "/Corvellan/myprograms/"; }

std::string FileText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The line with field `index` (0 = the first after the tag) replaced.
std::string WithField(const std::string& line, size_t index, const std::string& field)
{
    const std::vector<std::string_view> fields = game::program_records::SplitFields(line);
    std::string changed(fields[0]);
    for (size_t i = 1; i < fields.size(); ++i) changed += "::" + std::string(i - 1 == index ? field : fields[i]);
    return changed;
}

const struct {
    const char* colour;  // the text of both colour fields
    const char* drawn;   // the fill of cell 0, in the secondary colour
} kCases[] = {
    {"4.9e30", "000000"},       // the fuzz campaign's block
    {"-4.9e30", "000000"},      // below every integer
    {"1e19", "000000"},         // just past 64 bits
    {"9.2e18", "980000"},       // just within them
    {"nan", "000000"},          // no number
    {"-inf", "000000"},         // no number either
    {"-1", "FFFFFF"},           // negative colours keep their low bits
    {"305419896.7", "345678"},  // 0x12345678 and a fraction
};

std::string Hex(uint32_t colour)
{
    char text[16];
    std::snprintf(text, sizeof text, "%06X", colour);
    return text;
}

void ColourScenarios(std::FILE* out)
{
    UseInput();
    ScriptedDialogForm form;
    Dialog_SetForm(&form);
    ClearMemory();
    PlaceBlock(Palette(PAL_IMM8), 0);
    Script(game::SCRIPT_SAVE_PROGRAM, "colours");
    const std::string saved = FileText(Programs() + "colours.cvlp");
    const std::string block = saved.substr(0, saved.find("\r\n") + 2);
    for (const auto& c : kCases) {
        ClearMemory();
        std::ofstream(Programs() + "colours.cvlp", std::ios::binary)
            << WithField(WithField(block, 1, c.colour), 2, c.colour);
        form.answers.clear();
        Script(game::SCRIPT_LOAD_PROGRAM, "colours.cvlp");
        DrawRecord_Start();
        Draw(At(0, 0));
        DrawRecord_Stop();
        std::string fill = "none";
        for (const DrawRecord& r : DrawRecord_List()) {
            const bool inCell =
                std::fabs(r.p[0] - (CellLeft(0) + 8)) < 0.01 && std::fabs(r.p[1] - (CellTop(0) + 8)) < 0.01;
            if (r.kind == DRAW_RECORD_RECTANGLE && !r.outline && inCell) fill = Hex(r.colour[0]);
        }
        Fact(out, c.colour, Text(Cell(0)) + " " + fill);
    }
    Dialog_SetForm(nullptr);
}

TEST(OutOfRangeNumbers, LoadedBlockColoursDrawTheirTruncatedLowBits)
{
    const game_run::Run run = RunEditor(ColourScenarios);
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_EQ(run.Fact("error"), "(none)") << run.output;
    for (const auto& c : kCases) {
        // The block is loaded, and drawn.
        EXPECT_EQ(run.Fact(c.colour), std::string("instance ") + c.drawn) << c.colour;
    }
}

// Each frame sets the theme colours every pane draws with, and the palette's
// count, to another value out of range before the frame's drawing, with the
// system pane open.
int32_t s_frame = 0;
void ColourSettingController(CInstance* self, CInstance* other)
{
    const double kValues[] = {4.9e30, std::nan(""), -4.9e30, -INFINITY};
    const double value = kValues[s_frame++ % 4];
    for (const OVCVarRow* row : {&game::row_intelLight, &game::row_intelDark, &game::row_intelDark2,
                                 &game::row_intelDark3, &game::row_intelDark4})
        qwl::SetGlobal(*row, Value(value));
    // The palette's count of blocks too: it lists none.
    qwl::Set(Pane(), game::row_number_of_blocks, Value(value));
    // The macro maker and the macro list, in turn.
    qwl::Set(qwl::Target(static_cast<double>(game::OBJ_V_OPERATING_SYSTEM)), game::row_pane_open,
             Value(2.0 + s_frame % 2));
    game::qwl_Object_con_Step_0(self, other);
}

TEST(OutOfRangeNumbers, GameStateDrawsEveryPaneAndTheQueueReadIsRefused)
{
    const game_run::Run run = game_run::RunGame(
        5,
        [] {
            NoteEffects();
            game_run::Replace("qwl_Object_con_Step_0", reinterpret_cast<void*>(ColourSettingController));
        },
        [](std::FILE* out) {
            Fact(out, "frames", std::to_string(s_frame));
            // The prefetch queue past a text section that ends out of range:
            // an address past every integer is read as the lowest one, and
            // refused as any address past the grid is.
            qwl::Set(qwl::Target(static_cast<double>(game::OBJ_V_OPERATING_SYSTEM)), game::row_end_of_textsection,
                     Value(4.9e30));
            qwl::Set(qwl::Get(game::editor::Controller(), game::row_eip), game::row_value, Value(1e20));
            Value queue = qwl::Get(game::editor::Controller(), game::row_isbq);
            try {
                qwl::CallMethod(nullptr, nullptr, *qwl::Get(queue, game::row_update_data).get());
            } catch (OVQWLException& exception) {
                qwl::Caught caught(exception);
                std::fprintf(out, "queue_error %s\n", caught.Message());
            }
        });
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.Fact("frames"), "5");
    EXPECT_EQ(run.Fact("queue_error"), "index out of bounds request -2147483648 maximum size is 1400");
}

}  // namespace out_of_range_numbers_test
