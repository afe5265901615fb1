// The game itself for the targets of its own file readers: Corvellan's game
// data written by its description, linked with its compiled code and
// started once per process (tools/fuzz/runner_cycle.h), its save area in a
// scratch folder. A target writes a file into the save area, calls the
// game's own script on it as the file browser does, and runs frames on
// what the script built.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "game/editor/editor_support.h"
#include "game/link/script_table.h"
#include "game/names/game_assets.h"
#include "game/names/link_rows.h"
#include "game/names/routines.h"
#include "runner/audio/audio.h"
#include "runner/compiled_code/compiled_code.h"
#include "runner/core/gc/gc.h"
#include "runner/dialog/dialog.h"
#include "runner/instance/instance_commands.h"
#include "runner/room/variables/instance_targets.h"
#include "tools/fuzz/fuzz_game.h"
#include "tools/fuzz/save_area_scratch.h"
#include "tools/gamedata/corvellan/corvellan_description.h"

namespace corvellan_game {

inline std::filesystem::path s_saveArea;

// The game running in its first room after a frame; the save area's path.
inline const std::filesystem::path& StartOnce()
{
    static const bool started = [] {
        const std::filesystem::path base = fuzz_support::ScratchFolder("corvellan-fuzz-game");
        setenv("XDG_DATA_HOME", base.c_str(), 1);
        setenv("XDG_CACHE_HOME", (base / "cache").c_str(), 1);
        static const std::vector<uint8_t> written = corvellan::GameData();
        fuzz_support::StartGameOnce({written.data(), static_cast<uint32_t>(written.size()), game::OVC_LinkGameCode},
                                    "corvellan");
        // Messages to the player are answered at once, as no one is there.
        Dialog_SetForm(Dialog_HeadlessForm());
        fuzz_support::RunMainLoopFrames(1);
        s_saveArea = base / "Corvellan";
        std::filesystem::create_directories(s_saveArea / "myprograms");
        std::filesystem::create_directories(s_saveArea / "mymacros");
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(s_saveArea.parent_path(), ignored);
        });
        return true;
    }();
    (void)started;
    return s_saveArea;
}

// The operating system's instance, whose scripts read and write the files.
inline CInstance* Os() { return Target_FirstLiveOfObject(game::OBJ_V_OPERATING_SYSTEM); }

// Writes the file under the save area (a relative path such as "myprograms/x.cvlp").
inline void Put(const std::string& relative, const uint8_t* bytes, size_t size)
{
    if (!fuzz_support::SaveAreaScratch::Put(StartOnce() / relative, bytes, size)) std::abort();
}

// load_program(name) as the file browser calls it, with a game's try and catch.
inline void LoadProgram(const char* name)
{
    CInstance* os = Os();
    if (os == nullptr) std::abort();
    qwl::Value file(name), result;
    RValue* arguments[] = {file.get()};
    fuzz_support::CatchScriptErrors([&] { game::qwl_Script_load_program(os, os, result.get(), 1, arguments); });
}

// Gives the game back the empty grid it started with, and frees in this run
// what the run made: the blocks an empty program's load destroys, the arrays
// it replaces, an imported macro's block, the fading highlights and wires
// and the sounds the editor started (the game starts with none of these).
// What one input makes is then freed before the next starts, so that
// libFuzzer's leak check after every input stays on and sees the input's
// own leaks.
inline void EndRun()
{
    Put("myprograms/empty.cvlp", nullptr, 0);
    LoadProgram("empty.cvlp");
    for (const game::GameObject made : {game::OBJ_MACRO_BLOCK, game::OBJ_COMPONENT_HIGHLIGHT, game::OBJ_PULSE_WIRE})
        Instance_Destroy(Os(), Os(), made, true, false);
    Audio_StopAll(true);
    fuzz_support::RunMainLoopFrames(1);
    GC_CollectAll();
}

}  // namespace corvellan_game
