// Files that must not be trusted or lost: a named pipe is never opened (it
// would hold the game until a writer came), a text file's close says
// whether the save reached the disk, and the empty temporary folders of
// runs that were killed are cleared by the next start.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/file_system.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/storage/folders.h"
#include "runner/storage/load_save.h"
#include "tests/storage/file_builtins_support.h"
#include "tests/support/file_size_limit.h"

namespace file_safety_test {

namespace fs = std::filesystem;

class FileSafety : public test_support::FileBuiltinTest {};

TEST_F(FileSafety, NamedPipesAreNeitherOpenedNorRead)
{
    PutSave("mymacros/keep.txt", "x");
    const std::string savePipe = Root() + "mymacros/pipe.cvlm";
    const std::string gamePipe = Base() + "/game/pipe.txt";
    ASSERT_EQ(mkfifo(savePipe.c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(gamePipe.c_str(), 0600), 0);
    // Opening either pipe for reading would wait for ever: the alarm ends a
    // test that does.
    alarm(30);
    for (const char* name : {"mymacros/pipe.cvlm", "pipe.txt"}) {
        EXPECT_EQ(Num("file_exists", {S(name)}), 0) << name;
        EXPECT_EQ(Num("file_text_open_read", {S(name)}), -1) << name;
        EXPECT_EQ(Num("file_bin_open", {S(name), 0.0}), -1) << name;
        EXPECT_EQ(LoadSave_ReadableFileSize(name), -1) << name;
    }
    for (const std::string& path : {savePipe, gamePipe}) {
        EXPECT_FALSE(LoadSave_FileReadable(path.c_str())) << path;
        int32_t size = 7;
        EXPECT_EQ(LoadSave_LoadFileToMemory(path.c_str(), &size), nullptr) << path;
        EXPECT_EQ(size, 7);
    }
    alarm(0);
    // A plain file beside them still reads, and its size is known unread.
    EXPECT_EQ(LoadSave_ReadableFileSize("mymacros/keep.txt"), 1);
    EXPECT_TRUE(LoadSave_FileReadable((Root() + "mymacros/keep.txt").c_str()));
}

TEST_F(FileSafety, TheCloseSaysWhetherTheFileReachedTheDisk)
{
    const double written = Num("file_text_open_write", {S("saved.txt")});
    Call("file_text_write_string", {written, S("new")});
    EXPECT_EQ(Num("file_text_close", {written}), 1);
    EXPECT_EQ(SaveText("saved.txt"), "new");

    const double read = Num("file_text_open_read", {S("saved.txt")});
    EXPECT_EQ(Num("file_text_close", {read}), 1);
    // A slot that holds no file, and a refused name whose close writes nothing.
    EXPECT_EQ(Num("file_text_close", {read}), 0);
    const double refused = Num("file_text_open_write", {S("/etc/corvellan-refused")});
    ASSERT_GE(refused, 1);
    EXPECT_EQ(Num("file_text_close", {refused}), 0);

    // A save that does not fit: the close says so, the old file stays whole
    // and no temporary file is left beside it.
    PutSave("full.txt", "the old content");
    const double full = Num("file_text_open_write", {S("full.txt")});
    Call("file_text_write_string", {full, S(std::string(4096, 'n'))});
    {
        FileSizeLimit limit(64);
        EXPECT_EQ(Num("file_text_close", {full}), 0);
    }
    EXPECT_EQ(SaveText("full.txt"), "the old content");
    int entries = 0;
    for (const auto& entry : fs::directory_iterator(Root())) entries += entry.path().filename() != "saved.txt";
    EXPECT_EQ(entries, 1);  // full.txt alone
}

TEST_F(FileSafety, TheNextStartClearsTheEmptyFoldersOfKilledRuns)
{
    const std::string tmp = Base() + "/tmp/";
    for (const char* name : {"Corvellan.Killed", "Corvellan.Living", "Corvellan.Filled", "Corvellan.TooLong7",
                             "Another.Killed", "Corvellan.Alink"})
        if (std::string(name) != "Corvellan.Alink") fs::create_directories(tmp + name);
    test_support::WriteFile(tmp + "Corvellan.Filled/left.bin", {1});
    fs::create_directory_symlink(tmp + "Another.Killed", tmp + "Corvellan.Alink");
    // A running game holds its folder's lock.
    const int living = File_LockFolder((tmp + "Corvellan.Living").c_str());
    ASSERT_GE(living, 0);

    TempDirectory_Create();
    ASSERT_NE(TempDirectory_Get(), nullptr);
    const std::string own = TempDirectory_Get();
    EXPECT_FALSE(fs::exists(tmp + "Corvellan.Killed"));
    for (const char* kept : {"Corvellan.Living", "Corvellan.Filled/left.bin", "Corvellan.TooLong7", "Another.Killed",
                             "Corvellan.Alink"})
        EXPECT_TRUE(fs::exists(tmp + kept)) << kept;
    // This run's own folder is locked while it lives: a second start keeps it.
    EXPECT_LT(File_LockFolder(own.c_str()), 0);
    File_Close(living);
    TempDirectory_Remove();
    EXPECT_FALSE(fs::exists(own));
}

}  // namespace file_safety_test
