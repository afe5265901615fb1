// Zip archives built by game code: zip_create, zip_add_file and zip_save.
// A save loads every source file (asynchronous loads), compresses them on a
// job worker into an archive in memory, and writes it (an asynchronous
// save); one "Save-Load" event ends it.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "runner/buffers/buffer.h"
#include "runner/buffers/buffer_table.h"
#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/core/gc/gc.h"
#include "runner/core/job_manager.h"
#include "runner/core/value/value.h"
#include "runner/saveload/async_save_load.h"
#include "runner/saveload/zip_archive.h"
#include "runner/saveload/zip_library.h"
#include "runner/script/argument_getters.h"

namespace {

// Gives back the buffers the loads filled. The ids stay in the entries, so the next save or the
// destructor can still pass them to DeleteBuffer.
void ReleaseEntryBuffers(OVZipFile* zip)
{
    for (OVZipFile::Entry& entry : zip->entries)
        if (entry.buffer >= 0) AsyncSaveLoad_ReleaseBuffer(entry.buffer);
}

// Every ending of a save: the archive buffer given back, the zip usable
// and collectable again.
void EndSave(OVZipFile* zip)
{
    // The buffer may have been deleted during the save, so it is looked up before it is released.
    if (Buffer_Get(zip->archiveBuffer) != nullptr) AsyncSaveLoad_ReleaseBuffer(zip->archiveBuffer);
    zip->saving = false;
    // Comes last, since from here on the collector may free the zip.
    GC_RemoveRoot(zip);
}

// A negative id means no buffer. Setting the id back to -1 makes a second call on the same field
// do nothing.
void DeleteBuffer(int32_t* buffer)
{
    if (*buffer < 0) return;
    Buffer_Delete(*buffer);
    *buffer = -1;
}

// The whole content of a zip library source.
bool ReadSource(zip_source_t* source, std::vector<uint8_t>* bytes)
{
    const ZipLibrary* lib = ZipLibrary_Get();
    if (lib == nullptr) return false;
    if (lib->sourceOpen(source) != 0) return false;
    bool ok = lib->sourceSeek(source, 0, SEEK_END) == 0;
    // After the seek to the end, the position is the size.
    const zip_int64_t size = ok ? lib->sourceTell(source) : -1;
    // The size has to fit the int32_t that ZipFinishBuild casts it to. The seek back to 0 is
    // needed because reading starts at the current position.
    ok = size >= 0 && size < INT32_MAX && lib->sourceSeek(source, 0, SEEK_SET) == 0;
    if (ok) {
        bytes->resize(static_cast<size_t>(size));
        // A short read counts as a failure; an empty source is complete without a read.
        ok = size == 0 || lib->sourceRead(source, bytes->data(), static_cast<zip_uint64_t>(size)) == size;
    }
    lib->sourceClose(source);
    return ok;
}

// Builds the number from the highest byte down, so the byte at `at` ends up lowest: 50 4B 05 06
// gives 0x06054B50. There is no bounds check; the caller makes sure that `width` bytes, at most 4,
// follow `at`.
uint32_t ReadLE(const std::vector<uint8_t>& bytes, size_t at, int width)
{
    uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i) value = value << 8 | bytes[at + static_cast<size_t>(i)];
    return value;
}

void WriteLE16(std::vector<uint8_t>* bytes, size_t at, uint16_t value)
{
    (*bytes)[at] = static_cast<uint8_t>(value & 0xFF);
    (*bytes)[at + 1] = static_cast<uint8_t>(value >> 8);
}

