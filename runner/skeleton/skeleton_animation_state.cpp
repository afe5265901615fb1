// The animation state: entries per track, their mixes, and the listener's
// queue (drained after each update and apply, so a listener may start new
// animations safely).
#include "runner/skeleton/skeleton_animation_state.h"

#include <algorithm>
#include <cmath>

#include "runner/skeleton/skeleton.h"
#include "runner/skeleton/skeleton_timeline.h"

namespace {

const SkelAnimation& StateEmptyAnimation()
{
    static const SkelAnimation* empty = [] {
        auto* made = new SkelAnimation();
        made->name = "<empty>";
        return made;
    }();
    return *empty;
}

}  // namespace

float SkelTrackEntry::AnimationTime() const
{
    const float duration = animation != nullptr ? animation->duration : 0.0f;
    if (duration <= 0.0f) return 0.0f;
    if (loop) return std::fmod(trackTime, duration);
    return std::min(trackTime, duration);
}

bool SkelAnimationStateData::SetMix(std::string_view from, std::string_view to, float duration)
{
    const SkelAnimation* a = skeletonData->FindAnimation(from);
    const SkelAnimation* b = skeletonData->FindAnimation(to);
    if (a == nullptr || b == nullptr) return false;
    SetMix(a, b, duration);
    return true;
}

void SkelAnimationStateData::SetMix(const SkelAnimation* from, const SkelAnimation* to, float duration)
{
    m_mixes[{from, to}] = duration;
}

float SkelAnimationStateData::GetMix(const SkelAnimation* from, const SkelAnimation* to) const
{
    const auto found = m_mixes.find({from, to});
    return found != m_mixes.end() ? found->second : defaultMix;
}

SkelAnimationState::~SkelAnimationState()
{
    for (SkelTrackEntry* entry : m_tracks)
        while (entry != nullptr) {
            SkelTrackEntry* from = entry->mixingFrom;
            delete entry;
            entry = from;
        }
    for (const Queued& queued : m_queue)
        if (queued.type == SKEL_STATE_DISPOSE) delete queued.entry;
}

SkelTrackEntry* SkelAnimationState::SetAnimation(int32_t track, const SkelAnimation* animation, bool loop)
{
    if (animation == nullptr || track < 0) return nullptr;
    const SkelTrackEntry* current = GetCurrent(track);
    const float mix = current != nullptr ? data->GetMix(current->animation, animation) : 0.0f;
    return SetEntry(track, animation, loop, mix);
}

SkelTrackEntry* SkelAnimationState::SetEmptyAnimation(int32_t track, float mixDuration)
{
    if (track < 0) return nullptr;
    return SetEntry(track, &StateEmptyAnimation(), false, mixDuration);
}

SkelTrackEntry* SkelAnimationState::SetEntry(int32_t track, const SkelAnimation* animation, bool loop,
                                             float mixDuration)
{
    if (static_cast<size_t>(track) >= m_tracks.size()) m_tracks.resize(static_cast<size_t>(track) + 1, nullptr);
    auto* entry = new SkelTrackEntry();
    entry->animation = animation;
    entry->trackIndex = track;
    entry->loop = loop;
    entry->mixDuration = mixDuration > 0.0f ? mixDuration : 0.0f;
    SkelTrackEntry* current = m_tracks[static_cast<size_t>(track)];
    if (current != nullptr) {
        Queue(SKEL_STATE_INTERRUPT, current);
        if (entry->mixDuration > 0.0f)
            entry->mixingFrom = current;  // mixes from whatever the old entry was showing, chains included
        else
            EndChain(current);
    }
    m_tracks[static_cast<size_t>(track)] = entry;
    Queue(SKEL_STATE_START, entry);
    Drain();
    return entry;
}

void SkelAnimationState::ClearTrack(int32_t track)
{
    if (track < 0 || static_cast<size_t>(track) >= m_tracks.size()) return;
    SkelTrackEntry* entry = m_tracks[static_cast<size_t>(track)];
    m_tracks[static_cast<size_t>(track)] = nullptr;
    if (entry != nullptr) EndChain(entry);
    Drain();
}

SkelTrackEntry* SkelAnimationState::GetCurrent(int32_t track) const
{
    return track >= 0 && static_cast<size_t>(track) < m_tracks.size() ? m_tracks[static_cast<size_t>(track)] : nullptr;
}

