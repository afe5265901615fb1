// The profiler's measuring: frames, steps, the marker stack and the call tree.
#include "runner/debug/profiler.h"

#include <algorithm>
#include <cstring>

#include "platform/kernel/clock.h"
#include "runner/core/string/string_helpers.h"
#include "runner/script/builtin_table.h"
#include "runner/storage/save_path.h"

Profiler g_Profiler;

namespace {

// The monotonic counter counts nanoseconds.
int64_t RealNow() { return Clock_QueryCounter(); }

int64_t (*s_now)() = RealNow;

constexpr int64_t kNanosecondsPerSecond = 1'000'000'000;
constexpr size_t kInitialNodes = 128;
constexpr size_t kInitialStack = 10;

void PushHook(uint32_t kind, uint32_t id) { g_Profiler.Push(kind, id); }
void PopHook() { g_Profiler.Pop(); }

// A bare file name goes into the save area; a path naming a folder stays as given.
char* ResolveDumpPath(const char* path)
{
    if (std::strchr(path, '/') == nullptr) {
        char resolved[4096];
        if (LoadSave_ResolveSavePath(resolved, sizeof resolved, path)) return String_Duplicate(resolved);
    }
    return String_Duplicate(path);
}

}  // namespace

void Profiler_SetClock(int64_t (*nowNs)()) { s_now = nowNs != nullptr ? nowNs : RealNow; }

// Leaves one root node at index 0, which FindOrAddChild relies on: m_current must index an
// existing node.
void Profiler::ResetTree()
{
    m_stack.clear();
    m_nodes.clear();
    m_nodes.push_back(ProfileNode{0, 0, 0, -1, -1, 0});
    m_current = 0;
}

void Profiler::Init(const char* dumpPath, int32_t intervalSeconds)
{
    // Releases the old path text before the assignment below overwrites its pointer.
    Free();
    *this = Profiler{};
    m_initialised = true;
    m_builtinCount = Builtin_Count();
    m_stack.reserve(kInitialStack);
    m_nodes.reserve(kInitialNodes);
    ResetTree();
    g_ProfileMarkHooks = ProfileMarkHooks{PushHook, PopHook};
    // Without a path the profiler is ready but disabled, and measures nothing until
    // SetEnabled(true).
    if (dumpPath != nullptr && dumpPath[0] != '\0') {
        m_enabled = true;
        m_dumpToFile = true;
        m_dumpPath = ResolveDumpPath(dumpPath);
        m_dumpInterval = intervalSeconds;
    }
}

// Switching off stops the markers at once; switching on takes effect at the next BeginFrame, which
// raises g_ProfilerActive.
void Profiler::SetEnabled(bool enabled)
{
    m_enabled = enabled;
    if (!enabled) g_ProfilerActive = false;
}

void Profiler::SetPaused(bool paused)
{
    m_paused = paused;
    if (paused) g_ProfilerActive = false;
}

void Profiler::BeginFrame()
{
    if (!m_initialised || !m_enabled || m_paused) {
        g_ProfilerActive = false;
        // Zero marks a gap, so the time spent disabled or paused is not added to the wall total
        // later.
        m_frameStart = 0;
        return;
    }
    const int64_t now = s_now();
    g_ProfilerActive = true;
    m_activeThisFrame = true;
    m_lastOverhead = m_overhead;
    m_overhead = 0;
    // Entries still open from the last frame are dropped uncounted; their start times were
    // relative to the overhead just cleared.
    m_stack.clear();
    m_current = 0;
    for (ProfileNode& node : m_nodes) node.frameNs = 0;
    // Wall time runs from one frame's start to the next, so the first frame after a gap adds
    // nothing.
    if (m_frameStart != 0) m_wallTotal += now - m_frameStart;
    m_frameStart = now;
}

void Profiler::BeginStep()
{
    m_stepStart = s_now() - m_overhead;
    m_lastStep = 0;
    Push(PROFILE_KIND_BLOCK, PROFILE_BLOCK_DO_A_STEP);
}

int32_t Profiler::FindOrAddChild(uint32_t kind, uint32_t id)
{
    // The kind sits above bit 27: kind 2 with id 5 gives 0x20000005.
    const uint32_t key = kind << 28 | (id & PROFILE_ID_MASK);
    int32_t last = -1;
    for (int32_t child = m_nodes[static_cast<size_t>(m_current)].firstChild; child >= 0;
         child = m_nodes[static_cast<size_t>(child)].nextSibling) {
        if (m_nodes[static_cast<size_t>(child)].key == key) return child;
        // Remembers the end of the sibling chain, where a new node is linked to keep the order of
        // first appearance.
        last = child;
    }
    const auto index = static_cast<int32_t>(m_nodes.size());
    // This may move the array, which is why nodes are linked by index and not by pointer.
    m_nodes.push_back(ProfileNode{key, 0, 0, -1, -1, 0});
    if (last < 0)
        m_nodes[static_cast<size_t>(m_current)].firstChild = index;
    else
        m_nodes[static_cast<size_t>(last)].nextSibling = index;
    return index;
}

