/*
 * Runs the debugger link end to end: it serves a debugger's connection, turns the packets into
 * replies or changes to the running game, and can hold the game while the debugger looks at it.
 * OnPacket hands a request to ProcessDebugPacket, which checks its header and either builds a
 * reply in a shared buffer or changes g_DebugLink, g_VM and the breakpoints. Tick serves the link
 * while the game runs; Debug_WaitForDebugger serves it from its own loop during a hold, watching
 * g_DebugLink.waiting and stepTarget for the packet that ends it. Opening installs the hooks that
 * lead here, and closing clears them.
 */
#include "runner/debugger/debugger_server.h"

#include <algorithm>
#include <cstring>

#include "platform/kernel/threads.h"
#include "runner/bytecode/vm_breakpoints.h"
#include "runner/bytecode/vm_context.h"
#include "runner/bytecode/vm_lines.h"
#include "runner/bytecode/vm_watch.h"
#include "runner/core/array/array_thing.h"
#include "runner/core/console.h"
#include "runner/core/tconsole.h"
#include "runner/core/frame_timing.h"
#include "runner/core/gc/gc.h"
#include "runner/core/mutex.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/object_registry.h"
#include "runner/core/run_flags.h"
#include "runner/core/timing.h"
#include "runner/core/variable_names.h"
#include "runner/debug/debug_link.h"
#include "runner/debug/debugger_link.h"
#include "runner/debug/profiler.h"
#include "runner/debugger/debugger_bytes.h"
#include "runner/debugger/debugger_records.h"
#include "runner/gamedata/debug_companion.h"
#include "runner/gamedata/game_data.h"
#include "runner/input/io_state.h"
#include "runner/instance/collision/instance_collision.h"
#include "runner/instance/instance.h"
#include "runner/instance/instance_world.h"
#include "runner/net/ov_server.h"
#include "runner/net/ov_socket.h"
#include "runner/net/socket_table.h"
#include "runner/room/camera/view_regions.h"
#include "runner/window/window_routines.h"
#include "runner/window_base/message_pump.h"

