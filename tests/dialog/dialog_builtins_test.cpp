// The dialog built-ins answered by the scripted and headless forms: what
// each returns and shows, the keyboard cleared after a modal dialog, and
// the asynchronous forms' events in order with their maps.
#include <gtest/gtest.h>

#include <string>

#include "runner/bindings/builtin_registry.h"
#include "runner/core/console.h"
#include "runner/core/run_flags.h"
#include "runner/dialog/dialog.h"
#include "runner/dialog/input_query.h"
#include "runner/events/async_events.h"
#include "runner/input/io_state.h"
#include "runner/input/io_window_handlers.h"
#include "runner/script/builtin_table.h"
#include "tests/support/async_event_log.h"
#include "tests/support/builtin_calls.h"
#include "tests/support/capturing_console.h"
#include "tests/support/runner_fixture.h"

namespace dialog_builtins_test {

using test_support::BuiltinArg;

// Builds a confirmed answer. The initialiser relies on the member order of DialogAnswer:
// confirmed, then text, then password. With no arguments it stands for a plain Yes or OK that
// carries no text.
DialogAnswer Ok(const char* text = "", const char* password = "") { return DialogAnswer{true, text, password}; }
// A value-initialised DialogAnswer counts as unconfirmed, so this is Cancel for a query and No for
// a question.
DialogAnswer Cancelled() { return DialogAnswer{}; }

// Each test queues answers in form, calls built-ins by name, then checks the returned value, what
// form.shown recorded and what the two capturing consoles printed.
class DialogBuiltins : public test_support::RunnerTest, protected test_support::BuiltinCalls {
protected:
    void SetUp() override
    {
        // The table is emptied before the groups are registered, so every test starts from one
        // fresh set of built-ins whatever ran before it.
        Builtin_FreeTable();
        BuiltinRegistry_RegisterGroups();
        Dialog_SetForm(&form);
        g_OutputConsole = &output;
        g_DebugConsole = &debug;
        // Set after the registration, which can itself put a caption here, so that dialogs in
        // these tests are titled Corvellan.
        g_WindowCaption = "Corvellan";
        IO_Init();
        IO_Update();
    }
    void TearDown() override
    {
        IO_Shutdown();
        Builtin_FreeTable();
        // The globals point at consoles that are members of this fixture, so they must be put back
        // before the fixture is destroyed.
        g_OutputConsole = m_savedOutput;
        g_DebugConsole = m_savedDebug;
    }

    // Wraps the text as a script value so that one argument list can mix strings with plain
    // numbers such as 5.0.
    static BuiltinArg Text(const char* text) { return BuiltinArg(qwl::Value(text)); }
    // Calls a built-in that must return a string. A result of another kind is a non-fatal failure
    // that names the built-in, and the conversion to text still runs.
    std::string StringOf(const char* name, std::vector<BuiltinArg> args)
    {
        const qwl::Value value = Call(name, std::move(args));
        EXPECT_EQ(RValue_Kind(value.get()), VALUE_STRING) << name;
        return test_support::ValueText(value.get());
    }

