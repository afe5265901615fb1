// The system's open and save pickers. On a desktop they run zenity, found on
// PATH and started with its arguments as argv (never through a shell); the
// game's frame waits until the person closes the picker. Without a display
// (headless runs, tests) a picker gives no file at once.
#pragma once

#include <span>
#include <string>

#include "runner/core/routines.h"

// The filter lists a description and its patterns, '|' between each, the
// patterns of one description separated by ';' ("Text|*.txt;*.log|All|*.*").
// Any argument may be null. The chosen path, valid until the next picker,
// or null when the person cancelled or no picker could be shown.
const char* Dialog_GetOpenFileName(const char* filter, const char* defaultName, const char* directory,
                                   const char* title);
// A name chosen without an extension gets the first pattern's ("*.txt"
// gives ".txt").
const char* Dialog_GetSaveFileName(const char* filter, const char* defaultName, const char* directory,
                                   const char* title);

// The picker the runner shows when it has no game-data file: every file,
// no starting folder, an existing file only. The chosen path (UTF-8, as the
// picker gives it) in a new text the caller frees with String_Free; null
// when cancelled or when no picker can be shown.
char* File_ShowOpenDialog();

// Tests see the picker's program and arguments in place of a started
// process: the override writes what the picker would print and answers
// whether a file was chosen. Null restores starting the program.
using FilePickerRunFn = bool (*)(std::span<const char* const> argv, std::string* output);
void FilePicker_SetRunOverride(FilePickerRunFn run);

// What the pickers' built-ins need of the input beside this folder: keys and
// buttons held while a picker was open must not stay down. The start-up
// fills it.
struct FilePickerHooks {
    void (*clearInput)() = nullptr;
};
extern FilePickerHooks g_FilePickerHooks;

// get_open_filename, get_save_filename (filter, name) and their _ext forms
// (filter, name, directory, title): the chosen path, "" when cancelled. An
// opened path may then be read, a saved one written, wherever it lies.
void F_GetOpenFilename(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_GetSaveFilename(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_GetOpenFilenameExt(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_GetSaveFilenameExt(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
