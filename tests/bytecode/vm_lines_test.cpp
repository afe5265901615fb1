// Line tables, "#line" directives, and the code listing with its way back
// through the assembler.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "runner/bytecode/vm_buffer.h"
#include "runner/bytecode/vm_lines.h"
#include "runner/bytecode/vm_listing.h"
#include "runner/core/memory/memory_manager.h"
#include "tests/bytecode/vm_test_support.h"
#include "tests/support/capturing_console.h"
#include "tests/support/runner_fixture.h"

namespace vm_lines_test {

using vm_test_support::TestUnit;

// Checks the way from a code offset back to source: a lookup in the pair table yields a pair,
// whose character offset then gives a line number, a file name and the text of that line. Most of
// these tests build the pair by hand, so the text side is checked apart from the lookup. The
// listing tests run a unit from assembly text to words, to a printed listing and through the
// assembler again, where words and strings must come out unchanged.
class Lines : public test_support::RunnerTest {};

TEST_F(Lines, OffsetsBeforeTheFirstPairHaveNoLine)
{
    // Flat pairs of code offset and character offset, in ascending code order. The lookup takes
    // the last pair that starts at or before the wanted offset: 39 still belongs to 16, and 400 to
    // 40, as the last pair has no upper end.
    int32_t pairs[] = {8, 0, 16, 5, 40, 9};
    VMBuffer table(reinterpret_cast<uint8_t*>(pairs), sizeof pairs);
    const struct {
        int32_t offset;
        int32_t pairCodeOffset;  // -1: none
    } cases[] = {{0, -1}, {4, -1}, {8, 8}, {12, 8}, {16, 16}, {39, 16}, {400, 40}};
    for (const auto& c : cases) {
        const LinePair* pair = DebugInfo_FindEntry(&table, c.offset);
        EXPECT_EQ(pair != nullptr ? LinePair_CodeOffset(pair) : -1, c.pairCodeOffset) << c.offset;
    }
    EXPECT_EQ(DebugInfo_FindEntry(nullptr, 8), nullptr);
    // The file name result is optional: a caller that wants just the number passes null.
    EXPECT_EQ(DebugInfo_LineForOffset(nullptr, "x", nullptr), -1);
    EXPECT_STREQ(DebugInfo_SourceLineText(nullptr, "x"), "<unknown source line>");
}

TEST_F(Lines, DirectivesRenumberTheLinesAfterThem)
{
    static const char oneLine[] = "var a = 1; var b = 2;";
    // The directive's own line already counts as 40, so "third é" is 41. "fourth" starts at
    // character 33 but at byte 34; counting bytes would leave offset 33 on the newline before it
    // and give 41 instead of 42.
    static const char directive[] = "first\n#line other.gml 40\nthird é\nfourth";
    const struct {
        const char* source;
        int32_t charOffset;
        int32_t line;
        const char* file;
        const char* text;
    } cases[] = {
        {oneLine, 0, 1, "", oneLine},
        {oneLine, 15, 1, "", oneLine},
        {directive, 2, 1, "", "first"},
        {directive, 8, 40, "other.gml", "#line other.gml 40"},
        {directive, 28, 41, "other.gml", "third é"},
        // Offsets count characters: the two-byte é is one.
        {directive, 33, 42, "other.gml", "fourth"},
    };
    for (const auto& c : cases) {
        const LinePair pair{0, c.charOffset};
        char* file = nullptr;
        EXPECT_EQ(DebugInfo_LineForOffset(&pair, c.source, &file), c.line) << c.charOffset;
        EXPECT_EQ(file != nullptr ? std::string(file) : std::string(), c.file);
        // The caller owns the file name and must free it, unlike the line text below.
        MM_Free(file);
        EXPECT_STREQ(DebugInfo_SourceLineText(&pair, c.source), c.text);
    }
}

TEST_F(Lines, ALongLineIsCutAt255Bytes)
{
    const std::string source = "a\n" + std::string(300, 'x');
    const LinePair pair{0, 5};
    EXPECT_EQ(std::string(DebugInfo_SourceLineText(&pair, source.c_str())), std::string(255, 'x'));
}

TEST_F(Lines, APairBeyondTheTextShowsItsLastLine)
{
    // A final newline does not open another, empty line: in "a\nb\n" both offset 3, the newline
    // itself, and offset 10, past the end, show "b".
    const struct {
        const char* source;
        int32_t charOffset;
        const char* text;
    } cases[] = {{"a\nb\n", 10, "b"}, {"a\nb\n", 3, "b"}, {"a\nb", 10, "b"}, {"\n", 5, ""}, {"", 5, ""}};
    for (const auto& c : cases) {
        const LinePair pair{0, c.charOffset};
        EXPECT_STREQ(DebugInfo_SourceLineText(&pair, c.source), c.text) << c.charOffset;
    }
}

// The listing of a hand-assembled unit; [ADDR] stands for each word's address.
const char* const kUnit = R"(push.d 2.5
push.i.e 7
conv.i.d
add.d.d
push.s "hi"
set.s.s mode=3
bf 0x38
push.l.v 3
push.f 1.5
popz.v
pushv.v imm=-1
b 0x04
chkindex
exit.i
)";