// The library marks deflate's level in the flags (bits 1 and 2, which only
// describe how hard the data was packed) and its own version in the low
// byte of "version made by"; this archive's records carry 0 in both. The
// walk follows the end record and the central directory the library has
// just written, every offset checked against the bytes.
void ClearLibraryMarks(std::vector<uint8_t>* bytes)
{
    // Fixed sizes of the three kinds of record; names, extra fields and comments come on top.
    constexpr size_t kEnd = 22;
    constexpr size_t kCentral = 46;
    constexpr size_t kLocal = 30;
    constexpr uint16_t kPackingBits = 0x0006;
    if (bytes->size() < kEnd) return;
    // The end record is the last 22 bytes only when the archive has no comment, and BuildArchive
    // sets none.
    const size_t end = bytes->size() - kEnd;
    if (ReadLE(*bytes, end, 4) != 0x06054B50u) return;
    // The end record holds the number of central records at offset 10 and the position of the
    // first at offset 16.
    const uint32_t count = ReadLE(*bytes, end + 10, 2);
    size_t at = ReadLE(*bytes, end + 16, 4);
    for (uint32_t i = 0; i < count; ++i) {
        // `at > end` is tested first because the subtraction is unsigned and would wrap to a huge
        // number. A record that doesn't fit or match ends the walk.
        if (at > end || end - at < kCentral || ReadLE(*bytes, at, 4) != 0x02014B50u) return;
        // Clears both bytes; the high one, the system, is already 0 through ZIP_OPSYS_DOS.
        WriteLE16(bytes, at + 4, 0);
        // Flags of 0x0802 become 0x0800, so the bit that marks a UTF-8 name stays.
        WriteLE16(bytes, at + 8, static_cast<uint16_t>(ReadLE(*bytes, at + 8, 2) & ~kPackingBits));
        const size_t local = ReadLE(*bytes, at + 42, 4);
        // A file's flags stand both in its central record and in its local header, and the two
        // should agree.
        if (local < end && end - local >= kLocal && ReadLE(*bytes, local, 4) == 0x04034B50u)
            WriteLE16(bytes, local + 6, static_cast<uint16_t>(ReadLE(*bytes, local + 6, 2) & ~kPackingBits));
        // The next record comes after this one's name, extra field and comment: with an 8-byte
        // name and nothing else, 46 + 8 = 54 bytes further on.
        at += kCentral + ReadLE(*bytes, at + 28, 2) + ReadLE(*bytes, at + 30, 2) + ReadLE(*bytes, at + 32, 2);
    }
}

// The archive of the zip's loaded entries, in the order added, deflated.
bool BuildArchive(OVZipFile* zip)
{
    const char* reason = "";
    const ZipLibrary* lib = ZipLibrary_Get(&reason);
    if (lib == nullptr) {
        g_DebugConsole->Output("Couldn't start creation of zip: %s (%s)\n", zip->outputPath.c_str(), reason);
        return false;
    }
    zip_error_t error;
    lib->errorInit(&error);
    zip_source_t* output = lib->sourceBufferCreate(nullptr, 0, 0, &error);
    // On success the archive takes over `output`; on failure it stays ours, hence the sourceFree
    // below.
    zip_t* archive = output != nullptr ? lib->openFromSource(output, ZIP_CREATE | ZIP_TRUNCATE, &error) : nullptr;
    lib->errorFini(&error);
    if (archive == nullptr) {
        g_DebugConsole->Output("Couldn't start creation of zip: %s\n", zip->outputPath.c_str());
        if (output != nullptr) lib->sourceFree(output);
        return false;
    }
    // The source outlives the archive: it holds the written bytes.
    lib->sourceKeep(output);
    for (const OVZipFile::Entry& entry : zip->entries) {
        IBuffer* buffer = Buffer_Get(entry.buffer);
        if (buffer == nullptr) continue;
        // The last 0 tells the library not to free the bytes. It doesn't copy them either and may
        // read them as late as close, so the entry buffers have to live until then; ZipFinishBuild
        // releases them afterwards.
        zip_source_t* data =
            lib->sourceBuffer(archive, buffer->Data(), static_cast<zip_uint64_t>(buffer->UsedSize()), 0);
        // With ZIP_FL_OVERWRITE a later entry of the same name replaces the earlier one: adding
        // a.txt twice leaves one a.txt with the second content.
        const zip_int64_t index =
            data != nullptr ? lib->fileAdd(archive, entry.name.c_str(), data, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) : -1;
        if (index < 0) {
            // fileAdd takes over `data` only when it succeeds.
            if (data != nullptr) lib->sourceFree(data);
            continue;
        }
        lib->setFileCompression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 9);
        // "Made by" no system in particular, and no attributes.
        lib->fileSetExternalAttributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_DOS, 0);
    }
    // The files are compressed and written into `output` here, not in the calls above.
    bool ok = lib->close(archive) == 0;
    if (!ok) {
        // A failed close leaves the archive allocated, so it has to be discarded; a successful one
        // has freed it.
        lib->discard(archive);
        g_DebugConsole->Output("Couldn't finish creation of zip: %s\n", zip->outputPath.c_str());
    } else {
        ok = ReadSource(output, &zip->built);
        if (ok) ClearLibraryMarks(&zip->built);
    }
    // Drops the reference taken by sourceKeep; `built` has its own copy of the bytes by now.
    lib->sourceFree(output);
    return ok;
}

