// The macro-file reader on texts: a well-formed file read back field by
// field, and the malformed files it must refuse before anything is built.
#include <gtest/gtest.h>

#include <string>

#include "game/os/macro_file.h"

namespace macro_file_test {

using namespace game::macro;

constexpr const char* kPlain =
    "BLOCK::imm::8421504::4210752::05::A 8-bit (1-byte) immediate value.::1::0::0::"
    "8-bit immediate::5::1::0::5::0";
constexpr const char* kModrm =
    "BLOCK::r::4210752::16711680::{varying}::Specifies::2::0::1::ModR/M::::1::0::0::1::5::"
    "3::1::3";

TEST(MacroFile, ReadsNameLengthAndEveryAddressLine)
{
    const std::string text = std::string("loop\r\n3 \r\n") + kPlain + "\r\nempty\r\n" + kModrm + "\nLABEL::1::x::2\r\n";
    File file;
    std::string error;
    ASSERT_TRUE(Macro_Read(text, &file, &error)) << error;
    EXPECT_EQ(file.name, "loop");
    EXPECT_EQ(file.length, 3);
    ASSERT_EQ(file.lines.size(), 4u);
    EXPECT_EQ(file.lines[0].kind, Line::BLOCK);
    EXPECT_EQ(file.lines[1].kind, Line::EMPTY);
    EXPECT_EQ(file.lines[2].kind, Line::BLOCK);
    EXPECT_EQ(file.lines[3].kind, Line::SKIPPED);  // no other record kind counts, whole or not

    const game::program_records::BlockRecord& plain = file.lines[0].block;
    EXPECT_EQ(plain.instruction_name, "imm");
    EXPECT_EQ(plain.main_color, 8421504);
    EXPECT_EQ(plain.opcode, "05");
    EXPECT_EQ(plain.purpose, "A 8-bit (1-byte) immediate value.");
    EXPECT_EQ(plain.ram_position, 0);
    EXPECT_EQ(plain.longname, "8-bit immediate");
    EXPECT_EQ(plain.subtitle, "5");
    EXPECT_EQ(plain.value, 5);
    EXPECT_FALSE(plain.is_modrm);

    const game::program_records::BlockRecord& modrm = file.lines[2].block;
    EXPECT_TRUE(modrm.is_modrm);
    EXPECT_TRUE(!modrm.creates_modrm);
    EXPECT_EQ(modrm.subtitle, "");  // an empty field still counts
    EXPECT_EQ(modrm.ram_position, 1);
    EXPECT_EQ(modrm.modrm_source, 3);
    EXPECT_EQ(modrm.modrm_dest, 1);
    EXPECT_EQ(modrm.mode, 3);
}

TEST(MacroFile, TrailingLinesAndLengthAreNotCompared)
{
    File file;
    std::string error;
    ASSERT_TRUE(Macro_Read("m\r\n0 \r\n", &file, &error)) << error;
    EXPECT_EQ(file.length, 0);
    EXPECT_TRUE(file.lines.empty());
    ASSERT_TRUE(Macro_Read("m\n5\nempty", &file, &error)) << error;
    EXPECT_EQ(file.length, 5);
    ASSERT_EQ(file.lines.size(), 1u);
    EXPECT_EQ(file.lines[0].kind, Line::EMPTY);
    // A reversed range's header alone, and a fractional range's length.
    ASSERT_TRUE(Macro_Read("m\r\n-1 \r\n", &file, &error)) << error;
    EXPECT_EQ(file.length, -1);
    ASSERT_TRUE(Macro_Read("m\r\n2.50 \r\nempty\r\n", &file, &error)) << error;
    EXPECT_EQ(file.length, 2.5);
    // Every address line is read to the end of the file, more of them than
    // memory has cells too.
    std::string longer = "m\r\n3 \r\n";
    for (int i = 0; i < kCells + 100; ++i) longer += "empty\r\n";
    ASSERT_TRUE(Macro_Read(longer + kPlain + "\r\n", &file, &error)) << error;
    ASSERT_EQ(file.lines.size(), static_cast<size_t>(kCells) + 101);
    EXPECT_EQ(file.lines.back().kind, Line::BLOCK);
    // A position counts from the first address and stands as it reads: a
    // fractional first address leaves one below 0; where the block lands is
    // the expansion's to judge.
    for (const char* position : {"-0.50", "1400", "-3"}) {
        const std::string text =
            std::string("m\r\n0 \r\nBLOCK::imm::1::2::05::p::1::0::") + position + "::l::s::1::0::5::0\r\n";
        ASSERT_TRUE(Macro_Read(text, &file, &error)) << position << ": " << error;
        ASSERT_EQ(file.lines.size(), 1u);
        EXPECT_EQ(file.lines[0].block.ram_position, std::stod(position)) << position;
    }
}

TEST(MacroFile, MalformedFilesAreRefusedWithAReason)
{
    const std::string plain(kPlain);
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"nothing", ""},
        {"no length line", "m\r\n"},
        {"length not a number", "m\r\nabc\r\nempty\r\n"},
        {"huge length", "m\r\n1e9 \r\nempty\r\n"},
        {"length past memory", "m\r\n1400 \r\n"},
        {"too few fields", "m\r\n0 \r\nBLOCK::imm::1::2\r\n"},
        {"no boolean in field 13", "m\r\n0 \r\n" + plain.substr(0, plain.rfind("::")) + "::maybe\r\n"},
        {"ModR/M form cut short", "m\r\n0 \r\nBLOCK::r::1::2::{varying}::p::2::0::1::M::::1::0::0::1::1\r\n"},
        {"colour not a number", "m\r\n0 \r\nBLOCK::imm::red::2::05::p::1::0::0::l::s::1::0::5::0\r\n"},
        {"position not a number", "m\r\n0 \r\nBLOCK::imm::1::2::05::p::1::0::x::l::s::1::0::5::0\r\n"},
        {"huge occupancy", "m\r\n0 \r\nBLOCK::imm::1::2::05::p::1::0::0::l::s::1e9::0::5::0\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        File file;
        std::string error;
        EXPECT_FALSE(Macro_Read(c.text, &file, &error));
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace macro_file_test
