/*
 * Loads, writes, measures and deletes whole files by name. A name is first resolved to a path in
 * the save area or among the game's own files, and the work is then done on that path. Reads meet
 * in LoadSave_LoadFileToMemory, which returns an MM_Alloc block; ReadNewBlock copies that into a
 * new[] block for callers that release with delete[]. Writes go to a temporary file that then
 * takes the real name, so readers do not meet a half-written file.
 */
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/files/file_system.h"
#include "runner/core/job_manager.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/storage/folders.h"
#include "runner/storage/load_save.h"
#include "runner/storage/save_path.h"

namespace {

constexpr size_t kWholeFilePathCapacity = 2048;
constexpr size_t kStreamBuffer = 32768;

// The file in a new[] block; false when it cannot be read.
bool ReadNewBlock(const char* path, uint8_t** data, uint32_t* size)
{
    *data = nullptr;
    *size = 0;
    int32_t length = 0;
    // The length is filled in just on success, which the null test below establishes before it is
    // used.
    uint8_t* bytes = LoadSave_LoadFileToMemory(path, &length);
    if (bytes == nullptr) return false;
    *data = new uint8_t[static_cast<size_t>(length) + 1];
    std::memcpy(*data, bytes, static_cast<size_t>(length));
    // The two blocks come from different allocators, so the bytes are copied and the first block
    // is returned to its own.
    MM_Free(bytes);
    *size = static_cast<uint32_t>(length);
    return true;
}

// Owned by the submitter until the job manager accepts it, then by RunBundleRead, which deletes
// it.
struct BundleReadJob {
    std::string path;
    BundleFileCompletion completion;
    int64_t user;
};

void RunBundleRead(void* argument)
{
    auto* job = static_cast<BundleReadJob*>(argument);
    uint8_t* data = nullptr;
    uint32_t size = 0;
    // An empty path stands for a name that could not be resolved. The read is skipped and the
    // completion gets null and 0, just as after a failed read.
    if (!job->path.empty()) ReadNewBlock(job->path.c_str(), &data, &size);
    // Called once per job, on failure as well. The data is not freed here, so the completion has
    // to release it with delete[].
    job->completion(data, size, job->user);
    delete job;
}

}  // namespace

bool LoadSave_FileReadable(const char* path)
{
    // Asked without opening: opening a named pipe would wait for a writer.
    FileStatus status;
    return path != nullptr && path[0] != '\0' && File_Status(path, &status) && status.kind == FileKind::Regular &&
           File_IsReadable(path);
}

bool LoadSave_SaveFileExists(const char* name)
{
    char path[kWholeFilePathCapacity];
    return LoadSave_ResolveSavePath(path, sizeof path, name) && LoadSave_FileReadable(path);
}

bool LoadSave_BundleFileExists(const char* name)
{
    char path[kWholeFilePathCapacity];
    return LoadSave_ResolveBundlePath(path, sizeof path, name) && LoadSave_FileReadable(path);
}

uint8_t* LoadSave_LoadFileToMemory(const char* path, int32_t* size)
{
    // Opened without waiting, and read only when it is a plain file: a named
    // pipe or a device would hold the game or never end.
    const int descriptor = path != nullptr && path[0] != '\0' ? File_OpenForReading(path) : -1;
    if (descriptor < 0) return nullptr;
    FileStatus status;
    // The status is asked of the open descriptor, not of the path, so it describes the very file
    // that will be read.
    if (!File_DescriptorStatus(descriptor, &status) || status.kind != FileKind::Regular) {
        File_Close(descriptor);
        return nullptr;
    }
    // Once this succeeds, the fclose at the end is the one close; the descriptor must not be
    // closed separately.
    std::FILE* file = File_StreamOf(descriptor, "rb");
    if (file == nullptr) {
        File_Close(descriptor);
        return nullptr;
    }
    // Must come before any other operation on the stream, or the buffer setting has no defined
    // effect.
    std::setvbuf(file, nullptr, _IOFBF, kStreamBuffer);
    uint8_t* bytes = nullptr;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        const long length = std::ftell(file);
        // The upper limit keeps the length within the int32_t handed back, with room for the extra
        // byte.
        if (length >= 0 && length < INT32_MAX && std::fseek(file, 0, SEEK_SET) == 0) {
            // One byte more than the file, set to zero, lets text be used as a C string. An empty
            // file gives a one-byte block and size 0, not null, so it differs from a failure.
            bytes = static_cast<uint8_t*>(MM_Alloc(static_cast<size_t>(length) + 1));
            if (std::fread(bytes, 1, static_cast<size_t>(length), file) == static_cast<size_t>(length)) {
                bytes[length] = 0;
                if (size != nullptr) *size = static_cast<int32_t>(length);
            } else {
                MM_Free(bytes);
                bytes = nullptr;
            }
        }
    }
    std::fclose(file);
    return bytes;
}

uint8_t* LoadSave_LoadSaveFile(const char* name, int32_t* size)
{
    char path[kWholeFilePathCapacity];
    return LoadSave_ResolveSavePath(path, sizeof path, name) ? LoadSave_LoadFileToMemory(path, size) : nullptr;
}

