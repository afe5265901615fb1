/*
 * Builds the showcase game's description in memory, together with the tables that tie its names to
 * compiled functions. Description() passes one ShowcaseBuilder through the launcher and the areas;
 * besides filling the description, this fills process-wide tables and the area-to-room list.
 * GameData() serialises the result, and LinkGameCode() hands pointers into the tables to the
 * runner's link record. The tables outlive each description and skip names they already hold, so
 * building it again adds no second rows. In the running game, the launcher's Create event picks
 * the room from an environment variable.
 */
#include "tests/showcase/showcase_game.h"

#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <utility>

#include "runner/compiled_code/compiled_code.h"
#include "runner/core/error/stack_trace.h"
#include "runner/instance/events/event_types.h"
#include "runner/instance/instance.h"

namespace showcase {

namespace {

// The script table, in the order of the description's code entries; the
// deques keep the rows' addresses as they grow.
struct CodeTable {
    // The rows keep c_str() pointers into these strings, so a string must neither move nor change
    // once listed.
    std::deque<std::string> names;
    std::deque<OVCVarRow> ids;
    std::vector<OVCScriptRow> rows;
};
CodeTable& Table()
{
    static CodeTable table;
    return table;
}

// names[i] belongs to rows[i], so the two grow together. Callers keep references to the rows,
// which appending to a deque leaves valid.
struct BuiltinTable {
    std::deque<std::string> names;
    std::deque<OVCVarRow> rows;
    std::vector<OVCVarRow*> list;  // null-terminated when linked
};
// A function-local static, built on first use: the ref_ variables here and in other files call
// ShowcaseBuiltin during static initialisation, whose order across files is not fixed.
BuiltinTable& Builtins()
{
    static BuiltinTable table;
    return table;
}

struct VariableTable {
    std::deque<std::string> names;
    std::deque<OVCVarRow> rows;
    std::vector<OVCVarRow*> list;  // the globals first, null-terminated when linked
};
VariableTable& Variables()
{
    static VariableTable table;
    return table;
}

OVCVarRow& ref_show_debug_message = ShowcaseBuiltin("show_debug_message");
OVCVarRow& ref_room_goto = ShowcaseBuiltin("room_goto");
OVCVarRow& ref_game_end = ShowcaseBuiltin("game_end");
OVCVarRow& ref_draw_set_colour = ShowcaseBuiltin("draw_set_colour");
OVCVarRow& ref_draw_rectangle = ShowcaseBuiltin("draw_rectangle");

// The room indexes of the areas, by name, as the description made them.
std::vector<std::pair<std::string, int32_t>> s_areaRooms;

// obj_launcher, Create: room_goto(the asked area's room), or game_end() with
// a complaint when no area or an unknown one is asked for.
void Launcher_Create(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_obj_launcher_Create_0");
    frame.line = 1;
    const char* asked = std::getenv(kShowcaseAreaVariable);
    qwl::Value result;
    // The null test comes first because comparing a std::string with a null pointer is undefined.
    // With the variable unset no entry matches, and control falls through to the complaint and
    // game_end.
    for (const auto& [name, room] : s_areaRooms) {
        if (asked == nullptr || name != asked) continue;
        qwl::Value index(static_cast<double>(room));
        qwl::CallBuiltin(self, other, result.get(), ref_room_goto, index);
        return;
    }
    frame.line = 2;
    Say(self, other, std::string("showcase: no area \"") + (asked != nullptr ? asked : "") + "\"");
    qwl::CallBuiltin(self, other, result.get(), ref_game_end);
}

}  // namespace

// Finds or adds the row for a name. Asking twice gives the same row, so several files can each
// hold a reference to one builtin.
OVCVarRow& ShowcaseBuiltin(const char* name)
{
    BuiltinTable& table = Builtins();
    for (size_t i = 0; i < table.names.size(); ++i)
        if (table.names[i] == name) return table.rows[i];
    table.names.emplace_back(name);
    return table.rows.emplace_back(OVCVarRow{table.names.back().c_str(), 0});
}

OVCVarRow& ShowcaseVariable(const char* name)
{
    VariableTable& table = Variables();
    for (size_t i = 0; i < table.names.size(); ++i)
        if (table.names[i] == name) return table.rows[i];
    table.names.emplace_back(name);
    return table.rows.emplace_back(OVCVarRow{table.names.back().c_str(), 0});
}

// Returns the position in the description's code entries, which is what an object's event list
// stores. The added prefix makes the row name equal to the one the event functions give their
// ScriptFrame.
int32_t ShowcaseBuilder::Code(const char* name, EventCode code)
{
    return AddCode(std::string("qwl_") + name, reinterpret_cast<void*>(code));
}

void ShowcaseBuilder::Script(const char* name, ScriptCode code, bool constructor)
{
    const std::string row = std::string("qwl_Script_") + name;
    const int32_t index = AddCode(row, reinterpret_cast<void*>(code));
    // The constructor mark shares one integer with the index, so the index must stay below that
    // bit.
    const uint32_t codeIndex = static_cast<uint32_t>(index) | (constructor ? gamedata::kScriptConstructorBit : 0u);
    m_game->scripts.push_back(gamedata::ScriptDescription{row, codeIndex});
}

// Reads the id through the row at the time of the call, so the answer follows later changes to it;
// the row is made with 0. An unlisted name gives -1.
double ShowcaseScriptId(const char* name)
{
    const std::string row = std::string("qwl_Script_") + name;
    for (const OVCScriptRow& script : Table().rows)
        if (row == script.name) return script.idRow->id;
    return -1;
}

// Two separate duplicate checks: the entries belong to one description, the table to the whole
// process. When a second description is built, its entries fill from empty while the table stays
// as it is. Entry i and table row i therefore agree only as long as each build adds its code in
// the same order. For a repeated name the first function pointer is kept.
int32_t ShowcaseBuilder::AddCode(const std::string& row, void* code)
{
    std::vector<std::string>& entries = m_game->codeEntries;
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i] == row) return static_cast<int32_t>(i);
    entries.push_back(row);
    CodeTable& table = Table();
    bool known = false;
    for (const std::string& listed : table.names) known = known || listed == row;
    if (!known) {
        table.names.push_back(row);
        OVCVarRow& id = table.ids.emplace_back(OVCVarRow{table.names.back().c_str(), 0});
        table.rows.push_back({table.names.back().c_str(), code, &id});
    }
    return static_cast<int32_t>(entries.size() - 1);
}

