// The palette's 79 records, each built by its own constructor, against the
// table of what the code pane, the processor and the program files read.
#include <cstdio>
#include <string>

#include "game/names/game_strings.h"
#include "game/link/script_table.h"
#include "game/names/link_rows.h"
#include "game/palette/palette.h"
#include "tests/game/game_script_fixture.h"
#include "tests/game/palette_golden.h"

namespace {

using game_test::GameScripts;
using qwl::Value;

// The group colour pairs the palette builder hands the constructors.
struct Pair {
    // Kept as doubles because the constructors receive the colours as real values.
    double main;
    double secondary;
};
// The two exceptions are decided by record index before the group is looked at. The group then
// indexes the table unchecked, so it has to lie in 0 to 8.
Pair GroupColours(int32_t index, int32_t group)
{
    // The position in this array is the group number, so a pair cannot be dropped or moved without
    // shifting those after it. An immediate record's pair is looked up but not passed on, since
    // Build gives it the instruction alone.
    const Pair pairs[] = {
        {0, 0},
        {game::PackColour(182, 227, 219), game::PackColour(78, 191, 172)},
        {game::PackColour(63, 224, 107), game::PackColour(50, 168, 82)},
        {game::PackColour(227, 20, 20), game::PackColour(156, 6, 6)},
        {game::PackColour(255, 247, 0), game::PackColour(240, 160, 0)},
        {game::PackColour(222, 18, 215), game::PackColour(140, 15, 136)},
        {game::PackColour(215, 112, 255), game::PackColour(184, 0, 255)},
        {0, 0},
        {game::PackColour(0, 0, 255), game::PackColour(30, 30, 170)},
    };
    // LOOP and JECXZ: the jumping main colour, outlined in the arithmetic main colour.
    if (index == 25 || index == 26) return {pairs[2].main, pairs[3].main};
    return pairs[group];
}

// Turns a field into the text used in the golden rows. Unlike a real or an integer, which both
// print 1 as plain 1, a bool prints as a word, so true and 1 stay distinct.
std::string Show(const RValue* value)
{
    // Room enough for both formats: %.17g needs at most 24 characters and a 64-bit integer 20,
    // plus the terminator.
    char number[32];
    switch (RValue_Kind(value)) {
    case VALUE_STRING: return RValue_GetStringOrEmpty(value);
    case VALUE_BOOL: return value->real > 0.5 ? "true" : "false";
    // Seventeen significant digits tell any two different doubles apart, while a whole number such
    // as 128 still prints as 128.
    case VALUE_REAL: std::snprintf(number, sizeof number, "%.17g", value->real); return number;
    case VALUE_INT64: std::snprintf(number, sizeof number, "%lld", static_cast<long long>(value->v64)); return number;
    case VALUE_ARRAY: {
        // Elements go through Show again and are quoted whatever their kind: the args of record 3
        // give ["dest", "src"], and an empty array gives [].
        std::string text = "[";
        for (int32_t i = 0; i < RefArray_Length(value->arr); ++i)
            text += (i > 0 ? ", \"" : "\"") + Show(RefArray_Element(value->arr, i)) + "\"";
        return text + "]";
    }
    default: return "kind " + std::to_string(RValue_Kind(value));
    }
}

// Runs single constructors on fresh structs, without the blocks frame object that normally builds
// the palette, so each record can be checked by itself.
class Palette : public GameScripts {
protected:
    // A new struct built by the constructor of that index, with the arguments the palette builder passes.
    Value Build(int32_t index)
    {
        Value record;
        RValue_SetNewStruct(record.get());
        // The struct stands in as the instance the constructor writes its fields to. The pointer
        // is borrowed from record and is good only as long as record holds the struct.
        auto* self = reinterpret_cast<CInstance*>(record.get()->obj);
        const game::PaletteTemplate& entry = game::kPaletteTemplates[index];
        Value instruction;
        // Assigned as an integer rather than made from a double, because the record's instruction
        // field is expected to be VALUE_INT64.
        RValue_AssignInt64(instruction.get(), entry.instruction);
        const Pair colours = GroupColours(index, entry.group);
        Value main(colours.main);
        Value secondary(colours.secondary);
        // The instruction is argument 0 for an immediate record but argument 2 for the others,
        // after the two colours. Swapping the lists would put a colour where the instruction
        // belongs.
        RValue* immediateArgs[] = {instruction.get()};
        RValue* instructionArgs[] = {main.get(), secondary.get(), instruction.get()};
        const bool immediate = index < game::PALETTE_IMMEDIATE_COUNT;
        Value ignored;
        // Through the script table, as the runner finds the constructor.
        const std::string name =
            "qwl_Script____struct___" + std::to_string(10 + index) + "@qwl_Object_blocks_frame_Create_0";
        // The numbers in the struct names start at 10, so record 0 is found under 10, record 3
        // under 13 and record 78 under 88.
        const int32_t row = game::LinkRecord_FindScript(name.c_str());
        EXPECT_GE(row, 0) << name;
        auto routine = reinterpret_cast<CompiledScriptRoutine>(game::LinkRecord_Scripts()[row].routine);
        // The name lookup and the constructor array must lead to the same routine; a constructor
        // listed out of order in either shows up here.
        EXPECT_EQ(routine, game::kPaletteConstructors[index]);
        routine(self, self, ignored.get(), immediate ? 1 : 3, immediate ? immediateArgs : instructionArgs);
        return record;
    }

    static std::string Field(Value& record, const OVCVarRow& row)
    {
        return Show(qwl::Member(reinterpret_cast<CInstance*>(record.get()->obj), row));
    }

