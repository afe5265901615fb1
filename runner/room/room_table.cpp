// The room table and its lookups.
#include "runner/room/room_table.h"

#include <cstdio>
#include <memory>
#include <string>

#include "runner/gamedata/game_data.h"
#include "runner/lang/ref_validity_hooks.h"
#include "runner/room/room.h"

namespace {

// The position in s_rooms is the room index, and a null room marks an empty slot. Lookups must
// therefore test the pointer as well as the range.
struct RoomSlot {
    std::unique_ptr<CRoom> room;
};

std::vector<RoomSlot> s_rooms;
// Room indices in playing order, not rooms. First, last, next and previous read this list and
// never look at s_rooms.
std::vector<int32_t> s_order;
// Owns the live rooms, indexed like s_rooms but held apart from it, so one index can have both a
// table room and a live room.
std::vector<std::unique_ptr<CRoom>> s_live;

// Adds at the end and never fills an empty slot, so existing indices keep their meaning. The index
// is the size before the push: with 5 slots the new room gets index 5 and the name "__newroom5",
// which replaces a name brought along by a copy.
int32_t AppendSlot(std::unique_ptr<CRoom> room)
{
    const auto index = static_cast<int32_t>(s_rooms.size());
    room->m_name = "__newroom" + std::to_string(index);
    s_rooms.push_back(RoomSlot{std::move(room)});
    return index;
}

}  // namespace

// The table keeps ownership. The pointer survives growth of s_rooms, which moves only the owning
// pointers, but dangles once its slot is replaced or dropped.
CRoom* Room_Get(int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= s_rooms.size()) return nullptr;
    return s_rooms[static_cast<size_t>(index)].room.get();
}

bool Room_Exists(int32_t index) { return Room_Get(index) != nullptr; }

int32_t Room_Count() { return static_cast<int32_t>(s_rooms.size()); }

int32_t Room_CountLive()
{
    int32_t count = 0;
    for (const RoomSlot& slot : s_rooms)
        if (slot.room != nullptr) ++count;
    return count;
}

const char* Room_GetName(int32_t index)
{
    const CRoom* room = Room_Get(index);
    return room != nullptr ? room->m_name.c_str() : "<undefined>";
}

int32_t Room_Find(const char* name)
{
    // Comparing a std::string with a null pointer is undefined, so null has to leave before the
    // loop.
    if (name == nullptr) return -1;
    for (size_t i = 0; i < s_rooms.size(); ++i)
        if (s_rooms[i].room != nullptr && s_rooms[i].room->m_name == name) return static_cast<int32_t>(i);
    return -1;
}

// Appends to the list without clearing it, so entries the caller already had stay in front.
void Room_GetIds(std::vector<int32_t>* ids)
{
    for (size_t i = 0; i < s_rooms.size(); ++i)
        if (s_rooms[i].room != nullptr) ids->push_back(static_cast<int32_t>(i));
}

int32_t Room_First() { return s_order.empty() ? -1 : s_order.front(); }
int32_t Room_Last() { return s_order.empty() ? -1 : s_order.back(); }

int32_t Room_Next(int32_t index)
{
    // With an empty order, size() - 1 would wrap round to a huge unsigned value and the loop would
    // read out of bounds.
    if (s_order.size() < 2) return -1;
    // Searches from the second-to-last entry backwards, so a room listed twice is taken at its
    // latest place that has a successor. In the order 4, 7, 4, 9 the room after 4 is 9.
    for (size_t i = s_order.size() - 1; i-- > 0;)
        if (s_order[i] == index) return s_order[i + 1];
    return -1;
}

int32_t Room_Previous(int32_t index)
{
    // Searches forwards from the second entry, so a repeated room is taken at its earliest place
    // that has a predecessor. In the order 4, 7, 4, 9 the room before 4 is 7.
    for (size_t i = 1; i < s_order.size(); ++i)
        if (s_order[i] == index) return s_order[i - 1];
    return -1;
}

