/*
 * Keeps the game's time lines in a table addressed by index, each one a pair of parallel lists:
 * the steps, and what to run at each. TMLN_Load empties the table and refills it from the game
 * file, going through ReadTimeline for each record and ReadMomentEvent for each moment; the
 * remaining functions add, delete, search and edit at run time. PerformTimelineMoment looks up
 * entries here and runs them. An entry is either an owned CEvent or a tagged script index, so
 * entries are released through DeleteEntry. Code records live in their own list until
 * TimeLine_FreeAll.
 */
#include "runner/instance/events/timeline.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "runner/core/console.h"
#include "runner/core/error/error_context.h"
#include "runner/core/string/string_helpers.h"
#include "runner/gamedata/chunk_view.h"
#include "runner/instance/object/object_def.h"
#include "runner/lang/ref_validity_hooks.h"
#include "runner/script/code.h"

namespace {

// Owns the time lines; the position is the public index and null marks an empty slot. s_names must
// keep the same length and order.
std::vector<CTimeLine*> s_timelines;
std::vector<char*> s_names;  // owned copies; null for a nameless timeline
// The code records the moments of the file run; they outlive their events,
// since a moment may delete itself (or its timeline) while its code runs.
std::vector<CCode*> s_codes;

// Byte offset within an action record at which ReadMomentEvent reads the code index.
constexpr uint32_t kMomentActionCodeAt = 32;

// Checks bounds only; a slot in range can still be null, which TimeLine_Exists tests as well.
bool InRange(int32_t index) { return index >= 0 && static_cast<size_t>(index) < s_timelines.size(); }

// A moment's event: the code of the event record's first action, when it has any.
CEvent* ReadMomentEvent(const ChunkView& chunk, uint32_t eventRecord)
{
    // Returned even when no code is found, so that the moment keeps a non-zero entry and its place
    // in the list; Event_RunCode does nothing for an event without code.
    auto* event = new CEvent{};
    uint32_t action = 0;
    uint32_t codeIndex = 0xffffffffu;
    if (eventRecord == 0 || !chunk.FileWord(eventRecord + 4, &action) || action == 0 ||
        !chunk.FileWord(action + kMomentActionCodeAt, &codeIndex))
        return event;
    // A stored 0xffffffff becomes -1 here, which means no code.
    const auto index = static_cast<int32_t>(codeIndex);
    if (index != -1 && Code_IsPresent() && GameData_CodeIndexValid(index)) {
        // The record goes into s_codes as well, which is what deletes it; deleting the event must
        // not.
        event->m_pCode = new CCode(index, 0);
        s_codes.push_back(event->m_pCode);
    }
    return event;
}

// One record; false when it runs past the file (what was read stays).
bool ReadTimeline(const ChunkView& chunk, uint32_t record, CTimeLine* timeline, char** name)
{
    uint32_t nameOffset = 0, count = 0;
    if (!chunk.FileWord(record, &nameOffset) || !chunk.FileWord(record + 4, &count)) return false;
    *name = String_Duplicate(chunk.Text(nameOffset));
    const uint32_t moments = record + 8;
    // The first test keeps the subtraction from wrapping below zero. Each moment takes 8 bytes:
    // with moments at 108 in a file of 132 bytes, at most (132 - 108) / 8 = 3 fit. A larger count
    // reads no moments, though the name is already stored.
    if (moments > chunk.fileSize || count > (chunk.fileSize - moments) / 8) return false;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t step = 0, eventRecord = 0;
        chunk.FileWord(moments + 8 * i, &step);
        chunk.FileWord(moments + 8 * i + 4, &eventRecord);
        timeline->AppendMoment(static_cast<int32_t>(step),
                               reinterpret_cast<uintptr_t>(ReadMomentEvent(chunk, eventRecord)));
    }
    return true;
}

}  // namespace

// --- a timeline ------------------------------------------------------------------------

CTimeLine::~CTimeLine() { Clear(); }

// A script entry is a number with its lowest bit set, not a pointer, and must not reach delete.
void CTimeLine::DeleteEntry(uintptr_t entry)
{
    if (entry != 0 && !IsScript(entry)) delete reinterpret_cast<CEvent*>(entry);
}

// 0 can stand for a bad index because it is neither an event pointer nor a script entry.
uintptr_t CTimeLine::GetMomentEvent(int32_t index) const
{
    return index >= 0 && index < GetMomentCount() ? m_moments[static_cast<size_t>(index)] : 0;
}

// 0 is also a valid step, so the time alone does not tell whether the moment exists.
int32_t CTimeLine::GetMomentTime(int32_t index) const
{
    return index >= 0 && index < GetMomentCount() ? m_steps[static_cast<size_t>(index)] : 0;
}

int32_t CTimeLine::FindMoment(int32_t step) const
{
    for (int32_t i = 0; i < GetMomentCount(); ++i)
        if (m_steps[static_cast<size_t>(i)] == step) return i;
    return -1;
}

