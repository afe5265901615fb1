// The dialogs game code asks for: modal ones answer at once (the game waits
// meanwhile), asynchronous ones queue a request in the request list and are
// shown one at a time, oldest first; each is answered as an asynchronous
// dialog event (Other 63) whose map holds the answer. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "runner/collections/async_queue.h"
#include "runner/dialog/dialog.h"

// The asynchronous dialog event's sub-type.
constexpr int32_t DIALOG_EVENT_SUBTYPE = 63;

// A text query; false when cancelled, else the answer goes into result.
// The default is cut to 8193 bytes.
bool InputQuery_ShowModal(const char* caption, const char* prompt, const char* defaultText, std::string* result);
// A yes/no question; true for Yes.
bool InputQuery_ShowQuestion(const char* caption, const char* prompt);
// A message; returns once it is dismissed.
void InputQuery_ShowMessage(const char* caption, const char* text);

// Each queues its dialog and answers the request id of its event.
int32_t InputQuery_ShowAsync(const char* caption, const char* prompt, const char* defaultText);
int32_t InputQuery_QuestionAsync(const char* caption, const char* prompt);
int32_t InputQuery_MessageAsync(const char* caption, const char* text);
int32_t InputQuery_LoginAsync(const char* user, const char* password);

// A queued dialog: its texts (copied), and its answer once given.
struct DIALOG_REQ_CONTEXT : HTTP_REQ_CONTEXT {
    DIALOG_REQ_CONTEXT(DialogKind dialogKind, const char* captionText, const char* promptText, const char* defaultText);

    DialogKind kind;
    std::string caption;  // a login's default user name
    std::string prompt;   // a login's default password
    std::string text;     // a query's default text
    bool shown = false;
    // The answer: the text the event reports, and a login's two parts.
    std::string result;
    std::string user;
    std::string password;
};

// Queued dialogs not yet answered and delivered.
int32_t InputQuery_PendingCount();
// Drops the queue (its requests belong to the request list).
void InputQuery_Reset();
