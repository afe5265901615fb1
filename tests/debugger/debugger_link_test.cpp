// The debugger link: closed as the product leaves it, the requests answered
// in memory (status with the profiler, batches, buffer pages, addresses from
// packets), and a loopback debugger served by ticks and by the thread that
// stands in while a modal dialog blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "runner/buffers/buffer.h"
#include "runner/buffers/buffer_table.h"
#include "runner/bytecode/vm_breakpoints.h"
#include "runner/bytecode/vm_context.h"
#include "platform/window/message_box_null.h"
#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/core/error/error_settings.h"
#include "runner/core/frame_timing.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/run_flags.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/struct_building.h"
#include "runner/core/value/value.h"
#include "runner/debug/debug_link.h"
#include "runner/debug/debugger_link.h"
#include "runner/debug/profiler.h"
#include "runner/debugger/debugger_records.h"
#include "runner/debugger/debugger_server.h"
#include "runner/gamedata/debug_companion.h"
#include "runner/net/socket_table.h"
#include "runner/shell/startup.h"
#include "runner/window_base/message_pump.h"
#include "runner/window_base/window_shared_block.h"
#include "tests/bytecode/vm_test_support.h"
#include "tests/debugger/debugger_test_support.h"
#include "tests/net/socket_test_support.h"
#include "tests/support/capturing_console.h"

namespace debugger_test {

int64_t s_fakeNs = 0;
int64_t FakeNs() { return s_fakeNs; }

class Link : public DebuggerTest {
protected:
    Link()
    {
        m_saved = g_DebugConsole;
        g_DebugConsole = &m_console;
        m_savedOutput = g_OutputConsole;
        g_OutputConsole = &m_output;
    }
    ~Link() override
    {
        g_DebugConsole = m_saved;
        g_OutputConsole = m_savedOutput;
    }

