// Replaced by the input subsystem's gesture recognition, still to be built:
// until then there are no gestures.
#include "runner/input/input_devices.h"

void Gesture_Update() {}
