// The skeleton record's life, its frame-driven pose update and its tracks.
#include "runner/assets/skeleton_instance.h"

#include <cmath>

#include "runner/assets/skeleton_skin_object.h"
#include "runner/core/timing.h"
#include "runner/core/value/conversions.h"
#include "runner/skeleton/skeleton.h"
#include "runner/skeleton/skeleton_animation_state.h"
#include "runner/skeleton/skeleton_atlas.h"
#include "runner/skeleton/skeleton_attachment.h"
#include "runner/skeleton/skeleton_bounds.h"

// Keeps the pose of one sprite's skeleton and drives its animations by frame number instead of
// elapsed time. Init builds the skeleton, the mix data and the animation state, and the
// SetAnimation methods choose what plays on a track. Update turns the change of frame into a time
// step, applies the state, places the skeleton and refreshes its bounds. forceUpdate carries a
// change of animation or track time over to the next Update, which then poses even if the frame is
// the same. Calls about the instance go through g_Hooks, whose pointers may be null and are tested
// before use.
CInstance* CurrentSkeletonInstance = nullptr;

namespace {

SkeletonInstanceHooks g_Hooks;

// GR_WrapFloat lives with sprite drawing, a layer above; the same rule.
float SkeletonWrapFloat(float x, float n)
{
    if (n <= 0.0f) return x;
    if (x >= 0.0f && x < n) return x;
    // The inner fmod keeps the sign of x, so n is added and the remainder taken again. With n =
    // 10, -1 becomes 9 and 25 becomes 5.
    return std::fmod(std::fmod(x, n) + n, n);
}

// Takes the entries being blended out back in time, the oldest first; the caller moves the entry's
// own time. The step is negative, yet mixTime grows by its size, so a blend still finishes while
// the animation plays backwards.
void RewindEntry(SkelTrackEntry* entry, float step)
{
    SkelTrackEntry* from = entry->mixingFrom;
    if (from == nullptr) return;
    RewindEntry(from, step);
    from->trackTime += step * from->timeScale;
    if (from->trackTime < 0.0f) from->trackTime = 0.0f;
    entry->mixTime += std::fabs(step);
}

// Length of the track's animation in frames: 2 seconds at 30 frames per second give 60. Zero means
// that nothing with a length is playing.
float TrackFrames(const SkelAnimationState* state, int32_t track, float rate)
{
    const SkelTrackEntry* entry = state != nullptr ? state->GetCurrent(track) : nullptr;
    if (entry == nullptr || entry->animation == nullptr) return 0.0f;
    return entry->animation->duration * rate;
}

}  // namespace

void Skeleton_AnimationListener(SkelAnimationState* state, int32_t type, SkelTrackEntry* entry, const SkelEvent* event);

void Skeleton_SetInstanceHooks(const SkeletonInstanceHooks& hooks) { g_Hooks = hooks; }

const SkeletonInstanceHooks& Skeleton_InstanceHooks() { return g_Hooks; }

SkeletonCustomAttachment::SkeletonCustomAttachment() = default;
SkeletonCustomAttachment::~SkeletonCustomAttachment() = default;

float Skeleton_GameSpeed() { return static_cast<float>(GameClock_GetFPS(&g_GameClock)); }

// Without a sprite, or with speed type 1, the game speed is used; other types use the sprite's own
// speed as it stands.
float Skeleton_FrameRate(const CSprite* sprite)
{
    if (sprite != nullptr && sprite->playbackSpeedType != 1) return sprite->playbackSpeed;
    return Skeleton_GameSpeed();
}

void Skeleton_SetSlotsToSetupPose(SkelSkeleton& skeleton) { skeleton.SetSlotsToSetupPose(); }

// Without a valid sprite nothing is built, and Update then returns at once because skeleton is
// null.
CSkeletonInstance::CSkeletonInstance(const CSkeletonSprite* sprite)
{
    if (sprite != nullptr && sprite->IsValid()) Init(sprite);
}

void CSkeletonInstance::Init(const CSkeletonSprite* sprite)
{
    owner = sprite;
    data = sprite->data;
    skeleton = new SkelSkeleton(*data);
    stateData = new SkelAnimationStateData(data);
    state = new SkelAnimationState(stateData);
    // Gives the animation state a way back to this record.
    state->rendererObject = this;
    state->listener = Skeleton_AnimationListener;
    bounds = new SkelBounds();
    // A null name picks the first animation, which needs data and state to be set by now.
    if (!data->animations.empty()) SetAnimation(nullptr, true, nullptr);
    SetSkin(nullptr);
}

void CSkeletonInstance::DropCustomSkin()
{
    if (customSkin == nullptr) return;
    // The skeleton lets go of the skin first, since the release may free it.
    if (skeleton != nullptr) skeleton->SetSkin(static_cast<SkelSkin*>(nullptr));
    customSkin->Release();
    customSkin = nullptr;
}

