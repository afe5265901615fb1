// Replaced by the input subsystem's virtual keys and gestures and the zrc
// recording buffer (over the buffers and the save area), still to be built:
// until then there are no virtual keys, recordings or gestures.
#include "runner/input/input_devices.h"

void VirtualKeys_Update(const PointerRecord* /*records*/, int32_t /*count*/) {}
void InputRecorder_Step() {}
void Gesture_Update() {}
