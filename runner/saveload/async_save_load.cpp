// The request records, the entry lists and the file work of asynchronous
// saves and loads (the group built-ins are in async_group_builtins.cpp).
#include "runner/saveload/async_save_load.h"

#include <algorithm>
#include <string>

#include "runner/buffers/buffer.h"
#include "runner/buffers/buffer_table.h"
#include "runner/collections/ds_entry_points.h"
#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/saveload/async_group_state.h"
#include "runner/storage/load_save.h"
#include "runner/storage/save_path.h"

namespace {

// A group's folder and a whole path must fit these; longer ones are refused.
constexpr size_t kGroupCapacity = 1024;
constexpr size_t kPathCapacity = 2048;

// The length test comes first because the drive form reads name[2]: "C:/a" is absolute, "C:a" is
// not, and a name of one or two characters counts as relative.
bool IsAbsoluteName(const std::string& name)
{
    if (name.size() <= 2) return false;
    if (name[0] == '\\' || name[0] == '/') return true;
    return name[1] == ':' && (name[2] == '\\' || name[2] == '/');
}

// The entry's path under the group text: false when it does not fit.
bool ComposePath(const std::string& group, bool useGroup, const std::string& name, std::string* path)
{
    if (IsAbsoluteName(name) || !useGroup || group.empty())
        *path = name;
    else
        *path = group + "/" + name;
    // The strict comparison leaves room for a terminating null, so the longest accepted path has
    // 2047 characters.
    return path->size() < kPathCapacity;
}

// Resolves the group once, then tries each entry in list order: a failure sets fileStatus to 0 but
// does not stop the entries after it.
void PerformSaves(ASYNC_SAVE_LOAD_REQ_CONTEXT* request)
{
    std::string group;
    bool groupUsable = true;
    if (!request->groupNameEmpty) {
        // A group folder too long to hold fails its files; one the save area
        // refuses (it has said why) leaves no group text, so the files go by
        // their own names, where a load of the group looks for them too.
        char resolved[kPathCapacity];
        if (request->groupName.size() >= kGroupCapacity)
            groupUsable = false;
        else if (LoadSave_ResolveSavePath(resolved, sizeof resolved, request->groupName.c_str()))
            group = resolved;
        // A name under the limit may still resolve to a longer path, as resolved holds up to
        // kPathCapacity bytes, so the result is measured again.
        if (group.size() >= kGroupCapacity) groupUsable = false;
    }
    for (AsyncSaveLoadEntry* entry = request->entries; entry != nullptr; entry = entry->next) {
        std::string path;
        const bool absolute = IsAbsoluteName(entry->fileName);
        // The tests short-circuit: nothing is written for an entry whose group is unusable or
        // whose path is too long. An absolute name does not need the group and is still written.
        if ((!groupUsable && !absolute) || !ComposePath(group, !request->groupNameEmpty, entry->fileName, &path) ||
            !LoadSave_WriteSaveFile(path.c_str(), entry->data.data(), entry->data.size()))
            request->fileStatus = 0;
    }
}

// The save area wins when both places have the file. Once it has the file its result stands, null
// included, and the bundle is not tried. The caller frees the bytes with MM_Free.
uint8_t* ReadEither(const char* path, int32_t* length)
{
    if (LoadSave_SaveFileExists(path)) return LoadSave_LoadSaveFile(path, length);
    return LoadSave_LoadBundleFile(path, length);
}

void PerformLoads(ASYNC_SAVE_LOAD_REQ_CONTEXT* request)
{
    const bool groupTooLong = request->groupName.size() >= kGroupCapacity;
    for (AsyncSaveLoadEntry* entry = request->entries; entry != nullptr; entry = entry->next) {
        if (entry->skip) continue;
        std::string path;
        const bool absolute = IsAbsoluteName(entry->fileName);
        if ((groupTooLong && !absolute) ||
            !ComposePath(request->groupName, !request->groupNameEmpty, entry->fileName, &path)) {
            request->fileStatus = 0;
            continue;
        }
        int32_t length = 0;
        uint8_t* data = ReadEither(path.c_str(), &length);
        // A file not found under the group folder is looked up again by its bare name. The
        // comparison avoids repeating the same lookup when no group was added.
        if (data == nullptr && path != entry->fileName) data = ReadEither(entry->fileName.c_str(), &length);
        if (data == nullptr) {
            request->fileStatus = 0;
            continue;
        }
        // The buffer may be gone since the call, so it is looked up by its index again. With no
        // buffer, or an empty file, nothing is copied and fileStatus stays as it was.
        if (IBuffer* buffer = Buffer_Get(entry->buffer); buffer != nullptr && length > 0) {
            // With a 40-byte file, size -1 copies 40 bytes, size 100 also 40, and size 16 copies
            // 16; a negative offset becomes 0.
            const int32_t count = entry->size < 0 ? length : std::min(entry->size, length);
            buffer->CopyMemoryIn(data, length, 0, count, std::max(entry->offset, 0), true, false, false);
        }
        // Outside the test above, so that bytes with no buffer to go to are freed as well.
        MM_Free(data);
    }
}

}  // namespace

