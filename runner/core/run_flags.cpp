/*
 * Defines the shared run flags with their start values: nothing running, no room change pending.
 */
#include "runner/core/run_flags.h"

#include "runner/core/room_codes.h"

bool g_GameRunning = false;
bool g_OptionInAWindow = false;
int32_t g_NewRoomCode = ROOM_CODE_NONE;
int32_t g_ExitCode = 0;
int64_t g_FrameCounter = 0;
const char* g_WindowCaption = "";
bool g_RoomInPlay = false;
bool g_WindowResizeEventPending = false;
