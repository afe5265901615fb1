// Extraction of zip archives into the save area: at once (zip_unzip) or as
// a background job (zip_unzip_async).

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files/file_system.h"
#include "runner/buffers/buffer.h"
#include "runner/buffers/buffer_table.h"
#include "runner/collections/ds_entry_points.h"
#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/core/job_manager.h"
#include "runner/core/value/value.h"
#include "runner/saveload/async_save_load.h"
#include "runner/saveload/zip_archive.h"
#include "runner/saveload/zip_library.h"
#include "runner/script/argument_getters.h"
#include "runner/storage/load_save.h"
#include "runner/storage/save_path.h"

namespace {

constexpr size_t kUnzipPathCapacity = 2048;
// Bytes asked for per read, so memory grows with what really inflates and not with a size the
// archive declares.
constexpr int64_t kReadPiece = 64 * 1024;
constexpr int64_t kDefaultEntryLimit = int64_t{512} << 20;
// Atomic because worker threads read it in Zip_ReadEntry while another thread may set it.
std::atomic<int64_t> s_entryLimit{kDefaultEntryLimit};

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// The archive path read from the save area when it has the file, else from
// the game folder when that has it, else the save area's path.
bool ResolveArchive(const char* name, char* out, size_t capacity)
{
    if (!LoadSave_SaveFileExists(name) && LoadSave_BundleFileExists(name))
        return LoadSave_ResolveBundlePath(out, capacity, name);
    return LoadSave_ResolveSavePath(out, capacity, name);
}

// The entries of an open archive worth writing: inside the folder, read
// whole. Visit gets each one's full path and bytes; a folder entry's path
// ends in '/' and comes with no bytes, as an empty file does.
template <typename Visit>
int64_t ExtractEntries(zip_t* archive, const std::string& folder, Visit visit)
{
    const ZipLibrary* lib = ZipLibrary_Get();
    if (lib == nullptr) return 0;
    const zip_int64_t count = lib->getNumEntries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = lib->getName(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        if (name == nullptr) continue;
        const std::string full = folder + "/" + name;
        // The longest accepted path has 2046 characters. An entry refused here never reaches
        // visit, so it does not count as a failure; a name such as "../x" is caught by
        // ZipPath_IsInside.
        if (full.size() >= kUnzipPathCapacity - 1 || !ZipPath_IsInside(folder.c_str(), full.c_str())) {
            g_DebugConsole->Output("UNZIP: Suspicious zip entry file will be ignored: %s\n", full.c_str());
            continue;
        }
        zip_stat_t stat;
        lib->statInit(&stat);
        if (lib->statIndex(archive, static_cast<zip_uint64_t>(i), 0, &stat) != 0) continue;
        std::vector<uint8_t> bytes;
        // An entry with a known size of 0, as folders have, is passed on without being opened; an
        // unknown size goes through Zip_ReadEntry.
        const bool empty = (stat.valid & ZIP_STAT_SIZE) != 0 && stat.size == 0;
        if (!empty && !Zip_ReadEntry(archive, static_cast<zip_uint64_t>(i), &bytes)) {
            g_DebugConsole->Output("UNZIP: entry %s cannot be read or is larger than %lld bytes\n", full.c_str(),
                                   static_cast<long long>(Zip_EntryLimit()));
            // Null bytes mark a failure, and each visitor decides what it means: the background
            // one sets its status to -1, the one in Unzip_ToFolder ignores it.
            visit(full, nullptr);
            continue;
        }
        visit(full, &bytes);
    }
    return count;
}

// A background extraction.
struct ZipAsyncJob {
    // Taken from the archive's load request in UnzipLoaded, so the final event carries the id the
    // caller got.
    int32_t id = -1;
    std::string archivePath;
    std::string folder;
    int32_t archiveBuffer = -1;
    std::atomic<uint32_t> pendingWrites{0};
    int32_t status = 0;
    void* platformContext = nullptr;
    struct File {
        std::string path;
        std::vector<uint8_t> bytes;
    };
    // Filled by the worker and then read on the main thread. The write buffers lie over these
    // bytes, so the list must not change while writes are pending.
    std::vector<File> files;
};

// The user is taken off before the free, and the index is cleared so that a second call does
// nothing.
void DropArchiveBuffer(ZipAsyncJob* job)
{
    if (job->archiveBuffer < 0) return;
    AsyncSaveLoad_ReleaseBuffer(job->archiveBuffer);
    Buffer_Free(job->archiveBuffer);
    job->archiveBuffer = -1;
}

// Runs once for each queued write. It returns -1 and not an event number, because the extraction
// raises a single event of its own after the last write.
int32_t UnzipWriteDone(HTTP_REQ_CONTEXT* base, void*, int32_t*)
{
    auto* request = static_cast<ASYNC_SAVE_LOAD_REQ_CONTEXT*>(base);
    AsyncSaveLoadEntry* entry = request->entries;
    auto* job = entry != nullptr ? static_cast<ZipAsyncJob*>(entry->userData) : nullptr;
    if (job == nullptr) return -1;
    // The file's buffer lived while its write was pending; it goes now.
    const bool kept = Buffer_Get(entry->buffer) != nullptr;
    if (kept) {
        AsyncSaveLoad_ReleaseBuffer(entry->buffer);
        Buffer_Free(entry->buffer);
    }
    if (request->fileStatus < 1) {
        g_DebugConsole->Output("Couldn't write file: %s\n", entry->fileName.c_str());
        if (!kept)
            g_DebugConsole->Output("Couldn't write file: %s - buffer %d no longer exists\n", entry->fileName.c_str(),
                                   entry->buffer);
        job->status = -1;
    } else if (!kept) {
        g_DebugConsole->Output("File %s written, but buffer %d no longer exists\n", entry->fileName.c_str(),
                               entry->buffer);
        job->status = -1;
    }
    // fetch_sub gives the value before the subtraction: with three writes the callbacks see 3, 2
    // and 1, and the one that sees 1 finishes the job.
    if (job->pendingWrites.fetch_sub(1) != 1) return -1;
    AsyncEvent_Post(Zip_EventMap(job->id, job->status), ASYNC_SAVE_LOAD_EVENT);
    delete job;
    return -1;
}

// Main thread, once the worker has inflated the entries.
void UnzipStartWrites(void* data)
{
    auto* job = static_cast<ZipAsyncJob*>(data);
    DropArchiveBuffer(job);
    int32_t queued = 0;
    // Starts at the full count, and entries that need no write subtract themselves. With a folder,
    // a refused entry and a file it goes from 3 to 1, and queued ends at 1.
    job->pendingWrites = static_cast<uint32_t>(job->files.size());
    for (ZipAsyncJob::File& file : job->files) {
        int32_t id = -1;
        // Tested here and not on the worker, close to the write. A refused entry leaves id at -1
        // and so reaches the failure branch below.
        if (ZipPath_CrossesLink(job->folder.c_str(), file.path.c_str())) {
            g_DebugConsole->Output("UNZIP: Suspicious zip entry file will be ignored: %s\n", file.path.c_str());
        } else if (file.path.back() == '/') {
            LoadSave_MakePathDirectories(file.path.c_str());
            job->pendingWrites.fetch_sub(1);
            continue;
        } else if (const int32_t buffer = Buffer_CreateFromMemory(
                       file.bytes.data(), static_cast<int32_t>(file.bytes.size()), false, BUFFER_FIXED, 1);
                   buffer < 0) {
            g_DebugConsole->Output("Couldn't allocate buffer for file %s in zip %s\n", file.path.c_str(),
                                   job->archivePath.c_str());
        } else {
            // The buffer, over the job's bytes, is kept (one async user)
            // until its write is done.
            ++Buffer_Get(buffer)->asyncUsers;
            // The job travels as the entry's user data, and UnzipWriteDone takes over the buffer.
            // The path is complete already, so no group is used.
            id = AsyncSave_Add(buffer, file.path.c_str(), 0, -1, UnzipWriteDone, job, job->platformContext, false, "");
            // With no request, UnzipWriteDone will not run, so the buffer is given up here.
            if (id < 0) {
                AsyncSaveLoad_ReleaseBuffer(buffer);
                Buffer_Free(buffer);
            }
        }
        if (id < 0) {
            job->status = -1;
            job->pendingWrites.fetch_sub(1);
        } else {
            ++queued;
        }
    }
    // No callback is coming, so the job ends here. This also serves an archive that did not open,
    // with no files and status -1, and one that holds no entries.
    if (queued == 0) {
        AsyncEvent_Post(Zip_EventMap(job->id, job->status), ASYNC_SAVE_LOAD_EVENT);
        delete job;
    }
}

// Worker thread: the archive in the job's buffer inflated into the job's files.
void UnzipExtract(void* data)
{
    auto* job = static_cast<ZipAsyncJob*>(data);
    if (Buffer_BeginWork()) {
        IBuffer* buffer = Buffer_Get(job->archiveBuffer);
        zip_t* archive = nullptr;
        const ZipLibrary* lib = ZipLibrary_Get();
        if (buffer != nullptr && lib != nullptr) {
            zip_error_t error;
            lib->errorInit(&error);
            // The 0 tells the library not to free the memory, which still belongs to the buffer;
            // the buffer therefore has to outlive the archive.
            zip_source_t* source = lib->sourceBufferCreate(buffer->Data(), static_cast<zip_uint64_t>(buffer->UsedSize()), 0, &error);
            if (source != nullptr) {
                archive = lib->openFromSource(source, ZIP_RDONLY, &error);
                // A successful open hands the source to the archive; after a failed one it is
                // still ours to free.
                if (archive == nullptr) lib->sourceFree(source);
            }
            lib->errorFini(&error);
        }
        if (archive == nullptr) {
            g_DebugConsole->Output("Unable to open %s for decompression\n", job->archivePath.c_str());
            job->status = -1;
        } else {
            // The worker just collects: bytes are moved into the job, and files and folders are
            // made later on the main thread. A failed entry does not stop the ones after it.
            ExtractEntries(archive, job->folder, [job](const std::string& path, std::vector<uint8_t>* bytes) {
                if (bytes == nullptr) {
                    job->status = -1;
                    return;
                }
                job->files.push_back({path, std::move(*bytes)});
            });
            lib->discard(archive);
        }
        Buffer_EndWork();
    } else {
        job->status = -1;
    }
    // Submitted after a failure too, since the main thread step frees the archive buffer and posts
    // the event.
    if (g_pJobManager->SubmitJob(UnzipStartWrites, job, -1, nullptr, 0, true) < 0)
        g_DebugConsole->Output("Unable to start job to write files from zip %s\n", job->archivePath.c_str());
}

int32_t UnzipLoaded(HTTP_REQ_CONTEXT* base, void*, int32_t*)
{
    auto* request = static_cast<ASYNC_SAVE_LOAD_REQ_CONTEXT*>(base);
    AsyncSaveLoadEntry* entry = request->entries;
    auto* job = entry != nullptr ? static_cast<ZipAsyncJob*>(entry->userData) : nullptr;
    if (job == nullptr) return -1;
    job->id = request->id;
    job->archiveBuffer = entry->buffer;
    bool failed = request->fileStatus < 1;
    if (failed) g_DebugConsole->Output("Couldn't load zip file: %s\n", job->archivePath.c_str());
    if (!failed && Buffer_Get(entry->buffer) == nullptr) {
        g_DebugConsole->Output("Couldn't load zip file: %s, as buffer %d no longer exists\n", job->archivePath.c_str(),
                               entry->buffer);
        failed = true;
    }
    // Once submitted, the job belongs to the worker and may already be running, so the success
    // path returns without touching it.
    if (!failed && (g_pJobManager == nullptr || g_pJobManager->SubmitJob(UnzipExtract, job, -1, nullptr, 0, false) < 0))
        failed = true;
    if (!failed) return -1;
    AsyncEvent_Post(Zip_EventMap(job->id, -1), ASYNC_SAVE_LOAD_EVENT);
    DropArchiveBuffer(job);
    delete job;
    return -1;
}

}  // namespace

