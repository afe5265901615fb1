// The collision query built-ins: which instances or tilemaps lie at a point,
// in a rectangle, circle, ellipse or along a line, or meet the calling
// instance at a trial position. Each takes a target handle: an object index,
// an instance id, -3 for all instances, an instance, object or tilemap
// reference, or an array of these tried in order. The single forms answer
// the first hit (an instance reference, the tilemap reference passed in) or
// -4; the _list forms append every hit to a list and answer their number.
#pragma once

#include <cstdint>

#include "runner/core/routines.h"
#include "runner/instance/collision/collision_queries_hits.h"

class CInstance;
struct RValue;

// The handlers, under the names they are registered with.
void F_CollisionPoint(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_CollisionPointList(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_CollisionRectangle(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_CollisionRectangleList(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_CollisionCircle(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_CollisionCircleList(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_CollisionEllipse(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_CollisionEllipseList(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_CollisionLine(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_CollisionLineList(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_InstancePosition(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_InstancePositionList(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_InstancePlace(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_InstancePlaceList(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_PlaceMeeting(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_PlaceEmpty(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_PositionMeeting(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);

// The instance queries behind collision_circle and collision_ellipse (the
// ellipse inscribed in x1, y1, x2, y2) for one result, and for a list.
void Collision_EllipseHandle(CInstance* self, float x1, float y1, float x2, float y2, const RValue* handle,
                             bool precise, bool notMe, RValue& result);
void Collision_EllipseHandleList(CInstance* self, float x1, float y1, float x2, float y2, const RValue* handle,
                                 bool precise, bool notMe, int32_t listId, bool ordered, RValue& result);
// Self standing at (x, y) against the handle: the 64-bit payload of the first
// reference met (instance or tilemap), or -1.
int64_t Collision_PlaceHandle(CInstance* self, float x, float y, const RValue* handle);

// Turns the hits into references, nearest to (px, py) first when ordered
// (tilemaps at their own position, or at distance 0 without tile data), and
// hands them to append in that order. Answers the number of hits.
using CollisionRefSink = void (*)(void* context, const RValue* reference);
int32_t CollisionList_Transfer(const CollisionHits& hits, CollisionRefSink append, void* context, float px, float py,
                               bool ordered);

// The list a _list query appends to: null, after the report "Data structure
// with index does not exist.", when the id names no list.
void* CollisionList_FindUserList(int32_t listId);
void CollisionList_AppendToUserList(void* context, const RValue* reference);
