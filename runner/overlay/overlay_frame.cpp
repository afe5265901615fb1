// The overlay's drawing at the frame's end: the windows, the menu bar, the
// render, then the displays drawn outside the interface.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <imgui.h>

#include "runner/debug/debug_overlay.h"
#include "runner/gamedata/game_data.h"
#include "runner/gfx/debug2d/debug_2d.h"
#include "runner/overlay/debug_views.h"
#include "runner/overlay/overlay.h"
#include "runner/overlay/overlay_windows.h"

namespace {

// The runner's version as the menu bar shows it.
constexpr int32_t kVersion[4] = {1, 0, 0, 0};
// All zero until Overlay_SetGameVersion fills it; Overlay_GameTitle prints the four numbers in the
// order they are stored.
int32_t s_gameVersion[4] = {};

void ScaleMenu()
{
    struct Choice {
        const char* label;
        float scale;
    };
    static constexpr Choice kChoices[] = {{"x0.5", 0.5f}, {"x1", 1.0f}, {"x2", 2.0f}, {"x3", 3.0f}, {"x4", 4.0f}};
    if (!ImGui::BeginMenu("Scale")) return;
    for (const Choice& choice : kChoices) {
        // Read again for each row, so a choice picked on this pass already decides the check marks
        // of the rows after it.
        const float scale = DebugOverlay_GetScale();
        // Any scale at or under 0.5 counts as the first choice, while the others need an exact
        // match: 0.25 checks x0.5, and 1.5 checks nothing.
        const bool checked = choice.scale == 0.5f ? scale <= 0.5f : scale == choice.scale;
        if (ImGui::MenuItem(choice.label, nullptr, checked)) DebugOverlay_SetScale(choice.scale);
    }
    ImGui::EndMenu();
}

void AlphaMenu()
{
    if (!ImGui::BeginMenu("Alpha")) return;
    const float alpha = DebugOverlay_GetOpacity();
    // The lowest row also stands for every opacity under it: 0.3 checks 0.5, while 0.9 leaves all
    // three rows unchecked.
    if (ImGui::MenuItem("0.5", nullptr, alpha <= 0.5f)) DebugOverlay_SetOpacity(0.5f);
    if (ImGui::MenuItem("0.8", nullptr, alpha == 0.8f)) DebugOverlay_SetOpacity(0.8f);
    if (ImGui::MenuItem("1.0", nullptr, alpha == 1.0f)) DebugOverlay_SetOpacity(1.0f);
    ImGui::EndMenu();
}

void MenuBar()
{
    // A bar or menu whose Begin returns false must not get its End call, hence the early return
    // here and the End calls inside the branches below.
    if (!ImGui::BeginMainMenuBar()) return;
    if (ImGui::BeginMenu("Debug")) {
        // Each item flips the window's own open field through the pointer, so Overlay_Draw, which
        // draws the windows after the bar, acts on a click in the same frame.
        for (QWDebugWindowBase* window = OverlayWindows_First(); window != nullptr; window = window->next)
            ImGui::MenuItem(window->name.c_str(), nullptr, &window->open);
        ImGui::EndMenu();
    }
    if (ImGui::BeginMenu("Views")) {
        for (DBGView* view = DebugView_First(); view != nullptr; view = view->nextView)
            ImGui::MenuItem(view->name.c_str(), nullptr, &view->visible);
        ImGui::EndMenu();
    }
    if (ImGui::BeginMenu("System")) {
        ScaleMenu();
        AlphaMenu();
        ImGui::EndMenu();
    }
    ImGui::SameLine(ImGui::GetWindowWidth() - 400.0f);
    ImGui::Text("Quillwork v%d.%d.%d.%d", kVersion[0], kVersion[1], kVersion[2], kVersion[3]);
    char game[320];
    Overlay_GameTitle(game, sizeof game);
    if (game[0] != '\0') {
        // Zero spacing joins the title to the version text; the separating " - " is part of the
        // title itself.
        ImGui::SameLine(0.0f, 0.0f);
        ImGui::TextUnformatted(game);
    }
    ImGui::EndMainMenuBar();
}

}  // namespace

void Overlay_SetGameVersion(int32_t major, int32_t minor, int32_t revision, int32_t build)
{
    s_gameVersion[0] = major;
    s_gameVersion[1] = minor;
    s_gameVersion[2] = revision;
    s_gameVersion[3] = build;
}

void Overlay_GameTitle(char* out, size_t size)
{
    if (size == 0) return;
    out[0] = '\0';
    // Without a header offset the title stays empty, and the menu bar then leaves it out.
    if (g_GameHeader.headerOffset == 0) return;
    // snprintf cuts a title that does not fit and still terminates it, so a long game name cannot
    // run past size.
    std::snprintf(out, size, " - v%d.%d.%d.%d %s", s_gameVersion[0], s_gameVersion[1], s_gameVersion[2],
                  s_gameVersion[3], g_GameHeader.name != nullptr ? g_GameHeader.name : "");
}

void Overlay_Draw()
{
    if (Overlay_Initialised() && (DebugOverlay_GetFlags() & OVERLAY_FLAG_OPEN) != 0) {
        const float scale = DebugOverlay_GetScale();
        ImGui::GetIO().DisplayFramebufferScale = ImVec2(scale, scale);
        // This pass comes before the menu bar and the WriteOpenFlag pass after the last window, so
        // that a menu click or a close button changes open between the two.
        for (QWDebugWindowBase* window = OverlayWindows_First(); window != nullptr; window = window->next)
            window->ReadOpenFlag();
        MenuBar();
        for (QWDebugWindowBase* window = OverlayWindows_First(); window != nullptr; window = window->next) {
            if (!window->open) continue;
            window->PrepareWindow();
            window->DrawContent();
            window->AfterDraw();
        }
        // Render ends the library's frame; the draw data fetched on the next line is valid only
        // after it.
        ImGui::Render();
        DebugOverlay_RenderDrawData(ImGui::GetDrawData());
        Overlay_EndFrameBegun();
        for (QWDebugWindowBase* window = OverlayWindows_First(); window != nullptr; window = window->next)
            window->WriteOpenFlag();
    }
    // Outside the block above: the two group displays depend on their own flags and function
    // pointers, and are drawn even while the overlay is closed.
    const uint32_t flags = DebugOverlay_GetFlags();
    const bool syncGroups = (flags & OVERLAY_FLAG_SYNC_GROUPS) != 0 && g_Debug2DDisplays.syncGroups != nullptr;
    const bool textureGroups =
        (flags & OVERLAY_FLAG_TEXTURE_GROUPS) != 0 && g_Debug2DDisplays.textureGroups != nullptr;
    if (!syncGroups && !textureGroups) return;
    DebugOverlay_Begin2D();
    if (syncGroups) g_Debug2DDisplays.syncGroups();
    if (textureGroups) g_Debug2DDisplays.textureGroups();
    DebugOverlay_End2D();
}
