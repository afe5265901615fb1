/*
 * Runs the text-file built-ins by name, as game code would, and checks what they return, what they
 * report and what reaches the disk. An open call hands out a numbered slot that the read, write
 * and close calls take. Written text stays in memory until the close or the shutdown saves it, so
 * the tests look at the disk both before and after that point.
 */
#include <gtest/gtest.h>

#include <string>

#include "runner/storage/file_builtins.h"
#include "runner/storage/load_save.h"
#include "tests/storage/file_builtins_support.h"

namespace text_files_test {

class TextFiles : public test_support::FileBuiltinTest {};

TEST_F(TextFiles, ReadStringReadlnAndEofStepThroughLines)
{
    PutSave("lines.txt", "a b\r\nc");
    const double id = Num("file_text_open_read", {S("lines.txt")});
    ASSERT_GE(id, 1);
    EXPECT_EQ(Str("file_text_read_string", {id}), "a b");
    EXPECT_EQ(Num("file_text_eoln", {id}), 1);
    // Returns what is left of the line with its ending and moves to the next line. The last line,
    // "c", has no ending, so there the same call gives an empty text.
    EXPECT_EQ(Str("file_text_readln", {id}), "\r\n");
    EXPECT_EQ(Num("file_text_eof", {id}), 0);
    EXPECT_EQ(Str("file_text_read_string", {id}), "c");
    EXPECT_EQ(Str("file_text_readln", {id}), "");
    EXPECT_EQ(Num("file_text_eof", {id}), 1);
    Call("file_text_close", {id});

    // A byte-order mark is passed over; read_real leaves the rest of the line.
    PutGame("numbers.txt", "\xEF\xBB\xBF  12.5e1xyz\nnone\n");
    const double numbers = Num("file_text_open_read", {S("numbers.txt")});
    ASSERT_GE(numbers, 1);
    // Leading blanks are skipped and reading stops at the first character that cannot belong to
    // the number: "12.5e1" is 125 and "xyz" stays.
    EXPECT_EQ(Num("file_text_read_real", {numbers}), 125);
    EXPECT_EQ(Str("file_text_read_string", {numbers}), "xyz");
    Str("file_text_readln", {numbers});
    // Without a number the result is 0 and nothing is consumed, as the next read still finds
    // "none".
    EXPECT_EQ(Num("file_text_read_real", {numbers}), 0);
    EXPECT_EQ(Str("file_text_read_string", {numbers}), "none");
    Call("file_text_close", {numbers});

    const double text = Num("file_text_open_from_string", {S("\xEF\xBB\xBFkeep")});
    EXPECT_EQ(Str("file_text_read_string", {text}), "\xEF\xBB\xBFkeep");  // not a file: nothing skipped
    Call("file_text_close", {text});

    EXPECT_EQ(Num("file_text_open_read", {S("missing.txt")}), -1);
    EXPECT_EQ(m_debug.text, "ERROR!!! :: Failed to open file: missing.txt\n");
    // A number is not accepted as the text to open.
    EXPECT_EQ(Num("file_text_open_from_string", {1.0}), -1);
}

TEST_F(TextFiles, WritesReachTheDiskAtTheCloseWithCrLf)
{
    const double id = Num("file_text_open_write", {S("myprograms\\t.cvlp")});
    ASSERT_GE(id, 1);
    EXPECT_TRUE(std::filesystem::is_directory(Root() + "myprograms"));
    // A lone "\n" becomes "\r\n" while an existing "\r\n" is not doubled, so this gives
    // "x\r\ny\r\n"; the writeln then adds the empty line.
    Call("file_text_write_string", {id, S("x\ny\r\n")});
    Call("file_text_writeln", {id});
    Call("file_text_write_real", {id, 3.0});
    // Reals are written with six significant digits and a space after them: 1234567 becomes
    // "1.23457e+06 ". The number passed to write_string gets no space.
    Call("file_text_write_real", {id, 1234567.0});
    Call("file_text_write_string", {id, 7.0});
    EXPECT_FALSE(InSave("myprograms/t.cvlp"));
    Call("file_text_close", {id});
    EXPECT_EQ(SaveText("myprograms/t.cvlp"), "x\r\ny\r\n\r\n3 1.23457e+06 7");

    const double append = Num("file_text_open_append", {S("myprograms/t.cvlp")});
    Call("file_text_write_string", {append, S("!")});
    Call("file_text_close", {append});
    EXPECT_EQ(SaveText("myprograms/t.cvlp"), "x\r\ny\r\n\r\n3 1.23457e+06 7!");

    // Appending to a file beside the game starts from a copy of it.
    PutGame("log.txt", "old\r\n");
    const double log = Num("file_text_open_append", {S("log.txt")});
    Call("file_text_writeln", {log});
    Call("file_text_close", {log});
    EXPECT_EQ(SaveText("log.txt"), "old\r\n\r\n");
    // The append went to the copy in the save area; the game's own file is unchanged.
    EXPECT_EQ(test_support::ReadFile(Base() + "/game/log.txt"), "old\r\n");
}

TEST_F(TextFiles, SlotsAndMisuse)
{
    std::vector<double> ids;
    // Fills all the slots, numbered 1 to 31, with f0 to f30; the next open raises an error instead
    // of returning -1.
    for (int i = 0; i < 31; ++i) ids.push_back(Num("file_text_open_write", {S("f" + std::to_string(i))}));
    EXPECT_EQ(ids.front(), 1);
    EXPECT_EQ(ids.back(), 31);
    std::string error;
    Call("file_text_open_write", {S("one-more")}, &error);
    EXPECT_EQ(error, "Cannot open another file (maximum exceeded).");
    Call("file_text_close", {5.0});
    EXPECT_EQ(Num("file_text_open_read", {S("f0")}), -1);  // not on disk until closed
    // Slot 5 was the one free slot, and the failed open just before did not keep it.
    EXPECT_EQ(Num("file_text_open_from_string", {S("x")}), 5);

    // Slot 1 is open for writing and slot 5 for reading, so the opposite use is an error. 0 and 32
    // lie just outside the slot range.
    EXPECT_EQ(ErrorOf("file_text_read_string", {1.0}), "File is not opened for reading.");
    EXPECT_EQ(ErrorOf("file_text_write_string", {5.0, S("x")}), "File not opened for writing.");
    EXPECT_EQ(ErrorOf("file_text_eof", {0.0}), "File is not opened for reading.");
    EXPECT_EQ(ErrorOf("file_text_close", {32.0}), "Trying to close text file that has not been opened.");
    Call("file_text_close", {5.0});
    EXPECT_EQ(ErrorOf("file_text_close", {5.0}), "");  // a free slot closes quietly

    // Files still open at shutdown are saved.
    Call("file_text_write_string", {1.0, S("kept")});
    LoadSave_CloseTextFiles();
    EXPECT_EQ(SaveText("f0"), "kept");
    EXPECT_EQ(SaveText("f30"), "");
}

TEST_F(TextFiles, ARefusedNameOpensAndWritesNothing)
{
    const double id = Num("file_text_open_write", {S("/etc/corvellan-refused")});
    // The open still hands out a slot, so the game's later writes and close raise no error. The
    // refusal is already reported here, before anything is written.
    EXPECT_GE(id, 1);
    EXPECT_NE(m_debug.text.find("Error! not allowing file operation with filename"), std::string::npos);
    Call("file_text_write_string", {id, S("x")});
    Call("file_text_close", {id});
    EXPECT_FALSE(std::filesystem::exists("/etc/corvellan-refused"));
}

}  // namespace text_files_test