namespace {

// Half a second, in the microseconds Timing_GetTimeUS returns.
constexpr int64_t kPingIntervalUs = 500000;
constexpr int32_t kLeftButton = 1;

ovServer* s_server = nullptr;
ovSocket* s_socket = nullptr;  // the debugger's connection, which holds no socket row
int32_t s_socketId = -1;       // the debugger's own socket row; nothing opens one here
std::vector<uint8_t> s_reply;
// Made on first use by ScratchSelf and kept as a collector root until DebuggerLink_Close frees it.
CInstance* s_scratch = nullptr;

void Service()
{
    if (s_server == nullptr) return;
    MutexLock lock(Socket_Mutex());
    s_server->Process();
}

void SendPacket(ovSocket* socket, const std::vector<uint8_t>& bytes)
{
    if (socket != nullptr && !bytes.empty()) socket->Send(bytes.data(), static_cast<int64_t>(bytes.size()));
}

// The size is written as 0 because it is not known yet; EndReply fills it in. Without the command
// word the payload starts at byte 8 instead of 12.
void BeginReply(std::vector<uint8_t>* reply, DebugWriter& out, uint32_t command, bool withCommand = true)
{
    reply->clear();
    out.U32(kDebuggerMagic);
    out.U32(0);
    if (withCommand) out.U32(command);
}

// Offset 4 is the size word right after the magic. The size counts the header too: command 15's
// reply is magic, size, command and one id, so 16.
void EndReply(DebugWriter& out) { out.Patch(4, static_cast<uint32_t>(out.Size())); }

// The standard reply: header, then one command's payload or a batch.
void SendReply(uint32_t command, ovSocket* socket, std::vector<uint8_t>* reply, DebugReader& in)
{
    DebugWriter out(reply);
    BeginReply(reply, out, command);
    // A batch holds a count, then sub-commands with their arguments back to back.
    // Debug_ReadCommand has to consume exactly its own arguments, since the next sub-command is
    // read from where it stops.
    if (command == 19) {
        const int32_t count = in.S32();
        const size_t countAt = out.Placeholder();
        uint32_t written = 0;
        for (int32_t i = 0; i < count && !in.Short(); ++i) {
            const int32_t sub = in.S32();
            if (in.Short()) break;
            out.U32(static_cast<uint32_t>(sub));
            Debug_ReadCommand(static_cast<uint32_t>(sub), out, in);
            ++written;
        }
        // The count sent is of entries written, not asked for: a request that claims 5 but ends
        // after 3 is answered with 3, and a negative count with 0.
        out.Patch(countAt, written);
    } else {
        Debug_ReadCommand(command, out, in);
    }
    EndReply(out);
    SendPacket(socket, *reply);
}

// Each entry is a 64-bit address, a set flag, a condition size and that many condition bytes.
// Entries apply as they are read, so a list cut short keeps the changes made before the cut.
void SetBreakpoints(DebugReader& in)
{
    (void)in.U32();  // the argument word
    g_BreakpointsReceived = true;
    for (uint32_t n = in.U32(); n > 0 && !in.Short(); --n) {
        const uint64_t address = in.U64();
        const uint32_t set = in.U32();
        const uint32_t size = in.U32();
        // Checked before the condition is touched, so a size larger than the bytes left ends the
        // list instead of reading past the packet.
        if (in.Short() || in.Left() < size) break;
        const uint8_t* condition = in.At();
        // Skipped for removals as well, or the next entry would be read from the middle of this
        // condition.
        in.MoveTo(condition + size);
        if (set != 0) {
            (void)Breakpoint_Add(address, size, size > 0 ? condition : nullptr);
        } else {
            Breakpoint_Remove(address);
        }
    }
}

// Records where the running frame stands (depth, source and line) as the step's starting point,
// then lets the game go. With no frame running, the earlier starting point stays.
void Step(int32_t target)
{
    const VMContext* running = g_VM.current;
    if (running != nullptr) {
        g_VM.stepDepth = VM_TotalDepth();
        g_VM.stepSource = running->source;
        g_VM.stepLine = DebugInfo_LineForOffset(DebugInfo_FindEntry(running->lineTable, running->instructionPc),
                                                running->source, nullptr);
    }
    // Targets 0 to 2 become the step mode and others turn stepping off. stepTarget keeps the raw
    // value, so a negative one ends the wait as a plain release.
    g_VM.stepMode = target >= 0 && target <= 2 ? target : -1;
    // Cleared directly, because Debug_SetWaiting would reset the step mode just set and resume the
    // profiler.
    g_DebugLink.waiting = false;
    g_DebugLink.stepTarget = target;
}

void Restart()
{
    g_BreakpointsDisarmed = true;
    Breakpoint_RestoreAll();
    g_NewRoomCode = -200;
    g_DebugLink.restartPending = true;
    if ((g_GameHeader.debugByte & 1u) == 0) Debug_AddEvent("Game restarted", 2);
    // A held game is still inside the wait loop and has to be released before it can go on to the
    // restart.
    if (g_DebugLink.waiting) Debug_SetWaiting(false);
}

// The debug companion read beside the game file, whole; a word 0 without one.
void SendOVDebug(ovSocket* socket, std::vector<uint8_t>* reply)
{
    DebugWriter out(reply);
    // This reply carries no command word: the companion's bytes follow the size directly. Without
    // a companion the whole packet is 12 bytes.
    BeginReply(reply, out, 21, false);
    const DebugCompanion& companion = g_DebugCompanion;
    if (companion.data != nullptr && companion.size > 0)
        out.Raw(companion.data, companion.size);
    else
        out.U32(0);
    EndReply(out);
    g_DebugConsole->Output("Debug_SendOVDebug: packet size %d\n", static_cast<int32_t>(out.Size()));
    SendPacket(socket, *reply);
}

void OnPacket(ovSocket* connection, const uint8_t* data, int32_t size)
{
    ProcessDebugPacket(connection, &s_reply, data, size);
}

void OnConnected(ovSocket* connection, bool connected)
{
    if (connected) {
        // Also turns the ping off, so Tick stops announcing once a debugger has connected.
        DebuggerDestroyIPSocket();
        s_socket = connection;
        Debug_SetConnected(true);
        return;
    }
    // Only the connection the link took counts.
    if (connection != s_socket) return;
    s_socket = nullptr;
    Debug_SetConnected(false);
}

void Tick()
{
    if (s_server == nullptr) return;
    g_DebugLink.tickTime = Timing_GetTimeUS();
    // Breakpoints are restored before packets are served and armed again afterwards, so additions
    // and removals made by a packet are part of this arming.
    Breakpoint_RestoreAll();
    Service();
    Breakpoint_ArmAll();
    if (!g_DebugLink.waiting) g_DebugLink.waitAtStart = false;
    if (g_DebugLink.ping && s_socket != nullptr && g_DebugLink.tickTime - g_DebugLink.lastPing >= kPingIntervalUs) {
        g_DebugLink.lastPing = g_DebugLink.tickTime;
        g_DebugConsole->Output("PingIP %s Port:%d\n", g_DebugLink.pingAddress.c_str(),
                               static_cast<int32_t>(g_DebugLink.pingPort));
        static const char kPing[] = "QWT:Ping";
        // sizeof counts the closing zero, so 9 bytes go out for the 8 characters.
        const int64_t sent = s_socket->SendDatagram(g_DebugLink.pingAddress.c_str(), g_DebugLink.pingPort,
                                                    reinterpret_cast<const uint8_t*>(kPing), sizeof kPing, true);
        g_DebugConsole->Output("---sent= %d\n", static_cast<int32_t>(sent));
    }
    if (g_DebugLink.waiting) {
        Debug_PickInstanceUnderMouse();
    } else {
        // The oldest sample goes first when the history is full, which keeps it at
        // kDebugFpsHistory entries. Held ticks add no sample.
        if (static_cast<int32_t>(g_DebugLink.fps.size()) >= kDebugFpsHistory) g_DebugLink.fps.erase(g_DebugLink.fps.begin());
        g_DebugLink.fps.push_back(FrameTiming_GetRealFPS());
    }
    // Command 20 merely sets the flag. The close waits until the debugger has disconnected and
    // Service has returned, because it deletes the server that Service works on.
    if (!g_DebugLink.connected && g_DebugLink.killServer) {
        g_DebugConsole->Output("Killing debug server\n");
        g_DebugLink.killServer = false;
        DebuggerLink_Close();
    }
}

bool LinkExists() { return s_server != nullptr; }

// The profiler stays paused through the steps that follow; the debugger's
// release resumes it.
void PauseAtBreak(VMContext* /*context*/)
{
    g_Profiler.SetPaused(true);
    if (s_server != nullptr) Debug_WaitForDebugger();
}

// Gives watches an instance to run against. It is created once and rooted, since the static
// pointer alone would not keep the collector from freeing it.
OVObjectBase* ScratchSelf()
{
    if (s_scratch == nullptr) {
        s_scratch = new CInstance(0.0f, 0.0f, 0, 0, false);
        GC_AddRoot(s_scratch);
    }
    return s_scratch;
}

}  // namespace

