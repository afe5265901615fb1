/*
 * Rewrites names as absolute '/' paths and compares such paths by whole parts. Path_Normalise
 * collects the parts of the base, where it applies, and then of the name in one list, so a ".." in
 * the name can remove parts of the base. Path_IsWithin relies on that form, as it compares
 * characters and knows only '/'.
 */
#include "runner/storage/path_text.h"

#include <vector>

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

bool HasDrive(std::string_view name)
{
    const char c = name.size() >= 2 ? name[0] : '\0';
    // The '\0' chosen for names under two characters fails the letter test, so name[1] is not read
    // for them.
    return ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) && name[1] == ':';
}

// Adds the parts of `text` to `parts`, dropping "." and resolving "..".
void AddParts(std::string_view text, std::vector<std::string_view>* parts)
{
    size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && IsSeparator(text[at])) ++at;
        size_t end = at;
        while (end < text.size() && !IsSeparator(text[end])) ++end;
        const std::string_view part = text.substr(at, end - at);
        if (part == "..") {
            // At the root there is nothing to remove, so further ".." parts have no effect.
            if (!parts->empty()) parts->pop_back();
        } else if (!part.empty() && part != ".") {
            parts->push_back(part);
        }
        at = end;
    }
}

}  // namespace

std::string Path_Normalise(std::string_view name, std::string_view base)
{
    std::string_view prefix;
    std::vector<std::string_view> parts;
    if (HasDrive(name)) {
        prefix = name.substr(0, 2);
        name.remove_prefix(2);
    } else if (name.empty() || !IsSeparator(name[0])) {
        AddParts(base, &parts);
    }
    // "../a/./b" against "/x/game" gives "/x/a/b".
    AddParts(name, &parts);
    std::string path(prefix);
    for (std::string_view part : parts) {
        path += '/';
        path += part;
    }
    if (parts.empty()) path += '/';
    return path;
}

bool Path_IsWithin(std::string_view path, std::string_view folder, size_t* rest)
{
    while (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
    if (folder.empty() || path.substr(0, folder.size()) != folder) return false;
    size_t after = folder.size();
    if (folder != "/") {
        if (path.size() > after && path[after] != '/') return false;
        // For "/x/game/a" in "/x/game" the index moves from 7 to 8, past the '/'. When both are
        // equal it stays at the path's length, leaving an empty rest.
        if (path.size() > after) ++after;
    }
    if (rest != nullptr) *rest = after;
    return true;
}
