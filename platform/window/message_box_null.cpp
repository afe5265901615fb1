/*
 * Records each request and replies from the script, without blocking.
 */
#include "platform/window/message_box_null.h"

int32_t NullMessageBoxForm::Show(const MessageBoxRequest& request)
{
    // The strings are copied, so a record outlives the caller's pointers.
    Shown record{request.title != nullptr ? request.title : "", request.text != nullptr ? request.text : "", {}, {},
                 request.error, request.warning};
    for (int32_t i = 0; i < request.buttonCount; ++i) {
        record.buttons.emplace_back(request.buttons[i].text);
        record.buttonIds.push_back(request.buttons[i].id);
    }
    shown.push_back(std::move(record));
    // The request is already recorded here, so a box without a scripted answer still appears in
    // shown.
    if (answers.empty()) return MESSAGE_BOX_UNAVAILABLE;
    const int32_t answer = answers.front();
    answers.pop_front();
    return answer;
}

bool NullMessageBoxForm::SetClipboardText(const char* text)
{
    clipboard.emplace_back(text != nullptr ? text : "");
    return true;
}