// The custom skin goes while the skeleton still exists, and the state goes before the mix data it
// was built on. Pointers are nulled, so a second call does no harm.
void CSkeletonInstance::Free()
{
    DropCustomSkin();
    delete state;
    state = nullptr;
    delete stateData;
    stateData = nullptr;
    delete bounds;
    bounds = nullptr;
    delete skeleton;
    skeleton = nullptr;
    custom.clear();
    track0Animation = nullptr;
}

bool CSkeletonInstance::IsForSkeletonOf(const CSprite* sprite) const
{
    return sprite != nullptr && sprite->skeleton != nullptr && sprite->skeleton == owner;
}

// Moves the tracks from lastFrame to f. The step is measured on track 0 but applied to the other
// tracks too.
void Skeleton_StepFrames(CSkeletonInstance& record, float f, float rate)
{
    SkelAnimationState* state = record.state;
    const float last = record.lastFrame;
    const float frames = TrackFrames(state, 0, rate);
    if (record.forceUpdate != 0 && frames == 0.0f) {
        state->Update(1.0f);
        return;
    }
    if (std::fabs(static_cast<double>(last) - static_cast<double>(f)) <= 0.00001 || last == f) {
        // A forced update on an unchanged frame runs the state with no time passing.
        if (record.forceUpdate != 0 && f == last) state->Update(0.0f);
        return;
    }
    int32_t direction = 0;
    // A move shorter than half the animation sets the direction; a longer one may be a wrap and
    // leaves it at 0.
    if (std::fabs(f - last) < frames / 2.0f) direction = f > last ? 1 : -1;
    float target = f, start = last;
    // A move against the last direction is read as a wrap. With 30 frames, going forwards from 28
    // to 2 makes the target 32, a step of 4 frames. Going backwards from 2 to 28 makes the start
    // 32, a step of -4.
    if (record.lastDirection > 0 && f < last) target = frames + f;
    if (record.lastDirection < 0 && f > last) start = last + frames;
    float step = rate != 0.0f ? (1.0f / rate) * (target - start) : 0.0f;
    // Backward steps are applied to the entries by hand, and the state is then updated with a step
    // of zero.
    if (step < 0.0f) {
        for (int32_t t = 0; t < state->TrackCount(); ++t) {
            SkelTrackEntry* entry = state->GetCurrent(t);
            if (entry == nullptr) continue;
            entry->trackTime += step;
            RewindEntry(entry, step);
            if (entry->trackTime < 0.0f) {
                const float duration = entry->animation != nullptr ? entry->animation->duration : 0.0f;
                // A looping entry re-enters from its end: with a duration of 2, a time of -0.5
                // becomes 1.5. Others stop at 0.
                entry->trackTime = entry->loop && duration > 0.0f ? duration - std::fmod(-entry->trackTime, duration)
                                                                  : 0.0f;
            }
        }
        step = 0.0f;
    }
    state->Update(step);
    record.lastFrame = frames != 0.0f ? SkeletonWrapFloat(f, frames) : f;
    record.lastDirection = direction;
}

bool CSkeletonInstance::Update(float f, float x, float y, float xscale, float yscale, float angle, CInstance* instance,
                               const CSprite* sprite)
{
    if (skeleton == nullptr) return false;
    // The frame is compared with a small tolerance, but position, scale and angle must match
    // exactly.
    const bool unchanged = forceUpdate != 1 &&
                           std::fabs(static_cast<double>(lastFrame) - static_cast<double>(f)) <= 0.00001 &&
                           skeleton->x == x && skeleton->y == y && skeleton->scaleX == xscale &&
                           skeleton->scaleY == yscale && lastAngle == angle;
    bool posed = false;
    if (!unchanged) {
        if (sprite == nullptr && instance != nullptr && g_Hooks.sprite != nullptr) sprite = g_Hooks.sprite(instance);
        Skeleton_StepFrames(*this, f, Skeleton_FrameRate(sprite));
        state->Apply(*skeleton);
        skeleton->x = x;
        skeleton->y = y;
        skeleton->scaleX = xscale;
        skeleton->scaleY = yscale;
        lastAngle = angle;
        // Cleared only now, because Skeleton_StepFrames still reads it.
        forceUpdate = 0;
        posed = true;
    } else if (instance == nullptr) {
        return false;
    }
    // Runs for an instance even when the pose is unchanged, and before UpdateBounds, so that bones
    // moved by the call count in the bounds.
    if (instance != nullptr && g_Hooks.performOther != nullptr) g_Hooks.performOther(instance, 58, -1);
    UpdateBounds();
    return posed;
}

// Returns true only on track 0, and only if the new animation does not start over at frame 0.
// False therefore does not mean that the animation was not set.
bool CSkeletonInstance::SetAnimationOn(const SkelAnimation* animation, int32_t track, bool loop, CInstance* instance)
{
    const SkelTrackEntry* current = state->GetCurrent(track);
    // With no mix time between the two animations, the track is emptied first so that the old one
    // does not blend into the new.
    if (current != nullptr && current->animation != nullptr &&
        stateData->GetMix(current->animation, animation) == 0.0f) {
        state->SetEmptyAnimation(track, 0.0f);
        if (instance != nullptr && g_Hooks.imageSpeed != nullptr && g_Hooks.imageSpeed(instance) == 0.0f)
            state->Update(0.001f);
    }
    const SkelTrackEntry* entry = state->SetAnimation(track, animation, loop);
    if (track != 0) return false;
    bool result = true;
    // Without a blend, playback starts at frame 0 and the next Update must pose. With one,
    // lastFrame is kept.
    if (entry != nullptr && entry->mixDuration == 0.0f) {
        lastFrame = 0.0f;
        forceUpdate = 1;
        result = false;
    }
    track0Animation = animation;
    return result;
}

