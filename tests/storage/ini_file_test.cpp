#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/storage/ini_file.h"

namespace {

struct Lookup {
    const char* section;
    const char* key;
    const char* value;  // null: absent
};

struct IniCase {
    const char* text;
    std::vector<Lookup> lookups;
};

TEST(IniFile, ReadsSectionsKeysAndValues)
{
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
    };
    for (const IniCase& c : cases) {
        const IniFile document = IniFile::FromText(c.text);
        for (const Lookup& lookup : c.lookups) {
            const char* value = document.ReadKey(lookup.section, lookup.key);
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
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "beta", "zeta"}));
}

TEST(IniFile, AMissingFileIsAnEmptyDocument)
{
    const IniFile document = IniFile::FromPath("/nonexistent/options.ini");
    EXPECT_TRUE(document.Sections().empty());
}

}  // namespace
