/*
 * Pairs voices with the sources they play on and turns ends of sources into an ordered list of
 * ended voices. Records wait per source, oldest first; a stop or a report from the mixer puts the
 * source's name in a pending list, and a later collect moves one record per pending name to the
 * ended list. The functions that change these containers take one shared mutex.
 */
#include "runner/audio/lib/voice_end_tracker.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace {

struct Tracker {
    std::mutex mutex;
    std::map<uint32_t, std::deque<VoiceEndRecord>> bySource;
    std::deque<uint32_t> pending;
    std::deque<VoiceEndRecord> ended;
};

Tracker& TheTracker()
{
    static Tracker tracker;
    return tracker;
}

// True when the source has a record that no pending entry claims yet.
bool HasUnclaimed(Tracker& tracker, uint32_t name)
{
    auto found = tracker.bySource.find(name);
    if (found == tracker.bySource.end()) return false;
    // Each pending entry will take one record, so two entries against two records leave nothing to
    // claim.
    size_t claimed = static_cast<size_t>(std::count(tracker.pending.begin(), tracker.pending.end(), name));
    return claimed < found->second.size();
}

}  // namespace

void VoiceEndTracker_Add(uint32_t sourceName, uint32_t voiceId, uint32_t soundId)
{
    Tracker& tracker = TheTracker();
    std::lock_guard lock(tracker.mutex);
    tracker.bySource[sourceName].push_back({voiceId, soundId, 0});
}

void VoiceEndTracker_MarkStopped(uint32_t sourceName)
{
    Tracker& tracker = TheTracker();
    std::lock_guard lock(tracker.mutex);
    if (!HasUnclaimed(tracker, sourceName)) return;
    // The test above has shown that the source has a record, so back() is valid.
    tracker.bySource[sourceName].back().wasStopped = 1;
    tracker.pending.push_back(sourceName);
}

void VoiceEndTracker_SourcesEnded(const uint32_t* names, uint32_t count)
{
    Tracker& tracker = TheTracker();
    std::lock_guard lock(tracker.mutex);
    for (uint32_t i = 0; i < count; ++i) {
        // A second report for a record already claimed is dropped here.
        if (HasUnclaimed(tracker, names[i])) tracker.pending.push_back(names[i]);
    }
}

void VoiceEndTracker_Collect()
{
    Tracker& tracker = TheTracker();
    std::lock_guard lock(tracker.mutex);
    while (!tracker.pending.empty()) {
        auto found = tracker.bySource.find(tracker.pending.front());
        // A drained source keeps its empty queue in the map, hence the second test.
        if (found != tracker.bySource.end() && !found->second.empty()) {
            tracker.ended.push_back(found->second.front());
            found->second.pop_front();
        }
        tracker.pending.pop_front();
    }
}

void VoiceEndTracker_Flush()
{
    Tracker& tracker = TheTracker();
    std::lock_guard lock(tracker.mutex);
    // Whatever is left counts as stopped. Age order holds within a source, while the sources
    // follow each other by name.
    for (auto& [name, records] : tracker.bySource) {
        for (VoiceEndRecord& record : records) {
            record.wasStopped = 1;
            tracker.ended.push_back(record);
        }
    }
    tracker.bySource.clear();
    tracker.pending.clear();
}

std::deque<VoiceEndRecord>& VoiceEndTracker_Ended() { return TheTracker().ended; }

void VoiceEndTracker_Reset()
{
    Tracker& tracker = TheTracker();
    std::lock_guard lock(tracker.mutex);
    tracker.bySource.clear();
    tracker.pending.clear();
    tracker.ended.clear();
}