// Bytes print in memory order, low byte first. Branches store a distance in words: bf at 0x24 to
// 0x38 is 20 bytes, hence 5, and b at 0x40 to 0x04 is -15, hence 7ffff1 in the low 23 bits.
const char* const kGolden =
    "[ADDR] 00000000 : 000000c00000000000000440 push.d    2.500000\n"
    "[ADDR] 0000000c : 07000f84                 push.i.e  7\n"
    "[ADDR] 00000010 : 00000207                 conv.i.d  \n"
    "[ADDR] 00000014 : 0000000c                 add.d.d   \n"
    "[ADDR] 00000018 : 000006c000000000         push.s    \"hi\"\n"
    "[ADDR] 00000020 : 00036615                 set.s.s   \n"
    "[ADDR] 00000024 : 050000b8                 bf        0x00000038\n"
    "[ADDR] 00000028 : 000005c103000000         push.l.v  $unknown$\n"
    "[ADDR] 00000030 : 000001c00000c03f         push.f    1.500000\n"
    "[ADDR] 00000038 : 0000059e                 popz.v    \n"
    "[ADDR] 0000003c : ffff0580                 pushv.v   \n"
    "[ADDR] 00000040 : f1ff7fb6                 b         0x00000004\n"
    "[ADDR] 00000044 : ffff0fff                 chkindex  -1\n"
    "[ADDR] 00000048 : 0000029d                 exit.i    \n";

TEST_F(Lines, TheListingMatchesItsGoldenTextAndAssemblesBack)
{
    TestUnit unit(kUnit);
    test_support::CapturingConsole console;
    VM_DisassembleUnit("unit", unit.buffer.get(), &console);
    // Each line's address column holds the word's address in this process.
    std::string expected = kGolden;
    // The offset is read before the replacement, which is longer than the marker and would shift
    // the digits. It holds no "[ADDR]" itself, so the next search moves on to the following line.
    for (size_t at = 0, offset = 0; (at = expected.find("[ADDR]", at)) != std::string::npos;) {
        offset = std::stoul(expected.substr(at + 7, 8), nullptr, 16);
        char address[16];
        std::snprintf(address, sizeof address, "[%08x]",
                      static_cast<uint32_t>(reinterpret_cast<uintptr_t>(unit.buffer->m_pCode + offset)));
        expected.replace(at, 6, address);
    }
    EXPECT_EQ(console.text, expected);

    AssembledUnit again;
    std::string error;
    ASSERT_TRUE(VM_Assemble(console.text, &again, &error)) << error;
    // The text column drops some operands, such as the mode=3 of set.s.s, so equal words show that
    // the hex column is read back.
    EXPECT_EQ(again.words, unit.assembled.words);
    // The hex column holds just an index for "hi", so the string itself has to come from the
    // quoted text.
    EXPECT_EQ(again.strings, unit.assembled.strings);
}

TEST_F(Lines, TheAssemblerNamesTheLineItCannotRead)
{
    AssembledUnit unit;
    std::string error;
    // The valid first line shows that lines are counted from 1.
    EXPECT_FALSE(VM_Assemble("push.i 1\nfrobnicate.i\n", &unit, &error));
    EXPECT_EQ(error, "line 2: unknown mnemonic frobnicate.i");
}

}  // namespace vm_lines_test
