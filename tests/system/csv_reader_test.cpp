// The text side of load_csv: lines, fields and quotes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runner/system/csv_reader.h"

namespace csv_reader_test {

using Rows = std::vector<std::vector<std::string>>;

// The length is passed along with the pointer, so it is the parser and not the string class that
// decides where the text ends.
CsvTable Parse(const std::string& text) { return Support_ParseCSV(text.data(), text.size()); }

TEST(CsvReader, LinesFieldsAndQuotes)
{
    const struct {
        const char* name;
        std::string text;
        int32_t width;
        Rows rows;
    } cases[] = {
        {"two CR LF pairs make one line end", "a,b\r\n\r\nc,d", 2, {{"a", "b"}, {"c", "d"}}},
        {"line ends at the start count for nothing", "\n\r\na,b\n", 2, {{"a", "b"}}},
        {"a quoted comma, doubled quote and line break stay in the field",
         "a,\"b,c\"\r\n\"x\"\"\r\ny\",z",
         2,
         {{"a", "b,c"}, {"x\"\r\ny", "z"}}},
        {"more fields than the first line are dropped, fewer stay short",
         "a,b\nc,d,e\nf",
         2,
         {{"a", "b"}, {"c", "d"}, {"f"}}},
        {"numbers stay text; empty fields are kept", "1,,2.5\n", 3, {{"1", "", "2.5"}}},
        {"quotes mid-field open a quoted part", "ab\"c,d\"e,f", 2, {{"abc,de", "f"}}},
        {"an unclosed quote runs to the end", "a,\"b\nc", 2, {{"a", "b\nc"}}},
        {"empty text has no lines", "", 0, {}},
        {"only line ends", "\r\n\n\r", 0, {}},
    };
    for (const auto& c : cases) {
        const CsvTable table = Parse(c.text);
        // Width is taken from the first line, so a row may hold fewer fields than width: with the
        // third line `f`, width is 2 but that row has one entry. Code that indexes a row has to
        // check the row's own size.
        EXPECT_EQ(table.width, c.width) << c.name;
        EXPECT_EQ(table.height, static_cast<int32_t>(c.rows.size())) << c.name;
        EXPECT_EQ(table.rows, c.rows) << c.name;
    }
}

TEST(CsvReader, TextEndsAtAZeroByte)
{
    const char text[] = "a,b\0c,d";
    // sizeof counts the literal's own terminator too, so one is taken off: the parser gets 7
    // characters, and the fourth is the zero byte.
    const CsvTable table = Support_ParseCSV(text, sizeof text - 1);
    EXPECT_EQ(table.rows, (Rows{{"a", "b"}}));
    EXPECT_EQ(Support_ParseCSV(text + 3, 4).height, 0);  // starts with the zero byte
    // A null text gives an empty table even though the length claims 4 bytes.
    EXPECT_EQ(Support_ParseCSV(nullptr, 4).height, 0);
}

}  // namespace csv_reader_test
