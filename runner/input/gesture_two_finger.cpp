// The two-finger recognisers and their detection: two touches moving
// towards or away from each other pinch; a connecting line that turns far
// enough within the rotate time rotates.
#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <string>

#include "runner/collections/ds_entry_points.h"
#include "runner/core/value/conversions.h"
#include "runner/input/gesture_internal.h"
#include "runner/input/io_state.h"
#include "runner/room/camera/view_regions.h"

namespace {

// Finds pairs of touches that pinch or rotate and follows each pair until a finger lifts.
// Gesture_DetectPinch and Gesture_DetectRotate walk the live pairs, drop those that PairTaken
// rules out, test the sample history and append a recogniser. That recogniser fixes centre, view
// and targets on its first update, raises changes while both touches are held, and raises an end
// event when one is not. Movement is judged in inches and angles are kept in radians; scripts get
// scales and degrees.
constexpr float kDegreesToRadians = std::numbers::pi_v<float> / 180.0f;
// Two moving touches must head within this many degrees of exactly opposite ways to count as a
// pinch.
constexpr float kOppositionAngle = 45.0f;

// A pair of floats for window pixels as well as inches; the function using it decides which.
struct Point {
    float x = 0.0f, y = 0.0f;
};

// Keeps the touch ids and looks the touches up on each use, since a touch can leave the list while
// the recogniser is still active.
class CTwoFingerGesture : public CGesture {
public:
    CTwoFingerGesture(int32_t recogniserKind, int32_t firstTouch, int32_t secondTouch, uint64_t now)
        : CGesture(recogniserKind), touch1(firstTouch), touch2(secondTouch)
    {
        state = 0;
        startTime = lastUpdateTime = now;
    }
    bool UsesDevice(int32_t device) const override
    {
        const GestureTouch* a = Gesture_FindTouch(touch1);
        const GestureTouch* b = Gesture_FindTouch(touch2);
        // A touch that is gone matches no device, so the other one alone answers.
        return (a != nullptr && a->device == device) || (b != nullptr && b->device == device);
    }
    bool UsesTouch(int32_t touchId) const override { return touchId == touch1 || touchId == touch2; }
    int32_t FingerCount() const override { return 2; }

protected:
    // The latest positions; false when either touch is gone or released.
    bool Latest(Point* p1, Point* p2, bool* moved) const
    {
        const GestureTouch* a = Gesture_FindTouch(touch1);
        const GestureTouch* b = Gesture_FindTouch(touch2);
        // The outputs keep what the caller put in them, so callers must initialise both points and
        // moved.
        if (a == nullptr || b == nullptr) return false;
        const GestureSample* la = a->Back(0);
        const GestureSample* lb = b->Back(0);
        if (la != nullptr) *p1 = {static_cast<float>(la->x), static_cast<float>(la->y)};
        if (lb != nullptr) *p2 = {static_cast<float>(lb->x), static_cast<float>(lb->y)};
        const auto changed = [](const GestureTouch* t) {
            // Needs two samples: a touch that has just one has not moved.
            const GestureSample* last = t->Back(0);
            const GestureSample* before = t->Back(1);
            return last != nullptr && before != nullptr && (last->x != before->x || last->y != before->y);
        };
        *moved = changed(a) || changed(b);
        // Tested after the points are written, so an end event for a released touch that is still
        // listed carries its last position.
        return !a->released && !b->released;
    }

    int32_t Device(int32_t touchId) const
    {
        const GestureTouch* t = Gesture_FindTouch(touchId);
        // A touch that is gone is reported to the script as device -1.
        return t != nullptr ? t->device : -1;
    }

