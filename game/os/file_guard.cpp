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

void ClearIn(CInstance* self, CInstance* other, const std::string& folder, const std::string& extension)
{
    // Six characters after the extension: the file layer's temporary names.
    Value mask((folder + "*" + extension + ".??????").c_str()), attributes(0.0), found, ignored;
    qwl::CallBuiltin(self, other, found.get(), ref_file_find_first, mask, attributes);
    for (;;) {
        const std::string name = RValue_Kind(found.get()) == VALUE_STRING ? RValue_GetStringOrEmpty(found.get()) : "";
        if (name.empty()) break;
        Value path((folder + name).c_str());
        qwl::CallBuiltin(self, other, ignored.get(), ref_file_delete, path);
        Log(self, other, "Removed an unfinished save: " + folder + name);
        found = Value();
        qwl::CallBuiltin(self, other, found.get(), ref_file_find_next);
    }
}

}  // namespace

bool TooLarge(CInstance* self, CInstance* other, const std::string& name, int64_t limit)
{
    const int64_t size = LoadSave_ReadableFileSize(name.c_str());
    if (size <= limit) return false;
    Log(self, other, "Refused " + name + ": " + std::to_string(size) + " bytes, more than the " +
                         std::to_string(limit) + " any file of the game holds.");
    return true;
}

void ClearStaleSaves(CInstance* self, CInstance* other)
{
    ClearIn(self, other, "myprograms/", ".cvlp");
    ClearIn(self, other, "mymacros/", ".cvlm");
}

}  // namespace game::file_guard
