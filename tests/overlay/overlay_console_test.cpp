// The Log window's command line: splitting, history, completion and running commands.
#include <gtest/gtest.h>

#include <cstring>
#include <imgui.h>
#include <imgui_internal.h>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "runner/bindings/builtin_registry.h"
#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/core/error/stack_trace.h"
#include "runner/core/gc/gc.h"
#include "runner/core/tconsole.h"
#include "runner/core/variable_names.h"
#include "runner/core/value/value.h"
#include "runner/debug/debug_overlay.h"
#include "runner/overlay/overlay.h"
#include "runner/overlay/overlay_console.h"
#include "runner/script/builtin_table.h"
#include "tests/support/runner_fixture.h"

namespace overlay_console_test {

// Exercises the command line at two levels: direct calls to the splitter, history, completion
// helpers and DebugOverlay_EnterLine, and whole ImGui frames driven through stub platform and
// renderer tables. Commands run through test built-ins; Echo leaves what it received in g_kinds,
// and printed output is read back from the overlay's shared log. Key presses travel through
// g_held, which the overlay polls by way of Held. The built-in table, log hook and overlay hooks
// are global, so the fixtures set them up before each test and undo them afterwards, the window
// fixture wrapping the command fixture.
std::vector<std::string> Split(const char* line)
{
    // The splitter takes a writable char pointer, so it gets a local copy of the line. Its words
    // are copied into strings before that buffer goes out of scope.
    std::string text = line;
    std::vector<std::string> words;
    for (char* word : DebugOverlay_SplitCommandLine(text.data())) words.emplace_back(word);
    return words;
}

TEST(OverlayConsole, SplitsAtSpacesOutsideQuotes)
{
    EXPECT_EQ(Split("  show_debug_message  \"a b\"  12 "), (std::vector<std::string>{"show_debug_message", "a b", "12"}));
    // A quote opening in mid-word still holds the space together, but the quotes stay in the word.
    // An empty pair gives an empty word, not nothing.
    EXPECT_EQ(Split("f x\"y z\" \"\""), (std::vector<std::string>{"f", "x\"y z\"", ""}));
    EXPECT_TRUE(Split("    ").empty());
}

TEST(OverlayConsole, HistoryWalksFromTheNewestAndWraps)
{
    ConsoleHistory history;
    // With no lines there is nothing to step to and the result is null, so the dereferences below
    // depend on the three lines added first.
    EXPECT_EQ(history.Step(true), nullptr);
    for (const char* line : {"one", "two", "three"}) history.Add(line);
    std::vector<std::string> shown;
    // Four steps over three lines: the fourth goes from the oldest, "one", back round to "three".
    for (int i = 0; i < 4; ++i) shown.push_back(*history.Step(true));
    EXPECT_EQ(shown, (std::vector<std::string>{"three", "two", "one", "three"}));
    history.Reset();
    // After a reset the other direction also starts at the newest line, and its next step wraps to
    // the oldest.
    EXPECT_EQ(*history.Step(false), "three");
    EXPECT_EQ(*history.Step(false), "one");
}

TEST(OverlayConsole, CompletionWaitsForTwoCharactersAndANewLength)
{
    // Carries the last completed length from call to call: 2 is wanted once, refused while the
    // length is still 2, and wanted again at 3.
    int32_t last = -1;
    EXPECT_FALSE(DebugOverlay_CompletionWanted(1, &last));
    EXPECT_TRUE(DebugOverlay_CompletionWanted(2, &last));
    EXPECT_FALSE(DebugOverlay_CompletionWanted(2, &last));
    EXPECT_TRUE(DebugOverlay_CompletionWanted(3, &last));

    const char* names[] = {"draw_text", "text", "a_text_b", "texture", "textA", "textB"};
    std::vector<const char*> sorted(std::begin(names), std::end(names));
    // The exact match comes first, then names starting with the text, then names merely containing
    // it. Among the prefixed names "textB" precedes "texture" because capitals sort before small
    // letters in byte order.
    std::sort(sorted.begin(), sorted.end(),
              [](const char* a, const char* b) { return DebugOverlay_CompareCandidates("text", a, b) < 0; });
    EXPECT_EQ(std::vector<std::string>(sorted.begin(), sorted.end()),
              (std::vector<std::string>{"text", "textA", "textB", "texture", "a_text_b", "draw_text"}));
}

std::vector<std::string> g_kinds;

// Turns each argument into a text naming its kind and value, replacing the previous call's list.
// The fixed result 7 is what the log shows after the command.
void Echo(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    g_kinds.clear();
    for (int32_t i = 0; i < argc; ++i) {
        const RValue* arg = &args[i];
        switch (RValue_Kind(arg)) {
            case VALUE_OBJECT: g_kinds.push_back(arg->obj == g_pGlobalObject ? "global" : "object"); break;
            // std::to_string writes six decimals, so 1e3 is expected as "real 1000.000000".
            case VALUE_REAL: g_kinds.push_back("real " + std::to_string(arg->real)); break;
            case VALUE_BOOL: g_kinds.push_back(arg->v64 != 0 ? "true" : "false"); break;
            case VALUE_STRING: g_kinds.push_back(std::string("string ") + RValue_GetStringOrEmpty(arg)); break;
            default: g_kinds.push_back("other"); break;
        }
    }
    RValue_InitReal(&result, 7);
}

// Fails as a built-in does once the game is loaded, two script frames deep.
void Fail(RValue&, CInstance*, CInstance*, int32_t, RValue*)
{
    // The frames nest in order of construction, so the logged stack lists inner_script before
    // outer_script.
    StackTraceFrame outer("outer_script");
    outer.line = 4;
    StackTraceFrame inner("inner_script");
    inner.line = -1;
    const bool throwing = g_ErrorsThrow;
    g_ErrorsThrow = true;
    try {
        Error_Show("test_fail :: %s", "broken");
    } catch (...) {
        // The flag is global, so its earlier value goes back before the exception travels on to
        // the command runner.
        g_ErrorsThrow = throwing;
        throw;
    }
}

void ThrowOther(RValue&, CInstance*, CInstance*, int32_t, RValue*) { throw std::bad_alloc(); }

// Copies the text while holding the log's mutex, so tests compare a snapshot after the lock is
// released.
std::string Log()
{
    std::lock_guard lock(Overlay_LogMutex());
    return std::string(Overlay_LogText().begin(), Overlay_LogText().end());
}

class OverlayCommands : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        Builtin_FreeTable();
        BuiltinRegistry_RegisterGroups();
        Builtin_Register("test_echo", Echo, -1);
        Builtin_Register("test_fail", Fail, 0);
        Builtin_Register("test_throw_other", ThrowOther, 0);
        Overlay_ClearLog();
        // Hooked up after the log is cleared; from here console output lands in the text that
        // Log() reads.
        Console_SetLogHook(DebugOverlay_AppendLog);
    }
    void TearDown() override
    {
        Console_SetLogHook(nullptr);
        Overlay_ClearLog();
        Builtin_FreeTable();
    }
};

