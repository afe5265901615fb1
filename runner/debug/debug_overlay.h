// The debug overlay: windows drawn over the game (frame times, the log and
// its command line, audio, memory, textures, the game's own debug views)
// that the command line, options.ini and the debug built-ins open, and which
// may hold the keyboard or the mouse while open. This layer keeps the flags
// word and the timing bars (debug_overlay_timing.cpp); the user interface
// itself lives in runner/overlay, above the graphics and input layers, and
// reaches the frame through g_DebugOverlayHooks. Until it is installed the
// overlay draws nothing and never holds the keyboard or the mouse.
#pragma once

#include <cstdint>
#include <span>

#include "runner/core/routines.h"

// The flags word: open, FPS window, log window, audio window, texture-group window.
constexpr uint32_t OVERLAY_FLAG_OPEN = 0x40000000u;
constexpr uint32_t OVERLAY_FLAG_FPS = 0x2u;
constexpr uint32_t OVERLAY_FLAG_LOG = 0x4u;
constexpr uint32_t OVERLAY_FLAG_AUDIO = 0x10u;
constexpr uint32_t OVERLAY_FLAG_TEXTURE_GROUPS = 0x80u;

// Window bits of the flags word the overlay's other windows use.
constexpr uint32_t OVERLAY_FLAG_SYNC_GROUPS = 0x20u;
constexpr uint32_t OVERLAY_FLAG_DEBUG_VIEW = 0x100u;
constexpr uint32_t OVERLAY_FLAG_MEMORY = 0x200u;
constexpr uint32_t OVERLAY_FLAG_TEXTURES = 0x400u;

// What the user interface above hands the frame (runner/overlay installs it).
struct DebugOverlayHooks {
    void (*init)() = nullptr;
    // At the frame's start, before its "Total" bar opens.
    void (*beginFrame)() = nullptr;
    // At the overlay's drawing, after "Total" closed.
    void (*draw)() = nullptr;
    bool (*wantsKeyboard)() = nullptr;
    bool (*wantsMouse)() = nullptr;
    void (*addInputCharacter)(uint32_t character) = nullptr;
};
extern constinit DebugOverlayHooks g_DebugOverlayHooks;

void DebugOverlay_Init();
// Every character the window receives, before keyboard_string takes it.
void DebugOverlay_AddInputCharacter(uint32_t character);
// Called before the device goes and at shut-down: the overlay keeps nothing
// that a lost device takes with it.
void DebugOverlay_InvalidateDeviceObjects();
// The graphics frame's start and the overlay's drawing, which comes before
// the batch flush and the present: the "Total" timing bar runs between them
// (debug_overlay_timing.cpp), so a blocking present is outside it. A frame
// drawn without a start starts there, with a "Total" bar of no length.
void DebugOverlay_BeginFrame();
void DebugOverlay_Draw();
// The last frame's "Total" bar in microseconds, once: -1 when no frame
// was drawn since the last call.
int64_t DebugOverlay_TakeTotalBarUS();
// 1000000 over the last "Total" bar, in single precision (infinite for a bar
// of no length): the FPS window's figure.
float DebugOverlay_FpsReal();
// Tests stand a clock of their own in for the timing bars'; null restores it.
void DebugOverlay_SetTimerClock(int64_t (*clock)());

// The frame's timing bars, which the FPS window draws: up to 1024 a frame,
// nested, in opening order; record 0 is "Total". Colours are 0xAABBGGRR.
struct DebugOverlayTimer {
    uint64_t start;  // microseconds
    uint64_t end;    // 0 while open
    uint32_t colour;
    const char* name;  // kept, not copied: callers pass literals
};
constexpr int32_t DEBUG_OVERLAY_MAX_TIMERS = 1024;
// Opens a bar inside the innermost open one, starting the frame first when
// none is started; a bar past the 1024th of the frame records nothing.
void DebugOverlay_BeginTimer(uint32_t colour, const char* name);
// Closes the innermost open bar.
void DebugOverlay_EndTimer();
// The bars opened in this frame so far.
std::span<const DebugOverlayTimer> DebugOverlay_GetTimers();
// No frame started, no bars.
void DebugOverlay_ResetTimers();

// A bar around a scope.
class DebugOverlayTimerScope {
public:
    DebugOverlayTimerScope(uint32_t colour, const char* name) { DebugOverlay_BeginTimer(colour, name); }
    ~DebugOverlayTimerScope() { DebugOverlay_EndTimer(); }
    DebugOverlayTimerScope(const DebugOverlayTimerScope&) = delete;
    DebugOverlayTimerScope& operator=(const DebugOverlayTimerScope&) = delete;
};

// The main loop's bars.
constexpr uint32_t OVERLAY_TIMER_TOTAL = 0xFF000080u;
constexpr uint32_t OVERLAY_TIMER_GC = 0xFFFF0000u;  // "Garbage Collector"
constexpr uint32_t OVERLAY_TIMER_UPDATE = 0xFF0000FFu;
constexpr uint32_t OVERLAY_TIMER_DRAW = 0xFF00FFFFu;
constexpr uint32_t OVERLAY_TIMER_INPUT = 0xFF00FF00u;  // "IO&Orva"
constexpr uint32_t OVERLAY_TIMER_SCROLL = 0xFF008080u;
constexpr uint32_t OVERLAY_TIMER_WAIT = 0xFF804040u;  // "TimingWait"
uint32_t DebugOverlay_GetFlags();
void DebugOverlay_SetFlags(uint32_t flags);
bool DebugOverlay_WantsKeyboard();
bool DebugOverlay_WantsMouse();

// What show_debug_overlay sets besides the flags word (debug_overlay_switches.cpp):
// the collapsed-window mask (the flags word's window bits; a set bit shows
// that window collapsed to its title bar), the scale (0.5 to 4) and the
// opacity (0 to 1).
uint32_t DebugOverlay_GetCollapsed();
float DebugOverlay_GetScale();
float DebugOverlay_GetOpacity();
// The overlay's menu and windows change them too.
void DebugOverlay_SetCollapsed(uint32_t collapsed);
void DebugOverlay_SetScale(float scale);
void DebugOverlay_SetOpacity(float opacity);
// Back to closed, nothing collapsed, scale 1 and opaque.
void DebugOverlay_ResetSwitches();

// Built-in handlers; the registry's tables in runner/bindings name them.
void F_ShowDebugOverlay(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_IsDebugOverlayOpen(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_ShowDebugLog(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
