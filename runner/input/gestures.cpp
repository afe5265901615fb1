// The step of gesture recognition: touches follow the devices, recognisers
// update, events go out, new contacts get a recogniser, and pairs of
// touches are looked at for pinches and turns.
#include "runner/input/gestures.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/window/game_window.h"
#include "runner/core/timing.h"
#include "runner/input/gesture_internal.h"
#include "runner/input/input_devices.h"
#include "runner/input/io_state_internal.h"
#include "runner/instance/events/event_types.h"
#include "runner/instance/object/object_event_lists.h"

// Keeps a list of touches and a list of active recognisers, both held in file-level state and
// advanced by Gesture_Update. Touches are refreshed from the input snapshot before the recognisers
// run, so a recogniser looking up a contact by id sees this step's sample. Touch histories sit in
// small ring buffers, with positions in pixels and in inches, so that thresholds don't depend on
// the display. The remaining functions are helpers for recognisers: density, distance, angles, raw
// device state and lookup.
GestureSettings g_GestureSettings;

namespace {

constexpr float kDefaultDpi = 96.0f;

GestureClock s_clock = nullptr;
float s_dpiX = 0.0f;
float s_dpiY = 0.0f;
// -1 until the first update has counted the objects with gesture events.
int32_t s_gestureObjects = -1;
// Not reset between contacts, so a device pressed again gets a new id and can't be taken for its
// earlier touch.
int32_t s_nextTouchId = 0;
std::vector<GestureTouch> s_touches;
std::vector<std::unique_ptr<CGesture>> s_active;
// The recognisers that finished in this step, by index; kept to reuse its memory.
std::vector<size_t> s_finished;

// Sums the event lists of the 13 kinds, local and global, 26 lookups in all. An object listening
// to several kinds counts several times, which does no harm as only zero matters.
int32_t CountGestureObjects()
{
    int32_t total = 0;
    for (int32_t kind = 0; kind < GESTURE_KIND_COUNT; ++kind) {
        for (const bool global : {false, true}) {
            int32_t count = 0;
            Object_GetEventList(EVENT_GESTURE, Gesture_SubtypeForKind(kind, global), &count);
            total += count;
        }
    }
    return total;
}

// Divides pixels by the density per axis: x = 48 at 96 dpi is stored as 0.5 inches.
GestureSample SampleOf(int32_t device, uint64_t now)
{
    GestureSample sample{};
    sample.time = now;
    Gesture_RawPosition(device, &sample.x, &sample.y);
    sample.xInches = static_cast<float>(sample.x) / Gesture_DpiX();
    sample.yInches = static_cast<float>(sample.y) / Gesture_DpiY();
    return sample;
}

bool DeviceHasTouch(int32_t device)
{
    for (const GestureTouch& touch : s_touches)
        if (touch.device == device) return true;
    return false;
}

void UpdateTouches(uint64_t now)
{
    // A released touch stays listed for the rest of the step in which it ended, so recognisers can
    // still find it and see the flag. It goes here, before the scan for new presses, or
    // DeviceHasTouch would hide a fresh press.
    std::erase_if(s_touches, [](const GestureTouch& touch) { return touch.released; });
    for (GestureTouch& touch : s_touches) {
        if (!Gesture_ButtonDown(touch.device))
            touch.released = true;
        else
            touch.Add(SampleOf(touch.device, now));
    }
    for (int32_t device = 0; device < IO_DEVICE_COUNT; ++device) {
        if (!Gesture_ButtonDown(device) || DeviceHasTouch(device)) continue;
        GestureTouch touch;
        touch.device = device;
        touch.id = s_nextTouchId++;
        touch.start = SampleOf(device, now);
        // The start sample also enters the ring, so Back(0) is valid from the first step.
        touch.Add(touch.start);
        s_touches.push_back(touch);
    }
}

bool DeviceHasGesture(int32_t device)
{
    for (const auto& gesture : s_active)
        if (gesture->UsesDevice(device)) return true;
    return false;
}

}  // namespace

// A full ring gives up its oldest sample. With a size of 4, first 3 and count 4, first wraps to 0,
// count drops to 3 and the sample lands in the freed slot 3.
void GestureTouch::Add(const GestureSample& sample)
{
    if (count == GESTURE_RING_SIZE) {
        first = (first + 1) % GESTURE_RING_SIZE;
        --count;
    }
    ring[(first + count) % GESTURE_RING_SIZE] = sample;
    ++count;
}

// Back(0) is the newest sample, and higher steps go further back; null means the history is too
// short.
const GestureSample* GestureTouch::Back(int32_t steps) const
{
    if (steps < 0 || steps >= count) return nullptr;
    return &ring[(first + count - 1 - steps) % GESTURE_RING_SIZE];
}

int32_t Gesture_SubtypeForKind(int32_t kind, bool global)
{
    if (kind < 0 || kind >= GESTURE_KIND_COUNT) return -1;
    return global ? GESTURE_GLOBAL_BASE + kind : kind;
}

