// The bytecode area: a table object and three cells. Its Create event sets
// each cell's width from its place (with over the three, real arithmetic),
// keeps a struct made from a literal with a method, and builds an array (a
// literal of numbers and a string, an element written by index, a write past
// the end that grows it, a sum in a loop up to its length); its Step moves
// the cells (with again), and its Draw draws them and five lines of text: a
// count through built-ins, a sum across number kinds (int32, real, int64)
// joined to strings, what the struct's method makes of the struct's own
// members, a value thrown and caught, and the array with its length and sum.
// The same events exist twice: as compiled code in
// the showcase's room rm_bytecode, and only as bytecode in a game of their
// own (showcase_bytecode.win), since a game runs either compiled code or
// bytecode. Both runs draw the one golden frame.
#include <cstdio>
#include <functional>
#include <string>

#include "runner/bindings/builtin_registry.h"
#include "runner/compiled_code/compiled_code.h"
#include "runner/core/value/conversions.h"
#include "runner/core/variable_names.h"
#include "runner/instance/events/event_types.h"
#include "runner/instance/instance.h"
#include "runner/room/variables/instance_variables.h"
#include "runner/script/builtin_table.h"
#include "runner/script/builtin_variables.h"
#include "runner/script/script_methods.h"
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
OVCVarRow& ref_NewQWLObject = ShowcaseBuiltin("@@NewQWLObject@@");
OVCVarRow& ref_NewQWLArray = ShowcaseBuiltin("@@NewQWLArray@@");
OVCVarRow& ref_array_length = ShowcaseBuiltin("array_length");
OVCVarRow& ref_string_length = ShowcaseBuiltin("string_length");
OVCVarRow& row_box = ShowcaseVariable("box");
OVCVarRow& row_label = ShowcaseVariable("label");
OVCVarRow& row_side = ShowcaseVariable("side");
OVCVarRow& row_area = ShowcaseVariable("area");
OVCVarRow& row_list = ShowcaseVariable("list");
OVCVarRow& row_total = ShowcaseVariable("total");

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

// area(), the struct's method: return self.label + " area " + string(self.side * self.side)
RValue* Box_Area(CInstance* self, CInstance* other, RValue* result, int32_t, RValue**)
{
    qwl::ScriptFrame frame("qwl_Script_bc_box_area");
    RValue_InitUndefined(result);
    frame.line = 1;
    const double side = RValue_ToReal(qwl::Member(self, row_side));
    qwl::Value squared(side * side), text;
    qwl::CallBuiltin(self, other, text.get(), ref_string, squared);
    const qwl::Value joined((std::string(RValue_GetStringOrEmpty(qwl::Member(self, row_label))) + " area " +
                             RValue_GetStringOrEmpty(text.get()))
                                .c_str());
    RValue_Assign(result, joined.get());
    return result;
}

// The literal { label: "cell", side: 6, area: function() { ... } }: its
// constructor runs with the new struct as self and binds area to it.
RValue* Box_Struct(CInstance* self, CInstance*, RValue* result, int32_t, RValue**)
{
    qwl::ScriptFrame frame("qwl_Script____struct___bc_box");
    RValue_InitUndefined(result);
    frame.line = 1;
    qwl::StoreMember(self, row_label, qwl::Value("cell"));
    qwl::StoreMember(self, row_side, qwl::Value(6.0));
    qwl::Value method;
    RValue_SetNewMethod(method.get(), Box_Area, reinterpret_cast<OVObjectBase*>(self));
    qwl::StoreMember(self, row_area, method);
    return result;
}

// self.member[index], read.
qwl::Value Element(CInstance* self, const OVCVarRow& row, const qwl::Value& index)
{
    qwl::Value array(*qwl::Member(self, row));
    return qwl::Value(*RValue_ArrayElement(array.get(), RValue_ToInt32(index.get())));
}

