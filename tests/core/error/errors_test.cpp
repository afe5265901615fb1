// The runtime-error path: suppression, the exception struct, context texts,
// the before-load display and dialog, the uncaught path and crash dumps.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/window/message_box_null.h"
#include "runner/core/array/array_thing.h"
#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/core/error/error_context.h"
#include "runner/core/error/error_dialog.h"
#include "runner/core/error/error_event_names.h"
#include "runner/core/error/error_exception.h"
#include "runner/core/error/error_minidump.h"
#include "runner/core/error/error_settings.h"
#include "runner/core/error/stack_trace.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/script_ref.h"
#include "runner/core/run_flags.h"
#include "runner/shell/crash_handler.h"
#include "tests/support/runner_fixture.h"

namespace errors_test {

// Collects all output in one string for comparison. With a stream it also prints there, which the
// death tests need: their child process can hand text to the parent only through standard error.
class LineConsole final : public tagIConsole {
public:
    explicit LineConsole(FILE* stream = nullptr) : m_stream(stream) {}
    void Output(const char* format, ...) override __attribute__((format(printf, 2, 3)))
    {
        // vsnprintf cuts a longer piece to fit, terminator included.
        char line[65536];
        va_list arguments;
        va_start(arguments, format);
        vsnprintf(line, sizeof line, format, arguments);
        va_end(arguments);
        if (m_stream != nullptr) std::fputs(line, m_stream);
        text += line;
    }
    std::string text;

private:
    FILE* m_stream;
};

// The row of underscores that ErrorDialog_LayoutText puts above each text.
const std::string kUnderline(43, '_');

// Puts every switch, hook and flag of the error path back after each test.
class ErrorPathTest : public test_support::RunnerTest {
protected:
    void SetUp() override { Reset(); }
    // Each case of a table starts afresh.
    void Reset()
    {
        // Comes first, so that the console and the quit hook installed below are not undone by it.
        Runner_ResetForTests();
        g_OutputConsole = &output;
        output.text.clear();
        dialog.form.shown.clear();
        dialog.form.clipboard.clear();
        // Counts the requests to quit instead of passing them on. The lambda captures nothing,
        // which is why the counter is a static member.
        g_ErrorShellHooks.postQuit = [] { ++s_quitPosts; };
        s_quitPosts = 0;
    }

    // Runs Error_Show as the loaded game does and hands back the exception value.
    static RValue Thrown(const char* text)
    {
        g_ErrorsThrow = true;
        try {
            Error_Show("%s", text);
        } catch (OVQWLException& exception) {
            g_ErrorsThrow = false;
            // The value is handed out without being released, so the struct can still be read
            // after the catch block has ended.
            return exception.value;
        }
        // Reached only when Error_Show returned normally, which fails the test. The switch is
        // cleared on this path too, so later code does not throw unexpectedly.
        g_ErrorsThrow = false;
        ADD_FAILURE() << "nothing was thrown";
        RValue none;
        RValue_InitUndefined(&none);
        return none;
    }

    // A missing member gives a text of its own, so it cannot be mistaken for one that is present
    // but empty.
    static std::string Member(const RValue& value, const char* name)
    {
        const RValue* member = OVQWLException_Member(&value, name);
        return member != nullptr ? RValue_GetStringOrEmpty(member) : "<missing>";
    }

    // Returns the call chain as plain strings. A member that is missing or no array gives a marker
    // text, which keeps it apart from an empty chain.
    static std::vector<std::string> StackOf(const RValue& value)
    {
        std::vector<std::string> texts;
        const RValue* stack = OVQWLException_Member(&value, "stacktrace");
        if (stack == nullptr || RValue_Kind(stack) != VALUE_ARRAY) return {"<no array>"};
        for (int32_t i = 0; i < stack->arr->m_length; ++i)
            texts.emplace_back(RValue_GetStringOrEmpty(&stack->arr->m_pItems[i]));
        return texts;
    }

