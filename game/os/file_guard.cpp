/*
 * Measures a file against a size limit before its caller opens it, and deletes temporary files
 * left by unfinished saves. The clean-up runs one search per kind of file: a wildcard mask
 * proposes names, and a name must pass further checks before its file is deleted. Refusals and
 * deletions both go to the debug log.
 */
#include "game/os/file_guard.h"

#include "game/names/link_rows.h"
#include "runner/compiled_code/compiled_code.h"
#include "runner/core/value/conversions.h"
#include "runner/storage/load_save.h"

namespace game::file_guard {

namespace {

using qwl::Value;

void Log(CInstance* self, CInstance* other, const std::string& text)
{
    Value shown(text.c_str()), ignored;
    qwl::CallBuiltin(self, other, ignored.get(), ref_show_debug_message, shown);
}

// The new files a save of "<folder><any name><ending>" (or, without
// anyName, of "<folder><ending>" alone) makes, and only those: the search
// finds the candidates, each then checked whole.
void ClearIn(CInstance* self, CInstance* other, const std::string& folder, const std::string& ending, bool anyName)
{
    const std::string marker = kSaveTemporaryMarker;
    Value mask((folder + (anyName ? "*" : "") + ending + marker + "??????").c_str()), attributes(0.0), found, ignored;
    qwl::CallBuiltin(self, other, found.get(), ref_file_find_first, mask, attributes);
    for (;;) {
        const std::string name = RValue_Kind(found.get()) == VALUE_STRING ? RValue_GetStringOrEmpty(found.get()) : "";
        if (name.empty()) break;
        // The length of the name being saved, without the marker and the six characters after it.
        // For "a.cvlp" it is 6, so the ending is compared from position 1.
        const size_t saved = name.size() - marker.size() - 6;
        if (LoadSave_IsSaveTemporaryName(name.c_str()) && saved >= ending.size() &&
            (anyName || saved == ending.size()) && name.compare(saved - ending.size(), ending.size(), ending) == 0) {
            Value path((folder + name).c_str());
            qwl::CallBuiltin(self, other, ignored.get(), ref_file_delete, path);
            Log(self, other, "Removed an unfinished save: " + folder + name);
        }
        found = Value();
        qwl::CallBuiltin(self, other, found.get(), ref_file_find_next);
    }
}

}  // namespace

bool TooLarge(CInstance* self, CInstance* other, const std::string& name, int64_t limit)
{
    const int64_t size = LoadSave_ReadableFileSize(name.c_str());
    // A file of exactly the limit passes: at 4 << 20, 4194304 bytes are accepted and 4194305
    // refused.
    if (size <= limit) return false;
    Log(self, other, "Refused " + name + ": " + std::to_string(size) + " bytes, more than the " +
                         std::to_string(limit) + " any file of the game holds.");
    return true;
}

void ClearStaleSaves(CInstance* self, CInstance* other)
{
    ClearIn(self, other, "myprograms/", ".cvlp", true);
    ClearIn(self, other, "mymacros/", ".cvlm", true);
    // Here the ending is the whole file name: without anyName the saved length must be exactly 8,
    // so a longer name ending in "data.txt" is left alone.
    ClearIn(self, other, "", "data.txt", false);
}

}  // namespace game::file_guard