// array_length(self.member)
qwl::Value Length(CInstance* self, CInstance* other, const OVCVarRow& row)
{
    qwl::Value array(*qwl::Member(self, row)), length;
    qwl::CallBuiltin(self, other, length.get(), ref_array_length, array);
    return length;
}

// obj_bc_table, Create:
//   with (obj_bc_cell) image_xscale = y / 60 + 0.5
//   box = { label: "cell", side: 6, area: function() { ... } }
//   list = [3, 4.5, "five"]
//   list[2] = string_length(list[2])
//   list[5] = 2
//   total = 0
//   for (var i = 0; i < array_length(list); i++) total += list[i]
void Table_Create(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_obj_bc_table_Create_0");
    frame.line = 1;
    WithCells(self, other, [](CInstance* cell, CInstance*) { cell->i_imagescalex = cell->i_y / 60.0f + 0.5f; });
    frame.line = 2;
    const qwl::Value constructor(ShowcaseScriptId("___struct___bc_box"));
    qwl::StoreMember(self, row_box, qwl::New(self, other, ref_NewQWLObject, *constructor.get()));
    frame.line = 3;
    {
        qwl::Value list, three(int32_t{3}), half(4.5), five("five");
        qwl::CallBuiltin(self, other, list.get(), ref_NewQWLArray, three, half, five);
        qwl::StoreMember(self, row_list, list);
    }
    frame.line = 4;
    qwl::Value word = Element(self, row_list, qwl::Value(int32_t{2})), letters;
    qwl::CallBuiltin(self, other, letters.get(), ref_string_length, word);
    qwl::StoreMemberElement(self, row_list, 2, letters);
    frame.line = 5;
    qwl::StoreMemberElement(self, row_list, 5, qwl::Value(int32_t{2}));
    frame.line = 6;
    double total = 0;
    for (int32_t i = 0; i < RValue_ToInt32(Length(self, other, row_list).get()); ++i)
        total += RValue_ToReal(Element(self, row_list, qwl::Value(i)).get());
    frame.line = 7;
    qwl::StoreMember(self, row_total, qwl::Value(total));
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
//   draw_text(640, 200, "struct: " + box.area())
//   try { throw "thrown by " + box.label } catch (e) { draw_text(640, 240, "caught: " + e) }
//   draw_text(640, 280, "array: " + string(list) + " length " + string(array_length(list)) + " sum " + string(total))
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
    frame.line = 4;
    const qwl::Value box(*qwl::Member(self, row_box));
    qwl::Value area = qwl::Get(box, row_area);
    qwl::Value described = qwl::CallMethod(self, other, *area.get());
    Text(self, other, 640, 200, "struct: ", described);
    frame.line = 5;
    try {
        const qwl::Value label = qwl::Get(box, row_label);
        qwl::Throw(qwl::Value((std::string("thrown by ") + RValue_GetStringOrEmpty(label.get())).c_str()));
    } catch (OVQWLException& exception) {
        qwl::Caught caught(exception);
        qwl::Value thrown(caught.Get());
        Text(self, other, 640, 240, "caught: ", thrown);
    }
    frame.line = 6;
    qwl::Value list(*qwl::Member(self, row_list)), listText, lengthText, totalText;
    qwl::CallBuiltin(self, other, listText.get(), ref_string, list);
    qwl::Value length = Length(self, other, row_list);
    qwl::CallBuiltin(self, other, lengthText.get(), ref_string, length);
    qwl::Value total(*qwl::Member(self, row_total));
    qwl::CallBuiltin(self, other, totalText.get(), ref_string, total);
    qwl::Value joined((std::string("array: ") + RValue_GetStringOrEmpty(listText.get()) + " length " +
                       RValue_GetStringOrEmpty(lengthText.get()) + " sum " + RValue_GetStringOrEmpty(totalText.get()))
                          .c_str());
    qwl::Value left(640.0), top(280.0);
    qwl::CallBuiltin(self, other, result.get(), ref_draw_text, left, top, joined);
}

