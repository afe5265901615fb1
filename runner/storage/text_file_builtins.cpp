// Text files by id: opening, reading and writing them line by line.
#include <cstdio>
#include <string>

#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/value/value.h"
#include "runner/script/argument_getters.h"
#include "runner/storage/file_builtins.h"
#include "runner/storage/file_stream.h"
#include "runner/storage/file_tables.h"
#include "runner/storage/folders.h"
#include "runner/storage/load_save.h"
#include "runner/storage/save_path.h"

// Entry 0 is left unused: ids start at 1 and the id checks refuse anything lower, so 0 can stand
// for "no slot".
TextFileSlot g_TextFiles[kFileSlots];

namespace {

// The first free slot, or 0 after the exhaustion error.
int32_t FreeTextSlot()
{
    // Looks at the mode alone, so a slot whose stream is null still counts as taken until it is
    // closed.
    for (int32_t id = 1; id < kFileSlots; ++id)
        if (g_TextFiles[id].mode == TEXT_FILE_FREE) return id;
    Error_Show("Cannot open another file (maximum exceeded).");
    return 0;
}

// Takes over the stream, which may be null when the open failed; from here the slot's close
// releases it.
void Occupy(int32_t id, std::string name, LoadSaveStream* stream, int32_t mode)
{
    TextFileSlot& slot = g_TextFiles[id];
    // A stream still held by the slot is closed first, because its pointer is overwritten just
    // below and nothing else would close it.
    if (slot.stream != nullptr) LoadSave_fclose(slot.stream);
    slot.name = std::move(name);
    slot.stream = stream;
    slot.mode = mode;
}

// The slot of an id in the mode, or null after the misuse error.
TextFileSlot* SlotIn(const RValue* args, int32_t mode, const char* error)
{
    const int32_t id = Arg_GetInt32(args, 0);
    // The range is tested before the id is used as an index. The last test refuses a slot that was
    // given out with a null stream, so the callers can use the stream without checking it.
    if (id < 1 || id >= kFileSlots || g_TextFiles[id].mode != mode || g_TextFiles[id].stream == nullptr) {
        Error_Show("%s", error);
        return nullptr;
    }
    return &g_TextFiles[id];
}

TextFileSlot* Reading(const RValue* args) { return SlotIn(args, TEXT_FILE_READ, "File is not opened for reading."); }
TextFileSlot* Writing(const RValue* args) { return SlotIn(args, TEXT_FILE_WRITE, "File not opened for writing."); }

void MakeFolderOf(const char* path)
{
    // A refused name arrives here as an empty path and has no folder to make.
    if (path[0] != '\0') LoadSave_MakePathDirectories(path);
}

}  // namespace

void LoadSave_CloseTextFiles() { FileText_CloseAll(); }

void FileText_CloseAll()
{
    // Walks by reference so that the table itself changes. Assigning a default slot puts name,
    // stream and mode back to their starting values, which makes the ids free for reuse.
    for (TextFileSlot& slot : g_TextFiles) {
        if (slot.stream != nullptr) LoadSave_fclose(slot.stream);
        slot = TextFileSlot();
    }
}

void F_FileTextOpenFromString(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    // Set before any check, so each early return below hands -1 to the script.
    RValue_InitReal(&result, -1);
    // The kind is checked instead of converting: a number passed here is refused, not turned into
    // text.
    if (RValue_Kind(&args[0]) != VALUE_STRING) {
        g_DebugConsole->Output("ERROR!!! :: wrong type for filename\n");
        return;
    }
    const int32_t id = FreeTextSlot();
    if (id == 0) return;
    const char* text = RValue_GetStringOrEmpty(&args[0]);
    // The length runs to the first zero byte. The slot gets a fixed name, as there is no path
    // behind it.
    Occupy(id, "FileFromString", LoadSave_OpenBytes(text, std::char_traits<char>::length(text)), TEXT_FILE_READ);
    RValue_InitReal(&result, id);
}

void F_FileTextOpenRead(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_InitReal(&result, -1);
    // The slot is sought before the file, so a full table raises its error even when the file does
    // not exist.
    const int32_t id = FreeTextSlot();
    if (id == 0) return;
    const char* name = Arg_GetString(args, 0);
    char path[kFilePathCapacity];
    // The save area wins over the game's own files: with "a.txt" in both, the saved copy is read.
    // The second lookup reuses the path buffer, which is fine because it runs just when the first
    // one failed.
    bool found = LoadSave_SaveFileExists(name) && LoadSave_ResolveSavePath(path, sizeof path, name);
    if (!found) found = LoadSave_BundleFileExists(name) && LoadSave_ResolveBundlePath(path, sizeof path, name);
    if (!found) {
        g_DebugConsole->Output("ERROR!!! :: Failed to open file: %s\n", name);
        return;
    }
    LoadSaveStream* stream = LoadSave_fopen(path, "rt");
    if (stream == nullptr) {
        // Here the resolved path is printed, while the message above prints the name as given,
        // since no path was found for it.
        g_DebugConsole->Output("ERROR!!! :: Failed to open file: %s\n", path);
        return;
    }
    Occupy(id, path, stream, TEXT_FILE_READ);
    RValue_InitReal(&result, id);
}