// Relies on ascending steps. With steps 10, 20, 30, position 20.5 gives 2, 5 gives 0, and 31 gives
// 3, the count, meaning that no moment is left.
int32_t CTimeLine::FindFirstAtOrAfter(double position) const
{
    const int32_t count = GetMomentCount();
    if (count == 0) return 0;
    if (position > static_cast<double>(m_steps.back())) return count;
    int32_t i = 0;
    while (i < count && static_cast<double>(m_steps[static_cast<size_t>(i)]) < position) ++i;
    return i;
}

// The mirror search, also on ascending steps: with 10, 20, 30, position 20.5 gives 1 and 9 gives
// -1. The early return guarantees that index 0 qualifies if the loop gets that far.
int32_t CTimeLine::FindLastAtOrBefore(double position) const
{
    const int32_t count = GetMomentCount();
    if (count == 0 || position < static_cast<double>(m_steps.front())) return -1;
    int32_t i = count - 1;
    while (i > 0 && static_cast<double>(m_steps[static_cast<size_t>(i)]) > position) --i;
    return i;
}

void CTimeLine::Clear()
{
    for (uintptr_t entry : m_moments) DeleteEntry(entry);
    m_moments.clear();
    m_steps.clear();
}

// Takes over the entry and does not sort: the caller must append in ascending step order for the
// position searches and AddScript to work.
void CTimeLine::AppendMoment(int32_t step, uintptr_t entry)
{
    m_steps.push_back(step);
    m_moments.push_back(entry);
}

void CTimeLine::AddScript(int32_t step, int32_t script)
{
    size_t at = 0;
    const auto wanted = static_cast<double>(step);
    // The first step being at or before the wanted one is what stops the backward loop. Adding 25
    // to 10, 20, 30 stops at 20 and inserts at 2; adding 5 skips the search and inserts at 0.
    if (!m_steps.empty() && static_cast<double>(m_steps.front()) <= wanted) {
        size_t last = m_steps.size() - 1;
        while (static_cast<double>(m_steps[last]) > wanted) --last;
        // An occupied step keeps its entry; SetScript is the way to replace it.
        if (static_cast<double>(m_steps[last]) == wanted) return;
        at = last + 1;
    }
    m_steps.insert(m_steps.begin() + static_cast<std::ptrdiff_t>(at), step);
    m_moments.insert(m_moments.begin() + static_cast<std::ptrdiff_t>(at), ScriptEntry(script));
}

void CTimeLine::SetScript(int32_t step, int32_t script)
{
    const int32_t at = FindMoment(step);
    if (at < 0) return;
    // The old event is released before its slot is overwritten, the last place that points to it.
    DeleteEntry(m_moments[static_cast<size_t>(at)]);
    m_moments[static_cast<size_t>(at)] = ScriptEntry(script);
}

void CTimeLine::RemoveMoment(int32_t step)
{
    if (m_steps.empty()) return;
    size_t at = 0;
    while (at + 1 < m_steps.size() && m_steps[at] < step) ++at;
    // The loop stops at the first step not below the wanted one, or at the last moment, so
    // equality still has to be checked.
    if (m_steps[at] != step) return;
    DeleteEntry(m_moments[at]);
    for (size_t i = at; i + 1 < m_moments.size(); ++i) {
        m_moments[i] = m_moments[i + 1];
        m_steps[i] = m_steps[i + 1];
    }
    m_moments.back() = 0;
}

// --- the table -------------------------------------------------------------------------

void TimeLine_FreeAll()
{
    // Deleting a time line deletes its events through Clear. The vectors are emptied afterwards,
    // so calling this again frees nothing twice.
    for (CTimeLine* timeline : s_timelines) delete timeline;
    for (char* name : s_names) String_Free(name);
    for (CCode* code : s_codes) delete code;
    s_timelines = {};
    s_names = {};
    s_codes = {};
}

void TimeLine_Init() { TimeLine_FreeAll(); }

void TimeLine_Free() { TimeLine_FreeAll(); }

void TimeLine_Shutdown() { TimeLine_FreeAll(); }

bool TMLN_Load(const ChunkView& chunk)
{
    TimeLine_FreeAll();
    if (chunk.length == 0) return true;
    uint32_t count = 0;
    // The chunk starts with the count, then one 4-byte record offset per time line: 20 bytes leave
    // room for (20 - 4) / 4 = 4. Checking this first keeps a bad count from sizing the tables.
    if (!chunk.Word(0, &count) || count > (chunk.length - 4) / 4) {
        g_DebugConsole->Output("TMLN: the timeline count does not fit in the chunk; no timelines read\n");
        return true;
    }
    // Filled with null so that a record offset of 0 leaves an empty slot and later time lines keep
    // their indices.
    s_timelines.assign(count, nullptr);
    s_names.assign(count, nullptr);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t record = 0;
        chunk.Word(4 + 4 * i, &record);
        if (record == 0) continue;
        auto* timeline = new CTimeLine();
        // Stored before reading, so a time line cut short still belongs to the table and is freed
        // with it.
        s_timelines[i] = timeline;
        if (!ReadTimeline(chunk, record, timeline, &s_names[i]))
            g_DebugConsole->Output("TMLN: timeline %u runs past the end of the file; its moments are cut short\n", i);
    }
    return true;
}

