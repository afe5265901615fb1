// move_and_collide: a move in equal steps that, where a step is blocked,
// tries to slide past the obstacle at 45 degrees (either side, or towards a
// preferred direction) with ever wider slides, and reports everything it ran into.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "runner/core/array/array_thing.h"
#include "runner/core/error/error.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/value.h"
#include "runner/instance/collision/collision_queries.h"
#include "runner/instance/instance.h"
#include "runner/instance/motion/instance_motion.h"
#include "runner/instance/motion/motion_builtins.h"
#include "runner/script/argument_getters.h"
#include "runner/script/targets.h"

namespace {

// cos 45 degrees.
constexpr float kDiagonal = 0.70710677f;
// The answer of Collision_PlaceHandle when the place is free of the target; any other value is
// stored as a reference.
constexpr int64_t kNothingMet = -1;

// The defaults stand for optional arguments that are absent or undefined. Zero offsets mean no
// preferred side, and negative maxima mean no limit.
struct CollideArguments {
    float dx = 0.0f;
    float dy = 0.0f;
    // Sets both the number of steps and how wide a slide may get.
    int32_t iterations = 4;
    float xoff = 0.0f;
    float yoff = 0.0f;
    float maxx = -1.0f;
    float maxy = -1.0f;
};

// Given and not undefined: undefined keeps the default.
bool Given(int32_t argc, const RValue* args, int32_t index)
{
    return index < argc && RValue_Kind(&args[index]) != VALUE_UNDEFINED;
}

// The first two arguments are read unconditionally. Index 2 is the target, which F_MoveAndCollide
// takes itself. Each optional one is tested alone, so an undefined in the middle does not hide
// those after it.
CollideArguments ReadArguments(int32_t argc, const RValue* args)
{
    CollideArguments read;
    read.dx = Arg_GetFloat(args, 0);
    read.dy = Arg_GetFloat(args, 1);
    if (Given(argc, args, 3)) read.iterations = Arg_GetInt32(args, 3);
    if (Given(argc, args, 4)) read.xoff = Arg_GetFloat(args, 4);
    if (Given(argc, args, 5)) read.yoff = Arg_GetFloat(args, 5);
    if (Given(argc, args, 6)) read.maxx = Arg_GetFloat(args, 6);
    if (Given(argc, args, 7)) read.maxy = Arg_GetFloat(args, 7);
    return read;
}

// Keeps trial positions within the maximum moves around the start; a
// negative maximum leaves its axis free.
struct ClampBox {
    bool limitX;
    bool limitY;
    float left, top, right, bottom;

    // The box is fixed around the position at the start of the move, not around each step. With x0
    // = 100 and maxx = 10, x stays within 90 to 110, while a maximum of 0 pins the axis. The edges
    // of a free axis are computed too but not used.
    ClampBox(const CollideArguments& a, float x0, float y0)
        : limitX(a.maxx >= 0.0f),
          limitY(a.maxy >= 0.0f),
          left(x0 - a.maxx),
          top(y0 - a.maxy),
          right(x0 + a.maxx),
          bottom(y0 + a.maxy)
    {}

    static float Limit(float value, float low, float high) { return value < low ? low : std::min(value, high); }

    void Apply(float* x, float* y) const
    {
        if (limitX) *x = Limit(*x, left, right);
        if (limitY) *y = Limit(*y, top, bottom);
    }
};

// Walks the move and collects what it met, each reference once.
class CollideMove {
public:
    // Takes the clamp's centre from the current position, so it has to be built before the
    // instance moves. The target is kept as a pointer and must outlive this object.
    CollideMove(CInstance* self, const RValue* target, const CollideArguments& a)
        : m_self(self), m_target(target), m_args(a), m_clamp(a, self->i_x, self->i_y)
    {}

    void Run();
    const std::vector<int64_t>& Met() const { return m_met; }

private:
    // Moves there when nothing of the target is met; otherwise notes what was.
    bool TryMove(float x, float y);
    bool TrySlides(int32_t pass, float ux, float uy, float s);