void Profiler::Push(uint32_t kind, uint32_t id)
{
    if (!m_initialised) return;
    const int64_t entered = s_now();
    const int32_t node = FindOrAddChild(kind, id);
    m_current = node;
    m_stack.push_back(ProfileStackEntry{kind, id, node, 0});
    const int64_t left = s_now();
    m_overhead += left - entered;
    // Storing the start with the overhead taken off lets Pop subtract only what is added later.
    // Entered at 1000 and left at 1040, the start is 1000; a Pop at 1540 with overhead 40 gives
    // 500, and if nested markers had raised the overhead to 140 it would give 400.
    m_stack.back().start = left - m_overhead;
}

void Profiler::Pop()
{
    if (m_stack.empty()) return;
    const int64_t entered = s_now();
    const ProfileStackEntry entry = m_stack.back();
    m_stack.pop_back();
    if (static_cast<size_t>(entry.node) < m_nodes.size()) {
        const int64_t elapsed = std::max<int64_t>(0, entered - m_overhead - entry.start);
        ProfileNode& node = m_nodes[static_cast<size_t>(entry.node)];
        ++node.calls;
        // The time includes that of nested blocks, without their bookkeeping.
        node.totalNs += static_cast<uint64_t>(elapsed);
        node.frameNs += static_cast<uint64_t>(elapsed);
    }
    // The enclosing marker becomes the parent for the next Push, or the root when none is open.
    m_current = m_stack.empty() ? 0 : m_stack.back().node;
    m_overhead += s_now() - entered;
}

void Profiler::EndStep()
{
    // Closes the block BeginStep pushed, which needs every Push made within the step to have had
    // its Pop.
    Pop();
    m_lastStep = std::max<int64_t>(0, s_now() - m_overhead - m_stepStart);
    m_stepTotal += m_lastStep;
}

void Profiler::EndFrame()
{
    m_activeThisFrame = false;
    // A frame disabled or paused midway has lost this flag and is not counted.
    if (!g_ProfilerActive) return;
    g_ProfilerActive = false;
    const int64_t now = s_now();
    ++m_frameCount;
    m_frameTotal += std::max<int64_t>(0, now - m_overhead - m_frameStart);
    if (!m_dumpToFile || m_dumpInterval <= 0) return;
    // The first counted frame only starts the timer; with an interval of 5, a dump follows at the
    // first frame ending more than 5 seconds later.
    if (m_lastDump == 0) {
        m_lastDump = now;
    } else if (now - m_lastDump > static_cast<int64_t>(m_dumpInterval) * kNanosecondsPerSecond) {
        DumpToFile();
        m_lastDump = now;
    }
}

void Profiler::Shutdown()
{
    // The interval plays no part here, so an interval of 0 still gives this one report.
    if (m_initialised && m_dumpToFile && m_dumpPath != nullptr) DumpToFile();
}

void Profiler::Free()
{
    if (!m_initialised) return;
    m_initialised = false;
    m_enabled = false;
    g_ProfilerActive = false;
    String_Free(m_dumpPath);
    m_dumpPath = nullptr;
    // Swapping with an empty vector gives the memory back, which clear() would not. The mark hooks
    // stay installed, but Push returns while uninitialised and Pop on the empty stack.
    std::vector<ProfileStackEntry>().swap(m_stack);
    std::vector<ProfileNode>().swap(m_nodes);
    std::vector<std::pair<uint32_t, std::string>>().swap(m_scriptNames);
    m_scriptNamesBuilt = false;
}

// --- the runner's entries ----------------------------------------------------------

void Profiler_Start(const char* dumpFile, int32_t intervalSeconds) { g_Profiler.Init(dumpFile, intervalSeconds); }
void Profiler_BeginFrame() { g_Profiler.BeginFrame(); }
void Profiler_BeginStep()
{
    if (g_ProfilerActive) g_Profiler.BeginStep();
}
void Profiler_EndStep()
{
    if (g_ProfilerActive) g_Profiler.EndStep();
}
void Profiler_EndFrame() { g_Profiler.EndFrame(); }
void Profiler_FinalDump() { g_Profiler.Shutdown(); }
void Profiler_Free() { g_Profiler.Free(); }
