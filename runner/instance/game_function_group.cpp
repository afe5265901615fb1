/*
 * Binds the script names of the motion, place, distance and geometry functions to their handlers.
 * The bindings sit in one constant table, which the single public function walks from top to
 * bottom, handing each row to the built-in registry. Adding a function takes only a new row and a
 * handler declared in an included header.
 */
#include "runner/instance/game_function_group.h"

#include "runner/instance/motion_builtins.h"
#include "runner/instance/place_builtins.h"
#include "runner/script/builtin_table.h"

namespace {

struct Row {
    const char* name;
    BuiltinRoutine routine;
    // The declared count, passed on as it stands; point_in_triangle has 8, two coordinates each
    // for the point and three corners.
    int32_t argumentCount;
};

// move_and_collide reads up to eight arguments but is declared with five.
constexpr Row kRows[] = {
    {"move_random", F_MoveRandom, 2},
    {"place_free", F_PlaceFree, 2},
    {"place_snapped", F_PlaceSnapped, 2},
    {"move_snap", F_MoveSnap, 2},
    {"move_towards_point", F_MoveTowardsPoint, 3},
    {"move_contact_solid", F_MoveContactSolid, 2},
    {"move_contact_all", F_MoveContactAll, 2},
    {"move_outside_solid", F_MoveOutsideSolid, 2},
    {"move_outside_all", F_MoveOutsideAll, 2},
    {"move_and_collide", F_MoveAndCollide, 5},
    {"move_bounce_solid", F_MoveBounceSolid, 1},
    {"move_bounce_all", F_MoveBounceAll, 1},
    {"move_wrap", F_MoveWrap, 3},
    {"motion_set", F_MotionSet, 2},
    {"motion_add", F_MotionAdd, 2},
    {"distance_to_point", F_DistanceToPoint, 2},
    {"distance_to_object", F_DistanceToObject, 1},
    {"path_start", F_PathStart, 4},
    {"path_end", F_PathEnd, 0},
    {"position_empty", F_PositionEmpty, 2},
    {"point_in_rectangle", F_PointInRectangle, 6},
    {"point_in_triangle", F_PointInTriangle, 8},
    {"point_in_circle", F_PointInCircle, 5},
    {"rectangle_in_rectangle", F_RectangleInRectangle, 8},
    {"rectangle_in_triangle", F_RectangleInTriangle, 10},
    {"rectangle_in_circle", F_RectangleInCircle, 7},
};

}  // namespace

void GameFunctionGroup_RegisterMotionAndPlace()
{
    // Registration follows table order, so moving a row changes the order in which the registry
    // receives it.
    for (const Row& row : kRows) Builtin_Register(row.name, row.routine, row.argumentCount);
}
