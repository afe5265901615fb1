/*
 * Moves an instance towards a goal around obstacles, either one step at a time or by running the
 * steps to the end and recording them as a path. A linear step goes straight for the goal and
 * stops when blocked; a potential step tries headings ever further to both sides, within the
 * limits held in g_PotentialSettings. The path forms move the real instance step by step, while a
 * Tentative collects the points. When it goes out of scope it fills the path and puts the instance
 * back, whether the plan succeeded or not.
 */
#include "runner/instance/motion/motion_planning.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "runner/instance/collision/instance_commands_collision.h"
#include "runner/instance/instance.h"
#include "runner/instance/motion/instance_motion.h"
#include "runner/paths/path.h"

// Shared by all instances: one change affects each later potential step and path.
PotentialSettings g_PotentialSettings;

namespace {

constexpr float kPlannerPi = 3.1415927f;
constexpr int32_t kPlannerTargetAll = -3;
constexpr float kPlannerPointSpeed = 100.0f;
// How many passes in a row may add no length before a potential path gives up.
constexpr int32_t kPlannerStallLimit = 100;

// The flag checkall matters only for the target -3, where it picks between the place-empty and the
// place-free test. Another target is tested by itself.
bool Free(CInstance* instance, float x, float y, int32_t target, bool checkall)
{
    if (target == kPlannerTargetAll)
        return checkall ? Command_PlaceEmpty(instance, x, y, kPlannerTargetAll) : Command_PlaceFree(instance, x, y);
    return !Instance_PlaceMeetingAny(instance, target, x, y);
}

float Distance(float x1, float y1, float x2, float y2) { return std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1)); }

// The direction is worked out from the old position, so it has to be set before the move;
// afterwards both points would be equal and the answer 0.
void MoveTo(CInstance* instance, float x, float y)
{
    Instance_SetDirection(instance, MotionGrid_PointDirection(instance->i_x, instance->i_y, x, y));
    Instance_SetPosition(instance, x, y);
}

// Reached means that the goal was within one step, not that the instance stands on it: a blocked
// goal gives Reached too, without a move.
enum class Step { Reached, Moved, Stuck };

// One linear step: onto the goal when it is within reach, else stepsize toward it.
Step LinearStep(CInstance* instance, float xgoal, float ygoal, float stepsize, int32_t target, bool checkall)
{
    const float x = instance->i_x, y = instance->i_y;
    const float d = Distance(x, y, xgoal, ygoal);
    // A goal within reach is used as it is, which gives the exact goal coordinates that OnGoal
    // compares with. It also keeps a distance of 0 out of the division below.
    const bool reaching = stepsize >= d;
    const float nx = reaching ? xgoal : x + (xgoal - x) / d * stepsize;
    const float ny = reaching ? ygoal : y + (ygoal - y) / d * stepsize;
    if (Free(instance, nx, ny, target, checkall)) MoveTo(instance, nx, ny);
    if (reaching) return Step::Reached;
    // A step too small to change a float position is free but goes nowhere:
    // the path would grow for ever.
    return instance->i_x != x || instance->i_y != y ? Step::Moved : Step::Stuck;
}

// Brings an angle into 0 up to but not including 360: -90 becomes 270 and 720 becomes 0.
float Normalised(float angle)
{
    while (angle < 0.0f) angle += 360.0f;
    while (angle >= 360.0f) angle -= 360.0f;
    return angle;
}

bool PotentialTry(float direction, CInstance* instance, float stepsize, int32_t target, bool checkall)
{
    // The smaller of the two ways round: headings of 350 and 10 differ by 340, which becomes a
    // turn of 20.
    float turn = std::fabs(Normalised(direction) - Normalised(instance->i_direction));
    if (turn > 180.0f) turn = 360.0f - turn;
    if (turn > g_PotentialSettings.maxrot) return false;
    const float r = direction * kPlannerPi / 180.0f;
    const float c = std::cos(r), s = std::sin(r);
    // Two places have to be free, the step itself and one further along the heading, so that
    // obstacles are avoided before they are touched. The sine is subtracted because y grows
    // downwards while angles run anticlockwise.
    const float ahead = stepsize * g_PotentialSettings.ahead;
    if (!Free(instance, instance->i_x + c * ahead, instance->i_y - s * ahead, target, checkall)) return false;
    const float nx = instance->i_x + c * stepsize, ny = instance->i_y - s * stepsize;
    if (!Free(instance, nx, ny, target, checkall)) return false;
    Instance_SetDirection(instance, direction);
    Instance_SetPosition(instance, nx, ny);
    return true;
}

