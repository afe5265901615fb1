// The file pickers: zenity's arguments built from the filter, the default
// extension of a save, no picker without a display, and a real run of a
// stand-in zenity found on PATH.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runner/bindings/builtin_registry.h"
#include "runner/storage/save_path.h"
#include "runner/system/display_presence.h"
#include "runner/system/file_picker.h"
#include "tests/support/builtin_calls.h"
#include "tests/support/runner_fixture.h"
#include "tests/support/scratch_folder.h"

namespace file_picker_test {

// Calls the open and save dialogs both as game built-ins and directly, and compares the paths they
// give back. Most tests swap the process start for RecordRun, which files the arguments in s_runs
// and answers with s_answer, so a test sets s_answer before each call it expects to succeed. SetUp
// empties both, because they outlive a single test. The derived fixture takes the override away
// again and lets a shell script in a scratch folder be found through PATH.
std::vector<std::vector<std::string>> s_runs;
std::string s_answer;  // what the picker prints; empty: cancelled

// The null that ends argv is skipped, so recorded calls hold real arguments only. An empty
// s_answer returns false, which the pickers take as a cancel.
bool RecordRun(std::span<const char* const> argv, std::string* output)
{
    std::vector<std::string> call;
    for (const char* arg : argv)
        if (arg != nullptr) call.emplace_back(arg);
    s_runs.push_back(call);
    *output = s_answer;
    return !s_answer.empty();
}

class FilePicker : public test_support::RunnerTest, protected test_support::BuiltinCalls {
protected:
    static void SetUpTestSuite() { BuiltinRegistry_RegisterGroups(); }
    void SetUp() override
    {
        s_runs.clear();
        s_answer.clear();
        // Forces a display to be reported, so the tests also run on a machine that has none.
        System_SetDisplayOverride(1);
        FilePicker_SetRunOverride(RecordRun);
    }
    std::string Text(const char* name, std::vector<test_support::BuiltinArg> args)
    {
        qwl::Value value = Call(name, std::move(args));
        return RValue_Kind(value.get()) == VALUE_STRING ? value->str->Text() : "<not a string>";
    }
    static test_support::BuiltinArg Str(const char* text) { return qwl::Value(text); }
};

TEST_F(FilePicker, ThePickersArgumentsComeFromTheFilterNameFolderAndTitle)
{
    // The answer ends in a newline, as zenity prints it; the expected path has none, so the picker
    // must strip it.
    s_answer = "/home/p/notes.txt\n";
    EXPECT_EQ(Text("get_open_filename", {Str("Text files|*.txt; *.log|All|*.*"), Str("notes.txt")}),
              "/home/p/notes.txt");
    s_answer = "/home/p/out.txt\n";
    // An empty filter name falls back to its pattern, giving "*.txt | *.txt", and "Lonely" is
    // dropped because no pattern follows it. Folder and name are joined with a slash: /home/p/out.
    EXPECT_EQ(Text("get_save_filename_ext", {Str("|*.txt|Lonely"), Str("out"), Str("/home/p"), Str("Save; it")}),
              "/home/p/out.txt");
    s_answer = "/home/p/any\n";
    // Empty filter, name and title add no argument at all, and a folder that already ends in a
    // slash does not get a second one.
    EXPECT_EQ(Text("get_open_filename_ext", {Str(""), Str(""), Str("/home/p/"), Str("")}), "/home/p/any");
    const std::vector<std::vector<std::string>> expected = {
        {"zenity", "--file-selection", "--filename=notes.txt", "--file-filter=Text files | *.txt *.log",
         "--file-filter=All | *.*"},
        {"zenity", "--file-selection", "--save", "--confirm-overwrite", "--title=Save; it", "--filename=/home/p/out",
         "--file-filter=*.txt | *.txt"},
        {"zenity", "--file-selection", "--filename=/home/p/"},
    };
    EXPECT_EQ(s_runs, expected);

    // An opened file may be read, a saved one written; nothing else is granted.
    EXPECT_TRUE(PathList_Matches(PathList::Read, "/home/p/notes.txt"));
    EXPECT_FALSE(PathList_Matches(PathList::Write, "/home/p/notes.txt"));
    EXPECT_TRUE(PathList_Matches(PathList::Write, "/home/p/out.txt"));
}

TEST_F(FilePicker, ASaveWithoutExtensionTakesTheFirstPatterns)
{
    struct Case {
        const char* filter;
        const char* chosen;
        const char* result;
    };
    // The dot in "/d.v/pic" belongs to the folder, so the file still counts as having no extension
    // and gets .png, the first of its two patterns. "*.*" names no extension to add.
    const Case cases[] = {
        {"Text|*.txt|All|*.*", "/d/notes", "/d/notes.txt"},
        {"Text|*.txt", "/d/notes.md", "/d/notes.md"},
        {"Images|*.png;*.jpg", "/d.v/pic", "/d.v/pic.png"},
        {"All|*.*", "/d/x", "/d/x"},
        {"No patterns", "/d/x", "/d/x"},
    };
    for (const Case& c : cases) {
        s_answer = std::string(c.chosen) + "\n";
        EXPECT_STREQ(Dialog_GetSaveFileName(c.filter, "", nullptr, nullptr), c.result) << c.filter;
        // The open picker never adds one.
        EXPECT_STREQ(Dialog_GetOpenFileName(c.filter, "", nullptr, nullptr), c.chosen) << c.filter;
    }
}

TEST_F(FilePicker, CancelledOrWithoutADisplayThePathIsEmpty)
{
    EXPECT_EQ(Text("get_open_filename", {Str("Text|*.txt"), Str("a.txt")}), "");
    EXPECT_EQ(s_runs.size(), 1u);
    // The direct call reports a cancel as a null pointer, while the built-in above turns it into
    // an empty string.
    EXPECT_EQ(Dialog_GetSaveFileName(nullptr, nullptr, nullptr, nullptr), nullptr);

    s_runs.clear();
    // With an answer ready, a picker that did start would return this path, so the empty result
    // can only come from the missing display.
    s_answer = "/home/p/a.txt\n";
    System_SetDisplayOverride(0);
    EXPECT_EQ(Text("get_save_filename", {Str("Text|*.txt"), Str("a.txt")}), "");
    EXPECT_TRUE(s_runs.empty());
    EXPECT_FALSE(PathList_Matches(PathList::Write, "/home/p/a.txt"));
}

// A stand-in zenity that writes its arguments one a line and prints a path.
class FilePickerRun : public FilePicker {
protected:
    void SetUp() override
    {
        // The base must run first: it installs RecordRun, which the next line removes so that a
        // real process is started.
        FilePicker::SetUp();
        FilePicker_SetRunOverride(nullptr);
        const char* path = std::getenv("PATH");
        m_savedPath = path != nullptr ? path : "";
        // The scratch folder goes in front, so the script is found before any installed zenity.
        setenv("PATH", (m_bin.Path().string() + ":/usr/bin:/bin").c_str(), 1);
    }
    void TearDown() override { setenv("PATH", m_savedPath.c_str(), 1); }
    void WriteZenity(const std::string& body)
    {
        const std::string file = m_bin.File("zenity");
        // The temporary stream closes at the end of this statement, so the script is complete
        // before it is run. printf repeats its format for each argument, which keeps one with
        // spaces on a single line; body then decides the output and exit status.
        std::ofstream(file) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << m_bin.File("args.txt") << "'\n" << body;
        // A newly created file has no execute permission, and the script could not be started
        // without it.
        std::filesystem::permissions(file, std::filesystem::perms::owner_all);
    }
    std::string Args() const
    {
        std::stringstream text;
        text << std::ifstream(m_bin.File("args.txt")).rdbuf();
        return text.str();
    }
    ScratchFolder m_bin{"file-picker-bin"};
    std::string m_savedPath;
};

TEST_F(FilePickerRun, ZenityOnThePathIsStartedWithoutAShell)
{
    WriteZenity("echo '/tmp/picked file.txt'\n");
    // A shell would expand the title's $(...) and backticks; the recorded arguments must show them
    // unchanged.
    EXPECT_EQ(Text("get_open_filename_ext", {Str("Text|*.txt"), Str("a.txt"), Str("/tmp"), Str("$(touch x); `y`")}),
              "/tmp/picked file.txt");
    EXPECT_EQ(Args(), "--file-selection\n--title=$(touch x); `y`\n--filename=/tmp/a.txt\n--file-filter=Text | *.txt\n");

    WriteZenity("exit 1\n");
    EXPECT_EQ(Text("get_open_filename", {Str("Text|*.txt"), Str("a.txt")}), "");

    std::filesystem::remove(m_bin.File("zenity"));
    // The system folders are left out here, or an installed zenity could be started instead.
    setenv("PATH", m_bin.Path().c_str(), 1);
    EXPECT_EQ(Text("get_save_filename", {Str("Text|*.txt"), Str("a.txt")}), "");
}

}  // namespace file_picker_test
