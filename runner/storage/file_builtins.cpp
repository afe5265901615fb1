// Files and folders by name, the command line's parameters and the
// environment.
#include "runner/storage/file_builtins.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "runner/core/command_line.h"
#include "runner/core/console.h"
#include "runner/core/environment.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/value/value.h"
#include "runner/script/argument_getters.h"
#include "runner/storage/file_stream.h"
#include "runner/storage/file_tables.h"
#include "runner/storage/folders.h"
#include "runner/storage/load_save.h"
#include "runner/storage/save_path.h"

namespace {

// Resolves a name into the save area. The buffer must hold kFilePathCapacity bytes, since the
// pointer carries no size; a refused name leaves it an empty string.
bool SavePath(const char* name, char* path)
{
    if (LoadSave_ResolveSavePath(path, kFilePathCapacity, name)) return true;
    path[0] = '\0';
    return false;
}

// Keeps the same contract as SavePath, for files shipped with the game.
bool BundlePath(const char* name, char* path)
{
    if (LoadSave_ResolveBundlePath(path, kFilePathCapacity, name)) return true;
    path[0] = '\0';
    return false;
}

void Flag(RValue& result, bool flag) { RValue_InitReal(&result, flag ? 1 : 0); }

}  // namespace

void F_FileExists(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    // Only files count: a folder of that name is not a file.
    const char* name = Arg_GetString(args, 0);
    char path[kFilePathCapacity];
    // The save area is asked first. Both lookups share one buffer, which works because the bundle
    // is tried only once the save path has failed.
    const bool inSave = SavePath(name, path) && File_ExistsNotDirectory(path) && LoadSave_FileReadable(path);
    const bool inBundle =
        !inSave && BundlePath(name, path) && File_ExistsNotDirectory(path) && LoadSave_FileReadable(path);
    Flag(result, inSave || inBundle);
}

void F_FileDelete(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const char* name = Arg_GetString(args, 0);
    char path[kFilePathCapacity];
    // Only the save area is tried, so a bundled file cannot be deleted by this call and gives 0. A
    // folder is refused before the delete is reached.
    Flag(result, SavePath(name, path) && File_ExistsNotDirectory(path) && LoadSave_DeleteSaveFile(name));
}

void F_FileRename(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const char* from = Arg_GetString(args, 0);
    // Copied before the second argument is fetched, so the first pointer need not outlive that
    // call.
    const std::string fromName = from;
    const char* to = Arg_GetString(args, 1);
    char fromPath[kFilePathCapacity];
    char toPath[kFilePathCapacity];
    // The steps run in order and stop at the first failure, so nothing is renamed unless the
    // source exists and both names resolve.
    const bool moved = LoadSave_SaveFileExists(fromName.c_str()) && SavePath(fromName.c_str(), fromPath) &&
                       SavePath(to, toPath) && File_Rename(fromPath, toPath) == 0;
    Flag(result, moved);
}

void F_FileCopy(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    // Unlike its neighbours, which give 1 or 0, this returns 0 for success and -1 for failure;
    // each early return relies on this line.
    RValue_InitReal(&result, -1);
    const std::string source = Arg_GetString(args, 0);
    const char* destination = Arg_GetString(args, 1);
    char sourcePath[kFilePathCapacity];
    char destinationPath[kFilePathCapacity];
    // sourcePath is filled only when this is true, so it must not be read otherwise.
    const bool inSave = LoadSave_SaveFileExists(source.c_str()) && SavePath(source.c_str(), sourcePath);
    // The destination's folders are made before the source is opened.
    const bool destinationResolved = SavePath(destination, destinationPath);
    if (destinationResolved) LoadSave_MakePathDirectories(destinationPath);
    int32_t size = 0;
    uint8_t* bytes = inSave ? LoadSave_LoadFileToMemory(sourcePath, &size) : nullptr;
    // Reached both when the save area lacks the file and when loading it from there failed.
    if (bytes == nullptr) bytes = LoadSave_LoadBundleFile(source.c_str(), &size);
    if (bytes == nullptr) {
        g_DebugConsole->Output("Unable to open source file %s\n", source.c_str());
        return;
    }
    // The whole source is in memory by now, and both ways out of here have to free it.
    if (!destinationResolved || !LoadSave_WriteSaveFile(destinationPath, bytes, static_cast<size_t>(size))) {
        g_DebugConsole->Output("Unable to open destination file %s\n", destination);
        MM_Free(bytes);
        return;
    }
    MM_Free(bytes);
    RValue_InitReal(&result, 0);
}

void F_FileAttributes(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const char* name = Arg_GetString(args, 0);
    const uint32_t mask = Arg_GetUInt32(args, 1);
    // The name is passed as given, without SavePath or BundlePath. Bits outside the mask are
    // dropped: attributes 0x21 with mask 0x01 give 1.
    RValue_InitReal(&result, File_GetAttributes(name) & mask);
}

void F_DirectoryExists(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const char* name = Arg_GetString(args, 0);
    char path[kFilePathCapacity];
    // The second lookup can reuse the buffer because the first is finished with it by then.
    Flag(result,
         (SavePath(name, path) && Directory_Exists(path)) || (BundlePath(name, path) && Directory_Exists(path)));
}

void F_DirectoryCreate(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    char path[kFilePathCapacity];
    // Folders are made in the save area only; a refused name gives 0 and creates nothing.
    Flag(result, SavePath(Arg_GetString(args, 0), path) && Directory_CreateAll(path));
}

void F_DirectoryDestroy(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    char path[kFilePathCapacity];
    // The test matters: a refused name leaves an empty path, which must not reach a recursive
    // delete. The script gets no result either way.
    if (SavePath(Arg_GetString(args, 0), path)) Directory_DeleteRecursive(path);
}

void F_ParameterCount(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue_InitReal(&result, Runner_ArgumentCount());
}

void F_ParameterString(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const char* token = Runner_Argument(Arg_GetInt32(args, 0));
    // A null token becomes an empty string, so a script cannot tell a missing parameter from an
    // empty one.
    RValue_InitString(&result, token != nullptr ? token : "");
}

void F_EnvironmentGetVariable(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    // The buffer is this function's to free, and only after the result has been made from it. An
    // unset variable reads as an empty string.
    char* value = Support_GetEnvUTF8(Arg_GetString(args, 0));
    RValue_InitString(&result, value != nullptr ? value : "");
    MM_Free(value);
}
