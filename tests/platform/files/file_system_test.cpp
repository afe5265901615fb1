// Files, folders and process services over POSIX: what each says of the
// kinds of entry, and that a failure leaves the system's reason in errno.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <sys/stat.h>

#include "platform/files/file_system.h"
#include "platform/kernel/library.h"
#include "platform/kernel/process.h"
#include "platform/kernel/shared_memory.h"
#include "tests/support/scratch_folder.h"

namespace {

// Runs the file and process calls against real entries on disk and checks their results, errno and
// permission bits. The file tests each work in a scratch folder of their own. Opening or creating
// gives an integer descriptor, negative on failure, which goes back through File_Close. Tests that
// check permissions set the umask first, since it belongs to the whole process, and restore it
// afterwards. The last test covers shared memory, a library that can't be loaded and a signal's
// name.
TEST(FileSystem, StatusTellsTheKindsApartAndOpeningAPipeDoesNotWait)
{
    ScratchFolder scratch("file-system-kinds");
    const std::string file = scratch.File("data.bin");
    // The temporary stream closes at the end of the statement, so the five bytes are on disk
    // before the status is read.
    std::ofstream(file) << "12345";
    const std::string pipe = scratch.File("pipe");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);

    struct Case {
        std::string path;
        FileKind kind;
        int64_t size;
    };
    const Case cases[] = {
        {file, FileKind::Regular, 5},
        {scratch.Path().string(), FileKind::Folder, -1},
        {pipe, FileKind::Other, 0},
    };
    for (const Case& c : cases) {
        FileStatus status;
        ASSERT_TRUE(File_Status(c.path.c_str(), &status)) << c.path;
        EXPECT_EQ(status.kind, c.kind) << c.path;
        // A folder's size depends on the file system, so -1 marks it as not compared.
        if (c.size >= 0) {
            EXPECT_EQ(status.size, c.size) << c.path;
        }
        // Without a writer at the other end, a waiting open would hang here.
        const int descriptor = File_OpenForReading(c.path.c_str());
        // Folders and pipes must open for reading too, so that the status taken from the
        // descriptor can be compared with the one taken from the path.
        ASSERT_GE(descriptor, 0) << c.path;
        FileStatus opened;
        EXPECT_TRUE(File_DescriptorStatus(descriptor, &opened));
        EXPECT_EQ(opened.kind, c.kind) << c.path;
        File_Close(descriptor);
    }

    FileStatus status;
    // Cleared so that the ENOENT below can't be left over from an earlier call.
    errno = 0;
    EXPECT_FALSE(File_Status(scratch.File("missing").c_str(), &status));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_LT(File_OpenForReading(scratch.File("missing").c_str()), 0);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(File_IsReadable(scratch.File("missing").c_str()));
    EXPECT_TRUE(File_MakeFolder(scratch.File("made").c_str()));
    EXPECT_FALSE(File_MakeFolder(scratch.File("made").c_str()));
    EXPECT_EQ(errno, EEXIST);
}

