// Corvellan's data file loaded with its compiled code: the ids the runner
// writes into the link rows, the methods the global scripts bind, and the
// room's creation order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "game/names/game_assets.h"
#include "game/link/script_table.h"
#include "game/names/link_rows.h"
#include "runner/assets/sprite.h"
#include "runner/core/error/stack_trace.h"
#include "runner/core/gc/gc.h"
#include "runner/core/object/object_base.h"
#include "runner/core/variable_names.h"
#include "runner/draw/font/font.h"
#include "runner/draw/font/font_table.h"
#include "runner/gamedata/game_data.h"
#include "runner/instance/instance.h"
#include "runner/instance/object/object_def.h"
#include "runner/script/builtin_table.h"
#include "runner/script/script_lookup.h"
#include "runner/shell/game_options.h"
#include "runner/shell/startup.h"
#include "tests/game/game_run.h"

namespace corvellan_load_test {

// Set by the report callback before it calls Report, which writes to it without checking.
std::FILE* s_out = nullptr;
// Object indexes in the order their Create events ran. It is filled in the child process, so the
// tests see it only through the "created" lines.
std::vector<int32_t> s_created;

// Stands in for the Create events of the room's objects: notes who was created.
void NoteCreate(CInstance* self, CInstance*) { s_created.push_back(self->m_pObject->m_index); }
void Rest(CInstance*, CInstance*) {}

// What the child writes once the first room is running: "key value" lines.
void Report()
{
    // The list of rows ends with a null pointer. It holds more than the game's own names: those
    // come first, and LinkRows_OwnNameCount gives their number, which the method loop further down
    // relies on.
    for (OVCVarRow** row = game::LinkRows_VariableNames(); *row != nullptr; ++row)
        std::fprintf(s_out, "var %s %d\n", (*row)->name, (*row)->id);
    // Names the runner gives ids of its own while it makes the global object.
    for (const char* name : {"length", "toString"})
        std::fprintf(s_out, "runner_var %s %d\n", name, Variable_LookupInstanceId(name));
    for (OVCVarRow** row = game::LinkRows_BuiltinReferences(); *row != nullptr; ++row) {
        // Starts at -1 so that a name the table lacks prints as -1. The row's stored id and this
        // fresh lookup go out side by side, which lets the test compare the two.
        int32_t index = -1;
        Builtin_Find((*row)->name, &index);
        std::fprintf(s_out, "builtin %s %d %d\n", (*row)->name, (*row)->id, index);
    }
    for (int32_t i = 0; i < game::LinkRecord_ScriptCount(); ++i) {
        std::fprintf(s_out, "script %d %d\n", i, game::LinkRecord_Scripts()[i].idRow->id);
        // Not every row has a record: without one only the "script" line is written, so the number
        // of "record" lines is itself a fact to test.
        if (const CScript* record = Script_Get(i))
            std::fprintf(s_out, "record %d %d %d\n", i, CScript_GetCodeIndex(record),
                         std::strcmp(CScript_GetName(record), game::LinkRecord_Scripts()[i].name) == 0);
    }
    // The functions the global scripts bound: a method in the global's own slot.
    for (int32_t i = 0; i < game::LinkRows_OwnNameCount(); ++i) {
        const OVCVarRow* row = game::LinkRows_VariableNames()[i];
        const RValue* value = g_pGlobalObject->GetOrCreateOwnVar(row->id);
        // A name counts as a method when its slot in the global object holds an object; for other
        // names nothing is written.
        if (RValue_Kind(value) == VALUE_OBJECT) std::fprintf(s_out, "method %s\n", row->name);
    }
    for (int32_t created : s_created) std::fprintf(s_out, "created %d\n", created);
    for (int32_t index = 0; index < game::GAME_OBJECT_SLOTS; ++index) {
        const CObjectDef* object = Object_Get(index);
        // Object indexes may have gaps, such as index 1, and an empty slot writes no line. The
        // fields are name, parent index and sprite index, with -1 for none.
        if (object != nullptr)
            std::fprintf(s_out, "object %d %s %d %d\n", index, Object_GetName(index), object->m_parentIndex,
                         object->m_spriteIndex);
    }
    for (int32_t index = 0; index < game::GAME_SPRITE_SLOTS; ++index) {
        if (!Sprite_Exists(index)) continue;
        const CSprite* sprite = Sprite_Get(index);
        std::fprintf(s_out, "sprite %d %d %d %d %d %d\n", index, sprite->frameCount, sprite->width, sprite->height,
                     sprite->xOrigin, sprite->yOrigin);
    }
    const GameHeader& header = g_GameHeader;
    // The flag is printed as the masked bit itself, so it reads 0 when clear and 2 when set, never
    // 1.
    std::fprintf(s_out, "header %u %s %s %dx%d %u %g\n", header.formatVersion, header.gameName, header.displayName,
                 header.windowWidth, header.windowHeight, header.windowFlags & 0x2u, header.gameSpeed);
    std::fprintf(s_out, "options %d %d\n", g_GameOptions.showCursor, g_GameOptions.sandboxOff);
    for (int32_t index = 0; index < game::GAME_FONT_COUNT; ++index)
        if (CFontQW* font = Font_Get(index)) std::fprintf(s_out, "font %d %d\n", index, font->GetLineHeight());
}

using Loaded = game_run::Run;

// The game in a child process for one frame, Create events of the room's
// objects replaced by a note.
Loaded Load()
{
    return game_run::RunGame(
        1,
        [] {
            OVCScriptRow* rows = game::LinkRecord_Scripts();
            for (const char* object : {"con", "blocks_frame", "v_operating_system", "program_frame", "runtime_settings",
                                       "obj_preloader", "GpuFriendlyDraw"}) {
                const int32_t row =
                    game::LinkRecord_FindScript((std::string("qwl_Object_") + object + "_Create_0").c_str());
                if (row >= 0) rows[row].routine = reinterpret_cast<void*>(NoteCreate);
            }
            // The events that read what those Create events make rest as well.
            for (const char* event : {"qwl_Object_con_Step_0", "qwl_Object_con_Draw_0", "qwl_Object_con_Draw_64",
                                      "qwl_Object_program_frame_Draw_64", "qwl_Object_blocks_frame_Step_0",
                                      "qwl_Object_blocks_frame_Draw_64", "qwl_Object_runtime_settings_Step_0",
                                      "qwl_Object_runtime_settings_Draw_64", "qwl_Object_v_operating_system_Draw_64",
                                      "qwl_Object_obj_preloader_Draw_64"})
                game_run::Replace(event, reinterpret_cast<void*>(Rest));
        },
        [](std::FILE* facts) {
            s_out = facts;
            Report();
        });
}

const Loaded& Game()
{
    // The game is loaded once, by whichever test asks first, and the result is shared. The tests
    // only read it, so they can run in any order or alone.
    static const Loaded loaded = Load();
    return loaded;
}

std::map<std::string, std::string> Named(const char* kind)
{
    // Gathers all facts of one kind into a map, with the first word as key and the rest as value:
    // "object 0 arithmetic_unit 9 -1" is stored under "0" as "arithmetic_unit 9 -1". A repeated
    // key keeps only its last line, so the map's size counts distinct names and not lines.
    std::map<std::string, std::string> named;
    const auto [first, last] = Game().facts.equal_range(kind);
    for (auto it = first; it != last; ++it) {
        const size_t space = it->second.find(' ');
        named[it->second.substr(0, space)] = it->second.substr(space + 1);
    }
    return named;
}

TEST(CorvellanLoad, RunsItsFirstFrame)
{
    EXPECT_EQ(Game().status, 0) << Game().output;
    EXPECT_EQ(Game().output.find("unknown Chunk"), std::string::npos) << Game().output;
}

TEST(CorvellanLoad, LinkRecordHoldsTheGamesCounts)
{
    // Filled in the test's own process without starting the game, so the pointer checks compare
    // addresses that are valid here. Starting from an empty record, a field that the link function
    // leaves alone reads as 0 or null.
    OVCLinkRecord record{};
    game::OVC_LinkGameCode(&record);
    EXPECT_EQ(record.image, nullptr);
    EXPECT_EQ(record.imageSize, 342170u);
    EXPECT_EQ(record.globalVarCount, 391);
    EXPECT_EQ(record.instanceVarCount, 391);
    EXPECT_EQ(record.scriptCount, 254);
    EXPECT_EQ(record.varNames, game::LinkRows_VariableNames());
    EXPECT_EQ(record.builtinRefs, game::LinkRows_BuiltinReferences());
    EXPECT_EQ(record.scripts, game::LinkRecord_Scripts());
    EXPECT_EQ(record.stackTraceHead, &g_StackTraceHead);
}

TEST(CorvellanLoad, HeaderAndOptionsAreTheGamesOwn)
{
    // Format 17, the save area's folder, 1366 x 768, vsync off, 500 frames a second.
    EXPECT_EQ(Game().facts.find("header")->second, "17 Corvellan Corvellan 1366x768 0 500");
    // The cursor shown, the file sandbox on.
    EXPECT_EQ(Game().facts.find("options")->second, "1 0");
}

TEST(CorvellanLoad, VariableRowsHoldTheirIds)
{
    const std::map<std::string, std::string> vars = Named("var");
    // The 391 names counted in the record take the ids 100000 to 100390, in the order of the rows,
    // which makes zoom_speed the last of them. Names the runner meets afterwards continue from
    // there, as _macrodata shows with 100391.
    ASSERT_EQ(vars.size(), 417u) << Game().output;
    EXPECT_EQ(vars.at("___struct___0"), "100000");
    EXPECT_EQ(vars.at("zoom_speed"), "100390");
    EXPECT_EQ(vars.at("_macrodata"), "100391");
    EXPECT_EQ(vars.at("macroblockdata"), "100392");
    // The runner's own member names never take an id the record fixes.
    for (const auto& [name, id] : Named("runner_var")) {
        EXPECT_GE(std::stoi(id), 100000) << name;
        for (const auto& [rowName, rowId] : vars) EXPECT_NE(id, rowId) << name << " and " << rowName;
    }
    // The runner's own variables keep their built-in indexes.
    for (const char* name : {"x", "y", "depth", "undefined", "async_load", "fps_real", "room_width"}) {
        // Built-in variables have small indexes of their own, well apart from the ids that start
        // at 100000, so the range alone tells which kind a row was given.
        const int id = std::stoi(vars.at(name));
        EXPECT_GE(id, 0) << name;
        EXPECT_LT(id, 10000) << name;
    }
}

TEST(CorvellanLoad, BuiltinRowsHoldTheTableIndexOrNothing)
{
    const std::map<std::string, std::string> builtins = Named("builtin");
    ASSERT_EQ(builtins.size(), 131u) << Game().output;
    for (const auto& [name, ids] : builtins) {
        int id = 0, index = 0;
        std::sscanf(ids.c_str(), "%d %d", &id, &index);
        EXPECT_EQ(id, index) << name;  // the table's index, or -1 for a built-in not there yet
    }
    // Game functions are called directly, never through their rows.
    for (const char* name : {"update_data", "update_mode", "update_macros", "update_output_device", "import_macro"})
        EXPECT_EQ(builtins.at(name), "-1 -1") << name;
    for (const char* name : {"@@NewQWLObject@@", "@@NewQWLArray@@", "@@This@@", "@@Global@@", "@@Other@@", "string"})
        EXPECT_NE(builtins.at(name).substr(0, 2), "-1") << name;
}

TEST(CorvellanLoad, ScriptRowsKeepTheirCallableIds)
{
    const auto [first, last] = Game().facts.equal_range("script");
    int32_t rows = 0;
    // The id is 100000 plus the row's position, so the last of the 254 rows has 100253. Counting
    // the rows as well keeps the test from passing when no line was written at all.
    for (auto it = first; it != last; ++it, ++rows) {
        int row = 0, id = 0;
        std::sscanf(it->second.c_str(), "%d %d", &row, &id);
        EXPECT_EQ(id, 100000 + row);
    }
    EXPECT_EQ(rows, 254);
}

TEST(CorvellanLoad, ScriptRecordsMarkTheConstructors)
{
    const std::map<std::string, std::string> records = Named("record");
    // Scripts, functions and constructors have records; object events have none.
    EXPECT_EQ(records.size(), 176u);
    const OVCScriptRow* rows = game::LinkRecord_Scripts();
    for (const auto& [key, fields] : records) {
        const int32_t row = std::stoi(key);
        int code = 0, sameName = 0;
        std::sscanf(fields.c_str(), "%d %d", &code, &sameName);
        EXPECT_EQ(sameName, 1) << rows[row].name;
        const bool constructor = std::strstr(rows[row].name, "____struct___") != nullptr;
        // A constructor's code index has its top bit set: row 5 gives 5 for a plain function and
        // 0x80000005 for a constructor. Report prints that with %d as -2147483643, so both sides
        // are compared as unsigned 32-bit numbers.
        EXPECT_EQ(static_cast<uint32_t>(code), static_cast<uint32_t>(row) | (constructor ? 0x80000000u : 0u))
            << rows[row].name;
    }
}

TEST(CorvellanLoad, GlobalScriptsBindEveryTopLevelFunction)
{
    const auto [first, last] = Game().facts.equal_range("method");
    std::vector<std::string> methods;
    for (auto it = first; it != last; ++it) methods.push_back(it->second);
    // The total catches a function lost or added anywhere, while the names below are only a sample
    // that helps to tell which group of scripts failed to bind.
    EXPECT_EQ(methods.size(), 49u);
    for (const char* name : {"destroy_block", "interpret", "mul", "get_modrm_dest", "get_program_info", "doBios",
                             "data_to_decimal", "generate_macro", "draw_jump_arrow", "dec_to_bin"})
        EXPECT_NE(std::find(methods.begin(), methods.end(), name), methods.end()) << name;
    // Functions declared inside events are bound by their events, not here.
    EXPECT_EQ(std::find(methods.begin(), methods.end(), "update_macros"), methods.end());
}

TEST(CorvellanLoad, RoomCreatesItsInstancesInOrder)
{
    const auto [first, last] = Game().facts.equal_range("created");
    std::vector<int32_t> created;
    // The comparison counts on equal_range giving the lines back in the order Report wrote them,
    // which is the order in which the Create events ran. Sorting them, as Named does by key, would
    // lose what this test is about.
    for (auto it = first; it != last; ++it) created.push_back(std::stoi(it->second));
    const std::vector<int32_t> expected = {game::OBJ_CON,
                                           game::OBJ_BLOCKS_FRAME,
                                           game::OBJ_V_OPERATING_SYSTEM,
                                           game::OBJ_PROGRAM_FRAME,
                                           game::OBJ_RUNTIME_SETTINGS,
                                           game::OBJ_PRELOADER,
                                           game::OBJ_GPU_FRIENDLY_DRAW};
    EXPECT_EQ(created, expected) << Game().output;
}

TEST(CorvellanLoad, ObjectsHaveTheirIndexesAndParents)
{
    const std::map<std::string, std::string> objects = Named("object");
    // There are 26 objects on the indexes 0 to 26, with index 1 left empty.
    EXPECT_EQ(objects.size(), 26u);
    EXPECT_EQ(objects.count("1"), 0u);
    // Parents are given by index, so they can be followed within the table: EFlags_register has
    // parent 24, register, whose own parent is 9, component, which has none. Moving an object to
    // another index means changing each entry that names it as parent.
    const std::map<std::string, std::string> expected = {
        {"0", "arithmetic_unit 9 -1"},
        {"2", "block_super -1 -1"},
        {"3", "block -1 -1"},
        {"4", "blocks_frame -1 -1"},
        {"5", "component_control_unit 9 -1"},
        {"6", "component_highlight -1 -1"},
        {"7", "component_ISBQ 9 -1"},
        {"8", "component_ram 9 -1"},
        {"9", "component -1 -1"},
        {"10", "con -1 -1"},
        {"11", "EFlags_register 24 -1"},
        {"12", "extended_register 24 -1"},
        {"13", "GpuFriendlyDraw -1 -1"},
        {"14", "input_devices 9 -1"},
        {"15", "label -1 -1"},
        {"16", "Logoletter -1 -1"},
        {"17", "mod_rm_byte_block 3 -1"},
        {"18", "obj_preloader -1 -1"},
        {"19", "outgoing_links -1 -1"},
        {"20", "output_device 9 -1"},
        {"21", "program_frame -1 -1"},
        {"22", "macro_block -1 -1"},
        {"23", "pulse_wire -1 -1"},
        {"24", "register 9 -1"},
        {"25", "runtime_settings -1 -1"},
        {"26", "v_operating_system -1 -1"},
    };
    EXPECT_EQ(objects, expected);
}

TEST(CorvellanLoad, SpritesAndFontsHaveTheirShapes)
{
    const std::map<std::string, std::string> sprites = Named("sprite");
    EXPECT_EQ(sprites.count("5"), 0u);
    // The fields are frame count, width, height and the two origin coordinates: a single frame of
    // 32 by 32 with its origin in the middle.
    EXPECT_EQ(sprites.at("1"), "1 32 32 16 16");
    EXPECT_EQ(sprites.at("7"), "1 32 32 16 16");
    // Only the frame count is compared. The space after the digit belongs to the check, since it
    // keeps a count such as 90 from passing as 9.
    EXPECT_EQ(sprites.at("2").substr(0, 2), "9 ");
    EXPECT_EQ(sprites.at("4").substr(0, 2), "4 ");
    EXPECT_EQ(sprites.at("6").substr(0, 2), "2 ");
    EXPECT_EQ(sprites.at("8").substr(0, 2), "5 ");
    const std::map<std::string, std::string> fonts = Named("font");
    ASSERT_EQ(fonts.size(), 4u);
    // Register tags stand 50 apart, flag names 500/11 apart.
    EXPECT_LE(std::stoi(fonts.at("1")), 50);
    // 500 / 11 is about 45.45 and line heights are whole numbers, so 45 is the largest that keeps
    // neighbouring flag names from overlapping.
    EXPECT_LE(std::stoi(fonts.at("2")), 45);
    for (const auto& [index, height] : fonts) EXPECT_GT(std::stoi(height), 0) << index;
}

}  // namespace corvellan_load_test