DebuggerWindowHooks g_DebuggerWindowHooks;

// Closes an open link first, so a second call replaces the server. The hooks go in after the
// server has started; on failure the link stays closed with no hooks installed.
bool DebuggerLink_OpenForTests(uint32_t port)
{
    DebuggerLink_Close();
    auto* server = new ovServer(false);
    server->m_debugger = true;
    {
        MutexLock lock(Socket_Mutex());
        if (server->Start(SOCKET_KIND_TCP, port, 1) != 0) {
            delete server;
            return false;
        }
    }
    s_server = server;
    g_DebugLinkHooks.serviceServer = Service;
    g_DebugLinkHooks.tick = Tick;
    g_DebugSocketHooks.packet = OnPacket;
    g_DebugSocketHooks.connected = OnConnected;
    g_VMDebugHooks.linkExists = LinkExists;
    g_VMDebugHooks.tickLink = Debug_TickLink;
    g_VMDebugHooks.pause = PauseAtBreak;
    g_WatchScratchSelf = ScratchSelf;
    Console_SetLinkHook(Debug_CaptureOutput);
    return true;
}

uint32_t DebuggerLink_Port() { return s_server != nullptr && s_server->m_listener != nullptr ? s_server->m_listener->m_port : 0; }

// Also runs with nothing open, as the opening call relies on: the server and scratch steps check
// for null and the rest just resets state.
void DebuggerLink_Close()
{
    DebuggerThread_Stop();
    if (s_server != nullptr) {
        MutexLock lock(Socket_Mutex());
        // Connections are taken from the back, and each is removed from the list before it is
        // deleted. The loop stops at one, so the front entry is not closed here.
        while (s_server->m_clients.size() > 1) {
            ovSocket* connection = s_server->m_clients.back();
            s_server->RemoveClient(connection);
            connection->Close();
            delete connection;
        }
        delete s_server;
        // From here Service and Tick return at once, and a wait loop in progress ends at its next
        // test.
        s_server = nullptr;
    }
    s_socket = nullptr;
    s_socketId = -1;
    Console_SetLinkHook(nullptr);
    g_DebugLinkHooks = DebugLinkHooks{};
    g_DebugSocketHooks = DebugSocketHooks{};
    g_VMDebugHooks = VMDebugHooks{};
    g_WatchScratchSelf = nullptr;
    if (s_scratch != nullptr) {
        // Unrooted before it is freed, so the collector is not left with a root to a dead object.
        GC_RemoveRoot(s_scratch);
        s_scratch->PreFree();
        OVObjectBase_Free(s_scratch, false);
        s_scratch = nullptr;
    }
    g_DebugLink.connected = false;
    g_DebugLink.waiting = false;
    // Drops the names counted by the last game information, so a new link starts from the bare
    // base.
    g_DebugVariableLimit = VARIABLE_ID_NAMED_BASE;
}

