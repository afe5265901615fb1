// Shared by the files of the collision query built-ins: one query's shape and
// flags, and the dispatch of its target handle to the instance commands and
// the tilemap tests.
#pragma once

#include <cstdint>

#include "runner/instance/collision/collision_queries_hits.h"

class CInstance;
struct RValue;

enum class QueryShape {
    Point,      // x1, y1
    Rectangle,  // x1, y1, x2, y2
    Ellipse,    // inscribed in x1, y1, x2, y2
    Line,       // from x1, y1 to x2, y2
    Position,   // x1, y1; always precise, self never excluded
    Place,      // self moved to x1, y1
};

struct CollisionBuiltinQuery {
    QueryShape shape;
    CInstance* self;
    float x1 = 0.0f;
    float y1 = 0.0f;
    float x2 = 0.0f;
    float y2 = 0.0f;
    bool precise = false;
    bool notMe = false;
    // Reported, with the reference's type code, for a reference that is no
    // instance, object or tilemap.
    const char* handleError = nullptr;
    // Where the handle stands among the built-in's arguments, for the
    // messages of a handle that is no number.
    int32_t handleIndex = 0;
};

// Not-me only means something for an instance.
bool Collision_SelfIsInstance(const CInstance* self);

// Sets result to the first hit (an instance reference, or the tilemap
// reference that hit) or to -4.
void CollisionBuiltin_Single(const CollisionBuiltinQuery& query, const RValue* handle, RValue& result);
// Appends every hit to the list (ordered by distance from (px, py) when
// asked) and sets result to their number; leaves result alone when the list
// does not exist.
void CollisionBuiltin_List(const CollisionBuiltinQuery& query, const RValue* handle, int32_t listId, bool ordered,
                           float px, float py, RValue& result);
