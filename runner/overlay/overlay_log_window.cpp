// The Log window: the console's output with a command line under it, and
// the completion popup.
#include <cstring>
#include <imgui.h>

#include "runner/debug/debug_overlay.h"
#include "runner/overlay/overlay.h"
#include "runner/overlay/overlay_console.h"
#include "runner/overlay/overlay_windows.h"

namespace {

// Completion spans several frames: Callback fills candidates and opens the popup, Enter or a click
// stores an index in chosen, and a later Callback swaps the word for that candidate and closes the
// popup. Only the callback edits the text while the field is active, because the library then
// works on its own copy of it.
struct QWLogWindow final : QWDebugWindowBase {
    QWLogWindow() : QWDebugWindowBase("Log", OVERLAY_FLAG_LOG) {}
    void DrawContent() override;
    void DrawPopup();
    static int Callback(ImGuiInputTextCallbackData* data);
    void UpdateCompletion(ImGuiInputTextCallbackData* data);

    bool scrollToBottom = true;
    bool reclaimFocus = true;
    char input[1024] = {};
    bool scrollToSelection = false;
    bool popupOpen = false;
    // An index into candidates waiting to be inserted, or -1 for none; selected is merely the
    // highlighted row.
    int32_t chosen = -1;
    int32_t selected = -1;
    int32_t lastCompleted = -1;
    // Pointers only: the strings belong to whoever supplied them and have to outlive their stay in
    // this list.
    std::vector<const char*> candidates;
    ConsoleHistory history;
    bool focused = false;
    ImVec2 popupPos, popupSize;
};

// The word before the cursor, with the space it stopped on.
int32_t WordStart(const ImGuiInputTextCallbackData* data)
{
    // With "go ab" and the cursor at 5, the walk stops on the space at 2. Without a separator it
    // ends at 0, and a cursor at 0 gives an empty word.
    int32_t start = data->CursorPos;
    while (start > 0) {
        --start;
        const char c = data->Buf[start];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') break;
    }
    return start;
}

void QWLogWindow::UpdateCompletion(ImGuiInputTextCallbackData* data)
{
    const int32_t start = WordStart(data);
    const int32_t length = data->CursorPos - start;
    if (!DebugOverlay_CompletionWanted(length, &lastCompleted)) return;
    const std::string word(data->Buf + start, static_cast<size_t>(length));
    DebugOverlay_CollectCandidates(&candidates, word.c_str());
    if (candidates.empty()) return;
    popupOpen = true;
    selected = 0;
    // Taken up by the next DrawContent, since this runs from inside InputText, after that frame's
    // focus check.
    reclaimFocus = true;
}

int QWLogWindow::Callback(ImGuiInputTextCallbackData* data)
{
    // UserData is the this pointer that DrawContent passes to InputText.
    auto* window = static_cast<QWLogWindow*>(data->UserData);
    switch (data->EventFlag) {
        case ImGuiInputTextFlags_CallbackCompletion: window->UpdateCompletion(data); break;
        case ImGuiInputTextFlags_CallbackAlways:
            if (!window->popupOpen) break;
            // Popup open and nothing chosen yet: completion is tried again each frame, so the list
            // can follow the typing.
            if (window->chosen == -1) {
                window->UpdateCompletion(data);
                break;
            }
            // The list may have been collected again, and be shorter, since the index was stored;
            // an index past its end inserts nothing but still closes the popup.
            if (window->chosen < static_cast<int32_t>(window->candidates.size())) {
                const int32_t start = WordStart(data);
                data->DeleteChars(start, data->CursorPos - start);
                data->InsertChars(start, window->candidates[static_cast<size_t>(window->chosen)]);
            }
            window->popupOpen = false;
            window->chosen = window->selected = -1;
            break;
        case ImGuiInputTextFlags_CallbackHistory: {
            const bool up = data->EventKey == ImGuiKey_UpArrow;
            if (window->popupOpen) {
                const int32_t count = static_cast<int32_t>(window->candidates.size());
                // Wraps at both ends. With three candidates, up from row 0 gives -1 % 3 = -1, then
                // 2; the added count is needed because C++ keeps the sign in a remainder.
                if (count > 0) window->selected = ((window->selected + (up ? -1 : 1)) % count + count) % count;
                window->scrollToSelection = true;
                break;
            }
            // With the popup closed the arrows walk the history instead; a null step leaves the
            // typed line alone.
            if (const std::string* line = window->history.Step(up)) {
                data->DeleteChars(0, data->BufTextLen);
                data->InsertChars(0, line->c_str());
            }
            break;
        }
        default: break;
    }
    return 0;
}

void QWLogWindow::DrawContent()
{
    ImGui::SetNextWindowSize(ImVec2(500, 400), ImGuiCond_FirstUseEver);
    if (!ImGui::Begin("console", &open)) {
        RecordCollapsed();
        // End is due even when Begin returns false, unlike the menu and table calls.
        ImGui::End();
        return;
    }
    {
        // Other threads append to this buffer and may reallocate it, so the lock is held while its
        // text is read. The scope ends before the Clear button, because Overlay_ClearLog takes the
        // same non-recursive mutex.
        std::lock_guard lock(Overlay_LogMutex());
        // Height kept free under the scrolling text for the separator and the command line; the
        // negative child height means all but this much.
        const float footer = ImGui::GetStyle().ItemSpacing.y + ImGui::GetFrameHeightWithSpacing();
        ImGui::BeginChild("scrolling", ImVec2(0, -footer));
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 1));
        ImGuiTextBuffer& text = Overlay_LogText();
        ImGui::TextUnformatted(text.begin(), text.end());
        if (scrollToBottom) ImGui::SetScrollHereY(1.0f);
        ImGui::PopStyleVar();
        ImGui::EndChild();
    }
    ImGui::Separator();
    if (ImGui::IsWindowAppearing() || reclaimFocus) {
        // Applies to the next widget submitted, which is the input field.
        ImGui::SetKeyboardFocusHere();
        reclaimFocus = false;
    }
    // A negative width leaves that much room at the right edge for the two buttons: 96 pixels at a
    // spacing of 8.
    ImGui::PushItemWidth(-12.0f * ImGui::GetStyle().ItemSpacing.x);
    ImGuiInputTextFlags flags = ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_CallbackCompletion |
                                ImGuiInputTextFlags_CallbackHistory | ImGuiInputTextFlags_CallbackAlways;
    if (popupOpen) flags |= ImGuiInputTextFlags_AlwaysOverwrite;
    if (ImGui::InputText("##Console", input, sizeof input, flags, Callback, this)) {
        if (!popupOpen) {
            scrollToBottom = true;
            DebugOverlay_EnterLine(&history, input);
            input[0] = '\0';
            reclaimFocus = true;
            popupOpen = false;
            selected = -1;
        } else {
            // Enter with the popup open picks the highlighted row instead of running the line.
            chosen = selected;
        }
    }
    // Taken right after InputText, while it is still the last item; the popup hangs from the
    // field's lower left corner.
    popupPos = ImVec2(ImGui::GetItemRectMin().x, ImGui::GetItemRectMax().y);
    popupSize = ImVec2(ImGui::GetItemRectSize().x - 60.0f, 4.0f * ImGui::GetFrameHeightWithSpacing());
    // Enter or a click takes the focus from the field, and its callback runs only while it is
    // active, so the focus goes back to it for the insertion.
    if (chosen != -1) ImGui::SetKeyboardFocusHere(-1);
    // An active field handles Escape itself, so this reset of popup and line waits until no item
    // is active.
    if (ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows) && !ImGui::IsAnyItemActive() &&
        !ImGui::IsMouseClicked(0) && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), true)) {
        popupOpen = false;
        chosen = selected = -1;
        input[0] = '\0';
        ImGui::SetKeyboardFocusHere(-1);
    }
    ImGui::PopItemWidth();
    ImGui::SameLine();
    if (ImGui::Button("Clear")) Overlay_ClearLog();
    ImGui::SameLine();
    if (ImGui::Button("Copy")) ImGui::LogToClipboard(-1);
    RecordCollapsed();
    focused = ImGui::IsWindowFocused(ImGuiFocusedFlags_RootWindow);
    ImGui::End();
    // Drawn after End so that it becomes a window of its own, not part of the console's content.
    if (popupOpen) DrawPopup();
}