// The bytecode game's built-in and built-in variable ids, as the run registers them.
struct Ids {
    int32_t setColour = -1, rectangle = -1, text = -1, string = -1, instanceNumber = -1;
    int32_t newObject = -1, method = -1, self = -1, tryHook = -1, tryUnhook = -1, throwValue = -1, finishCatch = -1;
    int32_t newArray = -1, arrayLength = -1, stringLength = -1;
    int32_t x = -1, y = -1, xscale = -1;
};

// The bytecode game's own variables, in the order its variable chunk names
// them: the load gives them ids 100000 on, which the units use.
enum Variable : int32_t { VAR_BOX, VAR_LABEL, VAR_SIDE, VAR_AREA, VAR_CAUGHT, VAR_LIST, VAR_TOTAL, VAR_INDEX };
const std::vector<std::string> kVariableNames = {"box", "label", "side", "area", "e", "list", "total", "i"};
int32_t VariableId(Variable variable) { return VARIABLE_ID_NAMED_BASE + variable; }

// Its scripts, whose callable ids are 100000 on: the struct literal's
// constructor and the method it binds.
enum Script : int32_t { SCRIPT_BOX, SCRIPT_AREA };
constexpr const char* kBoxConstructor = "___struct___bc_box";
constexpr const char* kBoxArea = "bc_box_area";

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
    Builtin_Find("@@NewQWLObject@@", &ids.newObject);
    Builtin_Find("method", &ids.method);
    Builtin_Find("@@This@@", &ids.self);
    Builtin_Find("@@try_hook@@", &ids.tryHook);
    Builtin_Find("@@try_unhook@@", &ids.tryUnhook);
    Builtin_Find("@@throw@@", &ids.throwValue);
    Builtin_Find("@@finish_catch@@", &ids.finishCatch);
    Builtin_Find("@@NewQWLArray@@", &ids.newArray);
    Builtin_Find("array_length", &ids.arrayLength);
    Builtin_Find("string_length", &ids.stringLength);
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
// A variable reference with its instance code: -1 self, -7 local, -9 the
// struct or instance on the stack.
std::string Ref(int32_t id, int32_t code)
{
    return std::to_string(0xA0000000u | static_cast<uint32_t>(id)) + " imm=" + std::to_string(code) + "\n";
}
std::string PushSelf(int32_t id) { return "push.v " + Ref(id, -1); }
std::string PopSelf(int32_t id) { return "pop.v.v " + Ref(id, -1); }
std::string PushSelf(Variable variable) { return PushSelf(VariableId(variable)); }
std::string PopSelf(Variable variable) { return PopSelf(VariableId(variable)); }
// The member of the struct on top of the stack, which it replaces.
std::string PushMember(Variable variable) { return "push.v " + Ref(VariableId(variable), -9); }
// An element of self's array variable: the reference without the no-index
// bit takes an int32 index from the top of the stack; a store takes its value
// from below the index.
std::string Element(Variable variable)
{
    return std::to_string(0x20000000u | static_cast<uint32_t>(VariableId(variable))) + " imm=-1\n";
}
std::string PushLocal(Variable variable) { return "push.v " + Ref(VariableId(variable), -7); }
std::string PopLocal(Variable variable) { return "pop.v.v " + Ref(VariableId(variable), -7); }
std::string Number(double value) { return "push.d " + std::to_string(value) + "\nconv.d.v\n"; }
std::string PushText(const char* text) { return "push.s \"" + std::string(text) + "\"\nconv.s.v\n"; }
std::string Call(int32_t builtin, int32_t count)
{
    return "call.i " + std::to_string(builtin) + " imm=" + std::to_string(count) + "\n";
}
std::string CallDiscard(int32_t builtin, int32_t count) { return Call(builtin, count) + "popz.v\n"; }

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

