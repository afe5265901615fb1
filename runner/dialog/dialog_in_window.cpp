// The in-window form: a modal dialog runs a loop of its own that keeps the
// window's events flowing and presents the game's last frame with the
// dialog over it; an asynchronous one stays up over the running game.
#include "runner/dialog/dialog_in_window.h"

#include "platform/kernel/threads.h"
#include "platform/window/game_window.h"
#include "platform/window/window_events.h"
#include "runner/dialog/dialog.h"
#include "runner/dialog/dialog_view.h"
#include "runner/draw/shape/shapes.h"
#include "runner/gfx/batcher/batcher.h"
#include "runner/gfx/draw_state.h"
#include "runner/gfx/gfx_builtins_internal.h"
#include "runner/gfx/gr_device.h"
#include "runner/gfx/gr_frame.h"
#include "runner/gfx/gr_present.h"
#include "runner/gfx/matrices.h"
#include "runner/gfx/render_targets.h"
#include "runner/gfx/state/render_state_manager.h"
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

void Present()
{
    if (GR_D3D_Device == nullptr) return;
    const int32_t* viewport = g_Frame.viewport;
    const int32_t saved[4] = {viewport[0], viewport[1], viewport[2], viewport[3]};
    GR_D3D_Present();
    // Presenting leaves the back buffer's viewport on the device.
    if (g_Frame.open != 0) GR_SetViewport(saved[0], saved[1], saved[2], saved[3]);
}

}  // namespace dialog_in_window

using namespace dialog_in_window;

void Dialog_DrawOverFrame(const DialogView& view, bool dim)
{
    if (GR_D3D_Device == nullptr) return;
    Graphics::Flush();
    float matrices[3][16];
    for (int32_t kind = 0; kind < 3; ++kind) Graphics::GetMatrix(kind, matrices[kind]);
    const int32_t* viewport = g_Frame.viewport;
    const int32_t savedViewport[4] = {viewport[0], viewport[1], viewport[2], viewport[3]};
    const float savedDepth = g_GR_Depth;
    RenderStateStackEntry savedStates;
    g_RenderStateManager.CaptureRequested(&savedStates);
    RenderTargets_Push();
    FrameTarget_Bind();
    GR_SetViewport(0, 0, g_GraphicsDevice.screenWidth, g_GraphicsDevice.screenHeight);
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

class InWindowDialogForm final : public DialogForm {
public:
    DialogAnswer RunModal(const DialogRequest& request) override
    {
        DialogView view;
        view.Open(request);
        view.Centre(Window_GetClientWidth(), Window_GetClientHeight());
        bool first = true;
        while (!view.Finished()) {
            Dialog_DrawOverFrame(view, first);
            first = false;
            if (g_DialogFrameObserver != nullptr) g_DialogFrameObserver(view);
            Present();
            if (g_WindowHandle == nullptr) view.Cancel();
            WindowEvents_Pump(ModalEvent, &view);
            if (!view.Finished()) KernelThread_SleepMs(kFramePauseMs);
        }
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