    CInstance* m_self;
    const RValue* m_target;
    CollideArguments m_args;
    ClampBox m_clamp;
    std::vector<int64_t> m_met;
    bool m_preferred = false;
    float m_px = 0.0f;
    float m_py = 0.0f;
    // Length of the move still to be spent; Run sets it and both straight steps and slides draw on
    // it.
    float m_remaining = 0.0f;
};

// The clamp comes first, so the place tested is the very place moved to. A trial clamped back to
// where the instance stands counts as a move if that place is free.
bool CollideMove::TryMove(float x, float y)
{
    m_clamp.Apply(&x, &y);
    const int64_t hit = Collision_PlaceHandle(m_self, x, y, m_target);
    if (hit == kNothingMet) {
        Instance_SetPosition(m_self, x, y);
        return true;
    }
    // A plain search keeps the references in the order first met, which a sorted or hashed set
    // would not.
    if (std::find(m_met.begin(), m_met.end(), hit) == m_met.end()) m_met.push_back(hit);
    return false;
}

// Adds j parts of sideways movement to one part forward. Heading right with s = 2, j = 1 tries
// (+1.41, -1.41), a step of length 2 at 45 degrees, and j = 2 tries (+1.41, -2.83). The widest j
// shrinks as passes go by: with 4 iterations, pass 0 goes up to 4 and pass 3 only to 1.
bool CollideMove::TrySlides(int32_t pass, float ux, float uy, float s)
{
    for (int32_t j = 1; j <= m_args.iterations - pass; ++j) {
        const float x = m_self->i_x;
        const float y = m_self->i_y;
        const auto wide = static_cast<float>(j);
        bool moved = false;
        if (!m_preferred) {
            // The other side is tried only when the first is blocked; what blocked either is noted
            // by TryMove.
            moved = TryMove(x + (ux + wide * uy) * kDiagonal * s, y + (uy - wide * ux) * kDiagonal * s) ||
                    TryMove(x + (ux - wide * uy) * kDiagonal * s, y + (uy + wide * ux) * kDiagonal * s);
        } else {
            moved = TryMove(x + (ux + wide * m_px) * kDiagonal * s, y + (uy + wide * m_py) * kDiagonal * s);
        }
        if (moved) {
            // A wider slide costs more of the move: j = 3 with s = 2 takes 6, which can end the
            // walk early.
            m_remaining -= wide * s;
            return true;
        }
    }
    return false;
}

void CollideMove::Run()
{
    const float dx = m_args.dx;
    const float dy = m_args.dy;
    // Ends only when both parts are tiny, which also keeps the division by length below away from
    // zero.
    if (std::fabs(dx) < g_MathEpsilon && std::fabs(dy) < g_MathEpsilon) return;
    // The step is length divided by iterations, so zero or a negative count must not get further.
    if (m_args.iterations < 1) return;
    const float length = std::sqrt(dx * dx + dy * dy);
    const float ux = dx / length;
    const float uy = dy / length;
    // A move of (3, 4) has length 5, so 4 iterations give steps of 1.25.
    const float step = length / static_cast<float>(m_args.iterations);
    m_remaining = length;
    if (m_args.xoff != 0.0f || m_args.yoff != 0.0f) {
        const float offsetLength = std::sqrt(m_args.xoff * m_args.xoff + m_args.yoff * m_args.yoff);
        // Only the direction of the offset counts, since it is scaled to length 1 before TrySlides
        // uses it.
        m_preferred = true;
        m_px = m_args.xoff / offsetLength;
        m_py = m_args.yoff / offsetLength;
    }
    for (int32_t pass = 0; pass < m_args.iterations; ++pass) {
        float s = step;
        // Slides may have used up more than one step, so the final step is cut to what is left.
        if (step > m_remaining) {
            if (m_remaining <= 0.0f) return;
            s = m_remaining;
        }
        if (TryMove(m_self->i_x + s * ux, m_self->i_y + s * uy)) {
            m_remaining -= s;
            continue;
        }
        // Neither the straight step nor a slide was free, and a later pass from the same place
        // would try fewer widths, so the walk ends here.
        if (!TrySlides(pass, ux, uy, s)) return;
    }
}

void SetReferenceArray(RValue& result, const std::vector<int64_t>& references)
{
    // With no references the array stays as created, without items, so the script still gets an
    // array.
    RefArray* array = Array_Create();
    array->m_ownerTag = g_CurrentArrayOwner;
    if (!references.empty()) {
        const auto count = static_cast<int32_t>(references.size());
        array->m_pItems = static_cast<RValue*>(MM_AllocClear(sizeof(RValue) * static_cast<uint64_t>(count)));
        array->m_length = count;
        // References hold no counted payload: a plain store is a full copy.
        for (int32_t i = 0; i < count; ++i) {
            array->m_pItems[i].v64 = references[static_cast<size_t>(i)];
            array->m_pItems[i].kind = VALUE_REF;
        }
    }
    // Releases what the result held before its fields are overwritten, as otherwise that payload
    // would be lost.
    RValue_Release(&result);
    result.arr = array;
    result.flags = 0;
    result.kind = VALUE_ARRAY;
}

// A number naming self or other becomes that instance's id; other is only
// taken when there is one.
void ResolveTarget(RValue* target, CInstance* self, CInstance* other)
{
    // References and other kinds go through unchanged; only plain numbers can name self or other.
    if (RValue_Kind(target) != VALUE_REAL) return;
    if (target->real == TARGET_SELF) target->real = self->i_id;
    if (target->real == TARGET_OTHER && other != nullptr && other->m_objectKind == OBJECT_KIND_INSTANCE)
        target->real = other->i_id;
}

}  // namespace

void F_MoveAndCollide(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    if (self == nullptr || self->m_objectKind != OBJECT_KIND_INSTANCE) {
        Error_Show("Error:: move_and_collide::current self is not an instance");
        return;
    }
    const CollideArguments arguments = ReadArguments(argc, args);
    std::vector<int64_t> met;
    RValue target;
    // Works on a copy because ResolveTarget may rewrite the number, and the caller's argument
    // should keep its value. The copy is released once the move is over.
    RValue_CopyConstruct(&target, &args[2]);
    ResolveTarget(&target, self, other);
    const bool noOne = RValue_Kind(&target) == VALUE_REAL && target.real == TARGET_NOONE;
    // An instance that already meets the target where it stands does not move, and the result is
    // an empty array. The same holds when the target is no one.
    if (!noOne && Collision_PlaceHandle(self, self->i_x, self->i_y, &target) == kNothingMet) {
        CollideMove move(self, &target, arguments);
        move.Run();
        met = move.Met();
    }
    RValue_Release(&target);
    SetReferenceArray(result, met);
}