// try { throw "thrown by " + box.label } catch (e) { draw_text(640, 240, "caught: " + e) }
// starting at byte offset start. The try hook names the catch's offset (no
// finally); a throw resumes there with the thrown value on the stack where
// the try began, which the catch keeps as its local e.
std::string TryCatch(int32_t start, const Ids& ids)
{
    const auto hook = [&ids](int32_t catchAt) {
        return "push.i -1\nconv.i.v\npush.i " + std::to_string(catchAt) + "\nconv.i.v\n" + CallDiscard(ids.tryHook, 2);
    };
    const std::string body = PushText("thrown by ") + PushSelf(VAR_BOX) + PushMember(VAR_LABEL) + "add.v.v\n" +
                             CallDiscard(ids.throwValue, 1) + CallDiscard(ids.tryUnhook, 0);
    const std::string caught = "pop.v.v " + Ref(VariableId(VAR_CAUGHT), -7) + CallDiscard(ids.tryUnhook, 0) +
                               PushText("caught: ") + "push.v " + Ref(VariableId(VAR_CAUGHT), -7) + "add.v.v\n" +
                               Number(240) + Number(640) + CallDiscard(ids.text, 3) + CallDiscard(ids.finishCatch, 0);
    const int32_t catchAt = start + Bytes(hook(0)) + Bytes(body) + Bytes("b 0x0\n");
    return hook(catchAt) + body + "b " + Hex(catchAt + Bytes(caught)) + "\n" + caught;
}

// list = [3, 4.5, "five"]; list[2] = string_length(list[2]); list[5] = 2;
// total = 0; for (var i = 0; i < array_length(list); i++) total += list[i]
// starting at byte offset start. The literal's elements are pushed last
// first; the loop's test branches past its end when it fails, and its end
// branches back to the test.
std::string BuildList(int32_t start, const Ids& ids)
{
    const std::string literal =
        PushText("five") + Number(4.5) + "push.i 3\nconv.i.v\n" + Call(ids.newArray, 3) + PopSelf(VAR_LIST);
    const std::string letters =
        "push.i 2\npush.v " + Element(VAR_LIST) + Call(ids.stringLength, 1) + "push.i 2\npop.v.v " + Element(VAR_LIST);
    const std::string grow = "push.i 2\nconv.i.v\npush.i 5\npop.v.v " + Element(VAR_LIST);
    const std::string zero = "push.i 0\nconv.i.v\n" + PopSelf(VAR_TOTAL) + "push.i 0\nconv.i.v\n" + PopLocal(VAR_INDEX);
    const std::string build = literal + letters + grow + zero;
    const auto test = [&ids](int32_t end) {
        return PushLocal(VAR_INDEX) + PushSelf(VAR_LIST) + Call(ids.arrayLength, 1) + "set.v.v mode=1\nbf " + Hex(end) +
               "\n";
    };
    const std::string body = PushSelf(VAR_TOTAL) + PushLocal(VAR_INDEX) + "conv.v.i\npush.v " + Element(VAR_LIST) +
                             "add.v.v\n" + PopSelf(VAR_TOTAL) + PushLocal(VAR_INDEX) + "push.i 1\nadd.i.v\n" +
                             PopLocal(VAR_INDEX);
    const int32_t testAt = start + Bytes(build);
    const int32_t end = testAt + Bytes(test(0)) + Bytes(body) + Bytes("b 0x0\n");
    return build + test(end) + body + "b " + Hex(testAt) + "\n";
}

gamedata::BytecodeUnit Unit(const std::string& name, const std::string& text, std::vector<std::string>* strings)
{
    // The units share the game's one string table: each one's texts follow
    // those of the units before it.
    AssembledUnit unit;
    unit.strings = *strings;
    std::string error;
    if (!VM_Assemble(text, &unit, &error)) std::fprintf(stderr, "showcase: %s: %s\n", name.c_str(), error.c_str());
    *strings = unit.strings;
    return {name, unit.words, 0, 0, {}};
}

