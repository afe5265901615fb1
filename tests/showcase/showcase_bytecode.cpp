// The bytecode area: a table object and three cells. Its Create event sets
// each cell's width from its place (with over the three, real arithmetic),
// its Step moves them (with again), and its Draw draws them and two lines of
// text: a count through built-ins and a sum across number kinds (int32, real,
// int64) joined to strings. The same events exist twice: as compiled code in
// the showcase's room rm_bytecode, and only as bytecode in a game of their
// own (showcase_bytecode.win), since a game runs either compiled code or
// bytecode. Both runs draw the one golden frame.
#include <cstdio>
#include <functional>
#include <string>

#include "runner/bindings/builtin_registry.h"
#include "runner/compiled_code/compiled_code.h"
#include "runner/instance/events/event_types.h"
#include "runner/instance/instance.h"
#include "runner/room/variables/instance_variables.h"
#include "runner/script/builtin_table.h"
#include "runner/script/builtin_variables.h"
#include "tests/showcase/showcase_game.h"
#include "tools/vmasm/vm_assembler.h"

namespace showcase {

namespace {

constexpr uint32_t kRoomColour = 0x302010;
constexpr uint32_t kCellColour = 0x40A0E0;
constexpr uint32_t kTextColour = 0xFFFFFF;
constexpr int32_t kCellX = 80;
constexpr int32_t kCellY[] = {120, 300, 480};

OVCVarRow& ref_draw_text = ShowcaseBuiltin("draw_text");
OVCVarRow& ref_string = ShowcaseBuiltin("string");
OVCVarRow& ref_instance_number = ShowcaseBuiltin("instance_number");
OVCVarRow& ref_draw_set_colour = ShowcaseBuiltin("draw_set_colour");

int32_t s_cellObject = -1;

// with (obj_bc_cell) { ... } in compiled code.
template <typename Body>
void WithCells(CInstance* self, CInstance* other, Body body)
{
    qwl::Value target(static_cast<double>(s_cellObject));
    qwl::WithLoop with(self, other, *target.get());
    if (with.Runs()) do {
            body(self, other);
        } while (with.Next());
}

// obj_bc_table, Create: with (obj_bc_cell) image_xscale = y / 60 + 0.5
void Table_Create(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_obj_bc_table_Create_0");
    frame.line = 1;
    WithCells(self, other, [](CInstance* cell, CInstance*) { cell->i_imagescalex = cell->i_y / 60.0f + 0.5f; });
}

// obj_bc_table, Step: with (obj_bc_cell) x = x + 2
void Table_Step(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_obj_bc_table_Step_0");
    frame.line = 1;
    WithCells(self, other, [](CInstance* cell, CInstance*) { cell->i_x += 2.0f; });
}

void Text(CInstance* self, CInstance* other, double x, double y, const char* label, qwl::Value& value)
{
    qwl::Value text, result;
    qwl::CallBuiltin(self, other, text.get(), ref_string, value);
    qwl::Value joined((std::string(label) + RValue_GetStringOrEmpty(text.get())).c_str());
    qwl::Value left(x), top(y);
    qwl::CallBuiltin(self, other, result.get(), ref_draw_text, left, top, joined);
}

// obj_bc_table, Draw:
//   draw_set_colour(kCellColour)
//   with (obj_bc_cell) draw_rectangle(x, y, x + image_xscale * 40, y + 60, false)
//   draw_set_colour(kTextColour)
//   draw_text(640, 120, "cells: " + string(instance_number(obj_bc_cell)))
//   draw_text(640, 160, "sum: " + string(7 + 2.5 + 5000000000))
void Table_Draw(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_obj_bc_table_Draw_0");
    frame.line = 1;
    WithCells(self, other, [](CInstance* cell, CInstance* outer) {
        FillRect(cell, outer, cell->i_x, cell->i_y, cell->i_x + cell->i_imagescalex * 40.0f, cell->i_y + 60.0f,
                 kCellColour);
    });
    frame.line = 2;
    qwl::Value result, colour(static_cast<double>(kTextColour));
    qwl::CallBuiltin(self, other, result.get(), ref_draw_set_colour, colour);
    qwl::Value count, object(static_cast<double>(s_cellObject));
    qwl::CallBuiltin(self, other, count.get(), ref_instance_number, object);
    Text(self, other, 640, 120, "cells: ", count);
    frame.line = 3;
    qwl::Value sum(7 + 2.5 + 5000000000.0);
    Text(self, other, 640, 160, "sum: ", sum);
}

// The bytecode game's built-in and built-in variable ids, as the run registers them.
struct Ids {
    int32_t setColour = -1, rectangle = -1, text = -1, string = -1, instanceNumber = -1;
    int32_t x = -1, y = -1, xscale = -1;
};

Ids FindIds()
{
    Builtin_FreeTable();
    BuiltinRegistry_RegisterStartRows();
    BuiltinRegistry_RegisterGroups();
    Ids ids;
    Builtin_Find("draw_set_colour", &ids.setColour);
    Builtin_Find("draw_rectangle", &ids.rectangle);
    Builtin_Find("draw_text", &ids.text);
    Builtin_Find("string", &ids.string);
    Builtin_Find("instance_number", &ids.instanceNumber);
    Builtin_FreeTable();
    BuiltinVar_RegisterInstanceVariables();
    ids.x = BuiltinVar_Find("x");
    ids.y = BuiltinVar_Find("y");
    ids.xscale = BuiltinVar_Find("image_xscale");
    BuiltinVar_Clear();
    return ids;
}

std::string Hex(int32_t offset)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(offset));
    return text;
}
std::string Self(int32_t id) { return std::to_string(0xA0000000u | static_cast<uint32_t>(id)) + " imm=-1\n"; }
std::string PushSelf(int32_t id) { return "push.v " + Self(id); }
std::string PopSelf(int32_t id) { return "pop.v.v " + Self(id); }
std::string Number(double value) { return "push.d " + std::to_string(value) + "\nconv.d.v\n"; }
std::string CallDiscard(int32_t builtin, int32_t count)
{
    return "call.i " + std::to_string(builtin) + " imm=" + std::to_string(count) + "\npopz.v\n";
}

