// The four current render-target slots and the surface stack. Slot 0 pushes
// the drawing set-up (viewport, view or camera, view culling, the four
// targets) before it changes target, and surface_reset_target pops it. The
// surface stack holds 17 entries but the device's render-target stack only
// 8 pushes, so a ninth nested change of target fails after its entry was
// pushed; the next reset pops that entry.
#include "runner/core/error/error.h"
#include "runner/gfx/batcher/batcher.h"
#include "runner/gfx/gfx_hooks.h"
#include "runner/gfx/gr_device.h"
#include "runner/gfx/gr_frame.h"
#include "runner/gfx/surface/surfaces.h"
#include "runner/gfx/texture/texture.h"
#include "runner/gfx/texture/texture_pages.h"

namespace {

constexpr int32_t kSurfaceStackSize = 17;
constexpr int32_t kTargetSlots = 4;

// The state as it was before a slot 0 change. All four targets are kept, so one reset also brings
// back slots 1 to 3. A target of -1 means none.
struct SurfaceStackEntry {
    int32_t viewport[4] = {};
    SurfaceCameraState camera;
    bool viewCulling = true;
    int32_t targets[kTargetSlots] = {-1, -1, -1, -1};
};

SurfaceStackEntry s_surfaceStack[kSurfaceStackSize];
// Entries below this index are live, and the next push fills the entry at it.
int32_t s_surfaceStackCount = 0;
// These hold surface ids, not texture ids.
int32_t s_currentTargets[kTargetSlots] = {-1, -1, -1, -1};
// View culling of room drawing, kept per stack entry and put back on reset.
bool s_viewCulling = true;

}  // namespace

int32_t GR_Surface_GetTarget() { return s_currentTargets[0]; }

int32_t GR_Surface_GetTargetExt(int32_t slot) { return slot >= 0 && slot < kTargetSlots ? s_currentTargets[slot] : -1; }

int32_t GR_Surface_GetStackDepth() { return s_surfaceStackCount; }

// Saved entries count too, since a later reset makes them current again. Empty slots hold -1, so
// asking about -1 matches them.
bool GR_Surface_IsInUse(int32_t id)
{
    for (int32_t target : s_currentTargets)
        if (target == id) return true;
    for (int32_t i = 0; i < s_surfaceStackCount; ++i)
        for (int32_t target : s_surfaceStack[i].targets)
            if (target == id) return true;
    return false;
}

// Replaces the id in saved entries, so a later reset doesn't hand the forgotten camera's id to the
// restore hook.
void GR_Surface_ForgetCamera(int32_t cameraId)
{
    for (int32_t i = 0; i < s_surfaceStackCount; ++i)
        if (s_surfaceStack[i].camera.cameraId == cameraId) s_surfaceStack[i].camera.cameraId = -2;
}

bool GR_Surface_SetTarget(int32_t slot, int32_t id)
{
    if (slot < 0 || slot >= kTargetSlots) return false;
    // Setting the surface that is already bound needs no device work, but in slot 0 it still
    // pushes an entry so that sets and resets pair up.
    const bool changed = id != s_currentTargets[slot];
    if (changed && GR_D3D_Device == nullptr) return false;
    // Queued drawing belongs to the old target and must be submitted before the binding changes.
    if (changed) Graphics::Flush();
    const SurfaceRecord* record = GR_Surface_GetRecord(id);
    if (record == nullptr) {
        Error_Show("Trying to set a surface target that does not exist.");
        return false;
    }
    Texture* texture = GR_Texture_GetDeviceTexture(record->texture);
    if (texture == nullptr) return false;
    if (s_surfaceStackCount >= kSurfaceStackSize) {
        Error_Show("Surface stack is full - ensure surface_reset_target() is called for each surface_set_target().");
        return false;
    }
    // Slots 1 to 3 push nothing; they return to their former targets when the slot 0 entry beneath
    // them is popped.
    if (slot != 0) {
        if (!changed) return true;
        s_currentTargets[slot] = id;
        return Graphics::SetRenderTarget(slot, texture);
    }

    // The entry is filled before anything is changed, so it records the caller's own set-up.
    SurfaceStackEntry& entry = s_surfaceStack[s_surfaceStackCount++];
    Graphics::GetViewport(entry.viewport);
    GfxHooks_SurfaceViewSave(&entry.camera);
    entry.viewCulling = s_viewCulling;
    for (int32_t i = 0; i < kTargetSlots; ++i) entry.targets[i] = s_currentTargets[i];
    // With surface 5 set while 5 is current, the entry also holds 5. If no other slot changes, the
    // reset sees no difference and just drops the entry.
    if (!changed) return true;

    // The device's bindings are saved before slot 0 is replaced, so that PopRenderTargets can
    // bring them back.
    if (!Graphics::PushRenderTargets()) {
        Error_Show("surface stack is full - ensure surface_reset_target() is called for each surface_set_target().");
        return false;
    }
    if (!Graphics::SetRenderTarget(0, texture)) return false;
    GR_SetViewport(0, 0, record->width, record->height);
    GfxHooks_SurfaceViewSetupTarget(record->width, record->height);
    // Recorded only after the bind has worked, so a failed bind leaves the old id here.
    s_currentTargets[0] = id;
    return true;
}

bool GR_Surface_ResetTarget()
{
    if (s_surfaceStackCount == 0) {
        Error_Show("Unbalanced surface stack. you are trying to pop a surface that has not been set.");
        return false;
    }
    // A reference into the static array, so it stays readable after the count drops, until another
    // push reuses the entry.
    const SurfaceStackEntry& top = s_surfaceStack[s_surfaceStackCount - 1];
    bool changed = false;
    // A difference in any slot requires the device pop, not just one in slot 0.
    for (int32_t i = 0; i < kTargetSlots; ++i) changed = changed || top.targets[i] != s_currentTargets[i];
    if (changed) {
        if (GR_D3D_Device == nullptr) return false;
        Graphics::Flush();
        // On failure the entry stays on the stack, because the count is lowered only after the pop
        // succeeds.
        if (!Graphics::PopRenderTargets()) return false;
    }
    --s_surfaceStackCount;
    for (int32_t i = 0; i < kTargetSlots; ++i) s_currentTargets[i] = top.targets[i];
    s_viewCulling = top.viewCulling;
    // When the last entry goes and the hook returns true, the saved viewport and camera are not
    // applied.
    if (s_surfaceStackCount == 0 && GfxHooks_SurfaceViewRestoreGui()) return true;
    if (!changed) return true;
    GR_SetViewport(top.viewport[0], top.viewport[1], top.viewport[2], top.viewport[3]);
    GfxHooks_SurfaceViewRestore(top.camera);
    return true;
}
