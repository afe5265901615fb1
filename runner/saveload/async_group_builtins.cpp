// The group state (the open group and the entries queued for it), the save
// and load calls, and the built-ins over them.
#include <algorithm>
#include <cstring>
#include <string>

#include "runner/buffers/buffer.h"
#include "runner/buffers/buffer_table.h"
#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/core/value/value.h"
#include "runner/saveload/async_group_state.h"
#include "runner/saveload/async_save_load.h"
#include "runner/script/argument_getters.h"
#include "runner/storage/save_path.h"

namespace {

// The name given to requests started outside a group when the caller supplies none.
constexpr const char* kDefaultGroup = "default";

// At most one of the two lists is filled at a time: AsyncSave_Add and AsyncLoad_Add refuse a
// grouped entry while the other list has any.
struct GroupState {
    bool open = false;
    std::string name;
    AsyncSaveLoadEntry* saves = nullptr;  // newest first
    AsyncSaveLoadEntry* loads = nullptr;
};
GroupState s_group;

// The remembered option values: nothing here reads them but "temprloc".
struct GroupOptions {
    std::string subtitle, slotTitle, ps4TitleId, ps4Fingerprint, ps5TitleId, ps5Fingerprint;
    bool showDialog = false;
    int32_t savePadIndex = 0, saveSlotSize = 0, outOfSpaceMessage = 0, accountIndex = -1, createBackup = 0;
    bool noSpaceDialog = false, retryWhenNoSpace = false;
};
GroupOptions s_options;

void Answer(RValue& result, double value) { RValue_InitReal(&result, value); }

// A null file name is stored as an empty one. The caller must link the entry into a list or pass
// it to a request, as nothing else holds it.
AsyncSaveLoadEntry* NewEntry(int32_t buffer, const char* fileName, int32_t offset, int32_t size, void* userData)
{
    auto* entry = new AsyncSaveLoadEntry;
    entry->buffer = buffer;
    entry->fileName = fileName != nullptr ? fileName : "";
    entry->offset = offset;
    entry->size = size;
    entry->userData = userData;
    return entry;
}

// Takes back the count that AsyncLoad_Add put on each buffer, once per entry, so two loads into
// one buffer lower it by two. The buffer may be gone by now, hence the null test. This must come
// before the deletion, which ends the entries.
void ReleaseLoads(AsyncSaveLoadEntry* loads)
{
    for (const AsyncSaveLoadEntry* entry = loads; entry != nullptr; entry = entry->next)
        if (IBuffer* buffer = Buffer_Get(entry->buffer); buffer != nullptr) --buffer->asyncUsers;
    AsyncSaveLoadEntry_DeleteList(loads);
}

int32_t BufferIndexArg(const RValue* args) { return Arg_GetRefInRange(args, 0, REFTYPE_BUFFER, Buffer_Count()); }

}  // namespace

// Forgets the entries without deleting them, for when a request takes them over. The caller must
// hold its own pointer to the list first.
void AsyncGroup_DetachLists()
{
    s_group.saves = nullptr;
    s_group.loads = nullptr;
}

bool AsyncGroup_IsOpen() { return s_group.open; }

int32_t AsyncGroup_AccountIndex() { return s_options.accountIndex; }

// Saves carry copies of their bytes and are just deleted, while loads must also give back their
// hold on the buffers. Both have to happen before the state is overwritten, which would lose the
// lists.
void AsyncGroup_Reset()
{
    AsyncSaveLoadEntry_DeleteList(s_group.saves);
    ReleaseLoads(s_group.loads);
    s_group = GroupState{};
    s_options = GroupOptions{};
}