int64_t Zip_EntryLimit() { return s_entryLimit.load(); }

void Zip_SetEntryLimit(int64_t bytes) { s_entryLimit = bytes > 0 ? bytes : kDefaultEntryLimit; }

int32_t Zip_EventMap(int32_t id, int32_t status)
{
    const DsMapPair pairs[] = {{"id", static_cast<double>(id), nullptr},
                               {"status", static_cast<double>(status), nullptr}};
    return DsMap_CreateFromPairArray(pairs, 2);
}

bool ZipPath_IsInside(const char* folder, const char* fullPath)
{
    const size_t folderLength = std::strlen(folder);
    const size_t fullLength = std::strlen(fullPath);
    // The separator test keeps out neighbours: with folder "/save/out", the path "/save/outer/a"
    // has 'e' at index 9 and fails. The folder itself, with nothing after it, fails too.
    if (fullLength <= folderLength || !IsSeparator(fullPath[folderLength])) return false;
    for (size_t i = 0; i < folderLength; ++i)
        if (std::tolower(static_cast<unsigned char>(folder[i])) != std::tolower(static_cast<unsigned char>(fullPath[i])))
            return false;
    // Whole parts of the rest: no ".." anywhere, the last part included.
    const char* part = fullPath + folderLength;
    while (*part != '\0') {
        while (IsSeparator(*part)) ++part;
        const char* end = part;
        while (*end != '\0' && !IsSeparator(*end)) ++end;
        // The length test matters: "..b" is an ordinary name and passes, while "a/.." fails on its
        // last part.
        if (end - part == 2 && part[0] == '.' && part[1] == '.') return false;
        part = end;
    }
    return true;
}