int32_t Bytes(const std::string& text)
{
    AssembledUnit unit;
    std::string error;
    if (!VM_Assemble(text, &unit, &error)) return 0;
    return static_cast<int32_t>(unit.words.size() * 4);
}

// with (object) { body } starting at byte offset start: pushenv leads past
// the body to popenv, which branches back to the body's start.
std::string With(int32_t start, int32_t object, const std::string& body)
{
    const int32_t bodyStart = start + 8;
    return "push.i " + std::to_string(object) + "\npushenv " + Hex(bodyStart + Bytes(body)) + "\n" + body +
           "popenv " + Hex(bodyStart) + "\n";
}

gamedata::BytecodeUnit Unit(const char* name, const std::string& text, std::vector<std::string>* strings = nullptr)
{
    AssembledUnit unit;
    std::string error;
    if (!VM_Assemble(text, &unit, &error)) std::fprintf(stderr, "showcase: %s: %s\n", name, error.c_str());
    if (strings != nullptr) *strings = unit.strings;
    return {name, unit.words, 0, 0, {}};
}

std::vector<gamedata::BytecodeUnit> BytecodeUnits(int32_t cell, std::vector<std::string>* strings)
{
    const Ids ids = FindIds();
    const std::string create =
        With(0, cell, PushSelf(ids.y) + "push.d 60\ndiv.d.v\npush.d 0.5\nadd.d.v\n" + PopSelf(ids.xscale)) + "exit.i\n";
    const std::string step = With(0, cell, PushSelf(ids.x) + "push.d 2\nadd.d.v\n" + PopSelf(ids.x)) + "exit.i\n";
    // draw_rectangle's arguments pushed last first. (The assembler reads
    // "push.l" as a push of a local: the int64 comes from a conversion.)
    const std::string rectangle = Number(0) + PushSelf(ids.y) + "push.d 60\nadd.d.v\n" + PushSelf(ids.xscale) +
                                  "push.d 40\nmul.d.v\n" + PushSelf(ids.x) + "add.v.v\n" + PushSelf(ids.y) +
                                  PushSelf(ids.x) + CallDiscard(ids.rectangle, 5);
    const std::string cellsText = "push.s \"cells: \"\nconv.s.v\npush.i " + std::to_string(cell) +
                                  "\nconv.i.v\ncall.i " + std::to_string(ids.instanceNumber) + " imm=1\ncall.i " +
                                  std::to_string(ids.string) + " imm=1\nadd.v.v\n" + Number(120) + Number(640) +
                                  CallDiscard(ids.text, 3);
    const std::string sumText = "push.s \"sum: \"\nconv.s.v\npush.i 7\nconv.i.v\npush.d 2.5\nadd.d.v\n"
                                "push.d 5000000000\nconv.d.l\nadd.l.v\ncall.i " +
                                std::to_string(ids.string) + " imm=1\nadd.v.v\n" + Number(160) + Number(640) +
                                CallDiscard(ids.text, 3);
    const std::string head = Number(kCellColour) + CallDiscard(ids.setColour, 1);
    const std::string draw = head + With(Bytes(head), cell, rectangle) + Number(kTextColour) +
                             CallDiscard(ids.setColour, 1) + cellsText + sumText + "exit.i\n";
    return {Unit("gml_Object_obj_bc_table_Create_0", create), Unit("gml_Object_obj_bc_table_Step_0", step),
            Unit("gml_Object_obj_bc_table_Draw_0", draw, strings)};
}

