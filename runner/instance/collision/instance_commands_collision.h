// The collision query and motion commands. A query finds the instances of a
// target (-3 all, an object with its descendants, or an id) whose collision
// shape meets a shape: without a result list it answers the first found,
// with one it appends every instance found and answers null. Dead and
// deactivated instances are never found.
#pragma once

#include <cstdint>
#include <vector>

class CInstance;

using InstanceResults = std::vector<CInstance*>;

// True when self is an instance; otherwise reports "current self is not an
// instance".
bool Command_RequireInstanceSelf(const CInstance* self);

CInstance* Command_CollisionPoint(CInstance* self, float x, float y, int32_t target, bool precise, bool notMe,
                                  InstanceResults* list);
// The ellipse inscribed in the rectangle.
CInstance* Command_CollisionEllipse(CInstance* self, float x1, float y1, float x2, float y2, int32_t target,
                                    bool precise, bool notMe, InstanceResults* list);
CInstance* Command_CollisionLine(CInstance* self, float x1, float y1, float x2, float y2, int32_t target, bool precise,
                                 bool notMe, InstanceResults* list);
CInstance* Command_CollisionRectangle(CInstance* self, float x1, float y1, float x2, float y2, int32_t target,
                                      bool precise, bool notMe, InstanceResults* list);
// Always precise.
CInstance* Command_InstancePosition(float x, float y, int32_t target, InstanceResults* list);
bool Command_PositionOccupied(float x, float y, int32_t target);

// The queries of self standing at (x, y); self is put back where it was,
// with the box values it had.
CInstance* Command_InstancePlace(CInstance* self, float x, float y, int32_t target, InstanceResults* list);
bool Instance_PlaceMeetingAny(CInstance* self, int32_t target, float x, float y);
// No instance of the target meets self at (x, y).
bool Command_PlaceEmpty(CInstance* self, float x, float y, int32_t target);
// No solid instance meets self at (x, y).
bool Command_PlaceFree(CInstance* self, float x, float y);

// Motion by a direction in degrees (90 is up) for at most a distance (1000
// unit steps when it is 0 or less). "all" tests against every instance,
// otherwise against solid ones only.
void Command_MoveContact(CInstance* self, float direction, float maximum, bool all);
void Command_MoveOutside(CInstance* self, float direction, float maximum, bool all);
// Reverses the motion where the next step is blocked; advanced searches for
// the nearest free direction in steps of 10 degrees.
void Command_Bounce(CInstance* self, bool advanced, bool all);
void Command_MoveTowardsPoint(CInstance* self, float x, float y, float speed);
// Rounds the position to the snaps (halves to even); a snap of 0 or less leaves that axis.
void Command_MoveSnap(CInstance* self, float horizontal, float vertical);
