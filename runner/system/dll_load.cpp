// Loading native modules from the save area, the game's folder or the
// system's search, and explaining why a file does not load.
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <sys/stat.h>

#include "runner/core/command_line.h"
#include "runner/core/console.h"
#include "runner/storage/load_save.h"
#include "runner/storage/save_path.h"
#include "runner/system/dll_functions.h"

namespace dll_load {

// Compared with the machine field of a Windows file's header and reported as the game's own type.
// DLL_MachineName gives it as x64/AMD64.
constexpr uint32_t kGameMachine = 0x8664;
// The ELF machine of this build's own code.
#if defined(__aarch64__)
constexpr uint16_t kElfMachineX64 = 183;
#else
// ELF numbers x86-64 as 62 and AArch64 as 183. The constant keeps one name in both builds.
constexpr uint16_t kElfMachineX64 = 62;
#endif

// The save area first, then the game's folder, else the name as given
// (a bare name is then found through the system's search); true when one
// of the areas holds it. Windows games name folders with '\\'.
bool ResolvePath(const char* file, std::string* path)
{
    // A null file becomes an empty name, and the separators are changed before either area is
    // asked.
    std::string name = file != nullptr ? file : "";
    for (char& c : name)
        if (c == '\\') c = '/';
    char resolved[1024];
    // A file that exists but whose path cannot be resolved counts as not held, so the search moves
    // on to the next area.
    if ((LoadSave_SaveFileExists(name.c_str()) && LoadSave_ResolveSavePath(resolved, sizeof resolved, name.c_str())) ||
        (LoadSave_BundleFileExists(name.c_str()) &&
         LoadSave_ResolveBundlePath(resolved, sizeof resolved, name.c_str()))) {
        *path = resolved;
        return true;
    }
    *path = name;
    return false;
}

// A path with a '/' is opened as it is; a bare name through the system's search.
void* Open(const std::string& path) { return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL); }

// Lower-case and padded with zeros to at least the given digits: 0x4d with 4 digits gives "004d".
std::string Hex(uint32_t value, int digits)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%0*x", digits, value);
    return text;
}

}  // namespace dll_load

