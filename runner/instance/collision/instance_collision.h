// Collision tests of one instance's shape against a point, a rectangle, an
// ellipse, a line or another instance. Each rejects on the bounding box
// first, then on the rotated box, and only then asks the per-pixel mask or
// the skeleton. Destroyed instances, and instances whose collision sprite is
// missing or has no frames, are never hit. precise asks for the mask or
// skeleton stage where the collision sprite has one.
#pragma once

#include <cstdint>

class CInstance;
class CInstanceWorld;

bool Instance_CollisionPoint(CInstance* instance, float x, float y, bool precise);
// The corners may come in any order.
bool Instance_CollisionRectangle(CInstance* instance, float x1, float y1, float x2, float y2, bool precise);
// The ellipse inscribed in the rectangle.
bool Instance_CollisionEllipse(CInstance* instance, float x1, float y1, float x2, float y2, bool precise);
// The straight line piece between the two points.
bool Instance_CollisionLine(CInstance* instance, float x1, float y1, float x2, float y2, bool precise);
// Whether the two instances' shapes meet; always precise. refreshBoxes
// recomputes out-of-date boxes first (without touching the index).
bool Instance_CollisionInstance(CInstance* a, CInstance* b, bool refreshBoxes);
// The test for an instance a that collides by skeleton.
bool Instance_CollisionSkeletonPair(CInstance* a, CInstance* b, bool precise);

// Separating-axis tests of rotated boxes (four corners as Instance_GetRotatedBox
// gives them; the axes are the normals of the first two edges). Intervals
// that merely touch count as separated.
bool RotatedBox_Overlaps(const float a[8], const float b[8]);
bool RotatedBox_OverlapsEllipse(const float box[8], float cx, float cy, float rx, float ry);
bool RotatedBox_OverlapsLine(const float box[8], float x1, float y1, float x2, float y2);
bool RotatedBox_ContainsPoint(const float box[8], float px, float py);

// The instance's body in the room's physics world, when its object uses
// physics, its sprite exists and the room has a world.
void Instance_CreatePhysicsBody(CInstance* instance, CInstanceWorld* room);
// Releases the instance's body, then makes it anew in the room's world when
// its object uses physics (persistent instances entering a room).
void Instance_ResetPhysics(CInstance* instance, CInstanceWorld* room);
// Destroys the instance's body (with its joints) and frees its physics object.
void Instance_ReleasePhysics(CInstance* instance);