void AsyncSaveLoadEntry_DeleteList(AsyncSaveLoadEntry* entries)
{
    while (entries != nullptr) {
        AsyncSaveLoadEntry* next = entries->next;
        delete entries;
        entries = next;
    }
}

// Takes over the list, which the destructor frees. A null callback falls back to
// AsyncSaveLoad_Complete, and a null group is kept as an empty string.
ASYNC_SAVE_LOAD_REQ_CONTEXT::ASYNC_SAVE_LOAD_REQ_CONTEXT(AsyncProcessCallback processCallback,
                                                         AsyncSaveLoadEntry* list, const char* group, bool save,
                                                         bool grouped)
    : HTTP_REQ_CONTEXT(nullptr, 0, processCallback != nullptr ? processCallback : AsyncSaveLoad_Complete, nullptr,
                       nullptr),
      entries(list),
      groupName(group != nullptr ? group : ""),
      isSave(save),
      inGroup(grouped),
      groupNameEmpty(group == nullptr || group[0] == '\0')
{
    poll = AsyncSaveLoad_Perform;
}

ASYNC_SAVE_LOAD_REQ_CONTEXT::~ASYNC_SAVE_LOAD_REQ_CONTEXT()
{
    AsyncSaveLoadEntry_DeleteList(entries);
    Release();
}

void AsyncSaveLoad_Perform(HTTP_REQ_CONTEXT* base)
{
    auto* request = static_cast<ASYNC_SAVE_LOAD_REQ_CONTEXT*>(base);
    // A request polled again after its work would otherwise write or load its files twice.
    if (request->state == ASYNC_STATE_COMPLETED) return;
    if (request->isSave)
        PerformSaves(request);
    else
        PerformLoads(request);
    // Set even when files failed: completion means the work is over, and fileStatus tells how it
    // went.
    request->state = ASYNC_STATE_COMPLETED;
}

bool AsyncSaveLoad_ReleaseBuffer(int32_t index)
{
    if (index < 0 || index >= Buffer_Count()) {
        g_DebugConsole->Output("Attempting to dec buffer ref count on buffer with invalid index %d\n", index);
        return false;
    }
    IBuffer* buffer = Buffer_Get(index);
    if (buffer == nullptr) {
        g_DebugConsole->Output("Attempting to dec buffer ref count on buffer that doesn't exist index: %d\n", index);
        return false;
    }
    if (--buffer->asyncUsers < 0) g_DebugConsole->Output("Decrementing buffer ref count to less than zero\n");
    return true;
}

int32_t AsyncSaveLoad_Complete(HTTP_REQ_CONTEXT* base, void*, int32_t* map)
{
    auto* request = static_cast<ASYNC_SAVE_LOAD_REQ_CONTEXT*>(base);
    // A save holds its own copy of the bytes, so here only loads have a buffer user to give back.
    if (!request->isSave)
        for (AsyncSaveLoadEntry* entry = request->entries; entry != nullptr; entry = entry->next)
            AsyncSaveLoad_ReleaseBuffer(entry->buffer);
    const DsMapPair pairs[] = {
        {"id", static_cast<double>(request->id), nullptr},
        {"status", static_cast<double>(request->fileStatus), nullptr},
        {"error", static_cast<double>(request->error), nullptr},
    };
    *map = DsMap_CreateFromPairArray(pairs, 3);
    return ASYNC_SAVE_LOAD_EVENT;
}

// The entries belong to this call from the start: the new request takes them, or the refusal path
// frees them, so the caller must not touch them after a -1.
int32_t AsyncSaveLoad_StartRequest(bool isSave, AsyncSaveLoadEntry* entries, const char* groupName, bool inGroup,
                                   AsyncProcessCallback process, void* platformContext, bool resetLists)
{
    // Done first, so the group's lists no longer point at entries that may be freed below.
    if (resetLists) AsyncGroup_DetachLists();
    if (!isSave) {
        int32_t count = 0;
        for (const AsyncSaveLoadEntry* entry = entries; entry != nullptr; entry = entry->next) ++count;
        int32_t bundled = 0;
        if (count > 1)
            for (const AsyncSaveLoadEntry* entry = entries; entry != nullptr; entry = entry->next) {
                g_DebugConsole->Output("LOAD: checking file %s\n", entry->fileName.c_str());
                if (LoadSave_BundleFileExists(entry->fileName.c_str())) {
                    bundled = 1;
                    break;
                }
            }
        g_DebugConsole->Output("LOAD: numFiles %d, numBundleFiles %d\n", count, bundled);
        if (bundled != 0) {
            // The dropped loads give their buffers back: otherwise those
            // could never be deleted.
            for (const AsyncSaveLoadEntry* entry = entries; entry != nullptr; entry = entry->next)
                AsyncSaveLoad_ReleaseBuffer(entry->buffer);
            AsyncSaveLoadEntry_DeleteList(entries);
            Error_Show("Do not mix buffer loads from bundle and savedata in one group.");
            return -1;
        }
    }
    auto* request = new ASYNC_SAVE_LOAD_REQ_CONTEXT(process, entries, groupName, isSave, inGroup);
    request->platformContext = platformContext;
    return AsyncRequest_Link(request, false);
}