    // Joins the index and the fields with bars, so record 3 starts with "3|MOV|". The order of the
    // rows below is the column order of palette_golden::kRecords, and the two have to change
    // together.
    static std::string Line(int32_t index, Value& record)
    {
        std::string line = std::to_string(index);
        for (const OVCVarRow* row :
             {&game::row_instruction_name, &game::row_longname, &game::row_subtitle, &game::row_main_color,
              &game::row_secondary_color, &game::row_opcode, &game::row_argtypes, &game::row_args, &game::row_purpose,
              &game::row_instruction_width, &game::row_creates_modrm, &game::row_occupancy, &game::row_instruction,
              &game::row_group})
            line += "|" + Field(record, *row);
        return line;
    }
};

// The row text cannot tell an integer 1 from a real 1, so the kinds are checked separately from
// it.
TEST_F(Palette, EveryRecordMatchesTheTable)
{
    for (int32_t index = 0; index < game::PALETTE_TEMPLATE_COUNT; ++index) {
        Value record = Build(index);
        EXPECT_EQ(Line(index, record), palette_golden::kRecords[index]);
        // The instruction code is a 64-bit integer, IMUL's creates_modrm the number 1.
        EXPECT_EQ(RValue_Kind(qwl::Member(reinterpret_cast<CInstance*>(record.get()->obj), game::row_instruction)),
                  VALUE_INT64);
    }
    Value imul = Build(66);
    EXPECT_EQ(RValue_Kind(qwl::Member(reinterpret_cast<CInstance*>(imul.get()->obj), game::row_creates_modrm)),
              VALUE_REAL);
    // The counterpart to IMUL: here creates_modrm is a real bool, so the two records must not be
    // brought to one kind.
    Value mov = Build(3);
    EXPECT_EQ(RValue_Kind(qwl::Member(reinterpret_cast<CInstance*>(mov.get()->obj), game::row_creates_modrm)),
              VALUE_BOOL);
}

// The info box adds operand lines only for records whose args hold two elements.
TEST_F(Palette, OnlyTheTwoRegisterMovesHaveOperandLines)
{
    for (int32_t index = 0; index < game::PALETTE_TEMPLATE_COUNT; ++index) {
        Value record = Build(index);
        auto* self = reinterpret_cast<CInstance*>(record.get()->obj);
        const RValue* args = qwl::Member(self, game::row_args);
        const RValue* argtypes = qwl::Member(self, game::row_argtypes);
        // Fatal, because the arr member read next is meaningful only when the value is an array.
        ASSERT_EQ(RValue_Kind(args), VALUE_ARRAY);
        if (RefArray_Length(args->arr) != 2) continue;
        std::string lines;
        for (int32_t i = 0; i < 2; ++i)
            lines += "\n" + Show(RefArray_Element(args->arr, i)) + ": " + Show(RefArray_Element(argtypes->arr, i));
        EXPECT_TRUE(index == 3 || index == 4) << index;
        // Both moves pair the same names and types, dest with r32 and src with r/m32; record 4
        // just lists them the other way round. Each name in args belongs to the type at the same
        // position in argtypes.
        EXPECT_EQ(lines, index == 3 ? "\ndest: r32\nsrc: r/m32" : "\nsrc: r/m32\ndest: r32");
    }
}

TEST_F(Palette, MissingArgumentsLeaveTheirFieldsUndefined)
{
    Value record;
    RValue_SetNewStruct(record.get());
    auto* self = reinterpret_cast<CInstance*>(record.get()->obj);
    Value main(1.0);
    RValue* args[] = {main.get()};
    Value ignored;
    // Record 5 is no immediate, so its arguments are main colour, secondary colour and
    // instruction. Only the first is passed and args has one element, so the constructor must go
    // by the count before it reads further.
    game::kPaletteConstructors[5](self, self, ignored.get(), 1, args);
    EXPECT_EQ(Show(qwl::Member(self, game::row_main_color)), "1");
    EXPECT_EQ(RValue_Kind(qwl::Member(self, game::row_secondary_color)), VALUE_UNDEFINED);
    EXPECT_EQ(RValue_Kind(qwl::Member(self, game::row_instruction)), VALUE_UNDEFINED);
    // The opcode does not come from an argument, so it is set even in this short call.
    EXPECT_EQ(Show(qwl::Member(self, game::row_opcode)), "B8");
}

// The texts are the code pane's constants, shared, never copies.
TEST_F(Palette, TextsShareTheStringConstants)
{
    // Done before the first record is built, so that the records and the GameString calls below
    // refer to the same set of constants.
    game::GameStrings_Build();
    for (int32_t index = 0; index < game::PALETTE_TEMPLATE_COUNT; ++index) {
        const game::PaletteTemplate& entry = game::kPaletteTemplates[index];
        Value record = Build(index);
        auto* self = reinterpret_cast<CInstance*>(record.get()->obj);
        // The first pair is spelled out so that the list's element type can be deduced; the braced
        // entries after it convert to that type.
        for (const auto& [row, text] : {std::pair{&game::row_instruction_name, entry.instructionName},
                                        {&game::row_longname, entry.longname},
                                        {&game::row_subtitle, entry.subtitle},
                                        {&game::row_opcode, entry.opcode},
                                        {&game::row_purpose, entry.purpose}}) {
            const RValue* value = qwl::Member(self, *row);
            const game::GameStringTexts& unit = game::kGameStringTexts[game::STRINGS_BLOCKS_FRAME];
            // Compares string pointers, not characters: a field holding an equal text in a string
            // of its own would fail. The search stops at the first constant of the blocks frame
            // unit that matches.
            bool shared = false;
            for (int32_t k = 0; k < unit.count && !shared; ++k)
                shared = value->str == game::GameString(game::STRINGS_BLOCKS_FRAME, k).str;
            EXPECT_TRUE(shared) << index << " " << text;
        }
    }
}

}  // namespace
