// The room table: one room asset per room index (an index may be an empty
// slot), the rooms' names, the room order of the header, and the live rooms.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runner/gamedata/chunk_view.h"

class CRoom;
class CInstance;

CRoom* Room_Get(int32_t index);
bool Room_Exists(int32_t index);
int32_t Room_Count();  // empty slots included
int32_t Room_CountLive();
// "<undefined>" for an index that names no room.
const char* Room_GetName(int32_t index);
// The lowest index whose name equals `name` byte for byte; -1 when none does.
int32_t Room_Find(const char* name);
void Room_GetIds(std::vector<int32_t>* ids);

int32_t Room_First();
int32_t Room_Last();
int32_t Room_Next(int32_t index);
int32_t Room_Previous(int32_t index);

int32_t Room_Add();
int32_t Room_Duplicate(int32_t index);
// Puts a copy of the source in the destination's slot, under the slot's own
// name; the copy has no live instances of its own (a room of the table is
// never played).
bool Room_Assign(int32_t destination, int32_t source);

void Room_Init();
// The ROOM chunk; false (after a report) for an offset or count that does not fit the file.
bool Room_Load(const ChunkView& chunk);
// The room order of the header, copied once the header and the ROOM chunk
// are both read; false (after a report) when an entry names no room.
bool Room_LoadOrder();
void Room_SetOrder(const std::vector<int32_t>& order);
void Room_FreeAll();

// Live rooms by room index: the current room and the persistent rooms left.
CRoom* Room_GetLive(int32_t index);
void Room_SetLive(int32_t index, CRoom* room);  // frees the room the slot held
void Room_FreeLive();

// Instances carried from the room being left to the next: room switching
// fills the list when it leaves a room and empties it when it places them.
extern std::vector<CInstance*> g_CarriedInstances;
// The name of the layer each carried instance stood on; empty for none (or a
// layer the runtime made for its depth).
extern std::vector<std::string> g_CarriedLayerNames;
bool Run_IsCarriedInstance(int32_t id);
int32_t Run_CarriedCount();
CInstance* Run_CarriedInstance(int32_t index);

// For the ROOM reader: the slot count, and a slot's room (null: empty slot).
void Room_SetSlotCount(int32_t count);
void Room_SetSlot(int32_t index, std::unique_ptr<CRoom> room);
