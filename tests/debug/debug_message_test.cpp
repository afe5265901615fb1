// Debug messages: the 1023-character pieces, and the two built-ins that
// write them.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "runner/bindings/builtin_registry.h"
#include "runner/core/array/array_thing.h"
#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/core/error/error_exception.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/debug/debug_message.h"
#include "runner/debug/debugger_link.h"
#include "runner/gamedata/game_data.h"
#include "runner/script/builtin_table.h"
#include "tests/support/runner_fixture.h"

namespace debug_message_test {

// Keeps every output call as a piece of its own.
class PieceConsole final : public tagIConsole {
public:
    // The implicit this counts as argument 1, so the format string is argument 2 and its values
    // start at 3.
    void Output(const char* format, ...) override __attribute__((format(printf, 2, 3)))
    {
        // Far larger than the longest expected piece, 1025 characters; vsnprintf would cut
        // anything longer and falsify the lengths.
        char piece[8192];
        va_list arguments;
        va_start(arguments, format);
        vsnprintf(piece, sizeof piece, format, arguments);
        va_end(arguments);
        pieces.emplace_back(piece);
    }
    std::vector<std::string> pieces;
};

class DebugMessageTest : public test_support::RunnerTest {
protected:
    void SetUp() override { g_OutputConsole = &console; }
    // The hook is global and would otherwise go on receiving the messages of later tests.
    void TearDown() override { DebugMessage_SetLinkHook(nullptr); }

    PieceConsole console;
};

// The caller takes over the string's reference and has to release it or pass it on.
RValue String(const char* text)
{
    RValue value;
    RValue_InitString(&value, text);
    return value;
}

RValue Real(double real)
{
    RValue value;
    RValue_InitReal(&value, real);
    return value;
}

TEST_F(DebugMessageTest, LongTextsGoOutIn1023CharacterPieces)
{
    // A text of 1024 characters still goes out whole, as 1025 with its newline. Longer ones are
    // cut every 1023: 3000 gives 1023, 1023 and the remaining 954 plus the newline, and 2047 gives
    // 1023, 1023 and 1 plus the newline.
    struct Case {
        size_t length;
        std::vector<size_t> pieces;  // lengths, the newline of the last one included
    };
    const Case cases[] = {
        {3000, {1023, 1023, 955}}, {1024, {1025}},          {1025, {1023, 3}},
        {2046, {1023, 1024}},      {2047, {1023, 1023, 2}}, {0, {1}},
    };
    for (const Case& c : cases) {
        console.pieces.clear();
        // The temporary std::string ends with this statement, so the value must hold its own copy
        // of the text.
        RValue text = String(std::string(c.length, 'q').c_str());
        DebugMessage_Write(&text);
        RValue_Release(&text);
        std::vector<size_t> lengths;
        for (const std::string& piece : console.pieces) lengths.push_back(piece.size());
        EXPECT_EQ(lengths, c.pieces) << c.length;
        EXPECT_EQ(console.pieces.back().back(), '\n');
    }
}

TEST_F(DebugMessageTest, NonStringsAreWrittenAsTheirTextAndReachTheLink)
{
    // Static because the hook's lambda captures nothing and so cannot reach an ordinary local. It
    // is emptied first since it survives a repeated run of the test.
    static std::vector<std::string> linked;
    linked.clear();
    DebugMessage_SetLinkHook([](const char* text) { linked.emplace_back(text); });
    RValue number = Real(12);
    DebugMessage_Write(&number);
    RValue undefined;
    RValue_InitUndefined(&undefined);
    DebugMessage_Write(&undefined);
    EXPECT_EQ(console.pieces, (std::vector<std::string>{"12\n", "undefined\n"}));
    // The link gets the bare text; the newline is added for the console alone.
    EXPECT_EQ(linked, (std::vector<std::string>{"12", "undefined"}));
}

// Calls a registered built-in by name, as compiled code would.
class DebugBuiltinsTest : public DebugMessageTest {
protected:
    // Runs once before the suite's first test, as Call looks its routines up by name.
    static void SetUpTestSuite() { BuiltinRegistry_RegisterGroups(); }

    // Takes over the references in args, so callers can pass fresh values and forget them.
    void Call(const char* name, std::vector<RValue> args)
    {
        int32_t id = -1;
        // ASSERT_TRUE leaves just this function, which is why Call returns void and takes no
        // result back.
        ASSERT_TRUE(Builtin_Find(name, &id)) << name;
        const char* found = nullptr;
        BuiltinRoutine routine = nullptr;
        int32_t argumentCount = 0;
        Builtin_GetInfo(id, &found, &routine, &argumentCount);
        // The arguments are released however the call ends.
        struct Release {
            std::vector<RValue>& values;
            ~Release()
            {
                for (RValue& value : values) RValue_Release(&value);
            }
        } release{args};
        // The built-ins called here give no result, so the value must still be undefined
        // afterwards.
        RValue result;
        RValue_InitUndefined(&result);
        routine(result, nullptr, nullptr, static_cast<int32_t>(args.size()), args.data());
        EXPECT_EQ(RValue_Kind(&result), VALUE_UNDEFINED);
    }

