// Which voices play on which source, so that the audio core can report the
// voices that reached the end of their sound.
#pragma once

#include <cstdint>
#include <deque>

struct VoiceEndRecord {
    uint32_t voiceId = 0;
    uint32_t soundId = 0;
    uint8_t wasStopped = 0;
};

void VoiceEndTracker_Add(uint32_t sourceName, uint32_t voiceId, uint32_t soundId);
void VoiceEndTracker_MarkStopped(uint32_t sourceName);
// From the mixer: the sources whose buffer chain ran out in the last block.
void VoiceEndTracker_SourcesEnded(const uint32_t* names, uint32_t count);
void VoiceEndTracker_Collect();
void VoiceEndTracker_Flush();
// The ended records, oldest first; the audio core takes them from the front
// (main thread only).
std::deque<VoiceEndRecord>& VoiceEndTracker_Ended();
void VoiceEndTracker_Reset();
