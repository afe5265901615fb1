/*
 * Checks the INI document by itself and then through the script built-ins that work on it. The
 * first tests parse text and look up keys, next the document is changed and written back out, and
 * the last test opens, edits and closes files in the save area and the game folder. The built-ins
 * share one current document, so their calls depend on order: opening comes first, edits stay in
 * memory, and closing, a flush or opening another document brings them to disk.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/storage/ini_file.h"
#include "tests/storage/file_builtins_support.h"

namespace ini_file_test {

struct Lookup {
    const char* section;
    const char* key;
    const char* value;  // null: absent
};

// The text is a std::string rather than a C string because one case has a zero byte inside it.
struct IniCase {
    std::string text;
    std::vector<Lookup> lookups;
};

TEST(IniFile, ReadsSectionsKeysAndValues)
{
    // Where a key repeats, the first value wins, even when the section header is repeated too.
    // Names are case sensitive. An unquoted value loses its trailing spaces and ends at a comment
    // sign, while a quoted one keeps both. The text with the zero byte is given as 17 characters,
    // so the [t] section behind that byte is really passed in, and the lookup shows that reading
    // stops before it.
    const IniCase cases[] = {
        {"[s]\nk = v  \n", {{"s", "k", "v"}}},
        {"\xEF\xBB\xBF[s]\r\nk=v\r\n", {{"s", "k", "v"}}},
        {"[s]\nq=\" a # b \"\nu=a ; comment\n", {{"s", "q", " a # b "}, {"s", "u", "a"}}},
        {"[s]\nq='x' trailing\nr=\"open\n", {{"s", "q", "x"}, {"s", "r", "open"}}},
        // A key whose value is not on its line is dropped.
        {"[s]\nempty =\nnext=1\n", {{"s", "empty", nullptr}, {"s", "next", "1"}}},
        {"[s]\nk=1\nk=2\n[s]\nk=3\n", {{"s", "k", "1"}}},
        {"outside=1\n[s]\nk=v\n", {{"s", "outside", nullptr}, {"s", "k", "v"}}},
        {"# note\n; note\n[S]\nK=v # c\n", {{"S", "K", "v"}, {"s", "k", nullptr}}},
        {"[a]\nx=1\n[b]\nx=2\n", {{"a", "x", "1"}, {"b", "x", "2"}}},
        {"[unterminated\nk=v\n", {{"unterminated", "k", nullptr}}},
        {"", {{"s", "k", nullptr}}},
        {std::string("[s]\nk=v\n\0[t]\nx=1\n", 17), {{"s", "k", "v"}, {"t", "x", nullptr}}},
        // A comment line ending in LF alone: the next key keeps its first character.
        {"[s]\n; c\nkey=v\n", {{"s", "key", "v"}}},
    };
    for (const IniCase& c : cases) {
        const IniFile document = IniFile::FromText(c.text);
        for (const Lookup& lookup : c.lookups) {
            const char* value = document.ReadKey(lookup.section, lookup.key);
            // An absent key gives a null pointer, which is different from an empty value. Where
            // text is expected, EXPECT_STREQ compares the characters; EXPECT_EQ would compare
            // addresses.
            if (lookup.value == nullptr)
                EXPECT_EQ(value, nullptr) << c.text << " [" << lookup.section << "] " << lookup.key;
            else
                EXPECT_STREQ(value, lookup.value) << c.text << " [" << lookup.section << "] " << lookup.key;
        }
    }
}

TEST(IniFile, SectionsComeInSortedOrder)
{
    const IniFile document = IniFile::FromText("[zeta]\na=1\n[Alpha]\nb=2\n[beta]\nc=3\n");
    std::vector<std::string> names;
    for (const auto& section : document.Sections()) names.push_back(section.first);
    // Iterating gives sorted names although the text starts with zeta. Writing goes by first
    // appearance instead, as the write test shows.
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "beta", "zeta"}));
}

TEST(IniFile, AMissingFileIsAnEmptyDocument)
{
    const IniFile document = IniFile::FromPath("/nonexistent/options.ini");
    EXPECT_TRUE(document.Sections().empty());
}

}  // namespace ini_file_test

namespace ini_builtins_test {

TEST(IniFileWrite, OrderOfFirstAppearanceQuotedWithCrLf)
{
    IniFile document = IniFile::FromText("[b]\nz=1\ny = two words \n[a]\nk=v\nk=again\n[b]\nx=3\n");
    // A new key goes to the end of its section and a new section to the end of the document, while
    // a changed value stays where its key was.
    document.WriteKey("a", "new", "n");
    document.WriteKey("c", "first", "say \"hi\"");
    document.WriteKey("b", "z", "changed");
    EXPECT_TRUE(document.DeleteKey("b", "y"));
    EXPECT_FALSE(document.DeleteKey("b", "y"));
    // A null section name is refused, and the output below shows no trace of it.
    EXPECT_FALSE(document.WriteKey(nullptr, "k", "v"));
    // Keys under a repeated header join the section read first.
    EXPECT_EQ(document.Write(),
              "[b]\r\nz=\"changed\"\r\nx=\"3\"\r\n"
              "[a]\r\nk=\"v\"\r\nnew=\"n\"\r\n"
              "[c]\r\nfirst=\"say \"hi\"\"\r\n");
    // Removes x as well, which came from the second [b] header, since both were merged into one
    // section.
    document.DeleteSection("b");
    EXPECT_EQ(document.Write(), "[a]\r\nk=\"v\"\r\nnew=\"n\"\r\n[c]\r\nfirst=\"say \"hi\"\"\r\n");
}

class IniBuiltins : public test_support::FileBuiltinTest {};

TEST_F(IniBuiltins, OpenWriteCloseAndReadBack)
{
    // With no document open, reading, writing and deleting raise errors, but closing just gives an
    // empty string.
    EXPECT_EQ(ErrorOf("ini_read_string", {S("s"), S("k"), S("d")}), "Trying to read from undefined INI file");
    EXPECT_EQ(ErrorOf("ini_write_real", {S("s"), S("k"), 1.0}), "Trying to write to undefined INI file");
    EXPECT_EQ(ErrorOf("ini_section_delete", {S("s")}), "Trying to change undefined INI file");
    EXPECT_EQ(Str("ini_close", {}), "");

    PutGame("settings.ini", "[video]\nwidth=640\nname=abc\n");
    Call("ini_open", {S("settings.ini")});
    EXPECT_EQ(Num("ini_read_real", {S("video"), S("width"), 1.0}), 640);
    EXPECT_EQ(Num("ini_read_real", {S("video"), S("name"), 1.0}), 0);  // letters read as 0
    EXPECT_EQ(Num("ini_read_real", {S("video"), S("none"), 7.0}), 7);
    // The default may be a number even when a string is read; it comes back as text, with 5.0
    // turned into "5".
    EXPECT_EQ(Str("ini_read_string", {S("video"), S("none"), 5.0}), "5");
    EXPECT_EQ(Num("ini_key_exists", {S("video"), S("name")}), 1);
    EXPECT_EQ(Num("ini_section_exists", {S("audio")}), 0);
    Call("ini_write_real", {S("video"), S("scale"), 1.5});
    Call("ini_write_string", {S("audio"), S("on"), S("yes")});
    Call("ini_key_delete", {S("video"), S("name")});
    // The edits so far are in memory only; it is the close that creates the file.
    EXPECT_FALSE(InSave("settings.ini"));
    const std::string text = Str("ini_close", {});
    // A real is written with six decimals, so 1.5 becomes "1.500000". The width was not touched
    // but is quoted too, because the whole document is written anew.
    EXPECT_EQ(text, "[video]\r\nwidth=\"640\"\r\nscale=\"1.500000\"\r\n[audio]\r\non=\"yes\"\r\n");
    // Saved into the save area; the game's own file is left alone.
    EXPECT_EQ(SaveText("settings.ini"), text);
    EXPECT_EQ(test_support::ReadFile(Base() + "/game/settings.ini"), "[video]\nwidth=640\nname=abc\n");

    // The flush command saves at once and stores nothing.
    Call("ini_open", {S("sub/fresh.ini")});
    Call("ini_write_string", {S("s"), S("k"), S("v")});
    Call("ini_write_string", {S("SYSTEM_COMMAND"), S("INI_FILE_FLUSH"), S("NOW")});
    EXPECT_EQ(SaveText("sub/fresh.ini"), "[s]\r\nk=\"v\"\r\n");
    EXPECT_EQ(Num("ini_section_exists", {S("SYSTEM_COMMAND")}), 0);

    // Opening another document saves the changed one first; one from text is never saved.
    Call("ini_write_string", {S("s"), S("k2"), S("w")});
    Call("ini_open_from_string", {S("[t]\nq=1\n")});
    EXPECT_EQ(SaveText("sub/fresh.ini"), "[s]\r\nk=\"v\"\r\nk2=\"w\"\r\n");
    Call("ini_write_string", {S("t"), S("r"), S("2")});
    // Closing a document that came from text still returns its full content, so a script can keep
    // that itself.
    EXPECT_EQ(Str("ini_close", {}), "[t]\r\nq=\"1\"\r\nr=\"2\"\r\n");
}

}  // namespace ini_builtins_test