// The header is four 32-bit words, 16 bytes. The reply is cleared before the checks, so a rejected
// packet, or a command that answers nothing, leaves it empty.
void ProcessDebugPacket(ovSocket* socket, std::vector<uint8_t>* reply, const uint8_t* packet, int32_t size)
{
    DebugReader header(packet, packet + std::max(size, 0));
    const uint32_t magic = header.U32();
    const uint32_t headerWord = header.U32();
    const uint32_t declared = header.U32();
    const uint32_t command = header.U32();
    reply->clear();
    if (header.Short() || magic != kDebuggerMagic || headerWord != kDebuggerHeaderWord) return;
    // The payload ends at the smaller of the declared and received sizes. Declared 20 with 64
    // received gives 4 payload bytes; a declared size under 16 gives an empty payload, whose start
    // and end are both byte 16.
    const int32_t end = static_cast<int32_t>(std::min<uint64_t>(declared, static_cast<uint64_t>(size)));
    DebugReader in(packet + 16, packet + std::max(end, 16));
    switch (command) {
    case 1:
    case 7:
    case 8:
    case 10:
    case 11:
    case 12:
    case 13:
    case 16:
    case 17:
    case 18:
    case 19: SendReply(command, socket, reply, in); break;
    case 2: Debug_SendGameInfo(socket, reply); break;
    case 3: Debug_SetWaiting(true); break;
    case 4: Debug_SetWaiting(false); break;
    case 6: Step(in.S32()); break;
    case 9: SetBreakpoints(in); break;
    case 14: Restart(); break;
    case 15: {
        DebugWriter out(reply);
        BeginReply(reply, out, 15);
        // With nothing picked, -1 goes out as 0xFFFFFFFF.
        out.U32(static_cast<uint32_t>(g_DebugLink.pickedInstance));
        EndReply(out);
        SendPacket(socket, *reply);
        break;
    }
    case 20:
        g_DebugLink.killServer = true;
        g_DebugConsole->Output("Got Debugger quit command\n");
        break;
    case 21: SendOVDebug(socket, reply); break;
    default:
        g_DebugConsole->Output("ProcessDebugPacket called with unknown command %d\n", static_cast<int32_t>(command));
        break;
    }
}

void DebuggerDestroyIPSocket()
{
    if (s_socketId >= 0) {
        g_DebugConsole->Output("DebuggerDestroyIPSocket %d\n", s_socketId);
        FreeSocket(s_socketId);
        s_socketId = -1;
    }
    g_DebugLink.ping = false;
}