int32_t ShowcaseBuilder::AddObject(gamedata::ObjectDescription object)
{
    m_game->objects.emplace_back(std::move(object));
    return static_cast<int32_t>(m_game->objects.size() - 1);
}

// Overwrites the name and size the caller set, so "debugger" becomes "rm_debugger" at the showcase
// size. The area's index is recorded only the first time, so a rebuild must add the rooms in the
// same order for the launcher's list to stay right.
int32_t ShowcaseBuilder::AddRoom(const char* area, gamedata::RoomDescription room)
{
    room.name = std::string("rm_") + area;
    room.width = kShowcaseWidth;
    room.height = kShowcaseHeight;
    m_game->rooms.emplace_back(std::move(room));
    const int32_t index = static_cast<int32_t>(m_game->rooms.size() - 1);
    m_game->header.roomOrder.push_back(index);
    bool known = false;
    for (const auto& [name, listed] : s_areaRooms) known = known || name == area;
    if (!known) s_areaRooms.emplace_back(area, index);
    return index;
}

void Say(CInstance* self, CInstance* other, const std::string& text)
{
    qwl::Value result;
    qwl::Value message(text.c_str());
    qwl::CallBuiltin(self, other, result.get(), ref_show_debug_message, message);
}

// Leaves the draw colour changed for whatever is drawn next. The outline argument of 0 asks for a
// filled rectangle.
void FillRect(CInstance* self, CInstance* other, double x1, double y1, double x2, double y2, uint32_t colour)
{
    qwl::Value result;
    qwl::Value colourArg(static_cast<double>(colour));
    qwl::CallBuiltin(self, other, result.get(), ref_draw_set_colour, colourArg);
    qwl::Value left(x1), top(y1), right(x2), bottom(y2), outline(0.0);
    qwl::CallBuiltin(self, other, result.get(), ref_draw_rectangle, left, top, right, bottom, outline);
}