// Tries an already open module, then the path itself, then the variant names, and returns the
// first that opens. A message is printed only once all of them have failed.
void* DLL_Load(const char* file, const char* function, bool reuse, std::string* outPath)
{
    // Refused before the path is resolved, so outPath is not written in this case.
    if (g_RunnerOptions.wallpaper) {
        g_OutputConsole->Output("Unable to load DLL %s in Live Wallpaper\n", file != nullptr ? file : "");
        return nullptr;
    }
    std::string path;
    const bool inArea = dll_load::ResolvePath(file, &path);
    // Stays the path of the name as given even if a variant is what opens, so later definitions
    // and DLL_Free find the module under the same key.
    if (outPath != nullptr) *outPath = path;
    if (reuse) {
        void* last = nullptr;
        // The scan ends at the null that DLL_GetFunction returns past the table's end. The last
        // record with this path decides; if its module was released, the file is opened anew.
        for (int32_t i = 0; const DLL_RFunction* record = DLL_GetFunction(i); ++i)
            if (record->path == path) last = record->module;
        if (last != nullptr) return last;
    }
    if (void* module = dll_load::Open(path)) return module;
    // Read and copied now, because the attempts below replace the loader's message and the report
    // should speak of the name the game asked for.
    const char* failure = dlerror();
    const std::string error = failure != nullptr ? failure : "?";
    // The other names are looked for beside the module. A name found in
    // neither area stands where a game is started, its own folder.
    const bool found = inArea || (!path.empty() && path[0] == '/');
    const std::string where = found ? path : LoadSave_GameFolderPath() + path;
    // With no '/' the search gives npos and slash + 1 wraps to 0, which leaves the folder empty
    // and the whole string as the leaf.
    const size_t slash = where.rfind('/');
    const std::string folder = where.substr(0, slash + 1);
    const std::string leaf = where.substr(slash + 1);
    const bool bare = !found && path.find('/') == std::string::npos;
    // The last dot splits the name, so "my.mod.dll" has the base "my.mod". A name without a dot
    // gets no variants at all.
    const size_t dot = leaf.rfind('.');
    if (dot != std::string::npos) {
        const std::string base = leaf.substr(0, dot);
        const std::string extension = leaf.substr(dot);
        // Prefix and suffix around the base, in order of preference. For "mod.dll" the tries run
        // libmod.so, libmod.dll, mod.so, mod_x64.so, mod_x64.dll and so on, up to
        // libmod_arm64.dll.
        static const char* const kVariants[][2] = {{"lib", ""},     {"", ""},          {"", "_x64"},    {"lib", "_x64"},
                                                   {"", "_arm"},    {"lib", "_arm"},   {"", "_arm64"},  {"lib", "_arm64"}};
        for (const auto& variant : kVariants)
            for (const std::string& suffix : {std::string(".so"), extension}) {
                const std::string name = variant[0] + base + variant[1] + suffix;
                // Skips the combination that only rebuilds the name as given.
                if (folder + name == where) continue;
                struct stat info {};
                // The loader is asked only for files that exist in the folder; a file that exists
                // but does not open lets the search continue.
                if (stat((folder + name).c_str(), &info) == 0)
                    if (void* module = dll_load::Open(folder + name)) return module;
                // A bare name is also looked for through the system's search.
                if (bare)
                    if (void* module = dll_load::Open(name)) return module;
            }
    }
    // Describes the file under the given name, not the variants, to match the saved loader
    // message.
    const std::string diagnosis = DLL_DiagnoseFile(where.c_str());
    g_OutputConsole->Output("dlopen(\"%s\") for function \"%s\" failed (\"%s\")%s%s\n", path.c_str(),
                            function != nullptr ? function : "", error.c_str(),
                            diagnosis.empty() ? "" : ". ", diagnosis.c_str());
    return nullptr;
}