bool TimeLine_Prepare()
{
    // Preparing a moment has nothing to do; each is named the current event
    // in turn, and the last stays named.
    for (size_t i = 0; i < s_timelines.size(); ++i) {
        const CTimeLine* timeline = s_timelines[i];
        if (timeline == nullptr) continue;
        g_CurrentEvent.object = static_cast<int32_t>(i);
        g_CurrentEvent.type = EVENT_TYPE_TIMELINE_MOMENT;
        for (int32_t m = 0; m < timeline->GetMomentCount(); ++m) g_CurrentEvent.subtype = timeline->GetMomentTime(m);
    }
    return true;
}

int32_t TimeLine_Add()
{
    // The new index is the table's length; empty slots are not reused. With four slots the name
    // becomes __newtimeline4.
    const auto index = static_cast<int32_t>(s_timelines.size());
    char name[32];
    std::snprintf(name, sizeof name, "__newtimeline%d", index);
    s_timelines.push_back(new CTimeLine());
    s_names.push_back(String_Duplicate(name));
    return index;
}

bool TimeLine_Delete(int32_t index)
{
    if (!TimeLine_Exists(index)) return false;
    const auto at = static_cast<size_t>(index);
    CTimeLine* doomed = s_timelines[at];
    char* name = s_names[at];
    // Later time lines move down one index, names in step, and the table keeps its length:
    // deleting 1 from A, B, C leaves A, C, null. Indices held elsewhere above the deleted one now
    // name a different time line.
    for (size_t i = at; i + 1 < s_timelines.size(); ++i) {
        s_timelines[i] = s_timelines[i + 1];
        s_names[i] = s_names[i + 1];
    }
    s_timelines.back() = nullptr;
    s_names.back() = nullptr;
    // Freed after the table has let go of it. Its code records stay in s_codes, since one of them
    // may be running now.
    delete doomed;
    String_Free(name);
    return true;
}

bool TimeLine_Exists(int32_t index) { return InRange(index) && s_timelines[static_cast<size_t>(index)] != nullptr; }

// Counts empty slots too, so it bounds the indices; TimeLine_CountLive counts the time lines that
// exist.
int32_t TimeLine_Count() { return static_cast<int32_t>(s_timelines.size()); }

int32_t TimeLine_CountLive()
{
    return static_cast<int32_t>(std::count_if(s_timelines.begin(), s_timelines.end(), [](auto* t) { return t; }));
}

CTimeLine* TimeLine_Get(int32_t index) { return InRange(index) ? s_timelines[static_cast<size_t>(index)] : nullptr; }

// The text belongs to the table and lasts until the time line is deleted; a nameless time line
// gives null, not the placeholder.
const char* TimeLine_GetName(int32_t index)
{
    return TimeLine_Exists(index) ? s_names[static_cast<size_t>(index)] : "<undefined>";
}

// Case matters, and the lowest index wins when names repeat.
int32_t TimeLine_Find(const char* name)
{
    if (name == nullptr) return -1;
    for (size_t i = 0; i < s_timelines.size(); ++i)
        if (s_timelines[i] != nullptr && s_names[i] != nullptr && std::strcmp(s_names[i], name) == 0)
            return static_cast<int32_t>(i);
    return -1;
}

// Appends to ids without clearing it first.
void TimeLine_GetIds(std::vector<int32_t>* ids)
{
    for (size_t i = 0; i < s_timelines.size(); ++i)
        if (s_timelines[i] != nullptr) ids->push_back(static_cast<int32_t>(i));
}

int32_t TimeLine_GetMomentCount(const CTimeLine* timeline)
{
    return timeline != nullptr ? timeline->GetMomentCount() : 0;
}

uintptr_t TimeLine_GetMomentEvent(const CTimeLine* timeline, int32_t moment)
{
    return timeline != nullptr ? timeline->GetMomentEvent(moment) : 0;
}

int32_t TimeLine_GetMomentTime(const CTimeLine* timeline, int32_t moment)
{
    return timeline != nullptr ? timeline->GetMomentTime(moment) : 0;
}

// The comma expression installs the hook during static initialisation and yields true for the
// variable. The lambda reads the table when called, so it follows later loads and deletions.
[[maybe_unused]] static const bool s_timelineRefsHooked = (
    g_RefValidityHooks.assetExists[8] = [](int32_t index) { return TimeLine_Get(index) != nullptr; }, true);