void F_FileTextOpenWrite(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_InitReal(&result, -1);
    const int32_t id = FreeTextSlot();
    if (id == 0) return;
    // A refused name still opens (the resolver has printed why); its close
    // then writes nothing.
    char path[kFilePathCapacity];
    if (!LoadSave_ResolveSavePath(path, sizeof path, Arg_GetString(args, 0))) path[0] = '\0';
    MakeFolderOf(path);
    Occupy(id, path, LoadSave_fopen(path, "w"), TEXT_FILE_WRITE);
    RValue_InitReal(&result, id);
}

void F_FileTextOpenAppend(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_InitReal(&result, -1);
    const int32_t id = FreeTextSlot();
    if (id == 0) return;
    const char* name = Arg_GetString(args, 0);
    char path[kFilePathCapacity];
    // An empty path marks a refused name for the rest of the function: it skips the copy and the
    // folder, and picks the other open mode.
    if (!LoadSave_ResolveSavePath(path, sizeof path, name)) path[0] = '\0';
    // A file only beside the game is copied into the save area first.
    if (path[0] != '\0' && !LoadSave_SaveFileExists(name) && LoadSave_BundleFileExists(name)) {
        int32_t size = 0;
        if (uint8_t* bytes = LoadSave_LoadBundleFile(name, &size)) {
            LoadSave_WriteSaveFile(path, bytes, static_cast<size_t>(size));
            // The loader allocates this block with MM_Alloc, so it has to go back through MM_Free,
            // not delete[].
            MM_Free(bytes);
        }
    }
    MakeFolderOf(path);
    // "a+" keeps the present contents, including those just copied. A refused name opens with "w",
    // the same way as in F_FileTextOpenWrite.
    LoadSaveStream* stream = path[0] != '\0' ? LoadSave_fopen(path, "a+") : LoadSave_fopen(path, "w");
    Occupy(id, path, stream, TEXT_FILE_WRITE);
    RValue_InitReal(&result, id);
}

// The result tells whether the close kept its promise: 1 when a written file
// reached the disk under its name (or a read file was closed), 0 when the
// save failed or the slot held no file.
void F_FileTextClose(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_InitReal(&result, 0);
    const int32_t id = Arg_GetInt32(args, 0);
    if (id < 1 || id >= kFileSlots) {
        Error_Show("Trying to close text file that has not been opened.");
        return;
    }
    TextFileSlot& slot = g_TextFiles[id];
    // The test for null comes first, so a slot without a stream yields false and no close is
    // tried.
    const bool closed = slot.stream != nullptr && LoadSave_fclose(slot.stream);
    // The slot is emptied even when the close failed, so the id is free again and closing it a
    // second time returns 0.
    slot = TextFileSlot();
    RValue_InitReal(&result, closed ? 1 : 0);
}

// Reads the rest of the line without its line end. On "ab\ncd" the first call gives "ab" and a
// second gives an empty string, because the position still stands at the line end;
// F_FileTextReadln has to step over it before "cd" can be read.
void F_FileTextReadString(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    TextFileSlot* slot = Reading(args);
    if (slot == nullptr) return;
    LoadSaveStream* stream = slot->stream;
    std::string text;
    int32_t c = 0;
    while (!LoadSave_feof(stream)) {
        c = LoadSave_fgetc(stream);
        if (c == '\n' || c == '\r') {
            --stream->position;  // the line end stays unread
            break;
        }
        // A value of 255 is skipped, not added, and the loop goes on to the end test.
        if (c != 255) text += static_cast<char>(c);
    }
    RValue_InitString(&result, text.c_str());
}

// Reads from the current position through the next '\n' and keeps it in the result. A '\r' before
// it is kept too: "x\r\n" comes back whole. The last line may lack a line end, and then the end of
// the stream stops the loop.
void F_FileTextReadln(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    TextFileSlot* slot = Reading(args);
    if (slot == nullptr) return;
    LoadSaveStream* stream = slot->stream;
    std::string text;
    while (!LoadSave_feof(stream)) {
        const int32_t c = LoadSave_fgetc(stream);
        text += static_cast<char>(c);
        if (c == '\n') break;
    }
    RValue_InitString(&result, text.c_str());
}

void F_FileTextReadReal(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    // When the slot is refused, the result is left as it came in; the other readers here do the
    // same.
    if (TextFileSlot* slot = Reading(args)) RValue_InitReal(&result, LoadSave_ReadReal(slot->stream));
}

void F_FileTextEof(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (TextFileSlot* slot = Reading(args)) RValue_InitReal(&result, LoadSave_feof(slot->stream) ? 1 : 0);
}

void F_FileTextEoln(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (TextFileSlot* slot = Reading(args)) RValue_InitReal(&result, LoadSave_feoln(slot->stream) ? 1 : 0);
}

void F_FileTextWriteString(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (TextFileSlot* slot = Writing(args)) LoadSave_fputs(slot->stream, Arg_GetString(args, 1));
}

void F_FileTextWriteReal(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    TextFileSlot* slot = Writing(args);
    if (slot == nullptr) return;
    char text[64];
    // "%g" keeps six significant digits: 3.14159265 is written as "3.14159 " and 1234567 as
    // "1.23457e+06 ". The trailing space keeps numbers written one after another apart.
    std::snprintf(text, sizeof text, "%g ", Arg_GetReal(args, 1));
    LoadSave_fputs(slot->stream, text);
}

void F_FileTextWriteln(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (TextFileSlot* slot = Writing(args)) LoadSave_fputs(slot->stream, "\n");
}
