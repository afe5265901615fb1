// The game group's list. The rows whose handlers only call an instance
// command are registered by InstanceCommands_RegisterBuiltins, which the
// group runs after this list; they are named here in their place. Open
// (no routine yet): the motion-planning built-ins; instance_create_layer
// waits for layers.
#include "runner/instance/collision_queries.h"
#include "runner/instance/instance_builtins.h"
#include "runner/instance/motion_builtins.h"
#include "runner/instance/place_builtins.h"
#include "runner/shell/function_lists.h"

namespace {

// Each row gives the name, the routine and the argument count, and the rows are registered in the
// order written here. {"place_free", F_PlaceFree, 2} is registered with its routine and count,
// while {"mp_grid_path", nullptr, 7} is only noted as open by its name, its 7 unused until a
// routine replaces the nullptr. Filling in that one field is therefore enough to open a row to
// games. The rows kept as comments must stay comments: InstanceCommands_RegisterBuiltins registers
// those names, and a live row would register them a second time. The collision list variants take
// two arguments more than their plain forms, such as 5 for collision_point and 7 for
// collision_point_list.
constexpr FunctionListRow kGameRows[] = {
    {"move_random", F_MoveRandom, 2},
    {"place_free", F_PlaceFree, 2},
    {"place_empty", F_PlaceEmpty, 2},
    {"place_meeting", F_PlaceMeeting, 3},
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
    {"mp_linear_step", nullptr, 4},
    {"mp_linear_path", nullptr, 5},
    {"mp_linear_step_object", nullptr, 4},
    {"mp_linear_path_object", nullptr, 5},
    {"mp_potential_settings", nullptr, 4},
    {"mp_potential_step", nullptr, 4},
    {"mp_potential_path", nullptr, 6},
    {"mp_potential_step_object", nullptr, 4},
    {"mp_potential_path_object", nullptr, 6},
    {"mp_grid_create", nullptr, 6},
    {"mp_grid_destroy", nullptr, 1},
    {"mp_grid_clear_all", nullptr, 1},
    {"mp_grid_clear_cell", nullptr, 3},
    {"mp_grid_clear_rectangle", nullptr, 5},
    {"mp_grid_add_cell", nullptr, 3},
    {"mp_grid_get_cell", nullptr, 3},
    {"mp_grid_add_rectangle", nullptr, 5},
    {"mp_grid_add_instances", nullptr, 3},
    {"mp_grid_path", nullptr, 7},
    {"mp_grid_draw", nullptr, 1},
    {"mp_grid_to_ds_grid", nullptr, 1},
    {"collision_point", F_CollisionPoint, 5},
    {"collision_point_list", F_CollisionPointList, 7},
    {"collision_rectangle", F_CollisionRectangle, 7},
    {"collision_rectangle_list", F_CollisionRectangleList, 9},
    {"collision_circle", F_CollisionCircle, 6},
    {"collision_circle_list", F_CollisionCircleList, 8},
    {"collision_ellipse", F_CollisionEllipse, 7},
    {"collision_ellipse_list", F_CollisionEllipseList, 9},
    {"collision_line", F_CollisionLine, 7},
    {"collision_line_list", F_CollisionLineList, 9},
    // instance_find (2): InstanceCommands_RegisterBuiltins
    // instance_exists (1): InstanceCommands_RegisterBuiltins
    // instance_number (1): InstanceCommands_RegisterBuiltins
    {"instance_position", F_InstancePosition, 3},
    {"instance_position_list", F_InstancePositionList, 4},
    // instance_nearest (3): InstanceCommands_RegisterBuiltins
    // instance_furthest (3): InstanceCommands_RegisterBuiltins
    {"instance_place", F_InstancePlace, 3},
    {"instance_place_list", F_InstancePlaceList, 5},
    // instance_create_depth (4): InstanceCommands_RegisterBuiltins
    {"instance_create_layer", nullptr, 4},
    {"instance_copy", F_InstanceCopy, 1},
    // instance_change (2): InstanceCommands_RegisterBuiltins
    // instance_destroy (-1): InstanceCommands_RegisterBuiltins
    {"position_empty", F_PositionEmpty, 2},
    {"position_meeting", F_PositionMeeting, 3},
    // position_destroy (2): InstanceCommands_RegisterBuiltins
    // position_change (4): InstanceCommands_RegisterBuiltins
    {"instance_id_get", F_InstanceIdGet, 1},
    {"instance_deactivate_all", F_InstanceDeactivateAll, 1},
    {"instance_deactivate_object", F_InstanceDeactivateObject, 1},
    {"instance_deactivate_region", F_InstanceDeactivateRegion, 6},
    {"instance_activate_all", F_InstanceActivateAll, 0},
    {"instance_activate_object", F_InstanceActivateObject, 1},
    {"instance_activate_region", F_InstanceActivateRegion, 5},
    // room_goto (1): InstanceCommands_RegisterBuiltins
    // room_goto_previous (0): InstanceCommands_RegisterBuiltins
    // room_goto_next (0): InstanceCommands_RegisterBuiltins
    // room_previous (1): InstanceCommands_RegisterBuiltins
    // room_next (1): InstanceCommands_RegisterBuiltins
    // room_restart (0): InstanceCommands_RegisterBuiltins
    // game_end (-1): InstanceCommands_RegisterBuiltins
    // game_restart (0): InstanceCommands_RegisterBuiltins
    // Open until a later wave's saved games.
    {"game_load", nullptr, 1},
    {"game_save", nullptr, 1},
    {"game_save_buffer", nullptr, 1},
    {"game_load_buffer", nullptr, 1},
    // Open until W2.05's file-system services start the new game.
    {"game_change", nullptr, 2},
    {"sleep", F_Sleep, 1},
    {"scheduler_resolution_set", F_SchedulerResolutionSet, 1},
    {"scheduler_resolution_get", F_SchedulerResolutionGet, 0},
    {"point_in_rectangle", F_PointInRectangle, 6},
    {"point_in_triangle", F_PointInTriangle, 8},
    {"point_in_circle", F_PointInCircle, 5},
    {"rectangle_in_rectangle", F_RectangleInRectangle, 8},
    {"rectangle_in_triangle", F_RectangleInTriangle, 10},
    {"rectangle_in_circle", F_RectangleInCircle, 7},
};

}  // namespace

// The array turns into a span that carries its own length, so a row can be added or removed
// without changing a count anywhere. This has to run before Code_LinkFunctions, which looks up
// each function name of the game's code with Builtin_Find and ends the process on a name it cannot
// find: a game that calls place_free would otherwise stop while loading. The ids found there are
// written into the code itself, so the table should not be rearranged once a game has been linked.
void Function_Game_Register() { FunctionList_Register(kGameRows); }
