// Time lines: numbered lists of moments, each a time in steps and an event or
// a script to run when an instance's time line position passes it. The table
// is read from the game data's TMLN chunk and extended from script; the
// instance step runs the moments.
#pragma once

#include <cstdint>
#include <vector>

struct CEvent;
struct ChunkView;

class CTimeLine {
public:
    CTimeLine() = default;
    ~CTimeLine();
    CTimeLine(const CTimeLine&) = delete;
    CTimeLine& operator=(const CTimeLine&) = delete;

    // A moment entry: a CEvent pointer, or (script id * 2) | 1; 0 for an empty entry.
    static bool IsScript(uintptr_t entry) { return (entry & 1) != 0; }
    static uintptr_t ScriptEntry(int32_t script)
    {
        return (static_cast<uintptr_t>(static_cast<uint32_t>(script)) << 1) | 1u;
    }

    int32_t GetMomentCount() const { return static_cast<int32_t>(m_steps.size()); }
    uintptr_t GetMomentEvent(int32_t index) const;
    int32_t GetMomentTime(int32_t index) const;
    // The first moment at exactly that step; -1 when none.
    int32_t FindMoment(int32_t step) const;
    // 0 without moments; the count when the position is past the last step.
    int32_t FindFirstAtOrAfter(double position) const;
    // -1 without moments or before the first step.
    int32_t FindLastAtOrBefore(double position) const;
    // Deletes every moment and empties both lists.
    void Clear();
    // A new script moment after the last one at or before the step; nothing
    // when a moment has exactly that step.
    void AddScript(int32_t step, int32_t script);
    // Replaces the entry of the moment at exactly that step.
    void SetScript(int32_t step, int32_t script);
    // Removes the moment at that step; the lists keep their length, so the
    // last entry becomes empty and keeps the last step.
    void RemoveMoment(int32_t step);
    // Appends a moment (the reader's order is the file's).
    void AppendMoment(int32_t step, uintptr_t entry);

private:
    static void DeleteEntry(uintptr_t entry);
    std::vector<uintptr_t> m_moments;
    std::vector<int32_t> m_steps;
};

// Before the chunk walk: an empty table.
void TimeLine_Init();
// The TMLN chunk: the timeline count and each record's file offset (0 for an
// empty slot); a record is its name's offset, the moment count and the
// moments {step, event record offset}. False only for a chunk that is refused.
bool TMLN_Load(const ChunkView& chunk);
// Game preparation: every moment's entry is ready as read.
bool TimeLine_Prepare();
// Deletes every timeline and name and the table.
void TimeLine_FreeAll();
// The same, when the game data is released and at the runner's shutdown.
void TimeLine_Free();
void TimeLine_Shutdown();
// A new empty timeline named "__newtimeline<index>" at the end of the table.
int32_t TimeLine_Add();
// Deletes a timeline; the later ones move down one index and the last slot
// empties. False for an index out of range or an empty slot.
bool TimeLine_Delete(int32_t index);
bool TimeLine_Exists(int32_t index);
// The table's length, empty slots included.
int32_t TimeLine_Count();
int32_t TimeLine_CountLive();
// The time line with that index; null for none.
CTimeLine* TimeLine_Get(int32_t index);
// "<undefined>" for no timeline; null for a nameless one of the file.
const char* TimeLine_GetName(int32_t index);
// The first named timeline of that name; -1 when none.
int32_t TimeLine_Find(const char* name);
void TimeLine_GetIds(std::vector<int32_t>* ids);

// The number of moments of the timeline.
int32_t TimeLine_GetMomentCount(const CTimeLine* timeline);
// A moment's entry: a CEvent pointer, or an odd value whose bits above the
// lowest are a script index; 0 when the time line has no such moment.
uintptr_t TimeLine_GetMomentEvent(const CTimeLine* timeline, int32_t moment);
// The moment's time in steps; 0 when there is no such moment.
int32_t TimeLine_GetMomentTime(const CTimeLine* timeline, int32_t moment);
