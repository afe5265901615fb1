// A small game for the targets whose readers game code calls in a frame:
// one room holding one instance of obj_fuzz, whose Step, Draw and
// asynchronous events (networking, image loaded) run what the target asks.
// It is written with the game-data writer, started once per process as the
// program starts a game (tools/fuzz/runner_cycle.h), its save area in a
// scratch folder; each input then runs frames on it. What an input's code
// makes (buffers, grids, sprites, sockets) its code frees again, as a game
// must, so that inputs do not pile up.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "runner/compiled_code/compiled_code.h"
#include "runner/core/array/array_access.h"
#include "runner/core/value/conversions.h"
#include "runner/dialog/dialog.h"
#include "runner/instance/events/event_types.h"
#include "runner/net/network_events.h"
#include "runner/script/builtin_variables.h"
#include "tools/fuzz/fuzz_game.h"
#include "tools/fuzz/save_area_scratch.h"
#include "tools/gamedata/game_description.h"

namespace action_game {

using qwl::Value;
using Action = void (*)(CInstance* self, CInstance* other);

// What the instance's events do; null does nothing.
inline Action s_step = nullptr;
inline Action s_draw = nullptr;
inline Action s_async = nullptr;  // the map is async_load's (AsyncLoad)

inline OVCVarRow s_asyncLoadRow{"async_load", -1};

inline void Step(CInstance* self, CInstance* other)
{
    if (s_step != nullptr) fuzz_support::CatchScriptErrors([&] { s_step(self, other); });
}
inline void Draw(CInstance* self, CInstance* other)
{
    if (s_draw != nullptr) fuzz_support::CatchScriptErrors([&] { s_draw(self, other); });
}
inline void Async(CInstance* self, CInstance* other)
{
    if (s_async != nullptr) fuzz_support::CatchScriptErrors([&] { s_async(self, other); });
}

// The map of the asynchronous event being handed out, -1 when none.
inline int32_t AsyncLoad(CInstance* self)
{
    Value load;
    BuiltinVar_Get(self, s_asyncLoadRow.id, ARRAY_INDEX_NO_INDEX, load.get());
    return RValue_Kind(load.get()) == VALUE_UNDEFINED ? -1 : static_cast<int32_t>(RValue_AsReal(load.get()));
}

inline std::filesystem::path s_saveArea;

// Starts the game once, with the built-ins the target's code calls; the
// save area, where the target puts its files.
inline const std::filesystem::path& StartOnce(std::vector<OVCVarRow*> builtins)
{
    static fuzz_support::GameCode* code = nullptr;
    if (code != nullptr) return s_saveArea;
    const std::filesystem::path base = fuzz_support::ScratchFolder("corvellan-fuzz-game");
    setenv("XDG_DATA_HOME", base.c_str(), 1);
    setenv("XDG_CACHE_HOME", (base / "cache").c_str(), 1);
    s_saveArea = base / "Corvellan";
    std::filesystem::create_directories(s_saveArea);
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(s_saveArea.parent_path(), ignored);
    });

    code = new fuzz_support::GameCode(std::move(builtins), {&s_asyncLoadRow});
    gamedata::GameDescription game;
    game.header.gameName = "Corvellan";
    game.header.windowWidth = 256;
    game.header.windowHeight = 256;
    game.header.roomOrder = {0};
    game.header.lastInstanceId = 100100;
    gamedata::ObjectDescription object;
    object.name = "obj_fuzz";
    code->AddEvent(game, object, EVENT_STEP, 0, "qwl_Object_obj_fuzz_Step_0", Step);
    code->AddEvent(game, object, EVENT_DRAW, 0, "qwl_Object_obj_fuzz_Draw_0", Draw);
    code->AddEvent(game, object, EVENT_OTHER, kNetworkEventSubtype, "qwl_Object_obj_fuzz_Other_68", Async);
    code->AddEvent(game, object, EVENT_OTHER, EVENT_OTHER_ASYNC_FIRST, "qwl_Object_obj_fuzz_Other_60", Async);
    game.objects = {object};
    gamedata::RoomDescription room;
    room.name = "rm_fuzz";
    room.width = 256;
    room.height = 256;
    gamedata::RoomInstanceDescription placed;
    placed.x = 64;
    placed.y = 64;
    placed.id = 100001;
    room.instances = {placed};
    game.rooms = {room};
    static const std::vector<uint8_t> written = gamedata::WriteGameData(game);
    code->StartOnce(written);
    Dialog_SetForm(Dialog_HeadlessForm());
    fuzz_support::RunMainLoopFrames(1);
    return s_saveArea;
}

// Writes a file under the save area.
inline void Put(const std::string& name, const uint8_t* bytes, size_t size)
{
    if (!fuzz_support::SaveAreaScratch::Put(s_saveArea / name, bytes, size)) std::abort();
}

// Runs frames with the actions given; they are cleared afterwards.
inline void RunFrames(int32_t frames, Action step, Action draw = nullptr, Action async = nullptr)
{
    s_step = step;
    s_draw = draw;
    s_async = async;
    fuzz_support::RunMainLoopFrames(frames);
    s_step = s_draw = s_async = nullptr;
}

}  // namespace action_game
