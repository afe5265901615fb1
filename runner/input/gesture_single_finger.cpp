// The one-finger recognisers: a contact is undecided until it lifts (a tap,
// perhaps followed by more taps and a double tap) or moves or stays long
// enough to be a drag, which may end in a flick.
#include <array>
#include <initializer_list>

#include "runner/collections/ds_entry_points.h"
#include "runner/core/value/conversions.h"
#include "runner/input/gesture_internal.h"
#include "runner/input/io_state.h"
#include "runner/room/camera/view_regions.h"

// Works out what a single finger does by passing the contact from one recogniser to the next: an
// undecided one becomes a tap or a drag, and a tap may lead on to a double tap. Each Update first
// follows the device with Track, then steps its state, and a recogniser that is done sets
// GESTURE_FINISHED after appending its successor. Events go out through Collect, BuildEventMap and
// Gesture_Raise. The tapCount setting changes who reports a tap and who starts a drag, so the tap
// and double tap classes must be changed together.
int32_t g_GestureNextNumber = 0;

// Undecided recognisers take numbers too, so scripts see gaps: after a clear, a contact that is
// undecided as 0 reports its tap as gesture 1.
CGesture::CGesture(int32_t recogniserKind) : number(g_GestureNextNumber++), kind(recogniserKind) {}

namespace {

// Shared by the one-finger recognisers. c is the current position, p the one before, s the start
// and d the last step, all in window pixels.
class CSingleFingerGesture : public CGesture {
public:
    // The previous position starts equal to the current one, so no movement is seen until the
    // device has been tracked.
    CSingleFingerGesture(int32_t recogniserKind, int32_t deviceIndex, uint64_t now, int32_t x, int32_t y,
                         int32_t startX, int32_t startY)
        : CGesture(recogniserKind), device(deviceIndex), cx(x), cy(y), px(x), py(y), sx(startX), sy(startY)
    {
        state = 0;
        startTime = lastUpdateTime = now;
    }
    bool UsesDevice(int32_t d) const override { return d == device; }
    // These are tied to a device, not a touch. Answering false for every touch also keeps them
    // from blocking a pair in the two-finger detection.
    bool UsesTouch(int32_t /*touchId*/) const override { return false; }
    int32_t FingerCount() const override { return 1; }

protected:
    bool Down() const { return Gesture_ButtonDown(device); }

    // Follows the device while its button is held.
    void Track()
    {
        // After the lift nothing changes, so the recognisers still have the last held position and
        // the last step, from which a drag works out its speed.
        if (!Down()) return;
        px = cx;
        py = cy;
        Gesture_RawPosition(device, &cx, &cy);
        dx = cx - px;
        dy = cy - py;
        // The first view found is kept, so a finger that crosses into another view goes on being
        // converted through the one it began in.
        if (view == -1) view = View_FindAtWindowPoint(cx, cy);
    }

    // True while both limits hold. The distance is that of the latest step, not the way from the
    // start, so a slow finger becomes a drag through the time limit.
    bool StillWaitingToDrag(uint64_t now) const
    {
        return now - startTime <= static_cast<uint64_t>(g_GestureSettings.dragTime) &&
               Gesture_InchDistance(static_cast<float>(dx), static_cast<float>(dy)) <= g_GestureSettings.dragDistance;
    }

