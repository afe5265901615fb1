// Feeds arbitrary bytes to the zip extraction behind zip_unzip as an archive
// file. Each input is extracted into a fresh folder in a scratch save area,
// and the folder is removed afterwards. Whatever the archive names, nothing
// may be written anywhere in the scratch tree but inside that folder (the
// archive itself aside): an entry that would land outside it is a fault,
// and the target stops on it. Never a crash, a hang or a leak either.
//
// The largest entry taken is cut to 1 MiB, so that an archive that inflates
// far beyond its size is skipped quickly rather than filling the memory.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "runner/core/console.h"
#include "runner/core/error/error_settings.h"
#include "runner/saveload/zip_archive.h"
#include "tools/fuzz/save_area_scratch.h"

namespace {

DummyConsole s_quiet;

bool IsWithin(const std::filesystem::path& path, const std::filesystem::path& folder)
{
    const std::string text = path.string();
    const std::string prefix = folder.string() + "/";
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Every entry of the scratch tree lies in the extraction folder, or is the
// archive or one of the folders the scratch tree was made with.
void CheckNothingOutside(const fuzz_support::SaveAreaScratch& scratch, const std::filesystem::path& folder,
                         const std::filesystem::path& archive)
{
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(scratch.Base(), error), end; !error && it != end;
         it.increment(error)) {
        const std::filesystem::path& path = it->path();
        if (path == folder || IsWithin(path, folder) || path == archive) continue;
        if (it->is_directory() &&
            (path == scratch.GameFolder() || path == scratch.SaveArea() || path == scratch.SaveArea().parent_path() ||
             path == scratch.Base() / "tmp"))
            continue;
        std::fprintf(stderr, "zip extraction wrote outside its folder: %s\n", path.c_str());
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    static fuzz_support::SaveAreaScratch* scratch = [] {
        ErrorSettings_SetHeadless(true);
        g_DebugConsole = &s_quiet;
        g_OutputConsole = &s_quiet;
        Zip_SetEntryLimit(int64_t{1} << 20);
        // The extraction folder is a full path, so every entry's path is
        // one too: the working folder plays no part.
        static fuzz_support::SaveAreaScratch made("corvellan-fuzz-zip");
        return &made;
    }();
    if (size > 1u << 20) return 0;
    const std::filesystem::path archive = scratch->Base() / "tmp" / "input.zip";
    const std::filesystem::path folder = scratch->SaveArea() / "unzipped";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    if (!fuzz_support::SaveAreaScratch::Put(archive, bytes, size)) __builtin_trap();
    Unzip_ToFolder(archive.c_str(), folder.c_str());
    CheckNothingOutside(*scratch, folder, archive);
    std::filesystem::remove_all(folder);
    return 0;
}