TEST(FileSystem, WrittenFilesReadBackAndAreListed)
{
    ScratchFolder scratch("file-system-round-trip");
    std::string pattern = scratch.File("image.png.XXXXXX");
    const mode_t savedMask = umask(022);
    // The call writes the chosen name over the X's in place, so it needs a writable buffer, and
    // pattern is the real path from here on.
    const int temporary = File_CreateTemporary(pattern.data());
    ASSERT_GE(temporary, 0);
    EXPECT_EQ(pattern.find("XXXXXX"), std::string::npos);
    struct stat info {};
    ASSERT_EQ(stat(pattern.c_str(), &info), 0);
    // New files ask for 0666, and the umask of 022 leaves 0644. mkstemp on its own would leave
    // 0600, readable by the owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0644u) << "an image written through a temporary file is an ordinary file";
    File_Close(temporary);
    umask(savedMask);

    const std::string path = scratch.File("out.txt");
    const int descriptor = File_Create(path.c_str());
    ASSERT_GE(descriptor, 0);
    ASSERT_TRUE(File_WriteAll(descriptor, "hello", 5));
    File_Close(descriptor);
    const int reader = File_OpenForReading(path.c_str());
    // Zeroed because the read brings in five bytes and no terminator, which the string comparison
    // below needs.
    char text[16] = {};
    EXPECT_EQ(File_Read(reader, text, sizeof text), 5);
    EXPECT_EQ(File_Read(reader, text, sizeof text), 0) << "the end reads as 0";
    File_Close(reader);
    EXPECT_STREQ(text, "hello");

    std::set<std::string> names;
    ASSERT_TRUE(File_ListFolder(
        scratch.Path().c_str(),
        [](const char* name, void* user) {
            // The callback is a plain function pointer, so the set travels through the user
            // argument. Inserting copies the name.
            static_cast<std::set<std::string>*>(user)->insert(name);
            return true;
        },
        &names));
    // The listing gives bare names, so the folder part is cut from the temporary file's path
    // before the lookup.
    EXPECT_TRUE(names.count("out.txt") == 1 && names.count(pattern.substr(pattern.rfind('/') + 1)) == 1);
    EXPECT_TRUE(File_Remove(path.c_str()));
    EXPECT_FALSE(File_ListFolder(
        path.c_str(), [](const char*, void*) { return true; }, nullptr));

    char full[FILE_PATH_MAX];
    // The path ends in "/./", so it has to be resolved and not just copied to equal the canonical
    // one.
    ASSERT_TRUE(File_FullPath((scratch.Path() / "." / "").c_str(), full));
    EXPECT_EQ(std::string(full), std::filesystem::canonical(scratch.Path()).string());
}

// A file made to take another's place has the other's permissions; with
// none to replace, those of any new file under the umask.
TEST(FileSystem, AReplacementKeepsTheModeOfTheFileItReplaces)
{
    ScratchFolder scratch("file-system-replacement");
    const auto modeOf = [](const std::string& path) {
        struct stat info {};
        // A failed stat gives 07777, which no case expects, so a missing file fails the
        // comparison.
        return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 07777u;
    };
    // The umask of 027 tells the two rules apart: 0664 would shrink to 0640 if it applied to a
    // replacement, while a new file's 0666 does become 0640.
    const mode_t savedMask = umask(027);
    const struct {
        const char* name;
        mode_t existing;  // 0: no file to replace
        mode_t made;
    } cases[] = {{"private", 0600, 0600}, {"readonly", 0444, 0444}, {"shared", 0664, 0664}, {"new", 0, 0640}};
    for (const auto& c : cases) {
        const std::string target = scratch.File(c.name);
        if (c.existing != 0) {
            File_Close(File_Create(target.c_str()));
            // The mode is set with chmod because the umask would cut bits from one given at
            // creation.
            chmod(target.c_str(), c.existing);
        }
        std::string pattern = target + ".XXXXXX";
        const int descriptor = File_CreateTemporary(pattern.data(), target.c_str());
        ASSERT_GE(descriptor, 0) << c.name;
        // Permissions are checked when a file is opened, so even the 0444 case can be written
        // through the descriptor already held.
        EXPECT_TRUE(File_WriteAll(descriptor, "x", 1)) << c.name << ": still writable through its descriptor";
        File_Close(descriptor);
        EXPECT_EQ(modeOf(pattern), c.made) << c.name;
    }
    umask(savedMask);
}

TEST(Process, SharedMemoryLibrariesAndSignalNames)
{
    const int descriptor = SharedMemory_Create("test block", 4096);
    ASSERT_GE(descriptor, 0);
    auto* first = static_cast<uint32_t*>(SharedMemory_Map(descriptor, 4096));
    auto* second = static_cast<uint32_t*>(SharedMemory_Map(descriptor, 4096));
    ASSERT_TRUE(first != nullptr && second != nullptr);
    // A fresh block reads as zero, so the 77 seen through the second mapping can only come from
    // the write through the first.
    EXPECT_EQ(first[0], 0u);
    first[0] = 77;
    EXPECT_EQ(second[0], 77u) << "two mappings of one file share their memory";
    File_Close(descriptor);

    const char* error = nullptr;
    EXPECT_EQ(Library_Open("no-such-library-here.so", &error), nullptr);
    ASSERT_NE(error, nullptr);
    EXPECT_NE(std::strstr(error, "no-such-library-here.so"), nullptr) << error;
    // The name comes without its "SIG" prefix; 11 is SIGSEGV on Linux.
    EXPECT_STREQ(Process_SignalName(11), "SEGV");
}

}  // namespace
