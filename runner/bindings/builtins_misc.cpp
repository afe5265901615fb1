// The Misc group's table: events, debug messages, gif writing, the collector, window handles and the clipboard.
#include "runner/bindings/builtin_groups.h"
#include "runner/debug/debug_message.h"
#include "runner/display/window_builtins.h"
#include "runner/events/event_functions.h"
#include "runner/gfx/gif_builtins.h"
#include "runner/lang/gc_functions.h"

namespace {

// The 22 rows come from several areas, each run kept together: 5 for events, 2 for debug messages,
// 4 for gifs, 6 for the collector, 2 for window handles and 3 for the clipboard. Their order fixes
// the indexes, so a new collector row placed beside its relatives would still shift the window and
// clipboard rows. show_debug_message and gif_open use -1 because their argument count is not
// fixed.
constexpr BuiltinRow kMiscRows[] = {
    {"event_inherited", F_EventInherited, 0},
    {"event_perform", F_EventPerform, 2},
    {"event_perform_async", F_EventPerformAsync, 2},
    {"event_user", F_EventUser, 1},
    {"event_perform_object", F_EventPerformObject, 3},
    {"show_debug_message", F_ShowDebugMessage, -1},
    {"show_debug_message_ext", F_ShowDebugMessageExt, 2},
    {"gif_add_surface", F_GifAddSurface, 3},
    {"gif_save", F_GifSave, 2},
    {"gif_save_buffer", F_GifSaveBuffer, 1},
    {"gif_open", F_GifOpen, -1},
    {"gc_collect", F_GCCollect, 0},
    {"gc_enable", F_GCEnable, 1},
    {"gc_is_enabled", F_GCIsEnabled, 0},
    {"gc_get_stats", F_GCGetStats, 0},
    {"gc_target_frame_time", F_GCTargetFrameTime, 1},
    {"gc_get_target_frame_time", F_GCGetTargetFrameTime, 1},
    {"window_handle", F_WindowHandle, 0},
    {"window_device", F_WindowDevice, 0},
    {"clipboard_has_text", F_ClipboardHasText, 0},
    {"clipboard_set_text", F_ClipboardSetText, 1},
    {"clipboard_get_text", F_ClipboardGetText, 0},
};

}  // namespace

// Registered after Particle and before Time.
std::span<const BuiltinRow> BuiltinGroup_Misc() { return kMiscRows; }
