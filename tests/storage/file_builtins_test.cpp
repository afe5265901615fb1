/*
 * Calls the file built-ins by name, as a script would, and checks both the value that comes back
 * and the bytes left on disk. The fixture provides a save area and a game folder: lookups can be
 * answered from either, while changes land in the save area, which is why the tests place files
 * with PutSave or PutGame and inspect them with SaveText. Steps within a test build on each other,
 * since open handles and files carry over from one block to the next. The last test goes below the
 * built-ins and kills child processes in the middle of saving.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "runner/storage/file_builtins.h"
#include "runner/storage/load_save.h"
#include "tests/storage/file_builtins_support.h"

namespace file_builtins_test {

class FileBuiltins : public test_support::FileBuiltinTest {};

TEST_F(FileBuiltins, BinaryFiles)
{
    PutSave("data.bin", "AB");
    // Mode 2 opens for reading and writing and keeps the content, mode 0 is for reading and mode 1
    // for writing. Closing after nothing but a read leaves the file as it was.
    const double keep = Num("file_bin_open", {S("data.bin"), 2.0});
    EXPECT_EQ(Num("file_bin_size", {keep}), 2);
    EXPECT_EQ(Num("file_bin_read_byte", {keep}), 'A');
    Call("file_bin_close", {keep});
    EXPECT_EQ(SaveText("data.bin"), "AB");

    const double both = Num("file_bin_open", {S("data.bin"), 2.0});
    // A seek before the start stops at 0, so the C replaces the A.
    Call("file_bin_seek", {both, -4.0});
    Call("file_bin_write_byte", {both, 0x143});  // the low 8 bits: 'C'
    // Position 3 lies past the two bytes present. The write fills the gap at 2 with a zero byte
    // and leaves the position at 4.
    Call("file_bin_seek", {both, 3.0});
    Call("file_bin_write_byte", {both, 'D'});
    EXPECT_EQ(Num("file_bin_position", {both}), 4);
    Call("file_bin_close", {both});
    // The length is given because the expected text holds a zero byte, where a plain C string
    // would end.
    EXPECT_EQ(SaveText("data.bin"), std::string("CB\0D", 4));

    const double read = Num("file_bin_open", {S("data.bin"), 0.0});
    Call("file_bin_write_byte", {read, 'x'});  // read mode: nothing
    Call("file_bin_seek", {read, 4.0});
    EXPECT_EQ(ErrorOf("file_bin_read_byte", {read}), "Error reading byte.");
    // Rewriting empties the file and makes it writable even though it was opened for reading. It
    // also returns to the start: the z is the whole content, with no gap before it.
    Call("file_bin_rewrite", {read});
    Call("file_bin_write_byte", {read, 'z'});
    Call("file_bin_close", {read});
    EXPECT_EQ(SaveText("data.bin"), "z");

    // Opening for writing and closing again is enough to create the file and its folder, with
    // nothing written.
    const double empty = Num("file_bin_open", {S("sub/data.bin"), 1.0});
    Call("file_bin_close", {empty});
    EXPECT_TRUE(InSave("sub/data.bin"));
    EXPECT_EQ(SaveText("sub/data.bin"), "");

    EXPECT_EQ(Num("file_bin_open", {S("missing.bin"), 0.0}), -1);
    // The text is compared whole, so this also shows that nothing earlier in the test wrote to the
    // debug console.
    EXPECT_EQ(m_debug.text, "Error opening binary file missing.bin\n");
    // This handle was closed above, so its number no longer refers to a file.
    EXPECT_EQ(ErrorOf("file_bin_size", {empty}), "File is not opened.");
    EXPECT_EQ(ErrorOf("file_bin_close", {0.0}), "Trying to close unopened file.");
    EXPECT_EQ(ErrorOf("file_bin_rewrite", {31.0}), "Trying to rewrite unopened file.");

    // A refused name opens for writing, as a text file does, and its close
    // writes nothing; for reading it opens nowhere.
    const double refused = Num("file_bin_open", {S("/etc/corvellan-refused.bin"), 1.0});
    EXPECT_GE(refused, 1);
    Call("file_bin_write_byte", {refused, 'r'});
    Call("file_bin_close", {refused});
    EXPECT_FALSE(std::filesystem::exists("/etc/corvellan-refused.bin"));
    EXPECT_EQ(Num("file_bin_open", {S("/etc/corvellan-refused.bin"), 0.0}), -1);

    // Handles are the lowest free numbers, from 1 to 31. The count starts at 1 here only because
    // the blocks above closed what they opened, the refused name included.
    for (int i = 1; i <= 31; ++i) EXPECT_EQ(Num("file_bin_open", {S("many"), 1.0}), i);
    EXPECT_EQ(ErrorOf("file_bin_open", {S("many"), 1.0}), "Cannot open another file (maximum exceeded).");
    // Open at shutdown: closed and saved.
    Call("file_bin_write_byte", {31.0, 'q'});
    // All 31 handles share one name and the byte went through the last of them, so closing the
    // others must not leave their empty content in its place.
    FileBin_CloseAll();
    EXPECT_EQ(SaveText("many"), "q");
}

// The save area's matches come first, then the game folder's not among
// them; each location's in name order.
TEST_F(FileBuiltins, FindListsTheSaveAreaThenTheGameFolder)
{
    PutSave("myprograms/b.cvlp", "");
    PutSave("myprograms/a.cvlp", "");
    PutSave("myprograms/notes.txt", "");
    PutGame("myprograms/a.cvlp", "");
    PutGame("myprograms/c.cvlp", "");
    // A folder whose name fits the pattern: the first search, with no attributes asked for, has to
    // pass over it, and the second lists it.
    std::filesystem::create_directories(Root() + "myprograms/folder.cvlp");

    std::vector<std::string> names{Str("file_find_first", {S("myprograms/*.cvlp"), 0.0})};
    // The loop fetches the next name in its condition and stops at the empty string that marks the
    // end of the search.
    for (std::string name; !(name = Str("file_find_next", {})).empty();) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"a.cvlp", "b.cvlp", "c.cvlp"}));

    names = {Str("file_find_first", {S("myprograms\\*"), 0x10})};
    for (std::string name; !(name = Str("file_find_next", {})).empty();) names.push_back(name);
    // The backslash in the pattern works as a folder separator. The name a.cvlp is in both places
    // but listed once, and c.cvlp comes after notes.txt because the game folder's matches follow
    // the save area's instead of being sorted in with them.
    EXPECT_EQ(names, (std::vector<std::string>{"a.cvlp", "b.cvlp", "folder.cvlp", "notes.txt", "c.cvlp"}));

    Call("file_find_close", {});
    EXPECT_EQ(Str("file_find_next", {}), "");
    EXPECT_EQ(Str("file_find_first", {S("nothing/*.*"), 0.0}), "");
}

TEST_F(FileBuiltins, FilesAndFoldersByName)
{
    PutGame("shipped.txt", "s");
    PutSave("mine.txt", "m");
    EXPECT_EQ(Num("file_exists", {S("shipped.txt")}), 1);
    EXPECT_EQ(Num("file_exists", {S("mine.txt")}), 1);
    EXPECT_EQ(Num("file_exists", {S("other.txt")}), 0);
    EXPECT_EQ(Num("file_delete", {S("shipped.txt")}), 0);  // the game folder is never changed
    // Copying answers 0 for success and -1 for failure, unlike deleting and renaming, which answer
    // 1 and 0. The source is found in the game folder, and the copy goes to the save area.
    EXPECT_EQ(Num("file_copy", {S("shipped.txt"), S("copies/shipped.txt")}), 0);
    EXPECT_EQ(SaveText("copies/shipped.txt"), "s");
    EXPECT_EQ(Num("file_copy", {S("other.txt"), S("x.txt")}), -1);
    // The destination's folders are made before the source is looked for.
    EXPECT_EQ(Num("file_copy", {S("other.txt"), S("made/x.txt")}), -1);
    EXPECT_EQ(Num("directory_exists", {S("made")}), 1);
    EXPECT_EQ(Num("file_rename", {S("mine.txt"), S("copies/shipped.txt")}), 0);  // never replaces
    // Succeeds only if the refused rename above left mine.txt in place.
    EXPECT_EQ(Num("file_rename", {S("mine.txt"), S("moved.txt")}), 1);
    EXPECT_EQ(SaveText("moved.txt"), "m");
    EXPECT_EQ(Num("file_delete", {S("moved.txt")}), 1);
    EXPECT_EQ(Num("file_exists", {S("moved.txt")}), 0);

    EXPECT_EQ(Num("directory_create", {S("a\\b\\c")}), 1);
    EXPECT_EQ(Num("directory_exists", {S("a/b")}), 1);
    EXPECT_EQ(Num("file_exists", {S("a/b")}), 0);  // a folder is not a file
    EXPECT_EQ(Num("file_attributes", {S("a/b"), 0xFF}), 0x10);
    // A file reads as an archive, as a search for archives finds it.
    EXPECT_EQ(Num("file_attributes", {S("shipped.txt"), 0xFF}), 0x20);
    // The save area has no .txt file at its top by now, moved.txt having been deleted, so the
    // first match comes from the game folder.
    EXPECT_EQ(Str("file_find_first", {S("*.txt"), 0x20}), "shipped.txt");
    // The folder still holds b and c, so the whole tree has to go.
    Call("directory_destroy", {S("a")});
    EXPECT_EQ(Num("directory_exists", {S("a")}), 0);
}

TEST_F(FileBuiltins, FileNames)
{
    struct Case {
        const char* builtin;
        const char* path;
        const char* argument;  // null: none
        const char* result;
    };
    // A path keeps its trailing separator and a dir drops it. Changing an extension cuts from the
    // dot onwards and puts the new text there as given, so "a.txt" with "ini" becomes "aini"; a
    // dot is added only where the name had none and the new extension is not empty.
    const Case cases[] = {
        {"filename_name", "dir\\sub/file.txt", nullptr, "file.txt"},
        {"filename_name", "file", nullptr, "file"},
        {"filename_ext", "a.b/c.txt", nullptr, ".txt"},
        {"filename_ext", "noext", nullptr, ""},
        {"filename_drive", "C:\\x", nullptr, "C:"},
        {"filename_drive", "/x", nullptr, ""},
        {"filename_path", "dir\\file.txt", nullptr, "dir\\"},
        {"filename_path", "", nullptr, ""},
        {"filename_path", "unknown.txt", nullptr, ""},
        {"filename_dir", "dir/sub/file.txt", nullptr, "dir/sub"},
        {"filename_dir", "dir\\", nullptr, "dir"},
        {"filename_change_ext", "a.txt", ".ini", "a.ini"},
        {"filename_change_ext", "a", "ini", "a.ini"},
        {"filename_change_ext", "a.txt", "ini", "aini"},
        {"filename_change_ext", "a", "", "a"},
    };
    for (const Case& c : cases) {
        const std::string result =
            c.argument != nullptr ? Str(c.builtin, {S(c.path), S(c.argument)}) : Str(c.builtin, {S(c.path)});
        EXPECT_EQ(result, c.result) << c.builtin << "(" << c.path << ")";
    }
    // A bare name found on disk takes the folder it was found in.
    PutSave("found.txt", "");
    EXPECT_EQ(Str("filename_path", {S("found.txt")}), Root());
    // Root ends in a separator, and the dir form is the same folder without it.
    EXPECT_EQ(Str("filename_dir", {S("found.txt")}), Root().substr(0, Root().size() - 1));
    EXPECT_EQ(ErrorOf("filename_dir", {1.0}), "null string passed to filename_dir");

    setenv("CORVELLAN_TEST_VARIABLE", "v", 1);
    EXPECT_EQ(Str("environment_get_variable", {S("CORVELLAN_TEST_VARIABLE")}), "v");
    unsetenv("CORVELLAN_TEST_VARIABLE");
    EXPECT_EQ(Str("environment_get_variable", {S("CORVELLAN_TEST_VARIABLE")}), "");
    EXPECT_EQ(Str("parameter_string", {-1.0}), "");
}

// A save killed half-way leaves the file as it was before, or whole as it
// was to become: never a part of the new one.
TEST_F(FileBuiltins, KillingTheProcessDuringASaveLeavesAWholeFile)
{
    // The two contents differ in letter and in length, 1 MiB against 2 MiB, so neither a cut-off
    // file nor a mixture can pass for one of them.
    const std::string before(1 << 20, 'a');
    const std::string after(2 << 20, 'b');
    // Saved before any child runs, so that a child killed before finishing its first save still
    // leaves a whole file to find.
    ASSERT_TRUE(LoadSave_WriteSaveFile("save.dat", before.data(), before.size()));
    for (int attempt = 0; attempt < 5; ++attempt) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child stays in this loop until it is killed, so it does not return into the test
            // framework and run the remaining tests a second time.
            for (;;) LoadSave_WriteSaveFile("save.dat", after.data(), after.size());
        }
        // The wait grows from 20 to 48 milliseconds over the five attempts, so the kill falls at
        // different points of a save.
        usleep(20000 + attempt * 7000);
        kill(child, SIGKILL);
        int status = 0;
        // Waiting until the child is gone ensures that nobody is still writing when the file is
        // read. It also collects the ended process.
        waitpid(child, &status, 0);
        const std::string text = SaveText("save.dat");
        // Once one child has completed a save, later attempts start from the new content, so both
        // are accepted throughout. The size is printed because the texts are megabytes long.
        EXPECT_TRUE(text == before || text == after) << "size " << text.size();
    }
}

}  // namespace file_builtins_test