    // The 23 keys: the gesture, both touches, the centre fixed at the start
    // and two values.
    int32_t BuildMap(const Point& p1, const Point& p2, const char* centre, const char* key1, double value1,
                     const char* key2, double value2) const
    {
        float r1x = 0, r1y = 0, r2x = 0, r2y = 0, rcx = 0, rcy = 0;
        Gesture_WindowToRoom(view, p1.x, p1.y, &r1x, &r1y);
        Gesture_WindowToRoom(view, p2.x, p2.y, &r2x, &r2y);
        // The centre is the one set by Begin, so it stays put in window pixels while the fingers
        // move.
        Gesture_WindowToRoom(view, centreX, centreY, &rcx, &rcy);
        float g1x = 0, g1y = 0, g2x = 0, g2y = 0, gcx = 0, gcy = 0;
        Input_WindowToGui(p1.x, p1.y, &g1x, &g1y);
        Input_WindowToGui(p2.x, p2.y, &g2x, &g2y);
        Input_WindowToGui(centreX, centreY, &gcx, &gcy);
        const std::string c = centre;
        // For "midpoint" these are midpointX, rawmidpointX, guimidpointX and their Y forms. The
        // strings must outlive the call below, because the pairs hold pointers into them.
        const std::string keys[6] = {c + "X", c + "Y", "raw" + c + "X", "raw" + c + "Y", "gui" + c + "X",
                                     "gui" + c + "Y"};
        const std::array<DsMapPair, 23> pairs = {{
            {"gesture", static_cast<double>(number), nullptr},
            {"touch1", static_cast<double>(Device(touch1)), nullptr},
            {"touch2", static_cast<double>(Device(touch2)), nullptr},
            {"posX1", r1x, nullptr},
            {"posY1", r1y, nullptr},
            {"rawposX1", p1.x, nullptr},
            {"rawposY1", p1.y, nullptr},
            {"guiposX1", g1x, nullptr},
            {"guiposY1", g1y, nullptr},
            {"posX2", r2x, nullptr},
            {"posY2", r2y, nullptr},
            {"rawposX2", p2.x, nullptr},
            {"rawposY2", p2.y, nullptr},
            {"guiposX2", g2x, nullptr},
            {"guiposY2", g2y, nullptr},
            {keys[0].c_str(), rcx, nullptr},
            {keys[1].c_str(), rcy, nullptr},
            {keys[2].c_str(), centreX, nullptr},
            {keys[3].c_str(), centreY, nullptr},
            {keys[4].c_str(), gcx, nullptr},
            {keys[5].c_str(), gcy, nullptr},
            {key1, value1, nullptr},
            {key2, value2, nullptr},
        }};
        return DsMap_CreateFromPairArray(pairs.data(), 23);
    }

    // Has to run before the first BuildMap, which reads the centre and view set here. Touches at
    // (100, 200) and (300, 400) give the centre (200, 300).
    void Begin(const Point& p1, const Point& p2, std::initializer_list<int32_t> kinds)
    {
        centreX = (p1.x + p2.x) / 2.0f;
        centreY = (p1.y + p2.y) / 2.0f;
        bool append = false;
        for (const int32_t k : kinds) {
            // Targets are the instances under the centre, not under the fingers, and they stay the
            // same until the gesture ends.
            Gesture_CollectTargets(k, centreX, centreY, targets, append);
            append = true;
        }
        view = View_FindAtWindowPoint(Real_TruncateToInt32(centreX), Real_TruncateToInt32(centreY));
    }

public:
    int32_t touch1, touch2;
    float centreX = 0.0f, centreY = 0.0f;
    int32_t view = -1;
};

// Reports the distance between the touches as a scale, both against the last reported distance and
// against the one at the start.
class CGesturePinch final : public CTwoFingerGesture {
public:
    CGesturePinch(int32_t a, int32_t b, uint64_t now) : CTwoFingerGesture(RECOGNISER_PINCH, a, b, now) {}

