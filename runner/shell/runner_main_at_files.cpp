// Files of the working folder named with '@' are moved into sub-folders at start.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/files/file_system.h"
#include "runner/shell/runner_main.h"

namespace {

constexpr size_t kLongestName = 2047;

bool IsPlainWritableFile(const std::string& path)
{
    FileStatus status;
    if (!File_LinkStatus(path.c_str(), &status)) return false;
    return status.kind == FileKind::Regular && status.ownerWritable;
}

void MoveOne(const std::string& folder, const char* name)
{
    std::string moved = name;
    bool any = false;
    for (size_t at = moved.find('@'); at != std::string::npos; at = moved.find('@', at + 1)) {
        // The folder named by everything before this '@' (already-made parents included).
        File_MakeFolder((folder + moved.substr(0, at)).c_str());
        moved[at] = '/';
        any = true;
    }
    if (any) std::rename((folder + name).c_str(), (folder + moved).c_str());
}

}  // namespace

void Runner_MoveAtFiles(const char* path)
{
    // The listing is read whole first: moving files while reading it could
    // show a moved file again or skip one.
    std::string names;
    const bool listed = File_ListFolder(
        path,
        [](const char* name, void* user) {
            const size_t length = std::strlen(name);
            if (length == 0 || length > kLongestName || name[0] == '.') return true;
            if (std::strchr(name, '@') == nullptr) return true;
            static_cast<std::string*>(user)->append(name, length + 1);
            return true;
        },
        &names);
    if (!listed) return;
    std::string folder = path;
    if (!folder.empty() && folder.back() != '/') folder += '/';
    for (size_t start = 0; start < names.size(); start += std::strlen(names.c_str() + start) + 1) {
        const char* name = names.c_str() + start;
        if (IsPlainWritableFile(folder + name)) MoveOne(folder, name);
    }
}