// The direction tries of one potential step, and the turn on the spot when none works.
void PotentialTries(CInstance* instance, float xgoal, float ygoal, float stepsize, int32_t target, bool checkall)
{
    // Headings are tried nearest to the goal first. With a rotstep of 10 that is g, then g - 10, g
    // + 10, g - 20 and so on up to 170 either side; the first that works ends the step.
    const float g = MotionGrid_PointDirection(instance->i_x, instance->i_y, xgoal, ygoal);
    // Each offset is a multiple of the step, not a running sum: a step such as
    // 0.1 summed 1500 times falls short of 150.
    for (int32_t k = 0;; ++k) {
        const float o = static_cast<float>(k) * g_PotentialSettings.rotstep;
        if (!(o < 180.0f)) break;
        if (PotentialTry(g - o, instance, stepsize, target, checkall)) return;
        if (PotentialTry(g + o, instance, stepsize, target, checkall)) return;
    }
    // The turn changes which headings lie within maxrot, so a later step can succeed where this
    // one found none.
    if (g_PotentialSettings.onspot)
        Instance_SetDirection(instance, instance->i_direction + g_PotentialSettings.maxrot);
}

// Where the path forms start: the instance is put back as it was, and the
// path gets the points at the end, computed once.
class Tentative {
public:
    // Remembers position and direction for the destructor and makes the start the first point. The
    // point list is shared by all plans and cleared here, so only one Tentative may be alive at a
    // time.
    Tentative(CInstance* instance, CPath* path)
        : m_instance(instance), m_path(path), m_x(instance->i_x), m_y(instance->i_y), m_direction(instance->i_direction)
    {
        s_points.clear();
        Add(m_x, m_y);
    }
    // Runs on each way out of the path functions, so a plan that fails still replaces the path
    // with the points gathered so far. The path is used unchecked here; the callers test it for
    // null first.
    ~Tentative()
    {
        m_path->Clear();
        m_path->SetKind(PATH_KIND_STRAIGHT);
        m_path->SetClosed(false);
        m_path->ReplacePoints(s_points.data(), static_cast<int32_t>(s_points.size()));
        Instance_SetPosition(m_instance, m_x, m_y);
        Instance_SetDirection(m_instance, m_direction);
    }
    Tentative(const Tentative&) = delete;
    Tentative& operator=(const Tentative&) = delete;

    // Keeps a running length, so the limit in the potential path needs no new walk over all
    // points. The first point adds nothing to it.
    void Add(float x, float y)
    {
        if (!s_points.empty()) {
            const PathPoint& last = s_points.back();
            m_length += Distance(last.x, last.y, x, y);
        }
        s_points.push_back({x, y, kPlannerPointSpeed});
    }
    void AddCurrent() { Add(m_instance->i_x, m_instance->i_y); }
    // The straight length of the points so far, as the path will compute it.
    float Length() const { return m_length; }

private:
    // Kept between plans: a plan allocates only when it is longer than any before.
    static inline std::vector<PathPoint> s_points;
    CInstance* m_instance;
    CPath* m_path;
    float m_x, m_y, m_direction;
    float m_length = 0.0f;
};

bool OnGoal(const CInstance* instance, float xgoal, float ygoal) { return instance->i_x == xgoal && instance->i_y == ygoal; }

}  // namespace

// Values below 1 are raised to 1. A rotstep of 0 would keep the offset in PotentialTries at 0 and
// its loop would not end, and an ahead below 1 would look less far than the step itself.
void MotionGrid_PotentialSettings(float maxrot, float rotstep, float ahead, bool onspot)
{
    g_PotentialSettings.maxrot = std::max(maxrot, 1.0f);
    g_PotentialSettings.rotstep = std::max(rotstep, 1.0f);
    g_PotentialSettings.ahead = std::max(ahead, 1.0f);
    g_PotentialSettings.onspot = onspot;
}

