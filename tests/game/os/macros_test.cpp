// Macros on the live room: the Macro-Maker writing a macro file, the list of
// macro files, importing one as a palette block, its expansion by the
// processor (also after a program load and after the grid's blocks were all
// destroyed), My Macros'
// pages, and the ranges, names and files that are refused with a message.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "game/cpu/cpu_access.h"
#include "game/os/os_panes.h"
#include "runner/dialog/dialog.h"
#include "runner/gamedata/save_area.h"
#include "runner/room/variables/instance_targets.h"
#include "runner/script/builtin_table.h"
#include "tests/game/editor/editor_fixture.h"

namespace macros_test {

using namespace editor_fixture;

// Facts go out one per line as "key value", so line breaks inside a value are turned into "|". A
// carriage return stays: a file starting "loop\r\n3 \r\n" is expected further down as "loop\r|3
// \r|".
void Fact(std::FILE* out, const std::string& key, const std::string& value)
{
    std::string flat = value;
    for (char& c : flat)
        if (c == '\n') c = '|';
    std::fprintf(out, "%s %s\n", key.c_str(), flat.c_str());
}

CInstance* Os() { return Target_FirstLiveOfObject(game::OBJ_V_OPERATING_SYSTEM); }
CInstance* Con() { return Target_FirstLiveOfObject(game::OBJ_CON); }
Value OsTarget() { return qwl::Target(Os()); }

// Opened in binary so that the "\r\n" line ends reach the fact as they stand in the file. The
// "(missing)" text keeps an absent file apart from an empty one.
std::string FileOf(const std::string& relative)
{
    std::ifstream file(std::string(Runner_GetSaveAreaRoot()) + relative, std::ios::binary);
    if (!file) return "(missing)";
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}
void WriteFile(const std::string& relative, const std::string& text)
{
    // The parent folder is made first because an ofstream does not create directories. The stream
    // is a temporary, closed at the end of its statement, so the whole text is on disk before the
    // game looks for the file.
    const std::string path = std::string(Runner_GetSaveAreaRoot()) + relative;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The dialogs are answered from a list; what they showed is kept.
ScriptedDialogForm s_dialogs;
// Starts a fresh stretch of dialogs: new answers go in and the record of what was shown is
// emptied, so Shown() reports just what came after the latest Answer. Steps expected to bring up
// nothing but messages pass an empty list.
void Answer(std::initializer_list<DialogAnswer> answers)
{
    s_dialogs.answers.assign(answers.begin(), answers.end());
    s_dialogs.shown.clear();
}
std::string Shown()
{
    // Dialogs are joined with ";", but the text and prompt of one dialog run together without a
    // separator. This is why the name dialog reads "mymacroEnter Macro Name: " in the
    // expectations.
    std::string text;
    for (const auto& shown : s_dialogs.shown) text += (text.empty() ? "" : ";") + shown.text + shown.prompt;
    return text;
}

// The OS pane where the file browser sits; the mouse at (mx, my).
void MacroMaker(double mx, double my, bool pressed)
{
    game::OsPane_MacroMaker(Os(), Os(), {400, 260, 2000, 1500, mx, my, pressed});
}
// Takes the same pane rectangle as MacroMaker; PageScenarios works out its mouse positions from
// this origin (400, 260).
void MyMacros(double mx, double my, bool pressed)
{
    game::OsPane_MyMacros(Os(), Os(), {400, 260, 2000, 1500, mx, my, pressed});
}
// Mouse positions in the coordinates of the pane rectangle above, not offsets from its corner.
// They must lie on the controls as the Macro-Maker lays them out, so a change of its layout or of
// the rectangle means changing them too.
constexpr double kNameX = 1000, kNameY = 500, kFirstX = 900, kFirstY = 800, kLastX = 900, kLastY = 1100,
                 kGenerateX = 1000, kGenerateY = 1650;

// Asks the palette's own ds_list rather than the number_of_blocks member, so that the two can be
// compared. The last card is Palette(PaletteSize() - 1), which is how the scenarios fetch a macro
// just imported.
double PaletteSize()
{
    Value list = qwl::Get(Pane(), game::row_blocks), size;
    qwl::CallBuiltin(nullptr, nullptr, size.get(), game::ref_ds_list_size, list);
    return RValue_AsReal(size.get());
}

// Goes through the method stored on the OS instance, the member that PageScenarios overwrites with
// NoteImport. The expectations show undefined as the result of an import and -1 as that of a
// refusal.
Value Import(const char* file)
{
    Value method(*qwl::Member(Os(), game::row_import_macro)), name(file);
    return qwl::CallMethod(Os(), Os(), *method.get(), name);
}

// One step of the processor at EIP = address, as con's Step runs it.
void StepAt(double address)
{
    // EIP has to be set before the call, since the step would otherwise run wherever the previous
    // one had left it.
    game::cpu::SetEip(Con(), Con(), address);
    Value ignored;
    game::qwl_Script_interpret(Con(), Con(), ignored.get(), 0, nullptr);
}

// Flattens a card's macrodata to one comma-separated line: a record becomes
// "record@position/opcode", other elements their plain text, so the example reads
// "record@0/00,empty,record@2/00 00,empty". Data that is not an array is returned as its plain
// text. The entry count taken for longer_import relies on the commas being separators alone.
std::string MacroData(const Value& block)
{
    Value data = qwl::Get(block, game::row_macrodata);
    if (RValue_Kind(data.get()) != VALUE_ARRAY) return editor_fixture::Text(data);
    std::string text;
    for (int32_t i = 0; i < RefArray_Length(data->arr); ++i) {
        const Value element(*RefArray_Element(data->arr, i));
        text += i == 0 ? "" : ",";
        if (RValue_Kind(element.get()) == VALUE_OBJECT)
            text += "record@" + Read(element, game::row_ram_position) + "/" + Read(element, game::row_opcode);
        else
            text += editor_fixture::Text(element);
    }
    return text;
}

// One long run whose steps build on each other: loop.cvlm, r3.cvlm and r4.cvlm are written here
// first and imported later, and the listing counts the files made up to that point. Moving or
// dropping a step therefore changes later facts. Nothing is asserted inside;
// MakeListImportAndExpand compares the facts once the run is over.
void Scenarios(std::FILE* out)
{
    Dialog_SetForm(&s_dialogs);
    // Gives the range 400 to 403 four kinds of cell: the start of a 1-byte block, an empty cell,
    // the start of a 2-byte block at 402, and cell 403, which that block covers.
    ClearMemory();
    PlaceBlock(Palette(PAL_IMM8), 400);
    PlaceBlock(Palette(PAL_IMM16), 402);

    // The Macro-Maker: the name and the two addresses through its dialogs.
    Answer({{true, "loop"}, {true, "400"}, {true, "403"}});
    MacroMaker(kNameX, kNameY, true);
    MacroMaker(kFirstX, kFirstY, true);
    // Stands for a selection rectangle under way when the address dialog opens; maker_marquee
    // expects it to be 0 afterwards.
    qwl::Set(qwl::Target(Con()), game::row_selection_marquee, Value(1.0));
    MacroMaker(kLastX, kLastY, true);
    Fact(out, "maker_prompts", Shown());
    Fact(out, "maker_marquee", Read(qwl::Target(Con()), game::row_selection_marquee));
    MacroMaker(0, 0, false);
    // The length is the distance between the addresses, 403 - 400 = 3, and not the number of
    // cells, which is 4.
    Fact(out, "maker_fields",
         Read(OsTarget(), game::row_macromaker_macroname) + " " + Read(OsTarget(), game::row_macromaker_firstaddress) +
             " " + Read(OsTarget(), game::row_macromaker_lastaddress) + " " +
             Read(OsTarget(), game::row_macromaker_macrolength));
    Answer({});
    MacroMaker(kGenerateX, kGenerateY, true);
    Fact(out, "generate_shown", Shown());
    Fact(out, "generate_file", FileOf("mymacros/loop.cvlm"));

    // Entries: a cancelled, a wordy and an outside address, a name leading out of the folder.
    struct Entry {
        const char* key;
        double x, y;
        DialogAnswer answer;
    };
    // The order matters for the name, which is not put back between cases: it stays "loop" through
    // bad_name, because a refused name leaves the old one, and cancelled_name empties it. That
    // case has to come last for the others to read "loop".
    const Entry entries[] = {{"cancelled_first", kFirstX, kFirstY, {false, ""}},
                             {"wordy_last", kLastX, kLastY, {true, "four"}},
                             {"outside_first", kFirstX, kFirstY, {true, "1400"}},
                             {"bad_name", kNameX, kNameY, {true, "../up"}},
                             {"cancelled_name", kNameX, kNameY, {false, ""}}};
    for (const Entry& entry : entries) {
        // Both addresses are restored for each case, so that a field emptied or changed by one
        // entry does not show up in the next fact.
        qwl::Set(OsTarget(), game::row_macromaker_firstaddress, Value(400.0));
        qwl::Set(OsTarget(), game::row_macromaker_lastaddress, Value(403.0));
        Answer({entry.answer});
        // The press over the desk started a rectangle whose release the dialog took.
        qwl::Set(qwl::Target(Con()), game::row_selection_marquee, Value(1.0));
        MacroMaker(entry.x, entry.y, true);
        Fact(out, entry.key,
             Read(OsTarget(), game::row_macromaker_macroname) + " " +
                 Read(OsTarget(), game::row_macromaker_firstaddress) + " " +
                 Read(OsTarget(), game::row_macromaker_lastaddress) + " [" + Shown() + "] " +
                 Read(qwl::Target(Con()), game::row_selection_marquee));
    }

    // Ranges and names generate_macro refuses (a message, no file), and those it writes.
    struct Range {
        const char* key;
        const char* name;
        // Held as Value rather than double so that a case can put a string, such as "ten", where
        // an address belongs.
        Value first, last;
    };
    // Memory has the addresses 0 to 1399, so "below" starts one before it and "above" ends one
    // past it. The facts are all keyed "refused_", yet reversed, fraction, empty_name and
    // colon_name are expected to be written.
    const Range ranges[] = {{"below", "r1", Value(-1.0), Value(3.0)},   {"above", "r2", Value(1398.0), Value(1400.0)},
                            {"reversed", "r3", Value(5.0), Value(4.0)}, {"fraction", "r4", Value(400.5), Value(402.0)},
                            {"text", "r5", Value("ten"), Value(3.0)},   {"name", "a/b", Value(0.0), Value(3.0)},
                            {"empty_name", "", Value(0.0), Value(3.0)}, {"colon_name", "c:d", Value(0.0), Value(0.0)}};
    for (const Range& range : ranges) {
        // The members are set directly, past the pane's dialogs. This lets a name such as "a/b",
        // which the name dialog would turn down, reach the check in generate_macro itself.
        qwl::Set(OsTarget(), game::row_macromaker_macroname, Value(range.name));
        qwl::Set(OsTarget(), game::row_macromaker_firstaddress, range.first);
        qwl::Set(OsTarget(), game::row_macromaker_lastaddress, range.last);
        Answer({});
        Value ignored;
        game::qwl_Script_generate_macro(Os(), Os(), ignored.get(), 0, nullptr);
        // The digit after the message is 1 when the macro's file exists and 0 when it does not, so
        // a refusal has to show both its message and the missing file.
        Fact(out, std::string("refused_") + range.key,
             Shown() + " " +
                 std::to_string(std::filesystem::exists(std::string(Runner_GetSaveAreaRoot()) + "mymacros/" +
                                                        range.name + ".cvlm")));
    }
    Fact(out, "reversed_file", FileOf("mymacros/r3.cvlm"));
    Fact(out, "fraction_file", FileOf("mymacros/r4.cvlm"));

    // A cell holding something that is no block: the macro is not written, the game goes on.
    qwl::StoreMemberElement(Target_FirstLiveOfObject(game::OBJ_BLOCKS_FRAME), game::row_blocks_array, 405,
                            Value("junk"));
    // First and last address are the same, so the junk cell is the whole range and no neighbouring
    // block plays a part.
    qwl::Set(OsTarget(), game::row_macromaker_macroname, Value("junk"));
    qwl::Set(OsTarget(), game::row_macromaker_firstaddress, Value(405.0));
    qwl::Set(OsTarget(), game::row_macromaker_lastaddress, Value(405.0));
    Answer({});
    game::qwl_Script_generate_macro(Os(), Os(), Value().get(), 0, nullptr);
    Fact(out, "junk_cell", Shown());
    // Puts back 0, the value an empty cell reads as, so that the junk does not reach the steps
    // that follow.
    qwl::StoreMemberElement(Target_FirstLiveOfObject(game::OBJ_BLOCKS_FRAME), game::row_blocks_array, 405, Value(0.0));

    // A ModR/M block counts its distance on the whole grid, from before the range.
    PlaceBlock(Palette(PAL_MOV), 10);
    // The range starts at 11, one past the MOV at 10, so the block that the ModR/M distance counts
    // down to lies outside what is exported. A count confined to the range could not find it.
    qwl::Set(OsTarget(), game::row_macromaker_macroname, Value("modrm"));
    qwl::Set(OsTarget(), game::row_macromaker_firstaddress, Value(11.0));
    qwl::Set(OsTarget(), game::row_macromaker_lastaddress, Value(11.0));
    Answer({});
    game::qwl_Script_generate_macro(Os(), Os(), Value().get(), 0, nullptr);
    Fact(out, "modrm_file", FileOf("mymacros/modrm.cvlm"));

    // The list: macro files only.
    WriteFile("mymacros/notes.txt", "x\r\n");
    Value ignored;
    game::qwl_Script_update_macros_at_qwl_Object_v_operating_system_Create_0(Os(), Os(), ignored.get(), 0, nullptr);
    {
        Value list(*qwl::Member(Os(), game::row_macros_array)), size;
        qwl::CallBuiltin(nullptr, nullptr, size.get(), game::ref_ds_list_size, list);
        std::vector<std::string> names;
        for (double i = 0; i < RValue_AsReal(size.get()); ++i) {
            Value at(i), name;
            qwl::CallBuiltin(nullptr, nullptr, name.get(), game::ref_ds_list_find_value, list, at);
            names.push_back(editor_fixture::Text(name));
        }
        // The order in which a folder is listed is not fixed, so the names are sorted before they
        // become a fact. In byte order ".cvlm", the file of the empty name, comes first, and "c:d"
        // stands before "loop".
        std::sort(names.begin(), names.end());
        std::string joined;
        for (const std::string& name : names) joined += name + " ";
        Fact(out, "listed", joined);
    }

    // Importing the example: a macro block at the end of the palette.
    const double before = PaletteSize();
    // Set to 1 so that the 0 at the end of import_result shows the import itself clearing the
    // rectangle.
    qwl::Set(qwl::Target(Con()), game::row_selection_marquee, Value(1.0));
    Answer({});
    Value imported = Import("loop.cvlm");
    Value card = Palette(PaletteSize() - 1);
    // The fields in turn: the import's result, the growth of the list, the number_of_blocks
    // member, the messages shown and the marquee. Growth is taken as a difference from the size
    // before, so it does not depend on how many cards the palette starts with.
    Fact(out, "import_result",
         editor_fixture::Text(imported) + " " + std::to_string(static_cast<int>(PaletteSize() - before)) + " " +
             Read(Pane(), game::row_number_of_blocks) + " [" + Shown() + "] " +
             Read(qwl::Target(Con()), game::row_selection_marquee));
    // For the example, instruction_width is the file's length plus one (3 + 1 = 4), while
    // occupancy is the length itself, 3.
    Fact(out, "card",
         std::to_string(static_cast<int>(RValue_AsReal(qwl::Get(card, game::row_object_index).get()))) + " " +
             Read(card, game::row_instruction_name) + " " + Read(card, game::row_longname) + " " +
             Read(card, game::row_subtitle) + " " + Read(card, game::row_instruction_width) + " " +
             Read(card, game::row_occupancy) + " " + Read(card, game::row_opcode) + " " +
             Read(card, game::row_instruction) + " " + Read(card, game::row_group) + " " +
             Read(card, game::row_main_color) + " " + Read(card, game::row_depth));
    Fact(out, "card_data", MacroData(card));

    // Placed and stepped, it lays its blocks out from its own cell.
    auto expandAt = [&](const char* key, double address) {
        // The records' positions are offsets from the card's cell: placed at 50, position 0 lands
        // on 50 and position 2 on 52, while 51 stays empty and reads 0. The calls use 50, 60 and
        // 70, well apart, so blocks left by one expansion cannot pass for the result of the next.
        PlaceBlock(card, address);
        StepAt(address);
        Fact(out, key,
             Read(Cell(address), game::row_instruction_name) + "/" + Read(Cell(address), game::row_longname) + " " +
                 editor_fixture::Text(Cell(address + 1)) + " " + Read(Cell(address + 2), game::row_longname) + " " +
                 Read(Cell(address + 2), game::row_value));
    };
    expandAt("expanded", 50);
    // Opening another program destroys every block instance: the card still expands.
    WriteFile("myprograms/other.cvlp", "BLOCK::HLT::1::2::F4::p::1::0::5::Halt::F4::1::7::244::0\r\n");
    Value program("other.cvlp");
    RValue* programArgs[] = {program.get()};
    game::qwl_Script_load_program(Os(), Os(), Value().get(), 1, programArgs);
    // The opcode in cell 5 belongs to the program just written. Reading F4 there proves that the
    // load took place, without which the unchanged card data would say nothing.
    Fact(out, "card_after_load", MacroData(card) + " " + Read(Cell(5), game::row_opcode));
    expandAt("expanded_after_load", 60);
    // So does New, which destroys them all as well.
    Value block(static_cast<double>(game::OBJ_BLOCK));
    // An object index as the target stands for all live instances of that object, so this one call
    // removes the blocks of the whole grid.
    game::editor::DestroyInstance(nullptr, nullptr, block);
    ClearMemory();
    Fact(out, "card_after_clear", MacroData(card));
    expandAt("expanded_after_clear", 70);

    // A file of more address lines than memory has cells imports whole; the
    // expansion judges what fits.
    std::string longer = "longer\r\n3 \r\n";
    // 1500 empty lines and one block make 1501 entries, the block at position 1500, against 1400
    // cells of memory. The header still says 3, a length that the reader does not compare with the
    // lines.
    for (int i = 0; i < 1500; ++i) longer += "empty\r\n";
    longer += "BLOCK::HLT::1::2::F4::p::1::0::1500::Halt::F4::1::7::244::0\r\n";
    WriteFile("mymacros/longer.cvlm", longer);
    {
        Answer({});
        Value result = Import("longer.cvlm");
        card = Palette(PaletteSize() - 1);
        const std::string data = MacroData(card);
        // Commas plus one give the number of entries, and the text after the last comma is the
        // final entry. Together they show that the list was cut neither in length nor at its end.
        Fact(out, "longer_import",
             editor_fixture::Text(result) + " " + Read(card, game::row_longname) + " " +
                 std::to_string(std::count(data.begin(), data.end(), ',') + 1) + " " +
                 data.substr(data.rfind(',') + 1) + " [" + Shown() + "]");
        // From cell 30 the last block would land on 30 + 1500 = 1530, past address 1399. The
        // expansion is expected to refuse as a whole: the card's "MAC" is still in cell 30 and the
        // error log holds the reason.
        PlaceBlock(card, 30);
        StepAt(30);
        Fact(out, "longer_expanded",
             Read(Cell(30), game::row_instruction_name) + " " +
                 Read(qwl::Target(static_cast<double>(game::OBJ_PROGRAM_FRAME)), game::row_errorlog_string));
    }

    // Files the import refuses: the palette stays as it was.
    WriteFile("mymacros/huge.cvlm", "huge\r\n1e9 \r\nempty\r\n");
    // The block line stops after four fields, although the empty line after it is well formed; one
    // bad line is enough to refuse the file.
    WriteFile("mymacros/broken.cvlm", "broken\r\n1 \r\nBLOCK::imm::1::2\r\nempty\r\n");
    // The header alone of a reversed range, and a fractional range with its
    // position below 0, import as they read.
    for (const char* file : {"r3.cvlm", "r4.cvlm"}) {
        Answer({});
        Value result = Import(file);
        card = Palette(PaletteSize() - 1);
        // Width and occupancy follow the header here too: r3 with length -1 gives 0 and -1 and has
        // no entries, r4 with length 1.5 gives 2.5 and 1.5.
        Fact(out, std::string("odd_import_") + file,
             editor_fixture::Text(result) + " " + Read(card, game::row_longname) + " " +
                 Read(card, game::row_instruction_width) + " " + Read(card, game::row_occupancy) + " [" +
                 MacroData(card) + "] [" + Shown() + "]");
    }
    // Two files that exist but cannot be read as macros, one that does not exist, a name leading
    // out of the folder and a name with another extension. Each must return -1, add no card, show
    // a message and still clear the marquee.
    for (const char* file : {"huge.cvlm", "broken.cvlm", "gone.cvlm", "../x.cvlm", "loop.txt"}) {
        const double size = PaletteSize();
        Answer({});
        qwl::Set(qwl::Target(Con()), game::row_selection_marquee, Value(1.0));
        Value result = Import(file);
        Fact(out, std::string("refused_import_") + file,
             editor_fixture::Text(result) + " " + std::to_string(static_cast<int>(PaletteSize() - size)) + " [" +
                 Shown() + "] " + Read(qwl::Target(Con()), game::row_selection_marquee));
    }
    // Takes the scripted form out again, so that the dialog code no longer points at s_dialogs
    // once the scenarios are done.
    Dialog_SetForm(nullptr);
}

// --- My Macros ---------------------------------------------------------------

std::string s_imported;
// What the replaced wheel builtins report; presses() raises a flag for a single pass of the pane.
bool s_wheelDown = false, s_wheelUp = false;
// Stands in for import_macro and notes the file name it is given, so a press can be checked by
// name without any file being read. A call without arguments is noted as "?". The result is set to
// undefined and handed back, as the caller of a method expects a value there.
RValue* NoteImport(CInstance*, CInstance*, RValue* result, int32_t argc, RValue** args)
{
    s_imported += (s_imported.empty() ? "" : ",") + (argc > 0 ? editor_fixture::Text(args[0]) : std::string("?"));
    RValue_InitUndefined(result);
    return result;
}
int32_t s_texts = 0;
BuiltinRoutine s_drawText = nullptr;
// Counts and then passes the call on to the real draw_text, so the pane still draws as usual.
// s_drawText has to be filled in before this is installed.
void CountText(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    ++s_texts;
    s_drawText(result, self, other, argc, args);
}
void WheelDown(RValue& result, CInstance*, CInstance*, int32_t, RValue*) { RValue_InitBool(&result, s_wheelDown); }
void WheelUp(RValue& result, CInstance*, CInstance*, int32_t, RValue*) { RValue_InitBool(&result, s_wheelUp); }

// Refills the OS's list in place with made-up names, m00.cvlm onwards. No such files exist; the
// pages work from the list and the presses end in NoteImport.
void ListMacros(int count)
{
    Value list(*qwl::Member(Os(), game::row_macros_array)), ignored;
    qwl::CallBuiltin(nullptr, nullptr, ignored.get(), game::ref_ds_list_clear, list);
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "m%02d.cvlm", i);
        Value entry(name);
        qwl::CallBuiltin(nullptr, nullptr, ignored.get(), game::ref_ds_list_add, list, entry);
    }
}

