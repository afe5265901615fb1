// The in-memory console the error path builds its long messages in.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "runner/core/console.h"

namespace console_test {

// The limit applies to one Output call and not to the whole text, so "tail" still follows the cut
// piece: three a's from position 16380, then the new text.
TEST(ErrStreamConsole, SinglePiecesAreCutTo16383Characters)
{
    TErrStreamConsole console;
    const std::string longPiece(20000, 'a');
    console.Output("%s", longPiece.c_str());
    EXPECT_EQ(std::strlen(console.Text()), 16383u);
    console.Output("%s", "tail");
    EXPECT_EQ(std::string(console.Text()).substr(16380), "aaatail");
}

TEST(ErrStreamConsole, GrowsPastItsFirstCapacityAndKeepsEverything)
{
    TErrStreamConsole console;
    std::string expected;
    // Seven pieces, a to g. Six take 96000 characters and fit the first capacity of 102400; the
    // seventh would bring 112000 and forces the growth.
    for (char c = 'a'; c < 'h'; ++c) {
        const std::string piece(16000, c);
        console.Output("%s", piece.c_str());
        expected += piece;
    }
    EXPECT_EQ(console.Text(), expected);
    // The seventh piece did not fit: capacity + 1024 + its length.
    EXPECT_EQ(console.Capacity(), 102400 + 1024 + 16000);
}

// After Empty, new text starts at the beginning instead of following the old.
TEST(ErrStreamConsole, EmptiedByItsOwnerStartsOver)
{
    TErrStreamConsole console;
    console.Output("%s|%d\n", "first", 1);
    EXPECT_STREQ(console.Text(), "first|1\n");
    console.Empty();
    console.Output("second");
    EXPECT_STREQ(console.Text(), "second");
}

}  // namespace console_test
