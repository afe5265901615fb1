#include "runner/gfx/frame_copy.h"

#include <cstring>
#include <utility>

#include "runner/gfx/frame_copy_internal.h"
#include "runner/gfx/gr_device.h"
#include "runner/gfx/texture/texture.h"
#include "runner/gfx/texture/texture_defaults.h"
#include "runner/gfx/texture/texture_internal.h"

namespace {

Texture* s_source = nullptr;
// The frame target's whole clear, not made yet, and its colour. Never
// beside a recorded copy: each overwrites the other whole.
bool s_clearWaits = false;
float s_clearColour[4] = {};
Texture* s_standInAllowed = nullptr;
bool s_dropAllowed = false;
// Game code names a screen save, which reads the frame target while the room
// is drawn; or a function that reads or draws on a surface or the screen, or
// changes how a room or its views clear. Such a game keeps its pictures from
// its first frame; the read paths below catch what the names miss.
bool s_gameNamesScreenSave = false;
bool s_gameNamesSurfaceUse = false;
// Game code names a modal dialog, which shows the picture last put on the
// window behind it (frame_shown.cpp): the frame target's pictures are kept.
bool s_gameNamesModalDialog = false;
// The frame target's old picture went under the window's drawing of the
// surface: nothing may read it or draw on it before its own whole clear.
bool s_frameLost = false;
// Something read or drew on a picture the window let go: from then on the
// window keeps every picture something could still need.
bool s_pictureNeeded = false;
// The texture the window stood in for this frame, and how many frames keep
// to the texture after one that could not keep the picture on the window.
Texture* s_stoodIn = nullptr;
int32_t s_standInRest = 0;
// Frames a surface whose picture left the window before the present keeps
// to its texture: a frame that is read or drawn over after the put pays a
// copy more than the texture's road.
constexpr int32_t kStandInRestFrames = 120;

// The source is about to be cleared whole: the frame target takes its
// texture, which holds the picture, and gives its own, soon overwritten.
bool FrameCopy_Trade()
{
    Texture* frame = Graphics::GetFrameTarget();
    if (frame == nullptr || FrameCopy_Bound(frame)) return false;
    TextureResources* ours = frame->resources;
    TextureResources* theirs = s_source->resources;
    if (!FrameCopy_Plain(ours) || !FrameCopy_Plain(theirs) || !FrameCopy_SameKind(ours->desc, theirs->desc))
        return false;
    std::swap(ours->texture, theirs->texture);
    TextureStages_Unbind(frame, false);
    TextureStages_Unbind(s_source, false);
    s_source = nullptr;
    Graphics::ApplyRenderTargets();
    return true;
}

// Whether the run needs its pictures, taking in what the device saw used.
bool FrameCopy_Needed()
{
    if (!s_pictureNeeded && GR_D3D_Device != nullptr && GR_D3D_Device->TakeDroppedPictureUse())
        s_pictureNeeded = true;
    return s_pictureNeeded;
}

// Whether the window may stand in for the surface, drawing over the frame
// target's old picture.
bool FrameCopy_FrameReadable() { return s_gameNamesScreenSave || s_gameNamesModalDialog || FrameCopy_Needed(); }
// Whether the surface's picture must survive the present.
bool FrameCopy_SurfaceReadable() { return s_gameNamesSurfaceUse || FrameCopy_Needed(); }

// A read or draw that finds the frame target's picture gone.
void FrameCopy_FrameUse()
{
    if (!s_frameLost) return;
    s_frameLost = false;
    s_pictureNeeded = true;
}

TextureHandle FrameCopy_Handle(const Texture* texture)
{
    return FrameCopy_Plain(texture != nullptr ? texture->resources : nullptr) ? texture->resources->texture
                                                                              : TextureHandle{};
}

// Makes the frame target's waiting clear now.
void FrameCopy_SettleClear()
{
    if (!s_clearWaits) return;
    s_clearWaits = false;
    Texture* target = Graphics::GetFrameTarget();
    FrameShown_BeforeWrite(target, !FrameCopy_Bound(target));
    const TextureHandle frame = FrameCopy_Handle(target);
    if (GR_D3D_Device != nullptr && frame) GR_D3D_Device->ClearTexture(frame, s_clearColour);
}

bool FrameCopy_StandingIn(const Texture* texture)
{
    const TextureHandle handle = FrameCopy_Handle(texture);
    return handle && GR_D3D_Device->StandingInFor().id == handle.id;
}

// The allowed surface, bound alone, is about to be cleared whole: its
// picture can start on the window.
void FrameCopy_StandIn()
{
    Texture* surface = s_standInAllowed;
    if (surface == nullptr || FrameCopy_FrameReadable() || s_standInRest > 0 ||
        Graphics::GetRenderTarget(0) != surface || GR_D3D_Device == nullptr)
        return;
    for (int32_t slot = 1; slot < RENDER_MAX_TARGETS; ++slot)
        if (Graphics::GetRenderTarget(slot) != nullptr) return;
    const Texture* frame = Graphics::GetFrameTarget();
    const TextureHandle handle = FrameCopy_Handle(surface);
    if (frame == nullptr || frame->width != surface->width || frame->height != surface->height || !handle) return;
    if (GR_D3D_Device->StandInForTexture(handle)) s_stoodIn = surface;
}

// Before a draw into the bound colour targets, which keeps what it does not cover.
void FrameCopy_KeepShownBeforeDraw()
{
    for (int32_t slot = 0; slot < RENDER_MAX_TARGETS; ++slot)
        if (Texture* target = Graphics::GetRenderTarget(slot)) FrameShown_BeforeWrite(target, false);
}

}  // namespace

