// The memory cells and the block operations on the live room: placing
// palette blocks (with their ModR/M bytes and the overlap rules), removing
// them, the processor's 32-bit writes, and the refresh of the prefetch queue
// and control unit after an edit.
#include <cmath>

#include "runner/script/builtin_variables.h"
#include "tests/game/editor/editor_fixture.h"

namespace block_operations_test {

using namespace editor_fixture;
namespace ed = game::editor;

// Writes one line per fact, the key first and the value after the first space. Keys here hold no
// spaces, while values may: "b8" carries six fields in one line, and "plain_empty" expects a value
// that ends in a space because its event part is empty.
void Fact(std::FILE* out, const std::string& key, const std::string& value)
{
    std::fprintf(out, "%s %s\n", key.c_str(), value.c_str());
}

// --- placing -----------------------------------------------------------------

void PlacingScenarios(std::FILE* out)
{
    Value pane = Pane();
    Value array = qwl::Get(pane, game::row_blocks_array);
    Fact(out, "fresh_length", std::to_string(RefArray_Length(array->arr)));
    int32_t nonZero = 0;
    // Counts the occupied cells across the whole address range, so a fresh room must give 0. A sum
    // shows a stray block at an address that none of the later steps visits.
    for (int32_t a = 0; a < ed::kMemoryCells; ++a) nonZero += ed::IsEmpty(Cell(a)) ? 0 : 1;
    Fact(out, "fresh_nonzero", std::to_string(nonZero));

    // An opcode block: its opcode read as a signed byte.
    qwl::Set(pane, game::row_block_held, Palette(PAL_MOV_TO_EAX));
    // B8 hex is 184, and as a signed byte 184 - 256 = -72, which is the value expected first in
    // this fact.
    Value b8 = PlaceBlock(Palette(PAL_MOV_TO_EAX), 30);
    Fact(out, "b8",
         Read(b8, game::row_value) + " " + Read(b8, game::row_decimal_data) + " " + Read(b8, game::row_ram_position) +
             " " + Read(b8, game::row_depth) + " " + Read(b8, game::row_x) + " " + Read(b8, game::row_show_imm_editor));
    // The held block was set just before the placement, so -4, GameMaker's noone, shows that
    // placing from the palette lets go of it.
    Fact(out, "b8_held", Read(pane, game::row_block_held));
    // Events() hands over the log gathered since the last call and empties it. Calls whose result
    // is dropped serve to keep earlier placements out of the next fact.
    Fact(out, "b8_events", Events());
    Value push = PlaceBlock(Palette(PAL_PUSH_RM), 40);
    Fact(out, "ff6_value", Read(push, game::row_value));
    Events();

    // Immediates: the editor opens on empty typed input, the size follows the long name.
    const int32_t sizes[] = {PAL_IMM8, PAL_IMM16, PAL_IMM32};
    // Steps of 10 keep the three immediates apart: the widest covers four cells, so none removes
    // another through the overlap rules.
    double address = 100;
    // Read before and after the loop because placing changes the palette entry too: its value goes
    // from "unset" to 0 once a copy has been placed.
    Fact(out, "imm8_palette_value_before", Read(Palette(PAL_IMM8), game::row_value));
    for (int32_t position : sizes) {
        // The typed text is put back before each placement, so the empty brackets in the fact come
        // from this placement and not from the one before.
        Value typed("typed");
        BuiltinVar_Set(nullptr, game::row_keyboard_string.id, ARRAY_INDEX_NO_INDEX, typed.get());
        Value block = PlaceBlock(Palette(position), address);
        Value keyboard;
        BuiltinVar_Get(nullptr, game::row_keyboard_string.id, ARRAY_INDEX_NO_INDEX, keyboard.get());
        // The palette position becomes part of the key, and the expected table names imm_0, imm_1
        // and imm_2. Reordering the palette constants changes these keys and the rows must follow.
        Fact(out, "imm_" + std::to_string(position),
             Read(block, game::row_immediate_size) + " " + Read(block, game::row_show_imm_editor) + " [" +
                 Text(keyboard) + "] " + Read(block, game::row_value) + " " + Read(block, game::row_subtitle));
        address += 10;
    }
    Fact(out, "imm8_palette_value_after", Read(Palette(PAL_IMM8), game::row_value));
    // The palette entry's value goes with the copy, in its text too.
    qwl::Set(Palette(PAL_IMM8), game::row_value, Value(-5.0));
    Value negative = PlaceBlock(Palette(PAL_IMM8), 150);
    Fact(out, "imm8_minus5",
         Read(negative, game::row_value) + " " + Read(negative, game::row_decimal_data) + " " +
             Read(negative, game::row_subtitle));
    // The palette entry is shared by later placements, which copy its value, so the -5 is taken
    // back before the overlap cases place more 8-bit immediates.
    qwl::Set(Palette(PAL_IMM8), game::row_value, Value(0.0));
    ClearMemory();
    Events();

    // "8B /r" at 10: the ModR/M byte stands at 11.
    Value mov = PlaceBlock(Palette(PAL_MOV), 10);
    Value modrm = Cell(11);
    // One placement writes two cells here but logs a single "highlight,sound 2"; the ModR/M byte
    // adds no events of its own.
    Fact(out, "mov_events", Events());
    Fact(out, "modrm",
         Read(modrm, game::row_instruction_name) + " " + Read(modrm, game::row_ram_position) + " " +
             Read(modrm, game::row_instruction_width) + " " + Read(modrm, game::row_occupancy) + " " +
             Read(modrm, game::row_is_modrm) + " " + Read(modrm, game::row_instruction) + " " +
             Read(modrm, game::row_mode));
    // The ModR/M block takes the opcode's main colour as its secondary colour. Its own main colour
    // is 4210752 = 64 * 65536 + 64 * 256 + 64, a grey with 64 in each channel.
    Fact(out, "modrm_colours",
         std::to_string(RValue_Equals(qwl::Get(modrm, game::row_secondary_color).get(),
                                      qwl::Get(mov, game::row_main_color).get())) +
             " " + Read(modrm, game::row_main_color));
    // The link back to the opcode is compared as an instance reference, so it must name this very
    // block and not just one of the same kind.
    Fact(out, "modrm_modifies",
         std::to_string(RValue_Equals(qwl::Get(modrm, game::row_block_modifying).get(), mov.get())));
    Value eax = qwl::Get(ed::Controller(), game::row_eax);
    // A new ModR/M byte starts with EAX as both source and destination and with its editor open,
    // whereas the opcode block at 30 above was placed with its immediate editor closed.
    Fact(out, "modrm_operands",
         std::to_string(RValue_Equals(qwl::Get(modrm, game::row_src).get(), eax.get())) +
             std::to_string(RValue_Equals(qwl::Get(modrm, game::row_dest).get(), eax.get())) + " " +
             Read(modrm, game::row_show_editor));

    // A drop on the ModR/M cell removes only the ModR/M block.
    PlaceBlock(Palette(PAL_HLT), 11);
    // Expected "10 F4": the opcode at 10 survives without its ModR/M byte, and cell 11 now holds
    // the HLT.
    Fact(out, "drop_on_modrm",
         std::to_string(Exists(mov)) + std::to_string(Exists(modrm)) + " " + Read(Cell(11), game::row_opcode));
    // A drop on the opcode cell removes the opcode and the block after it.
    Value hlt = Cell(11);
    PlaceBlock(Palette(PAL_HLT), 10);
    // The block at 11 is by now a plain HLT, yet it goes as well: removing an opcode that takes a
    // ModR/M byte clears the next cell whatever stands there. The new HLT takes one cell, so 11
    // reads 0 afterwards.
    Fact(out, "drop_on_opcode",
         std::to_string(Exists(mov)) + std::to_string(Exists(hlt)) + " " + Read(Cell(10), game::row_opcode) + " " +
             Text(Cell(11)));
    ClearMemory();

    // Overlaps: an imm32 at 20 removes the imm8 at 22, and the reverse.
    Value imm8 = PlaceBlock(Palette(PAL_IMM8), 22);
    Value imm32 = PlaceBlock(Palette(PAL_IMM32), 20);
    // Only the head cell refers to the block. Cells 21 to 23 are covered by the immediate at 20
    // but read 0, which is why overlaps have to be found by looking back for a head.
    Fact(out, "imm32_over_imm8",
         std::to_string(Exists(imm8)) + " " + Text(Cell(21)) + Text(Cell(22)) + Text(Cell(23)) + " " +
             std::to_string(RValue_Equals(Cell(20).get(), imm32.get())));
    imm8 = PlaceBlock(Palette(PAL_IMM8), 22);
    // The immediate at 20 covers 20 to 23, so a drop on 22 lands inside it. The look-back finds
    // its head and clears cell 20, although cell 22 itself read 0.
    Fact(out, "imm8_over_imm32",
         std::to_string(Exists(imm32)) + " " + Text(Cell(20)) + " " +
             std::to_string(RValue_Equals(Cell(22).get(), imm8.get())));
    ClearMemory();
    // The look-back reaches nine cells: a 4-cell block four before stays.
    imm32 = PlaceBlock(Palette(PAL_IMM32), 16);
    PlaceBlock(Palette(PAL_IMM8), 20);
    // The block at 16 covers 16 to 19 and ends just before 20. It lies within the look-back's
    // reach, but its size keeps it from counting as an overlap.
    Fact(out, "lookback_past_reach", std::to_string(Exists(imm32)));
    // At the start of memory the look-back stops at 0.
    PlaceBlock(Palette(PAL_IMM32), 0);
    Value first = PlaceBlock(Palette(PAL_IMM8), 2);
    Fact(out, "lookback_at_0", Text(Cell(0)) + " " + std::to_string(RValue_Equals(Cell(2).get(), first.get())));
    ClearMemory();
    Events();

    // The end of memory: an instruction at 1399 puts its ModR/M byte at 1400,
    // the array growing to hold it; a block whose own cells run past the end
    // is placed, its head cell alone written.
    qwl::Set(pane, game::row_block_held, Palette(PAL_MOV));
    Value last = PlaceBlock(Palette(PAL_MOV), 1399);
    // The array is fetched from the pane again after the placement, so the length is that of the
    // array the pane holds now: 1401, one more than the fresh 1400.
    array = qwl::Get(pane, game::row_blocks_array);
    Fact(out, "end_modrm",
         Text(last) + " " + std::to_string(RefArray_Length(array->arr)) + " " +
             Read(Cell(1400), game::row_instruction_name) + " " + Read(Cell(1400), game::row_ram_position) + " " +
             Events() + " " + Read(pane, game::row_block_held));
    // The reference is kept from before the next placement, because the cell itself will no longer
    // lead to the removed instance.
    const Value lastModrm = Cell(1400);
    // Four cells from 1398 run to 1401. On the way the placement removes the MOV at 1399, and its
    // ModR/M byte at 1400 goes with it. The array stays at 1401 cells.
    Value over = PlaceBlock(Palette(PAL_IMM32), 1398);
    Fact(out, "end_modrm_removed", std::to_string(Exists(lastModrm)) + " " + Text(Cell(1400)));
    array = qwl::Get(pane, game::row_blocks_array);
    Fact(out, "end_imm32",
         Text(over) + " " + Read(Cell(1398), game::row_occupancy) + " " +
             std::to_string(RefArray_Length(array->arr)) + " " + Events());
    // 1396 is the last address where four cells fit, since they end at 1399. The block at 1398 is
    // inside that span and is replaced.
    Value fits = PlaceBlock(Palette(PAL_IMM32), 1396);
    Fact(out, "end_imm32_fits", Text(fits) + " " + Read(Cell(1396), game::row_occupancy));
    fits = PlaceBlock(Palette(PAL_MOV), 1398);
    Fact(out, "end_mov_fits", Text(fits) + " " + Read(Cell(1399), game::row_instruction_name));
    const Value before = PlaceBlock(Palette(PAL_HLT), -1);
    // The array has 1401 cells by now, yet 1400 is still refused with -1: the limit is the fixed
    // size of memory and not the current array length.
    const Value after = PlaceBlock(Palette(PAL_HLT), 1400);
    Fact(out, "outside", Text(before) + " " + Text(after));
    Events();
    // A number that names no palette block gives -1 and leaves the log empty, so a refused source
    // makes no sound. The log was emptied just before to make that visible.
    const Value refused = PlaceBlock(Value(12345.0), 5);
    Fact(out, "no_source", Text(refused) + " [" + Events() + "]");
}

// The status and error checks come first and stop the test, because facts from a run that broke
// off would fail one after another and bury the cause. The key printed with a mismatch names the
// table row.
TEST(PlaceBlock, PalettePlacementModrmBytesOverlapsAndTheEndOfMemory)
{
    const game_run::Run run = RunEditor(PlacingScenarios);
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_EQ(run.Fact("error"), "(none)") << run.output;
    const struct {
        const char* key;
        const char* expected;
    } kFacts[] = {
        {"fresh_length", "1400"},
        {"fresh_nonzero", "0"},
        // value, decimal_data, ram_position, depth, x, show_imm_editor
        {"b8", "-72 0 30 -64 -100000 false"},
        {"b8_held", "-4"},
        {"b8_events", "highlight,sound 2"},
        {"ff6_value", "0"},
        {"imm8_palette_value_before", "unset"},
        // immediate_size, editor open, keyboard_string, value, subtitle
        {"imm_0", "1 true [] 0 0"},
        {"imm_1", "2 true [] 0 0"},
        {"imm_2", "4 true [] 0 0"},
        {"imm8_palette_value_after", "0"},
        {"imm8_minus5", "-5 -5 -5"},
        {"mov_events", "highlight,sound 2"},
        {"modrm", "/r 11 1 1 true 0L 3"},
        {"modrm_colours", "1 4210752"},
        {"modrm_modifies", "1"},
        {"modrm_operands", "11 true"},
        {"drop_on_modrm", "10 F4"},
        {"drop_on_opcode", "00 F4 0"},
        {"imm32_over_imm8", "0 000 1"},
        {"imm8_over_imm32", "0 0 1"},
        {"lookback_past_reach", "1"},
        {"lookback_at_0", "0 1"},
        {"end_modrm", "instance 1401 /r 1400 highlight,sound 2 -4"},
        {"end_modrm_removed", "0 0"},
        {"end_imm32", "instance 4 1401 highlight,sound 2"},
        {"end_imm32_fits", "instance 4"},
        {"end_mov_fits", "instance /r"},
        {"outside", "-1 -1"},
        {"no_source", "-1 []"},
    };
    for (const auto& fact : kFacts) EXPECT_EQ(run.Fact(fact.key), fact.expected) << fact.key;
}

// --- removing ----------------------------------------------------------------

void RemovingScenarios(std::FILE* out)
{
    // Moves EIP to 500, far from the cells used here. A removal at EIP or in the six cells after
    // it would also refresh the queue or the control unit and add events.
    qwl::Set(qwl::Get(ed::Controller(), game::row_eip), game::row_value, Value(500.0));
    // force x (empty, ModR/M, opcode)
    for (const bool force : {false, true}) {
        const std::string tag = force ? "force_" : "plain_";
        // Without force an empty cell gives 0, with force 1. The log stays empty in both rounds,
        // so the result alone does not prove that a block was removed.
        const int empty = static_cast<int>(Destroy(50, force));
        Fact(out, tag + "empty", std::to_string(empty) + " " + Events());
        Value mov = PlaceBlock(Palette(PAL_MOV), 10);
        Value modrm = Cell(11);
        Events();
        // Without force the ModR/M byte is protected: the result is 0 and both blocks stay. With
        // force it goes alone and the opcode remains, hence "1 01".
        const int onModrm = static_cast<int>(Destroy(11, force));
        Fact(out, tag + "modrm",
             std::to_string(onModrm) + " " + std::to_string(Exists(modrm)) + std::to_string(Exists(mov)));
        // The two rounds start from different states: in the plain one the ModR/M byte still
        // stands and goes with its opcode, in the forced one cell 11 is already empty. Both must
        // end with two empty cells.
        const int onOpcode = static_cast<int>(Destroy(10, force));
        Fact(out, tag + "opcode",
             std::to_string(onOpcode) + " " + std::to_string(Exists(mov)) + " " + Text(Cell(10)) + Text(Cell(11)));
        ClearMemory();
        Events();
    }
    // 1400 is the first address past memory and -1 the last before it, and force does not help
    // with either. 1e12 does not fit a 32-bit integer, so it covers an address that cannot simply
    // be narrowed to an index.
    const int outside[] = {static_cast<int>(Destroy(1400, true)), static_cast<int>(Destroy(-1, true)),
                           static_cast<int>(Destroy(1e12, false))};
    Fact(out, "outside", std::to_string(outside[0]) + std::to_string(outside[1]) + std::to_string(outside[2]));
    // A covered cell is no head: it reads 0 and counts as empty.
    Value imm32 = PlaceBlock(Palette(PAL_IMM32), 60);
    // Removal does not look back for a head as placing does. Cell 62 lies inside the immediate at
    // 60, but the call gives 0 and leaves the block alone.
    const int covered = static_cast<int>(Destroy(62, false));
    Fact(out, "covered", std::to_string(covered) + " " + std::to_string(Exists(imm32)));
    const int head = static_cast<int>(Destroy(60, false));
    Fact(out, "head", std::to_string(head) + " " + Text(Cell(60)) + Text(Cell(61)) + Text(Cell(62)) + Text(Cell(63)));
    // A chain: an opcode with a ModR/M byte standing on the first one's ModR/M cell goes too.
    Value first = PlaceBlock(Palette(PAL_MOV), 70);
    // Dropping on 71 replaces the first opcode's ModR/M byte and keeps that opcode. The new one
    // then puts its own byte at 72, so three blocks stand in a row.
    Value second = PlaceBlock(Palette(PAL_MOV), 71);
    Value secondByte = Cell(72);
    // Removing 70 also clears 71, and since an opcode with a ModR/M byte stands there, its removal
    // clears 72 in turn. One call without force takes all three.
    Destroy(70, false);
    Fact(out, "chain",
         std::to_string(Exists(first)) + std::to_string(Exists(second)) + std::to_string(Exists(secondByte)) + " " +
             Text(Cell(70)) + Text(Cell(71)) + Text(Cell(72)));
    // A cell holding something that is no block: the error is absorbed.
    ed::SetCell(80, Value("not a block"));
    // With force even an empty cell gives 1, so the 0 here marks the absorbed error and cannot be
    // mistaken for a forced removal.
    const int notABlock = static_cast<int>(Destroy(80, true));
    Fact(out, "not_a_block", std::to_string(notABlock));
    ed::SetCell(80, Value(0.0));
}

TEST(DestroyBlock, ForceAndCellKindsTheModrmChainAndAddressesOutsideMemory)
{
    const game_run::Run run = RunEditor(RemovingScenarios);
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_EQ(run.Fact("error"), "(none)") << run.output;
    const struct {
        const char* key;
        const char* expected;
    } kFacts[] = {
        {"plain_empty", "0 "},
        {"plain_modrm", "0 11"},
        {"plain_opcode", "1 0 00"},
        // With force an empty cell goes through the removal, and nothing else happens.
        {"force_empty", "1 "},
        {"force_modrm", "1 01"},
        {"force_opcode", "1 0 00"},
        {"outside", "000"},
        {"covered", "0 1"},
        {"head", "1 0000"},
        {"chain", "000 000"},
        {"not_a_block", "0"},
    };
    for (const auto& fact : kFacts) EXPECT_EQ(run.Fact(fact.key), fact.expected) << fact.key;
}

// --- refreshing ----------------------------------------------------------------

void RefreshScenarios(std::FILE* out)
{
    Value eip = qwl::Get(ed::Controller(), game::row_eip);
    Value unit = qwl::Get(ed::Controller(), game::row_ecu);
    qwl::Set(eip, game::row_value, Value(100.0));
    // With EIP at 100 the queue covers 101 to 106. The two ends must refill it and their outer
    // neighbours 99 and 107 must do nothing; EIP itself is tested below through real placements.
    for (const double address : {99.0, 101.0, 106.0, 107.0}) {
        Script(game::SCRIPT_UPDATE_BLOCKS_IN_SYSTEM, address);
        Fact(out, "refresh_" + std::to_string(static_cast<int>(address)), "[" + Events() + "]");
    }
    Value hlt = PlaceBlock(Palette(PAL_HLT), 100);
    // The control unit must hold the very instance placed at EIP. The second highlight and the two
    // pulses come from its refresh, after the placement's own "highlight,sound 2".
    Fact(out, "place_at_eip",
         Events() + " " + std::to_string(RValue_Equals(qwl::Get(unit, game::row_data).get(), hlt.get())));
    Destroy(100, false);
    // The removal refreshes the control unit as well, and its data falls back to 0, the value of
    // an empty cell, so it keeps no reference to the destroyed block.
    Fact(out, "remove_at_eip", Events() + " " + Read(unit, game::row_data));
    // An opcode with a ModR/M byte at EIP refreshes the control unit only.
    PlaceBlock(Palette(PAL_MOV), 100);
    // The ModR/M byte lands on 101, inside the queue's range, but the log shows no "refill":
    // writing that byte does not count as an edit of its own cell.
    Fact(out, "modrm_at_eip", Events());
    // A removal from EIP + 1 while placing refills the queue.
    ClearMemory();
    PlaceBlock(Palette(PAL_IMM8), 101);
    Events();
    PlaceBlock(Palette(PAL_MOV), 100);
    // The difference from the case before is the immediate standing at 101. Making room for the
    // ModR/M byte removes it, and that removal adds "refill,pulse" ahead of the placement's sound.
    Fact(out, "modrm_over_queue", Events());
}

TEST(UpdateBlocksInSystem, TheSixCellsAfterEipRefillTheQueueAndEipSetsTheControlUnit)
{
    const game_run::Run run = RunEditor(RefreshScenarios);
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_EQ(run.Fact("error"), "(none)") << run.output;
    EXPECT_EQ(run.Fact("refresh_99"), "[]");
    EXPECT_EQ(run.Fact("refresh_101"), "[refill,pulse]");
    EXPECT_EQ(run.Fact("refresh_106"), "[refill,pulse]");
    EXPECT_EQ(run.Fact("refresh_107"), "[]");
    EXPECT_EQ(run.Fact("place_at_eip"), "highlight,sound 2,highlight,pulse,pulse 1");
    EXPECT_EQ(run.Fact("remove_at_eip"), "highlight,pulse,pulse 0");
    EXPECT_EQ(run.Fact("modrm_at_eip"), "highlight,sound 2,highlight,pulse,pulse");
    EXPECT_EQ(run.Fact("modrm_over_queue"), "highlight,refill,pulse,sound 2,highlight,pulse,pulse");
}

// --- 32-bit writes ----------------------------------------------------------------

void Write32(double value, double address)
{
    Value con = ed::Controller();
    CInstance* self = nullptr;
    CInstance* other = nullptr;
    // The loop sets self and other by reference, so the script runs with the controller as its
    // instance. Runs() guards the do-while, whose body would otherwise run once even with no
    // instance to visit.
    qwl::WithLoop with(self, other, *con.get());
    if (with.Runs()) do {
            Value args[] = {Value(value), Value(address)};
            ed::CallRow(self, other, game::SCRIPT_PLACE_BLOCK_VALUE_32BITS, args, 2);
        } while (with.Next());
}

// Joins four views of one block, in the order bytes, value, decimal data and subtitle. Beyond 32
// bits they differ: the bytes wrap while the other three keep the number as given.
std::string Written(double address)
{
    Value block = Cell(address);
    return Read(block, game::row_opcode) + "|" + Read(block, game::row_value) + "|" +
           Read(block, game::row_decimal_data) + "|" + Read(block, game::row_subtitle);
}

void WritingScenarios(std::FILE* out)
{
    qwl::Set(qwl::Get(ed::Controller(), game::row_eip), game::row_value, Value(0.0));
    Value typed("typed");
    BuiltinVar_Set(nullptr, game::row_keyboard_string.id, ARRAY_INDEX_NO_INDEX, typed.get());
    // A held block is set up first because a palette placement would reset it to noone; the
    // processor's write must leave the user's held block in place.
    Value held = Palette(PAL_HLT);
    qwl::Set(Pane(), game::row_block_held, held);
    Write32(5, 996);
    Value first = Cell(996);
    Value keyboard;
    BuiltinVar_Get(nullptr, game::row_keyboard_string.id, ARRAY_INDEX_NO_INDEX, keyboard.get());
    // Unlike a palette immediate, the written block has its editor closed and logs no highlight,
    // but the typed text is cleared just the same. Cells 997 to 999 are covered and read 0.
    Fact(out, "five",
         Written(996) + " " + Read(first, game::row_show_imm_editor) + " " + Read(first, game::row_immediate_size) +
             " " + Read(first, game::row_longname) + " [" + Text(keyboard) + "] " + Text(Cell(997)) + Text(Cell(998)) +
             Text(Cell(999)) + " " + Events());
    Fact(out, "held_kept", std::to_string(RValue_Equals(qwl::Get(Pane(), game::row_block_held).get(), held.get())));
    Write32(7, 996);
    Fact(out, "second_push", std::to_string(Exists(first)) + " " + Written(996));
    // A block at address + 2 goes; one reaching in from address - 2 stays.
    Value inside = PlaceBlock(Palette(PAL_IMM8), 902);
    // This block covers 898 to 901 and so reaches into the write at 900. The write clears heads
    // standing in its own four cells without looking back, so this one stays and the one at 902
    // goes.
    Value before = PlaceBlock(Palette(PAL_IMM32), 898);
    Write32(1, 900);
    Fact(out, "neighbours", std::to_string(Exists(inside)) + std::to_string(Exists(before)));
    const struct {
        const char* key;
        double value;
    } kValues[] = {
        {"v42", 42},
        {"v4660", 4660},
        {"v_minus1", -1},
        {"v_min", -2147483648.0},
        {"v_umax", 4294967295.0},
        {"v_2p32_5", 4294967301.0},
        {"v_minus_2p31_1", -2147483649.0},
        {"v_fraction", -1.5},
        {"v_huge", 1e20},
    };
    for (const auto& c : kValues) {
        // All values go to the same cell, each write replacing the last. Bytes are lowest first:
        // 4660 is 1234 hex and shows as 34 12 00 00. -2147483649 + 4294967296 = 2147483647, giving
        // FF FF FF 7F, and -1.5 has the bytes of -1.
        Write32(c.value, 600);
        Fact(out, c.key, Written(600));
    }
    Events();
    // The address just past memory is refused: the log shows "sound 0" in place of "sound 2", and
    // the array keeps its 1400 cells.
    Write32(1, 1400);
    Fact(out, "outside", Text(qwl::Get(Pane(), game::row_blocks_array)) + " " + Events());
}

TEST(PlaceBlockValue32bits, TheStackWriteReplacesItsFourCellsAndShowsBytesModulo2To32)
{
    const game_run::Run run = RunEditor(WritingScenarios);
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_EQ(run.Fact("error"), "(none)") << run.output;
    const struct {
        const char* key;
        const char* expected;
    } kFacts[] = {
        {"five", "05 00 00 00|5|5|5 false 4 32-bit immediate [] 000 sound 2"},
        {"held_kept", "1"},
        {"second_push", "0 07 00 00 00|7|7|7"},
        {"neighbours", "01"},
        {"v42", "2A 00 00 00|42|42|42"},
        {"v4660", "34 12 00 00|4660|4660|4660"},
        {"v_minus1", "FF FF FF FF|-1|-1|-1"},
        {"v_min", "00 00 00 80|-2147483648|-2147483648|-2147483648"},
        {"v_umax", "FF FF FF FF|4294967295|4294967295|4294967295"},
        // Beyond 32 bits the bytes are those of the value modulo 2^32.
        {"v_2p32_5", "05 00 00 00|4294967301|4294967301|4294967301"},
        {"v_minus_2p31_1", "FF FF FF 7F|-2147483649|-2147483649|-2147483649"},
        {"v_fraction", "FF FF FF FF|-1.5|-1.5|-1.50"},
        {"v_huge", "00 00 10 63|1e+20|1e+20|100000000000000000000.00"},
        {"outside", "array1400 sound 0"},
    };
    for (const auto& fact : kFacts) EXPECT_EQ(run.Fact(fact.key), fact.expected) << fact.key;
}

}  // namespace block_operations_test
