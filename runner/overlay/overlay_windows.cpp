// The windows' common part and their list.
#include "runner/overlay/overlay_windows.h"

#include <imgui.h>
#include <memory>

#include "runner/debug/debug_overlay.h"

namespace {

std::vector<std::unique_ptr<QWDebugWindowBase>> s_windows;

}  // namespace

// Masking out OVERLAY_FLAG_OPEN keeps that flag alone from opening a window whose bit includes it.
void QWDebugWindowBase::ReadOpenFlag() { open = (DebugOverlay_GetFlags() & bit & ~OVERLAY_FLAG_OPEN) != 0; }

void QWDebugWindowBase::PrepareWindow()
{
    // The stored state is applied every frame, so a user's collapse lasts only because
    // RecordCollapsed writes it back.
    ImGui::SetNextWindowCollapsed((bit & DebugOverlay_GetCollapsed() & ~OVERLAY_FLAG_OPEN) != 0, ImGuiCond_Always);
    ImGui::SetNextWindowBgAlpha(DebugOverlay_GetOpacity());
}

void QWDebugWindowBase::RecordCollapsed()
{
    const uint32_t collapsed = DebugOverlay_GetCollapsed();
    DebugOverlay_SetCollapsed(ImGui::IsWindowCollapsed() ? collapsed | bit : collapsed & ~bit);
}

void QWDebugWindowBase::WriteOpenFlag()
{
    const uint32_t flags = DebugOverlay_GetFlags();
    // Opening sets the whole bit; closing leaves OVERLAY_FLAG_OPEN as it was.
    DebugOverlay_SetFlags(open ? flags | bit : flags & ~(bit & ~OVERLAY_FLAG_OPEN));
}

void ScrollingBuffer::AddPoint(float x, float y)
{
    if (Count() < maxSize) {
        xy.push_back(x);
        xy.push_back(y);
        return;
    }
    // Once full, offset marks the oldest point: at 1999 of 2000 this overwrites floats 3998 and
    // 3999, then offset wraps to 0.
    xy[static_cast<size_t>(offset) * 2] = x;
    xy[static_cast<size_t>(offset) * 2 + 1] = y;
    offset = (offset + 1) % maxSize;
}

void OverlayWindows_Create()
{
    // Destroys the old windows, so pointers to them taken earlier dangle.
    s_windows.clear();
    for (QWDebugWindowBase* window :
         {OverlayWindows_MakeFps(), OverlayWindows_MakeLog(), OverlayWindows_MakeAudio(), OverlayWindows_MakeMemory(),
          OverlayWindows_MakeTexture(), OverlayWindows_MakeDebugView()}) {
        // Linked before the append, while back() is still the previous window.
        if (!s_windows.empty()) s_windows.back()->next = window;
        s_windows.emplace_back(window);
    }
}

QWDebugWindowBase* OverlayWindows_First() { return s_windows.empty() ? nullptr : s_windows.front().get(); }

QWDebugWindowBase* OverlayWindows_Find(uint32_t bit)
{
    // The whole word must match; a shared bit is not enough.
    for (const auto& window : s_windows)
        if (window->bit == bit) return window.get();
    return nullptr;
}
