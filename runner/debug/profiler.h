// The profiler: a call tree of the blocks the runner marks (engine phases,
// scripts, built-ins), each node with its call count and time, measured
// frame by frame while it is enabled. Its totals go to a text file every
// few seconds and at shut-down (-profiledump FILE SECONDS), and to the
// debugger with each status reply. The profiler's own bookkeeping is timed
// and taken off every interval it measures, so nested blocks do not count it.
// Main thread only.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "runner/core/profile_marks.h"

struct ProfileNode {
    uint32_t key;  // kind << 28 | id; 0 for the root
    uint64_t calls;
    uint64_t totalNs;
    int32_t firstChild;   // -1 none
    int32_t nextSibling;  // -1 none; children in order of first appearance
    uint64_t frameNs;     // in the current frame
};

struct ProfileStackEntry {
    uint32_t kind;
    uint32_t id;
    int32_t node;
    int64_t start;  // nanoseconds on the profiler's clock, its overhead taken off
};

class Profiler {
public:
    // Resets everything, with the root node current. With a dump path the
    // profiler is enabled and dumps every `intervalSeconds` (never when 0 or
    // less) and at shut-down; a bare file name goes into the save area, a
    // path naming a folder is kept as given.
    void Init(const char* dumpPath, int32_t intervalSeconds);
    void SetEnabled(bool enabled);
    void SetPaused(bool paused);
    void BeginFrame();
    void BeginStep();
    void Push(uint32_t kind, uint32_t id);
    // Nothing on an empty stack.
    void Pop();
    void EndStep();
    void EndFrame();
    // The export for the debugger's status reply (little-endian, appended):
    // s32 0 while a frame is measured or before one was counted; otherwise
    // the totals and the node array, after which a new period starts.
    void WriteToBuffer(std::vector<uint8_t>* out);
    // Writes the text report; false when the file cannot be opened.
    bool DumpToFile();
    // The last dump, when dumping to a file.
    void Shutdown();
    void Free();

    bool Initialised() const { return m_initialised; }
    bool Enabled() const { return m_enabled; }
    bool Paused() const { return m_paused; }
    const char* DumpPath() const { return m_dumpPath; }
    int32_t FrameCount() const { return m_frameCount; }
    std::span<const ProfileNode> Nodes() const { return m_nodes; }
    // The bookkeeping time of the previous measured frame, microseconds.
    int64_t LastOverheadUS() const { return m_lastOverhead / 1000; }

private:
    int32_t FindOrAddChild(uint32_t kind, uint32_t id);
    void ResetTree();
    const char* NodeName(uint32_t key, char* scratch, size_t size) const;
    void BuildScriptNames();

    bool m_initialised = false;
    bool m_enabled = false;
    bool m_paused = false;
    bool m_activeThisFrame = false;
    bool m_dumpToFile = false;
    char* m_dumpPath = nullptr;
    int32_t m_dumpInterval = 0;
    int32_t m_frameCount = 0;
    // Script names by code index, sorted; made on the first dump.
    std::vector<std::pair<uint32_t, std::string>> m_scriptNames;
    bool m_scriptNamesBuilt = false;
    int32_t m_builtinCount = 0;
    int64_t m_overhead = 0;
    int64_t m_lastOverhead = 0;
    int64_t m_frameStart = 0;
    int64_t m_frameTotal = 0;
    int64_t m_wallTotal = 0;
    int64_t m_stepStart = 0;
    int64_t m_stepTotal = 0;
    int64_t m_lastStep = 0;
    int32_t m_current = 0;
    std::vector<ProfileStackEntry> m_stack;
    std::vector<ProfileNode> m_nodes;
    int64_t m_lastDump = 0;  // 0: the dump timer has not started
};

// The one profiler of the process.
extern Profiler g_Profiler;

// The clock the profiler reads, in nanoseconds; tests stand their own in,
// null restores the monotonic counter.
void Profiler_SetClock(int64_t (*nowNs)());

// The runner's entries: start-up (unless the game data asks for its
// debugger), the tick's frame and step, the run's end and shut-down.
void Profiler_Start(const char* dumpFile, int32_t intervalSeconds);
void Profiler_BeginFrame();
void Profiler_BeginStep();
void Profiler_EndStep();
void Profiler_EndFrame();
void Profiler_FinalDump();
void Profiler_Free();
// Marker sites test this before pushing, so an idle profiler costs one branch.
inline bool Profiler_IsOn() { return g_ProfilerActive; }