bool ZipPath_CrossesLink(const char* folder, const char* fullPath)
{
    const std::string full = fullPath;
    size_t at = std::strlen(folder);
    // For folder "/s" and path "/s/a/b.txt" the tested prefixes are "/s/a" and then the whole
    // path; the folder itself is not tested.
    while (at < full.size()) {
        size_t end = full.find_first_of("/\\", at + 1);
        if (end == std::string::npos) end = full.size();
        const std::string prefix = full.substr(0, end);
        FileStatus status;
        if (File_LinkStatus(prefix.c_str(), &status)) {
            const bool last = end == full.size();
            // The last part may be a plain file to overwrite, but an earlier part that exists must
            // be a folder. A part without a status is passed over.
            if (status.kind == FileKind::Other || (!last && status.kind != FileKind::Folder)) return true;
        }
        at = end;
    }
    return false;
}

bool Zip_ReadEntry(zip_t* archive, uint64_t index, std::vector<uint8_t>* bytes)
{
    const ZipLibrary* lib = ZipLibrary_Get();
    if (lib == nullptr) return false;
    zip_file_t* file = lib->fopenIndex(archive, index, 0);
    if (file == nullptr) return false;
    bytes->clear();
    // The declared size is what the reads ask for; it decides nothing else.
    zip_stat_t stat;
    lib->statInit(&stat);
    // -1 stands for an unknown size. The library's size is unsigned, so it is capped before the
    // cast to keep it from turning negative.
    const int64_t declared = lib->statIndex(archive, index, 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE) != 0
                                 ? static_cast<int64_t>(std::min<zip_uint64_t>(stat.size, INT64_MAX))
                                 : -1;
    const int64_t limit = Zip_EntryLimit();
    bool ok = true;
    for (;;) {
        const size_t at = bytes->size();
        const int64_t left = declared - static_cast<int64_t>(at);
        // After the declared bytes, or with none declared, full pieces are asked for until the end
        // shows. An entry of 100000 declared and real bytes can take reads of 65536, 34464 and
        // then 65536, the last returning 0.
        const int64_t asked = left > 0 ? std::min(left, kReadPiece) : kReadPiece;
        bytes->resize(at + static_cast<size_t>(asked));
        const zip_int64_t read = lib->fread(file, bytes->data() + at, static_cast<zip_uint64_t>(asked));
        bytes->resize(at + static_cast<size_t>(std::max<zip_int64_t>(read, 0)));
        if (left > 0 && read >= 0 && read < asked) std::puts("read underflow detected");
        if (read <= 0) {
            ok = read == 0;
            break;
        }
        // Tested after each piece, so the vector can pass the limit by at most 65536 bytes before
        // the entry is refused; exactly the limit is accepted.
        if (static_cast<int64_t>(bytes->size()) > limit) {
            ok = false;
            break;
        }
    }
    lib->fclose(file);
    // Swapping with an empty vector gives the memory back, which clear need not do.
    if (!ok) std::vector<uint8_t>().swap(*bytes);
    return ok;
}

