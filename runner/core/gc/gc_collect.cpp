// GC_Collect: one collector step, and the scheduler that picks the
// generation the next collection takes.
#include <algorithm>

#include "runner/core/gc/gc.h"
#include "runner/core/hashing.h"

bool g_GCAutomatic = true;
bool g_GCRequested = false;
bool g_GCMultithreaded = true;
bool g_GCMultithreadedRequested = true;
int64_t GC_TargetFrameTime = 100;

int32_t g_GCNextGeneration = 0;
int32_t g_GCLastGeneration = 0;
int32_t g_GCCycle = 0;
bool g_GCStatsValid = false;

namespace {

// The scheduler never picks generation 4 by itself: only the end of a game
// and explicit requests collect everything.
constexpr int32_t kHighestScheduled = 3;
// A collection this small sends the scheduler back to generation 0.
constexpr int32_t kSmallMarked = 200;
constexpr int64_t kSmallTimeUS = 500;
// Survivor growth since the baseline, and time against the next younger
// generation, above which an older generation is due.
constexpr float kGrowthLimit = 2.0f;
constexpr float kTimeRatioLimit = 2.0f;
constexpr float kCollectedRatioLimit = 4.0f;
constexpr float kRatioShareLimit = 0.5f;
constexpr float kRatioGrowth = 1.1f;

// Remembered sets that grew large once and emptied since.
constexpr int32_t kSmallestSet = 16;
constexpr float kSetSlack = 1.6666666f;

void ShrinkRememberedSet(GCGeneration* generation)
{
    ObjectPointerSet* set = generation->m_pRemembered;
    const int32_t count = set->Count();
    if (set->Capacity() <= kSmallestSet || set->Capacity() <= kSmallestSet * count) return;
    const float wanted = std::max(static_cast<float>(kSmallestSet), static_cast<float>(count) * kSetSlack);
    auto* smaller = new ObjectPointerSet(static_cast<int32_t>(Support_NextPow2(static_cast<uint32_t>(wanted))));
    set->ForEach([smaller](void* key, void* value) { smaller->Insert(key, value); });
    delete set;
    generation->m_pRemembered = smaller;
}

bool SurvivorsGrew(const GCGeneration& collected)
{
    const int32_t baseline = collected.m_baselineMarked - collected.m_baselineCollected;
    if (baseline <= 0) return false;
    const float growth = static_cast<float>(collected.m_marked - collected.m_collected) / static_cast<float>(baseline);
    return growth > kGrowthLimit;
}

// Whether the share of dead objects has dropped well below the baseline's;
// the ratio grows every time it is asked, so that young collections keep
// moving up now and then.
bool CollectedShareFell(GCGeneration& collected)
{
    if (collected.m_ratio == 0.0f) return true;
    const float share = static_cast<float>(collected.m_collected) / static_cast<float>(collected.m_marked);
    const bool fell = share < kCollectedRatioLimit && share / collected.m_ratio < kRatioShareLimit;
    collected.m_ratio *= kRatioGrowth;
    return fell;
}

bool SlowerThanYounger(int32_t g)
{
    if (g != 1 && g != 2) return false;
    const int64_t younger = g_GCGenerations[g - 1].m_time;
    if (younger <= 0) return false;
    return static_cast<float>(g_GCGenerations[g].m_time) / static_cast<float>(younger) > kTimeRatioLimit;
}

int32_t ChooseNextGeneration(int32_t g)
{
    GCGeneration& collected = g_GCGenerations[g];
    if (collected.m_marked <= kSmallMarked && collected.m_time <= kSmallTimeUS) return 0;

    bool moveUp = SurvivorsGrew(collected);
    if (!moveUp && g < kHighestScheduled && collected.m_marked > 0) moveUp = CollectedShareFell(collected);
    if (!moveUp) moveUp = SlowerThanYounger(g);
    if (!moveUp) return 0;

    if (g + 1 < GC_NUM_GENERATIONS - 1) return g + 1;
    g_GCGenerations[kHighestScheduled].m_baselineMarked = g_GCGenerations[kHighestScheduled].m_marked;
    return kHighestScheduled;
}

// A collection that ends in dispose calls counts as a cycle and starts again
// next time; also when a dispose method throws, so that the objects it may
// have brought back to life are marked before anything is freed.
struct RestartBookkeeping {
    ~RestartBookkeeping()
    {
        if (GCState != GC_STATE_RESTART) return;
        g_GCLastGeneration = g_GCNextGeneration;
        GCState = GC_STATE_IDLE;
        g_GCWindowLow = 0;
        g_GCWindowHigh = 0;
        ++g_GCCycle;
    }
};

}  // namespace

void GC_Collect(int32_t generation)
{
    g_GCStatsValid = false;
    if (!g_GCOn) return;
    if (!g_GCAutomatic && !g_GCRequested) return;

    bool complete = false;
    if (g_GCRequested || generation >= 0) {
        GCState = GC_STATE_IDLE;
        complete = true;
    }
    g_GCRequested = false;

    if (GCState == GC_STATE_IDLE) {
        if (generation >= 0) g_GCNextGeneration = generation;
        if (g_GCNextGeneration >= GC_NUM_GENERATIONS) {
            // Nothing to collect; the frame steps go on with the youngest.
            g_GCNextGeneration = 0;
            return;
        }
        for (int32_t g = 0; g < g_GCNextGeneration; ++g) ShrinkRememberedSet(&g_GCGenerations[g]);
    }

    {
        RestartBookkeeping restart;
        GC_CollectGeneration(g_GCNextGeneration, g_GCCycle, complete);
        if (GCState != GC_STATE_IDLE) return;  // out of time, or restarting after dispose calls
    }

    const int32_t g = g_GCNextGeneration;
    g_GCLastGeneration = g;
    g_GCNextGeneration = ChooseNextGeneration(g);
    ++g_GCCycle;
}
