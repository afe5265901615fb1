// The query built-ins of the game function group that take no target
// handle: whether self could stand somewhere, whether a point is empty, how
// far self is from a point or an instance, and the pure plane-geometry tests
// (points and rectangles against rectangles, circles and triangles).
// position_change and position_destroy live with the instance commands.
#pragma once

#include <cstdint>

#include "runner/core/routines.h"

class CInstance;
struct RValue;

// The handlers, under the names they are registered with.
void F_PlaceFree(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_PlaceSnapped(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_PositionEmpty(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_DistanceToPoint(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_DistanceToObject(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_PointInRectangle(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_PointInTriangle(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_PointInCircle(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_RectangleInRectangle(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_RectangleInTriangle(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_RectangleInCircle(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);

// What distance_to_object measures, and what it answers when there is
// nothing to measure.
constexpr float DISTANCE_NONE = 1000000.0f;

// The gap between the bounding boxes of two instances (0 when they touch or
// overlap); DISTANCE_NONE when a is missing, is b, or is not live.
float Instance_BoxDistance(CInstance* a, CInstance* b);

// Barycentric test: the first corner is inside, the edge from the second
// corner to the third is not. A triangle without area holds no point.
bool Point_InTriangle(float px, float py, float x1, float y1, float x2, float y2, float x3, float y3);

// The interval of the points' projections (x, y pairs) on the axis.
void Polygon_ProjectOnAxis(const float* points, int32_t count, float axisX, float axisY, float* minimum,
                           float* maximum);
