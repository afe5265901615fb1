// Labels on the live room, driven by scripted input: the colour cycle, the
// renumbering after a delete, the up/down rule at the grid's ends, and the
// text query answered by a stand-in.
#include "runner/core/object/struct_building.h"
#include "tests/game/editor/editor_fixture.h"

namespace label_test {

using namespace editor_fixture;

void Fact(std::FILE* out, const std::string& key, const std::string& value)
{
    std::fprintf(out, "%s %s\n", key.c_str(), value.c_str());
}

Value MakeLabel(double location, double number, double colour = 255, bool withRecord = true)
{
    Value record;
    RValue_SetNewStruct(record.get());
    if (withRecord) {
        qwl::Set(record, game::row_color, Value(colour));
        qwl::Set(record, game::row_text, Value(""));
        qwl::Set(record, game::row_location, Value(location));
        qwl::Set(record, game::row_number, Value(number));
    }
    Value x(0.0), y(0.0), depth(0.0), object(static_cast<double>(game::OBJ_LABEL)), label;
    qwl::CallBuiltin(nullptr, nullptr, label.get(), game::ref_instance_create_depth, x, y, depth, object, record);
    return label;
}

void DestroyLabels()
{
    Value target(static_cast<double>(game::OBJ_LABEL)), ignored;
    RValue* args[] = {target.get()};
    game::editor::CallNamed(nullptr, nullptr, ignored.get(), "instance_destroy", 1, args);
}

void DrawLabels(double x, double y, bool pressed)
{
    s_input = {x, y, pressed, pressed, false};
    RunEvent(game::OBJ_LABEL, game::qwl_Object_label_Draw_64);
}

// The query stand-in: notes its prompt and default, answers s_answer.
std::string s_answer, s_asked;
void AnswerQuery(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    s_asked = argc > 1 ? Text(&args[0]) + "|" + Text(&args[1]) : "?";
    RValue_InitString(&result, s_answer.c_str());
}

void ScriptQuery()
{
    const int32_t existing = Builtin_Replace("get_string", AnswerQuery);
    if (existing >= 0) return;
    // Not in the table yet: a row of its own, named by the game's link row.
    Builtin_Register("get_string", AnswerQuery, 2);
    game::ref_get_string.id = Builtin_Count() - 1;
}

// The pane shows addresses 10 to 36: three columns of cells 214.633 wide,
// the first cell's tag corner at (2970, 556).
constexpr double kTagX = 2970, kTagY = 556;

void LabelScenarios(std::FILE* out)
{
    ScriptInput();
    ScriptQuery();
    Value pane = Pane();
    qwl::Set(pane, game::row_columns, Value(3.0));
    qwl::Set(pane, game::row_cellcount, Value(27.0));
    qwl::Set(pane, game::row_first_address, Value(10.0));

    Value red = MakeLabel(10, 0);
    Fact(out, "made",
         Read(red, game::row_colorindex) + " " + Read(red, game::row_editor_open) + " [" + Read(red, game::row_text) +
             "] " + Read(red, game::row_depth));
    std::string cycle;
    for (int i = 0; i < 8; ++i) {
        DrawLabels(kTagX + 20, kTagY - 160, true);  // "Change Color"
        cycle += Read(red, game::row_color) + " ";
    }
    Fact(out, "cycle", cycle);
    Fact(out, "corner", Read(red, game::row_x) + " " + Read(red, game::row_y));
    Value plain = MakeLabel(0, 0, 0, false);
    Fact(out, "default", Read(plain, game::row_color) + " " + Read(plain, game::row_colorindex));
    DestroyLabels();

    // The text query: its answer replaces the text, also the empty answer of a cancel.
    Value named = MakeLabel(10, 0);
    s_answer = "Loop start";
    DrawLabels(kTagX + 40, kTagY - 50, true);  // "Edit"
    Fact(out, "edit", s_asked + " " + Read(named, game::row_text));
    s_answer = "";
    DrawLabels(kTagX + 40, kTagY - 50, true);
    Fact(out, "cancel", "[" + Read(named, game::row_text) + "]");
    // A press inside the menu on none of its items leaves it open; Enter closes it.
    DrawLabels(kTagX + 300, kTagY - 120, true);
    Fact(out, "menu_press", Read(named, game::row_editor_open));
    s_input = {0, 0, false, false, true};
    RunEvent(game::OBJ_LABEL, game::qwl_Object_label_Draw_64);
    Fact(out, "enter", Read(named, game::row_editor_open));
    DrawLabels(kTagX + 100, kTagY + 100, true);  // on the tag
    Fact(out, "tag_press", Read(named, game::row_editor_open));
    DrawLabels(100, 100, true);  // elsewhere
    Fact(out, "outside_press", Read(named, game::row_editor_open));
    DestroyLabels();

    // Three labels from the tool, then the third deleted.
    qwl::Set(pane, game::row_labelnum, Value(3.0));
    Value labels[] = {MakeLabel(10, 0), MakeLabel(11, 1), MakeLabel(12, 2)};
    DrawLabels(kTagX + 2 * 214.633 + 400, kTagY - 50, true);  // the third one's "Delete"
    Fact(out, "delete",
         Read(pane, game::row_labelnum) + " " + Read(labels[0], game::row_number) + " " +
             Read(labels[1], game::row_number) + " " + std::to_string(Exists(labels[2])));
    DestroyLabels();

    // Up, down or neither, the grid showing 10 .. 36.
    std::string sides;
    for (const double location : {9.0, 10.0, 36.0, 37.0, 38.0}) {
        Value label = MakeLabel(location, 0);
        RunEvent(game::OBJ_LABEL, game::qwl_Object_label_Step_0);
        sides += Read(label, game::row_is_up) + "/" + Read(label, game::row_is_down) + " ";
        DestroyLabels();
    }
    Fact(out, "sides", sides);
}

TEST(Label, ColourCycleTextQueryDeleteRenumberingAndTheGridEnds)
{
    const game_run::Run run = RunEditor(LabelScenarios);
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_EQ(run.Fact("error"), "(none)") << run.output;
    const struct {
        const char* key;
        const char* expected;
    } kFacts[] = {
        {"made", "0 true [] -10"},
        {"cycle", "4235519 65535 32768 65280 16711680 8388736 255 4235519 "},
        {"corner", "2970 556"},
        {"default", "4278190335L -1"},
        {"edit", "Set Label Text|Label Loop start"},
        {"cancel", "[]"},
        {"menu_press", "true"},
        {"enter", "false"},
        {"tag_press", "true"},
        {"outside_press", "false"},
        {"delete", "2 -1 0 0"},
        {"sides", "true/false false/false false/false false/false false/true "},
    };
    for (const auto& fact : kFacts) EXPECT_EQ(run.Fact(fact.key), fact.expected) << fact.key;
}

}  // namespace label_test
