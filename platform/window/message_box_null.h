// The null form of the message box: shows nothing, keeps what it was asked to
// show and answers from a script of button ids.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/window/message_box.h"

class NullMessageBoxForm final : public MessageBoxForm {
public:
    struct Shown {
        std::string title;
        std::string text;
        std::vector<std::string> buttons;
        std::vector<int32_t> buttonIds;
        bool error;
        bool warning;
    };

    int32_t Show(const MessageBoxRequest& request) override;
    bool SetClipboardText(const char* text) override;

    // Answers in order; when they run out, MESSAGE_BOX_UNAVAILABLE.
    std::deque<int32_t> answers;
    std::vector<Shown> shown;
    std::vector<std::string> clipboard;
};

// Makes the null form current for the life of a scope.
class NullMessageBoxScope {
public:
    NullMessageBoxScope() : m_saved(MessageBox_Form()) { MessageBox_SetForm(&form); }
    ~NullMessageBoxScope() { MessageBox_SetForm(m_saved); }
    NullMessageBoxScope(const NullMessageBoxScope&) = delete;
    NullMessageBoxScope& operator=(const NullMessageBoxScope&) = delete;

    NullMessageBoxForm form;

private:
    MessageBoxForm* m_saved;
};
