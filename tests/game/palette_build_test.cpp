// The code pane's Create event builds the palette: one palette block
// instance per template, in palette order, each carrying its record's fields
// with the colours of its group.
#include <string>

#include "game/names/game_assets.h"
#include "game/names/link_rows.h"
#include "game/palette/palette.h"
#include "runner/compiled_code/compiled_code.h"
#include "runner/core/value/value_compare_ops.h"
#include "tests/game/game_run.h"

namespace palette_build_test {

using qwl::Value;

// The kind goes into the text along with the value: an integer 0 comes out as 0L and a real 0 as
// 0, so a field of the wrong kind fails the comparison. Reals lose any fraction in the cast.
std::string Text(const Value& value)
{
    const RValue* raw = value.get();
    switch (RValue_Kind(raw)) {
    case VALUE_STRING: return RValue_GetStringOrEmpty(raw);
    case VALUE_REAL: return std::to_string(static_cast<long long>(raw->real));
    case VALUE_INT64: return std::to_string(static_cast<long long>(raw->v64)) + "L";
    default: return "kind" + std::to_string(RValue_Kind(raw));
    }
}

void ReportPalette(std::FILE* out)
{
    Value frame = qwl::Target(static_cast<double>(game::OBJ_BLOCKS_FRAME));
    Value list = qwl::Get(frame, game::row_blocks);
    Value size;
    qwl::CallBuiltin(nullptr, nullptr, size.get(), game::ref_ds_list_size, list);
    std::fprintf(out, "size %s\n", Text(size).c_str());
    std::fprintf(out, "number_of_blocks %s\n", Text(qwl::Get(frame, game::row_number_of_blocks)).c_str());
    const OVCVarRow* tools[] = {&game::row_superi8, &game::row_superi16, &game::row_superi32};
    // ds_list_size answers with a real, so the count is read from the real member; an empty list
    // gives 0 and no entry lines.
    const int32_t count = static_cast<int32_t>(size->real);
    for (int32_t i = 0; i < count; ++i) {
        Value index(static_cast<double>(i));
        Value instance;
        qwl::CallBuiltin(nullptr, nullptr, instance.get(), game::ref_ds_list_find_value, list, index);
        std::string line = std::to_string(i);
        // kCases spells its fields in this order: entry 3 becomes "3 MOV 8B /r", the two colours
        // as decimal numbers, then 1L for the instruction and 1 for the group.
        for (const OVCVarRow* row : {&game::row_instruction_name, &game::row_opcode, &game::row_main_color,
                                     &game::row_secondary_color, &game::row_instruction, &game::row_group})
            line += " " + Text(qwl::Get(instance, *row));
        // The first three entries must equal the values the frame holds in superi8, superi16 and
        // superi32, in that order. Later entries get no extra word, so only cases 0 to 2 end in
        // "tool".
        if (i < 3) line += RValue_Equals(instance.get(), qwl::Get(frame, *tools[i]).get()) ? " tool" : " not-tool";
        std::fprintf(out, "entry %s\n", line.c_str());
    }
}

TEST(PaletteBuild, TheCodePaneMakesOneBlockPerTemplateInPaletteOrder)
{
    const game_run::Run run = game_run::RunGame(1, nullptr, ReportPalette);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.Fact("size"), "79");
    EXPECT_EQ(run.Fact("number_of_blocks"), "79");

    std::vector<std::string> entries;
    // Equal keys keep the order they were inserted in, so entries[i] is the line printed for list
    // position i.
    const auto [first, last] = run.facts.equal_range("entry");
    for (auto it = first; it != last; ++it) entries.push_back(it->second);
    // Fatal on a mismatch, because the loops below index entries up to 78.
    ASSERT_EQ(entries.size(), 79u);
    const auto colour = [](int r, int g, int b) {
        return std::to_string(static_cast<long long>(game::PackColour(r, g, b)));
    };
    const std::string grey = colour(128, 128, 128) + " " + colour(64, 64, 64);
    // Position, then name, opcode, colours, instruction code and group.
    const struct {
        int32_t index;
        std::string fields;
    } kCases[] = {
        {0, "imm 00 " + grey + " 0L 0 tool"},
        {1, "imm 00 00 " + grey + " 0L 0 tool"},
        {2, "imm 00 00 00 00 " + grey + " 0L 0 tool"},
        {3, "MOV 8B /r " + colour(182, 227, 219) + " " + colour(78, 191, 172) + " 1L 1"},
        {23, "CMP 3D " + colour(222, 18, 215) + " " + colour(140, 15, 136) + " 7L 5"},
        // LOOP and JECXZ: the jumping main colour, outlined in the arithmetic main colour.
        {25, "LOOP E2 " + colour(63, 224, 107) + " " + colour(227, 20, 20) + " 9L 2"},
        {26, "JECXZ E3 " + colour(63, 224, 107) + " " + colour(227, 20, 20) + " 2L 2"},
        {27, "JMP EB " + colour(63, 224, 107) + " " + colour(50, 168, 82) + " 2L 2"},
        {66, "IMUL F7 /5 " + colour(227, 20, 20) + " " + colour(156, 6, 6) + " 16L 3"},
        {75, "CALL E8 " + colour(215, 112, 255) + " " + colour(184, 0, 255) + " 12L 6"},
        {77, "IN E5 " + colour(0, 0, 255) + " " + colour(30, 30, 170) + " 15L 8"},
        {78, "HLT F4 " + colour(255, 247, 0) + " " + colour(240, 160, 0) + " 4L 4"},
    };
    for (const auto& c : kCases) EXPECT_EQ(entries[c.index], std::to_string(c.index) + " " + c.fields);
    // Every entry is its template, in palette order.
    for (int32_t i = 0; i < 79; ++i) {
        const game::PaletteTemplate& entry = game::kPaletteTemplates[i];
        // rfind with position 0 matches only at the start, which makes this a prefix test. The
        // space after the opcode stops B8 from matching a longer word such as B80. The colours,
        // instruction and group that follow are compared only for the positions in kCases.
        EXPECT_EQ(entries[i].rfind(std::to_string(i) + " " + entry.instructionName + " " + entry.opcode + " ", 0), 0u)
            << entries[i];
    }
}

}  // namespace palette_build_test