    test_support::CapturingConsole m_console;
    test_support::CapturingConsole m_output;
    tagIConsole* m_saved = nullptr;
    tagIConsole* m_savedOutput = nullptr;
};

// The status payload up to the profiler's export, whose first word it answers.
struct Status {
    uint32_t waiting, token, fps;
    int32_t frame;
    std::vector<std::pair<uint16_t, std::string>> events;
    std::string capture;
    int32_t profiledFrames;
};

Status ReadStatus(Reply& in)
{
    Status s{};
    s.waiting = in.U32();
    s.token = in.U32();
    s.fps = in.U32();
    for (uint32_t i = 0; i < s.fps; ++i) in.F32();
    s.frame = in.S32();
    in.U32();
    in.U64();
    for (uint16_t n = in.U16(); n > 0; --n) {
        const uint16_t category = in.U16();
        s.events.emplace_back(category, in.Text());
    }
    s.capture = in.Text();
    s.profiledFrames = in.S32();
    return s;
}

TEST_F(Link, ClosedTheLinkDoesNothing)
{
    Debug_InitRemoteInterface();
    EXPECT_FALSE(Debug_IsConnected());
    EXPECT_FALSE(Debug_ServerExists());
    g_DebugLink.waitAtStart = true;
    Debug_TickLink();
    EXPECT_TRUE(g_DebugLink.waitAtStart);
    EXPECT_FALSE(Debug_WaitingForDebugger());
    Debug_AddEvent("Show modal dialog", 1);
    EXPECT_TRUE(g_DebugLink.events.empty());
    DebuggerThread_Start();
    EXPECT_FALSE(DebuggerThread_Running());
    DebuggerThread_Stop();
    EXPECT_EQ(g_VMDebugHooks.linkExists, nullptr);
}

TEST_F(Link, AStatusTurnsTheProfilerOnAndTheNextCarriesItsFigures)
{
    Profiler_SetClock(FakeNs);
    g_FrameCounter = 41;
    std::vector<uint8_t> bytes = Send(Request(1).U32(77).S32(1));
    Reply first(bytes, 1);
    const Status before = ReadStatus(first);
    EXPECT_EQ(before.token, 77u);
    EXPECT_EQ(before.frame, 41);
    EXPECT_EQ(before.profiledFrames, 0);
    EXPECT_TRUE(g_Profiler.Enabled());

    for (int i = 0; i < 3; ++i) {
        Profiler_BeginFrame();
        Profiler_BeginStep();
        s_fakeNs += 1000000;
        Profiler_EndStep();
        Profiler_EndFrame();
    }
    bytes = Send(Request(1).U32(78).S32(0));
    Reply second(bytes, 1);
    EXPECT_GT(ReadStatus(second).profiledFrames, 0);
    EXPECT_FALSE(g_Profiler.Enabled());
}

TEST_F(Link, ABatchAnswersEachEntryInOrder)
{
    g_DebugLink.pickedInstance = 100005;
    const std::vector<uint8_t> bytes = Send(Request(19).S32(2).S32(15).S32(1).U32(9).S32(0));
    Reply in(bytes, 19);
    EXPECT_EQ(in.U32(), 2u);
    EXPECT_EQ(in.U32(), 15u);
    EXPECT_EQ(in.U32(), 100005u);
    EXPECT_EQ(in.U32(), 1u);
    const Status status = ReadStatus(in);
    EXPECT_EQ(status.token, 9u);
    EXPECT_EQ(status.waiting, 0u);
    EXPECT_EQ(in.Left(), 0u);

    // A count beyond what the request holds stops at its end.
    const std::vector<uint8_t> cut = Send(Request(19).S32(1000000).S32(15));
    Reply short_(cut, 19);
    EXPECT_EQ(short_.U32(), 1u);
}

TEST_F(Link, BufferPagesAreCutToTheBuffer)
{
    const int32_t id = Buffer_Create(3000, BUFFER_FIXED, 1);
    IBuffer* buffer = Buffer_Get(id);
    for (int32_t i = 0; i < 3000; ++i) buffer->Data()[i] = static_cast<uint8_t>(i % 251);
    const std::vector<uint8_t> bytes = Send(Request(16).U32(2).S32(id).U32(5).S32(id + 40).U32(0));
    Reply in(bytes, 16);
    EXPECT_EQ(in.U32(), static_cast<uint32_t>(id));
    EXPECT_EQ(in.U32(), 3000u);
    EXPECT_EQ(in.U32(), static_cast<uint32_t>(BUFFER_FIXED));
    EXPECT_EQ(in.U32(), 1u);
    EXPECT_EQ(in.U32(), 0u);
    EXPECT_EQ(in.U32(), 2048u);
    ASSERT_EQ(in.U32(), 952u);
    ASSERT_GE(in.Left(), 952u);
    EXPECT_EQ(std::memcmp(in.At(), buffer->Data() + 2048, 952), 0);
    in.MoveTo(in.At() + 952);
    EXPECT_EQ(in.U32(), static_cast<uint32_t>(id + 40));
    EXPECT_EQ(in.U32(), 0xFFFFFFFFu);
    Buffer_Free(id);
}

TEST_F(Link, AddressesFromPacketsAreUsedOnlyWhenTheyNameLiveObjects)
{
    OVObjectBase* object = gc_test::NewStruct();
    GC_AddRoot(object);
    OVObjectBase_SetMemberReal(object, "hp", 1, 0);
    OVObjectBase* const shared = object->m_pPrototype;
    object->m_pPrototype = nullptr;  // its own member only
    uint64_t notAnObject[8] = {};
    const auto live = reinterpret_cast<uint64_t>(object);
    const auto bogus = reinterpret_cast<uint64_t>(&notAnObject[2]);
    const std::vector<uint8_t> structs = Send(Request(8).U32(3).U64(live).U64(bogus).U64(0));
    Reply in(structs, 8);
    EXPECT_EQ(in.U32(), 3u);
    EXPECT_EQ(in.U64(), live);
    EXPECT_EQ(in.U32(), 1u);
    EXPECT_EQ(in.U32(), 1u);  // one member
    in.Text();
    in.U32();
    in.F64();
    EXPECT_EQ(in.U64(), bogus);
    EXPECT_EQ(in.U32(), 0u);
    EXPECT_EQ(in.U64(), 0u);
    EXPECT_EQ(in.U32(), 0u);

    const std::vector<uint8_t> arrays = Send(Request(12).U32(1).U64(bogus).S32(0));
    Reply a(arrays, 12);
    EXPECT_EQ(a.U32(), 1u);
    EXPECT_EQ(a.U64(), bogus);
    EXPECT_EQ(a.U32(), 0u);
    object->m_pPrototype = shared;
    GC_RemoveRoot(object);
}

// The getter lends a member's value to the struct record: sending a struct
// leaves its string members as they were.
TEST_F(Link, SendingAStructLeavesItsStringMembersAlone)
{
    OVObjectBase* object = gc_test::NewStruct();
    GC_AddRoot(object);
    OVObjectBase_SetMemberString(object, "name", "lantern", 0);
    const RValue* member = OVObjectBase_FindMember(object, "name");
    ASSERT_NE(member, nullptr);
    ASSERT_EQ(RValue_Kind(member), static_cast<uint32_t>(VALUE_STRING));
    // A holder of the test's own keeps the text alive whatever the record does.
    RValue held;
    RValue_CopyConstruct(&held, member);
    const int32_t holders = held.str->m_refCount;
    for (int i = 0; i < 2; ++i) {
        const std::vector<uint8_t> bytes = Send(Request(8).U32(1).U64(reinterpret_cast<uint64_t>(object)));
        Reply in(bytes, 8);
        EXPECT_EQ(in.U32(), 1u);
        in.U64();
        EXPECT_EQ(in.U32(), 1u);
        EXPECT_GE(in.U32(), 1u);
        ASSERT_EQ(held.str->m_refCount, holders) << "after send " << i + 1;
    }
    EXPECT_STREQ(RValue_GetStringOrEmpty(OVObjectBase_FindMember(object, "name")), "lantern");
    RValue_Release(&held);
    GC_RemoveRoot(object);
}

TEST_F(Link, EventsAreKeptWhileTheServerExistsAndDropPastTheLimit)
{
    ASSERT_TRUE(DebuggerLink_OpenForTests(0));
    Debug_AddEvent(std::string(600, 'x').c_str(), 2);
    ASSERT_EQ(g_DebugLink.events.size(), 1u);
    EXPECT_EQ(g_DebugLink.events[0].text.size(), static_cast<size_t>(kDebugEventTextLimit));
    for (int32_t i = 1; i < kDebugEventLimit + 10; ++i) Debug_AddEvent("Surface created", 4);
    EXPECT_EQ(g_DebugLink.events.size(), static_cast<size_t>(kDebugEventLimit));
    EXPECT_TRUE(g_DebugLink.eventsOverflowed);
    const std::vector<uint8_t> bytes = Send(Request(1).U32(0).S32(0));
    Reply in(bytes, 1);
    EXPECT_EQ(ReadStatus(in).events.size(), static_cast<size_t>(kDebugEventLimit));
    EXPECT_TRUE(g_DebugLink.events.empty());
}

// While a link is open the error console's lines reach the debugger in the
// status reply; command 21 sends the debug companion read beside the game.
TEST_F(Link, TheErrorConsoleAndTheDebugCompanionReachTheDebugger)
{
    testing::internal::CaptureStderr();
    ASSERT_TRUE(DebuggerLink_OpenForTests(0));
    g_ErrorConsole->Output("Failed to load the game\n");
    DebuggerLink_Close();
    g_ErrorConsole->Output("not while closed\n");
    testing::internal::GetCapturedStderr();
    std::vector<uint8_t> bytes = Send(Request(1).U32(0).S32(0));
    Reply status(bytes, 1);
    EXPECT_EQ(ReadStatus(status).capture, "Failed to load the game\n");

    auto block = [](const std::vector<uint8_t>& reply) {
        EXPECT_GE(reply.size(), 8u);
        uint32_t size = 0;
        if (reply.size() >= 8) std::memcpy(&size, reply.data() + 4, 4);
        EXPECT_EQ(size, reply.size());
        return std::vector<uint8_t>(reply.begin() + std::min<size_t>(8, reply.size()), reply.end());
    };
    EXPECT_EQ(block(Send(Request(21))), std::vector<uint8_t>(4, 0));
    const std::vector<uint8_t> companion = {'F', 'O', 'R', 'M', 8, 0, 0, 0, 'I', 'N', 'S', 'T', 0, 0, 0, 0};
    auto* copy = static_cast<uint8_t*>(MM_Alloc(companion.size() + 1));
    std::memcpy(copy, companion.data(), companion.size());
    DebugCompanion_Take(copy, static_cast<uint32_t>(companion.size()));
    EXPECT_EQ(block(Send(Request(21))), companion);
    DebugCompanion_Forget();
}

// A breakpoint the table does not take (an address it holds already, or
// memory that is no code) is left out without a word.
TEST_F(Link, BreakpointsTheTableLeavesOutAreLeftOutSilently)
{
    vm_test_support::TestUnit unit("push.d 1\nconv.d.v\nret.v\n");
    const auto at = reinterpret_cast<uint64_t>(unit.assembled.words.data());
    uint64_t notCode[2] = {7, 7};
    Send(Request(9)
             .U32(0)
             .U32(3)
             .U64(at)
             .U32(1)
             .U32(0)
             .U64(at)
             .U32(1)
             .U32(0)
             .U64(reinterpret_cast<uint64_t>(&notCode[0]))
             .U32(1)
             .U32(0));
    EXPECT_EQ(Breakpoint_UsedCount(), 1);
    EXPECT_EQ(m_console.text, "");
    Breakpoint_Reset();
}

TEST_F(Link, UnknownCommandsAreReportedAndAnsweredWithNothing)
{
    for (uint32_t command : {0u, 5u, 22u}) EXPECT_TRUE(Send(Request(command)).empty());
    EXPECT_NE(m_console.text.find("ProcessDebugPacket called with unknown command 5\n"), std::string::npos);
    const std::vector<uint8_t> bytes = Send(Request(19).S32(1).S32(40));
    Reply in(bytes, 19);
    EXPECT_EQ(in.U32(), 1u);
    EXPECT_EQ(in.U32(), 40u);
    EXPECT_EQ(in.Left(), 0u);
    EXPECT_NE(m_console.text.find("Debug_ReadCommand: unknown command 40\n"), std::string::npos);
    // A packet that is not the link's, or too short to hold a command, is ignored.
    std::vector<uint8_t> packet = Request(15).Bytes();
    packet[0] ^= 1;
    std::vector<uint8_t> reply;
    ProcessDebugPacket(nullptr, &reply, packet.data(), static_cast<int32_t>(packet.size()));
    ProcessDebugPacket(nullptr, &reply, packet.data() + 4, 8);
    EXPECT_TRUE(reply.empty());
}

TEST_F(Link, HoldReleaseAndRestartChangeTheGamesState)
{
    ASSERT_TRUE(DebuggerLink_OpenForTests(0));
    Send(Request(3));
    EXPECT_TRUE(g_DebugLink.waiting);
    Send(Request(4));
    EXPECT_FALSE(g_DebugLink.waiting);
    Send(Request(3));
    Send(Request(14));
    EXPECT_FALSE(g_DebugLink.waiting);
    EXPECT_TRUE(g_BreakpointsDisarmed);
    EXPECT_TRUE(DebuggerLink_RestartPending());
    EXPECT_EQ(g_NewRoomCode, -200);
    Debug_ResetCodeBuffers();
    EXPECT_FALSE(g_BreakpointsDisarmed);
    EXPECT_FALSE(DebuggerLink_RestartPending());
    g_NewRoomCode = -1;
}

// A window whose third pass of messages brings the debugger's release, or
// the program's quit.
int s_pumps = 0;
int s_raised = 0;
bool s_quitOnPump = false;
void PumpMessages()
{
    if (++s_pumps != 3) return;
    if (s_quitOnPump)
        g_RunnerQuitSeen = true;  // what the pump does when the process is asked to end
    else
        Debug_SetWaiting(false);
}
void Raise() { ++s_raised; }

TEST_F(Link, TheWaitAtABreakPumpsTheWindowAndAReleaseOutsideFullscreenRaisesIt)
{
    ASSERT_TRUE(DebuggerLink_OpenForTests(0));
    g_DebugLink.connected = true;
    const DebuggerWindowHooks saved = g_DebuggerWindowHooks;
    g_DebuggerWindowHooks = DebuggerWindowHooks{PumpMessages, Raise};
    struct Case {
        bool fullscreen, quit;
        int raised;  // expected
    };
    const Case cases[] = {{false, false, 1}, {true, false, 0}, {false, true, 0}};
    for (const Case& c : cases) {
        s_pumps = 0;
        s_raised = 0;
        s_quitOnPump = c.quit;
        SharedRunnerBlock_Get()->fullscreenWanted = c.fullscreen ? 1 : 0;
        EXPECT_EQ(Debug_WaitForDebugger(), 0) << c.fullscreen << c.quit;
        EXPECT_EQ(s_pumps, 3) << c.fullscreen << c.quit;
        EXPECT_EQ(s_raised, c.raised) << c.fullscreen << c.quit;
        EXPECT_FALSE(g_DebugLink.waiting);
        Runner_ClearQuit();
    }
    SharedRunnerBlock_Get()->fullscreenWanted = 0;
    g_DebuggerWindowHooks = saved;
    g_DebugLink.connected = false;
}

// A runtime error while a debugger is connected: the debugger gets the laid
// out text and holds the game in place of the dialog, whose answer is then
// to go on; a report that aborts still ends the game. Without a debugger the
// dialog comes up.
std::string s_heldError;
void ReleaseWithTheError()
{
    s_heldError = g_DebugLink.errorText;
    Debug_SetWaiting(false);
}

TEST_F(Link, ARuntimeErrorGoesToAConnectedDebuggerInPlaceOfTheDialog)
{
    ASSERT_TRUE(DebuggerLink_OpenForTests(0));
    const DebuggerWindowHooks savedWindow = g_DebuggerWindowHooks;
    const ErrorShellHooks savedShell = g_ErrorShellHooks;
    const ErrorSettings savedSettings = g_ErrorSettings;
    Runner_InstallWindowHooks();
    g_DebuggerWindowHooks = DebuggerWindowHooks{ReleaseWithTheError, nullptr};
    g_ErrorShellHooks.postQuit = nullptr;
    ErrorSettings_SetHeadless(false);
    ErrorSettings_SetDialogEnabled(true);
    NullMessageBoxScope dialog;
    const struct {
        bool connected;
        bool abort;
        size_t dialogs;
        bool aborted;
    } cases[] = {{true, false, 0, false}, {true, true, 0, true}, {false, false, 1, true}};
    for (const auto& c : cases) {
        g_DebugLink.connected = c.connected;
        g_ErrorAbortRequested = false;
        dialog.form.shown.clear();
        s_heldError.clear();
        Error_Display("broken\tthing", c.abort);
        EXPECT_EQ(dialog.form.shown.size(), c.dialogs) << c.connected << c.abort;
        EXPECT_EQ(g_ErrorAbortRequested, c.aborted) << c.connected << c.abort;
        EXPECT_EQ(s_heldError, c.connected ? "\r\n" + std::string(43, '_') + "\r\nbroken       thing" : "");
        EXPECT_EQ(g_DebugLink.errorText, "") << "the text goes with the hold";
    }
    g_ErrorAbortRequested = false;
    g_NewRoomCode = -1;
    g_DebugLink.connected = false;
    g_ErrorSettings = savedSettings;
    g_ErrorShellHooks = savedShell;
    g_DebuggerWindowHooks = savedWindow;
}

// A plain debugger on the other end of a loopback connection.
class Loopback : public Link {
protected:
    // Ticks the link until the condition holds; false when it never did.
    template <typename Done>
    bool TickUntil(Done done)
    {
        for (int i = 0; i < 3000; ++i) {
            Debug_TickLink();
            if (done()) return true;
            poll(nullptr, 0, 1);
        }
        return false;
    }
    static bool Readable(const socket_test::Peer& peer)
    {
        pollfd entry{peer.Handle(), POLLIN, 0};
        return poll(&entry, 1, 0) > 0;
    }
    // A debugger through the handshake, connected as the link sees it.
    socket_test::Peer Connected()
    {
        socket_test::Peer peer = socket_test::Peer::ConnectTo(static_cast<uint16_t>(DebuggerLink_Port()));
        EXPECT_TRUE(TickUntil([&] { return Readable(peer); }));
        EXPECT_EQ(peer.Receive(18).size(), 18u);
        EXPECT_TRUE(peer.Send(socket_test::Answer()));
        EXPECT_TRUE(TickUntil([] { return Debug_IsConnected(); }));
        EXPECT_EQ(peer.Receive(12).size(), 12u);
        return peer;
    }
};

// One sample a tick while the game runs, the last 128 kept; a frame of no
// length gives an infinite rate; a held game adds none.
TEST_F(Loopback, TheFpsHistoryKeepsTheLast128TicksOfARunningGame)
{
    ASSERT_TRUE(DebuggerLink_OpenForTests(0));
    g_LastFrameWork = 20000;
    for (int32_t i = 0; i < 130; ++i) Debug_TickLink();
    EXPECT_EQ(g_DebugLink.fps.size(), 128u);
    EXPECT_EQ(g_DebugLink.fps.back(), 50.0f);
    g_LastFrameWork = 0;
    Debug_TickLink();
    EXPECT_TRUE(std::isinf(g_DebugLink.fps.back()));
    g_DebugLink.fps.clear();
    g_DebugLink.waiting = true;
    Debug_TickLink();
    EXPECT_TRUE(g_DebugLink.fps.empty());
    g_DebugLink.waiting = false;
}

TEST_F(Loopback, ADebuggerConnectsIsAnsweredAndIsServedWhileADialogBlocks)
{
    ASSERT_TRUE(DebuggerLink_OpenForTests(0));
    ASSERT_NE(DebuggerLink_Port(), 0u);
    socket_test::Peer peer = socket_test::Peer::ConnectTo(static_cast<uint16_t>(DebuggerLink_Port()));
    ASSERT_GE(peer.Handle(), 0);
    ASSERT_TRUE(TickUntil([&] { return Readable(peer); }));
    EXPECT_EQ(peer.Receive(18).size(), 18u);
    ASSERT_TRUE(peer.Send(socket_test::Answer()));
    ASSERT_TRUE(TickUntil([] { return Debug_IsConnected(); }));
    EXPECT_EQ(peer.Receive(12).size(), 12u);

    Debug_AddEvent("Room changed", 2);
    ASSERT_TRUE(peer.Send(Request(1).U32(5).S32(0).Bytes()));
    ASSERT_TRUE(TickUntil([&] { return Readable(peer); }));
    std::string reply = peer.Receive(12);
    ASSERT_EQ(reply.size(), 12u);
    uint32_t size = 0;
    std::memcpy(&size, reply.data() + 4, 4);
    reply += peer.Receive(size - reply.size());
    const std::vector<uint8_t> bytes(reply.begin(), reply.end());
    Reply in(bytes, 1);
    const Status status = ReadStatus(in);
    EXPECT_EQ(status.token, 5u);
    ASSERT_EQ(status.events.size(), 1u);
    EXPECT_EQ(status.events[0], (std::pair<uint16_t, std::string>{2, "Room changed"}));

    // A modal dialog: no ticks, the thread answers.
    DebuggerThread_Start();
    EXPECT_TRUE(DebuggerThread_Running());
    g_DebugLink.pickedInstance = 123;
    ASSERT_TRUE(peer.Send(Request(15).Bytes()));
    const std::string picked = peer.Receive(16);
    DebuggerThread_Stop();
    EXPECT_FALSE(DebuggerThread_Running());
    ASSERT_EQ(picked.size(), 16u);
    uint32_t id = 0;
    std::memcpy(&id, picked.data() + 12, 4);
    EXPECT_EQ(id, 123u);

    // Quit, then the debugger goes: the server is taken down.
    ASSERT_TRUE(peer.Send(Request(20).Bytes()));
    ASSERT_TRUE(TickUntil([] { return g_DebugLink.killServer; }));
    peer.Close();
    ASSERT_TRUE(TickUntil([] { return !Debug_ServerExists(); }));
    EXPECT_FALSE(Debug_IsConnected());
    // The connection's changes go to the main console, the link's own lines to the debug console.
    EXPECT_NE(m_output.text.find("Debugger connected\n"), std::string::npos);
    EXPECT_NE(m_output.text.find("Debugger disconnected\n"), std::string::npos);
    EXPECT_EQ(m_console.text.find("Debugger connected\n"), std::string::npos);
    EXPECT_NE(m_console.text.find("Killing debug server\n"), std::string::npos);
}

// The debugger's connection holds no row of the socket table: a full table
// does not turn it away, and freeing every row (what network_destroy does to
// one, and the shut-down to all) leaves it connected and answered.
TEST_F(Loopback, TheDebuggersConnectionStaysOutOfTheSocketTable)
{
    ASSERT_TRUE(DebuggerLink_OpenForTests(0));
    struct FreeRows {
        ~FreeRows() { FreeAllSockets(); }
    } freeRows;
    while (Socket_AllocSlot() >= 0) {}
    socket_test::Peer peer = Connected();
    ASSERT_TRUE(Debug_IsConnected());
    EXPECT_NE(m_console.text.find("Client(-1) Connected: "), std::string::npos) << m_console.text;

    FreeAllSockets();
    g_DebugLink.pickedInstance = 321;
    ASSERT_TRUE(peer.Send(Request(15).Bytes()));
    ASSERT_TRUE(TickUntil([&] { return Readable(peer); }));
    const std::string picked = peer.Receive(16);
    ASSERT_EQ(picked.size(), 16u);
    uint32_t id = 0;
    std::memcpy(&id, picked.data() + 12, 4);
    EXPECT_EQ(id, 321u);
    EXPECT_TRUE(Debug_IsConnected());

    // The game's sockets take rows as before, from the first.
    EXPECT_EQ(Socket_AllocSlot(), 0);
}

TEST_F(Loopback, ABreakpointSetThroughTheLinkHoldsTheRunUntilTheDebuggerReleasesIt)
{
    ASSERT_TRUE(DebuggerLink_OpenForTests(0));
    socket_test::Peer peer = Connected();
    ASSERT_TRUE(Debug_IsConnected());
    vm_test_support::TestUnit unit("push.d 1\npush.d 2\nadd.d.d\nconv.d.v\nret.v\n");
    const auto at = reinterpret_cast<uint64_t>(unit.assembled.words.data()) + 24;
    uint64_t notCode[2] = {7, 7};
    // Two entries: one on the unit's code, one on memory that is no code buffer.
    ASSERT_TRUE(peer.Send(Request(9).U32(0).U32(2).U64(at).U32(1).U32(0)
                              .U64(reinterpret_cast<uint64_t>(&notCode[0])).U32(1).U32(0).Bytes()));
    ASSERT_TRUE(TickUntil([] { return Breakpoint_UsedCount() > 0; }));
    EXPECT_EQ(Breakpoint_UsedCount(), 1);
    EXPECT_TRUE(g_BreakpointsReceived);
    EXPECT_EQ(unit.assembled.words[6], 0xFFFF0000u);
    EXPECT_EQ(notCode[0], 7u);

    // The release waits in the socket until the stopped run reads it.
    ASSERT_TRUE(peer.Send(Request(4).Bytes()));
    RValue result = vm_test_support::Real(0);
    unit.Run(&result);
    EXPECT_EQ(result.real, 3.0);
    EXPECT_EQ(Breakpoint_HitCount(), 1);
    EXPECT_FALSE(g_DebugLink.waiting);
    EXPECT_FALSE(g_Profiler.Paused());

    // A step lets the run go on with the profiler still paused; only a
    // release resumes it.
    Debug_TickLink();
    EXPECT_EQ(unit.assembled.words[6], 0xFFFF0000u);
    ASSERT_TRUE(peer.Send(Request(6).S32(0).Bytes()));
    unit.Run(&result);
    EXPECT_EQ(result.real, 3.0);
    EXPECT_EQ(Breakpoint_HitCount(), 2);
    EXPECT_TRUE(g_Profiler.Paused());
    ASSERT_TRUE(peer.Send(Request(4).Bytes()));
    ASSERT_TRUE(TickUntil([] { return !g_Profiler.Paused(); }));
}

}  // namespace debugger_test

