// Modal message boxes and the clipboard text they copy to.
//
// Callers build a request and go through the current form: the SDL form on a
// desktop, the null form in tests. Boxes have no owner window.
#pragma once

#include <cstdint>

struct MessageBoxButton {
    int32_t id;
    const char* text;
};

struct MessageBoxRequest {
    const char* title;
    const char* text;
    const MessageBoxButton* buttons;  // left to right
    int32_t buttonCount;
    bool error;  // an error box, else an information box
    bool warning = false;  // a warning box (with error false)
};

// Answers of Show besides a button id.
constexpr int32_t MESSAGE_BOX_CLOSED = -1;       // closed without pressing a button
constexpr int32_t MESSAGE_BOX_UNAVAILABLE = -2;  // nothing to show it on

class MessageBoxForm {
public:
    virtual ~MessageBoxForm() = default;
    // Blocks until the box is dismissed; the id of the button pressed.
    virtual int32_t Show(const MessageBoxRequest& request) = 0;
    // Puts plain text on the system clipboard; false when that failed.
    virtual bool SetClipboardText(const char* text) = 0;
};

// The form in use; the SDL form until another is set.
MessageBoxForm* MessageBox_Form();
// Null puts the SDL form back.
void MessageBox_SetForm(MessageBoxForm* form);
MessageBoxForm* MessageBox_SdlForm();
