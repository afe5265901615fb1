// Recording: the capture-device table, recorders on those devices, and the
// per-tick read of what they captured into asynchronous events (subtype 73)
// that carry a new buffer each. The format is fixed: 16-bit signed mono at
// 16000 Hz.
#pragma once

#include <cstdint>
#include <string>

// Lists the capture devices; the table is rebuilt only when the first name
// changed. The number of devices.
int32_t Audio_EnumerateCaptureDevices();
// 0 with the name, or 1 with its message printed.
int32_t Audio_GetRecorderInfo(int32_t device, std::string* name);
// The wrappers of the built-ins (with their live-wallpaper refusal and their
// values with audio disabled).
int32_t Audio_GetRecorderInfoMap(int32_t device);
int32_t Audio_GetRecorderCount();
int32_t Audio_StartRecording(int32_t device);
int32_t Audio_StopRecording(int32_t recorder);
// The bytes a recording recorder has captured; 0 for any other index.
int32_t Audio_CapturedBytes(int32_t recorder);
void Audio_ReadCaptured(int32_t recorder, uint8_t* destination, int32_t bytes);
// The tick's share: one event with a new buffer for each recorder that
// captured something.
void Audio_PostRecordedData();
// Shut-down: every recorder stopped and the table emptied.
void Audio_StopAllRecorders();