uint8_t* LoadSave_LoadBundleFile(const char* name, int32_t* size)
{
    char path[kWholeFilePathCapacity];
    return LoadSave_ResolveBundlePath(path, sizeof path, name) ? LoadSave_LoadFileToMemory(path, size) : nullptr;
}

bool SaveArea_ReadWholeFile(const char* name, uint8_t** data, uint32_t* size)
{
    char path[kWholeFilePathCapacity];
    // A refused name becomes an empty path, which the loader rejects; going on to ReadNewBlock
    // still clears both out-values.
    if (!LoadSave_ResolveSavePath(path, sizeof path, name)) path[0] = '\0';
    return ReadNewBlock(path, data, size);
}

bool Bundle_ReadWholeFile(const char* name, uint8_t** data, uint32_t* size)
{
    char path[kWholeFilePathCapacity];
    if (!LoadSave_ResolveBundlePath(path, sizeof path, name)) path[0] = '\0';
    return ReadNewBlock(path, data, size);
}

// False means that no job was taken and the completion will not be called. An unresolved name
// still makes a job, so that failure arrives through the completion instead.
bool LoadSave_LoadBundleFileAsync(const char* name, BundleFileCompletion completion, int64_t user)
{
    if (g_pJobManager == nullptr || name == nullptr || completion == nullptr) return false;
    char path[kWholeFilePathCapacity];
    if (!LoadSave_ResolveBundlePath(path, sizeof path, name)) path[0] = '\0';
    auto* job = new BundleReadJob{path, completion, user};
    // After acceptance the job may already have run and deleted itself, so it must not be touched
    // here.
    if (g_pJobManager->SubmitJob(RunBundleRead, job, -1, nullptr, 0, false) >= 0) return true;
    delete job;
    return false;
}

void LoadSave_MakePathDirectories(const char* path)
{
    const char* cut = path != nullptr ? std::strrchr(path, '/') : nullptr;
    // For "a/b/c.txt" the cut is at the second slash and "a/b" is created. A bare name or "/c.txt"
    // needs no folder.
    if (cut == nullptr || cut == path) return;
    Directory_CreateAll(std::string(path, static_cast<size_t>(cut - path)).c_str());
}

bool LoadSave_WriteSaveFile(const char* name, const void* data, size_t size)
{
    char path[kWholeFilePathCapacity];
    if (!LoadSave_ResolveSavePath(path, sizeof path, name)) return false;
    LoadSave_MakePathDirectories(path);
    // The temporary file sits beside its target, so the replacement stays within one folder. The
    // ending must keep the shape LoadSave_IsSaveTemporaryName tests for: the marker, then six
    // characters.
    std::string temporary = std::string(path) + kSaveTemporaryMarker + "XXXXXX";
    const int descriptor = File_CreateTemporary(temporary.data(), path);
    if (descriptor < 0) return false;
    // The bytes reach the disk before the new file takes the name, and the
    // name change reaches it after: a power cut leaves the old file or the
    // new one, never a name for an empty file.
    const bool written = File_WriteAll(descriptor, data, size) && File_Sync(descriptor);
    File_Close(descriptor);
    if (written && File_Replace(temporary.c_str(), path)) {
        File_SyncFolderOf(path);
        return true;
    }
    // Reached when the write, the sync or the replacement failed, so that no temporary file is
    // left behind.
    File_Remove(temporary.c_str());
    return false;
}

bool LoadSave_IsSaveTemporaryName(const char* name)
{
    if (name == nullptr) return false;
    const size_t length = std::strlen(name);
    const size_t marker = std::strlen(kSaveTemporaryMarker);
    // At least one character must stand before the marker: "s", the marker and "a1B2c3" pass, the
    // marker and "a1B2c3" alone do not. Paths with a slash are refused.
    if (length <= marker + 6 || std::strchr(name, '/') != nullptr) return false;
    if (std::strncmp(name + length - 6 - marker, kSaveTemporaryMarker, marker) != 0) return false;
    for (size_t i = length - 6; i < length; ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
    return true;
}

// Gives the larger of the two sizes, or -1 when neither file exists: 120 bytes saved and 300
// beside the game give 300.
int64_t LoadSave_ReadableFileSize(const char* name)
{
    char path[kWholeFilePathCapacity];
    int64_t size = -1;
    FileStatus status;
    if (LoadSave_ResolveSavePath(path, sizeof path, name) && File_Status(path, &status) &&
        status.kind == FileKind::Regular)
        size = status.size;
    if (LoadSave_ResolveBundlePath(path, sizeof path, name) && File_Status(path, &status) &&
        status.kind == FileKind::Regular && status.size > size)
        size = status.size;
    return size;
}

bool LoadSave_DeleteSaveFile(const char* name)
{
    char path[kWholeFilePathCapacity];
    return LoadSave_ResolveSavePath(path, sizeof path, name) && File_Remove(path);
}

std::FILE* LoadSave_fopenUTF8(const char* path, const char* mode)
{
    return path != nullptr && mode != nullptr ? std::fopen(path, mode) : nullptr;
}
