/*
 * Runs the game's message, question, text and login dialogs, either blocking until answered or
 * queued. A queued request is linked into the shared request list and also held in s_pending,
 * whose front is shown modelessly. Its answer goes through Complete into the listed request; the
 * request list then calls Process, which builds the event map, drops the request from s_pending
 * and shows the next. The list owns the requests and s_pending merely points at them, so a request
 * must leave it before it is freed.
 */
#include "runner/dialog/input_query.h"

#include <algorithm>
#include <deque>

#include "runner/collections/ds_entry_points.h"
#include "runner/core/console.h"
#include "runner/debug/debugger_link.h"
#include "runner/dialog/dialog_text.h"

namespace input_query {

// While a modal dialog blocks the main thread a connected debugger is served
// from its own thread.
class DebuggerServedScope {
public:
    DebuggerServedScope() { DebuggerThread_Start(); }
    ~DebuggerServedScope() { DebuggerThread_Stop(); }
    DebuggerServedScope(const DebuggerServedScope&) = delete;
    DebuggerServedScope& operator=(const DebuggerServedScope&) = delete;
};

// Oldest first; the front is the one on screen.
std::deque<DIALOG_REQ_CONTEXT*> s_pending;

// std::string cannot be built from a null pointer, so null texts become empty.
const char* OrEmpty(const char* text) { return text != nullptr ? text : ""; }

// The pointers in the returned value point into request's strings, so request must outlive their
// use and its texts must not change meanwhile.
DialogRequest RequestOf(const DIALOG_REQ_CONTEXT& request)
{
    DialogRequest shown;
    shown.kind = request.kind;
    // A login request carries the user name in caption and the password in prompt, so they are
    // mapped to the text and password fields here and the prompt is left at its default.
    if (request.kind == DIALOG_LOGIN) {
        shown.caption = "Login";
        shown.text = request.caption.c_str();
        shown.password = request.prompt.c_str();
    } else {
        shown.caption = request.caption.c_str();
        shown.prompt = request.prompt.c_str();
        shown.text = request.text.c_str();
    }
    return shown;
}

// The answer recorded in the listed request, now complete: the next walk
// over the request list delivers it.
void Complete(int32_t id, const DialogAnswer& answer)
{
    // The lock covers the search and the writes, so code holding the same mutex cannot see half an
    // answer.
    MutexLock lock(AsyncRequest_Mutex());
    HTTP_REQ_CONTEXT* listed = AsyncRequest_Head();
    while (listed != nullptr && listed->id != id) listed = listed->next;
    if (listed == nullptr) return;
    auto* request = static_cast<DIALOG_REQ_CONTEXT*>(listed);
    int32_t status = answer.confirmed ? 1 : 0;
    switch (request->kind) {
    case DIALOG_TEXT_QUERY: request->result = answer.confirmed ? answer.text : std::string(); break;
    case DIALOG_QUESTION:
        request->result = answer.confirmed ? "1" : "";
        g_DebugConsole->Output(answer.confirmed ? "Finished dialog - IDOK\n" : "Finished dialog - IDCANCEL\n");
        break;
    case DIALOG_MESSAGE: request->result = "OK"; break;
    case DIALOG_LOGIN:
        if (answer.confirmed) {
            request->user = answer.text;
            request->password = answer.password;
            request->result = Dialog_JoinLogin(answer.text, answer.password);
        }
        // Replaces the plain 1 or 0 used by the other kinds. A cancelled login leaves user,
        // password and result empty.
        status = Dialog_LoginStatus(answer.confirmed, answer.text);
        break;
    }
    // Counts the terminating null: "OK" gives 3 and a cancelled query gives 1.
    const auto length = static_cast<int32_t>(request->result.size()) + 1;
    request->dataLength = length;
    request->contentLength = length;
    request->status = status;
    request->state = ASYNC_STATE_COMPLETED;
}

void ShowNext();

// The callback carries no id, so it relies on the front of s_pending being the dialog on screen.
// The request stays queued until Process or Cleanup removes it.
void ModelessFinished(const DialogAnswer& answer)
{
    if (s_pending.empty()) return;
    Complete(s_pending.front()->id, answer);
}

void ShowNext()
{
    // A front already shown may be answered but not yet delivered; it still holds back the ones
    // behind it.
    if (s_pending.empty() || s_pending.front()->shown) return;
    DIALOG_REQ_CONTEXT* request = s_pending.front();
    // Marked before the call, so a nested ShowNext would not open the same dialog twice.
    request->shown = true;
    DialogAnswer answer;
    // A true return means the answer is already in hand; otherwise it arrives later through
    // ModelessFinished.
    if (Dialog_Form()->ShowModeless(RequestOf(*request), &answer, ModelessFinished)) Complete(request->id, answer);
}

void Forget(DIALOG_REQ_CONTEXT* request)
{
    // Process and Cleanup both come here for one request, so the second call finds nothing and
    // returns.
    const auto at = std::find(s_pending.begin(), s_pending.end(), request);
    if (at == s_pending.end()) return;
    // The one on screen goes down with it.
    if (at == s_pending.begin() && request->shown) Dialog_CloseModeless();
    s_pending.erase(at);
}

// The event's map; the request leaves the queue and the next one is shown.
int32_t Process(HTTP_REQ_CONTEXT* base, void*, int32_t* map)
{
    auto* request = static_cast<DIALOG_REQ_CONTEXT*>(base);
    const auto id = static_cast<double>(request->id);
    const auto status = static_cast<double>(request->status.load());
    switch (request->kind) {
    case DIALOG_TEXT_QUERY:
    case DIALOG_QUESTION: {
        const DsMapPair pairs[] = {{"id", id, nullptr},
                                   {"result", 0.0, request->result.c_str()},
                                   {"value", Dialog_ReadNumber(request->result.c_str()), nullptr},
                                   {"status", status, nullptr}};
        *map = DsMap_CreateFromPairArray(pairs, 4);
        break;
    }
    case DIALOG_MESSAGE: {
        const DsMapPair pairs[] = {{"id", id, nullptr}, {"status", status, nullptr}};
        *map = DsMap_CreateFromPairArray(pairs, 2);
        break;
    }
    case DIALOG_LOGIN: {
        const DsMapPair pairs[] = {{"id", id, nullptr},
                                   {"username", 0.0, request->user.c_str()},
                                   {"password", 0.0, request->password.c_str()},
                                   {"status", status, nullptr}};
        *map = DsMap_CreateFromPairArray(pairs, 4);
        break;
    }
    }
    // Forgotten first, since ShowNext would stop at this request, which is already marked shown.
    Forget(request);
    ShowNext();
    return DIALOG_EVENT_SUBTYPE;
}

// Runs after the event, and for a request dropped unanswered.
void Cleanup(HTTP_REQ_CONTEXT* base)
{
    Forget(static_cast<DIALOG_REQ_CONTEXT*>(base));
    ShowNext();
}

int32_t Queue(DialogKind kind, const char* caption, const char* prompt, const char* defaultText)
{
    auto* request = new DIALOG_REQ_CONTEXT(kind, caption, prompt, defaultText);
    // Linked before it is shown, because Complete looks the request up in the list by id, even
    // when the answer comes at once.
    const int32_t id = AsyncRequest_Link(request, false);
    s_pending.push_back(request);
    // Queueing A then B shows A at once; B waits until A is forgotten by Process or Cleanup.
    if (s_pending.size() == 1) ShowNext();
    return id;
}

}  // namespace input_query

