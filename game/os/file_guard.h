// Guards around the files the game reads and writes by name: files far
// larger than anything the game writes are refused before they are read,
// and the temporary files that a save killed halfway left behind are
// cleared when the game starts.
#pragma once

#include <cstdint>
#include <string>

class CInstance;

namespace game::file_guard {

// A program holds a record per block and label, a macro a line per cell;
// the largest record the game writes is well under a kilobyte. Files many
// times the size of any of them were never the game's and are refused
// unread.
constexpr int64_t kProgramFileLimit = 4 << 20;
constexpr int64_t kMacroFileLimit = 4 << 20;
// The settings file holds a few short "key:value" lines.
constexpr int64_t kSettingsFileLimit = 1 << 20;

// True when the file of the name (as the text reader finds it) is larger
// than limit bytes; its size and the limit then go to the debug log.
bool TooLarge(CInstance* self, CInstance* other, const std::string& name, int64_t limit);

// Removes the new files that a save cut off before its file took the name
// left beside a program, a macro or the settings file (the names only such
// a save makes; a player's own "notes.cvlp.backup" stays).
void ClearStaleSaves(CInstance* self, CInstance* other);

}  // namespace game::file_guard