    void Update(uint64_t /*now*/) override
    {
        Point p1, p2;
        bool moved = false;
        const bool held = Latest(&p1, &p2, &moved);
        if (state == 0) {
            Begin(p1, p2, {GESTURE_PINCH_IN, GESTURE_PINCH_OUT, GESTURE_PINCH_START, GESTURE_PINCH_END});
            // Both distances start equal, so the first change has the same relative and absolute
            // scale.
            startDistance = lastDistance = Gesture_InchDistance(p2.x - p1.x, p2.y - p1.y);
            Gesture_Raise(*this, GESTURE_PINCH_START,
                          BuildMap(p1, p2, "midpoint", "relativescale", 1.0, "absolutescale", 1.0));
            state = 1;
            return;
        }
        if (!held) {
            Gesture_Raise(*this, GESTURE_PINCH_END,
                          BuildMap(p1, p2, "midpoint", "relativescale", 1.0, "absolutescale", 1.0));
            state = GESTURE_FINISHED;
            return;
        }
        if (!moved) return;
        const float d = Gesture_InchDistance(p2.x - p1.x, p2.y - p1.y);
        if (lastDistance <= 0.0f) return;
        // With a start of 2 inches, a last distance of 2.5 and now 5, absolute is 2.5 and relative
        // is 2, so a pinch out is raised.
        const float absolute = startDistance > 0.0f ? d / startDistance : 1.0f;
        const float relative = d / lastDistance;
        lastDistance = d;
        // Touches moving side by side, or no new sample since the last update, leave the distance
        // as it was, and neither is a pinch.
        if (relative == 1.0f) return;
        Gesture_Raise(*this, relative > 1.0f ? GESTURE_PINCH_OUT : GESTURE_PINCH_IN,
                      BuildMap(p1, p2, "midpoint", "relativescale", relative, "absolutescale", absolute));
    }

private:
    float startDistance = 0.0f;
    float lastDistance = 0.0f;
};

// Reports the turn of the line from the first touch to the second, as the last change and as the
// sum since the start.
class CGestureRotate final : public CTwoFingerGesture {
public:
    CGestureRotate(int32_t a, int32_t b, uint64_t now) : CTwoFingerGesture(RECOGNISER_ROTATE, a, b, now) {}