// One frame of size times size equal pixels: a size of 16 gives 256 copies of the colour.
gamedata::SpriteDescription SolidSprite(const char* name, int32_t size, uint32_t abgr)
{
    gamedata::SpriteDescription sprite;
    sprite.name = name;
    sprite.frames = {
        gamedata::SpriteFrameDescription{"", std::vector<uint32_t>(static_cast<size_t>(size * size), abgr)}};
    sprite.width = size;
    sprite.height = size;
    sprite.collisionKind = 0;  // a rectangle
    sprite.bboxMode = 1;       // the whole image
    return sprite;
}

gamedata::GameDescription Description()
{
    gamedata::GameDescription game;
    game.header.name = "showcase";
    game.header.gameName = "corvellan-showcase";
    game.header.displayName = "Corvellan showcase";
    game.header.windowWidth = kShowcaseWidth;
    game.header.windowHeight = kShowcaseHeight;
    game.header.gameSpeed = 60.0f;
    game.header.lastInstanceId = 100000;
    ShowcaseBuilder builder(&game);

    gamedata::ObjectDescription launcher;
    launcher.name = "obj_launcher";
    launcher.events = {{EVENT_CREATE, 0, builder.Code("Object_obj_launcher_Create_0", Launcher_Create)}};
    const int32_t launcherObject = builder.AddObject(launcher);
    gamedata::RoomDescription launch;
    launch.instances = {{0, 0, launcherObject, builder.NextInstanceId()}};
    // Added before the areas, so this room has index 0 and leads the room order.
    builder.AddRoom("launch", launch);

    AddBytecodeArea(builder);
    AddParticlesArea(builder);
    AddPhysicsArea(builder);
    AddSavesArea(builder);
    AddRollbackArea(builder);
    AddDebuggerArea(builder);
    AddNetworkArea(builder);
    AddServicesArea(builder);
    AddReplayArea(builder);
    AddPathsArea(builder);
    AddAudioArea(builder);
    // Last, so that the areas' objects, rooms and placed instances keep their indexes and ids.
    AddParticlesKeptArea(builder);
    AddSkeletonArea(builder);
    return game;
}

// Also fills the code tables as a side effect, so a later LinkGameCode in the same process need
// not build the description again.
std::vector<uint8_t> GameData() { return gamedata::WriteGameData(Description()); }

// The record borrows pointers into static tables, so nothing may be added to them while it is in
// use: a vector that grows can move its storage, and a builtin first named after linking is absent
// from the list.
void LinkGameCode(OVCLinkRecord* record)
{
    // The tables fill as the description is made, which a run that only
    // reads the file has not done.
    if (Table().rows.empty()) Description();
    BuiltinTable& builtins = Builtins();
    // Emptied first, so that linking a second time does not list each row twice.
    builtins.list.clear();
    for (OVCVarRow& row : builtins.rows) builtins.list.push_back(&row);
    builtins.list.push_back(nullptr);
    VariableTable& variables = Variables();
    variables.list = {&row_level, &row_effects};
    for (OVCVarRow& row : variables.rows) variables.list.push_back(&row);
    variables.list.push_back(nullptr);
    record->image = nullptr;
    record->imageSize = 0;
    record->globalVarCount = 1;
    record->instanceVarCount = 0;
    record->scriptCount = static_cast<int32_t>(Table().rows.size());
    // Taken only after the last push_back, which could have moved the array. The builtin list goes
    // over without a count and relies on its closing null, while the scripts are counted.
    record->varNames = variables.list.data();
    record->builtinRefs = builtins.list.data();
    record->scripts = Table().rows.data();
    record->stackTraceHead = &g_StackTraceHead;
}

}  // namespace showcase
