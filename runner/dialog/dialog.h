// The runner's dialogs: a text query, a yes/no question, a message with an
// OK button and a login form. One provider answers them in one of three
// forms: in the game window (a nested loop that keeps the window alive and
// draws the dialog with the built-in font), scripted (answers given in
// advance: tests and --answers FILE) and headless (no display: cancel, No
// or OK at once, with a line on the output console). Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

enum DialogKind : int32_t {
    DIALOG_TEXT_QUERY = 0,
    DIALOG_QUESTION = 1,
    DIALOG_MESSAGE = 2,
    DIALOG_LOGIN = 3,
};

// Texts are UTF-8 and borrowed for the dialog's life; null shows as "".
// A login takes the default user name as text and the default password.
struct DialogRequest {
    DialogKind kind = DIALOG_MESSAGE;
    const char* caption = nullptr;
    const char* prompt = nullptr;
    const char* text = nullptr;
    const char* password = nullptr;
};

// OK or Yes confirms; Cancel, No and closing do not. The texts are the
// edits' contents when confirmed (a login's user name in text).
struct DialogAnswer {
    bool confirmed = false;
    std::string text;
    std::string password;
};

class DialogForm {
public:
    virtual ~DialogForm() = default;
    // Shows the dialog and waits for its answer.
    virtual DialogAnswer RunModal(const DialogRequest& request) = 0;
    // Puts up a dialog the game runs under. True, with the answer, when it
    // was answered at once; false when it stays up and calls finished once
    // it is answered (the request's texts are copied for that time).
    using FinishedFn = void (*)(const DialogAnswer& answer);
    virtual bool ShowModeless(const DialogRequest& request, DialogAnswer* answer, FinishedFn finished)
    {
        (void)finished;
        *answer = RunModal(request);
        return true;
    }
};

// Answers without showing anything: a query and a login are cancelled, a
// question gets No, a message OK; each answer is logged.
class HeadlessDialogForm final : public DialogForm {
public:
    DialogAnswer RunModal(const DialogRequest& request) override;
};

// Answers in order from a list; past its end, as the headless form does.
class ScriptedDialogForm final : public DialogForm {
public:
    DialogAnswer RunModal(const DialogRequest& request) override;

    struct Shown {
        DialogKind kind;
        std::string caption;
        std::string prompt;
        std::string text;
        std::string password;
    };
    std::deque<DialogAnswer> answers;
    std::vector<Shown> shown;
};

// Reads answers, one a line: "ok" or "yes" confirms, "ok TEXT" confirms
// with that text (for a login "ok USER<TAB>PASSWORD"), "cancel" or "no"
// does not; empty lines and lines starting with '#' are skipped. False,
// with the reason in error, for a file that cannot be read or a line that
// is none of these.
bool Dialog_ParseAnswers(const std::string& text, std::deque<DialogAnswer>* answers, std::string* error);
// --answers FILE: the scripted form, filled from the file, answers every
// dialog from now on. False, with a line on the output console, when the
// file cannot be used.
bool Dialog_UseAnswerFile(const char* path);

// The form that answers: one set with Dialog_SetForm, else the answer
// file's, else the in-window form when there is a window on a screen and a
// device to draw with, else the headless form.
DialogForm* Dialog_Form();
// Null goes back to the choice above; the form stays the caller's.
void Dialog_SetForm(DialogForm* form);
DialogForm* Dialog_InWindowForm();
DialogForm* Dialog_HeadlessForm();

// The title every dialog shows: the window caption, whatever it is.
const char* Dialog_Caption();

// The dialog the in-window form leaves up while the game runs (none when
// the others answer): drawn over each frame after the GUI, offered every
// window event first.
bool Dialog_ModelessShown();
// True when the dialog took the event; the game does not see it then.
bool Dialog_OfferEvent(const struct WindowEvent& event);
void Dialog_DrawModeless();
// Takes the dialog down unanswered (a reset, the end of the game).
void Dialog_CloseModeless();
// Back to the start: no form set, no answer file, nothing up.
void Dialog_ResetForms();
