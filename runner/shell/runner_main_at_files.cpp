// Files of the working folder named with '@' are moved into sub-folders at start.
#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "runner/shell/runner_main.h"

namespace {

constexpr size_t kLongestName = 2047;

bool IsPlainWritableFile(const std::string& path)
{
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0) return false;
    return S_ISREG(status.st_mode) && (status.st_mode & S_IWUSR) != 0;
}

void MoveOne(const std::string& folder, const char* name)
{
    std::string moved = name;
    bool any = false;
    for (size_t at = moved.find('@'); at != std::string::npos; at = moved.find('@', at + 1)) {
        // The folder named by everything before this '@' (already-made parents included).
        mkdir((folder + moved.substr(0, at)).c_str(), 0755);
        moved[at] = '/';
        any = true;
    }
    if (any) std::rename((folder + name).c_str(), (folder + moved).c_str());
}

}  // namespace

void Runner_MoveAtFiles(const char* path)
{
    DIR* directory = opendir(path);
    if (directory == nullptr) return;
    std::string folder = path;
    if (!folder.empty() && folder.back() != '/') folder += '/';
    // The listing is read whole first: moving files while reading it could
    // show a moved file again or skip one.
    std::string names;
    while (const dirent* entry = readdir(directory)) {
        const size_t length = std::strlen(entry->d_name);
        if (length == 0 || length > kLongestName || entry->d_name[0] == '.') continue;
        if (std::strchr(entry->d_name, '@') == nullptr) continue;
        names.append(entry->d_name, length + 1);
    }
    closedir(directory);
    for (size_t start = 0; start < names.size(); start += std::strlen(names.c_str() + start) + 1) {
        const char* name = names.c_str() + start;
        if (IsPlainWritableFile(folder + name)) MoveOne(folder, name);
    }
}