TEST_F(OverlayCommands, ArgumentsBecomeValuesAndTheResultIsPrinted)
{
    ConsoleHistory history;
    // A bare word that is neither a number, a boolean nor "global" falls back to a string, as
    // "word" does.
    DebugOverlay_EnterLine(&history, "test_echo global 1e3 \"a b\" true false word");
    EXPECT_EQ(g_kinds, (std::vector<std::string>{"global", "real 1000.000000", "string a b", "true", "false",
                                                 "string word"}));
    EXPECT_EQ(Log(), ">test_echo global 1e3 \"a b\" true false word\n7\n");
    EXPECT_EQ(history.lines.size(), 1u);
}

TEST_F(OverlayCommands, UnknownNamesAndEmptyLines)
{
    ConsoleHistory history;
    // A line of spaces only is dropped entirely: no echo, no error and no history entry.
    DebugOverlay_EnterLine(&history, "     ");
    EXPECT_EQ(Log(), "");
    EXPECT_TRUE(history.lines.empty());
    DebugOverlay_EnterLine(&history, "help");
    EXPECT_EQ(Log(), ">help\nERROR : unknown command \"help\"\n");
}

// A command's script error is logged with its message and call stack, no
// result line follows, and the game goes on; anything else thrown is named
// as it stands.
TEST_F(OverlayCommands, AFailingCommandLogsItsErrorAndTheGameGoesOn)
{
    ConsoleHistory history;
    DebugOverlay_EnterLine(&history, "test_fail");
    EXPECT_EQ(Log(), ">test_fail\nERROR : test_fail :: broken\ninner_script\nouter_script (line 4)\n");
    EXPECT_FALSE(g_ErrorAbortRequested);

    Overlay_ClearLog();
    DebugOverlay_EnterLine(&history, "test_throw_other");
    EXPECT_EQ(Log(), ">test_throw_other\nERROR : unhandled exception");
}