std::vector<gamedata::BytecodeUnit> BytecodeUnits(int32_t cell, std::vector<std::string>* strings)
{
    const Ids ids = FindIds();
    // box = { label: "cell", side: 6, area: function() { ... } }: a new
    // struct from the literal's constructor.
    const std::string makeBox = Number(CALLABLE_SCRIPT_BASE + SCRIPT_BOX) + Call(ids.newObject, 1) + PopSelf(VAR_BOX);
    const std::string cells =
        With(0, cell, PushSelf(ids.y) + "push.d 60\ndiv.d.v\npush.d 0.5\nadd.d.v\n" + PopSelf(ids.xscale)) + makeBox;
    const std::string create = cells + BuildList(Bytes(cells), ids) + "exit.i\n";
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
    // box.area(): the struct stays on the stack as the call's target, and its
    // member replaces the copy above it.
    const std::string structText = PushText("struct: ") + PushSelf(VAR_BOX) + "dup.v imm=0\n" + PushMember(VAR_AREA) +
                                   "callv.v imm=0\nadd.v.v\n" + Number(200) + Number(640) + CallDiscard(ids.text, 3);
    const std::string head = Number(kCellColour) + CallDiscard(ids.setColour, 1);
    const std::string lines = head + With(Bytes(head), cell, rectangle) + Number(kTextColour) +
                              CallDiscard(ids.setColour, 1) + cellsText + sumText + structText;
    const std::string arrayText = PushText("array: ") + PushSelf(VAR_LIST) + Call(ids.string, 1) + "add.v.v\n" +
                                  PushText(" length ") + "add.v.v\n" + PushSelf(VAR_LIST) + Call(ids.arrayLength, 1) +
                                  Call(ids.string, 1) + "add.v.v\n" + PushText(" sum ") + "add.v.v\n" +
                                  PushSelf(VAR_TOTAL) + Call(ids.string, 1) + "add.v.v\n" + Number(280) +
                                  Number(640) + CallDiscard(ids.text, 3);
    const std::string draw = lines + TryCatch(Bytes(lines), ids) + arrayText + "exit.i\n";

    // The literal's constructor runs with the new struct as self; method()
    // binds the area script to it.
    const std::string box = PushText("cell") + PopSelf(VAR_LABEL) + "push.i 6\nconv.i.v\n" + PopSelf(VAR_SIDE) +
                            Number(CALLABLE_SCRIPT_BASE + SCRIPT_AREA) + Call(ids.self, 0) + Call(ids.method, 2) +
                            PopSelf(VAR_AREA) + "exit.i\n";
    // area(): self.label + " area " + string(self.side * self.side)
    const std::string area = PushSelf(VAR_LABEL) + PushText(" area ") + "add.v.v\n" + PushSelf(VAR_SIDE) +
                             PushSelf(VAR_SIDE) + "mul.v.v\n" + Call(ids.string, 1) + "add.v.v\nret.v\n";
    return {Unit("gml_Object_obj_bc_table_Create_0", create, strings),
            Unit("gml_Object_obj_bc_table_Step_0", step, strings),
            Unit("gml_Object_obj_bc_table_Draw_0", draw, strings),
            Unit(std::string("gml_Script_") + kBoxConstructor, box, strings),
            Unit(std::string("gml_Script_") + kBoxArea, area, strings)};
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
    builder.Script("___struct___bc_box", Box_Struct, true);
    builder.Script("bc_box_area", Box_Area);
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
    game.variables = kVariableNames;
    game.scripts.resize(2);
    game.scripts[SCRIPT_BOX] = gamedata::ScriptDescription{kBoxConstructor, 3 | gamedata::kScriptConstructorBit};
    game.scripts[SCRIPT_AREA] = gamedata::ScriptDescription{kBoxArea, 4};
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