    // The elements move into the array with their references; no further count is taken.
    static RValue Array(std::vector<RValue> elements)
    {
        RValue value;
        value.arr = Array_Create();
        value.flags = 0;
        value.kind = VALUE_ARRAY;
        // One slot more than needed, so an empty list still asks for a block of non-zero size.
        value.arr->m_pItems = static_cast<RValue*>(MM_AllocClear(sizeof(RValue) * (elements.size() + 1)));
        value.arr->m_length = static_cast<int32_t>(elements.size());
        for (size_t i = 0; i < elements.size(); ++i) value.arr->m_pItems[i] = elements[i];
        return value;
    }

    // The error message a call raises once the game is loaded, or "".
    std::string ErrorOf(const char* name, std::vector<RValue> args)
    {
        // Errors arrive as exceptions while this is set, and the test reads their text from there.
        g_ErrorsThrow = true;
        std::string message;
        try {
            Call(name, std::move(args));
        } catch (OVQWLException& exception) {
            message = OVQWLException_GetMessage(exception);
        }
        g_ErrorsThrow = false;
        return message;
    }
};

TEST_F(DebugBuiltinsTest, ShowDebugMessageFillsPlaceholdersOnlyWithArguments)
{
    Call("show_debug_message", {Real(12)});
    // Without further arguments the text is written as it stands, placeholders included.
    Call("show_debug_message", {String("{0} stays")});
    Call("show_debug_message", {String("{0} + {0} = {1}"), Real(2), Real(4)});
    // Argument 2 does not exist, so "{2}" stays. The lone brace before "{0}" is ordinary text and
    // does not stop the inner placeholder from being filled.
    Call("show_debug_message", {String("{1}{0}|{2}|{ {0} }"), String("a"), String("b")});
    // Inserted text is not searched again: the "{1}" that came from argument 0 stays although
    // there is an argument 1.
    Call("show_debug_message", {String("{0}"), String("{1}"), String("not rescanned")});
    Call("show_debug_message", {Real(7), String("x")});  // a number is no format
    EXPECT_EQ(console.pieces,
              (std::vector<std::string>{"12\n", "{0} stays\n", "2 + 2 = 4\n", "ba|{2}|{ a }\n", "{1}\n", "7\n"}));
}

TEST_F(DebugBuiltinsTest, ShowDebugMessageExtTakesTheArrayElements)
{
    Call("show_debug_message_ext", {String("{0}-{1}"), Array({Real(1), String("b")})});
    // An empty array has no element 0, so the placeholder stays.
    Call("show_debug_message_ext", {String("{0}"), Array({})});
    EXPECT_EQ(console.pieces, (std::vector<std::string>{"1-b\n", "{0}\n"}));

    // The message names string_build_ext, not the built-in that was called.
    EXPECT_EQ(ErrorOf("show_debug_message_ext", {Real(1), Array({})}),
              "string_build_ext :: argument 0 is not a string");
    EXPECT_EQ(ErrorOf("show_debug_message_ext", {String("{0}"), Real(3)}),
              "string_build_ext :: argument 1 is not an array");
}

// A game built for debugging queues each message as a debugger event of
// category 1 while a link's server exists; one whose header sets the debug
// byte does not.
TEST_F(DebugBuiltinsTest, MessagesAreDebuggerEventsUnlessTheHeaderSaysOtherwise)
{
    const DebugLinkHooks saved = g_DebugLinkHooks;
    // An empty function is enough, because it is the hook's presence that counts as having a
    // server.
    g_DebugLinkHooks.serviceServer = [] {};
    g_DebugLink.events.clear();
    Call("show_debug_message", {Real(12)});
    g_GameHeader.debugByte = 1;
    Call("show_debug_message", {Real(13)});
    g_GameHeader.debugByte = 0;
    // Two messages were written but one event is queued: "13" was sent while the header's debug
    // byte was set.
    ASSERT_EQ(g_DebugLink.events.size(), 1u);
    EXPECT_EQ(g_DebugLink.events[0].category, 1u);
    EXPECT_EQ(g_DebugLink.events[0].text, "12");
    g_DebugLink.events.clear();
    g_DebugLinkHooks = saved;
}

}  // namespace debug_message_test
