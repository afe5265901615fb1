// The path table: every path of the game by index, with its name.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "runner/core/error/error.h"
#include "runner/lang/ref_validity_hooks.h"
#include "runner/paths/path.h"
#include "runner/paths/path_table.h"

namespace {

// A path's index is its place in this vector. The code here empties slots but never erases one, so
// deleting a path does not shift the indices after it.
std::vector<PathSlot> s_slots;

PathSlot* Slot(int32_t index)
{
    if (index < 0 || index >= static_cast<int32_t>(s_slots.size())) return nullptr;
    return &s_slots[static_cast<size_t>(index)];
}

int32_t AppendNew()
{
    const auto index = static_cast<int32_t>(s_slots.size());
    if (s_slots.size() == s_slots.capacity()) {
        size_t capacity = s_slots.capacity() * 3 / 2;
        // Growing by half from 0 or 1 gives no new room, so those cases take size + 10: an empty
        // table reserves 10, then 15, then 22.
        if (capacity < s_slots.size() + 1) capacity = s_slots.size() + 10;
        s_slots.reserve(capacity);
    }
    char name[32];
    std::snprintf(name, sizeof name, "__newpath%d", index);
    s_slots.push_back(PathSlot{std::make_unique<CPath>(), std::make_unique<std::string>(name)});
    return index;
}

}  // namespace

std::vector<PathSlot>& PathTable_Slots() { return s_slots; }

int32_t Path_Add() { return AppendNew(); }

int32_t Path_Duplicate(int32_t index)
{
    const CPath* source = Path_Get(index);
    if (source == nullptr) return -1;
    const int32_t added = AppendNew();
    // Assign does not touch the slot's name, so the copy keeps its generated one, such as
    // "__newpath3" for index 3.
    s_slots[static_cast<size_t>(added)].path->Assign(Path_Get(index));
    return added;
}

bool Path_Assign(int32_t destination, int32_t source)
{
    const CPath* from = Path_Get(source);
    PathSlot* to = Slot(destination);
    if (from == nullptr || to == nullptr) return false;
    // An empty slot assigned to itself has already returned false above, without this message.
    if (destination == source) {
        Error_Show("ERROR: Can not assign a path to itself!");
        return false;
    }
    // The destination may be a deleted slot but must lie within the table. A path made here has a
    // null name, so Path_GetName gives "<undefined>" and Path_Find skips it.
    if (to->path == nullptr) to->path = std::make_unique<CPath>();
    to->path->Assign(from);
    return true;
}

bool Path_Delete(int32_t index)
{
    PathSlot* slot = Slot(index);
    if (slot == nullptr || slot->path == nullptr) return false;
    slot->path.reset();
    slot->name.reset();
    return true;
}

CPath* Path_Get(int32_t index)
{
    PathSlot* slot = Slot(index);
    return slot != nullptr ? slot->path.get() : nullptr;
}

bool Path_Exists(int32_t index) { return Path_Get(index) != nullptr; }

// Counts deleted slots too, so an index below this may still have no path.
int32_t Path_Count() { return static_cast<int32_t>(s_slots.size()); }

const char* Path_GetName(int32_t index)
{
    const PathSlot* slot = Slot(index);
    if (slot == nullptr || slot->path == nullptr || slot->name == nullptr) return "<undefined>";
    return slot->name->c_str();
}

int32_t Path_Find(const char* name)
{
    if (name == nullptr) return -1;
    // The lowest matching index wins, and case matters.
    for (size_t i = 0; i < s_slots.size(); ++i)
        if (s_slots[i].path != nullptr && s_slots[i].name != nullptr && *s_slots[i].name == name)
            return static_cast<int32_t>(i);
    return -1;
}

void Path_CollectIds(std::vector<int32_t>* ids)
{
    for (size_t i = 0; i < s_slots.size(); ++i)
        if (s_slots[i].path != nullptr) ids->push_back(static_cast<int32_t>(i));
}

void Path_Init() { PathTable_Release(); }

void Path_Free() { PathTable_Release(); }

// Swapping with an empty vector frees the storage as well, which clear() would keep. Pointers from
// Path_Get and Path_GetName end here.
void PathTable_Release() { std::vector<PathSlot>().swap(s_slots); }

// The comma expression installs the hook while statics are initialised; the bool only gives it a
// place to run.
[[maybe_unused]] static const bool s_pathRefsHooked = (
    g_RefValidityHooks.assetExists[5] = [](int32_t index) { return Path_Get(index) != nullptr; }, true);