bool CSkeletonInstance::SetAnimation(const char* name, bool loop, CInstance* instance)
{
    return SetAnimationExt(name, 0, loop, instance);
}

bool CSkeletonInstance::SetAnimationExt(const char* name, int32_t track, bool loop, CInstance* instance)
{
    if (data == nullptr || state == nullptr || track < 0) return false;
    const SkelAnimation* animation = nullptr;
    if (name == nullptr) {
        // Only track 0 has a default animation; other tracks need a name.
        if (track != 0 || data->animations.empty()) return false;
        animation = data->animations.front().get();
    } else {
        animation = data->FindAnimation(name);
    }
    if (animation == nullptr) return false;
    return SetAnimationOn(animation, track, loop, instance);
}

void CSkeletonInstance::SetTrackFrame(int32_t track, float frame)
{
    SkelTrackEntry* entry = state != nullptr && track >= 0 ? state->GetCurrent(track) : nullptr;
    const auto speed = static_cast<float>(Real_TruncateToInt32(Skeleton_GameSpeed()));
    if (entry == nullptr || entry->animation == nullptr || speed <= 0.0f) return;
    // The frame wraps within the animation and is turned into seconds. At speed 30 and a duration
    // of 2, frame 70 becomes 10, or about 0.33 seconds.
    entry->trackTime = SkeletonWrapFloat(frame, speed * entry->animation->duration) / speed;
    forceUpdate = 1;
}

void CSkeletonInstance::ClearTrack(int32_t track)
{
    if (state != nullptr && track >= 0 && track < state->TrackCount()) state->ClearTrack(track);
}

// Gives the length of the track's animation in frames; GetTrackCurrentFrame gives the position.
float CSkeletonInstance::GetTrackFrame(const CSprite* sprite, int32_t track) const
{
    return TrackFrames(state, track, Skeleton_FrameRate(sprite));
}

float CSkeletonInstance::GetTrackCurrentFrame(int32_t track) const
{
    const SkelTrackEntry* entry = state != nullptr && track >= 0 ? state->GetCurrent(track) : nullptr;
    const auto speed = static_cast<float>(Real_TruncateToInt32(Skeleton_GameSpeed()));
    if (entry == nullptr || entry->animation == nullptr || speed < 1.0f) return 0.0f;
    // trackTime can run past the end of a loop, so it is wrapped: 2.5 seconds of a 2-second
    // animation at speed 30 is frame 75, reported as 15.
    return SkeletonWrapFloat(speed * entry->trackTime, speed * entry->animation->duration);
}

// A looping entry never counts as finished, and neither does an empty track.
bool CSkeletonInstance::IsTrackFinished(int32_t track) const
{
    const SkelTrackEntry* entry = state != nullptr && track >= 0 ? state->GetCurrent(track) : nullptr;
    return entry != nullptr && !entry->loop && entry->animation != nullptr &&
           entry->trackTime >= entry->animation->duration;
}

bool CSkeletonInstance::IsTrackLooping(int32_t track) const
{
    const SkelTrackEntry* entry = state != nullptr && track >= 0 ? state->GetCurrent(track) : nullptr;
    return entry != nullptr && entry->loop;
}

// The text belongs to the animation, so the pointer must not be freed or kept beyond the
// animation's life.
const char* CSkeletonInstance::GetTrackAnimationName(int32_t track) const
{
    const SkelTrackEntry* entry = state != nullptr && track >= 0 ? state->GetCurrent(track) : nullptr;
    return entry != nullptr && entry->animation != nullptr ? entry->animation->name.c_str() : "";
}

void CSkeletonInstance::SetMix(const char* from, const char* to, float seconds)
{
    if (stateData != nullptr) stateData->SetMix(from, to, seconds);
}

// The caller owns the result and gives it back through Skeleton_FreeInstance.
CSkeletonInstance* Skeleton_CreateInstance(const CSprite* sprite)
{
    if (sprite == nullptr || sprite->skeleton == nullptr || !sprite->skeleton->IsValid()) return nullptr;
    return new CSkeletonInstance(sprite->skeleton);
}

void Skeleton_FreeInstance(CSkeletonInstance* skeleton) { delete skeleton; }

CSkeletonInstance* Skeleton_CopyInstance(const CSkeletonInstance* skeleton)
{
    if (skeleton == nullptr) return nullptr;
    // Made without a sprite, so Init does not run and CopyFrom fills an unbuilt record.
    auto* copy = new CSkeletonInstance();
    copy->CopyFrom(*skeleton);
    return copy;
}
