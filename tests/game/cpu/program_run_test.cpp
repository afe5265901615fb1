// Programs laid out with the editor's own place_block in the running game,
// then stepped by the processor: the machine as the room builds it.
#include <string>

#include "tests/game/editor/editor_fixture.h"

namespace program_run_test {

using namespace editor_fixture;
namespace ed = game::editor;

void Fact(std::FILE* out, const std::string& key, const std::string& value)
{
    std::fprintf(out, "%s %s\n", key.c_str(), value.c_str());
}

std::vector<std::string> s_sounds;
void NoteGain(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    s_sounds.push_back(Text(&args[0]) + "/" + (argc > 3 ? Text(&args[3]) : "?"));
    RValue_InitReal(&result, -1);
}

// `steps` processor steps with the controller as self.
void Interpret(int steps)
{
    CInstance* self = nullptr;
    CInstance* other = nullptr;
    Value con = ed::Controller();
    qwl::WithLoop with(self, other, *con.get());
    if (!with.Runs()) return;
    for (int i = 0; i < steps; ++i) {
        Value ignored;
        game::ScriptRow_Routine(game::SCRIPT_INTERPRET)(self, other, ignored.get(), 0, nullptr);
    }
}

Value Register(const OVCVarRow& row) { return ed::ConPanel(row); }

void Scenarios(std::FILE* out)
{
    Value con = ed::Controller();
    // MOV EAX, imm32 7, then HLT: three steps.
    PlaceBlock(Palette(PAL_MOV_TO_EAX), 0);
    Value imm = PlaceBlock(Palette(PAL_IMM32), 1);
    qwl::Set(imm, game::row_value, Value(7.0));
    PlaceBlock(Palette(PAL_HLT), 5);
    qwl::Set(con, game::row_running, Value(true));
    Builtin_Replace("audio_play_sound", NoteGain);
    qwl::SetGlobal(game::row_heatlevel, Value(0.0));
    qwl::SetGlobal(game::row_vol, Value(0.5));
    Interpret(1);
    Fact(out, "sound_cool", s_sounds.empty() ? "none" : s_sounds.back());
    qwl::SetGlobal(game::row_heatlevel, Value(3.0));
    s_sounds.clear();
    Interpret(2);
    Fact(out, "sound_hot", s_sounds.empty() ? "none" : s_sounds.back());
    Fact(out, "program",
         Read(Register(game::row_eax), game::row_value) + " " + Read(Register(game::row_eip), game::row_value) + " " +
             Read(con, game::row_running));

    // MOV [EAX], EAX with EAX 450 and cell 450 empty: an immediate is placed there.
    PlaceBlock(Palette(PAL_MOV), 20);
    Value modrm = Cell(21);
    qwl::Set(modrm, game::row_mode, Value(0.0));
    qwl::Set(modrm, game::row_modrm_source, Value(0.0));
    qwl::Set(modrm, game::row_modrm_dest, Value(0.0));
    Value update = qwl::Get(modrm, game::row_update_mode);
    qwl::CallMethod(nullptr, nullptr, *update.get());
    qwl::Set(Register(game::row_eax), game::row_value, Value(450.0));
    qwl::Set(Register(game::row_eip), game::row_value, Value(20.0));
    qwl::Set(con, game::row_running, Value(true));
    Interpret(1);
    Value placed = Cell(450);
    Fact(out, "indirect",
         Read(placed, game::row_value) + " [" + Read(placed, game::row_opcode) + "] " +
             Read(Register(game::row_eip), game::row_value));
}

TEST(ProgramRun, PlacedProgramsRunOnTheGamesMachine)
{
    const game_run::Run run = RunEditor(Scenarios);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.Fact("error"), "(none)") << run.output;
    EXPECT_EQ(run.Fact("sound_cool"), "0/0.05");
    EXPECT_EQ(run.Fact("sound_hot"), "none");
    EXPECT_EQ(run.Fact("program"), "7 6 false");
    EXPECT_EQ(run.Fact("indirect"), "450 [C2 01 00 00] 22");
}

}  // namespace program_run_test
