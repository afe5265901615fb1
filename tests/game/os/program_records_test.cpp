// Reading program-file records line by line, and the file-name check: the
// reader takes what the writer writes, and turns away every damaged record
// with a reason instead of reading past its fields or outside the grid.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/os/program_records.h"

namespace program_records_test {

using namespace game::program_records;

// A MOV "8B /r" at cell 10 and its ModR/M byte at 11, as the game writes them.
const std::string kMov = "BLOCK::MOV::4210752::12632256::8B /r::Copies a value::3::1::10::Move::::1::137::139::0\r\n";
const std::string kModrm =
    "BLOCK::/r::4210752::4210752::{varying}::Specifies an addressing mode::2::0::11::ModR/M::::1"
    "::0::0::1::1::1::2::3\r\n";

// kMov with field `index` (0 = the first after the tag) replaced.
std::string MovWith(size_t index, const std::string& field)
{
    std::vector<std::string_view> fields = SplitFields(kMov);
    std::string line = "BLOCK";
    for (size_t i = 1; i < fields.size(); ++i) line += "::" + std::string(i - 1 == index ? field : fields[i]);
    return line;
}

TEST(ProgramRecords, ReadsTheBlocksAndLabelsTheGameWrites)
{
    const ProgramRecord mov = ReadRecord(kMov);
    ASSERT_EQ(mov.kind, RecordKind::Block) << mov.problem;
    EXPECT_EQ(mov.block.instruction_name, "MOV");
    EXPECT_EQ(mov.block.opcode, "8B /r");
    EXPECT_EQ(mov.block.subtitle, "");
    EXPECT_EQ(mov.block.main_color, 4210752);
    EXPECT_TRUE(mov.block.creates_modrm);
    EXPECT_FALSE(mov.block.is_modrm);
    EXPECT_EQ(mov.block.cell, 10);
    EXPECT_EQ(mov.block.value, 139);

    const ProgramRecord modrm = ReadRecord(kModrm);
    ASSERT_EQ(modrm.kind, RecordKind::Block) << modrm.problem;
    EXPECT_TRUE(modrm.block.is_modrm);
    EXPECT_EQ(modrm.block.cell, 11);
    EXPECT_EQ(modrm.block.opcode_cell, 10);
    EXPECT_EQ(modrm.block.modrm_dest, 2);
    EXPECT_EQ(modrm.block.mode, 3);
    EXPECT_EQ(modrm.block.position_text, "11");

    // The label's fields stay texts, the location with its line end.
    const ProgramRecord label = ReadRecord("LABEL::255::loopstart::12\r\n");
    ASSERT_EQ(label.kind, RecordKind::Label) << label.problem;
    EXPECT_EQ(label.label.color, "255");
    EXPECT_EQ(label.label.text, "loopstart");
    EXPECT_EQ(label.label.location, "12\r\n");
    // Nothing holds a label to the grid: one past either end is read too.
    for (const char* line : {"LABEL::255::after::1400\r\n", "LABEL::255::before::-3\r\n"})
        EXPECT_EQ(ReadRecord(line).kind, RecordKind::Label) << line;
}

TEST(ProgramRecords, LineEndsFlagWordsAndTheFlagDecideTheForm)
{
    // A bare line feed, no line end, and a two-decimal number read alike.
    EXPECT_EQ(ReadRecord(kMov.substr(0, kMov.size() - 2) + "\n").kind, RecordKind::Block);
    EXPECT_EQ(ReadRecord(kMov.substr(0, kMov.size() - 2)).kind, RecordKind::Block);
    EXPECT_DOUBLE_EQ(ReadRecord(MovWith(12, "1.01")).block.value, 1.01);
    EXPECT_TRUE(ReadRecord(MovWith(6, "true")).block.creates_modrm);
    EXPECT_FALSE(ReadRecord(MovWith(6, "0")).block.creates_modrm);
    // Field 13 decides the form: 18 fields that say "plain" make a plain block.
    const ProgramRecord plain = ReadRecord(MovWith(13, "0::1::2::3::4"));
    ASSERT_EQ(plain.kind, RecordKind::Block);
    EXPECT_FALSE(plain.block.is_modrm);
    // Distance 0 names no opcode block.
    std::string noOpcode = kModrm;
    noOpcode.replace(noOpcode.find("::1::1::2::3"), 12, "::0::1::2::3");
    const ProgramRecord alone = ReadRecord(noOpcode);
    ASSERT_EQ(alone.kind, RecordKind::Block) << alone.problem;
    EXPECT_EQ(alone.block.opcode_cell, -1);
}

TEST(ProgramRecords, OtherTagsAndEmptyLinesAreSkippedWithoutAWord)
{
    for (const char* line : {"", "\r\n", "\n", "NOTE::anything::at all\r\n", "block::MOV\r\n"})
        EXPECT_EQ(ReadRecord(line).kind, RecordKind::Other) << line;
}

TEST(ProgramRecords, DamagedRecordsComeBackMalformedWithAReason)
{
    std::string modrmShort = kModrm.substr(0, kModrm.find("::1::1::2::3")) + "::1\r\n";
    std::string farDistance = kModrm;
    farDistance.replace(farDistance.find("::11::"), 6, "::1::");
    farDistance.replace(farDistance.find("::1::1::2::3"), 12, "::20::1::2::3");
    std::string aboveDistance = kModrm;
    aboveDistance.replace(aboveDistance.find("::1::1::2::3"), 12, "::-3::1::2::3");
    const struct {
        const char* name;
        std::string line;
    } kCases[] = {
        {"short record", kMov.substr(0, kMov.find("::139"))},
        {"tag alone", "BLOCK\r\n"},
        {"abc colour", MovWith(1, "abc")},
        {"empty width", MovWith(5, "")},
        {"abc value", MovWith(12, "abc")},
        {"cell 5000", MovWith(7, "5000")},
        {"cell -1", MovWith(7, "-1")},
        {"cell 1400", MovWith(7, "1400")},
        {"cell as text", MovWith(7, "ten")},
        {"bad bool is_modrm", MovWith(13, "maybe")},
        {"bad bool creates_modrm", MovWith(6, "yes")},
        {"ModR/M form with 15 fields", modrmShort},
        {"distance 20 from cell 1", farDistance},
        {"distance pointing up", aboveDistance},
        {"label with two fields", "LABEL::255::loop\r\n"},
        {"label colour abc", "LABEL::abc::loop::12\r\n"},
        {"label location abc", "LABEL::255::loop::abc\r\n"},
    };
    for (const auto& c : kCases) {
        const ProgramRecord record = ReadRecord(c.line);
        EXPECT_EQ(record.kind, RecordKind::Malformed) << c.name;
        EXPECT_FALSE(record.problem.empty()) << c.name;
    }
    // A smaller grid moves the limit.
    EXPECT_EQ(ReadRecord(kMov, 10).kind, RecordKind::Malformed);
    EXPECT_EQ(ReadRecord(kMov, 11).kind, RecordKind::Block);
}

TEST(ProgramRecords, SplittingKeepsEmptyFields)
{
    const std::vector<std::string_view> pieces = SplitFields("A::::B:::C::");
    const std::vector<std::string_view> expected = {"A", "", "B", ":C", ""};
    EXPECT_EQ(pieces, expected);
}

TEST(ProgramRecords, NamesThatWouldLeaveTheFolderAreRefused)
{
    const struct {
        std::string name;
        bool acceptable;
    } kCases[] = {
        {"myprogram", true},
        {"my program 2", true},
        {"a.b", true},
        {"", true},
        {"c:prog", true},
        {std::string(300, 'x'), true},
        {"a/b", false},
        {"a\\b", false},
        {"..", false},
        {"up..x", false},
        {"tab\there", false},
        {"line\nfeed", false},
        {"del\x7F", false},
    };
    for (const auto& c : kCases) EXPECT_EQ(NameAcceptable(c.name), c.acceptable) << c.name;
}

}  // namespace program_records_test
