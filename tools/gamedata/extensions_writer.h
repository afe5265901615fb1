#pragma once

#include <optional>
#include <vector>

namespace gamedata {

class GameDataWriter;
struct ExtensionPackageDescription;

// The extension chunk (EXTN): the package count and each package record's
// offset (0 for an empty slot). A package record: the tag's, name's,
// version's and a spare text's offsets, then its file list's and option
// list's offsets. A file record: its name's, finalisation name's and
// initialisation name's offsets, its kind, its function count and each
// function record's offset; a function record: its name's offset, id,
// calling kind, return type, external name's offset, argument count and
// argument types. An option record: its name's and value's offsets, its kind.
void WriteExtensions(GameDataWriter& writer, const std::vector<std::optional<ExtensionPackageDescription>>& packages);

}  // namespace gamedata