// The Log window itself, driven frame by frame: keys held as the runner's
// key codes, typed characters handed over as the runner hands them.
std::set<int32_t> g_held;
bool Held(int32_t code) { return g_held.count(code) != 0; }
bool NoButton(int32_t) { return false; }
void Size(int32_t* width, int32_t* height)
{
    *width = 800;
    *height = 600;
}
// Keeps the pointer outside the 800 x 600 window, so it hovers over nothing.
void Mouse(float* x, float* y) { *x = *y = -1.0f; }
double Delta() { return 1.0 / 60.0; }
void Nothing() {}
void NothingSized(int32_t, int32_t) {}
void Scissor(int32_t, int32_t, int32_t, int32_t) {}
std::vector<uint8_t> g_sink;
// Every batch reuses the one buffer, since these tests never look at the vertices; a later call
// may move or overwrite it.
void* Alloc(Texture*, int32_t count)
{
    g_sink.resize(static_cast<size_t>(count) * 24);
    return g_sink.data();
}
// A made-up non-null handle, which the stubs here never dereference.
Texture* Make(const uint8_t*, int32_t, int32_t) { return reinterpret_cast<Texture*>(uintptr_t{0x40}); }
void Free(Texture*) {}

constexpr int32_t kTab = 9;
constexpr int32_t kEnter = 13;

class LogWindow : public OverlayCommands {
protected:
    void SetUp() override
    {
        OverlayCommands::SetUp();
        // Static because the overlay is handed the tables' addresses and uses them after SetUp
        // returns.
        static constexpr OverlayPlatform kPlatform = {Size, Mouse, Held, NoButton, Delta};
        static constexpr OverlayRenderer kRenderer = {Nothing, NothingSized, NothingSized, Nothing,
                                                      Scissor, Alloc,   Make,         Free};
        Overlay_SetPlatform(&kPlatform);
        Overlay_SetRenderer(&kRenderer);
        Overlay_InstallHooks();
        DebugOverlay_SetScale(1.0f);
        Overlay_DestroyContext();  // a context of the test's own, without settings files
        Overlay_Init();
        // Cleared again because the tests compare the whole log, which must not hold anything
        // written during start-up.
        Overlay_ClearLog();
        DebugOverlay_SetFlags(OVERLAY_FLAG_OPEN | OVERLAY_FLAG_LOG);
        for (int i = 0; i < 3; ++i) Frame();  // the command line takes the keyboard
    }
    void TearDown() override
    {
        Overlay_DestroyContext();
        g_DebugOverlayHooks = DebugOverlayHooks{};
        Overlay_SetPlatform(nullptr);
        Overlay_SetRenderer(nullptr);
        DebugOverlay_SetFlags(0);
        g_held.clear();
        OverlayCommands::TearDown();
    }
    static void Frame()
    {
        DebugOverlay_BeginFrame();
        DebugOverlay_Draw();
    }
    // Held for a frame, then let go for a few, as a player's key is.
    static void Press(int32_t code)
    {
        // The release matters as much as the press: without frames in between, two Enters in a row
        // would look like one long hold.
        g_held.insert(code);
        Frame();
        g_held.erase(code);
        for (int i = 0; i < 3; ++i) Frame();
    }
    static void Type(const char* text)
    {
        // The cast keeps bytes above 127 from turning negative where char is signed.
        for (const char* c = text; *c != '\0'; ++c) Overlay_AddInputCharacter(static_cast<uint8_t>(*c));
        Frame();
    }
};

// Tab offers the names the runner knows, the game's own variables among
// them; Enter takes the first and Enter again runs the completed line.
TEST_F(LogWindow, TabCompletesAGameVariableAndEnterRunsTheLine)
{
    Variable_InitNameTables(4, 4);
    Variable_RecordNamedVariable("zz_score", VARIABLE_ID_NAMED_BASE);
    Variable_RecordNamedVariable("zz_scale", VARIABLE_ID_NAMED_BASE + 2);  // position 1 stays empty
    // Matches zz_score but not zz_scale, so the first candidate is certain.
    Type("zz_sco");
    Press(kTab);
    EXPECT_NE(ImGui::FindWindowByName("input_popup"), nullptr);
    Press(kEnter);  // takes the candidate
    Press(kEnter);  // runs the line
    // The full name in the echo proves the completion was taken; the error follows because
    // zz_score is a variable, not a built-in.
    EXPECT_EQ(Log(), ">zz_score\nERROR : unknown command \"zz_score\"\n");

    // Both names are offered; the empty position offers nothing.
    std::vector<const char*> candidates;
    DebugOverlay_CollectCandidates(&candidates, "zz_");
    EXPECT_EQ(std::vector<std::string>(candidates.begin(), candidates.end()),
              (std::vector<std::string>{"zz_scale", "zz_score"}));
    // An unused position must not surface under a placeholder name. The vector still holds two
    // names here, so the call must also replace earlier contents.
    DebugOverlay_CollectCandidates(&candidates, "<unknown");
    EXPECT_TRUE(candidates.empty());
    // The name tables are global; freeing them keeps these names out of later tests.
    Variable_FreeTables();
}

}  // namespace overlay_console_test
