// The gesture settings' setters and getters. Times are given in seconds and
// kept in microseconds.
#include "runner/core/value/conversions.h"
#include "runner/core/value/value.h"
#include "runner/input/gestures.h"
#include "runner/input/io_state.h"
#include "runner/script/argument_getters.h"

namespace {

// Moves the gesture thresholds between script values and g_GestureSettings, which the recognisers
// read directly, so a new value counts from their next test on. Times pass through Microseconds on
// the way in, which drops any fraction of a microsecond (0.25 becomes 250000), and through Seconds
// on the way out. The other numbers are kept as floats in the unit the script gave. The setters
// check no range and leave the result argument untouched.
int64_t Microseconds(const RValue* args) { return Real_TruncateToInt64(Arg_GetReal(args, 0) * 1000000.0); }
void Seconds(RValue& result, int64_t microseconds)
{
    // The division is done in double, so 250000 comes back as 0.25 and not as 0.
    RValue_InitReal(&result, static_cast<double>(microseconds) / 1000000.0);
}

}  // namespace

void IO_ShutdownGestures() { Gesture_ClearAll(); }

// clang-format off
void F_GestureDragTime(RValue&, CInstance*, CInstance*, int32_t, RValue* a) { g_GestureSettings.dragTime = Microseconds(a); }
// Compared with a distance in inches, not pixels.
void F_GestureDragDistance(RValue&, CInstance*, CInstance*, int32_t, RValue* a) { g_GestureSettings.dragDistance = Arg_GetFloat(a, 0); }
// In inches per second, compared with the speed of the last step before the finger lifts.
void F_GestureFlickSpeed(RValue&, CInstance*, CInstance*, int32_t, RValue* a) { g_GestureSettings.flickSpeed = Arg_GetFloat(a, 0); }
// Counted from the lift of a tap to the next press.
void F_GestureDoubleTapTime(RValue&, CInstance*, CInstance*, int32_t, RValue* a) { g_GestureSettings.doubleTapTime = Microseconds(a); }
// In inches, between the new press and the start of the first contact.
void F_GestureDoubleTapDistance(RValue&, CInstance*, CInstance*, int32_t, RValue* a) { g_GestureSettings.doubleTapDistance = Arg_GetFloat(a, 0); }
// In inches from where a touch began; one of the two touches passing it is enough.
void F_GesturePinchDistance(RValue&, CInstance*, CInstance*, int32_t, RValue* a) { g_GestureSettings.pinchDistance = Arg_GetFloat(a, 0); }
// In degrees either side of the line to the other touch; detection takes its cosine.
void F_GesturePinchAngleTowards(RValue&, CInstance*, CInstance*, int32_t, RValue* a) { g_GestureSettings.pinchAngleTowards = Arg_GetFloat(a, 0); }
void F_GesturePinchAngleAway(RValue&, CInstance*, CInstance*, int32_t, RValue* a) { g_GestureSettings.pinchAngleAway = Arg_GetFloat(a, 0); }
// Both the stretch of time over which a turn is summed and the least history a pair needs before
// it can rotate.
void F_GestureRotateTime(RValue&, CInstance*, CInstance*, int32_t, RValue* a) { g_GestureSettings.rotateTime = Microseconds(a); }
// In degrees; detection converts it to radians.
void F_GestureRotateAngle(RValue&, CInstance*, CInstance*, int32_t, RValue* a) { g_GestureSettings.rotateAngle = Arg_GetFloat(a, 0); }
// Chooses between reporting each tap at once with a running count and holding a tap back until a
// double tap is ruled out.
void F_GestureTapCount(RValue&, CInstance*, CInstance*, int32_t, RValue* a) { g_GestureSettings.tapCount = Arg_GetBool(a, 0); }
void F_GestureGetDragTime(RValue& r, CInstance*, CInstance*, int32_t, RValue*) { Seconds(r, g_GestureSettings.dragTime); }
void F_GestureGetDragDistance(RValue& r, CInstance*, CInstance*, int32_t, RValue*) { RValue_InitReal(&r, g_GestureSettings.dragDistance); }
void F_GestureGetFlickSpeed(RValue& r, CInstance*, CInstance*, int32_t, RValue*) { RValue_InitReal(&r, g_GestureSettings.flickSpeed); }
void F_GestureGetDoubleTapTime(RValue& r, CInstance*, CInstance*, int32_t, RValue*) { Seconds(r, g_GestureSettings.doubleTapTime); }
void F_GestureGetDoubleTapDistance(RValue& r, CInstance*, CInstance*, int32_t, RValue*) { RValue_InitReal(&r, g_GestureSettings.doubleTapDistance); }
void F_GestureGetPinchDistance(RValue& r, CInstance*, CInstance*, int32_t, RValue*) { RValue_InitReal(&r, g_GestureSettings.pinchDistance); }
void F_GestureGetPinchAngleTowards(RValue& r, CInstance*, CInstance*, int32_t, RValue*) { RValue_InitReal(&r, g_GestureSettings.pinchAngleTowards); }
void F_GestureGetPinchAngleAway(RValue& r, CInstance*, CInstance*, int32_t, RValue*) { RValue_InitReal(&r, g_GestureSettings.pinchAngleAway); }
void F_GestureGetRotateTime(RValue& r, CInstance*, CInstance*, int32_t, RValue*) { Seconds(r, g_GestureSettings.rotateTime); }
void F_GestureGetRotateAngle(RValue& r, CInstance*, CInstance*, int32_t, RValue*) { RValue_InitReal(&r, g_GestureSettings.rotateAngle); }
// A bool inside, but a real of 1 or 0 for the script.
void F_GestureGetTapCount(RValue& r, CInstance*, CInstance*, int32_t, RValue*) { RValue_InitReal(&r, g_GestureSettings.tapCount ? 1.0 : 0.0); }
// clang-format on