    // Takes its answers from the front of answers, one for each dialog, and records each request
    // in shown in the order the dialogs came up.
    ScriptedDialogForm form;
    test_support::CapturingConsole output;
    test_support::CapturingConsole debug;

private:
    // These initialisers run while the fixture is constructed, before SetUp redirects the globals,
    // so they hold the consoles to restore.
    tagIConsole* m_savedOutput = g_OutputConsole;
    tagIConsole* m_savedDebug = g_DebugConsole;
};

TEST_F(DialogBuiltins, GetStringGivesTheAnswerOrTheEmptyTextWhenCancelled)
{
    form.answers = {Ok("Ada Lovelace"), Cancelled()};
    EXPECT_EQ(StringOf("get_string", {Text("Your name?"), Text("nobody")}), "Ada Lovelace");
    // Cancelling gives the empty text and not the default, which is the number 5 here to show that
    // a default need not be a string.
    EXPECT_EQ(StringOf("get_string", {Text("Again?"), 5.0}), "");
    ASSERT_EQ(form.shown.size(), 2u);
    EXPECT_EQ(form.shown[0].kind, DIALOG_TEXT_QUERY);
    EXPECT_EQ(form.shown[0].caption, "Corvellan");
    EXPECT_EQ(form.shown[0].prompt, "Your name?");
    EXPECT_EQ(form.shown[0].text, "nobody");
    EXPECT_EQ(form.shown[1].text, "5");  // any value is a default, as text
}

// Every dialog is titled with the window caption as it stands: the made-with
// text the registration gives it, or whatever game code sets, even nothing.
TEST_F(DialogBuiltins, DialogsShowTheWindowCaptionEvenAnEmptyOne)
{
    // Emptied and registered again so that the caption read back next can only come from the
    // registration, not from SetUp.
    g_WindowCaption = "";
    Builtin_FreeTable();
    BuiltinRegistry_RegisterGroups();
    EXPECT_EQ(StringOf("window_get_caption", {}), "Made with Quillwork");
    form.answers = {Ok(), Ok(), Ok()};
    for (const char* caption : {"Made with Quillwork", "Level 2", ""}) {
        // The first pass keeps the caption the registration gave; the later ones set their own.
        // The std::string makes this a comparison of text, where two char pointers would compare
        // addresses.
        if (std::string(caption) != "Made with Quillwork") Call("window_set_caption", {Text(caption)});
        Call("show_message", {Text("hello")});
        // Calling back() on an empty vector is undefined, so a dialog that never came up has to
        // stop the test here.
        ASSERT_FALSE(form.shown.empty());
        EXPECT_EQ(form.shown.back().caption, caption);
    }
}

TEST_F(DialogBuiltins, GetIntegerReadsTheLeadingNumberAndLeavesACancelUndefined)
{
    // "12abc" reads as 12 and "abc" as 0. The default of 5 comes back in neither case, nor after
    // the cancel.
    form.answers = {Ok("12abc"), Ok("abc"), Cancelled()};
    EXPECT_EQ(Num("get_integer", {Text("How many?"), 5.0}), 12.0);
    EXPECT_EQ(Num("get_integer", {Text("How many?"), 5.0}), 0.0);
    const qwl::Value cancelled = Call("get_integer", {Text("How many?"), 5.0});
    EXPECT_EQ(RValue_Kind(cancelled.get()), VALUE_UNDEFINED);
}

TEST_F(DialogBuiltins, ShowQuestionIsOneOnlyForYesAndShowMessageWaitsForItsAnswer)
{
    form.answers = {Ok(), Cancelled(), Ok()};
    EXPECT_EQ(Num("show_question", {Text("Save first?")}), 1.0);
    EXPECT_EQ(Num("show_question", {Text("Save first?")}), 0.0);
    // Searching for both lines as one string also checks that they are adjacent and in the order
    // of the two answers.
    EXPECT_NE(debug.text.find("Finished dialog - IDOK\nFinished dialog - IDCANCEL\n"), std::string::npos);
    // A message need not be a string: the number 42 is shown as the text "42".
    const qwl::Value shown = Call("show_message", {42.0});
    EXPECT_EQ(RValue_Kind(shown.get()), VALUE_UNDEFINED);
    EXPECT_TRUE(form.answers.empty());  // the message took the last answer
    ASSERT_EQ(form.shown.size(), 3u);
    EXPECT_EQ(form.shown[2].kind, DIALOG_MESSAGE);
    EXPECT_EQ(form.shown[2].prompt, "42");
}

TEST_F(DialogBuiltins, KeysAndButtonsHeldWhileAModalDialogWasUpAreNotDownAfterwards)
{
    for (const char* name : {"show_message", "show_question", "get_string", "get_integer"}) {
        // The press becomes state only at IO_Update. The assertion below proves the key really was
        // down before the dialog, without which the later checks would pass for nothing.
        IO_KeyDownEvent('A', 0, false);
        IO_MouseDownEvent(1, 0, 0);
        IO_Update();
        ASSERT_TRUE(IO_KeyPressed('A')) << name;
        // One answer serves all four built-ins: it is a text for get_string, a number for
        // get_integer, and a plain confirmation for the other two.
        form.answers = {Ok("1")};
        Call(name, {Text("?"), Text("")});
        // No release has been sent yet, so a key or button still held in the input state would
        // show as down after this update.
        IO_Update();
        EXPECT_FALSE(IO_KeyDown('A')) << name;
        EXPECT_FALSE(IO_KeyPressed('A')) << name;
        EXPECT_FALSE(IO_MouseButtonDown(1, 0)) << name;
        EXPECT_FALSE(IO_MouseButtonPressed(1, 0)) << name;
        // The releases end this pass's press, so the next built-in in the loop starts with the key
        // and the button up.
        IO_KeyUpEvent('A', 0);
        IO_MouseUpEvent(1, 0, 0);
        IO_Update();
    }
}

TEST_F(DialogBuiltins, TheHeadlessFormAnswersAtOnceAndSaysSo)
{
    // No window in a test: the provider's own choice is the headless form.
    Dialog_SetForm(nullptr);
    EXPECT_EQ(Dialog_Form(), Dialog_HeadlessForm());
    // The headless answer depends on the kind of dialog: a query is cancelled, which gives the
    // empty text and not the default "x", a question gets No, and a message gets OK.
    EXPECT_EQ(StringOf("get_string", {Text("Name?"), Text("x")}), "");
    EXPECT_EQ(Num("show_question", {Text("Sure?")}), 0.0);
    Call("show_message", {Text("Done")});
    EXPECT_NE(output.text.find("Dialog query \"Name?\" answered Cancel (no display)"), std::string::npos)
        << output.text;
    EXPECT_NE(output.text.find("Dialog question \"Sure?\" answered No"), std::string::npos);
    EXPECT_NE(output.text.find("Dialog message \"Done\" answered OK"), std::string::npos);
    // A scripted form that runs out of answers falls back the same way.
    Dialog_SetForm(&form);
    EXPECT_EQ(StringOf("get_string", {Text("More?"), Text("")}), "");
    EXPECT_NE(output.text.find("no scripted answer left"), std::string::npos);
}

TEST_F(DialogBuiltins, ShowErrorRaisesTheTextUnchangedAndTheLegacyEntriesOnlyPrint)
{
    // The percent signs must come through as typed: were the text used as a format, "%d" would be
    // replaced or would read an argument that is not there.
    EXPECT_NE(ErrorOf("show_error", {Text("100% wrong %d"), 1.0}).find("100% wrong %d"), std::string::npos);
    Call("show_info", {});
    EXPECT_EQ(Num("load_info", {Text("file")}), 0.0);
    // The whole debug text is compared, so each legacy entry prints exactly one line and
    // show_error adds nothing to this console.
    EXPECT_EQ(debug.text, "show_info(str) not supported\nload_info(str) not supported\n");
    EXPECT_TRUE(form.shown.empty());
}

TEST_F(DialogBuiltins, AnAnswerFileAnswersEveryDialog)
{
    Dialog_SetForm(nullptr);
    const std::string path = ::testing::TempDir() + "dialog_answers.txt";
    {
        // The block closes the file before it is read, so the buffered lines are on disk by then.
        FILE* file = std::fopen(path.c_str(), "w");
        ASSERT_NE(file, nullptr);
        // The words after "ok" become the answer's text, and "no" is an unconfirmed answer, which
        // show_question returns as 0.
        std::fputs("ok from the file\nno\n", file);
        std::fclose(file);
    }
    ASSERT_TRUE(Dialog_UseAnswerFile(path.c_str()));
    EXPECT_EQ(StringOf("get_string", {Text("?"), Text("")}), "from the file");
    EXPECT_EQ(Num("show_question", {Text("?")}), 0.0);
    // A file that cannot be opened is reported twice over: by the false result and by a line on
    // the output console.
    EXPECT_FALSE(Dialog_UseAnswerFile((path + ".missing").c_str()));
    EXPECT_NE(output.text.find("cannot be read"), std::string::npos);
}

// Adds a log of the asynchronous events. A dialog's answer reaches the log only when
// AsyncEvent_ProcessRequests runs, so the tests make their requests first, process them, then read
// the log.
class AsyncDialogs : public DialogBuiltins {
protected:
    test_support::AsyncEventLog log;
};

TEST_F(AsyncDialogs, EachFormGivesEvent63WithItsMap)
{
    // One answer for each of the five requests below, in the same order.
    form.answers = {Ok("12abc"), Cancelled(), Ok(), Ok("ab", "pw"), Ok("cd", "")};
    const double query = Num("get_string_async", {Text("Name?"), Text("x")});
    const double question = Num("show_question_async", {Text("Sure?")});
    const double message = Num("show_message_async", {Text("Hi")});
    const double login = Num("get_login_async", {Text("user"), Text("secret")});
    const double loginNoPassword = Num("get_login_async", {Text(""), Text("")});
    // One call is enough for all five, since the form answers at once and each event that goes
    // lets the next queued dialog come up.
    AsyncEvent_ProcessRequests();

    ASSERT_EQ(log.Seen().size(), 5u);
    for (const auto& seen : log.Seen()) EXPECT_EQ(seen.subtype, DIALOG_EVENT_SUBTYPE);
    // The whole map is compared, so an unexpected extra key fails as surely as a missing one. The
    // id goes through an int because std::to_string of a double would add decimals.
    const auto& q = log.Seen()[0].pairs;
    EXPECT_EQ(
        q,
        (std::map<std::string, std::string>{
            {"id", std::to_string(static_cast<int>(query))}, {"result", "12abc"}, {"value", "12"}, {"status", "1"}}));
    const auto& no = log.Seen()[1].pairs;
    EXPECT_EQ(
        no, (std::map<std::string, std::string>{
                {"id", std::to_string(static_cast<int>(question))}, {"result", ""}, {"value", "0"}, {"status", "0"}}));
    // A message has nothing to give back but its confirmation, so its map holds no result or
    // value.
    const auto& ok = log.Seen()[2].pairs;
    EXPECT_EQ(ok,
              (std::map<std::string, std::string>{{"id", std::to_string(static_cast<int>(message))}, {"status", "1"}}));
    // A login's status is the byte length of the user name plus one: "ab" gives 3.
    const auto& user = log.Seen()[3].pairs;
    EXPECT_EQ(
        user,
        (std::map<std::string, std::string>{
            {"id", std::to_string(static_cast<int>(login))}, {"username", "ab"}, {"password", "pw"}, {"status", "3"}}));
    // An empty password does not turn the login into a cancelled one: the status still follows
    // from the user name "cd".
    EXPECT_EQ(log.Seen()[4]["password"], "");
    EXPECT_EQ(log.Seen()[4]["status"], "3");
    EXPECT_EQ(log.Seen()[4]["id"], std::to_string(static_cast<int>(loginNoPassword)));
    // The login form was shown prefilled.
    EXPECT_EQ(form.shown[3].kind, DIALOG_LOGIN);
    EXPECT_EQ(form.shown[3].text, "user");
    EXPECT_EQ(form.shown[3].password, "secret");
    EXPECT_EQ(InputQuery_PendingCount(), 0);
}

TEST_F(AsyncDialogs, AnswersLongerThanAFixedBufferComeBackWhole)
{
    // 4096 UTF-16 units of a three-byte character: 12288 bytes of UTF-8.
    std::string euros;
    for (int32_t i = 0; i < 4096; ++i) euros += "\xE2\x82\xAC";
    form.answers = {Ok(euros.c_str()), Ok(euros.c_str(), euros.c_str())};
    Num("get_string_async", {Text("?"), Text("")});
    Num("get_login_async", {Text(""), Text("")});
    AsyncEvent_ProcessRequests();
    ASSERT_EQ(log.Seen().size(), 2u);
    EXPECT_EQ(log.Seen()[0]["result"], euros);
    EXPECT_EQ(log.Seen()[1]["username"], euros);
    EXPECT_EQ(log.Seen()[1]["password"], euros);
    // The status counts bytes, not characters: 4096 characters of three bytes are 12288, and one
    // more makes 12289.
    EXPECT_EQ(log.Seen()[1]["status"], std::to_string(euros.size() + 1));
}

TEST_F(AsyncDialogs, QueuedDialogsAreShownOneAtATimeOldestFirst)
{
    form.answers = {Ok("first"), Ok("second")};
    Num("get_string_async", {Text("One?"), Text("")});
    Num("get_string_async", {Text("Two?"), Text("")});
    // Only the first is up until its event has gone.
    ASSERT_EQ(form.shown.size(), 1u);
    EXPECT_EQ(form.shown[0].prompt, "One?");
    // The dialog on show still counts as pending until its event has gone, so the count is the
    // shown one plus the queued one.
    EXPECT_EQ(InputQuery_PendingCount(), 2);
    // Delivering the first event brings up the second dialog, whose event goes out within the same
    // call.
    AsyncEvent_ProcessRequests();
    ASSERT_EQ(form.shown.size(), 2u);
    EXPECT_EQ(form.shown[1].prompt, "Two?");
    ASSERT_EQ(log.Seen().size(), 2u);
    EXPECT_EQ(log.Seen()[0]["result"], "first");
    EXPECT_EQ(log.Seen()[1]["result"], "second");
}

TEST_F(AsyncDialogs, AQueueDroppedUnansweredLeavesNothingBehind)
{
    // A form that leaves its dialog up: nothing completes.
    class Lingering final : public DialogForm {
    public:
        DialogAnswer RunModal(const DialogRequest&) override { return {}; }
        // False means the answer comes later through the callback. This form never calls it, so
        // the dialog stays up and its request never completes.
        bool ShowModeless(const DialogRequest&, DialogAnswer*, FinishedFn) override
        {
            ++shows;
            return false;
        }
        int32_t shows = 0;
    } lingering;
    Dialog_SetForm(&lingering);
    Num("show_message_async", {Text("a")});
    Num("show_message_async", {Text("b")});
    AsyncEvent_ProcessRequests();
    EXPECT_TRUE(log.Seen().empty());
    EXPECT_EQ(lingering.shows, 1);
    // The reset must drop the shown request and the queued one together. The count of shows
    // staying at 1 proves that dropping the first did not bring up the second.
    Runner_ResetForTests();
    EXPECT_EQ(InputQuery_PendingCount(), 0);
    EXPECT_EQ(lingering.shows, 1);
}

}  // namespace dialog_builtins_test
