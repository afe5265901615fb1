// The debugger link as the rest of the runner sees it: the link's state, the
// event view and console capture it keeps, the service hooks the link's
// server fills once it is opened (runner/debugger), and the thread that
// serves the link while a modal dialog blocks the main thread.
//
// The product never opens the link: the hooks stay empty, every service
// routine returns at once and nothing is queued.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t kDebugEventLimit = 4096;
constexpr int32_t kDebugEventTextLimit = 511;
constexpr int32_t kDebugFpsHistory = 128;
constexpr int32_t kDebugCaptureLimit = 32767;

struct DebugEvent {
    uint32_t category;
    std::string text;
};

struct DebugLinkState {
    bool connected = false;
    bool waiting = false;      // the debugger holds the game
    bool waitAtStart = false;  // cleared by the first tick in which the game is not held
    bool killServer = false;   // set by the quit command
    bool restartPending = false;
    bool pacingOff = false;  // the status request's flag bit 1: the tick paces itself
    int32_t stepTarget = -1;
    int32_t pickedInstance = -1;
    bool lastMouseDown = false;
    int64_t tickTime = 0;
    std::vector<float> fps;  // at most kDebugFpsHistory samples
    std::vector<DebugEvent> events;
    bool eventsOverflowed = false;
    std::string capture;
    std::string errorText;  // a runtime error waiting for the debugger
    bool ping = false;
    std::string pingAddress;
    uint32_t pingPort = 0;
    int64_t lastPing = 0;
};
extern DebugLinkState g_DebugLink;

// What the link's server, a layer above, does for the routines here. Empty
// (the product): no server exists.
struct DebugLinkHooks {
    // One service of the server: reads the debugger's packets and answers them.
    void (*serviceServer)() = nullptr;
    // The whole per-tick service of the link.
    void (*tick)() = nullptr;
};
extern DebugLinkHooks g_DebugLinkHooks;

inline bool Debug_ServerExists() { return g_DebugLinkHooks.serviceServer != nullptr; }

// A restart that the debugger link asked for has not happened yet.
bool DebuggerLink_RestartPending();
// Queues a line for the debugger's event view: 1 dialogs and debug_event,
// 2 game flow, 4 graphics. Nothing while no server exists; lines beyond
// kDebugEventLimit are dropped. The text is cut at kDebugEventTextLimit.
void Debug_AddEvent(const char* text, int32_t category);
// Appends console text while the whole stays below kDebugCaptureLimit
// characters; longer output is dropped.
// The error console's lines reach it while the link is open. Thread-safe.
void Debug_CaptureOutput(const char* text);
// The captured text, emptied when asked.
std::string Debug_CapturedOutput(bool clear);

bool Debug_IsConnected();
// Prints the change; a disconnect puts the tick's own pacing back and turns
// the profiler off.
void Debug_SetConnected(bool connected);

// Modal dialogs: while one blocks the main thread and a debugger is
// connected, "Debugger Thread" services the server every 16 ms. Start does
// nothing while not connected; Stop joins the thread when one runs.
void DebuggerThread_Start();
void DebuggerThread_Stop();
bool DebuggerThread_Running();

// used: heap bytes in use less the free bytes of the runner's pools; pooled:
// those free bytes; peak: the memory manager's peak.
void Debug_GetMemoryStats(uint64_t* used, uint64_t* pooled, uint64_t* peak);

// Clears the link's state (tests and the machine's start-up).
void DebugLink_Reset();