void SkelAnimationState::Update(float delta)
{
    delta *= timeScale;
    for (SkelTrackEntry* entry : m_tracks) {
        if (entry == nullptr) continue;
        const float step = delta * entry->timeScale;
        entry->trackTime += step;
        // Each mix of the chain runs on the time of the entry mixing in.
        for (SkelTrackEntry* to = entry; to->mixingFrom != nullptr; to = to->mixingFrom) {
            to->mixTime += delta * to->timeScale;
            to->mixingFrom->trackTime += delta * to->mixingFrom->timeScale;
        }
    }
    Drain();
}

bool SkelAnimationState::Apply(SkelSkeleton& skeleton)
{
    bool applied = false;
    for (size_t i = 0; i < m_tracks.size(); ++i) {
        if (m_tracks[i] == nullptr) continue;
        ApplyEntry(m_tracks[i], skeleton, i == 0 ? SKEL_MIX_SETUP : SKEL_MIX_CURRENT);
        applied = true;
    }
    Drain();
    return applied;
}

void SkelAnimationState::ApplyEntry(SkelTrackEntry* entry, SkelSkeleton& skeleton, int32_t blend)
{
    float alpha = 1.0f;
    auto mode = static_cast<SkelMixBlend>(blend);
    m_events.clear();
    if (entry->mixingFrom != nullptr) {
        ApplyEntry(entry->mixingFrom, skeleton, blend);
        m_events.clear();
        alpha = entry->mixDuration > 0.0f ? std::min(1.0f, entry->mixTime / entry->mixDuration) : 1.0f;
        // What the entries mixed out key and this one does not goes back to the setup pose.
        m_keyed.clear();
        for (const auto& timeline : entry->animation->timelines) m_keyed.push_back(timeline->PropertyId());
        for (const SkelTrackEntry* from = entry->mixingFrom; from != nullptr; from = from->mixingFrom)
            for (const auto& timeline : from->animation->timelines) {
                const uint32_t id = timeline->PropertyId();
                if (std::find(m_keyed.begin(), m_keyed.end(), id) != m_keyed.end()) continue;
                m_keyed.push_back(id);
                timeline->ApplySetup(skeleton, alpha);
            }
        mode = SKEL_MIX_CURRENT;
    }
    const float time = entry->AnimationTime();
    for (const auto& timeline : entry->animation->timelines)
        timeline->Apply(skeleton, entry->lastTime, time, &m_events, alpha, mode);
    for (const SkelEvent* event : m_events) Queue(SKEL_STATE_EVENT, entry, event);
    const float duration = entry->animation->duration;
    if (duration > 0.0f && entry->lastTrackTime >= 0.0f) {
        const bool completed = entry->loop ? std::floor(entry->lastTrackTime / duration) <
                                                 std::floor(entry->trackTime / duration)
                                           : entry->lastTrackTime < duration && entry->trackTime >= duration;
        if (completed) Queue(SKEL_STATE_COMPLETE, entry);
    }
    entry->lastTime = time;
    entry->lastTrackTime = entry->trackTime;
    if (entry->mixingFrom != nullptr && alpha >= 1.0f) {
        EndChain(entry->mixingFrom);
        entry->mixingFrom = nullptr;
    }
}

void SkelAnimationState::EndChain(SkelTrackEntry* entry)
{
    while (entry != nullptr) {
        SkelTrackEntry* from = entry->mixingFrom;
        entry->mixingFrom = nullptr;
        Queue(SKEL_STATE_END, entry);
        Queue(SKEL_STATE_DISPOSE, entry);
        entry = from;
    }
}

void SkelAnimationState::Queue(int32_t type, SkelTrackEntry* entry, const SkelEvent* event)
{
    m_queue.push_back(Queued{type, entry, event});
}

void SkelAnimationState::Drain()
{
    if (m_draining) return;
    m_draining = true;
    for (size_t i = 0; i < m_queue.size(); ++i) {
        const Queued queued = m_queue[i];
        if (listener != nullptr) listener(this, queued.type, queued.entry, queued.event);
        if (queued.type == SKEL_STATE_DISPOSE) delete queued.entry;
    }
    m_queue.clear();
    m_draining = false;
}