// Degrees anticlockwise from the right, with y growing downwards. From (0, 0) to (10, -10) atan2
// gives -45 and the answer is 45; to (10, 10) it gives 45 and the answer is 315. Equal points give
// 0.
float MotionGrid_PointDirection(float x1, float y1, float x2, float y2)
{
    const float dx = x2 - x1;
    const float dy = y2 - y1;
    if (dx == 0.0f) {
        if (dy > 0.0f) return 270.0f;
        if (dy < 0.0f) return 90.0f;
        return 0.0f;
    }
    const float a = std::atan2(dy, dx) * 180.0f / kPlannerPi;
    return a <= 0.0f ? -a : 360.0f - a;
}

bool MotionGrid_LinearStep(CInstance* instance, float xgoal, float ygoal, float stepsize, int32_t target,
                           bool checkall)
{
    if (OnGoal(instance, xgoal, ygoal)) return true;
    return LinearStep(instance, xgoal, ygoal, stepsize, target, checkall) == Step::Reached;
}

bool MotionGrid_LinearPath(CInstance* instance, CPath* path, float xgoal, float ygoal, float stepsize,
                           int32_t target, bool checkall)
{
    // Written as a negated comparison so that a NaN step is refused too. This comes before the
    // Tentative, so a refused call leaves the path as it was.
    if (path == nullptr || !(stepsize > 0.0f)) return false;
    Tentative plan(instance, path);
    for (;;) {
        if (OnGoal(instance, xgoal, ygoal)) break;
        const Step step = LinearStep(instance, xgoal, ygoal, stepsize, target, checkall);
        if (step == Step::Reached) break;
        if (step == Step::Stuck) return false;
        plan.AddCurrent();
    }
    // The loop leaves without recording the last place, so the goal is added here. A start on the
    // goal gives a path of two equal points.
    plan.Add(xgoal, ygoal);
    return true;
}

bool MotionGrid_PotentialStep(CInstance* instance, float xgoal, float ygoal, float stepsize, int32_t target,
                              bool checkall)
{
    if (OnGoal(instance, xgoal, ygoal)) return true;
    if (stepsize >= Distance(instance->i_x, instance->i_y, xgoal, ygoal)) {
        if (Free(instance, xgoal, ygoal, target, checkall)) MoveTo(instance, xgoal, ygoal);
        // True once the goal is within one step, even if it is blocked and the instance stays
        // where it is.
        return true;
    }
    PotentialTries(instance, xgoal, ygoal, stepsize, target, checkall);
    return false;
}

bool MotionGrid_PotentialPath(CInstance* instance, CPath* path, float xgoal, float ygoal, float stepsize,
                              float factor, int32_t target, bool checkall)
{
    if (path == nullptr || !(factor >= 1.0f) || !(stepsize > 0.0f)) return false;
    // The longest path accepted, as a multiple of the straight distance: 200 apart with factor 4
    // allows 800.
    const float limit = Distance(instance->i_x, instance->i_y, xgoal, ygoal) * factor;
    Tentative plan(instance, path);
    int32_t stalls = 0;
    float previous = 0.0f;
    for (;;) {
        if (OnGoal(instance, xgoal, ygoal)) break;
        if (stepsize >= Distance(instance->i_x, instance->i_y, xgoal, ygoal)) {
            if (Free(instance, xgoal, ygoal, target, checkall)) MoveTo(instance, xgoal, ygoal);
            break;
        }
        PotentialTries(instance, xgoal, ygoal, stepsize, target, checkall);
        // Added even when the instance only turned on the spot; that point adds no length, which
        // is what the stall test looks for.
        plan.AddCurrent();
        if (plan.Length() > limit) return false;
        if (plan.Length() == previous) {
            // Standing still is allowed for a while because turning may open a way. The 101st such
            // pass in a row ends the plan, which the length limit alone could not do as the length
            // no longer grows.
            if (++stalls > kPlannerStallLimit) return false;
        } else {
            stalls = 0;
        }
        previous = plan.Length();
    }
    plan.Add(xgoal, ygoal);
    return true;
}