int32_t Unzip_ToFolder(const char* archivePath, const char* folder)
{
    int error = 0;
    const ZipLibrary* lib = ZipLibrary_Get();
    zip_t* archive = lib != nullptr ? lib->open(archivePath, ZIP_RDONLY, &error) : nullptr;
    if (archive == nullptr) {
        g_DebugConsole->Output("Unable to open %s for decompression\n", archivePath);
        return 0;
    }
    const int64_t count = ExtractEntries(archive, folder, [folder](const std::string& path, std::vector<uint8_t>* bytes) {
        if (bytes == nullptr) return;
        // Tested for each entry just before its write, because earlier entries may have changed
        // the folder: after a file "a", an entry "a/b" is refused.
        if (ZipPath_CrossesLink(folder, path.c_str())) {
            g_DebugConsole->Output("UNZIP: Suspicious zip entry file will be ignored: %s\n", path.c_str());
            return;
        }
        if (path.back() == '/')
            LoadSave_MakePathDirectories(path.c_str());
        else if (!LoadSave_WriteSaveFile(path.c_str(), bytes->data(), bytes->size()))
            g_DebugConsole->Output("UNZIP: Failed to write compressed file entry :o\n");
    });
    lib->discard(archive);
    return static_cast<int32_t>(std::min<int64_t>(count, INT32_MAX));
}