// The bytes are copied now, so the buffer may change or go away before the save is written. The
// result is the request's id, or -1 both for an error and for an entry queued in an open group,
// whose id comes from the group end.
int32_t AsyncSave_Add(int32_t index, const char* fileName, int32_t offset, int32_t size, AsyncProcessCallback process,
                      void* userData, void* platformContext, bool useGroup, const char* groupName)
{
    if (useGroup && s_group.loads != nullptr) {
        Error_Show("mixing async save and loads in the same group");
        return -1;
    }
    IBuffer* buffer = Buffer_Get(index);
    if (buffer == nullptr) {
        Error_Show("Illegal Buffer Index %d", index);
        return -1;
    }
    const int32_t used = buffer->UsedSize();
    // The offset is fixed first because the size depends on it. With 100 bytes used, offset 90 and
    // size 50 reach 140, so size becomes 10; offset 120 becomes 100 and leaves size 0 at most. A
    // negative size means the rest of the buffer.
    offset = std::clamp(offset, 0, used);
    // The sum is made in 64 bits, as a large size could overflow 32 bits and pass the test.
    if (size < 0 || static_cast<int64_t>(offset) + size > used) size = used - offset;
    AsyncSaveLoadEntry* entry = NewEntry(index, fileName, offset, size, userData);
    entry->data.assign(buffer->Data() + offset, buffer->Data() + offset + size);
    // A request of its own: the entry never enters s_group, even while a group is open.
    if (!useGroup)
        return AsyncSaveLoad_StartRequest(true, entry, groupName != nullptr ? groupName : kDefaultGroup, false,
                                          process, platformContext, false);
    entry->next = s_group.saves;
    s_group.saves = entry;
    if (s_group.open) return -1;
    // The group lets go of the entry before the request gets it, so that no later call here can
    // queue onto it or delete it.
    AsyncGroup_DetachLists();
    return AsyncSaveLoad_StartRequest(true, entry, kDefaultGroup, false, process, platformContext, false);
}

// Follows AsyncSave_Add, but offset and size are stored as given, since the data arrives later.
// The buffer must therefore still exist when the load finishes.
int32_t AsyncLoad_Add(int32_t index, const char* fileName, int32_t offset, int32_t size, AsyncProcessCallback process,
                      void* userData, void* platformContext, bool useGroup, const char* groupName)
{
    if (useGroup && s_group.saves != nullptr) {
        Error_Show("mixing async save and loads in the same group");
        return -1;
    }
    IBuffer* buffer = Buffer_Get(index);
    if (buffer == nullptr) {
        Error_Show("Illegal Buffer Index %d", index);
        return -1;
    }
    // Marks the buffer as in use by a pending load. It comes after the error returns, so those
    // have nothing to undo.
    ++buffer->asyncUsers;
    AsyncSaveLoadEntry* entry = NewEntry(index, fileName, offset, size, userData);
    if (!useGroup)
        return AsyncSaveLoad_StartRequest(false, entry, groupName != nullptr ? groupName : kDefaultGroup, false,
                                          process, platformContext, false);
    entry->next = s_group.loads;
    s_group.loads = entry;
    if (s_group.open) return -1;
    AsyncSaveLoadEntry* list = s_group.loads;
    // The list is still held by s_group during this call. The last argument is true in just the
    // calls made in that state; saves detach first and pass false.
    return AsyncSaveLoad_StartRequest(false, list, kDefaultGroup, false, process, platformContext, true);
}

// The answer is -1 before any argument is read, so it stands if reading one does not return. With
// a group open the entry is queued and the answer stays -1; otherwise the save starts at once.
void F_BufferSaveAsync(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    Answer(result, -1);
    const int32_t buffer = BufferIndexArg(args);
    const char* name = Arg_GetString(args, 1);
    Answer(result, AsyncSave_Add(buffer, name, Arg_GetInt32(args, 2), Arg_GetInt32(args, 3), nullptr, nullptr,
                                 nullptr, true, nullptr));
}

void F_BufferLoadAsync(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    Answer(result, -1);
    const int32_t buffer = BufferIndexArg(args);
    const char* name = Arg_GetString(args, 1);
    Answer(result, AsyncLoad_Add(buffer, name, Arg_GetInt32(args, 2), Arg_GetInt32(args, 3), nullptr, nullptr,
                                 nullptr, true, nullptr));
}

// Both checks come before the state changes, so a refused begin leaves the current group as it
// was.
void F_BufferAsyncGroupBegin(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_InitUndefined(&result);
    const char* name = Arg_GetString(args, 0);
    if (s_group.open) {
        Error_Show("only one buffer group at a time");
        return;
    }
    if (name == nullptr) name = "";
    // One listed character anywhere is enough: "slot 1" and "a/b" are refused, "slot_1" passes.
    // The search needs a real string, hence the null replacement above.
    if (std::strpbrk(name, " \t\r\n\\/") != nullptr) {
        Error_Show("Group name should not contain whitespace or slash characters.");
        return;
    }
    s_group.open = true;
    s_group.name = name;
}

