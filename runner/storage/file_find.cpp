// file_find_first, file_find_next and file_find_close: the names a mask
// matches in the save area, then those beside the game, each once.
#include <algorithm>
#include <cstring>
#include <fnmatch.h>
#include <string>
#include <vector>

#include "platform/files/file_system.h"
#include "runner/core/value/value.h"
#include "runner/script/argument_getters.h"
#include "runner/storage/file_builtins.h"
#include "runner/storage/file_tables.h"
#include "runner/storage/folders.h"
#include "runner/storage/save_path.h"

namespace {

constexpr uint32_t kListedAttributes = 0x37;

struct FindState {
    std::vector<std::string> names;
    size_t cursor = 0;
    bool active = false;
};

FindState s_find;

struct Collector {
    std::string folder;
    std::string pattern;
    uint32_t wanted;
    std::vector<std::string>* names;
};

uint32_t AttributesOf(const std::string& path, const char* name)
{
    FileStatus status;
    if (!File_Status(path.c_str(), &status)) return 0;
    uint32_t bits = status.ownerWritable ? 0 : kFileAttributeReadOnly;
    if (name[0] == '.') bits |= kFileAttributeHidden;
    bits |= status.kind == FileKind::Folder ? kFileAttributeDirectory : kFileAttributeArchive;
    return bits & kListedAttributes;
}

// Folders only when asked for; other entries unless the mask asks for
// attributes they lack.
bool Listed(uint32_t attributes, uint32_t wanted)
{
    if ((attributes & kFileAttributeDirectory) != 0) return (wanted & kFileAttributeDirectory) != 0;
    return (wanted & ~kFileAttributeDirectory) == 0 || (wanted & attributes) != 0;
}

bool Visit(const char* name, void* user)
{
    auto* collector = static_cast<Collector*>(user);
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return true;
    if (fnmatch(collector->pattern.c_str(), name, FNM_CASEFOLD) != 0) return true;
    if (!Listed(AttributesOf(collector->folder + "/" + name, name), collector->wanted)) return true;
    std::vector<std::string>& names = *collector->names;
    if (std::find(names.begin(), names.end(), name) == names.end()) names.emplace_back(name);
    return true;
}

// A resolved mask split into its folder and its name pattern; "*.*" matches
// every name, as the masks game code is written for expect.
void Collect(const char* resolved, uint32_t wanted, std::vector<std::string>* names)
{
    if (resolved[0] == '\0') return;
    const char* slash = std::strrchr(resolved, '/');
    if (slash == nullptr) return;
    Collector collector{std::string(resolved, static_cast<size_t>(slash - resolved)), slash + 1, wanted, names};
    if (collector.folder.empty()) collector.folder = "/";
    if (collector.pattern == "*.*") collector.pattern = "*";
    File_ListFolder(collector.folder.c_str(), Visit, &collector);
}

}  // namespace

void FileFind_Reset() { s_find = FindState(); }

void F_FileFindFirst(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    FileFind_Reset();
    const char* mask = Arg_GetString(args, 0);
    const auto wanted = static_cast<uint32_t>(Arg_GetInt32(args, 1));
    // The save area's names come first, then the game folder's that are not
    // among them. A folder listing comes in no set order: each location's is
    // sorted, so a list reads the same on every run.
    char path[kFilePathCapacity];
    for (const bool saveArea : {true, false}) {
        const bool resolved = saveArea ? LoadSave_ResolveSavePath(path, sizeof path, mask)
                                       : LoadSave_ResolveBundlePath(path, sizeof path, mask);
        std::vector<std::string> found;
        if (resolved) Collect(path, wanted, &found);
        std::sort(found.begin(), found.end());
        for (std::string& name : found)
            if (std::find(s_find.names.begin(), s_find.names.end(), name) == s_find.names.end())
                s_find.names.push_back(std::move(name));
    }
    if (s_find.names.empty()) {
        RValue_InitString(&result, "");
        return;
    }
    s_find.active = true;
    s_find.cursor = 1;
    RValue_InitString(&result, s_find.names[0].c_str());
}

void F_FileFindNext(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    if (!s_find.active || s_find.cursor >= s_find.names.size()) {
        RValue_InitString(&result, "");
        return;
    }
    RValue_InitString(&result, s_find.names[s_find.cursor++].c_str());
}

void F_FileFindClose(RValue&, CInstance*, CInstance*, int32_t, RValue*) { FileFind_Reset(); }