// Sets state without blocking; the loop that blocks is Debug_WaitForDebugger. Either direction
// cancels a pending step, so a release runs on freely.
void Debug_SetWaiting(bool waiting)
{
    g_Profiler.SetPaused(waiting);
    g_DebugLink.waiting = waiting;
    g_DebugLink.stepTarget = -1;
    g_VM.stepMode = -1;
    if (!waiting && !Window_IsFullscreen() && g_DebuggerWindowHooks.bringToFront != nullptr)
        g_DebuggerWindowHooks.bringToFront();
}

int32_t Debug_WaitForDebugger()
{
    g_DebugLink.waiting = true;
    g_DebugLink.stepTarget = -1;
    // Tested again on every pass, since pumping messages or serving packets can close the link or
    // drop the connection.
    while (s_server != nullptr && g_DebugLink.connected) {
        Debug_PickInstanceUnderMouse();
        g_DebugLink.tickTime = Timing_GetTimeUS();
        if (g_DebuggerWindowHooks.processMessages != nullptr) g_DebuggerWindowHooks.processMessages();
        if (g_RunnerQuitSeen) break;
        Service();
        // Tested before the waiting flag because Step clears that flag too; the other way round, a
        // step would be reported as a release.
        if (g_DebugLink.stepTarget >= 0) return 1;
        if (!g_DebugLink.waiting) return 0;
        KernelThread_SleepMs(1);
    }
    // Reached when the link is gone or the program is quitting. No packet released the game then,
    // so the flag is cleared here.
    g_DebugLink.waiting = false;
    return 0;
}

// The text has to stay set for the whole wait, because the break record is asked for by packets
// served during it. The result is true however the hold ended.
bool Debug_HoldForError(const char* text)
{
    if (!Debug_IsConnected()) return false;
    g_DebugLink.errorText = text != nullptr ? text : "";
    Debug_WaitForDebugger();
    g_DebugLink.errorText.clear();
    return true;
}

void Debug_PickInstanceUnderMouse()
{
    const bool down = IO_MouseButtonDown(kLeftButton, 0);
    // Reacts to the press and not to the button being held, so one click picks once however many
    // passes it spans.
    const bool pressed = down && !g_DebugLink.lastMouseDown;
    g_DebugLink.lastMouseDown = down;
    if (!pressed) return;
    float x = static_cast<float>(IO_GetWindowMouseX());
    float y = static_cast<float>(IO_GetWindowMouseY());
    Window_MouseToRoom(IO_GetWindowMouseX(), IO_GetWindowMouseY(), &x, &y);
    // Cleared before the search, so a click on empty room drops the earlier pick. Where instances
    // overlap, the first hit in the active list wins.
    g_DebugLink.pickedInstance = -1;
    if (g_RunWorld == nullptr) return;
    for (CInstance* instance = g_RunWorld->m_Active.first; instance != nullptr; instance = instance->m_pNext) {
        if ((instance->m_Instflags & INSTANCE_INACTIVE_MASK) != 0) continue;
        if (Instance_CollisionPoint(instance, x, y, true)) {
            g_DebugLink.pickedInstance = instance->i_id;
            return;
        }
    }
}

// The address is compared with the registry's pointers and not followed, so a stale or made-up one
// gives null.
OVObjectBase* Debug_FindLiveObject(uint64_t address)
{
    if (address == 0) return nullptr;
    const ObjectRegistry& registry = g_ObjectRegistry;
    for (int32_t i = 0; i < registry.count; ++i)
        if (reinterpret_cast<uint64_t>(registry.slots[i]) == address) return registry.slots[i];
    return nullptr;
}

// The match is against the array record an owner points to, not the owner's own address.
RefArray* Debug_FindLiveArray(uint64_t address)
{
    if (address == 0) return nullptr;
    const ObjectRegistry& registry = g_ObjectRegistry;
    for (int32_t i = 0; i < registry.count; ++i) {
        OVObjectBase* object = registry.slots[i];
        // The kind has to be checked before the cast, since m_pArray belongs to array owners;
        // empty slots are passed over too.
        if (object == nullptr || object->m_objectKind != OBJECT_KIND_ARRAY) continue;
        RefArray* array = static_cast<GCArrayThing*>(object)->m_pArray;
        if (reinterpret_cast<uint64_t>(array) == address) return array;
    }
    return nullptr;
}
