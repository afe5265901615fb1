// The showcase: a game with one room per area of the runner, each run on its
// own by the driver (drive-showcase) and checked against golden images and
// texts. A launcher room comes first; its object reads the area the run asks
// for (kShowcaseAreaVariable) and goes to that area's room.
//
// Each area lives in a file of its own and adds its objects, rooms and code
// to the one description through a ShowcaseBuilder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "runner/compiled_code/compiled_code.h"
#include "runner/script/link_record.h"
#include "tools/gamedata/game_description.h"

class CInstance;

namespace showcase {

// The environment variable naming the area a run shows: the room "rm_<area>".
inline constexpr const char* kShowcaseAreaVariable = "CORVELLAN_SHOWCASE_AREA";
// Every area's window, application surface and room.
inline constexpr int32_t kShowcaseWidth = 1280;
inline constexpr int32_t kShowcaseHeight = 720;

using EventCode = void (*)(CInstance* self, CInstance* other);
using ScriptCode = RValue* (*)(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args);

// Collects the areas' objects, rooms, code and built-in references.
class ShowcaseBuilder {
public:
    explicit ShowcaseBuilder(gamedata::GameDescription* game) : m_game(game) {}

    gamedata::GameDescription& Game() { return *m_game; }
    // The code index of compiled code: its row name is qwl_<name>.
    int32_t Code(const char* name, EventCode code);
    // A script function: its code entry qwl_Script_<name> and its row in the
    // script table, marked as a struct's constructor when asked.
    void Script(const char* name, ScriptCode code, bool constructor = false);
    // The object index of a new object.
    int32_t AddObject(gamedata::ObjectDescription object);
    // The room index of a new room named rm_<area>, of the showcase's size.
    int32_t AddRoom(const char* area, gamedata::RoomDescription room);
    // The next instance id of the game.
    int32_t NextInstanceId() { return ++m_game->header.lastInstanceId; }

private:
    int32_t AddCode(const std::string& row, void* code);
    gamedata::GameDescription* m_game;
};

// The built-in references of the showcase's compiled code; an area's file
// lists its own with ShowcaseBuiltin.
OVCVarRow& ShowcaseBuiltin(const char* name);

// The variables (instance and struct members) the showcase's compiled code
// names; an area's file lists its own with ShowcaseVariable.
OVCVarRow& ShowcaseVariable(const char* name);

// The callable id of a script function Script added (filled in by the link).
double ShowcaseScriptId(const char* name);

// The areas' parts of the description.
void AddBytecodeArea(ShowcaseBuilder& builder);
void AddParticlesArea(ShowcaseBuilder& builder);
void AddPhysicsArea(ShowcaseBuilder& builder);
void AddSavesArea(ShowcaseBuilder& builder);
void AddRollbackArea(ShowcaseBuilder& builder);
void AddDebuggerArea(ShowcaseBuilder& builder);
void AddNetworkArea(ShowcaseBuilder& builder);
void AddServicesArea(ShowcaseBuilder& builder);
void AddReplayArea(ShowcaseBuilder& builder);
void AddPathsArea(ShowcaseBuilder& builder);
void AddAudioArea(ShowcaseBuilder& builder);
void AddSkeletonArea(ShowcaseBuilder& builder);
// The particles area without its Room End: it keeps what it makes.
void AddParticlesKeptArea(ShowcaseBuilder& builder);
// One frame of the -playback input stream: the mouse (device 0) at x, y in
// the window, its left button as given, no keys.
std::vector<uint8_t> InputStreamFrame(int32_t x, int32_t y, bool down, bool pressed, bool released);
// The debugger area's input: a -playback stream that presses on its slider.
std::vector<uint8_t> DebuggerPlayback();
// The audio area's second group: the file audiogroup1.dat beside the game.
std::vector<uint8_t> AudioGroupFile();
// The game's globals.
extern OVCVarRow row_level;
// The instance and struct variables the code names.
extern OVCVarRow row_effects;

// Helpers the areas share: show_debug_message(text) and a filled rectangle.
void Say(CInstance* self, CInstance* other, const std::string& text);
void FillRect(CInstance* self, CInstance* other, double x1, double y1, double x2, double y2, uint32_t colour);
inline qwl::Value AsValue(double number) { return qwl::Value(number); }
inline qwl::Value AsValue(const char* text) { return qwl::Value(text); }
inline qwl::Value AsValue(const qwl::Value& value) { return value; }

// A built-in's result, called with numbers, texts and values as game code would.
template <typename... Args>
qwl::Value Call(CInstance* self, CInstance* other, const OVCVarRow& row, const Args&... given)
{
    qwl::Value result;
    qwl::Value arguments[] = {AsValue(given)..., qwl::Value()};
    [&]<size_t... I>(std::index_sequence<I...>) { qwl::CallBuiltin(self, other, result.get(), row, arguments[I]...); }
    (std::index_sequence_for<Args...>{});
    return result;
}

// A square sprite of one colour (0xAABBGGRR), its origin at its top left.
gamedata::SpriteDescription SolidSprite(const char* name, int32_t size, uint32_t abgr);

void LinkGameCode(OVCLinkRecord* record);
gamedata::GameDescription Description();
std::vector<uint8_t> GameData();
// The bytecode area's events as bytecode only, in a game of their own: a run
// has either compiled code or bytecode.
gamedata::GameDescription BytecodeDescription();
std::vector<uint8_t> BytecodeGameData();

}  // namespace showcase