    LineConsole output;
    // Stands in for the real message box: it answers from form.answers in order and records each
    // box in form.shown.
    NullMessageBoxScope dialog;
    static int s_quitPosts;
};
int ErrorPathTest::s_quitPosts = 0;

// --- raising -----------------------------------------------------------------------

TEST_F(ErrorPathTest, SuppressedErrorsOnlyNoteThatOneHappened)
{
    {
        ErrorSuppressScope scope;
        g_ErrorsThrow = true;  // not even a loaded game throws
        Error_Show("never %s", "shown");
        EXPECT_TRUE(scope.Failed());
    }
    // Closing the scope leaves no pending mark behind, so the noted failure is visible only
    // through the scope itself.
    EXPECT_FALSE(g_ErrorPending);
    EXPECT_EQ(output.text, "");
    EXPECT_FALSE(g_ErrorOccurred);
    EXPECT_FALSE(g_ErrorAbortRequested);
}

TEST_F(ErrorPathTest, LoadedGameThrowsTheExceptionStructWithTheCallChain)
{
    // Three nested frames, where the middle one has line -1 as a built-in function does. The stack
    // trace must list them innermost first and give that one no line.
    StackTraceFrame outer("qwl_Script_outer");
    outer.line = 12;
    StackTraceFrame builtin("instance_create");
    builtin.line = -1;
    StackTraceFrame inner("qwl_Script_inner");
    inner.line = 3;
    const RValue value = Thrown("bad value");

    ASSERT_EQ(RValue_Kind(&value), VALUE_OBJECT);
    OVObjectBase* exception = value.obj;
    EXPECT_STREQ(exception->m_pClassName, "OVQWLException");
    ASSERT_NE(exception->m_pPrototype, nullptr);
    // The prototype carries the class name in double brackets, which tells it apart from the
    // exception struct itself.
    EXPECT_STREQ(exception->m_pPrototype->m_pClassName, "[[OVQWLException]]");
    EXPECT_EQ(exception->m_pPrototype->m_objectKind, OBJECT_KIND_NATIVE_PROTOTYPE);
    EXPECT_TRUE(exception->m_pPrototype->IsExtensible());

    EXPECT_EQ(Member(value, "message"), "bad value");
    EXPECT_EQ(Member(value, "longMessage"),
              "ERROR in\naction number 1\nof Create Event\nfor object <undefined>:\n\n\nbad value\n");
    EXPECT_EQ(Member(value, "script"), "qwl_Script_inner");
    const RValue* line = OVQWLException_Member(&value, "line");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(RValue_Kind(line), VALUE_REAL);
    EXPECT_EQ(line->real, 0.0);
    EXPECT_EQ(StackOf(value),
              (std::vector<std::string>{"qwl_Script_inner (line 3)", "instance_create", "qwl_Script_outer (line 12)"}));
    // Nothing was shown or recorded: the game may still catch it.
    EXPECT_EQ(output.text, "");
    EXPECT_FALSE(g_ErrorAbortRequested);
}

TEST_F(ErrorPathTest, WithoutACallChainTheScriptIsUnknownOrTheMachinesCode)
{
    // With neither a frame nor a machine location there is nothing to name, so the script is
    // "unknown" and the stack trace is an empty array.
    RValue value = Thrown("plain");
    EXPECT_EQ(Member(value, "script"), "unknown");
    EXPECT_EQ(StackOf(value), std::vector<std::string>{});

    // The bytecode machine runs an object's code unit whose name ends in the action number.
    g_ErrorContextHooks.vmLocation = [](VMErrorLocation* out) {
        out->codeName = "qwl_Object_obj_player_Step_0_12";
        out->hasLineInfo = true;
        out->line = 42;
        out->sourceLine = "x = y;";
        return true;
    };
    // A step event with subtype 0. Its name starts with a space and ends in the subtype, hence the
    // two spaces and "Event0" in the expected text.
    g_CurrentEvent = {3, 0, -1, 0};
    value = Thrown("in bytecode");
    EXPECT_EQ(Member(value, "script"), "qwl_Object_obj_player_Step_0_12");
    EXPECT_EQ(OVQWLException_Member(&value, "line")->real, 42.0);
    // The action number 12 is taken from the end of the code unit's name; the event state has 0 in
    // its action field.
    EXPECT_EQ(Member(value, "longMessage"),
              "ERROR in\naction number 12\nof  Step Event0\nfor object <undefined>:\n\n\nin bytecode\n"
              " at qwl_Object_obj_player_Step_0_12 (line 42) - x = y;\n");

    // This location leaves the line information unset, so the text ends in a bare "at" line. The
    // name has no number at its end, and the action number falls back to 1.
    g_ErrorContextHooks.vmLocation = [](VMErrorLocation* out) {
        out->codeName = "gml_watch";
        return true;
    };
    value = Thrown("no lines");
    EXPECT_EQ(Member(value, "longMessage"),
              "ERROR in\naction number 1\nof  Step Event0\nfor object <undefined>:\n\n\nno lines\nat gml_watch\n");
}

TEST_F(ErrorPathTest, MessagesAreCutTo1023Characters)
{
    // The text has 3000 characters, and the message keeps 1023 of them.
    const std::string text(3000, 'm');
    const RValue value = Thrown(text.c_str());
    EXPECT_EQ(Member(value, "message"), std::string(1023, 'm'));
}

TEST_F(ErrorPathTest, ContextTextNamesWhatWasRunning)
{
    // Each hook knows a single index and returns null for others. A null name must appear as
    // <undefined> in the text.
    g_ErrorContextHooks.objectName = [](int32_t index) -> const char* { return index == 4 ? "obj_wall" : nullptr; };
    g_ErrorContextHooks.roomName = [](int32_t index) -> const char* { return index == 2 ? "rm_start" : nullptr; };
    g_ErrorContextHooks.timeLineName = [](int32_t index) -> const char* { return index == 1 ? "tl_intro" : nullptr; };
    // Holds the whole global state that the context text is built from, so each case is
    // independent of the one before.
    struct Case {
        CurrentEventState event;
        int32_t creationRoom;
        ShaderErrorContext shader;
        const char* expected;
    };
    // The event fields are type, subtype, object and action. The action counts from zero, so 2
    // reads as "action number 3". For a time line moment the subtype is the step and the third
    // field picks the time line. The room and shader texts begin with FATAL ERROR and end in a
    // line break, the others do not.
    const Case cases[] = {
        {{EVENT_TYPE_ROOM_CREATION_CODE, 0, -1, 0},
         2,
         {},
         "FATAL ERROR in Room Creation Code for room rm_start\n\n\nE\n"},
        {{EVENT_TYPE_ROOM_CREATION_CODE, 0, -1, 0},
         9,
         {},
         "FATAL ERROR in Room Creation Code for room <undefined>\n\n\nE\n"},
        {{EVENT_TYPE_SHADER_COMPILE, 0, -1, 0},
         -1,
         {"sh_glow", false},
         "FATAL ERROR in Vertex Shader compilation\n\nShaderName: sh_glow\n\n\nE\n"},
        {{EVENT_TYPE_SHADER_COMPILE, 0, -1, 0},
         -1,
         {"sh_glow", true},
         "FATAL ERROR in Fragment Shader compilation\n\nShaderName: sh_glow\n\n\nE\n"},
        {{EVENT_TYPE_TIMELINE_MOMENT, 30, 1, 0},
         -1,
         {},
         "ERROR in\naction number 1\nat time step30\nof time line tl_intro:\n\n\nE"},
        {{2, 5, 4, 0}, -1, {}, "ERROR in\naction number 1\nof Alarm Event for alarm 5\nfor object obj_wall:\n\n\nE"},
        {{7, 62, 4, 2}, -1, {}, "ERROR in\naction number 3\nof Async Event: HTTP\nfor object obj_wall:\n\n\nE"},
        {{0, 0, -1, 0}, -1, {}, "ERROR in\naction number 1\nof Create Event\nfor object <undefined>:\n\n\nE"},
    };
    for (const Case& c : cases) {
        g_CurrentEvent = c.event;
        g_CreationCodeRoom = c.creationRoom;
        g_ShaderErrorContext = c.shader;
        char text[ERROR_CONTEXT_CAPACITY];
        // The null last argument means that no exception struct is involved; the text is built
        // from the globals set above.
        ErrorContext_Format(text, sizeof text, "E", nullptr);
        EXPECT_EQ(text, std::string(c.expected)) << "event type " << c.event.type;
    }
}

TEST(EventNames, TablesAndCompositeNames)
{
    struct Case {
        int32_t type, subtype;
        const char* expected;
    };
    // The cases sit at the edges of the ranges and in the gaps between them. User events start at
    // 10, so subtype 25 is number 15, and the outside view and boundary view events start at 40
    // and 50. Codes in a gap, such as mouse 20 or other 26, must give the <unknown> text and not a
    // neighbour's name.
    const Case cases[] = {
        {0, 0, "Create Event"},
        {1, 0, "Destroy Event"},
        {2, 11, "Alarm Event for alarm 11"},
        {3, 2, " Step Event2"},
        {4, 7, " Step Event<undefined>"},
        {5, 37, "Keyboard Event for <Left> Key"},
        {5, 65, "Keyboard Event for A-key Key"},
        {5, 99, "Keyboard Event for Keypad-3 Key"},
        {5, 123, "Keyboard Event for F12 Key"},
        {5, 200, "Keyboard Event for <unknown> Key"},
        {6, 4, "Mouse Event for Left Pressed"},
        {6, 18, "Mouse Event for Joystick 1 Up"},
        {6, 28, "Mouse Event for Joystick 1 Button 8"},
        {6, 36, "Mouse Event for Joystick 2 Button 1"},
        {6, 20, "Mouse Event for <unknown>"},
        {6, 61, "Mouse Event for Mouse Wheel Down"},
        {7, 25, "Other Event: User Defined 15"},
        {7, 47, "Other Event: Outside View 7"},
        {7, 50, "Other Event: Boundary View 0"},
        {7, 26, "Other Event: <unknown>"},
        {7, 80, "Async Event: Audio Playback Ended"},
        {7, 65, "Async Event: <unknown>"},
        {8, 0, "Draw Event"},
        {9, 13, "Key Press Event for <Enter> Key"},
        {10, 111, "Key Release Event for Keypad / Key"},
        {11, 0, "<Unknown Event>"},
        {14, 0, "PreCreate Event"},
        {15, 0, "<Unknown Event>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(Event_GetName(c.type, c.subtype)), c.expected) << c.type << "/" << c.subtype;
}

// --- before the game is loaded -----------------------------------------------------

TEST_F(ErrorPathTest, HeadlessOrNoErrorsPrintsRecordsAndEndsTheGameWithoutADialog)
{
    struct Case {
        bool headless;
        bool dialogEnabled;
    };
    // Either setting alone must keep the dialog away: headless with dialogs enabled, and dialogs
    // disabled without headless.
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        Reset();
        g_ErrorSettings.headless = c.headless;
        g_ErrorSettings.dialogEnabled = c.dialogEnabled;
        Error_Show("file %s missing", "a.txt");

        const std::string longMessage =
            "ERROR in\naction number 1\nof Create Event\nfor object <undefined>:\n\n\nfile a.txt missing\n";
        // The long message ends in a line break of its own and the output adds another, while the
        // recorded text below has only the first.
        EXPECT_EQ(output.text, "ERROR!!! :: " + longMessage + "\n");
        EXPECT_TRUE(dialog.form.shown.empty());
        EXPECT_TRUE(g_ErrorAbortRequested);
        // The abort is requested through the room code and a posted quit. A single post is
        // expected although the loop runs twice, because Reset clears the counter.
        EXPECT_EQ(g_NewRoomCode, -400);
        EXPECT_EQ(s_quitPosts, 1);
        EXPECT_TRUE(g_ErrorOccurred);
        ASSERT_NE(g_LastErrorText, nullptr);
        EXPECT_EQ(g_LastErrorText->Text(), longMessage);

        // The game is ending: later errors are neither shown nor recorded.
        Error_Show("second");
        EXPECT_EQ(output.text, "ERROR!!! :: " + longMessage + "\n");
        EXPECT_EQ(g_LastErrorText->Text(), longMessage);
    }
}

TEST(ErrorDialogLayout, UnderlineRowLineBreaksAndTabs)
{
    struct Case {
        const char* text;
        const char* body;
    };
    // Two adjacent break characters, in any mix of \r and \n, count as one line break. Three
    // newlines therefore give two breaks: one for the pair and one for the single character left.
    // A tab becomes the same run of spaces wherever it stands, with no tab stops.
    const Case cases[] = {
        {"one line", "one line"}, {"a\r\nb", "a\r\nb"},           {"a\n\rb", "a\r\nb"},
        {"a\r\rb", "a\r\nb"},     {"a\n\nb", "a\r\nb"},           {"a\n\n\nb", "a\r\n\r\nb"},
        {"a\nb\n", "a\r\nb\r\n"}, {"\tx\ty", "       x       y"}, {"", ""},
    };
    for (const Case& c : cases) {
        char* laidOut = ErrorDialog_LayoutText(c.text);
        EXPECT_EQ(laidOut, "\r\n" + kUnderline + "\r\n" + c.body) << testing::PrintToString(c.text);
        // The laid-out text belongs to the caller and has to go back through MM_Free.
        MM_Free(laidOut);
    }
    // 2 * length + 256 bytes at most: tabs of a long text are cut there.
    const std::string tabs(100, '\t');
    // 2 * 100 + 256 = 456 bytes, one of them the terminator, leave 455 characters.
    char* laidOut = ErrorDialog_LayoutText(tabs.c_str());
    EXPECT_EQ(std::strlen(laidOut), 455u);
    MM_Free(laidOut);
}

TEST_F(ErrorPathTest, DialogCopiesClearsAndEndsTheGameWithAbort)
{
    // Only Abort ends the dialog here. Copy, Clear and closing the box each bring it up again, so
    // five answers make five boxes.
    dialog.form.answers = {ERROR_DIALOG_COPY, ERROR_DIALOG_CLEAR, ERROR_DIALOG_COPY, MESSAGE_BOX_CLOSED,
                           ERROR_DIALOG_ABORT};
    Error_Show("broken\tthing");

    const std::string laidOut = "\r\n" + kUnderline +
                                "\r\nERROR in\r\naction number 1\r\nof Create Event\r\nfor object <undefined>:\r\n\r\n"
                                "broken       thing\r\n";
    ASSERT_EQ(dialog.form.shown.size(), 5u);
    EXPECT_EQ(dialog.form.shown[0].title, "Code Error");
    EXPECT_EQ(dialog.form.shown[0].text, laidOut);
    // Every report aborts, so Ignore is never offered.
    EXPECT_EQ(dialog.form.shown[0].buttons, (std::vector<std::string>{"Abort", "Copy", "Clear"}));
    // The third box is the first one after Clear, and its text is a single space instead of an
    // empty string.
    EXPECT_EQ(dialog.form.shown[2].text, " ");
    // Copy after Clear puts nothing on the clipboard.
    EXPECT_EQ(dialog.form.clipboard, std::vector<std::string>{laidOut});
    EXPECT_TRUE(g_ErrorAbortRequested);
    // The same abort as without a dialog: the flag is set and the room code becomes -400.
    EXPECT_EQ(g_NewRoomCode, -400);
    EXPECT_NE(output.text.find("ERROR!!! :: ERROR in"), std::string::npos);
}

TEST_F(ErrorPathTest, IgnoreIsOfferedOnlyToReportsThatMayBeIgnored)
{
    struct Case {
        bool allErrorsFatal;
        // Answers given in order. An empty list stands for a box that could not be shown, and the
        // report then aborts as if Abort had been chosen.
        std::deque<int32_t> answers;
        bool offersIgnore;
        bool aborted;
    };
    const Case cases[] = {
        {false, {ERROR_DIALOG_IGNORE}, true, false},
        {false, {ERROR_DIALOG_ABORT}, true, true},
        {false, {}, true, true},  // no box could be shown
        {true, {ERROR_DIALOG_ABORT}, false, true},
    };
    for (const Case& c : cases) {
        // Clears the boxes, flags and room code of the case before, so exactly one box is expected
        // each time.
        Reset();
        dialog.form.answers = c.answers;
        g_ErrorSettings.allErrorsFatal = c.allErrorsFatal;
        // The false argument marks a report that need not abort. The allErrorsFatal setting
        // overrides it and takes the Ignore button away.
        Error_Display("warning", false);
        ASSERT_EQ(dialog.form.shown.size(), 1u);
        const auto& buttons = dialog.form.shown[0].buttons;
        EXPECT_EQ(std::find(buttons.begin(), buttons.end(), "Ignore") != buttons.end(), c.offersIgnore);
        EXPECT_EQ(g_ErrorAbortRequested, c.aborted);
        // -1 is the room code that Reset leaves, so an ignored report must not touch it.
        EXPECT_EQ(g_NewRoomCode, c.aborted ? -400 : -1);
        EXPECT_TRUE(g_ErrorOccurred);  // recorded either way
    }
}

TEST_F(ErrorPathTest, PlainMessageBoxHasTheCaptionAndOneButton)
{
    g_WindowCaption = "My Game";
    // One answer for two calls: the first returns it, and the second finds none left and returns
    // 0, as when no box can be shown.
    dialog.form.answers = {1};
    EXPECT_EQ(Win_ShowMessage("hello"), 1);
    ASSERT_EQ(dialog.form.shown.size(), 1u);
    EXPECT_EQ(dialog.form.shown[0].title, "My Game");
    EXPECT_EQ(dialog.form.shown[0].buttons, std::vector<std::string>{"OK"});
    EXPECT_EQ(Win_ShowMessage("no screen"), 0);
    // The caption is global, so it is put back by hand.
    g_WindowCaption = "";
}

// --- uncaught exceptions -----------------------------------------------------------

// Runs in a death-test child: errors print to standard error.
void PrepareChild()
{
    // Static, because g_OutputConsole keeps pointing at it after this function has returned.
    static LineConsole console(stderr);
    g_OutputConsole = &console;
    // Without headless mode the report would go to a dialog, and the child has nobody to answer
    // it.
    g_ErrorSettings.headless = true;
    g_ErrorAbortRequested = false;
}

[[noreturn]] void ThrowAndLeaveUncaught(const char* text)
{
    PrepareChild();
    g_ErrorsThrow = true;
    try {
        // The frame is inside the try block and is gone when the handler runs. The chain in the
        // printed report must therefore come from the exception's own stack trace.
        StackTraceFrame frame("qwl_Script_boom");
        frame.line = 4;
        Error_Show("%s", text);
    } catch (OVQWLException& exception) {
        VM_UncaughtException(&exception.value);
    }
    // Reached only if VM_UncaughtException returns. The abort then ends the child by a signal,
    // which none of the expected exit codes match.
    std::abort();
}

// Installs a native routine as the game's handler, wrapped in a method object as a script function
// would be. The handler is global, so this is called only inside death-test children, where it
// ends with the process.
void SetHandler(BuiltinRoutine routine)
{
    auto* method = new CScriptRef(g_DefaultSlotCount, VALUE_UNSET);
    method->m_pNativeRoutine = routine;
    RValue_InitObject(&g_UnhandledExceptionHandler, method);
}

TEST(ErrorPathDeathTest, UncaughtErrorPrintsTheFramedReportAndExitsWithOne)
{
    // A pattern for a row of 92 hash signs. The expected output is a regular expression, which is
    // also why the parentheses around the line are escaped further down.
    const std::string frame = "#{92}\n";
    // The statement runs in a child process, so the globals it changes do not reach the other
    // tests.
    EXPECT_EXIT(ThrowAndLeaveUncaught("boom"), testing::ExitedWithCode(1),
                "ERROR!!! :: " + frame +
                    "ERROR in\naction number 1\nof Create Event\nfor object <undefined>:\n\n\nboom\n" + frame +
                    "qwl_Script_boom \\(line 4\\)\n");
    // A thrown value that is not an exception struct is reported as its text.
    EXPECT_EXIT(
        {
            PrepareChild();
            RValue thrown;
            RValue_InitString(&thrown, "thrown text");
            VM_UncaughtException(&thrown);
        },
        testing::ExitedWithCode(1), "ERROR!!! :: thrown text\n");
}

TEST(ErrorPathDeathTest, TheGamesHandlerDecidesTheExitCode)
{
    // The handler gets the exception struct as its single argument, and the number it leaves in
    // the result becomes the exit code. The empty pattern accepts whatever is printed.
    EXPECT_EXIT(
        {
            SetHandler([](RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
                EXPECT_EQ(argc, 1);
                EXPECT_EQ(RValue_Kind(&args[0]), VALUE_OBJECT);
                RValue_AssignReal(&result, 7);
            });
            ThrowAndLeaveUncaught("handled");
        },
        testing::ExitedWithCode(7), "");
    // A handler that leaves the result alone exits with its starting value, 1.
    EXPECT_EXIT(
        {
            SetHandler([](RValue&, CInstance*, CInstance*, int32_t, RValue*) {});
            ThrowAndLeaveUncaught("handled");
        },
        testing::ExitedWithCode(1), "");
    // An error inside the handler ends the process too.
    EXPECT_EXIT(
        {
            SetHandler([](RValue&, CInstance*, CInstance*, int32_t, RValue*) { Error_Show("handler broke"); });
            ThrowAndLeaveUncaught("first");
        },
        testing::ExitedWithCode(1), "handler broke");
}

TEST(ErrorPathDeathTest, FatalMachineErrorBeforeLoadExitsWithMinusOne)
{
    // The process exits with -1, but only the low eight bits of an exit status reach the parent,
    // which sees 255.
    EXPECT_EXIT(
        {
            PrepareChild();
            VM_Error(nullptr, "stack %s", "overflow");
        },
        testing::ExitedWithCode(255), "stack overflow");
}

// --- crash dumps -------------------------------------------------------------------

std::vector<std::string> DumpFiles(const std::string& folder)
{
    // Lists the names ending in .dmp, in directory order. A folder that cannot be opened gives an
    // empty list, so a dump folder that was never made shows up as a wrong count.
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            // The length check comes first, because size() - 4 would wrap around for a shorter
            // name such as "." and compare would throw.
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".dmp") == 0) names.push_back(name);
        }
        closedir(dir);
    }
    return names;
}