bool FrameCopy_Bound(const Texture* texture)
{
    for (int32_t slot = 0; slot < RENDER_MAX_TARGETS; ++slot)
        if (Graphics::GetRenderTarget(slot) == texture) return true;
    return false;
}

bool FrameCopy_Plain(const TextureResources* resources)
{
    return resources != nullptr && resources->texture && (resources->flags & RESOURCES_MULTISAMPLED) == 0;
}

bool FrameCopy_SameKind(const TextureDesc& a, const TextureDesc& b)
{
    return a.width == b.width && a.height == b.height && a.format == b.format && a.mipLevels == b.mipLevels &&
           a.samples == b.samples && a.renderTarget == b.renderTarget;
}

void FrameCopy_AllowStandIn(Texture* surface) { s_standInAllowed = surface; }

void FrameCopy_NoteGameFunction(const char* name)
{
    if (name == nullptr) return;
    if (std::strcmp(name, "screen_save") == 0 || std::strcmp(name, "screen_save_part") == 0)
        s_gameNamesScreenSave = true;
    static constexpr const char* kSurfaceUse[] = {"surface", "screen", "getpixel", "view_", "room_set_"};
    for (const char* part : kSurfaceUse)
        if (std::strstr(name, part) != nullptr) s_gameNamesSurfaceUse = true;
    static constexpr const char* kModalDialogs[] = {"show_message", "show_question", "get_string", "get_integer"};
    for (const char* dialog : kModalDialogs)
        if (std::strcmp(name, dialog) == 0) s_gameNamesModalDialog = true;
}

void FrameCopy_ForgetGameFunctions()
{
    s_gameNamesScreenSave = false;
    s_gameNamesSurfaceUse = false;
    s_gameNamesModalDialog = false;
}

void FrameCopy_AllowDropAtPresent(bool allowed) { s_dropAllowed = allowed; }

bool FrameCopy_PictureNeeded() { return FrameCopy_Needed(); }

void FrameCopy_BeforePresent()
{
    if (s_gameNamesModalDialog)
        FrameShown_Presented(s_source != nullptr && FrameCopy_Plain(s_source->resources) ? s_source
                                                                                          : Graphics::GetFrameTarget());
    const bool dropAllowed = s_dropAllowed;
    s_dropAllowed = false;
    if (s_standInRest > 0) --s_standInRest;
    if (s_stoodIn == nullptr || GR_D3D_Device == nullptr) return;
    if (!FrameCopy_StandingIn(s_stoodIn))
        s_standInRest = kStandInRestFrames;
    else if (dropAllowed && !FrameCopy_SurfaceReadable())
        GR_D3D_Device->DropStandInAtPresent();
    s_stoodIn = nullptr;
}

void FrameCopy_Defer(Texture* source)
{
    s_source = source;
    s_clearWaits = false;
}

bool FrameCopy_DeferClear(const float colour[4])
{
    Texture* frame = Graphics::GetFrameTarget();
    if (Graphics::GetRenderTarget(0) != frame || !FrameCopy_Handle(frame)) return false;
    for (int32_t slot = 1; slot < RENDER_MAX_TARGETS; ++slot)
        if (Graphics::GetRenderTarget(slot) != nullptr) return false;
    s_source = nullptr;
    s_clearWaits = true;
    for (int32_t i = 0; i < 4; ++i) s_clearColour[i] = colour[i];
    return true;
}

Texture* FrameCopy_Source() { return s_source; }

void FrameCopy_Forget() { s_source = nullptr; }

