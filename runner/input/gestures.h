// Gesture recognition: touch contacts and the held left button of devices 0
// to 9 become tap, double tap, drag, flick, pinch and rotate events (type 13)
// with a map of positions in window, room and GUI coordinates, which the
// event reads through event_data. Small recognisers hand a contact over to
// each other as its meaning becomes clear. Thresholds in inches and seconds.
#pragma once

#include <cstdint>

#include "runner/core/routines.h"

enum GestureKind : int32_t {
    GESTURE_TAP = 0,
    GESTURE_DOUBLE_TAP = 1,
    GESTURE_DRAG_START = 2,
    GESTURE_DRAGGING = 3,
    GESTURE_DRAG_END = 4,
    GESTURE_FLICK = 5,
    GESTURE_PINCH_START = 6,
    GESTURE_PINCH_IN = 7,
    GESTURE_PINCH_OUT = 8,
    GESTURE_PINCH_END = 9,
    GESTURE_ROTATE_START = 10,
    GESTURE_ROTATING = 11,
    GESTURE_ROTATE_END = 12,
};
constexpr int32_t GESTURE_KIND_COUNT = 13;
constexpr int32_t GESTURE_GLOBAL_BASE = 64;

// Times in microseconds, distances in inches, angles in degrees.
struct GestureSettings {
    int64_t dragTime = 160000;
    float dragDistance = 0.1f;
    float flickSpeed = 2.0f;
    int64_t doubleTapTime = 100000;
    float doubleTapDistance = 0.1f;
    float pinchDistance = 0.1f;
    float pinchAngleTowards = 45.0f;
    float pinchAngleAway = 45.0f;
    int64_t rotateTime = 160000;
    float rotateAngle = 5.0f;
    bool tapCount = true;
};
extern GestureSettings g_GestureSettings;

// The event subtype of a kind, local or global; -1 outside 0 to 12.
int32_t Gesture_SubtypeForKind(int32_t kind, bool global);
// A window-pixel distance in inches through the display's density.
float Gesture_InchDistance(float dx, float dy);

// Once per step, before the mouse events.
void Gesture_Update();
// Every recogniser, touch and pending event gone; the next update counts
// the objects with gesture events again. Called when a game ends.
void Gesture_ClearAll();

// The microsecond clock and the display density recognition reads; tests
// put their own in. A null clock, or a density of 0, restores the runner's.
using GestureClock = int64_t (*)();
void Gesture_SetClock(GestureClock clock);
void Gesture_SetDpi(float dpiX, float dpiY);

// Built-in handlers; the registry's tables in runner/bindings name them.
void F_GestureDragTime(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_GestureDragDistance(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_GestureFlickSpeed(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_GestureDoubleTapTime(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_GestureDoubleTapDistance(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_GesturePinchDistance(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_GesturePinchAngleTowards(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_GesturePinchAngleAway(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_GestureRotateTime(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_GestureRotateAngle(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_GestureTapCount(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_GestureGetDragTime(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_GestureGetDragDistance(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_GestureGetFlickSpeed(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_GestureGetDoubleTapTime(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_GestureGetDoubleTapDistance(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_GestureGetPinchDistance(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_GestureGetPinchAngleTowards(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_GestureGetPinchAngleAway(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_GestureGetRotateTime(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_GestureGetRotateAngle(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_GestureGetTapCount(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