// The shell's handler (-minidump) writes the dump and ends the process.
TEST(ErrorPathDeathTest, CrashSignalWritesADumpNamedByANewUuid)
{
    // A writable array and not a string literal, since mkdtemp replaces the X characters in place.
    char folderTemplate[] = "/tmp/corvellan_dump_XXXXXX";
    ASSERT_NE(mkdtemp(folderTemplate), nullptr);
    // The dumps folder does not exist yet. The dump can only appear there if writing it creates
    // the folder first.
    const std::string folder = std::string(folderTemplate) + "/dumps/";

    // The signal is raised in the child after the handlers are installed. A normal exit with code
    // 1 shows that the handler ended the process and not the signal's default action.
    EXPECT_EXIT(
        {
            MiniDump_SetFolder(folder.c_str());
            Runner_InstallCrashHandlers();
            std::raise(SIGABRT);
        },
        testing::ExitedWithCode(1), "");

    const std::vector<std::string> names = DumpFiles(folder);
    ASSERT_EQ(names.size(), 1u);
    // In a version 4 UUID the third group starts with 4, and the fourth with 8, 9, a or b, which
    // hold the variant bits.
    const std::regex uuidV4("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}\\.dmp");
    EXPECT_TRUE(std::regex_match(names[0], uuidV4)) << names[0];
    std::ifstream file(folder + names[0]);
    std::stringstream dump;
    dump << file.rdbuf();
    // The dump is compared piecewise, since its addresses differ from run to run.
    EXPECT_NE(dump.str().find("signal: 6 (ABRT)"), std::string::npos) << dump.str();
    EXPECT_NE(dump.str().find("\nbacktrace:\n"), std::string::npos);
    EXPECT_NE(dump.str().find("[stack]"), std::string::npos);  // a line of the memory map

    // rmdir removes only empty folders, so the order is the dump, its folder and then the
    // temporary folder around it.
    unlink((folder + names[0]).c_str());
    rmdir(folder.c_str());
    rmdir(folderTemplate);
}

}  // namespace errors_test
