// Programs laid out with the editor's own place_block in the running game,
// then stepped by the processor: the machine as the room builds it.
#include <string>

#include "tests/game/editor/editor_fixture.h"

namespace program_run_test {

using namespace editor_fixture;
namespace ed = game::editor;

// A fact is one line with its key first, and run.Fact gives back the rest of that line, so a value
// may hold spaces. A key that was not written reads back as "(none)".
void Fact(std::FILE* out, const std::string& key, const std::string& value)
{
    std::fprintf(out, "%s %s\n", key.c_str(), value.c_str());
}

std::vector<std::string> s_sounds;
// Takes the place of audio_play_sound and notes the first and fourth arguments, as in "0/0.05";
// with fewer than four arguments the second part is "?". It plays nothing and returns -1.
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
    // The loop makes the controller self for the script; without a controller instance no step
    // runs.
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
    // The immediate fills cells 1 to 4, which is why HLT goes to cell 5.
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
    // The second step passes the immediate, EIP 1 to 5, and the third runs HLT, EIP 5 to 6. The
    // list was cleared first, so a sound found now comes from these two steps at heat level 3.
    Interpret(2);
    Fact(out, "sound_hot", s_sounds.empty() ? "none" : s_sounds.back());
    Fact(out, "program",
         Read(Register(game::row_eax), game::row_value) + " " + Read(Register(game::row_eip), game::row_value) + " " +
             Read(con, game::row_running));

    // MOV [EAX], EAX with EAX 450 and cell 450 empty: an immediate is placed there.
    PlaceBlock(Palette(PAL_MOV), 20);
    // Placing the MOV at 20 also puts its ModR/M block at 21, so the block is fetched here, not
    // placed.
    Value modrm = Cell(21);
    qwl::Set(modrm, game::row_mode, Value(0.0));
    qwl::Set(modrm, game::row_modrm_source, Value(0.0));
    qwl::Set(modrm, game::row_modrm_dest, Value(0.0));
    Value update = qwl::Get(modrm, game::row_update_mode);
    qwl::CallMethod(nullptr, nullptr, *update.get());
    // EAX is both the address and the value moved, so cell 450 must end up holding 450.
    qwl::Set(Register(game::row_eax), game::row_value, Value(450.0));
    qwl::Set(Register(game::row_eip), game::row_value, Value(20.0));
    qwl::Set(con, game::row_running, Value(true));
    Interpret(1);
    Value placed = Cell(450);
    Fact(out, "indirect",
         Read(placed, game::row_value) + " [" + Read(placed, game::row_opcode) + "] " +
             Read(Register(game::row_eip), game::row_value));
}

// The palette entry whose opcode key is `key`.
Value PaletteEntry(const char* key)
{
    // The search ends at the first undefined entry; 200 is just an upper bound.
    for (double i = 0; i < 200; ++i) {
        Value entry = Palette(i);
        if (RValue_Kind(entry.get()) == VALUE_UNDEFINED) break;
        if (Read(entry, game::row_opcode) == key) return entry;
    }
    return Value();
}

// A relative jump taken on the game's machine, then a conditional jump while
// the flags map cannot be read: the step itself fails.
void Jumps(std::FILE* out)
{
    Value con = ed::Controller();
    PlaceBlock(PaletteEntry("EB"), 30);
    Value displacement = PlaceBlock(Palette(PAL_IMM8), 31);
    // The displacement is read from the hex text: FE as a signed byte is 254 - 256 = -2.
    qwl::Set(displacement, game::row_opcode, Value("FE"));
    qwl::Set(Register(game::row_eip), game::row_value, Value(30.0));
    qwl::Set(con, game::row_running, Value(true));
    std::printf("jump taken next\n");
    Interpret(1);
    std::printf("jump taken done\n");
    // Puts the markers out before the later step that is meant to fail.
    std::fflush(stdout);
    Fact(out, "taken", Read(Register(game::row_eip), game::row_value));

    PlaceBlock(PaletteEntry("74"), 40);
    qwl::Set(Register(game::row_eip), game::row_value, Value(40.0));
    // With no map in data the conditional jump's flag lookup raises an error, so the fact after
    // the step is not written.
    qwl::Set(qwl::Get(con, game::row_eflags), game::row_data, Value());
    Interpret(1);
    Fact(out, "unreadable", "went on at " + Read(Register(game::row_eip), game::row_value));
}

TEST(ProgramRun, AJumpReadsItsDisplacementAndTheFlagsAsTheGameDoes)
{
    const game_run::Run run = RunEditor(Jumps);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.Fact("taken"), "29");  // 30 + 1 - 2
    // hex_to_dec's line, between the two markers.
    const size_t next = run.output.find("jump taken next\n"), done = run.output.find("jump taken done\n");
    // The second marker is printed after the first, so finding it means both are there for substr.
    ASSERT_NE(done, std::string::npos) << run.output;
    EXPECT_NE(run.output.substr(next, done - next).find("\n-2\n"), std::string::npos) << run.output;
    EXPECT_EQ(run.Fact("unreadable"), "(none)");
    EXPECT_NE(run.Fact("error").find("ds_map_find_value"), std::string::npos) << run.Fact("error");
}

TEST(ProgramRun, PlacedProgramsRunOnTheGamesMachine)
{
    const game_run::Run run = RunEditor(Scenarios);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.Fact("error"), "(none)") << run.output;
    EXPECT_EQ(run.Fact("sound_cool"), "0/0.05");
    EXPECT_EQ(run.Fact("sound_hot"), "none");
    EXPECT_EQ(run.Fact("program"), "7 6 false");
    // 450 is 1C2 in hex, stored lowest byte first as C2 01 00 00; EIP passes opcode and ModR/M
    // byte, 20 + 2.
    EXPECT_EQ(run.Fact("indirect"), "450 [C2 01 00 00] 22");
}

}  // namespace program_run_test
