// The room_* built-ins over the room table: they read and change room
// assets, never the room being played, so a change shows the next time the
// room is entered.
#pragma once

#include <cstdint>

#include "runner/core/value/value.h"

// Declares script handlers that share one signature: arguments come in through args, with the room
// first where one is taken, and an answer goes out through result. Handlers that only change a
// setting leave result untouched. Room_BuildInfo is not a handler itself; F_RoomGetInfo turns its
// optional arguments into a RoomInfoParts and passes that on.
class CInstance;
class CRoom;

void F_RoomExists(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_RoomGetName(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// Gives undefined for an empty slot.
void F_RoomGetInfo(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_RoomSetWidth(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_RoomSetHeight(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_RoomSetPersistent(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_RoomSetBackgroundColour(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_RoomSetViewport(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// Returns five numbers: visible as 1 or 0, then port x, y, width and height.
void F_RoomGetViewport(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_RoomSetViewEnabled(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// Returns the new room's index as a real.
void F_RoomAdd(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_RoomDuplicate(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_RoomAssign(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// Returns the new record's id as an instance reference; no instance is created until a room is
// built from the asset.
void F_RoomInstanceAdd(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_RoomInstanceClear(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_RoomGetCamera(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_RoomSetCamera(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);

// room_get_info's struct of a room asset; each flag adds its part.
struct RoomInfoParts {
    // All parts start enabled, so a call with the room alone asks for everything.
    bool views = true;
    bool instances = true;
    bool layers = true;
    bool elements = true;
    bool tilemapData = true;
};
// F_RoomGetInfo calls this only with a non-null room and an out value already set to undefined.
void Room_BuildInfo(const CRoom* room, const RoomInfoParts& parts, RValue* out);