gamedata::RoomDescription TableRoom(int32_t table, int32_t cell, const std::function<int32_t()>& nextId)
{
    gamedata::RoomDescription room;
    room.colour = kRoomColour;
    for (int32_t y : kCellY) room.instances.push_back({kCellX, y, cell, nextId()});
    room.instances.push_back({0, 0, table, nextId()});
    return room;
}

gamedata::ObjectDescription Named(const char* name)
{
    gamedata::ObjectDescription object;
    object.name = name;
    return object;
}

}  // namespace

void AddBytecodeArea(ShowcaseBuilder& builder)
{
    gamedata::ObjectDescription table = Named("obj_bc_table");
    table.events = {{EVENT_CREATE, 0, builder.Code("Object_obj_bc_table_Create_0", Table_Create)},
                    {EVENT_STEP, 0, builder.Code("Object_obj_bc_table_Step_0", Table_Step)},
                    {EVENT_DRAW, 0, builder.Code("Object_obj_bc_table_Draw_0", Table_Draw)}};
    const int32_t tableObject = builder.AddObject(table);
    s_cellObject = builder.AddObject(Named("obj_bc_cell"));
    builder.AddRoom("bytecode", TableRoom(tableObject, s_cellObject, [&builder] { return builder.NextInstanceId(); }));
}

gamedata::GameDescription BytecodeDescription()
{
    gamedata::GameDescription game;
    game.header.name = "showcase_bytecode";
    game.header.gameName = "corvellan-showcase-bytecode";
    game.header.displayName = "Corvellan showcase (bytecode)";
    game.header.windowWidth = kShowcaseWidth;
    game.header.windowHeight = kShowcaseHeight;
    game.header.gameSpeed = 60.0f;
    game.header.lastInstanceId = 100000;
    enum : int32_t { TABLE, CELL };
    game.bytecode = BytecodeUnits(CELL, &game.strings);
    gamedata::ObjectDescription table = Named("obj_bc_table");
    table.events = {{EVENT_CREATE, 0, 0}, {EVENT_STEP, 0, 1}, {EVENT_DRAW, 0, 2}};
    game.objects = {table, Named("obj_bc_cell")};
    gamedata::RoomDescription room =
        TableRoom(TABLE, CELL, [&game] { return static_cast<int32_t>(++game.header.lastInstanceId); });
    room.name = "rm_bytecode";
    room.width = kShowcaseWidth;
    room.height = kShowcaseHeight;
    game.rooms = {room};
    game.header.roomOrder = {0};
    return game;
}

std::vector<uint8_t> BytecodeGameData() { return gamedata::WriteGameData(BytecodeDescription()); }

}  // namespace showcase