void QWLogWindow::DrawPopup()
{
    // Has to be set before Begin, which takes the rounding over, and is popped after End.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::SetNextWindowPos(popupPos);
    ImGui::SetNextWindowSize(popupSize);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_HorizontalScrollbar |
                                   ImGuiWindowFlags_NoNavInputs | ImGuiWindowFlags_NoNavFocus;
    ImGui::Begin("input_popup", nullptr, flags);
    ImGui::PushAllowKeyboardFocus(false);
    for (int32_t i = 0; i < static_cast<int32_t>(candidates.size()); ++i) {
        const bool isSelected = i == selected;
        if (isSelected) ImGui::PushStyleColor(ImGuiCol_Border, ImVec4(1, 0, 0, 1));
        // Only recorded here; the text changes later, when the field is active again and Callback
        // runs.
        if (ImGui::Selectable(candidates[static_cast<size_t>(i)], isSelected)) chosen = i;
        if (isSelected) {
            ImGui::PopStyleColor();
            if (scrollToSelection) {
                ImGui::SetScrollHereY(0.5f);
                scrollToSelection = false;
            }
        }
    }
    ImGui::PopAllowKeyboardFocus();
    const bool popupFocused = ImGui::IsWindowFocused();
    ImGui::End();
    ImGui::PopStyleVar();
    // Closes once the focus is in neither window. The popup's own focus has to count, or a click
    // on a row would close it before the choice is used.
    if (!focused && !popupFocused) popupOpen = false;
}

}  // namespace

QWDebugWindowBase* OverlayWindows_MakeLog() { return new QWLogWindow(); }
