// The headless and scripted forms, the answer file, and which form answers.
#include <fstream>
#include <sstream>

#include "platform/graphics/render_device.h"
#include "platform/window/game_window.h"
#include "runner/core/command_line.h"
#include "runner/core/console.h"
#include "runner/core/run_flags.h"
#include "runner/dialog/dialog.h"
#include "runner/gamedata/game_data.h"
#include "runner/gfx/gr_device.h"
#include "runner/system/display_presence.h"
#include "runner/window_base/window_record.h"

namespace dialog_forms {

// Borrowed from the caller and never deleted here, unlike the answer file's form below, which this
// file allocates and frees.
DialogForm* s_chosen = nullptr;
ScriptedDialogForm* s_answerFile = nullptr;

// Indexed by DialogKind, so the order must follow the enum's values.
const char* const kKindNames[] = {"query", "question", "message", "login"};

const char* OrEmpty(const char* text) { return text != nullptr ? text : ""; }

// What a dialog nobody can answer gets: only a message is confirmed.
DialogAnswer Unanswered(const DialogRequest& request, const char* why)
{
    DialogAnswer answer;
    answer.confirmed = request.kind == DIALOG_MESSAGE;
    const char* given = request.kind == DIALOG_MESSAGE ? "OK" : request.kind == DIALOG_QUESTION ? "No" : "Cancel";
    g_OutputConsole->Output("Dialog %s \"%s\" answered %s (%s)\n", kKindNames[request.kind], OrEmpty(request.prompt),
                            given, why);
    return answer;
}

// Looked up afresh on each call, so the choice of form follows the window and device as they come
// and go.
bool DrawsOnAScreen()
{
    if (g_RunnerOptions.headless || g_WindowHandle == nullptr || GR_D3D_Device == nullptr) return false;
    const char* device = GR_D3D_Device->Info().name;
    // The null test comes first because a std::string cannot be built from a null pointer. A
    // device named "null" counts as no screen.
    if (device != nullptr && std::string(device) == "null") return false;
    return System_HasDisplay();
}

}  // namespace dialog_forms

using namespace dialog_forms;

DialogAnswer HeadlessDialogForm::RunModal(const DialogRequest& request) { return Unanswered(request, "no display"); }

DialogAnswer ScriptedDialogForm::RunModal(const DialogRequest& request)
{
    // Recorded before the list is checked, so dialogs that find no answer left are listed too. The
    // texts are copied because the request only borrows them.
    shown.push_back({request.kind, OrEmpty(request.caption), OrEmpty(request.prompt), OrEmpty(request.text),
                     OrEmpty(request.password)});
    if (answers.empty()) return Unanswered(request, "no scripted answer left");
    DialogAnswer answer = std::move(answers.front());
    answers.pop_front();
    // The list can be filled directly, not only by the parser, so texts in an unconfirmed answer
    // are dropped here to keep DialogAnswer's rule.
    if (!answer.confirmed) {
        answer.text.clear();
        answer.password.clear();
    }
    return answer;
}

bool Dialog_ParseAnswers(const std::string& text, std::deque<DialogAnswer>* answers, std::string* error)
{
    std::istringstream lines(text);
    std::string line;
    int32_t number = 0;
    // Filled apart from the caller's list, which therefore stays as it was when a later line is
    // refused.
    std::deque<DialogAnswer> parsed;
    while (std::getline(lines, line)) {
        ++number;
        // getline leaves the carriage return of a CRLF line ending in place, and "ok\r" would
        // match no word.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const size_t space = line.find(' ');
        // Without a space, find gives npos and substr takes the whole line.
        const std::string word = line.substr(0, space);
        DialogAnswer answer;
        if (word == "ok" || word == "yes") {
            answer.confirmed = true;
            // Everything after the first space is kept as it stands, further spaces included.
            if (space != std::string::npos) answer.text = line.substr(space + 1);
            // "ok ann<TAB>pw" first gives the text "ann<TAB>pw", then the password "pw" and the
            // text "ann". The password is copied out before the resize cuts it off.
            const size_t tab = answer.text.find('\t');
            if (tab != std::string::npos) {
                answer.password = answer.text.substr(tab + 1);
                answer.text.resize(tab);
            }
        } else if ((word != "cancel" && word != "no") || space != std::string::npos) {
            *error = "line " + std::to_string(number) + " is not an answer: " + line;
            return false;
        }
        parsed.push_back(std::move(answer));
    }
    *answers = std::move(parsed);
    return true;
}

bool Dialog_UseAnswerFile(const char* path)
{
    std::ifstream file(path != nullptr ? path : "", std::ios::binary);
    // Stands as the reason when the file does not open; the parser overwrites it when a line is
    // refused.
    std::string error = "cannot be read";
    std::deque<DialogAnswer> answers;
    if (file) {
        std::ostringstream text;
        text << file.rdbuf();
        if (Dialog_ParseAnswers(text.str(), &answers, &error)) {
            // A second file refills the same object, so a pointer already got from Dialog_Form
            // stays valid.
            if (s_answerFile == nullptr) s_answerFile = new ScriptedDialogForm;
            s_answerFile->answers = std::move(answers);
            s_answerFile->shown.clear();
            return true;
        }
    }
    g_OutputConsole->Output("--answers %s: %s\n", OrEmpty(path), error.c_str());
    return false;
}

DialogForm* Dialog_Form()
{
    if (s_chosen != nullptr) return s_chosen;
    if (s_answerFile != nullptr) return s_answerFile;
    return DrawsOnAScreen() ? Dialog_InWindowForm() : Dialog_HeadlessForm();
}

void Dialog_SetForm(DialogForm* form) { s_chosen = form; }

DialogForm* Dialog_HeadlessForm()
{
    static HeadlessDialogForm form;
    return &form;
}

const char* Dialog_Caption() { return g_WindowCaption != nullptr ? g_WindowCaption : ""; }

void Dialog_ResetForms()
{
    Dialog_CloseModeless();
    s_chosen = nullptr;
    // Pointers to the answer file's form got earlier dangle from here on. A form set with
    // Dialog_SetForm is only forgotten, since it belongs to the caller.
    delete s_answerFile;
    s_answerFile = nullptr;
}