    // The 20 keys of a one-finger event, and one more when extraKey is set.
    int32_t BuildEventMap(int32_t x, int32_t y, int32_t prevX, int32_t prevY, const char* extraKey = nullptr,
                          double extraValue = 0.0) const
    {
        const auto fx = static_cast<float>(x), fy = static_cast<float>(y);
        const auto fpx = static_cast<float>(prevX), fpy = static_cast<float>(prevY);
        float roomX = 0, roomY = 0, prevRoomX = 0, prevRoomY = 0, startRoomX = 0, startRoomY = 0;
        // Each point is converted by itself and the differences are taken afterwards, so diffX is
        // in room units: 10 window pixels in a view drawn at double size give about 5.
        Gesture_WindowToRoom(view, fx, fy, &roomX, &roomY);
        Gesture_WindowToRoom(view, fpx, fpy, &prevRoomX, &prevRoomY);
        Gesture_WindowToRoom(view, static_cast<float>(sx), static_cast<float>(sy), &startRoomX, &startRoomY);
        float guiX = 0, guiY = 0, prevGuiX = 0, prevGuiY = 0, startGuiX = 0, startGuiY = 0;
        Input_WindowToGui(fx, fy, &guiX, &guiY);
        Input_WindowToGui(fpx, fpy, &prevGuiX, &prevGuiY);
        Input_WindowToGui(static_cast<float>(sx), static_cast<float>(sy), &startGuiX, &startGuiY);
        const std::array<DsMapPair, 21> pairs = {{
            {"gesture", static_cast<double>(number), nullptr},
            {"touch", static_cast<double>(device), nullptr},
            {"posX", roomX, nullptr},
            {"posY", roomY, nullptr},
            {"rawposX", fx, nullptr},
            {"rawposY", fy, nullptr},
            {"guiposX", guiX, nullptr},
            {"guiposY", guiY, nullptr},
            {"diffX", roomX - prevRoomX, nullptr},
            {"diffY", roomY - prevRoomY, nullptr},
            {"rawdiffX", static_cast<double>(x - prevX), nullptr},
            {"rawdiffY", static_cast<double>(y - prevY), nullptr},
            {"guidiffX", guiX - prevGuiX, nullptr},
            {"guidiffY", guiY - prevGuiY, nullptr},
            {"rawstartposX", static_cast<double>(sx), nullptr},
            {"rawstartposY", static_cast<double>(sy), nullptr},
            {"guistartposX", startGuiX, nullptr},
            {"guistartposY", startGuiY, nullptr},
            {"viewstartposX", startRoomX, nullptr},
            {"viewstartposY", startRoomY, nullptr},
            {extraKey, extraValue, nullptr},
        }};
        // The last pair has a null key when there is no extra value; passing 20 keeps it out of
        // the map. The record that receives the map must see to its destruction.
        return DsMap_CreateFromPairArray(pairs.data(), extraKey != nullptr ? 21 : 20);
    }

    // Targets are collected at (x, y) for the subtypes in order, the first
    // replacing what the gesture had.
    void Collect(std::initializer_list<int32_t> kinds, int32_t x, int32_t y)
    {
        // The first subtype clears the old targets and the rest add to them, so an empty list of
        // kinds would leave the targets as they were.
        bool append = false;
        for (const int32_t k : kinds) {
            Gesture_CollectTargets(k, static_cast<float>(x), static_cast<float>(y), targets, append);
            append = true;
        }
    }

    void RaiseTap(int32_t x, int32_t y, int32_t count)
    {
        // Targets are looked up afresh for every tap, so a second tap can reach other instances
        // than the first. Previous and current position are the same, which makes the differences
        // 0.
        Collect({GESTURE_TAP}, x, y);
        Gesture_Raise(*this, GESTURE_TAP, BuildEventMap(x, y, x, y, "tapcount", count));
    }

public:
    int32_t device;
    int32_t view = -1;
    int32_t cx, cy;
    int32_t px, py;
    int32_t sx, sy;
    int32_t dx = 0, dy = 0;
};

// Starts on its first update and lasts until the button is up. Its targets are those under the
// starting point, so an instance keeps receiving the drag after the finger has left it.
class CGestureDrag final : public CSingleFingerGesture {
public:
    CGestureDrag(int32_t d, uint64_t now, int32_t x, int32_t y)
        : CSingleFingerGesture(RECOGNISER_DRAG, d, now, x, y, x, y)
    {
    }