// Goes from the file's existence to its header fields and stops at the first problem. DLL_Load
// adds the text to its failure message.
std::string DLL_DiagnoseFile(const char* path)
{
    struct stat info {};
    if (stat(path, &info) != 0) return "File doesn't exist.";
    if (S_ISDIR(info.st_mode)) return "Path points to a directory, not a file.";
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return "Couldn't open the file for inspection.";
    const auto size = static_cast<uint64_t>(info.st_size);
    uint8_t head[64] = {};
    const size_t got = std::fread(head, 1, sizeof(head), file);
    // Both readers join bytes in little-endian order whatever the alignment: 0x4d, 0x5a reads as
    // 0x5a4d.
    auto word16 = [](const uint8_t* at) { return static_cast<uint32_t>(at[0] | at[1] << 8); };
    auto word32 = [](const uint8_t* at) {
        return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
               static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
    };
    std::string message;
    if (size == 0) {
        message = "The file is empty.";
    } else if (size <= 64 || got < 64) {
        // From here on all 64 header bytes are present, which the reads at offsets 18 and 60
        // depend on.
        message = "The file is too small to be a valid DLL.";
    } else if (std::memcmp(head, "\x7f" "ELF", 4) == 0) {
        // A shared object: only its machine can be judged here.
        const uint32_t machine = word16(head + 18);
        // A matching machine leaves the message empty, even though the loader may have refused the
        // file for another reason, such as a missing dependency.
        if (machine != dll_load::kElfMachineX64)
            message = "Machine type mismatch - module is ELF machine " + std::to_string(machine) + ", game is ELF machine " +
                      std::to_string(dll_load::kElfMachineX64) + ".";
    } else if (word16(head) != 0x5a4d) {
        message = "The file is not a valid DLL (expected a 0x5a4d signature, got 0x" + dll_load::Hex(word16(head), 4) + ").";
        // The first bytes of 32-bit, 64-bit and universal Mach-O files.
        static const uint8_t kMac[][4] = {{0xce, 0xfa, 0xed, 0xfe}, {0xcf, 0xfa, 0xed, 0xfe}, {0xca, 0xfe, 0xba, 0xbe}};
        for (const auto& magic : kMac)
            if (std::memcmp(head, magic, 4) == 0) message += " Looks like a Mac binary (DyLib).";
    } else {
        // A DOS header keeps the offset of the PE header in its last four bytes.
        const uint32_t offset = word32(head + 60);
        uint8_t pe[6] = {};
        // The sum is taken in 64 bits, since the offset comes from the file: 0xfffffff0 + 18 would
        // wrap to 2 in 32 bits and pass the size test.
        if (static_cast<uint64_t>(offset) + 18 >= size || std::fseek(file, static_cast<long>(offset), SEEK_SET) != 0 ||
            std::fread(pe, 1, 4, file) != 4) {
            message = "The file is not a valid DLL (file size of " + std::to_string(size) +
                      "B is too small to fit a PE header at reported offset " + std::to_string(offset) + ").";
        } else if (word32(pe) != 0x00004550) {
            // The expected value is the letters "PE" and two zero bytes, read in little-endian
            // order.
            message = "The file is not a valid DLL (expected PE header at offset " + std::to_string(offset) +
                      " to start with 0x00004550, got 0x" + dll_load::Hex(word32(pe), 8) + ").";
        } else if (std::fread(pe + 4, 1, 2, file) != 2) {
            // This read continues right after the four signature bytes, where the machine field
            // stands.
            message = "Couldn't check the PE signature for the file.";
        } else {
            const uint32_t machine = word16(pe + 4);
            if (machine == dll_load::kGameMachine) {
                // Even a matching machine is an error here, because the Windows format itself
                // cannot be opened by dlopen.
                message = "The file is a Windows DLL; this runner loads shared objects (.so).";
            } else {
                // Machines outside this short list are reported more cautiously. For 0x14c the
                // text reads "Machine type mismatch - DLL is type 332 (x86/I386), game is type
                // 34404 (x64/AMD64)."
                const bool known = machine == 0x14c || machine == 0x200 || machine == 0x8664 || machine == 0xaa64;
                message = std::string(known ? "Machine type" : "Possible machine type") + " mismatch - DLL is type " +
                          std::to_string(machine) + " (" + DLL_MachineName(machine) + "), game is type " +
                          std::to_string(dll_load::kGameMachine) + " (" + DLL_MachineName(dll_load::kGameMachine) + ").";
            }
        }
    }
    // Every branch after the successful open comes through here, so an early return added above
    // would leave the file open.
    std::fclose(file);
    return message;
}

// Returns string literals, so the caller never frees the name. Numbers not in the table give
// "Unknown", and the order of the rows does not matter.
const char* DLL_MachineName(uint32_t machine)
{
    struct Row {
        uint32_t number;
        const char* name;
    };
    static const Row kRows[] = {
        {0x1, "TARGET_HOST"}, {0x14c, "x86/I386"}, {0x162, "R3000"},     {0x166, "R4000"},      {0x168, "R10000"},
        {0x169, "WCEMIPSV2"}, {0x184, "ALPHA"},    {0x1a2, "SH3"},       {0x1a3, "SH3DSP"},     {0x1a4, "SH3E"},
        {0x1a6, "SH4"},       {0x1a8, "SH5"},      {0x1c0, "ARM"},       {0x1c2, "THUMB"},      {0xaa64, "ARM64"},
        {0x1c4, "ARMNT"},     {0x1d3, "AM33"},     {0x1f0, "POWERPC"},   {0x1f1, "POWERPCFP"},  {0x200, "IA64"},
        {0x266, "MIPS16"},    {0x284, "ALPHA64"},  {0x366, "MIPSFPU"},   {0x466, "MIPSFPU16"},  {0x520, "TRICORE"},
        {0xcef, "CEF"},       {0xebc, "EBC"},      {0x8664, "x64/AMD64"}, {0x9041, "M32R"},     {0xc0ee, "CEE"},
    };
    for (const Row& row : kRows)
        if (row.number == machine) return row.name;
    return "Unknown";
}
