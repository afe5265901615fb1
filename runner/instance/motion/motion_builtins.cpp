// The motion built-ins that hand over to the motion setters and commands,
// the wrap at the room's edges, the random free place, and the path starters.
#include "runner/instance/motion/motion_builtins.h"

#include <cmath>

#include "runner/assets/sprite.h"
#include "runner/core/error/error.h"
#include "runner/core/random.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/value.h"
#include "runner/instance/collision/instance_commands_collision.h"
#include "runner/instance/instance.h"
#include "runner/instance/instance_bbox.h"
#include "runner/instance/instance_world.h"
#include "runner/instance/motion/instance_motion.h"
#include "runner/paths/path.h"
#include "runner/script/argument_getters.h"

namespace {

// Bounds the search in F_MoveRandom, so a room with no free place ends the loop instead of
// spinning for ever.
constexpr int32_t kRandomPlaceAttempts = 100;

// The range move_random draws one coordinate from: where the box stays in
// the room, or the whole room side for an instance without a sprite.
struct DrawRange {
    int32_t low;
    int32_t high;
};

int32_t Nearest(float value) { return Real_TruncateToInt32(std::nearbyint(value)); }

// Draws an offset from low, then rounds down to a multiple of snap. With snap 16 a draw of 37
// becomes 32. The division is done in double and floored, so a draw of -5 becomes -16, where
// integer division would give 0. A snap of zero or less leaves the draw as it is.
int32_t DrawCoordinate(DrawRange range, int32_t snap)
{
    int32_t value = range.low + static_cast<int32_t>(Random_IRandom(range.high - range.low));
    if (snap > 0) value = static_cast<int32_t>(std::floor(static_cast<double>(value) / snap)) * snap;
    return value;
}

// Common body of the solid and the all form; only the last flag differs between them. MoveOutside
// is built the same way.
void MoveContact(CInstance* self, RValue* args, bool all)
{
    const float direction = Arg_GetFloat(args, 0);
    const float maximum = Arg_GetFloat(args, 1);
    Command_MoveContact(self, direction, maximum, all);
}

void MoveOutside(CInstance* self, RValue* args, bool all)
{
    const float direction = Arg_GetFloat(args, 0);
    const float maximum = Arg_GetFloat(args, 1);
    Command_MoveOutside(self, direction, maximum, all);
}

}  // namespace

// Builtin_RequireInstance is called only after the check has failed, to report it. The answer is
// then false whatever the report does, so a caller has to return at once when it gets false.
bool MotionBuiltins_SelfIsInstance(CInstance* self)
{
    if (Instance_IsInstance(self)) return true;
    Builtin_RequireInstance(self);
    return false;
}

void F_MotionAdd(RValue&, CInstance* self, CInstance*, int32_t, RValue* args)
{
    // The arguments are converted before self is checked, so their conversion runs even when the
    // call is then refused.
    const float direction = Arg_GetFloat(args, 0);
    const float speed = Arg_GetFloat(args, 1);
    if (!MotionBuiltins_SelfIsInstance(self)) return;
    Instance_AddMotion(self, direction, speed);
}

void F_MotionSet(RValue&, CInstance* self, CInstance*, int32_t, RValue* args)
{
    const float direction = Arg_GetFloat(args, 0);
    const float speed = Arg_GetFloat(args, 1);
    if (!MotionBuiltins_SelfIsInstance(self)) return;
    Instance_SetDirection(self, direction);
    // Set after the direction, so the speed is applied with the new heading already in place.
    Instance_SetSpeed(self, speed);
}

void F_MoveTowardsPoint(RValue&, CInstance* self, CInstance*, int32_t, RValue* args)
{
    const float x = Arg_GetFloat(args, 0);
    const float y = Arg_GetFloat(args, 1);
    const float speed = Arg_GetFloat(args, 2);
    Command_MoveTowardsPoint(self, x, y, speed);
}

void F_MoveSnap(RValue&, CInstance* self, CInstance*, int32_t, RValue* args)
{
    const float horizontal = Arg_GetFloat(args, 0);
    const float vertical = Arg_GetFloat(args, 1);
    Command_MoveSnap(self, horizontal, vertical);
}

void F_MoveContactSolid(RValue&, CInstance* self, CInstance*, int32_t, RValue* args) { MoveContact(self, args, false); }

void F_MoveContactAll(RValue&, CInstance* self, CInstance*, int32_t, RValue* args) { MoveContact(self, args, true); }

void F_MoveOutsideSolid(RValue&, CInstance* self, CInstance*, int32_t, RValue* args) { MoveOutside(self, args, false); }

void F_MoveOutsideAll(RValue&, CInstance* self, CInstance*, int32_t, RValue* args) { MoveOutside(self, args, true); }

void F_MoveBounceSolid(RValue&, CInstance* self, CInstance*, int32_t, RValue* args)
{
    Command_Bounce(self, Arg_GetBool(args, 0), false);
}

void F_MoveBounceAll(RValue&, CInstance* self, CInstance*, int32_t, RValue* args)
{
    Command_Bounce(self, Arg_GetBool(args, 0), true);
}