    void Update(uint64_t now) override
    {
        Track();
        if (state == 0) {
            // All four subtypes are collected now because the later events reuse this list.
            Collect({GESTURE_DRAG_START, GESTURE_DRAGGING, GESTURE_DRAG_END, GESTURE_FLICK}, sx, sy);
            Gesture_Raise(*this, GESTURE_DRAG_START, BuildEventMap(sx, sy, sx, sy));
            state = 1;
            // A first update raises just the start; a lift is noticed on the next one.
            return;
        }
        if (!Down()) {
            const uint64_t elapsed = now - lastUpdateTime;
            double vx = 0.0, vy = 0.0;
            // Without elapsed time the speed stays 0, which avoids a division by zero.
            if (elapsed != 0) {
                const double seconds = static_cast<double>(elapsed) / 1000000.0;
                // A last step of 30 pixels over 10000 microseconds gives 3000 pixels per second,
                // which is then measured in inches against flickSpeed.
                vx = static_cast<double>(Real_TruncateToInt32((cx - px) / seconds));
                vy = static_cast<double>(Real_TruncateToInt32((cy - py) / seconds));
            }
            const bool flick =
                Gesture_InchDistance(static_cast<float>(vx), static_cast<float>(vy)) > g_GestureSettings.flickSpeed;
            // Raised before the flick targets are added, so instances found only under the lifting
            // point do not get the end of a drag they never saw begin.
            Gesture_Raise(*this, GESTURE_DRAG_END, BuildEventMap(cx, cy, px, py, "isflick", flick ? 1.0 : 0.0));
            if (flick) {
                Gesture_CollectTargets(GESTURE_FLICK, static_cast<float>(cx), static_cast<float>(cy), targets, true);
                Gesture_Raise(*this, GESTURE_FLICK, BuildEventMap(cx, cy, px, py));
            }
            state = GESTURE_FINISHED;
            return;
        }
        // A finger held still raises nothing.
        if (cx != px || cy != py) Gesture_Raise(*this, GESTURE_DRAGGING, BuildEventMap(cx, cy, px, py));
    }
};

// Begins when the finger has lifted. Depending on the setting it either reports taps as they come
// or waits to see whether a second press follows.
class CGestureTap : public CSingleFingerGesture {
public:
    CGestureTap(int32_t recogniserKind, int32_t d, uint64_t now, int32_t x, int32_t y, int32_t startX, int32_t startY)
        : CSingleFingerGesture(recogniserKind, d, now, x, y, startX, startY)
    {
    }

    void Update(uint64_t now) override
    {
        Track();
        if (g_GestureSettings.tapCount)
            UpdateCounting(now);
        else
            UpdateSingle(now);
    }

protected:
    bool NearStart() const
    {
        return Gesture_InchDistance(static_cast<float>(cx - sx), static_cast<float>(cy - sy)) <
               g_GestureSettings.doubleTapDistance;
    }
    bool DoubleTapTimeOver(uint64_t now) const
    {
        return now - startTime > static_cast<uint64_t>(g_GestureSettings.doubleTapTime);
    }

    int32_t tapCount = 0;

private:
    // State 0 reports the first tap, state 1 waits with the finger up, state 2 has the finger down
    // again. startTime is set anew at each change, so it measures the pause in state 1 and the
    // press in state 2.
    void UpdateCounting(uint64_t now)
    {
        switch (state) {
        case 0:
            tapCount = 1;
            RaiseTap(cx, cy, tapCount);
            startTime = now;
            state = 1;
            break;
        case 1:
            if (DoubleTapTimeOver(now)) {
                state = GESTURE_FINISHED;
            } else if (Down()) {
                if (NearStart()) {
                    state = 2;
                    startTime = now;
                    // Just the second press gets a double tap recogniser. It runs beside this one,
                    // which goes on counting: a third press finds tapCount at 2 and adds none.
                    if (tapCount == 1) Gesture_Append(Gesture_NewDoubleTap(device, now, cx, cy));
                } else {
                    state = GESTURE_FINISHED;
                }
            }
            break;
        case 2:
            if (Down()) {
                if (!StillWaitingToDrag(now)) {
                    // The press has turned into a drag, so it is not counted as a tap.
                    Gesture_Append(Gesture_NewDrag(device, now, sx, sy));
                    state = GESTURE_FINISHED;
                }
            } else {
                ++tapCount;
                RaiseTap(cx, cy, tapCount);
                startTime = now;
                state = 1;
            }
            break;
        default: break;
        }
    }