using namespace input_query;

DIALOG_REQ_CONTEXT::DIALOG_REQ_CONTEXT(DialogKind dialogKind, const char* captionText, const char* promptText,
                                       const char* defaultText)
    : HTTP_REQ_CONTEXT(nullptr, 0, input_query::Process, input_query::Cleanup, nullptr),
      kind(dialogKind),
      caption(input_query::OrEmpty(captionText)),
      prompt(input_query::OrEmpty(promptText)),
      text(Dialog_CutDefault(defaultText))
{}

bool InputQuery_ShowModal(const char* caption, const char* prompt, const char* defaultText, std::string* result)
{
    // Kept in a local because request.text points into it throughout RunModal.
    const std::string shownDefault = Dialog_CutDefault(defaultText);
    DialogRequest request;
    request.kind = DIALOG_TEXT_QUERY;
    request.caption = caption;
    request.prompt = prompt;
    request.text = shownDefault.c_str();
    input_query::DebuggerServedScope served;
    DialogAnswer answer = Dialog_Form()->RunModal(request);
    if (!answer.confirmed) return false;
    *result = std::move(answer.text);
    return true;
}

bool InputQuery_ShowQuestion(const char* caption, const char* prompt)
{
    DialogRequest request;
    request.kind = DIALOG_QUESTION;
    request.caption = caption;
    request.prompt = prompt;
    input_query::DebuggerServedScope served;
    const bool yes = Dialog_Form()->RunModal(request).confirmed;
    g_DebugConsole->Output(yes ? "Finished dialog - IDOK\n" : "Finished dialog - IDCANCEL\n");
    return yes;
}

void InputQuery_ShowMessage(const char* caption, const char* text)
{
    DialogRequest request;
    request.kind = DIALOG_MESSAGE;
    request.caption = caption;
    request.prompt = text;
    input_query::DebuggerServedScope served;
    Dialog_Form()->RunModal(request);
}

int32_t InputQuery_ShowAsync(const char* caption, const char* prompt, const char* defaultText)
{
    return Queue(DIALOG_TEXT_QUERY, caption, prompt, defaultText);
}

int32_t InputQuery_QuestionAsync(const char* caption, const char* prompt)
{
    return Queue(DIALOG_QUESTION, caption, prompt, nullptr);
}

int32_t InputQuery_MessageAsync(const char* caption, const char* text)
{
    return Queue(DIALOG_MESSAGE, caption, text, nullptr);
}

int32_t InputQuery_LoginAsync(const char* user, const char* password)
{
    return Queue(DIALOG_LOGIN, user, password, nullptr);
}

int32_t InputQuery_PendingCount() { return static_cast<int32_t>(s_pending.size()); }

// The requests are not freed here; a later Cleanup on one finds it absent from s_pending and skips
// closing a dialog for it.
void InputQuery_Reset()
{
    Dialog_CloseModeless();
    s_pending.clear();
}