// Turns all that was queued into one request under the group's name and answers its id. Only one
// list can be filled, so the order of the tests decides nothing.
void F_BufferAsyncGroupEnd(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    Answer(result, -1);
    if (!s_group.open) {
        Error_Show("no matching buffer_group_begin");
        return;
    }
    int32_t id = -1;
    if (s_group.loads != nullptr) {
        id = AsyncSaveLoad_StartRequest(false, s_group.loads, s_group.name.c_str(), true, nullptr, nullptr, true);
        // A load that does not start leaves by here with the answer still -1, and this function
        // does not close the group.
        if (id < 0) return;
    } else if (s_group.saves != nullptr) {
        AsyncSaveLoadEntry* saves = s_group.saves;
        // The pointer is kept locally first, as detaching clears the one in s_group.
        AsyncGroup_DetachLists();
        id = AsyncSaveLoad_StartRequest(true, saves, s_group.name.c_str(), true, nullptr, nullptr, false);
    } else {
        Error_Show("no content in group to save");
        return;
    }
    Answer(result, id);
    // Put back only after the request has started, so AsyncGroup_AccountIndex still gives the
    // group's value during the start. The other options stay until they are set again or
    // AsyncGroup_Reset runs.
    s_options.accountIndex = -1;
    s_group.open = false;
    s_group.name.clear();
}

// Looks the option up by name and stores its value for later. The answer is 1 for the text options
// and "showdialog" and 0 for all others, known or not, so 0 alone does not mean an unknown name.
void F_BufferAsyncGroupOption(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    Answer(result, 0);
    const char* option = Arg_GetString(args, 0);
    // Held as a std::string so that == compares the text and not pointers. A null name becomes
    // empty, matches no option and ends at the console message.
    const std::string name = option != nullptr ? option : "";
    struct TextOption {
        const char* name;
        std::string GroupOptions::*field;
    };
    // Each row ties an option name to the field it sets, so a further text option needs only a
    // field and a row.
    static constexpr TextOption kTexts[] = {
        {"subtitle", &GroupOptions::subtitle},         {"slottitle", &GroupOptions::slotTitle},
        {"ps4_titleid", &GroupOptions::ps4TitleId},    {"ps4_fingerprint", &GroupOptions::ps4Fingerprint},
        {"ps5_titleid", &GroupOptions::ps5TitleId},    {"ps5_fingerprint", &GroupOptions::ps5Fingerprint},
    };
    for (const TextOption& text : kTexts)
        if (name == text.name) {
            const char* value = Arg_GetString(args, 1);
            s_options.*text.field = value != nullptr ? value : "";
            Answer(result, 1);
            return;
        }
    if (name == "showdialog") {
        s_options.showDialog = Arg_GetBool(args, 1);
        Answer(result, 1);
        return;
    }
    if (name == "temprloc") {
        // Takes effect at once on the write paths and is not kept in s_options, so
        // AsyncGroup_Reset does not undo it.
        PathList_Add(PathList::Write, Arg_GetString(args, 1), true);
        return;
    }
    struct IntOption {
        const char* name;
        int32_t GroupOptions::*field;
    };
    static constexpr IntOption kInts[] = {
        {"savepadindex", &GroupOptions::savePadIndex},     {"saveslotsize", &GroupOptions::saveSlotSize},
        {"vita_outofspace_msg", &GroupOptions::outOfSpaceMessage}, {"accountindex", &GroupOptions::accountIndex},
        {"ps_create_backup", &GroupOptions::createBackup},
    };
    for (const IntOption& entry : kInts)
        if (name == entry.name) {
            s_options.*entry.field = Arg_GetInt32(args, 1);
            return;
        }
    // Both names share a branch: the conditional yields the field itself, which is then assigned.
    // Any nonzero number counts as true.
    if (name == "ps5_nospace_dialog" || name == "ps5_retrysavewhennospace") {
        (name == "ps5_nospace_dialog" ? s_options.noSpaceDialog : s_options.retryWhenNoSpace) =
            Arg_GetInt32(args, 1) != 0;
        return;
    }
    // An unknown option raises no error: it is named on the console and the answer stays 0.
    g_DebugConsole->Output("unknown option %s passed to F_BUFFER_Async_Group_Option\n", name.c_str());
}
