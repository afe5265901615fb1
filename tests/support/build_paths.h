// Files of the build tree the tests use, found from the running test
// program's own place: the test programs lie in <build>/tests (their
// RUNTIME_OUTPUT_DIRECTORY), the game and its data file in <build>. No test
// object names its build folder, so the normal and the sanitizer build
// compile the same test objects and the compiler cache makes them once.
#pragma once

#include <filesystem>
#include <string>

namespace build_paths {

// The folder of the running test program, <build>/tests.
inline const std::filesystem::path& TestsFolder()
{
    static const std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    return folder;
}

inline std::string InTests(const char* name) { return (TestsFolder() / name).string(); }
inline std::string InBuild(const char* name) { return (TestsFolder().parent_path() / name).string(); }

// What a test leaves behind for a person to look at (a golden image's
// mismatch): never beside the sources.
inline std::string OutputFolder() { return InTests("output"); }
inline std::string GameData() { return InBuild("data.win"); }
inline std::string Program() { return InBuild("corvellan"); }
inline std::string DriveCorvellan() { return InTests("drive-corvellan"); }
inline std::string Drive() { return InTests("drive"); }
inline std::string DemoData() { return InTests("demo.win"); }
inline std::string DemoRoomsData() { return InTests("demo_rooms.win"); }

}  // namespace build_paths
