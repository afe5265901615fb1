// The in-window form: a modal dialog runs a loop of its own that keeps the
// window's events flowing and presents the picture the window showed when
// the dialog opened, with the dialog over it, however far the game's next
// frame had got; an asynchronous one stays up over the running game.
#include "runner/dialog/dialog_in_window.h"

#include "platform/kernel/threads.h"
#include "platform/window/game_window.h"
#include "platform/window/window_events.h"
#include "runner/dialog/dialog.h"
#include "runner/dialog/dialog_view.h"
#include "runner/draw/shape/shapes.h"
#include "runner/gfx/batcher/batcher.h"
#include "runner/gfx/draw_state.h"
#include "runner/gfx/frame_copy.h"
#include "runner/gfx/gfx_builtins_internal.h"
#include "runner/gfx/gr_device.h"
#include "runner/gfx/gr_frame.h"
#include "runner/gfx/gr_present.h"
#include "runner/gfx/matrices.h"
#include "runner/gfx/render_targets.h"
#include "runner/gfx/state/render_state_manager.h"
#include "runner/gfx/texture/texture.h"
#include "runner/gfx/texture/texture_defaults.h"
#include "runner/window_base/message_pump.h"
#include "runner/window_base/window_record.h"

DialogFrameObserver g_DialogFrameObserver = nullptr;

namespace dialog_in_window {

constexpr uint32_t kFramePauseMs = 15;

struct Modeless {
    bool up = false;
    DialogView view;
    DialogForm::FinishedFn finished = nullptr;
};
Modeless s_modeless;

bool IsGameWindowEvent(const WindowEvent& event)
{
    return event.windowId == 0 || g_WindowHandle == nullptr || event.windowId == GameWindow_Id(g_WindowHandle);
}

bool ModalEvent(const WindowEvent& event, void* user)
{
    auto* view = static_cast<DialogView*>(user);
    switch (event.kind) {
    case WindowEventKind::Quit:
        // The game ends once the dialog is down.
        view->Cancel();
        Runner_PostQuit();
        return false;
    case WindowEventKind::Close:
        view->Cancel();
        if (g_WindowHooks.proc != nullptr) g_WindowHooks.proc(event);
        return false;
    case WindowEventKind::Resized:
    case WindowEventKind::SizeChanged:
    case WindowEventKind::FocusGained:
    case WindowEventKind::FocusLost:
    case WindowEventKind::DeviceChange:
    case WindowEventKind::AudioDeviceChange:
        if (g_WindowHooks.proc != nullptr && IsGameWindowEvent(event)) g_WindowHooks.proc(event);
        view->Centre(Window_GetClientWidth(), Window_GetClientHeight());
        return true;
    default:
        // Keys, characters and the mouse are the dialog's alone.
        if (IsGameWindowEvent(event)) view->HandleEvent(event);
        return !view->Finished();
    }
}

// Draws the dialog into the target, whose drawing area is width x height,
// and puts the game's matrices, viewport, render states and targets back.
void DrawOver(const DialogView& view, bool dim, Texture* target, int32_t targetWidth, int32_t targetHeight)
{
    Graphics::Flush();
    float matrices[3][16];
    for (int32_t kind = 0; kind < 3; ++kind) Graphics::GetMatrix(kind, matrices[kind]);
    const int32_t* viewport = g_Frame.viewport;
    const int32_t savedViewport[4] = {viewport[0], viewport[1], viewport[2], viewport[3]};
    const float savedDepth = g_GR_Depth;
    RenderStateStackEntry savedStates;
    g_RenderStateManager.CaptureRequested(&savedStates);
    RenderTargets_Push();
    Graphics::SetRenderTarget(0, target);
    GR_SetViewport(0, 0, targetWidth, targetHeight);
    for (int32_t id = 0; id < RENDER_STATE_COUNT; ++id)
        g_RenderStateManager.SetRenderState(id, RenderState_Default(id));
    // Window pixels, y down, whatever size the frame is drawn at.
    const auto width = static_cast<float>(Window_GetClientWidth() > 0 ? Window_GetClientWidth() : 1);
    const auto height = static_cast<float>(Window_GetClientHeight() > 0 ? Window_GetClientHeight() : 1);
    float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float projection[16] = {};
    projection[0] = 2.0f / width;
    projection[5] = -2.0f / height;
    projection[10] = 1.0f;
    projection[12] = -1.0f;
    projection[13] = 1.0f;
    projection[15] = 1.0f;
    Graphics::SetMatrices(identity, identity, projection);
    g_GR_Depth = 0.0f;
    if (dim) {
        const uint32_t colour = g_DrawState.colour;
        const float alpha = GR_Draw_GetAlpha();
        GR_Draw_SetColour(0);
        GR_Draw_SetAlpha(0.4f);
        GR_Draw_Rectangle(0.0f, 0.0f, width, height, false);
        GR_Draw_SetAlpha(alpha);
        g_DrawState.colour = colour;
    }
    view.Draw();
    Graphics::Flush();
    RenderTargets_Pop();
    g_RenderStateManager.RestoreRequested(savedStates);
    g_GR_Depth = savedDepth;
    Graphics::SetMatrices(matrices[2], matrices[0], matrices[1]);
    GR_SetViewport(savedViewport[0], savedViewport[1], savedViewport[2], savedViewport[3]);
}

// What the window showed when the dialog opened. A game that names no
// modal dialog keeps no such picture: the frame target as it stands.
const Texture* Behind()
{
    if (const Texture* shown = FrameCopy_ShownPicture()) return shown;
    FrameTarget_Texture();  // the frame target takes what it stands for
    const Texture* frame = Graphics::GetFrameTarget();
    return frame != nullptr && frame->resources != nullptr && frame->resources->texture ? frame : nullptr;
}

bool OnDevice(const Texture* texture)
{
    return texture != nullptr && texture->resources != nullptr && texture->resources->texture;
}

// The dialog's own picture, of the size of the one behind it: made when
// the dialog opens, and again only when the window's size changes under it.
Texture* PictureLike(Texture* picture, const Texture* behind)
{
    if (OnDevice(picture) && picture->width == behind->width && picture->height == behind->height) return picture;
    Graphics::FreeTexture(picture);
    picture = Graphics::CreateFrameTarget(static_cast<int32_t>(behind->width), static_cast<int32_t>(behind->height));
    if (OnDevice(picture)) return picture;
    Graphics::FreeTexture(picture);
    return nullptr;
}

// The picture behind, darkened, with the dialog over it, put on the window.
// The game's own targets are not drawn on, so the frame it was drawing
// goes on as it was, and a second dialog has the same picture behind it.
Texture* PresentOver(const DialogView& view, Texture* picture)
{
    const Texture* behind = GR_D3D_Device != nullptr ? Behind() : nullptr;
    if (behind == nullptr) return picture;
    picture = PictureLike(picture, behind);
    if (picture == nullptr) return nullptr;
    Graphics::Flush();
    GR_D3D_Device->ResolveTexture(picture->resources->texture, behind->resources->texture);
    DrawOver(view, true, picture, static_cast<int32_t>(picture->width), static_cast<int32_t>(picture->height));
    const int32_t* viewport = g_Frame.viewport;
    const int32_t saved[4] = {viewport[0], viewport[1], viewport[2], viewport[3]};
    GR_D3D_PresentPicture(picture->resources->texture);
    // Presenting leaves the back buffer's viewport on the device.
    if (g_Frame.open != 0) GR_SetViewport(saved[0], saved[1], saved[2], saved[3]);
    return picture;
}

}  // namespace dialog_in_window