int32_t Room_Add()
{
    auto room = std::make_unique<CRoom>();
    room->m_isRunTimeRoom = true;
    room->m_pRecords = std::make_shared<RoomRecords>();
    return AppendSlot(std::move(room));
}

int32_t Room_Duplicate(int32_t index)
{
    const CRoom* source = Room_Get(index);
    if (source == nullptr) return -1;
    auto room = std::make_unique<CRoom>();
    room->m_isRunTimeRoom = true;
    room->CopyFrom(source, false, false);
    return AppendSlot(std::move(room));
}

// The copy is finished before the old room is freed, so assigning a room to itself still reads a
// whole source. Pointers obtained earlier for the destination dangle afterwards.
bool Room_Assign(int32_t destination, int32_t source)
{
    const CRoom* from = Room_Get(source);
    if (from == nullptr || !Room_Exists(destination)) return false;
    auto room = std::make_unique<CRoom>();
    room->CopyFrom(from, false, false);
    // The slot keeps its own name: only its contents are replaced.
    room->m_name = s_rooms[static_cast<size_t>(destination)].room->m_name;
    s_rooms[static_cast<size_t>(destination)].room = std::move(room);
    return true;
}

void Room_Init()
{
    s_rooms.clear();
    s_order.clear();
}

// Needs the slots filled first, because each entry is checked against them. A count of zero or
// less is a success that leaves the order empty.
bool Room_LoadOrder()
{
    s_order.clear();
    if (g_GameHeader.roomOrderCount <= 0) return true;
    const CodeIndexList entries{static_cast<uint32_t>(g_GameHeader.roomOrderCount), g_GameHeader.roomOrderOffset};
    for (uint32_t i = 0; i < entries.count; ++i) {
        // Every entry is a room the game may start: one that is not in the
        // table would be built from nothing.
        const auto room = static_cast<int32_t>(GameData_ListEntry(entries, i));
        if (!Room_Exists(room)) {
            GameData_Fail("The header's room order entry %u names room %d, which the ROOM chunk does not hold", i,
                          room);
            // Drops the entries accepted so far, so that a failed load leaves no partial order.
            s_order.clear();
            return false;
        }
        s_order.push_back(room);
    }
    return true;
}

void Room_SetOrder(const std::vector<int32_t>& order) { s_order = order; }

void Room_FreeAll()
{
    Room_FreeLive();
    s_rooms.clear();
    s_order.clear();
}

// Setting index 5 in a table of 3 grows it to 6 and leaves 3 and 4 empty. For a negative index the
// room passed in is destroyed on return.
void Room_SetSlot(int32_t index, std::unique_ptr<CRoom> room)
{
    if (index < 0) return;
    if (static_cast<size_t>(index) >= s_rooms.size()) s_rooms.resize(static_cast<size_t>(index) + 1);
    s_rooms[static_cast<size_t>(index)].room = std::move(room);
}

void Room_SetSlotCount(int32_t count) { s_rooms.resize(count > 0 ? static_cast<size_t>(count) : 0); }

CRoom* Room_GetLive(int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= s_live.size()) return nullptr;
    return s_live[static_cast<size_t>(index)].get();
}

// Takes ownership of the room, except for a negative index, where it stays with the caller. Null
// empties the slot. Do not pass the room the slot already holds: reset would free it and keep the
// stale pointer.
void Room_SetLive(int32_t index, CRoom* room)
{
    if (index < 0) return;
    if (static_cast<size_t>(index) >= s_live.size()) s_live.resize(static_cast<size_t>(index) + 1);
    s_live[static_cast<size_t>(index)].reset(room);
}

void Room_FreeLive()
{
    // Rooms are torn down one at a time, each while the others still exist.
    for (auto& room : s_live) room.reset();
    s_live.clear();
}

// Reference checks learn of rooms once the table is linked.
[[maybe_unused]] static const bool s_roomRefsHooked = (g_RefValidityHooks.assetExists[3] = Room_Exists, true);
