// The filename_* built-ins: parts of a path as text.
#include <cstring>
#include <string>

#include "runner/core/error/error.h"
#include "runner/core/value/value.h"
#include "runner/script/argument_getters.h"
#include "runner/storage/file_builtins.h"
#include "runner/storage/file_tables.h"
#include "runner/storage/folders.h"
#include "runner/storage/load_save.h"
#include "runner/storage/save_path.h"

namespace {

// The argument's text; null for a missing argument (no string there).
const char* PathArg(const RValue* args)
{
    // A value of any kind but string, a number for instance, gives null, and each caller decides
    // whether that means empty text or an error.
    return RValue_Kind(&args[0]) == VALUE_STRING ? RValue_GetStringOrEmpty(&args[0]) : nullptr;
}

// Accepts both separators and gives npos when there is none, which callers test before they cut.
size_t LastSeparator(const std::string& path) { return path.find_last_of("\\/"); }

// The folder (with its separator) of a bare file name found in the save
// area, else beside the game; empty when it is in neither.
std::string FolderOfFoundFile(const char* name)
{
    char path[kFilePathCapacity];
    // The name must both exist and resolve; if either fails in the save area, the game's own
    // folder is tried.
    bool found = LoadSave_SaveFileExists(name) && LoadSave_ResolveSavePath(path, sizeof path, name);
    if (!found) found = LoadSave_BundleFileExists(name) && LoadSave_ResolveBundlePath(path, sizeof path, name);
    if (!found) return std::string();
    const std::string full = path;
    const size_t cut = LastSeparator(full);
    return cut == std::string::npos ? std::string() : full.substr(0, cut + 1);
}

void Text(RValue& result, const std::string& text) { RValue_InitString(&result, text.c_str()); }

}  // namespace

void F_FilenameName(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const char* path = PathArg(args);
    Text(result, path != nullptr ? Path_GetFileName(path) : std::string());
}

void F_FilenameExt(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const char* path = PathArg(args);
    Text(result, path != nullptr ? Path_GetExtension(path) : std::string());
}

void F_FilenameDrive(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const char* path = PathArg(args);
    Text(result, path != nullptr ? Path_GetDrive(path) : std::string());
}

void F_FilenamePath(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const char* text = PathArg(args);
    // Undefined passes as empty text, while any other kind that is not a string reports an error
    // and leaves the result as it was.
    if (text == nullptr && RValue_Kind(&args[0]) != VALUE_UNDEFINED) {
        Error_Show("null string passed to filename_path");
        return;
    }
    const std::string path = text != nullptr ? text : "";
    // Returns before the lookup below, so an empty name is never searched for.
    if (path.empty()) {
        Text(result, std::string());
        return;
    }
    const size_t cut = LastSeparator(path);
    // "a/b.txt" gives "a/" from the text alone, whether or not the file exists; only a name
    // without a separator, such as "b.txt", is looked up on disk.
    std::string folder = cut != std::string::npos ? path.substr(0, cut + 1) : FolderOfFoundFile(path.c_str());
    if (folder.empty()) {
        Text(result, folder);
        return;
    }
    if (folder.back() != '\\' && folder.back() != '/') folder += '\\';
    Text(result, folder);
}

void F_FilenameDir(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const char* text = PathArg(args);
    if (text == nullptr && RValue_Kind(&args[0]) != VALUE_UNDEFINED) {
        Error_Show("null string passed to filename_dir");
        return;
    }
    const std::string path = text != nullptr ? text : "";
    const size_t cut = LastSeparator(path);
    // Unlike filename_path, the cut leaves the separator out: "a/b.txt" gives "a".
    std::string folder = cut != std::string::npos ? path.substr(0, cut) : std::string();
    if (folder.empty() && !path.empty()) {
        folder = FolderOfFoundFile(path.c_str());
    }
    // The looked-up folder ends in a separator, which is dropped here, as is the one left by a
    // doubled separator: "a//b" gives "a/" and then "a". The size test keeps a lone "/" whole.
    if (folder.size() > 1 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
    Text(result, folder);
}

void F_FilenameChangeExt(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const char* text = PathArg(args);
    if (text == nullptr) {
        Text(result, std::string());
        return;
    }
    const std::string path = text;
    const std::string extension = Arg_GetString(args, 1);
    // With a dot present, the text from the last one on is replaced by the extension exactly as
    // given, so the caller supplies its dot: "save.dat" with ".bak" gives "save.bak", and with
    // empty text "save". Only a path without any dot gets one added, so "save" with "bak" gives
    // "save.bak".
    const size_t dot = path.rfind('.');
    if (dot != std::string::npos)
        Text(result, path.substr(0, dot) + extension);
    else if (extension.empty() || extension[0] == '.')
        Text(result, path + extension);
    else
        Text(result, path + "." + extension);
}
