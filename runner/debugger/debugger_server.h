// The debugger link's server: the packets an external debugger sends (magic
// 0xBE11C0DE, 44, size, command, payload) and the replies (magic, size,
// command, payload), the per-tick service, holding the game at a breakpoint,
// and the memory figures the replies carry.
//
// Nothing in the product opens the server: the start-up step that would is
// empty. DebuggerLink_OpenForTests opens one on a loopback port for tests.
#pragma once

#include <cstdint>
#include <vector>

class ovSocket;
class DebugReader;
class DebugWriter;
class OVObjectBase;
struct RefArray;

constexpr uint32_t kDebuggerMagic = 0xBE11C0DEu;
constexpr uint32_t kDebuggerHeaderWord = 44;
constexpr int32_t kDebuggerBufferPage = 1024;

// What the link asks of the game window, which the shell above owns: the
// wait at a breakpoint pumps the window's messages, and a release brings the
// window to the front. The shell fills these once; empty, the wait pumps
// nothing and no window is raised.
struct DebuggerWindowHooks {
    void (*processMessages)() = nullptr;
    void (*bringToFront)() = nullptr;
};
extern DebuggerWindowHooks g_DebuggerWindowHooks;

// Opens the link's server on the port (0: one the system picks) and installs
// the link's hooks; false when the port cannot be had. Tests only.
bool DebuggerLink_OpenForTests(uint32_t port);
// The port the server listens on; 0 when none.
uint32_t DebuggerLink_Port();
// Frees the server, its connections and the hooks; the link is closed again.
void DebuggerLink_Close();

// Dispatches one request. The reply, when the command has one, is built in
// `reply` and sent on the socket when there is one (tests pass none).
void ProcessDebugPacket(ovSocket* socket, std::vector<uint8_t>* reply, const uint8_t* packet, int32_t size);
// One command's (or one batch entry's) reply payload.
void Debug_ReadCommand(uint32_t command, DebugWriter& out, DebugReader& in);

// Command 2: the game's code buffers, objects and events, scripts, built-ins,
// variable names and timelines; the variable names sent fix g_DebugVariableLimit.
void Debug_SendGameInfo(ovSocket* socket, std::vector<uint8_t>* reply);

// The connection the handshake marked as the debugger's is the only one kept:
// an earlier one is freed.
void DebuggerDestroyIPSocket();
// Holds or releases the game; a release outside fullscreen brings the game
// window to the front.
void Debug_SetWaiting(bool waiting);
// Holds the game while the debugger looks at it, pumping the window's
// messages; 1 when the debugger asked for a step, 0 when it released the
// game, the link closed or the program was asked to quit.
int32_t Debug_WaitForDebugger();
// A runtime error while a debugger is connected: the debugger gets the text
// (the break record carries it) and holds the game until it lets go; false,
// with nothing done, when no debugger is connected.
bool Debug_HoldForError(const char* text);
void Debug_PickInstanceUnderMouse();

// A packet's object or array address, accepted only when it names a live
// object (or the array record of a live array owner); null otherwise.
OVObjectBase* Debug_FindLiveObject(uint64_t address);
RefArray* Debug_FindLiveArray(uint64_t address);