// Runs apart from Scenarios, in a RunEditor call of its own, because it replaces the import method
// and the wheel builtins and does not put them back.
void PageScenarios(std::FILE* out)
{
    Value method;
    RValue_SetNewMethod(method.get(), NoteImport, nullptr);
    qwl::StoreMember(Os(), game::row_import_macro, method);
    Builtin_Replace("mouse_wheel_down", WheelDown);
    Builtin_Replace("mouse_wheel_up", WheelUp);
    // A point just inside the left edge of the names. Rows are 64 apart and row() aims 20 below a
    // row's top: row 0 is at y 430, row 15 at 1390, and row 16 at 1454, below the last name of a
    // page.
    const double nameX = 400 + 64 + 4;
    auto row = [](int r) { return 260 + 150 + 64.0 * r + 20; };
    // Presses on rows 0, 15 and 16 (past the page), with the wheel turned first.
    auto presses = [&](const char* key, bool down, bool up) {
        // The wheel is turned for one pass without a press and then released. Left on, it would
        // turn the page again in each of the six presses that follow, and the names noted would
        // come from different pages.
        s_wheelDown = down;
        s_wheelUp = up;
        MyMacros(nameX, row(0), false);
        s_wheelDown = s_wheelUp = false;
        s_imported.clear();
        // With 20 names the second page holds m16 to m19, so row 3 is its last name and row 4 its
        // first empty place. Row 15 ends a full page, and row 16 must give nothing on either page.
        for (int r : {0, 3, 4, 15, 16}) MyMacros(nameX, row(r), true);
        MyMacros(2300, row(0), true);  // beside the names
        Fact(out, key, Read(OsTarget(), game::row_macrogetter_page) + " " + s_imported);
    };
    // One full page of 16 names and a second one with 4.
    ListMacros(20);
    // The first 16 names and nothing else.
    int32_t index = -1, argumentCount = 0;
    const char* found = nullptr;
    Builtin_Find("draw_text", &index);
    // Fetches the real routine before the replacement goes in; asked for afterwards, the builtin
    // table could hand back CountText, which would then call itself without end.
    Builtin_GetInfo(index, &found, &s_drawText, &argumentCount);
    Builtin_Replace("draw_text", CountText);
    MyMacros(0, 0, false);
    // Counting covers a single pass of the pane; the passes made by presses() draw through the
    // real routine again.
    Builtin_Replace("draw_text", s_drawText);
    Fact(out, "twenty_texts", std::to_string(s_texts));
    presses("twenty", false, false);
    // The page carries over from one call to the next, so the order counts: down to page 1, down
    // again with no further page to reach, then up to 0, from where the sixteen names start.
    presses("twenty_down", true, false);
    presses("twenty_down_again", true, false);
    presses("twenty_up", false, true);
    ListMacros(16);
    presses("sixteen_down", true, false);
    // The page still stands at 1 from the step before. With an empty list it is expected back at
    // 0, even though the wheel is turned down.
    ListMacros(0);
    presses("none_down", true, false);
}