// Each crossing shifts the instance by the room side plus both margins. With width 640 and margin
// 16, x = -20 becomes 652, which is still within the far limit of 656, so the second test leaves
// it there. An instance exactly on a limit stays put.
void F_MoveWrap(RValue&, CInstance* self, CInstance*, int32_t, RValue* args)
{
    const bool horizontal = Arg_GetBool(args, 0);
    const bool vertical = Arg_GetBool(args, 1);
    const float margin = Arg_GetFloat(args, 2);
    // Without a running room this returns before the self check, so nothing is reported in that
    // case.
    if (g_RunWorld == nullptr || !MotionBuiltins_SelfIsInstance(self)) return;
    const auto width = static_cast<float>(g_RunWorld->m_width);
    const auto height = static_cast<float>(g_RunWorld->m_height);
    if (horizontal) {
        // The second test sees the first one's result, so a room narrower
        // than the margins can move the instance twice.
        if (self->i_x < -margin) Instance_SetPosition(self, self->i_x + width + 2.0f * margin, self->i_y);
        if (self->i_x > width + margin) Instance_SetPosition(self, self->i_x - width - 2.0f * margin, self->i_y);
    }
    // Reads i_x afresh from the instance, so a horizontal wrap made just above is kept.
    if (vertical) {
        if (self->i_y < -margin) Instance_SetPosition(self, self->i_x, self->i_y + height + 2.0f * margin);
        if (self->i_y > height + margin) Instance_SetPosition(self, self->i_x, self->i_y - height - 2.0f * margin);
    }
}

// Tries random places until Command_PlaceFree accepts one and moves there. When every attempt
// fails the instance stays where it was.
void F_MoveRandom(RValue&, CInstance* self, CInstance*, int32_t, RValue* args)
{
    const int32_t hsnap = Arg_GetInt32(args, 0);
    const int32_t vsnap = Arg_GetInt32(args, 1);
    if (g_RunWorld == nullptr || !MotionBuiltins_SelfIsInstance(self)) return;
    const int32_t width = g_RunWorld->m_width;
    const int32_t height = g_RunWorld->m_height;
    DrawRange xs{0, width};
    DrawRange ys{0, height};
    // Either a sprite or a mask is enough to give the instance a box; only without both do the
    // ranges stay the whole room.
    if (Sprite_Exists(self->i_spriteindex) || Sprite_Exists(self->i_maskindex)) {
        // The offsets below are taken from the stored box, so a stale one has to be recomputed
        // first.
        if ((self->m_Instflags & INSTANCE_BBOX_DIRTY) != 0) Instance_ComputeBoundingBox(self, true);
        const float x = self->i_x;
        const float y = self->i_y;
        // Turns the box's distances from the position into limits for the position. With x = 100,
        // a box from 84 to 116 and a room 640 wide, the range is 16 to 624: at 16 the left edge is
        // at 0, at 624 the right edge is at 640.
        xs = {Nearest(x - self->i_bbox[0]), Nearest(static_cast<float>(width) + x - self->i_bbox[2])};
        ys = {Nearest(y - self->i_bbox[1]), Nearest(static_cast<float>(height) + y - self->i_bbox[3])};
    }
    for (int32_t attempt = 0; attempt < kRandomPlaceAttempts; ++attempt) {
        // Both coordinates are drawn anew on each attempt; a rejected pair leaves the instance
        // untouched.
        const auto x = static_cast<float>(DrawCoordinate(xs, hsnap));
        const auto y = static_cast<float>(DrawCoordinate(ys, vsnap));
        if (Command_PlaceFree(self, x, y)) {
            Instance_SetPosition(self, x, y);
            return;
        }
    }
}

void F_PathStart(RValue&, CInstance* self, CInstance*, int32_t, RValue* args)
{
    // Checked before any argument is read, and with a message of its own instead of the shared
    // self check.
    if (!Instance_IsInstance(self)) {
        Error_Show("path_start :: function cannot be called from outside the scope of an instance");
        return;
    }
    const int32_t path = Arg_GetRefInRange(args, 0, REFTYPE_PATH, Path_Count());
    const float speed = Arg_GetFloat(args, 1);
    const int32_t endAction = Arg_GetInt32(args, 2);
    const bool absolute = Arg_GetBool(args, 3);
    // The last argument is handed on negated: absolute true passes false.
    Instance_StartPath(self, path, speed, 1.0f, 0.0f, !absolute, endAction);
}

void F_PathEnd(RValue&, CInstance* self, CInstance*, int32_t, RValue*)
{
    if (!Instance_IsInstance(self)) {
        Error_Show("path_end :: function cannot be called from outside the scope of an instance");
        return;
    }
    // Ending a path uses the same call as starting one, with -1 as the path index and a speed of
    // 0.
    Instance_StartPath(self, -1, 0.0f, 1.0f, 0.0f, false, PATH_END_STOP);
}

int32_t Path_CountExisting()
{
    // Path_Count gives the number of slots, and a slot may be empty, so each one is looked up and
    // only those with a path are counted.
    int32_t existing = 0;
    for (int32_t i = 0; i < Path_Count(); ++i)
        if (Path_Get(i) != nullptr) ++existing;
    return existing;
}

void Path_ResetTable() { PathTable_Release(); }
