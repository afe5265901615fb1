// Virtual keys: on-screen rectangles in GUI coordinates that act as a
// keyboard key (or a mouse button of device 0) while a touch contact or the
// held left mouse button lies inside them. A fixed table of 128 records; only
// the first 32 slots can ever be touched. A script handle is the slot + 1.
#pragma once

#include <cstdint>

#include "runner/core/routines.h"

class IBuffer;
struct PointerRecord;

constexpr int32_t VIRTUAL_KEY_COUNT = 128;
constexpr int32_t VIRTUAL_KEY_TOUCHABLE = 32;
constexpr int16_t VIRTUAL_KEY_IN_USE = 1;
constexpr int16_t VIRTUAL_KEY_VISIBLE = 2;
// The tag that starts the table's block in a saved game.
constexpr int32_t VIRTUAL_KEY_SAVE_TAG = 852;

struct VirtualKeyRecord {
    int16_t flags;  // 0: a free slot
    int16_t index;  // the slot number
    int32_t left, top;
    int32_t right, bottom;  // exclusive
    int32_t width, height;
    int32_t spare[2];     // kept by saved games, otherwise unused
    int32_t keyCode;      // 1 to 255; 0 drives mouse button `mouseButton` of device 0
    int32_t mouseButton;  // 1 to 5 for key code 0
};

// The table as it stands (read only) and its count.
const VirtualKeyRecord* VirtualKey_Table();
int32_t VirtualKey_Count();
// Every slot free, indexes set, count 128, nothing touched.
void VirtualKey_InitTable();
// The first free slot, or -1.
int32_t VirtualKey_FindFree();
void VirtualKey_Clear(int32_t slot);
void VirtualKey_SetVisible(int32_t slot, bool visible);
// All slots free; called when a room ends.
void VirtualKey_ClearAll();
// The handle of a new key, or -1 when the table is full.
int32_t VirtualKey_Add(int32_t x, int32_t y, int32_t width, int32_t height, int32_t keyCode);

// Once per step after the input hand-over: the main loop's copy of the
// pointer records feeds the current key and button flags. Each record it
// tests is marked tested (state 0) in the copy.
void VirtualKey_Update(PointerRecord* records, int32_t count);

// Saved games: the tag, the count, then each record (flags and index as s16,
// the ten words as s32). Reading refuses a block without the tag or with a
// count outside 0 to 128, and then leaves the table as it was.
void IO_WriteVirtualKeys(IBuffer* buffer);
bool IO_ReadVirtualKeys(IBuffer* buffer);

// Built-in handlers; the registry's tables in runner/bindings name them.
void F_VirtualKeyAdd(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_VirtualKeyDelete(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_VirtualKeyShow(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_VirtualKeyHide(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
