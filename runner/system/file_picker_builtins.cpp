// The picker built-ins: the chosen path is granted to the file built-ins,
// for reading after an open picker and for writing after a save picker.
#include "runner/core/value/value.h"
#include "runner/script/argument_getters.h"
#include "runner/storage/save_path.h"
#include "runner/system/file_picker.h"

FilePickerHooks g_FilePickerHooks;

namespace {

// The two flags pick the variant. Without `extended` only arguments 0 and 1 are read, and the
// dialog gets null for directory and title, so the short built-ins never touch arguments 2 and 3.
void PickerBuiltin(RValue& result, RValue* args, bool save, bool extended)
{
    const char* filter = Arg_GetString(args, 0);
    const char* name = Arg_GetString(args, 1);
    const char* directory = extended ? Arg_GetString(args, 2) : nullptr;
    const char* title = extended ? Arg_GetString(args, 3) : nullptr;
    const char* chosen = save ? Dialog_GetSaveFileName(filter, name, directory, title)
                              : Dialog_GetOpenFileName(filter, name, directory, title);
    // Only a non-null choice is granted, and to one list only: a path picked for opening is not
    // added here to the write list.
    if (chosen != nullptr) PathList_Add(save ? PathList::Write : PathList::Read, chosen, false);
    // A null from the dialog becomes an empty string, so the script gets a string either way.
    RValue_InitString(&result, chosen != nullptr ? chosen : "");
    // Runs after a null choice too, since the dialog has been shown in both cases.
    if (g_FilePickerHooks.clearInput != nullptr) g_FilePickerHooks.clearInput();
}

}  // namespace

void F_GetOpenFilename(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    PickerBuiltin(result, args, false, false);
}

void F_GetSaveFilename(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    PickerBuiltin(result, args, true, false);
}

void F_GetOpenFilenameExt(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    PickerBuiltin(result, args, false, true);
}

void F_GetSaveFilenameExt(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    PickerBuiltin(result, args, true, true);
}
