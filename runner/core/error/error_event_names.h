// Names of events, keys and mouse, other and asynchronous events, as error
// texts show them. Composite names are formatted into shared buffers that the
// next call overwrites: main thread only.
#pragma once

#include <cstdint>

const char* Event_GetName(int32_t type, int32_t subtype);
// By virtual key code.
const char* Key_GetName(int32_t key);
const char* MouseEvent_GetName(int32_t subtype);
const char* OtherEvent_GetName(int32_t subtype);
const char* AsyncEvent_GetName(int32_t subtype);
