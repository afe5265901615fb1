// The switches game code opens and shapes the debug overlay with.
#include <algorithm>

#include "runner/core/value/value.h"
#include "runner/debug/debug_overlay.h"
#include "runner/script/argument_getters.h"

namespace {

// Opening a window takes two bits, the overlay's own and the window's: here 0x40000000 | 0x2 =
// 0x40000002.
constexpr uint32_t kOpenWithFps = OVERLAY_FLAG_OPEN | OVERLAY_FLAG_FPS;
constexpr uint32_t kOpenWithLog = OVERLAY_FLAG_OPEN | OVERLAY_FLAG_LOG;

uint32_t s_collapsed = 0;
float s_scale = 1.0f;
float s_opacity = 1.0f;

// An explicit undefined counts as left out, so (true, undefined, 2) sets the scale and leaves the
// collapse argument alone. The count is tested first, which keeps args from being read past its
// end.
bool Given(int32_t argc, const RValue* args, int32_t index)
{
    return argc > index && RValue_Kind(&args[index]) != VALUE_UNDEFINED;
}

}  // namespace

uint32_t DebugOverlay_GetCollapsed() { return s_collapsed; }
float DebugOverlay_GetScale() { return s_scale; }
float DebugOverlay_GetOpacity() { return s_opacity; }

void DebugOverlay_SetCollapsed(uint32_t collapsed) { s_collapsed = collapsed; }
// Values outside the range are pulled to the nearest limit: 10 is stored as 4 and 0.1 as 0.5.
void DebugOverlay_SetScale(float scale) { s_scale = std::clamp(scale, 0.5f, 4.0f); }
void DebugOverlay_SetOpacity(float opacity) { s_opacity = std::clamp(opacity, 0.0f, 1.0f); }

void DebugOverlay_ResetSwitches()
{
    DebugOverlay_SetFlags(0);
    s_collapsed = 0;
    s_scale = 1.0f;
    s_opacity = 1.0f;
}

// enable, [collapsed], [scale], [opacity]. Opening shows the FPS window
// collapsed; closing keeps which windows were open for the next time.
void F_ShowDebugOverlay(RValue& /*result*/, CInstance* /*self*/, CInstance* /*other*/, int32_t argc, RValue* args)
{
    if (argc < 1) return;
    if (Arg_GetBool(args, 0)) {
        s_collapsed |= kOpenWithFps;
        DebugOverlay_SetFlags(DebugOverlay_GetFlags() | kOpenWithFps);
    } else {
        // Just the open bit goes: 0x40000006 becomes 0x6, so the FPS and log bits are still set at
        // the next opening.
        DebugOverlay_SetFlags(DebugOverlay_GetFlags() & ~OVERLAY_FLAG_OPEN);
    }
    // This runs after the opening branch on purpose: a false here clears the FPS bit that branch
    // has just set, so the window opens expanded.
    if (Given(argc, args, 1)) {
        if (Arg_GetBool(args, 1))
            s_collapsed |= kOpenWithFps;
        else
            s_collapsed &= ~OVERLAY_FLAG_FPS;
    }
    if (Given(argc, args, 2)) s_scale = std::clamp(Arg_GetFloat(args, 2), 0.5f, 4.0f);
    if (Given(argc, args, 3)) s_opacity = std::clamp(Arg_GetFloat(args, 3), 0.0f, 1.0f);
}

void F_IsDebugOverlayOpen(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/, RValue* /*args*/)
{
    // The window bits say nothing about being open, since they can stay set while the overlay is
    // closed.
    RValue_InitBool(&result, (DebugOverlay_GetFlags() & OVERLAY_FLAG_OPEN) != 0);
}

void F_ShowDebugLog(RValue& /*result*/, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/, RValue* args)
{
    const uint32_t flags = DebugOverlay_GetFlags();
    // Hiding the log closes the whole overlay, because the mask holds the open bit too: 0x40000006
    // becomes 0x2, with the FPS bit kept.
    DebugOverlay_SetFlags(Arg_GetBool(args, 0) ? flags | kOpenWithLog : flags & ~kOpenWithLog);
}