TEST(MacroFiles, MyMacrosPagesWithTheWheelAndImportsThePressedName)
{
    const game_run::Run run = RunEditor(PageScenarios);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.Fact("error"), "(none)");
    EXPECT_EQ(run.Fact("twenty_texts"), "16");
    // The page number comes first, then the names in the order pressed. Rows 0, 3, 4 and 15 give
    // the names of the same index; row 16 and the press beside the names leave no trace.
    EXPECT_EQ(run.Fact("twenty"), "0 m00.cvlm,m03.cvlm,m04.cvlm,m15.cvlm");
    EXPECT_EQ(run.Fact("twenty_down"), "1 m16.cvlm,m19.cvlm");
    EXPECT_EQ(run.Fact("twenty_down_again"), "1 m16.cvlm,m19.cvlm");
    EXPECT_EQ(run.Fact("twenty_up"), "0 m00.cvlm,m03.cvlm,m04.cvlm,m15.cvlm");
    // Sixteen names fill one page, and the wheel reaches the empty one after it.
    EXPECT_EQ(run.Fact("sixteen_down"), "1 ");
    // The empty part after the page number means that none of the presses reached the import.
    EXPECT_EQ(run.Fact("none_down"), "0 ");
}

TEST(MacroFiles, MakeListImportAndExpand)
{
    const game_run::Run run = RunEditor(Scenarios);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.Fact("error"), "(none)");

    EXPECT_EQ(run.Fact("maker_prompts"), "mymacroEnter Macro Name: ;Enter First Address;Enter Last Address");
    EXPECT_EQ(run.Fact("maker_marquee"), "0");
    EXPECT_EQ(run.Fact("maker_fields"), "loop 400 403 3");
    EXPECT_EQ(run.Fact("generate_shown"), "Macro Completed.");
    // name, length, the imm8 at 400, "empty", the imm16 at 402 (covering 403), "empty"
    EXPECT_EQ(run.Fact("generate_file"),
              "loop\r|3 \r|"
              "BLOCK::imm::8421504::4210752::00::A 8-bit (1-byte) immediate value.::1::0::0::8-bit immediate::0::1::"
              "0::0::0\r|empty\r|"
              "BLOCK::imm::8421504::4210752::00 00::A 16-bit (2-byte) immediate value.::2::0::2::16-bit immediate::"
              "0::2::0::0::0\r|empty\r|");

    // A cancelled entry empties its field; a number stands as typed, for
    // generate_macro to judge; an entry without one gives 0, without a word.
    EXPECT_EQ(run.Fact("cancelled_first"), "loop 0 403 [Enter First Address] 0");
    EXPECT_EQ(run.Fact("wordy_last"), "loop 400 0 [Enter Last Address] 0");
    EXPECT_EQ(run.Fact("outside_first"), "loop 1400 403 [Enter First Address] 0");
    const std::string nameRefused =
        "A name cannot hold \"/\", \"\\\", \"..\" or control characters. Please choose another name.";
    // Two dialogs came up, the entry and then the refusal, and the old name "loop" stays in its
    // field.
    EXPECT_EQ(run.Fact("bad_name"), "loop 400 403 [mymacroEnter Macro Name: ;" + nameRefused + "] 0");
    // The leading space is the emptied name, followed by the two untouched addresses.
    EXPECT_EQ(run.Fact("cancelled_name"), " 400 403 [mymacroEnter Macro Name: ] 0");

    for (const char* key : {"below", "above", "text"})
        EXPECT_EQ(run.Fact(std::string("refused_") + key), "The addresses of a macro are numbers from 0 to 1399. 0")
            << key;
    EXPECT_EQ(run.Fact("refused_name"), nameRefused + " 0");
    // A first address above the last writes the header alone; a fractional
    // range runs from its first address; the empty name writes ".cvlm".
    EXPECT_EQ(run.Fact("refused_reversed"), "Macro Completed. 1");
    // The length is last minus first, 4 - 5 = -1, and no address line follows it.
    EXPECT_EQ(run.Fact("reversed_file"), "r3\r|-1 \r|");
    // The range 400.5 to 402 has length 1.5 and two address lines, for 400.5 and 401.5. The next
    // step, 402.5, is past the end, so the 16-bit block at 402 is not in the file.
    EXPECT_EQ(run.Fact("refused_fraction"), "Macro Completed. 1");
    // From 400.5: the 8-bit immediate of cell 400 stands half a cell before it.
    EXPECT_EQ(run.Fact("fraction_file"), "r4\r|1.5 \r|BLOCK::imm::8421504::4210752::00::A 8-bit (1-byte) immediate "
                                         "value.::1::0::-0.50::8-bit immediate::0::1::0::0::0\r|empty\r|");
    EXPECT_EQ(run.Fact("refused_empty_name"), "Macro Completed. 1");
    EXPECT_EQ(run.Fact("refused_colon_name"), "Macro Completed. 1");

    EXPECT_EQ(run.Fact("junk_cell"), "The macro could not be written to mymacros\\junk.cvlm.");
    // The ModR/M block at 11 alone: position 0, distance 1 down to the MOV at 10.
    EXPECT_EQ(run.Fact("modrm_file"),
              "modrm\r|0 \r|BLOCK::/r::4210752::14410678::{varying}::Specifies an addressing mode, a register or "
              "opcode extension, and a register or memory operand.::1::0::0::ModR/M::::1::0::0::1::1::0::0::3\r|");
    // The names missing here count as well: notes.txt is no macro file, and the refused ranges and
    // the junk cell left nothing behind.
    EXPECT_EQ(run.Fact("listed"), ".cvlm c:d.cvlm loop.cvlm modrm.cvlm r3.cvlm r4.cvlm ");

    EXPECT_EQ(run.Fact("import_result"),
              "undefined 1 80 [Macro Imported! Find it at the bottom of the blocks section!] 0");
    EXPECT_EQ(run.Fact("card"), "22 MAC loop loop 4 3 COMBO 13L 7 13150119 -5");
    EXPECT_EQ(run.Fact("card_data"), "record@0/00,empty,record@2/00 00,empty");
    EXPECT_EQ(run.Fact("expanded"), "imm/8-bit immediate 0 16-bit immediate 0");
    EXPECT_EQ(run.Fact("card_after_load"), "record@0/00,empty,record@2/00 00,empty F4");
    EXPECT_EQ(run.Fact("expanded_after_load"), "imm/8-bit immediate 0 16-bit immediate 0");
    EXPECT_EQ(run.Fact("card_after_clear"), "record@0/00,empty,record@2/00 00,empty");
    EXPECT_EQ(run.Fact("expanded_after_clear"), "imm/8-bit immediate 0 16-bit immediate 0");

    EXPECT_EQ(run.Fact("longer_import"),
              "undefined longer 1501 record@1500/F4 [Macro Imported! Find it at the bottom of the blocks section!]");
    EXPECT_EQ(run.Fact("longer_expanded"), "MAC Macro refused: it does not fit in memory.");
    EXPECT_EQ(run.Fact("refused_import_gone.cvlm"), "-1 0 [There was an issue opening: mymacros/gone.cvlm] 0");
    EXPECT_EQ(run.Fact("refused_import_../x.cvlm"), "-1 0 [There was an issue opening: mymacros/../x.cvlm] 0");
    EXPECT_EQ(run.Fact("refused_import_loop.txt"), "-1 0 [There was an issue opening: mymacros/loop.txt] 0");
    EXPECT_EQ(run.Fact("odd_import_r3.cvlm"),
              "undefined r3 0 -1 [] [Macro Imported! Find it at the bottom of the blocks section!]");
    EXPECT_EQ(run.Fact("odd_import_r4.cvlm"),
              "undefined r4 2.5 1.5 [record@-0.5/00,empty] [Macro Imported! Find it at the bottom of the blocks section!]");
    // Just the opening of the message is matched, along with the result -1 and the unchanged
    // palette; the wording after it may change without failing the test.
    EXPECT_NE(run.Fact("refused_import_huge.cvlm").find("-1 0 [This macro file cannot be imported"), std::string::npos);
    EXPECT_NE(run.Fact("refused_import_broken.cvlm").find("-1 0 [This macro file cannot be imported"),
              std::string::npos);
}

}  // namespace macros_test
