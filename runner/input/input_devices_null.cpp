// Replaced by the input subsystem's zrc recording buffer (over the buffers and
// the save area) and gesture recognition, still to be built: until then there
// are no recordings or gestures.
#include "runner/input/input_devices.h"

void InputRecorder_Step() {}
void Gesture_Update() {}