// Runs when the asynchronous save has ended. saveStatus arrives as 0 and turns to -1 if the write
// failed, or if it succeeded but the archive buffer is gone. The event is posted before EndSave,
// while the zip is still a root and its fields can be read.
int32_t ZipWriteDone(HTTP_REQ_CONTEXT* base, void*, int32_t*)
{
    auto* request = static_cast<ASYNC_SAVE_LOAD_REQ_CONTEXT*>(base);
    AsyncSaveLoadEntry* entry = request->entries;
    auto* zip = entry != nullptr ? static_cast<OVZipFile*>(entry->userData) : nullptr;
    if (zip == nullptr) return -1;
    const bool kept = Buffer_Get(zip->archiveBuffer) != nullptr;
    if (request->fileStatus < 1) {
        g_DebugConsole->Output("Couldn't write file: %s\n", entry->fileName.c_str());
        if (!kept)
            g_DebugConsole->Output("Couldn't write file: %s - buffer %d no longer exists\n", entry->fileName.c_str(),
                                   zip->archiveBuffer);
        zip->saveStatus = -1;
    } else if (!kept) {
        g_DebugConsole->Output("File %s written, but buffer %d no longer exists\n", entry->fileName.c_str(),
                               zip->archiveBuffer);
        zip->saveStatus = -1;
    }
    AsyncEvent_Post(Zip_EventMap(zip->id, zip->saveStatus), ASYNC_SAVE_LOAD_EVENT);
    EndSave(zip);
    return -1;
}

// Main thread, after the worker: the archive written out, or the failure told.
void ZipFinishBuild(void* data)
{
    auto* zip = static_cast<OVZipFile*>(data);
    // The library is done with the files' bytes, so their buffers can go whether the build
    // succeeded or not.
    ReleaseEntryBuffers(zip);
    if (zip->saveStatus == 0) {
        IBuffer* archive = Buffer_Get(zip->archiveBuffer);
        const auto size = static_cast<int32_t>(zip->built.size());
        int32_t id = -1;
        // An empty result skips the copy. A missing buffer or a failed copy leaves `id` at -1, so
        // both end like a save that couldn't be queued.
        if (archive != nullptr && (size == 0 || archive->CopyMemoryIn(zip->built.data(), size, 0, size, 0, true,
                                                                      false, false) >= 0))
            id = AsyncSave_Add(zip->archiveBuffer, zip->outputPath.c_str(), 0, -1, ZipWriteDone, zip,
                               zip->platformContext, false, "");
        if (id < 0) {
            g_DebugConsole->Output("Unable to start job to write zip file %s\n", zip->outputPath.c_str());
            zip->saveStatus = -1;
        }
    }
    // Swapping with an empty vector frees the memory, where clear() would keep the capacity.
    std::vector<uint8_t>().swap(zip->built);
    // The write is still under way and ZipWriteDone ends the save; ending it here too would post a
    // second event and release the archive buffer twice.
    if (zip->saveStatus == 0) return;
    AsyncEvent_Post(Zip_EventMap(zip->id, -1), ASYNC_SAVE_LOAD_EVENT);
    EndSave(zip);
}

// Worker thread: touches only the buffers of this save, which their async
// users keep alive.
void ZipBuild(void* data)
{
    auto* zip = static_cast<OVZipFile*>(data);
    bool built = false;
    // Buffer_EndWork is called only if Buffer_BeginWork returned true; otherwise `built` stays
    // false and the save fails.
    if (Buffer_BeginWork()) {
        if (Buffer_Get(zip->archiveBuffer) == nullptr)
            g_DebugConsole->Output("Couldn't save buffers for zip: %s\n", zip->outputPath.c_str());
        else
            built = BuildArchive(zip);
        Buffer_EndWork();
    }
    if (!built) zip->saveStatus = -1;
    // Submitted after a failure too, because ZipFinishBuild then cleans up and posts the event. It
    // learns the outcome from saveStatus.
    if (g_pJobManager->SubmitJob(ZipFinishBuild, zip, -1, nullptr, 0, true) < 0)
        g_DebugConsole->Output("Unable to start job to write zip file %s\n", zip->outputPath.c_str());
}

