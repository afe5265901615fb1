// Writes seeds for program_reader_fuzzer and macro_reader_fuzzer with the
// game's own writers: the running game (tools/fuzz/corvellan_game.h) gets
// blocks from its palette in the grid (an immediate, a MOV with its ModR/M
// byte, a PUSH and a HLT), saves them as a program with save_program, and
// writes the range of the first two as a macro with the Macro-Maker's
// generate_macro. Each file goes into its folder under the one given:
//
//   game_file_seeds <folder>      (writes <folder>/program_reader and <folder>/macro_reader)
#include <filesystem>
#include <string>

#include "game/names/script_rows.h"
#include "tools/fuzz/corvellan_game.h"

namespace {

namespace fs = std::filesystem;
using qwl::Value;

void Place(double palettePosition, double address)
{
    const Value pane = qwl::Target(static_cast<double>(game::OBJ_BLOCKS_FRAME));
    Value list = qwl::Get(pane, game::row_blocks), position(palettePosition), entry;
    qwl::CallBuiltin(nullptr, nullptr, entry.get(), game::ref_ds_list_find_value, list, position);
    Value args[] = {entry, Value(address)};
    game::editor::CallRow(nullptr, nullptr, game::SCRIPT_PLACE_BLOCK, args, 2);
}

void CopyInto(const fs::path& from, const fs::path& folder)
{
    fs::create_directories(folder);
    std::error_code ignored;
    fs::copy_file(from, folder / from.filename(), fs::copy_options::overwrite_existing, ignored);
}

}  // namespace

int main(int argc, char** argv)
{
    const fs::path folder = argc > 1 ? argv[1] : ".";
    const fs::path& saveArea = corvellan_game::StartOnce();
    CInstance* os = corvellan_game::Os();
    if (os == nullptr) return 1;
    fuzz_support::CatchScriptErrors([&] {
        Place(0, 400);  // an 8-bit immediate
        Place(1, 402);  // a 16-bit one
        Place(3, 10);   // MOV "8B /r" and its ModR/M byte
        Place(14, 20);  // PUSH "FF /6"
        Place(78, 30);  // HLT
    });
    fuzz_support::RunMainLoopFrames(1);
    fuzz_support::CatchScriptErrors([&] {
        Value name("seed"), result;
        RValue* arguments[] = {name.get()};
        game::qwl_Script_save_program(os, os, result.get(), 1, arguments);
        qwl::Set(qwl::Target(os), game::row_macromaker_macroname, Value("pair"));
        qwl::Set(qwl::Target(os), game::row_macromaker_firstaddress, Value(400.0));
        qwl::Set(qwl::Target(os), game::row_macromaker_lastaddress, Value(403.0));
        game::qwl_Script_generate_macro(os, os, result.get(), 0, nullptr);
    });
    CopyInto(saveArea / "myprograms" / "seed.cvlp", folder / "program_reader");
    CopyInto(saveArea / "mymacros" / "pair.cvlm", folder / "macro_reader");
    return fs::exists(folder / "program_reader" / "seed.cvlp") && fs::exists(folder / "macro_reader" / "pair.cvlm") ? 0 : 1;
}