    void UpdateSingle(uint64_t now)
    {
        // The tap is held back until the double tap time is over, since a press before then may
        // make it a double tap.
        if (DoubleTapTimeOver(now)) {
            RaiseTap(cx, cy, 1);
            state = GESTURE_FINISHED;
        } else if (Down()) {
            if (NearStart()) {
                // No tap is raised here; the double tap recogniser raises it if the second press
                // turns into a drag.
                Gesture_Append(Gesture_NewDoubleTap(device, now, cx, cy));
            } else {
                RaiseTap(cx, cy, 1);
            }
            state = GESTURE_FINISHED;
        }
    }
};

// Watches the second press: a lift in time is a double tap, a long or moving press is a drag.
class CGestureDoubleTap final : public CGestureTap {
public:
    CGestureDoubleTap(int32_t d, uint64_t now, int32_t x, int32_t y)
        : CGestureTap(RECOGNISER_DOUBLE_TAP, d, now, x, y, x, y)
    {
    }

    void Update(uint64_t now) override
    {
        Track();
        if (!Down()) {
            // Targets come from where the second press began, while the map reports where it
            // ended.
            Collect({GESTURE_DOUBLE_TAP}, sx, sy);
            Gesture_Raise(*this, GESTURE_DOUBLE_TAP, BuildEventMap(cx, cy, cx, cy));
            state = GESTURE_FINISHED;
            return;
        }
        if (StillWaitingToDrag(now)) return;
        // With counting on, the tap recogniser has reported the first tap and starts the drag
        // itself, so doing it here as well would give two drags. With counting off both are still
        // owed.
        if (!g_GestureSettings.tapCount) {
            Gesture_Append(Gesture_NewDrag(device, now, sx, sy));
            Collect({GESTURE_TAP}, sx, sy);
            Gesture_Raise(*this, GESTURE_TAP, BuildEventMap(sx, sy, sx, sy, "tapcount", 1));
        }
        state = GESTURE_FINISHED;
    }
};

// The first stage of a contact. It raises no events and only picks the successor.
class CGestureUnknown final : public CSingleFingerGesture {
public:
    CGestureUnknown(int32_t d, uint64_t now, int32_t x, int32_t y)
        : CSingleFingerGesture(RECOGNISER_UNKNOWN, d, now, x, y, x, y)
    {
    }

    void Update(uint64_t now) override
    {
        Track();
        if (!Down()) {
            // The start goes along with the lifting point, because later presses are compared with
            // the start.
            Gesture_Append(Gesture_NewTap(device, now, cx, cy, sx, sy));
            state = GESTURE_FINISHED;
        } else if (!StillWaitingToDrag(now)) {
            // The drag begins at the original contact point, so its start event and targets do not
            // depend on how far the finger went before it was recognised.
            Gesture_Append(Gesture_NewDrag(device, now, sx, sy));
            state = GESTURE_FINISHED;
        }
    }
};

}  // namespace

std::unique_ptr<CGesture> Gesture_NewUnknown(int32_t device, uint64_t now, int32_t x, int32_t y)
{
    return std::make_unique<CGestureUnknown>(device, now, x, y);
}

std::unique_ptr<CGesture> Gesture_NewTap(int32_t device, uint64_t now, int32_t x, int32_t y, int32_t startX,
                                         int32_t startY)
{
    return std::make_unique<CGestureTap>(RECOGNISER_TAP, device, now, x, y, startX, startY);
}

std::unique_ptr<CGesture> Gesture_NewDoubleTap(int32_t device, uint64_t now, int32_t x, int32_t y)
{
    return std::make_unique<CGestureDoubleTap>(device, now, x, y);
}

std::unique_ptr<CGesture> Gesture_NewDrag(int32_t device, uint64_t now, int32_t x, int32_t y)
{
    return std::make_unique<CGestureDrag>(device, now, x, y);
}
