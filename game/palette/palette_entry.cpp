// The palette_entry constructors: each runs with self the new struct and
// gives it the 14 fields of its template, in the record's order.
#include <cstring>

#include "game/names/game_strings.h"
#include "game/names/link_rows.h"
#include "game/names/routines.h"
#include "game/palette/palette.h"
#include "runner/compiled_code/compiled_code.h"

namespace game {

namespace {

using qwl::Value;

// The template's texts are the code pane's string constants.
Value PaletteText(const char* text)
{
    // The lookup walks the code pane's string table and compares contents, not pointers, so a
    // template may spell its text as an ordinary literal and still end up with the table's entry.
    // The cost is a linear scan for each text, paid whenever an entry is built. If a text occurs
    // twice in the table, the first index wins, which makes no difference to the characters.
    const GameStringTexts& unit = kGameStringTexts[STRINGS_BLOCKS_FRAME];
    for (int32_t index = 0; index < unit.count; ++index)
        if (std::strcmp(unit.texts[index], text) == 0) return Value(GameString(STRINGS_BLOCKS_FRAME, index));
    // A text absent from the table still yields a usable string built from the template's own
    // characters, so a new template works before its texts are added to the table. The text must
    // not be null, because the comparison above reads it without a check.
    return Value(text);
}

// An array literal of one or two texts.
Value TextArray(CInstance* self, CInstance* other, const char* const (&texts)[2])
{
    // The first text is required and goes straight to the lookup; only the second may be null.
    Value first = PaletteText(texts[0]);
    // An undefined placeholder keeps elements[1] pointing at a real value even when there is no
    // second operand. It never reaches the array, because the count passed below is then 1.
    Value second = texts[1] != nullptr ? PaletteText(texts[1]) : Value();
    RValue* elements[] = {first.get(), second.get()};
    Value array;
    // The count decides the array's length, so a template with a null second text gives an array
    // of one element, not two with an undefined tail. Code that reads argtypes or args can
    // therefore take the operand count from the length. Both arrays are built this way, so a
    // template should give argtypes and args the same number of texts if the two are to line up.
    Builtin_CallRow(self, other, array.get(), texts[1] != nullptr ? 2 : 1, &ref_NewQWLArray, elements);
    return array;
}

// Reads a script argument leniently: an index beyond argc, or a null slot, gives undefined instead
// of reading outside the list. With argc 1, asking for index 2 returns undefined, so a constructor
// called with too few arguments still completes and leaves those fields undefined.
Value Argument(int32_t argc, RValue** args, int32_t index)
{
    return index < argc && args[index] != nullptr ? Value(*args[index]) : Value();
}

// Fills the struct in self by combining two sources: the fixed template at index and the values
// the caller passes at construction. Index is used without a range check, so it must lie between 0
// and PALETTE_TEMPLATE_COUNT - 1; the constructors generated below supply 0 to 78.
void BuildEntry(CInstance* self, CInstance* other, int32_t argc, RValue** args, int32_t index)
{
    const PaletteTemplate& entry = kPaletteTemplates[index];
    // The immediates are recognised by position alone, so they must stay the first three
    // templates, indexes 0 to 2, which belong to constructors 10 to 12. Moving another template in
    // among them would give it the grey colours and make it read its arguments in the wrong
    // layout.
    const bool immediate = index < PALETTE_IMMEDIATE_COUNT;
    qwl::StoreMember(self, row_instruction_name, PaletteText(entry.instructionName));
    qwl::StoreMember(self, row_longname, PaletteText(entry.longname));
    qwl::StoreMember(self, row_subtitle, PaletteText(entry.subtitle));
    // Immediates ignore the caller's colours and use the fixed greys: the main one packs to 128 +
    // 256 * 128 + 65536 * 128 = 8421504. Every other template takes its main colour from argument
    // 0 and its secondary colour from argument 1.
    qwl::StoreMember(self, row_main_color, immediate ? Value(PALETTE_IMMEDIATE_MAIN) : Argument(argc, args, 0));
    qwl::StoreMember(self, row_secondary_color,
                     immediate ? Value(PALETTE_IMMEDIATE_SECONDARY) : Argument(argc, args, 1));
    qwl::StoreMember(self, row_opcode, PaletteText(entry.opcode));
    qwl::StoreMember(self, row_argtypes, TextArray(self, other, entry.argtypes));
    qwl::StoreMember(self, row_args, TextArray(self, other, entry.args));
    qwl::StoreMember(self, row_purpose, PaletteText(entry.purpose));
    // The template keeps its numbers as int32_t, and the cast makes them doubles, the form in
    // which this record holds its numeric fields. Occupancy and group below are converted the same
    // way.
    qwl::StoreMember(self, row_instruction_width, Value(static_cast<double>(entry.instructionWidth)));
    // IMUL's record holds the number 1 where the others hold a boolean.
    qwl::StoreMember(self, row_creates_modrm,
                     entry.createsModrm == MODRM_NUMBER_ONE ? Value(1.0) : Value(entry.createsModrm == MODRM_TRUE));
    qwl::StoreMember(self, row_occupancy, Value(static_cast<double>(entry.occupancy)));
    // The instruction code's place depends on the kind of template. An immediate is called without
    // colours, so its code is argument 0; for the others the two colours come first and the code
    // is argument 2. A caller that changes its argument order has to respect both layouts.
    qwl::StoreMember(self, row_instruction, Argument(argc, args, immediate ? 0 : 2));
    // The group comes from the template and not from the arguments, so passing a different group
    // to a constructor has no effect on the record.
    qwl::StoreMember(self, row_group, Value(static_cast<double>(entry.group)));
}

}  // namespace

// Generates one constructor for each template. The number becomes part of the function's name and
// of the frame's name, where it is turned into text, so it must be written as a plain literal; the
// index selects the template. The result is set to undefined before the build and stays so,
// because the new record is self and not the return value.
#define GAME_PALETTE_ENTRY(number, index)                                                              \
    RValue* qwl_Script____struct___##number##_at_qwl_Object_blocks_frame_Create_0(                     \
        CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args)                \
    {                                                                                                  \
        qwl::ScriptFrame frame("qwl_Script____struct___" #number "@qwl_Object_blocks_frame_Create_0"); \
        RValue_InitUndefined(result);                                                                  \
        BuildEntry(self, other, argc, args, index);                                                    \
        return result;                                                                                 \
    }

// The index is always the number minus 10, from 10 and 0 up to 88 and 78. Adding a template means
// changing the table, the count, this list and the array below together: the array's size is fixed
// by the count, so an entry left out there would become a null pointer at its end rather than a
// compile error.
GAME_PALETTE_ENTRY(10, 0)
GAME_PALETTE_ENTRY(11, 1)
GAME_PALETTE_ENTRY(12, 2)
GAME_PALETTE_ENTRY(13, 3)
GAME_PALETTE_ENTRY(14, 4)
GAME_PALETTE_ENTRY(15, 5)
GAME_PALETTE_ENTRY(16, 6)
GAME_PALETTE_ENTRY(17, 7)
GAME_PALETTE_ENTRY(18, 8)
GAME_PALETTE_ENTRY(19, 9)
GAME_PALETTE_ENTRY(20, 10)
GAME_PALETTE_ENTRY(21, 11)
GAME_PALETTE_ENTRY(22, 12)
GAME_PALETTE_ENTRY(23, 13)
GAME_PALETTE_ENTRY(24, 14)
GAME_PALETTE_ENTRY(25, 15)
GAME_PALETTE_ENTRY(26, 16)
GAME_PALETTE_ENTRY(27, 17)
GAME_PALETTE_ENTRY(28, 18)
GAME_PALETTE_ENTRY(29, 19)
GAME_PALETTE_ENTRY(30, 20)
GAME_PALETTE_ENTRY(31, 21)
GAME_PALETTE_ENTRY(32, 22)
GAME_PALETTE_ENTRY(33, 23)
GAME_PALETTE_ENTRY(34, 24)
GAME_PALETTE_ENTRY(35, 25)
GAME_PALETTE_ENTRY(36, 26)
GAME_PALETTE_ENTRY(37, 27)
GAME_PALETTE_ENTRY(38, 28)
GAME_PALETTE_ENTRY(39, 29)
GAME_PALETTE_ENTRY(40, 30)
GAME_PALETTE_ENTRY(41, 31)
GAME_PALETTE_ENTRY(42, 32)
GAME_PALETTE_ENTRY(43, 33)
GAME_PALETTE_ENTRY(44, 34)
GAME_PALETTE_ENTRY(45, 35)
GAME_PALETTE_ENTRY(46, 36)
GAME_PALETTE_ENTRY(47, 37)
GAME_PALETTE_ENTRY(48, 38)
GAME_PALETTE_ENTRY(49, 39)
GAME_PALETTE_ENTRY(50, 40)
GAME_PALETTE_ENTRY(51, 41)
GAME_PALETTE_ENTRY(52, 42)
GAME_PALETTE_ENTRY(53, 43)
GAME_PALETTE_ENTRY(54, 44)
GAME_PALETTE_ENTRY(55, 45)
GAME_PALETTE_ENTRY(56, 46)
GAME_PALETTE_ENTRY(57, 47)
GAME_PALETTE_ENTRY(58, 48)
GAME_PALETTE_ENTRY(59, 49)
GAME_PALETTE_ENTRY(60, 50)
GAME_PALETTE_ENTRY(61, 51)
GAME_PALETTE_ENTRY(62, 52)
GAME_PALETTE_ENTRY(63, 53)
GAME_PALETTE_ENTRY(64, 54)
GAME_PALETTE_ENTRY(65, 55)
GAME_PALETTE_ENTRY(66, 56)
GAME_PALETTE_ENTRY(67, 57)
GAME_PALETTE_ENTRY(68, 58)
GAME_PALETTE_ENTRY(69, 59)
GAME_PALETTE_ENTRY(70, 60)
GAME_PALETTE_ENTRY(71, 61)
GAME_PALETTE_ENTRY(72, 62)
GAME_PALETTE_ENTRY(73, 63)
GAME_PALETTE_ENTRY(74, 64)
GAME_PALETTE_ENTRY(75, 65)
GAME_PALETTE_ENTRY(76, 66)
GAME_PALETTE_ENTRY(77, 67)
GAME_PALETTE_ENTRY(78, 68)
GAME_PALETTE_ENTRY(79, 69)
GAME_PALETTE_ENTRY(80, 70)
GAME_PALETTE_ENTRY(81, 71)
GAME_PALETTE_ENTRY(82, 72)
GAME_PALETTE_ENTRY(83, 73)
GAME_PALETTE_ENTRY(84, 74)
GAME_PALETTE_ENTRY(85, 75)
GAME_PALETTE_ENTRY(86, 76)
GAME_PALETTE_ENTRY(87, 77)
GAME_PALETTE_ENTRY(88, 78)

// The constructors in palette order.
const CompiledScriptRoutine kPaletteConstructors[PALETTE_TEMPLATE_COUNT] = {
    qwl_Script____struct___10_at_qwl_Object_blocks_frame_Create_0,
    qwl_Script____struct___11_at_qwl_Object_blocks_frame_Create_0,
    qwl_Script____struct___12_at_qwl_Object_blocks_frame_Create_0,
    qwl_Script____struct___13_at_qwl_Object_blocks_frame_Create_0,
    qwl_Script____struct___14_at_qwl_Object_blocks_frame_Create_0,
    qwl_Script____struct___15_at_qwl_Object_blocks_frame_Create_0,
    qwl_Script____struct___16_at_qwl_Object_blocks_frame_Create_0,
    qwl_Script____struct___17_at_qwl_Object_blocks_frame_Create_0,
    qwl_Script____struct___18_at_qwl_Object_blocks_frame_Create_0,
    qwl_Script____struct___19_at_qwl_Object_blocks_frame_Create_0,
    qwl_Script____struct___20_at_qwl_Object_blocks_frame_Create_0,
    qwl_Script____struct___21_at_qwl_Object_blocks_frame_Create_0,
    qwl_Script____struct___22_at_qwl_Object_blocks_frame_Create_0,
    qwl_Script____struct___23_at_qwl_Object_blocks_frame_Create_0,
    qwl_Script____struct___24_at_qwl_Object_blocks_frame_Create_0,
    qwl_Script____struct___25_at_qwl_Object_blocks_frame_Create_0,
    qwl_Script____struct___26_at_qwl_Object_blocks_frame_Create_0,
    qwl_Script____struct___27_at_qwl_Object_blocks_frame_Create_0,
    qwl_Script____struct___28_at_qwl_Object_blocks_frame_Create_0,
    qwl_Script____struct___29_at_qwl_Object_blocks_frame_Create_0,
    qwl_Script____struct___30_at_qwl_Object_blocks_frame_Create_0,
    qwl_Script____struct___31_at_qwl_Object_blocks_frame_Create_0,
    qwl_Script____struct___32_at_qwl_Object_blocks_frame_Create_0,
    qwl_Script____struct___33_at_qwl_Object_blocks_frame_Create_0,
    qwl_Script____struct___34_at_qwl_Object_blocks_frame_Create_0,
    qwl_Script____struct___35_at_qwl_Object_blocks_frame_Create_0,
    qwl_Script____struct___36_at_qwl_Object_blocks_frame_Create_0,
    qwl_Script____struct___37_at_qwl_Object_blocks_frame_Create_0,
    qwl_Script____struct___38_at_qwl_Object_blocks_frame_Create_0,
    qwl_Script____struct___39_at_qwl_Object_blocks_frame_Create_0,
    qwl_Script____struct___40_at_qwl_Object_blocks_frame_Create_0,
    qwl_Script____struct___41_at_qwl_Object_blocks_frame_Create_0,
    qwl_Script____struct___42_at_qwl_Object_blocks_frame_Create_0,
    qwl_Script____struct___43_at_qwl_Object_blocks_frame_Create_0,
    qwl_Script____struct___44_at_qwl_Object_blocks_frame_Create_0,
    qwl_Script____struct___45_at_qwl_Object_blocks_frame_Create_0,
    qwl_Script____struct___46_at_qwl_Object_blocks_frame_Create_0,
    qwl_Script____struct___47_at_qwl_Object_blocks_frame_Create_0,
    qwl_Script____struct___48_at_qwl_Object_blocks_frame_Create_0,
    qwl_Script____struct___49_at_qwl_Object_blocks_frame_Create_0,
    qwl_Script____struct___50_at_qwl_Object_blocks_frame_Create_0,
    qwl_Script____struct___51_at_qwl_Object_blocks_frame_Create_0,
    qwl_Script____struct___52_at_qwl_Object_blocks_frame_Create_0,
    qwl_Script____struct___53_at_qwl_Object_blocks_frame_Create_0,
    qwl_Script____struct___54_at_qwl_Object_blocks_frame_Create_0,
    qwl_Script____struct___55_at_qwl_Object_blocks_frame_Create_0,
    qwl_Script____struct___56_at_qwl_Object_blocks_frame_Create_0,
    qwl_Script____struct___57_at_qwl_Object_blocks_frame_Create_0,
    qwl_Script____struct___58_at_qwl_Object_blocks_frame_Create_0,
    qwl_Script____struct___59_at_qwl_Object_blocks_frame_Create_0,
    qwl_Script____struct___60_at_qwl_Object_blocks_frame_Create_0,
    qwl_Script____struct___61_at_qwl_Object_blocks_frame_Create_0,
    qwl_Script____struct___62_at_qwl_Object_blocks_frame_Create_0,
    qwl_Script____struct___63_at_qwl_Object_blocks_frame_Create_0,
    qwl_Script____struct___64_at_qwl_Object_blocks_frame_Create_0,
    qwl_Script____struct___65_at_qwl_Object_blocks_frame_Create_0,
    qwl_Script____struct___66_at_qwl_Object_blocks_frame_Create_0,
    qwl_Script____struct___67_at_qwl_Object_blocks_frame_Create_0,
    qwl_Script____struct___68_at_qwl_Object_blocks_frame_Create_0,
    qwl_Script____struct___69_at_qwl_Object_blocks_frame_Create_0,
    qwl_Script____struct___70_at_qwl_Object_blocks_frame_Create_0,
    qwl_Script____struct___71_at_qwl_Object_blocks_frame_Create_0,
    qwl_Script____struct___72_at_qwl_Object_blocks_frame_Create_0,
    qwl_Script____struct___73_at_qwl_Object_blocks_frame_Create_0,
    qwl_Script____struct___74_at_qwl_Object_blocks_frame_Create_0,
    qwl_Script____struct___75_at_qwl_Object_blocks_frame_Create_0,
    qwl_Script____struct___76_at_qwl_Object_blocks_frame_Create_0,
    qwl_Script____struct___77_at_qwl_Object_blocks_frame_Create_0,
    qwl_Script____struct___78_at_qwl_Object_blocks_frame_Create_0,
    qwl_Script____struct___79_at_qwl_Object_blocks_frame_Create_0,
    qwl_Script____struct___80_at_qwl_Object_blocks_frame_Create_0,
    qwl_Script____struct___81_at_qwl_Object_blocks_frame_Create_0,
    qwl_Script____struct___82_at_qwl_Object_blocks_frame_Create_0,
    qwl_Script____struct___83_at_qwl_Object_blocks_frame_Create_0,
    qwl_Script____struct___84_at_qwl_Object_blocks_frame_Create_0,
    qwl_Script____struct___85_at_qwl_Object_blocks_frame_Create_0,
    qwl_Script____struct___86_at_qwl_Object_blocks_frame_Create_0,
    qwl_Script____struct___87_at_qwl_Object_blocks_frame_Create_0,
    qwl_Script____struct___88_at_qwl_Object_blocks_frame_Create_0,
};

}  // namespace game
