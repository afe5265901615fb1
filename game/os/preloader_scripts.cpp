// The script file preloader_scripts: get_program_info reads the settings file
// data.txt into the global map `programdata`.
#include "game/names/game_strings.h"
#include "game/names/link_rows.h"
#include "game/names/routines.h"
#include "game/os/file_guard.h"
#include "game/panels/panel_support.h"

namespace game {

namespace {

using namespace panel;

Value Text(int32_t index) { return Value(GameString(STRINGS_PRELOADER_SCRIPTS, index)); }

}  // namespace

// `programdata` holds the game's own version 3 first, then one entry per
// "key:value" line of data.txt, the values as text; the first value of a key
// stays. A missing file reads as an empty one, and a line without a colon
// (an empty one included) holds no setting: both are skipped, the game starts.
// So does a file far larger than any settings file, unread, with a line in
// the debug log.
RValue* qwl_Script_get_program_info(CInstance* self, CInstance* other, RValue* result, int32_t, RValue**)
{
    qwl::ScriptFrame frame("qwl_Script_get_program_info");
    RValue_InitUndefined(result);
    Value map, ignored;
    qwl::CallBuiltin(self, other, map.get(), ref_ds_map_create);
    qwl::SetGlobal(row_programdata, map);
    Value versionKey = Text(str_preloader_scripts::version), ownVersion(3.0);
    qwl::CallBuiltin(self, other, ignored.get(), ref_ds_map_set, map, versionKey, ownVersion);

    Value name = Text(str_preloader_scripts::data_txt), exists, file;
    qwl::CallBuiltin(self, other, exists.get(), ref_file_exists, name);
    if (!Truth(exists)) return result;
    // A file far larger than a few settings is not read: the game starts
    // with its defaults.
    if (file_guard::TooLarge(self, other, RValue_GetStringOrEmpty(name.get()), file_guard::kSettingsFileLimit))
        return result;
    qwl::CallBuiltin(self, other, file.get(), ref_file_text_open_read, name);
    if (Number(file) < 0) return result;
    Value colon = Text(str_preloader_scripts::colon);
    for (;;) {
        Value atEnd;
        qwl::CallBuiltin(self, other, atEnd.get(), ref_file_text_eof, file);
        if (Truth(atEnd)) break;
        Value line, pieces;
        qwl::CallBuiltin(self, other, line.get(), ref_file_text_read_string, file);
        qwl::CallBuiltin(self, other, ignored.get(), ref_file_text_readln, file);
        qwl::CallBuiltin(self, other, pieces.get(), ref_string_split, line, colon);
        if (RValue_Kind(pieces.get()) != VALUE_ARRAY || RefArray_Length(pieces->arr) < 2) continue;
        const Value key(*RefArray_Element(pieces->arr, 0)), value(*RefArray_Element(pieces->arr, 1));
        CallByName(self, other, "ds_map_add", {map, key, value});
    }
    qwl::CallBuiltin(self, other, ignored.get(), ref_file_text_close, file);
    return result;
}

}  // namespace game