void FrameCopy_Reset()
{
    s_source = nullptr;
    s_clearWaits = false;
    s_standInAllowed = nullptr;
    FrameCopy_ForgetGameFunctions();
    s_stoodIn = nullptr;
    s_standInRest = 0;
    s_dropAllowed = false;
    s_frameLost = false;
    s_pictureNeeded = false;
    FrameShown_Reset();
    if (GR_D3D_Device != nullptr) GR_D3D_Device->TakeDroppedPictureUse();
}

void FrameCopy_Settle()
{
    Texture* source = s_source;
    if (source == nullptr) return;
    s_source = nullptr;
    const Texture* frame = Graphics::GetFrameTarget();
    if (GR_D3D_Device == nullptr || frame == nullptr || !FrameCopy_Plain(frame->resources) ||
        !FrameCopy_Plain(source->resources))
        return;
    FrameShown_BeforeWrite(frame, !FrameCopy_Bound(frame));
    GR_D3D_Device->ResolveTexture(frame->resources->texture, source->resources->texture);
    FrameShown_Copied(source, frame);
}

void FrameCopy_BeforeDraw()
{
    if (s_frameLost && FrameCopy_Bound(Graphics::GetFrameTarget())) FrameCopy_FrameUse();
    if (s_clearWaits && FrameCopy_Bound(Graphics::GetFrameTarget())) FrameCopy_SettleClear();
    if (s_source != nullptr && (FrameCopy_Bound(Graphics::GetFrameTarget()) || FrameCopy_Bound(s_source)))
        FrameCopy_Settle();
    FrameCopy_KeepShownBeforeDraw();
}

void FrameCopy_BeforeClear(bool colour)
{
    if (colour && s_frameLost && FrameCopy_Bound(Graphics::GetFrameTarget())) s_frameLost = false;
    if (s_clearWaits && FrameCopy_Bound(Graphics::GetFrameTarget())) {
        // A colour clear overwrites it; one of depth alone keeps its turn after it.
        if (colour)
            s_clearWaits = false;
        else
            FrameCopy_SettleClear();
    }
    if (s_source != nullptr) {
        const bool frame = FrameCopy_Bound(Graphics::GetFrameTarget());
        const bool source = FrameCopy_Bound(s_source);
        if (colour && frame && !source) {
            FrameCopy_Forget();
        } else if (colour && source && !frame) {
            // On the window the old picture goes under the clear: the room
            // clears the frame target whole before it is shown, and keeping
            // the picture would cost the copy the window saves. Should
            // anything read the frame target before that clear, the run
            // keeps its pictures from then on.
            if (s_source == s_standInAllowed && !FrameCopy_FrameReadable() && s_standInRest == 0 &&
                FrameCopy_StandingIn(s_source)) {
                FrameCopy_Forget();
                s_frameLost = true;
            } else if (!FrameCopy_Trade())
                FrameCopy_Settle();
        } else if (frame || source) {
            FrameCopy_Settle();
        }
    }
    if (colour) {
        bool traded = false;
        for (int32_t slot = 0; slot < RENDER_MAX_TARGETS; ++slot)
            if (const Texture* target = Graphics::GetRenderTarget(slot))
                traded = FrameShown_BeforeWrite(target, true) || traded;
        if (traded) Graphics::ApplyRenderTargets();
        FrameCopy_StandIn();
    }
}

void FrameCopy_BeforeRead(const Texture* texture)
{
    if (texture == Graphics::GetFrameTarget()) FrameCopy_SettleClear();
    if (texture == Graphics::GetFrameTarget()) FrameCopy_FrameUse();
    if (s_source != nullptr && texture == Graphics::GetFrameTarget()) FrameCopy_Settle();
}

void FrameCopy_BeforeWrite(const Texture* texture)
{
    if (texture == Graphics::GetFrameTarget()) FrameCopy_SettleClear();
    if (texture == Graphics::GetFrameTarget()) FrameCopy_FrameUse();
    if (s_source != nullptr && (texture == s_source || texture == Graphics::GetFrameTarget())) FrameCopy_Settle();
    FrameShown_BeforeWrite(texture, false);
}

void FrameCopy_BeforeRelease(const Texture* texture)
{
    if (texture == s_standInAllowed) s_standInAllowed = nullptr;
    if (texture == s_stoodIn) s_stoodIn = nullptr;
    if (texture == Graphics::GetFrameTarget()) {
        s_frameLost = false;
        s_clearWaits = false;
    }
    if (texture == s_source)
        FrameCopy_Settle();
    else if (s_source != nullptr && texture == Graphics::GetFrameTarget())
        FrameCopy_Forget();
    FrameShown_BeforeRelease(texture);
}

TextureHandle FrameCopy_PresentTexture()
{
    if (s_source != nullptr && FrameCopy_Plain(s_source->resources)) return s_source->resources->texture;
    return FrameTarget_Texture();
}