using namespace dialog_in_window;

void Dialog_DrawOverFrame(const DialogView& view, bool dim)
{
    if (GR_D3D_Device == nullptr) return;
    DrawOver(view, dim, Graphics::GetFrameTarget(), g_GraphicsDevice.screenWidth, g_GraphicsDevice.screenHeight);
}

class InWindowDialogForm final : public DialogForm {
public:
    DialogAnswer RunModal(const DialogRequest& request) override
    {
        DialogView view;
        view.Open(request);
        view.Centre(Window_GetClientWidth(), Window_GetClientHeight());
        Texture* picture = nullptr;
        while (!view.Finished()) {
            picture = PresentOver(view, picture);
            if (g_DialogFrameObserver != nullptr) g_DialogFrameObserver(view);
            if (g_WindowHandle == nullptr) view.Cancel();
            WindowEvents_Pump(ModalEvent, &view);
            if (!view.Finished()) KernelThread_SleepMs(kFramePauseMs);
        }
        Graphics::FreeTexture(picture);
        return view.Answer();
    }

    bool ShowModeless(const DialogRequest& request, DialogAnswer* answer, FinishedFn finished) override
    {
        (void)answer;
        s_modeless.view.Open(request);
        s_modeless.view.Centre(Window_GetClientWidth(), Window_GetClientHeight());
        s_modeless.finished = finished;
        s_modeless.up = true;
        return false;
    }
};

DialogForm* Dialog_InWindowForm()
{
    static InWindowDialogForm form;
    return &form;
}

bool Dialog_ModelessShown() { return s_modeless.up; }

bool Dialog_OfferEvent(const WindowEvent& event)
{
    if (!s_modeless.up) return false;
    if (event.kind == WindowEventKind::SizeChanged)
        s_modeless.view.Centre(Window_GetClientWidth(), Window_GetClientHeight());
    // Releases reach the game too: one it saw pressed must not stay down.
    const bool release = event.kind == WindowEventKind::KeyUp || event.kind == WindowEventKind::MouseUp;
    const bool taken = s_modeless.view.HandleEvent(event) && !release;
    if (s_modeless.view.Finished()) {
        s_modeless.up = false;
        const DialogAnswer answer = s_modeless.view.Answer();
        if (s_modeless.finished != nullptr) s_modeless.finished(answer);
    }
    return taken;
}

void Dialog_DrawModeless()
{
    if (s_modeless.up) Dialog_DrawOverFrame(s_modeless.view, false);
}

void Dialog_CloseModeless()
{
    s_modeless.up = false;
    s_modeless.finished = nullptr;
}
