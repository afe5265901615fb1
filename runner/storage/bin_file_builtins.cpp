// Binary files by id: whole files read and written byte by byte.
#include <cstdint>

#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/core/value/value.h"
#include "runner/script/argument_getters.h"
#include "runner/storage/file_builtins.h"
#include "runner/storage/file_stream.h"
#include "runner/storage/file_tables.h"
#include "runner/storage/load_save.h"
#include "runner/storage/save_path.h"

// Gives scripts binary files by id out of a fixed table of slots. Opening takes the first free
// slot from 1 up, so entry 0 is never handed out, and the other calls check the id before they
// touch the slot's stream. The slot's mode (0 read, 1 write, 2 both) decides which byte calls
// work. Closing goes through LoadSave_fclose, while FileTables_Clear deletes the streams directly.
BinFileSlot g_BinFiles[kFileSlots];

namespace {

// Checks the id in argument 0. On failure it shows the error and returns null, and the callers
// then leave without setting a value of their own, except where they did so earlier.
BinFileSlot* OpenSlot(const RValue* args, const char* error)
{
    const int32_t id = Arg_GetInt32(args, 0);
    if (id < 1 || id >= kFileSlots || !g_BinFiles[id].inUse || g_BinFiles[id].stream == nullptr) {
        Error_Show("%s", error);
        return nullptr;
    }
    return &g_BinFiles[id];
}

BinFileSlot* Opened(const RValue* args) { return OpenSlot(args, "File is not opened."); }

void CloseSlot(BinFileSlot& slot)
{
    if (slot.stream != nullptr) LoadSave_fclose(slot.stream);
    // Resetting the whole slot also clears inUse, which frees the id for the next open.
    slot = BinFileSlot();
}

}  // namespace

void FileBin_CloseAll()
{
    for (BinFileSlot& slot : g_BinFiles) CloseSlot(slot);
}

void FileTables_Clear()
{
    // Forgotten, not saved: nothing reaches the disk.
    for (TextFileSlot& slot : g_TextFiles) {
        // Deleting a null stream does nothing, so unused slots need no test.
        delete slot.stream;
        slot = TextFileSlot();
    }
    for (BinFileSlot& slot : g_BinFiles) {
        delete slot.stream;
        slot = BinFileSlot();
    }
    FileFind_Reset();
}

void F_FileBinOpen(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    // Set first, so that each early return below reports failure.
    RValue_InitReal(&result, -1);
    int32_t id = 1;
    while (id < kFileSlots && g_BinFiles[id].inUse) ++id;
    if (id == kFileSlots) {
        Error_Show("Cannot open another file (maximum exceeded).");
        return;
    }
    const char* name = Arg_GetString(args, 0);
    const int32_t mode = Arg_GetInt32(args, 1);
    BinFileSlot& slot = g_BinFiles[id];
    CloseSlot(slot);
    char path[kFilePathCapacity];
    // A file in the save area wins over a bundled one of the same name; a name found in neither
    // gets a save path, where a new file can be made.
    bool resolved = LoadSave_SaveFileExists(name) && LoadSave_ResolveSavePath(path, sizeof path, name);
    if (!resolved) resolved = LoadSave_BundleFileExists(name) && LoadSave_ResolveBundlePath(path, sizeof path, name);
    if (!resolved && !LoadSave_ResolveSavePath(path, sizeof path, name)) path[0] = '\0';
    // Reading must not leave new folders behind, so only the writing modes make them.
    if (mode != 0 && path[0] != '\0') LoadSave_MakePathDirectories(path);
    // A refused name (an empty path) finds nothing to read, so it opens only
    // for writing, and its close then writes nothing.
    LoadSaveStream* stream = LoadSave_fopen(path, mode == 0 ? "rb" : mode == 1 ? "wb" : "rw");
    // The slot is not marked in use until the stream exists, so a failed open uses up no id.
    if (stream == nullptr) {
        g_DebugConsole->Output("Error opening binary file %s\n", name);
        return;
    }
    // Keeps the resolved path, not the script's name, because F_FileBinRewrite reopens the file
    // from it.
    slot.name = path;
    slot.stream = stream;
    slot.mode = mode;
    slot.inUse = true;
    RValue_InitReal(&result, id);
}

void F_FileBinRewrite(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    BinFileSlot* slot = OpenSlot(args, "Trying to rewrite unopened file.");
    if (slot == nullptr) return;
    LoadSave_fclose(slot->stream);
    slot->stream = LoadSave_fopen(slot->name.c_str(), "wb");
    // From here on F_FileBinReadByte refuses the file, even if it was opened for both reading and
    // writing.
    slot->mode = 1;
}

void F_FileBinClose(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (BinFileSlot* slot = OpenSlot(args, "Trying to close unopened file.")) CloseSlot(*slot);
}

void F_FileBinPosition(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (BinFileSlot* slot = Opened(args)) RValue_InitReal(&result, static_cast<double>(LoadSave_ftell(slot->stream)));
}

void F_FileBinSize(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    // Measured on the stream's contents in memory, not on the disk.
    if (BinFileSlot* slot = Opened(args)) RValue_InitReal(&result, static_cast<double>(slot->stream->contents.size()));
}

void F_FileBinSeek(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    BinFileSlot* slot = Opened(args);
    if (slot == nullptr) return;
    const int64_t position = Arg_GetInt64(args, 1);
    // A negative position goes to the start.
    LoadSave_fseek(slot->stream, position < 0 ? 0 : position, 0);
}

void F_FileBinReadByte(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    BinFileSlot* slot = Opened(args);
    if (slot == nullptr) return;
    uint8_t byte = 0;
    // The mode is tested before the read, so a file opened for writing only keeps its position.
    if ((slot->mode == 0 || slot->mode == 2) && LoadSave_fread(&byte, 1, 1, slot->stream) == 1) {
        RValue_InitReal(&result, byte);
        return;
    }
    RValue_InitReal(&result, 0);
    Error_Show("Error reading byte.");
}

void F_FileBinWriteByte(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    BinFileSlot* slot = Opened(args);
    if (slot == nullptr) return;
    // Keeps the low eight bits: 300 is written as 44 and -1 as 255.
    const auto byte = static_cast<uint8_t>(Arg_GetInt64(args, 1) & 0xFF);
    // A file opened for reading ignores the write without an error.
    if (slot->mode == 1 || slot->mode == 2) LoadSave_fwrite(&byte, 1, 1, slot->stream);
}
