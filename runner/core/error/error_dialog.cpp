/*
 * Turns an error text into a modal dialog and the user's answer into a decision on ending the
 * game. Error_ShowDialog lays out the text, publishes it in g_ErrorForm, offers it to the debugger
 * hook and, if that declines, runs the dialog loop, which reads the record again on each round.
 * The laid-out buffer belongs to Error_ShowDialog; the record borrows it and is cleared before the
 * buffer is freed.
 */
#include "runner/core/error/error_dialog.h"

#include <cstring>

#include "platform/kernel/clock.h"
#include "platform/kernel/process.h"
#include "platform/window/message_box.h"
#include "runner/core/error/error_settings.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/run_flags.h"

ErrorFormRecord g_ErrorForm = {nullptr, false};

void ErrorForm_Init() { g_ErrorForm = ErrorFormRecord{nullptr, false}; }

namespace {

constexpr const char kUnderline[] = "___________________________________________";
constexpr int32_t MESSAGE_BOX_OK = 1;

// Appends to a fixed-size buffer, cutting what does not fit.
struct BoundedText {
    char* data;
    size_t capacity;  // with the terminator
    size_t length = 0;

    void Append(const char* text, size_t count)
    {
        // One byte stays reserved for the terminator: with capacity 256 and length 250, at most 5
        // more characters go in.
        if (length + 1 >= capacity) return;
        if (count > capacity - 1 - length) count = capacity - 1 - length;
        std::memcpy(data + length, text, count);
        length += count;
        data[length] = '\0';
    }
    void Append(const char* text) { Append(text, std::strlen(text)); }
};

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// Buttons left to right as the dialog places them.
int32_t ShowOnce(const char* text, bool allowIgnore)
{
    MessageBoxButton buttons[4];
    int32_t count = 0;
    buttons[count++] = {ERROR_DIALOG_ABORT, "Abort"};
    // Without Ignore three of the four slots are filled, and count tells the box so.
    if (allowIgnore) buttons[count++] = {ERROR_DIALOG_IGNORE, "Ignore"};
    buttons[count++] = {ERROR_DIALOG_COPY, "Copy"};
    buttons[count++] = {ERROR_DIALOG_CLEAR, "Clear"};
    const MessageBoxRequest request{"Code Error", text, buttons, count, true};
    return MessageBox_Form()->Show(request);
}

void PauseAndPumpMessages()
{
    for (int i = 0; i < 2; ++i) {
        Clock_SleepUS(100000);
        if (g_ErrorShellHooks.processMessages != nullptr) g_ErrorShellHooks.processMessages();
    }
}

// Runs until Abort or Ignore: Copy and Clear keep the dialog up, and so does
// closing the box, which the dialog does not offer.
bool RunDialog()
{
    if (g_ErrorSettings.breakOnError) Process_BreakIntoDebugger();
    PauseAndPumpMessages();
    const char* shown = g_ErrorForm.text;
    for (;;) {
        switch (ShowOnce(shown, g_ErrorForm.allowIgnore)) {
        case ERROR_DIALOG_ABORT:
        // The default branch would ask again without end where no box can be shown.
        case MESSAGE_BOX_UNAVAILABLE: return true;
        case ERROR_DIALOG_IGNORE: return false;
        case ERROR_DIALOG_COPY:
            if (g_ErrorForm.text != nullptr) MessageBox_Form()->SetClipboardText(g_ErrorForm.text);
            break;
        case ERROR_DIALOG_CLEAR:
            // Just the record lets go here; Error_ShowDialog still holds the buffer and frees it.
            // With the text null, a later Copy leaves the clipboard alone.
            g_ErrorForm.text = nullptr;
            shown = " ";
            break;
        default: break;
        }
    }
}

}  // namespace

char* ErrorDialog_LayoutText(const char* text)
{
    if (text == nullptr) text = "";
    // A text of 100 characters gets 456 bytes. A line break at most doubles and the heading takes
    // 47 characters, so a text without tabs fits whole; a tab grows sevenfold, and BoundedText
    // cuts a text that has too many.
    const size_t size = 2 * std::strlen(text) + 256;
    BoundedText out{static_cast<char*>(MM_Alloc(size)), size};
    out.data[0] = '\0';
    out.Append("\r\n");
    out.Append(kUnderline);
    out.Append("\r\n");
    const char* lineStart = text;
    for (const char* p = text; *p != '\0'; ++p) {
        if (IsLineEnd(*p)) {
            out.Append(lineStart, static_cast<size_t>(p - lineStart));
            out.Append("\r\n");
            // Two adjacent line ends make one break, so three LFs in a row give two CR LF pairs.
            // Reading p[1] stays in range because the terminator is there at the latest.
            if (IsLineEnd(p[1])) ++p;
            lineStart = p + 1;
        } else if (*p == '\t') {
            out.Append(lineStart, static_cast<size_t>(p - lineStart));
            out.Append("       ");
            lineStart = p + 1;
        }
    }
    out.Append(lineStart);
    return out.data;
}

bool Error_ShowDialog(const char* text, bool allowIgnore)
{
    char* laidOut = ErrorDialog_LayoutText(text);
    g_ErrorForm.text = laidOut;
    g_ErrorForm.allowIgnore = allowIgnore;
    // A connected debugger shows the error itself: the answer is then "go on".
    const bool taken = g_ErrorShellHooks.handToDebugger != nullptr && g_ErrorShellHooks.handToDebugger(laidOut);
    const bool abort = !taken && RunDialog();
    g_ErrorForm.text = nullptr;
    MM_Free(laidOut);
    return abort;
}

int32_t Win_ShowMessage(const char* text)
{
    const MessageBoxButton ok{MESSAGE_BOX_OK, "OK"};
    const MessageBoxRequest request{g_WindowCaption, text, &ok, 1, false};
    const int32_t answer = MessageBox_Form()->Show(request);
    // Every answer other than "unavailable" comes back as 1, whatever its id.
    return answer == MESSAGE_BOX_UNAVAILABLE ? 0 : MESSAGE_BOX_OK;
}
