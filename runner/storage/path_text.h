// Paths as text. Game code writes names with '\' or '/' between the parts
// and sometimes a drive letter; the runner works with absolute '/' paths
// without "." or ".." parts. The conversion looks at the text alone: nothing
// on disk is consulted and the process's working folder is never changed,
// so any thread may resolve names at any time.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// `name` made absolute: a name that starts with a separator is absolute, a
// relative one is taken against `base` (an absolute folder). "." parts and
// empty parts go, ".." removes the part before it (never more than there
// is). A name that starts with a drive letter and ':' names a disk of
// another system and comes back as "C:/..." (base not used), a path that
// lies inside no folder of this one.
std::string Path_Normalise(std::string_view name, std::string_view base);

// Whether `path` is `folder` or lies inside it, compared part by part (so
// "/x/game" does not hold "/x/game2/a"); both normalised. `rest`, when
// given, gets the index in `path` where the text after the folder begins,
// past the separator.
bool Path_IsWithin(std::string_view path, std::string_view folder, size_t* rest = nullptr);
