// The motion built-ins of the game function group: they change the calling
// instance's position, speed or direction, or start and stop it on a path.
// Most hand over to the motion setters or the motion commands;
// move_and_collide, move_random and move_wrap do their own stepping.
#pragma once

#include <cstdint>

#include "runner/core/routines.h"

class CInstance;
struct RValue;

// The handlers, under the names they are registered with.
void F_MoveRandom(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_MoveSnap(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_MoveTowardsPoint(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_MoveContactSolid(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_MoveContactAll(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_MoveOutsideSolid(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_MoveOutsideAll(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// dx, dy, target [, iterations [, x offset, y offset [, maximum x move, maximum y move]]]:
// an array of the references met, in the order first met.
void F_MoveAndCollide(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_MoveBounceSolid(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_MoveBounceAll(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_MoveWrap(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_MotionSet(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_MotionAdd(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_PathStart(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_PathEnd(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);

// The number of slots of the path table that hold a path (for the memory report).
int32_t Path_CountExisting();
// Empties the path table, once, while the runner initialises.
void Path_ResetTable();

// Shared by the motion built-ins' files: reports a self that is no instance
// (naming the running built-in) and answers whether it is one.
bool MotionBuiltins_SelfIsInstance(CInstance* self);