namespace debugger_test {

TEST_F(Link, GameInformationSectionsFollowEachOtherAndFixTheVariableLimit)
{
    Variable_InitNameTables(4, 8);
    Variable_RecordNamedVariable("score", VARIABLE_ID_NAMED_BASE);
    Variable_RecordNamedVariable("lives", VARIABLE_ID_NAMED_BASE + 1);
    const std::vector<uint8_t> bytes = Send(Request(2));
    Reply in(bytes, 2);
    auto skipNamed = [&](uint32_t count) {
        for (uint32_t i = 0; i < count; ++i) in.U32(), in.Text();
    };
    EXPECT_EQ(in.U32(), 0x5645525Fu);
    EXPECT_EQ(in.U32(), 18u);
    EXPECT_EQ(in.U32(), 0u);
    EXPECT_EQ(in.U32(), 0x434F4445u);
    skipNamed(in.U32());
    EXPECT_EQ(in.U32(), 0x4F424A5Fu);
    EXPECT_EQ(in.U32(), 0u);  // no objects loaded
    EXPECT_EQ(in.U32(), 0x53435254u);
    skipNamed(in.U32());
    EXPECT_EQ(in.U32(), 0x46554E43u);
    for (uint32_t n = in.U32(); n > 0; --n) in.Text();
    ASSERT_EQ(in.S32(), Variable_InstanceNameCount());
    EXPECT_EQ(in.S32(), VARIABLE_ID_NAMED_BASE);
    EXPECT_EQ(in.Text(), "score");
    EXPECT_EQ(in.S32(), VARIABLE_ID_NAMED_BASE + 1);
    EXPECT_EQ(in.Text(), "lives");
    for (int32_t i = 2; i < Variable_InstanceNameCount(); ++i) in.S32(), in.Text();
    EXPECT_EQ(g_DebugVariableLimit, VARIABLE_ID_NAMED_BASE + Variable_InstanceNameCount());
    EXPECT_EQ(in.U32(), 0x43434F44u);
    skipNamed(in.U32());
    EXPECT_EQ(in.U32(), 0x544D4C4Eu);
    EXPECT_EQ(in.U32(), 0u);
    EXPECT_EQ(in.Left(), 0u);
    Variable_FreeTables();
}

}  // namespace debugger_test