// Runs for each finished load. A failure only marks the save and the count goes on; the last load
// then either starts ZipBuild or posts the failure and ends the save. Ending at the first failure
// would release buffers that other loads are still filling.
int32_t ZipLoadDone(HTTP_REQ_CONTEXT* base, void*, int32_t*)
{
    auto* request = static_cast<ASYNC_SAVE_LOAD_REQ_CONTEXT*>(base);
    AsyncSaveLoadEntry* entry = request->entries;
    if (entry == nullptr) {
        g_DebugConsole->Output("Couldn't load file <unknown> to add to zip\n");
        return -1;
    }
    auto* zip = static_cast<OVZipFile*>(entry->userData);
    bool failed = request->fileStatus < 1;
    if (failed) {
        if (zip != nullptr)
            g_DebugConsole->Output("Couldn't load file: %s to add to zip: %s\n", entry->fileName.c_str(),
                                   zip->outputPath.c_str());
        else
            g_DebugConsole->Output("Couldn't load file: %s to add to zip\n", entry->fileName.c_str());
    }
    if (Buffer_Get(entry->buffer) == nullptr) {
        g_DebugConsole->Output("Couldn't load file: %s, as buffer %d no longer exists\n", entry->fileName.c_str(),
                               entry->buffer);
        failed = true;
    }
    if (zip == nullptr) return -1;
    // Set before the count goes down, so that the callback that comes last sees it.
    if (failed) zip->saveStatus = -1;
    // fetch_sub returns the count before the subtraction: three loads get 3, 2 and 1, and only the
    // one that gets 1 carries on.
    if (zip->pendingLoads.fetch_sub(1) != 1) return -1;
    if (zip->saveStatus == 0 && g_pJobManager != nullptr &&
        g_pJobManager->SubmitJob(ZipBuild, zip, -1, nullptr, 0, false) >= 0)
        return -1;
    // Reached after a failed load, or when the job couldn't be submitted.
    zip->saveStatus = -1;
    AsyncEvent_Post(Zip_EventMap(zip->id, -1), ASYNC_SAVE_LOAD_EVENT);
    ReleaseEntryBuffers(zip);
    EndSave(zip);
    return -1;
}

// Null unless the argument is a zip object. The object kind is compared first because static_cast
// checks nothing itself.
OVZipFile* ZipArg(const RValue* args, int32_t index)
{
    const RValue* value = &args[index];
    if (RValue_Kind(value) != VALUE_OBJECT || value->obj == nullptr ||
        value->obj->m_objectKind != OBJECT_KIND_ZIP_ARCHIVE)
        return nullptr;
    return static_cast<OVZipFile*>(value->obj);
}

// Lets callers refuse other kinds up front, since Arg_GetString would turn the number 5 into the
// path "5".
bool IsString(const RValue* value) { return RValue_Kind(value) == VALUE_STRING; }

}  // namespace

OVZipFile::OVZipFile(int32_t level) : OVObjectBase(0, VALUE_UNSET), compressionLevel(level)
{
    // ZipArg recognises a zip by this kind.
    m_objectKind = OBJECT_KIND_ZIP_ARCHIVE;
    OVObjectBase_Register(this);
}

// Deletes what the last save left. F_ZipSave makes the zip a root, so the collector doesn't get
// here while a save runs.
OVZipFile::~OVZipFile()
{
    for (Entry& entry : entries) DeleteBuffer(&entry.buffer);
    DeleteBuffer(&archiveBuffer);
}

// The variables are released while the object still exists; after the call the pointer is dead.
void OVZipFile::Free(bool keepMap)
{
    OVObjectBase_ReleaseVariables(this, keepMap, nullptr);
    delete this;
}

// Same steps as Free, with `releaseList` handed on to the release of the variables.
void OVZipFile::ThreadFree(bool keepMap, GCDecRefList* releaseList)
{
    OVObjectBase_ReleaseVariables(this, keepMap, releaseList);
    delete this;
}

void F_ZipCreate(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    int32_t level = 0;
    if (argc > 0) {
        level = Arg_GetInt32(args, 0);
        // A level outside the range doesn't stop the call: 12 is reported and becomes 0.
        if (level < 0 || level > 9) {
            g_DebugConsole->Output("zip_create() - compression level must be between 0 and 9 but specified value was "
                                   "%d - reverting to default\n",
                                   level);
            level = 0;
        }
    }
    RValue_InitObject(&result, new OVZipFile(level));
}