    void Update(uint64_t /*now*/) override
    {
        constexpr double kToDegrees = 180.0 / std::numbers::pi;
        Point p1, p2;
        bool moved = false;
        const bool held = Latest(&p1, &p2, &moved);
        // Each axis is divided by its own DPI, so the angle is right on displays whose pixels are
        // not square.
        const float ix = (p2.x - p1.x) / Gesture_DpiX();
        const float iy = (p2.y - p1.y) / Gesture_DpiY();
        // Touches on the same point have no direction, so their angle must not be used.
        const bool hasLength = ix * ix + iy * iy > 0.0f;
        const float theta = Gesture_Angle(ix, iy);
        if (state == 0) {
            Begin(p1, p2, {GESTURE_ROTATING, GESTURE_ROTATE_START, GESTURE_ROTATE_END});
            if (hasLength) lastAngle = theta;
            Gesture_Raise(*this, GESTURE_ROTATE_START,
                          BuildMap(p1, p2, "pivot", "relativeangle", 0.0, "absoluteangle", 0.0));
            state = 1;
            return;
        }
        if (!held) {
            // No further turn is added at the end; the total so far goes out with a relative angle
            // of 0.
            Gesture_Raise(*this, GESTURE_ROTATE_END,
                          BuildMap(p1, p2, "pivot", "relativeangle", 0.0, "absoluteangle", accumulated * kToDegrees));
            state = GESTURE_FINISHED;
            return;
        }
        if (!hasLength || theta == lastAngle) return;
        // Wrapping takes care of the jump at a full circle: from 350 to 10 degrees the raw
        // difference is -340, the turn +20.
        const float diff = Gesture_WrapAngle(theta - lastAngle);
        // Summing the small turns lets the total pass 360 degrees, which the angle alone could not
        // show.
        accumulated += diff;
        lastAngle = theta;
        Gesture_Raise(*this, GESTURE_ROTATING,
                      BuildMap(p1, p2, "pivot", "relativeangle", diff * kToDegrees, "absoluteangle",
                               accumulated * kToDegrees));
    }

private:
    float lastAngle = 0.0f;
    float accumulated = 0.0f;
};

// A pair is left alone when a recogniser of its kind holds both touches, or
// any multi-finger recogniser holds exactly one of them.
bool PairTaken(const GestureTouch& a, const GestureTouch& b, int32_t recogniserKind)
{
    for (const auto& gesture : Gesture_Active()) {
        // A pinch on A and B leaves the same pair open to a rotate, but blocks A with C.
        // One-finger recognisers use neither touch and so block nothing.
        const bool usesA = gesture->UsesTouch(a.id);
        const bool usesB = gesture->UsesTouch(b.id);
        if (gesture->kind == recogniserKind && usesA && usesB) return true;
        if (gesture->FingerCount() > 1 && usesA != usesB) return true;
    }
    return false;
}

// The way from where the touch began to its latest sample, in inches; zero without samples. It
// covers the whole contact, not a recent stretch.
Point Movement(const GestureTouch& touch)
{
    const GestureSample* last = touch.Back(0);
    if (last == nullptr) return {};
    return {last->xInches - touch.start.xInches, last->yInches - touch.start.yInches};
}

float Length(const Point& p) { return std::sqrt(p.x * p.x + p.y * p.y); }

// Tests that a touch has moved far enough, that two moving touches go opposite ways, and that the
// movement lies along the line between them.
bool PinchQualifies(const GestureTouch& a, const GestureTouch& b)
{
    const Point mA = Movement(a);
    const Point mB = Movement(b);
    const float limit = g_GestureSettings.pinchDistance * g_GestureSettings.pinchDistance;
    // Squares are compared to save the roots. One touch beyond the limit is enough, so a pinch
    // against a resting finger works.
    if (mA.x * mA.x + mA.y * mA.y <= limit && mB.x * mB.x + mB.y * mB.y <= limit) return false;
    Point u;
    const GestureSample* la = a.Back(0);
    const GestureSample* lb = b.Back(0);
    if (la != nullptr && lb != nullptr) {
        // The unit vector from a to b, or zero when they are on the same point.
        u = {lb->xInches - la->xInches, lb->yInches - la->yInches};
        const float length = Length(u);
        u = length > 0.0f ? Point{u.x / length, u.y / length} : Point{};
    }
    const float lengthA = Length(mA);
    const float lengthB = Length(mB);
    const Point nA = lengthA > 0.0f ? Point{mA.x / lengthA, mA.y / lengthA} : Point{};
    const Point nB = lengthB > 0.0f ? Point{mB.x / lengthB, mB.y / lengthB} : Point{};
    const float cA = nA.x * u.x + nA.y * u.y;
    // Negated because b approaches a against u. That way 1 means straight towards the other touch
    // and -1 straight away for both.
    const float cB = -(nB.x * u.x + nB.y * u.y);
    const float towards = std::cos(g_GestureSettings.pinchAngleTowards * kDegreesToRadians);
    const float away = -std::cos(g_GestureSettings.pinchAngleAway * kDegreesToRadians);
    // With both settings at 45 degrees the limits are about 0.707 and -0.707: a value of 0.9 or
    // -0.9 counts, and 0.2, a movement across the line, does not.
    const auto counts = [&](float c) { return c > towards || c < away; };
    // A touch that has hardly moved has no usable direction, so the other one decides alone.
    if (lengthA < 0.001f) return counts(cB);
    if (lengthB < 0.001f) return counts(cA);
    // The dot product is -1 for opposite directions. At 45 degrees the limit is about -0.707, so
    // the two must be more than 135 degrees apart; fingers sliding together are turned down here.
    if (nA.x * nB.x + nA.y * nB.y >= -std::cos(kOppositionAngle * kDegreesToRadians)) return false;
    return counts(cA) || counts(cB);
}

// The turn of the line between the touches over the rotate time, in radians;
// the earliest sample time seen goes to earliest.
float RecentTurn(const GestureTouch& a, const GestureTouch& b, uint64_t now, uint64_t* earliest)
{
    const uint64_t window = static_cast<uint64_t>(g_GestureSettings.rotateTime);
    // Early on, now can be smaller than the window, and the unsigned subtraction would wrap to a
    // huge time.
    const uint64_t since = now > window ? now - window : 0;
    int32_t ia = 0, ib = 0;
    bool first = true;
    float previous = 0.0f;
    float sum = 0.0f;
    *earliest = now;
    for (;;) {
        const GestureSample* sa = a.Back(ia);
        const GestureSample* sb = b.Back(ib);
        if (sa == nullptr || sb == nullptr) break;
        *earliest = std::min({*earliest, sa->time, sb->time});
        // Comes after the update of earliest, so the first sample pair beyond the window is still
        // noted; the caller needs it to know that the history is long enough.
        if (sa->time < since && sb->time < since) break;
        const float dx = sb->xInches - sa->xInches;
        const float dy = sb->yInches - sa->yInches;
        // Touches on the same point give no angle; previous is kept, so the next usable pair is
        // compared across the gap.
        if (dx * dx + dy * dy > 0.0f) {
            const float angle = Gesture_Angle(dx, dy);
            if (first) {
                first = false;
            } else {
                const float before = sum;
                // Walking back in time: the turn from this sample to the later one.
                sum += Gesture_WrapAngle(previous - angle);
                // The sum has changed sign, so the turn went the other way before. The walk ends
                // here, and earliest may then still lie inside the window, in which case the
                // caller makes no rotate.
                if ((before < 0.0f && sum > 0.0f) || (before > 0.0f && sum < 0.0f)) break;
            }
            previous = angle;
        }
        // The later of the two samples steps back, which keeps the pair close in time even when
        // the touches are sampled at different moments: at 900 and 850, a steps back.
        if (sa->time > sb->time)
            ++ia;
        else if (sb->time > sa->time)
            ++ib;
        else {
            ++ia;
            ++ib;
        }
    }
    return sum;
}

// Visits each pair once, the earlier touch first: three live touches give 0-1, 0-2 and 1-2. The
// visitor gets references into the list, so it must not add or remove touches.
template <typename Visit>
void ForEachLivePair(Visit&& visit)
{
    const std::vector<GestureTouch>& touches = Gesture_Touches();
    for (size_t i = 0; i < touches.size(); ++i) {
        for (size_t j = i + 1; j < touches.size(); ++j) {
            if (!touches[i].released && !touches[j].released) visit(touches[i], touches[j]);
        }
    }
}

}  // namespace