int32_t Unzip_StartAsync(const char* archivePath, const char* folder)
{
    if (AsyncGroup_IsOpen()) {
        Error_Show("zip_unzip_async() not supported within buffer_async_group_begin()/buffer_async_group_end() block");
        return -1;
    }
    const int32_t buffer = Buffer_Create(0, BUFFER_GROW, 1);
    if (buffer < 0) return -1;
    auto* job = new ZipAsyncJob;
    job->archivePath = archivePath;
    job->folder = folder;
    // On success UnzipLoaded owns the job and the buffer; nothing here may free them after that.
    const int32_t id = AsyncLoad_Add(buffer, archivePath, 0, -1, UnzipLoaded, job, nullptr, false, "");
    if (id < 0) {
        // A buffer that still has async users cannot be deleted, so the count of this new buffer
        // is cleared first.
        if (IBuffer* made = Buffer_Get(buffer); made != nullptr) made->asyncUsers = 0;
        Buffer_Free(buffer);
        delete job;
    }
    return id;
}

void F_ZipUnzip(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_InitReal(&result, 0);
    const char* name = Arg_GetString(args, 0);
    const char* destination = Arg_GetString(args, 1);
    char archive[kUnzipPathCapacity];
    char folder[kUnzipPathCapacity];
    if (name == nullptr || destination == nullptr || !ResolveArchive(name, archive, sizeof archive)) return;
    if (!LoadSave_ResolveSavePath(folder, sizeof folder, destination)) return;
    RValue_InitReal(&result, Unzip_ToFolder(archive, folder));
}

void F_ZipUnzipAsync(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_InitReal(&result, -1);
    const char* name = Arg_GetString(args, 0);
    const char* destination = Arg_GetString(args, 1);
    char archive[kUnzipPathCapacity];
    char folder[kUnzipPathCapacity];
    if (name == nullptr || destination == nullptr) return;
    // A refused folder returns -1 with no event, unlike a refused archive name.
    if (!LoadSave_ResolveSavePath(folder, sizeof folder, destination)) return;
    // A refused name loads from no path: the extraction ends with its event.
    if (!ResolveArchive(name, archive, sizeof archive)) archive[0] = '\0';
    RValue_InitReal(&result, Unzip_StartAsync(archive, folder));
}
