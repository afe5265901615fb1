/*
 * Checks work on whole files and folders: saving, loading, deleting, creating folder trees and the
 * runner's temporary and cache folders. Results are compared with the real disk through the
 * standard library and stat, so a call is not judged by its own answer alone. Save names go
 * through path resolution first, which is why outside paths fail unless a list grants them. Loaded
 * bytes belong to the caller, who frees them with MM_Free.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>

#include "runner/core/memory/memory_manager.h"
#include "runner/storage/folders.h"
#include "runner/storage/load_save.h"
#include "runner/storage/save_path.h"
#include "tests/storage/storage_fixture.h"
#include "tests/support/runner_child.h"

namespace whole_files_test {

namespace fs = std::filesystem;

class WholeFiles : public test_support::StorageTest {};

TEST_F(WholeFiles, ASaveLandsUnderTheDataFolderAndReadsBack)
{
    const std::string text = "mov eax, 1";
    ASSERT_TRUE(LoadSave_WriteSaveFile("myprograms\\a.cvlp", text.data(), text.size()));
    const std::string file = Base() + "/data/Corvellan/myprograms/a.cvlp";
    EXPECT_EQ(test_support::ReadFile(file), text);
    EXPECT_TRUE(LoadSave_SaveFileExists("myprograms/a.cvlp"));

    // Written again: replaced whole, and nothing else left in the folder.
    ASSERT_TRUE(LoadSave_WriteSaveFile("myprograms\\a.cvlp", "xy", 2));
    int32_t size = -1;
    uint8_t* bytes = LoadSave_LoadSaveFile("myprograms\\a.cvlp", &size);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(size, 2);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes)), "xy");  // a 0 byte follows the data
    MM_Free(bytes);
    // Counts the entries of the folder: one means that the temporary file used for the save is
    // gone.
    EXPECT_EQ(std::distance(fs::directory_iterator(Base() + "/data/Corvellan/myprograms"), fs::directory_iterator()),
              1);

    EXPECT_TRUE(LoadSave_DeleteSaveFile("myprograms/a.cvlp"));
    EXPECT_FALSE(LoadSave_SaveFileExists("myprograms/a.cvlp"));
    EXPECT_FALSE(LoadSave_WriteSaveFile("/etc/corvellan-refused", "x", 1));
}

// A save keeps the permissions the player gave the file; its new file, which
// takes the old one's place, is named so that nothing else is: the file's
// name, a marker and six letters or digits.
TEST_F(WholeFiles, ASaveKeepsTheFilesModeAndItsNewFileHasANameOfItsOwn)
{
    const std::string file = Base() + "/data/Corvellan/private.txt";
    ASSERT_TRUE(LoadSave_WriteSaveFile("private.txt", "a", 1));
    // Set between the two saves: the second puts a new file in place of this one, so the mode
    // lasts only if it is copied across.
    chmod(file.c_str(), 0600);
    ASSERT_TRUE(LoadSave_WriteSaveFile("private.txt", "b", 1));
    struct stat info {};
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    // The mask drops the file-type bits that st_mode also holds.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(test_support::ReadFile(file), "b");

    // The marker must be followed by exactly six letters or digits, so five, seven or an
    // underscore fail. The part before it may not be empty, and a name with a folder in it does
    // not count.
    const struct {
        const char* name;
        bool temporary;
    } names[] = {{"a.cvlp.~saving-Ab12Cd", true},   {"data.txt.~saving-000000", true}, {"a.cvlp.~saving-Ab12C", false},
                 {"a.cvlp.~saving-Ab12Cde", false}, {"a.cvlp.~saving-Ab_2Cd", false},  {"notes.cvlp.backup", false},
                 {".~saving-Ab12Cd", false},        {"x/a.~saving-Ab12Cd", false}};
    for (const auto& n : names) EXPECT_EQ(LoadSave_IsSaveTemporaryName(n.name), n.temporary) << n.name;
}

TEST_F(WholeFiles, EmptyFilesLoadAndMissingOnesDoNot)
{
    // A null pointer is valid data when the size is 0.
    ASSERT_TRUE(LoadSave_WriteSaveFile("empty.bin", nullptr, 0));
    int32_t size = -1;
    uint8_t* bytes = LoadSave_LoadSaveFile("empty.bin", &size);
    // An empty file gives a non-null buffer, so the pointer, not the size, tells empty from
    // missing.
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(size, 0);
    MM_Free(bytes);
    // Any value a load would not give: a failed load has to leave the caller's size as it was.
    size = 7;
    EXPECT_EQ(LoadSave_LoadSaveFile("missing.bin", &size), nullptr);
    EXPECT_EQ(size, 7);

    test_support::WriteFile(Base() + "/game/level.json", {'{', '}'});
    EXPECT_TRUE(LoadSave_BundleFileExists("level.json"));
    // The save-side check does not fall back to the game folder.
    EXPECT_FALSE(LoadSave_SaveFileExists("level.json"));
}

TEST_F(WholeFiles, CreateAllMakesEveryMissingFolder)
{
    const std::string top = Base() + "/data/a";
    EXPECT_TRUE(Directory_CreateAll((top + "/b/c").c_str()));
    EXPECT_TRUE(Directory_Exists((top + "/b/c").c_str()));
    // A tree that is already there counts as success, so callers need not check first.
    EXPECT_TRUE(Directory_CreateAll((top + "/b/c").c_str()));
    EXPECT_FALSE(Directory_CreateAll(""));
}

TEST_F(WholeFiles, RecursiveDeleteKeepsWhatLinksPointTo)
{
    const std::string tree = Base() + "/tree";
    const std::string outside = Base() + "/outside";
    fs::create_directories(tree + "/inner/deeper");
    fs::create_directories(outside + "/keep");
    test_support::WriteFile(outside + "/target.txt", {'k'});
    test_support::WriteFile(outside + "/keep/also.txt", {'k'});
    test_support::WriteFile(tree + "/inner/readonly.txt", {'r'});
    // Removing an entry needs write permission on the folder that holds it, not on the entry, so
    // neither read-only mode may stop the delete.
    chmod((tree + "/inner/readonly.txt").c_str(), 0444);
    chmod((tree + "/inner/deeper").c_str(), 0555);
    fs::create_symlink(outside + "/target.txt", tree + "/link.txt");
    // A folder link inside the tree: descending into it would delete also.txt outside.
    fs::create_directory_symlink(outside + "/keep", tree + "/inner/folder_link");

    EXPECT_TRUE(Directory_DeleteRecursive(tree.c_str()));
    // symlink_status looks at the name itself; plain exists would follow a link and report a
    // dangling one as absent.
    EXPECT_FALSE(fs::exists(fs::symlink_status(tree)));
    EXPECT_EQ(test_support::ReadFile(outside + "/target.txt"), "k");
    EXPECT_EQ(test_support::ReadFile(outside + "/keep/also.txt"), "k");

    // A link to a folder is not followed even when named itself.
    fs::create_directory_symlink(outside + "/keep", Base() + "/top_link");
    EXPECT_FALSE(Directory_DeleteRecursive((Base() + "/top_link").c_str()));
    // With a slash at the end the system resolves the link to its folder, so this form needs its
    // own check.
    EXPECT_FALSE(Directory_DeleteRecursive((Base() + "/top_link/").c_str()));
    EXPECT_TRUE(fs::exists(outside + "/keep/also.txt"));
}

TEST_F(WholeFiles, TheTemporaryFolderIsPrivateNewEachStartAndGoneAfter)
{
    TempDirectory_Create();
    ASSERT_NE(TempDirectory_Get(), nullptr);
    // Copied, as the name is still needed after TempDirectory_Remove, when TempDirectory_Get
    // answers null.
    const std::string first = TempDirectory_Get();
    // rfind from position 0 is a prefix test; the rest of the name differs from one start to the
    // next.
    EXPECT_EQ(first.rfind(Base() + "/tmp/Corvellan.", 0), 0u) << first;
    struct stat info {};
    ASSERT_EQ(stat(first.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    test_support::WriteFile(first + "scratch.bin", {1, 2});
    // This path is outside the save area, so the write succeeds through the grant that creating
    // the folder adds.
    EXPECT_TRUE(LoadSave_WriteSaveFile((first + "granted.bin").c_str(), "g", 1));  // on the write list

    // The folder still holds two files, so removal has to empty it first.
    TempDirectory_Remove();
    EXPECT_EQ(TempDirectory_Get(), nullptr);
    EXPECT_FALSE(fs::exists(first));

    TempDirectory_Create();
    ASSERT_NE(TempDirectory_Get(), nullptr);
    EXPECT_NE(std::string(TempDirectory_Get()), first);
    TempDirectory_Remove();
}

TEST_F(WholeFiles, AnExitWithoutTheShutdownStillRemovesTheTemporaryFolder)
{
    const std::string record = Base() + "/temp_folder_name.txt";
    // The block runs in a child process, whose memory the test cannot read, so the folder name
    // travels through a file. The unnamed stream is destroyed at the end of its statement, which
    // writes the name out before the exit.
    EXPECT_EXIT(
        {
            TempDirectory_Create();
            std::ofstream(record) << TempDirectory_Get();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    const std::string folder = test_support::ReadFile(record);
    // Without this an empty record would pass the check below, as an empty path does not exist
    // either.
    ASSERT_EQ(folder.rfind(Base() + "/tmp/Corvellan.", 0), 0u) << folder;
    EXPECT_FALSE(fs::exists(folder));
}

TEST_F(WholeFiles, TheCacheFolderIsTheGamesOwnUnderTheCacheHome)
{
    const char* cache = CacheDirectory_Get();
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(std::string(cache), Base() + "/cache/Corvellan/");
    struct stat info {};
    ASSERT_EQ(stat(cache, &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // Asking for the cache folder also puts it on the read list as a folder entry, so names below
    // it match whether or not they exist.
    EXPECT_TRUE(PathList_HasDirPrefix(PathList::Read, (std::string(cache) + "x").c_str()));
}

TEST(PathParts, SplitsNamesAtEitherSeparator)
{
    EXPECT_EQ(Path_GetFileName("a\\b/c.txt"), "c.txt");
    EXPECT_EQ(Path_GetFileName("plain"), "plain");
    // The extension starts at the last dot and includes it: "b.tar.gz" gives ".gz". A part that is
    // absent comes back as an empty text.
    EXPECT_EQ(Path_GetExtension("a/b.tar.gz"), ".gz");
    EXPECT_EQ(Path_GetExtension("none"), "");
    EXPECT_EQ(Path_GetDrive("C:\\x"), "C:");
    EXPECT_EQ(Path_GetDrive("/x"), "");
}

}  // namespace whole_files_test