// Only records the entry. The source file isn't opened before zip_save, so a missing file shows up
// there. The result stays -1 unless the entry was added, which gives 0.
void F_ZipAddFile(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_InitReal(&result, -1);
    if (argc < 3) {
        Error_Show("zip_add_file() - wrong number of arguments passed to function");
        return;
    }
    OVZipFile* zip = ZipArg(args, 0);
    if (zip == nullptr) {
        Error_Show("zip_add_file() - first argument should be zip file object");
        return;
    }
    if (!IsString(&args[1])) {
        Error_Show("zip_add_file() - second argument should be path to destination location in zip file");
        return;
    }
    if (!IsString(&args[2])) {
        Error_Show("zip_add_file() - third argument should be path to source file");
        return;
    }
    const int32_t extra = argc > 3 ? Arg_GetInt32(args, 3) : 0;
    // BuildArchive walks `entries` on a worker thread, and a push_back could move them in memory
    // meanwhile.
    if (zip->saving) {
        Error_Show("zip_add_file() - can't add new file as specified zip file is currently being saved");
        return;
    }
    const char* name = Arg_GetString(args, 1);
    const char* source = Arg_GetString(args, 2);
    zip->entries.push_back({name != nullptr ? name : "", source != nullptr ? source : "", extra, -1});
    RValue_InitReal(&result, 0);
}

// Returns the id that the event will carry, or -1 if nothing was started. Control then passes from
// the loads' ZipLoadDone to ZipBuild, ZipFinishBuild and ZipWriteDone. A return after GC_AddRoot
// that starts nothing has to take back both `saving` and the root.
void F_ZipSave(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_InitReal(&result, -1);
    if (AsyncGroup_IsOpen()) {
        Error_Show("zip_save() not supported within buffer_async_group_begin()/buffer_async_group_end() block");
        return;
    }
    if (argc != 2) {
        Error_Show("zip_save() - wrong number of arguments passed to function");
        return;
    }
    OVZipFile* zip = ZipArg(args, 0);
    if (zip == nullptr) {
        Error_Show("zip_save() - first argument should be zip file object");
        return;
    }
    if (!IsString(&args[1])) {
        Error_Show("zip_save() - second argument should be output path");
        return;
    }
    if (zip->saving) {
        Error_Show("zip_save() - can't trigger save as a save of the specified zip file is currently in progress");
        return;
    }
    const char* path = Arg_GetString(args, 1);
    // The callbacks hold the zip as a raw pointer, so it must outlive the script's own references.
    GC_AddRoot(zip);
    zip->platformContext = nullptr;
    zip->saveStatus = 0;
    zip->outputPath = path != nullptr ? path : "";
    zip->saving = true;
    // What an earlier save left goes now.
    DeleteBuffer(&zip->archiveBuffer);
    for (OVZipFile::Entry& entry : zip->entries) DeleteBuffer(&entry.buffer);
    zip->archiveBuffer = Buffer_Create(0, BUFFER_GROW, 1);
    if (zip->archiveBuffer < 0) {
        zip->saving = false;
        GC_RemoveRoot(zip);
        Error_Show("zip_save() - couldn't create buffer for output zip");
        return;
    }
    // Counts this save as a user of the buffer until AsyncSaveLoad_ReleaseBuffer gives it back.
    ++Buffer_Get(zip->archiveBuffer)->asyncUsers;
    zip->id = -1;
    // Set to the full count before the first load is queued, so a load that finishes early can't
    // bring it to 0 while entries still wait.
    zip->pendingLoads = static_cast<uint32_t>(zip->entries.size());
    bool queued = false;
    for (OVZipFile::Entry& entry : zip->entries) {
        entry.buffer = Buffer_Create(0, BUFFER_GROW, 1);
        const int32_t id = entry.buffer >= 0 ? AsyncLoad_Add(entry.buffer, entry.source.c_str(), 0, -1, ZipLoadDone, zip,
                                                             zip->platformContext, false, "")
                                             : -1;
        if (id < 0) {
            // No load was queued for this entry, so it is counted off here: of three entries with
            // one refused, two callbacks remain.
            zip->pendingLoads.fetch_sub(1);
            zip->saveStatus = -1;
            DeleteBuffer(&entry.buffer);
            continue;
        }
        // The id of the first queued load stands for the whole save.
        if (!queued) zip->id = id;
        queued = true;
    }
    // With no load queued, no callback would end the save, so it is undone here without an event.
    // A zip without entries takes this path too.
    if (!queued) {
        zip->saving = false;
        AsyncSaveLoad_ReleaseBuffer(zip->archiveBuffer);
        GC_RemoveRoot(zip);
        return;
    }
    RValue_InitReal(&result, zip->id);
}