void Gesture_DetectPinch(uint64_t now)
{
    ForEachLivePair([now](const GestureTouch& a, const GestureTouch& b) {
        // The cheap test of the active recognisers comes first and stops a pair that is already
        // pinching from getting a second recogniser.
        if (PairTaken(a, b, RECOGNISER_PINCH) || !PinchQualifies(a, b)) return;
        Gesture_Append(std::make_unique<CGesturePinch>(a.id, b.id, now));
    });
}

void Gesture_DetectRotate(uint64_t now)
{
    ForEachLivePair([now](const GestureTouch& a, const GestureTouch& b) {
        if (PairTaken(a, b, RECOGNISER_ROTATE)) return;
        uint64_t earliest = now;
        const float turn = RecentTurn(a, b, now, &earliest);
        const uint64_t window = static_cast<uint64_t>(g_GestureSettings.rotateTime);
        // The samples must reach back over the whole window. With now at 5000000 and a window of
        // 200000, earliest may be 4800000 at most, so a pair that has just come down cannot rotate
        // yet. The turn may go either way.
        if (earliest + window <= now && std::fabs(turn) > g_GestureSettings.rotateAngle * kDegreesToRadians)
            Gesture_Append(std::make_unique<CGestureRotate>(a.id, b.id, now));
    });
}