float Gesture_DpiX()
{
    if (s_dpiX > 0.0f) return s_dpiX;
    float x = 0.0f, y = 0.0f;
    return Desktop_GetDisplayDpi(Desktop_GetPrimaryDisplay(), &x, &y) && x > 0.0f ? x : kDefaultDpi;
}

float Gesture_DpiY()
{
    if (s_dpiY > 0.0f) return s_dpiY;
    float x = 0.0f, y = 0.0f;
    return Desktop_GetDisplayDpi(Desktop_GetPrimaryDisplay(), &x, &y) && y > 0.0f ? y : kDefaultDpi;
}

float Gesture_InchDistance(float dx, float dy)
{
    const float x = dx / Gesture_DpiX();
    const float y = dy / Gesture_DpiY();
    return std::sqrt(x * x + y * y);
}

// Radians measured from the positive dy axis. acos only covers half a turn, so the sign of dx
// picks the other half: (1, 0) gives pi/2 and (-1, 0) gives 3pi/2. The clamp keeps rounding from
// pushing acos out of its domain into NaN.
float Gesture_Angle(float dx, float dy)
{
    const float length = std::sqrt(dx * dx + dy * dy);
    if (length <= 0.0f) return 0.0f;
    const float angle = std::acos(std::clamp(dy / length, -1.0f, 1.0f));
    return dx < 0.0f ? 2.0f * std::numbers::pi_v<float> - angle : angle;
}

// Brings a difference of two angles to the short way round, within -pi to pi: 6.0 becomes about
// -0.28.
float Gesture_WrapAngle(float difference)
{
    constexpr float kPi = std::numbers::pi_v<float>;
    while (difference > kPi) difference -= 2.0f * kPi;
    while (difference < -kPi) difference += 2.0f * kPi;
    return difference;
}

bool Gesture_ButtonDown(int32_t device)
{
    return InputDeviceInRange(device) && g_InputState.current.devices[device].down[0] != 0;
}

void Gesture_RawPosition(int32_t device, int32_t* x, int32_t* y)
{
    *x = *y = 0;
    if (!InputDeviceInRange(device)) return;
    *x = g_InputState.current.devices[device].rawX;
    *y = g_InputState.current.devices[device].rawY;
}

void Gesture_Append(std::unique_ptr<CGesture> gesture) { s_active.push_back(std::move(gesture)); }
const std::vector<std::unique_ptr<CGesture>>& Gesture_Active() { return s_active; }
const std::vector<GestureTouch>& Gesture_Touches() { return s_touches; }

// The pointer goes into s_touches, which the next update may erase from or grow, so keep the id
// between steps, not the pointer.
const GestureTouch* Gesture_FindTouch(int32_t touchId)
{
    for (const GestureTouch& touch : s_touches)
        if (touch.id == touchId) return &touch;
    return nullptr;
}

void Gesture_SetClock(GestureClock clock) { s_clock = clock; }

void Gesture_SetDpi(float dpiX, float dpiY)
{
    s_dpiX = dpiX;
    s_dpiY = dpiY;
}

void Gesture_Update()
{
    if (s_gestureObjects < 0) s_gestureObjects = CountGestureObjects();
    if (s_gestureObjects == 0) return;
    // Read once, so every sample and recogniser in the step shares one time.
    const auto now = static_cast<uint64_t>(s_clock != nullptr ? s_clock() : Timing_GetTimeUS());
    Gesture_ClearEvents();
    UpdateTouches(now);
    // Recognisers appended during the pass are updated in it too.
    s_finished.clear();
    // Goes by index and rereads the size because an Update may append, and growth would invalidate
    // iterators. The reference stays good, as each recogniser has its own allocation.
    for (size_t i = 0; i < s_active.size(); ++i) {
        CGesture& gesture = *s_active[i];
        gesture.Update(now);
        gesture.lastUpdateTime = now;
        if (gesture.state == GESTURE_FINISHED) s_finished.push_back(i);
    }
    Gesture_DispatchEvents();
    // Indices were gathered in ascending order, so erasing from the back leaves the smaller ones
    // correct: with 1 and 3 finished, 3 goes first and 1 hasn't moved.
    for (auto it = s_finished.rbegin(); it != s_finished.rend(); ++it)
        s_active.erase(s_active.begin() + static_cast<std::ptrdiff_t>(*it));
    // Runs after the erase, so a device still held when its recogniser finished gets a new one at
    // once. That one has its first Update in the next step.
    for (int32_t device = 0; device < IO_DEVICE_COUNT; ++device) {
        if (!Gesture_ButtonDown(device) || DeviceHasGesture(device)) continue;
        int32_t x = 0, y = 0;
        Gesture_RawPosition(device, &x, &y);
        Gesture_Append(Gesture_NewUnknown(device, now, x, y));
    }
    Gesture_DetectPinch(now);
    Gesture_DetectRotate(now);
}

// The settings, the clock and the density override survive this.
void Gesture_ClearAll()
{
    s_active.clear();
    s_touches.clear();
    Gesture_ClearEvents();
    s_gestureObjects = -1;
    s_nextTouchId = 0;
    g_GestureNextNumber = 0;
}
