// Applying timelines to a skeleton.
#include "runner/skeleton/skeleton_timeline.h"

#include <cmath>

#include "runner/skeleton/skeleton.h"

namespace {

// The shortest turn from one angle to another, in -180..180.
float TimelineWrapAngle(float degrees)
{
    // fmod keeps the sign and leaves less than a full turn, so one correction is enough: 270
    // becomes -90, and -200 becomes 160.
    degrees = std::fmod(degrees, 360.0f);
    if (degrees > 180.0f) degrees -= 360.0f;
    if (degrees < -180.0f) degrees += 360.0f;
    return degrees;
}

float TimelineLerp(float from, float to, float t) { return from + (to - from) * t; }

// Key values of `width` floats at `time` into out.
void TimelineSample(const std::vector<float>& values, int32_t width, int32_t frame, float percent, int32_t frames,
                    float* out)
{
    // Keys lie back to back: with width 2, frame 1 starts at index 2 and its successor at 4.
    const auto at = static_cast<size_t>(frame) * static_cast<size_t>(width);
    for (int32_t i = 0; i < width; ++i) {
        const float from = values[at + static_cast<size_t>(i)];
        // The last key has no successor, so its value holds and nothing is read past the end.
        out[i] = frame + 1 < frames ? TimelineLerp(from, values[at + static_cast<size_t>(width + i)], percent) : from;
    }
}

}  // namespace

// A binary search, so times must be ascending. With keys at 0, 1 and 2 and a time of 1.5, low
// moves to 1, then high drops to 1, and percent becomes 0.5.
int32_t SkelTimeline::Locate(float time, float* percent) const
{
    *percent = 0.0f;
    const int32_t count = FrameCount();
    // The count is tested first because times[0] does not exist in an empty timeline.
    if (count == 0 || time < times[0]) return -1;
    int32_t low = 0, high = count - 1;
    while (low < high) {  // the last key at or before time
        // Rounded up so that low = mid always advances; rounded down, low 0 and high 1 would give
        // mid 0 and loop forever.
        const int32_t mid = (low + high + 1) / 2;
        if (times[static_cast<size_t>(mid)] <= time)
            low = mid;
        else
            high = mid - 1;
    }
    if (low + 1 < count && stepped[static_cast<size_t>(low)] == 0) {
        const float start = times[static_cast<size_t>(low)], span = times[static_cast<size_t>(low) + 1] - start;
        *percent = span > 0.0f ? (time - start) / span : 0.0f;
    }
    return low;
}

void SkelBoneTimeline::Apply(SkelSkeleton& skeleton, float /*lastTime*/, float time,
                             std::vector<const SkelEvent*>* /*events*/, float alpha, SkelMixBlend blend) const
{
    float percent;
    const int32_t frame = Locate(time, &percent);
    if (frame < 0) {
        // Before the first key the SETUP blend eases the bone back to its setup pose, while
        // CURRENT leaves it untouched.
        if (blend == SKEL_MIX_SETUP) ApplySetup(skeleton, alpha);
        return;
    }
    SkelBone& target = *skeleton.bones[static_cast<size_t>(bone)];
    const SkelBoneData& setup = target.data;
    const int32_t width = property == SKEL_BONE_ROTATE ? 1 : 2;
    float value[2];
    TimelineSample(values, width, frame, percent, FrameCount(), value);
    switch (property) {
    case SKEL_BONE_ROTATE: {
        const float wanted = setup.rotation + value[0];
        // SETUP scales the key's offset unwrapped, so a key of 270 at alpha 0.5 turns the bone 135
        // degrees. CURRENT takes the shorter way round: from 170 toward -170 the turn is 20, and
        // half of it gives 180.
        if (blend == SKEL_MIX_SETUP)
            target.rotation = setup.rotation + value[0] * alpha;
        else
            target.rotation += TimelineWrapAngle(wanted - target.rotation) * alpha;
        break;
    }
    case SKEL_BONE_TRANSLATE:
    case SKEL_BONE_SHEAR:
    case SKEL_BONE_SCALE: {
        float* x = property == SKEL_BONE_TRANSLATE ? &target.x : property == SKEL_BONE_SHEAR ? &target.shearX : &target.scaleX;
        float* y = property == SKEL_BONE_TRANSLATE ? &target.y : property == SKEL_BONE_SHEAR ? &target.shearY : &target.scaleY;
        const float setupX = property == SKEL_BONE_TRANSLATE ? setup.x : property == SKEL_BONE_SHEAR ? setup.shearX : setup.scaleX;
        const float setupY = property == SKEL_BONE_TRANSLATE ? setup.y : property == SKEL_BONE_SHEAR ? setup.shearY : setup.scaleY;
        // Scale keys are factors: a setup scale of 2 with a key of 1.5 wants 3, and SETUP at alpha
        // 0.5 gives 2.5.
        const float wantedX = property == SKEL_BONE_SCALE ? setupX * value[0] : setupX + value[0];
        const float wantedY = property == SKEL_BONE_SCALE ? setupY * value[1] : setupY + value[1];
        *x = TimelineLerp(blend == SKEL_MIX_SETUP ? setupX : *x, wantedX, alpha);
        *y = TimelineLerp(blend == SKEL_MIX_SETUP ? setupY : *y, wantedY, alpha);
        break;
    }
    }
}

// Starts from the current pose, not the setup pose as Apply does under SETUP. Alpha 1 therefore
// lands on the setup values, and a smaller alpha leaves part of the present offset in place.
void SkelBoneTimeline::ApplySetup(SkelSkeleton& skeleton, float alpha) const
{
    SkelBone& target = *skeleton.bones[static_cast<size_t>(bone)];
    const SkelBoneData& setup = target.data;
    switch (property) {
    case SKEL_BONE_ROTATE: target.rotation += TimelineWrapAngle(setup.rotation - target.rotation) * alpha; break;
    case SKEL_BONE_TRANSLATE:
        target.x = TimelineLerp(target.x, setup.x, alpha);
        target.y = TimelineLerp(target.y, setup.y, alpha);
        break;
    case SKEL_BONE_SCALE:
        target.scaleX = TimelineLerp(target.scaleX, setup.scaleX, alpha);
        target.scaleY = TimelineLerp(target.scaleY, setup.scaleY, alpha);
        break;
    case SKEL_BONE_SHEAR:
        target.shearX = TimelineLerp(target.shearX, setup.shearX, alpha);
        target.shearY = TimelineLerp(target.shearY, setup.shearY, alpha);
        break;
    }
}

void SkelAttachmentTimeline::Apply(SkelSkeleton& skeleton, float /*lastTime*/, float time,
                                   std::vector<const SkelEvent*>* /*events*/, float alpha, SkelMixBlend blend) const
{
    // Attachments cannot blend: a mix shows the new one from half way.
    if (blend == SKEL_MIX_CURRENT && alpha < 0.5f) return;
    float percent;
    const int32_t frame = Locate(time, &percent);
    if (frame < 0) {
        // Passes 1 rather than alpha, because ApplySetup does nothing below 0.5 and SETUP has to
        // restore the attachment at any alpha.
        if (blend == SKEL_MIX_SETUP) ApplySetup(skeleton, 1.0f);
        return;
    }
    const std::string& name = names[static_cast<size_t>(frame)];
    skeleton.slots[static_cast<size_t>(slot)]->SetAttachment(name.empty() ? nullptr
                                                                          : skeleton.GetAttachment(slot, name));
}

void SkelAttachmentTimeline::ApplySetup(SkelSkeleton& skeleton, float alpha) const
{
    // The same half-way rule as in Apply, since an attachment is either swapped or kept.
    if (alpha < 0.5f) return;
    SkelSlot& target = *skeleton.slots[static_cast<size_t>(slot)];
    const std::string& name = target.data.attachmentName;
    target.SetAttachment(name.empty() ? nullptr : skeleton.GetAttachment(slot, name));
}

void SkelColorTimeline::Apply(SkelSkeleton& skeleton, float /*lastTime*/, float time,
                              std::vector<const SkelEvent*>* /*events*/, float alpha, SkelMixBlend blend) const
{
    float percent;
    const int32_t frame = Locate(time, &percent);
    if (frame < 0) {
        if (blend == SKEL_MIX_SETUP) ApplySetup(skeleton, alpha);
        return;
    }
    SkelSlot& target = *skeleton.slots[static_cast<size_t>(slot)];
    // Sized for the wider, two-colour key. With four values per key the last three stay unset, so
    // the twoColor test has to come before they are read.
    float value[7];
    TimelineSample(values, Width(), frame, percent, FrameCount(), value);
    // Under CURRENT this refers to the very colour being written. The arguments are all computed
    // before Set stores anything, so no channel sees a half-updated colour.
    const SkelColor& from = blend == SKEL_MIX_SETUP ? target.data.color : target.color;
    target.color.Set(TimelineLerp(from.r, value[0], alpha), TimelineLerp(from.g, value[1], alpha),
                     TimelineLerp(from.b, value[2], alpha), TimelineLerp(from.a, value[3], alpha));
    if (!twoColor) return;
    const SkelColor& dark = blend == SKEL_MIX_SETUP ? target.data.darkColor : target.darkColor;
    // Dark keys carry no alpha, so it is fixed at 1.
    target.darkColor.Set(TimelineLerp(dark.r, value[4], alpha), TimelineLerp(dark.g, value[5], alpha),
                         TimelineLerp(dark.b, value[6], alpha), 1.0f);
}

void SkelColorTimeline::ApplySetup(SkelSkeleton& skeleton, float alpha) const
{
    SkelSlot& target = *skeleton.slots[static_cast<size_t>(slot)];
    const SkelColor& setup = target.data.color;
    SkelColor& c = target.color;
    c.Set(TimelineLerp(c.r, setup.r, alpha), TimelineLerp(c.g, setup.g, alpha), TimelineLerp(c.b, setup.b, alpha),
          TimelineLerp(c.a, setup.a, alpha));
    if (!twoColor) return;
    const SkelColor& dark = target.data.darkColor;
    SkelColor& k = target.darkColor;
    k.Set(TimelineLerp(k.r, dark.r, alpha), TimelineLerp(k.g, dark.g, alpha), TimelineLerp(k.b, dark.b, alpha), 1.0f);
}

std::vector<float>* SkelDeformTimeline::Target(SkelSkeleton& skeleton) const
{
    SkelSlot& target = *skeleton.slots[static_cast<size_t>(slot)];
    SkelAttachment* shown = target.GetAttachment();
    // This test also guards the cast below, which holds only for attachments with vertices.
    if (shown == nullptr || shown->kind == SKEL_ATTACHMENT_REGION) return nullptr;
    // Compares the shown attachment's DeformSource(), not the attachment itself, so one that names
    // another as its source follows that one's keys.
    if (static_cast<SkelVertexAttachment*>(shown)->DeformSource() != attachment) return nullptr;
    return &target.deform;
}

void SkelDeformTimeline::Apply(SkelSkeleton& skeleton, float /*lastTime*/, float time,
                               std::vector<const SkelEvent*>* /*events*/, float alpha, SkelMixBlend blend) const
{
    // Depends on what the slot shows now, so an attachment timeline for the same slot has to be
    // applied first for a newly shown mesh to be deformed in the same pass.
    std::vector<float>* deform = Target(skeleton);
    if (deform == nullptr) return;
    float percent;
    const int32_t frame = Locate(time, &percent);
    if (frame < 0) {
        if (blend == SKEL_MIX_SETUP) ApplySetup(skeleton, alpha);
        return;
    }
    const size_t length = attachment->DeformLength();
    // SETUP starts from zero offsets, which makes the result the key's offsets times alpha.
    // CURRENT keeps the present offsets unless their count does not fit this attachment, as after
    // a clear, when it starts from zeros too.
    if (blend == SKEL_MIX_SETUP || deform->size() != length) deform->assign(length, 0.0f);
    const std::vector<float>& from = offsets[static_cast<size_t>(frame)];
    const std::vector<float>* to = frame + 1 < FrameCount() ? &offsets[static_cast<size_t>(frame) + 1] : nullptr;
    for (size_t i = 0; i < length; ++i) {
        const float wanted = to != nullptr ? TimelineLerp(from[i], (*to)[i], percent) : from[i];
        (*deform)[i] = TimelineLerp((*deform)[i], wanted, alpha);
    }
}

void SkelDeformTimeline::ApplySetup(SkelSkeleton& skeleton, float alpha) const
{
    std::vector<float>* deform = Target(skeleton);
    if (deform == nullptr) return;
    // At full alpha the list is emptied rather than zeroed; Apply sizes it again when needed.
    if (alpha >= 1.0f) {
        deform->clear();
        return;
    }
    // The setup pose has no offsets, so easing toward it only shrinks them: alpha 0.25 keeps three
    // quarters of each.
    for (float& offset : *deform) offset *= 1.0f - alpha;
}

void SkelEventTimeline::Apply(SkelSkeleton& /*skeleton*/, float lastTime, float time,
                              std::vector<const SkelEvent*>* out, float /*alpha*/, SkelMixBlend /*blend*/) const
{
    if (out == nullptr) return;
    // With lastTime 0.9 and time 0.1, an event at 0.95 comes out first, then those at 0 and 0.1.
    if (lastTime > time) {  // looped: the rest of the last pass first
        for (const SkelEvent& event : events)
            if (event.time > lastTime) out->push_back(&event);
        // Below zero, so that an event at time 0 passes the strict comparison in the second loop.
        lastTime = -1.0f;
    }
    for (const SkelEvent& event : events)
        if (event.time > lastTime && event.time <= time) out->push_back(&event);
}

void SkelDrawOrderTimeline::Apply(SkelSkeleton& skeleton, float /*lastTime*/, float time,
                                  std::vector<const SkelEvent*>* /*events*/, float alpha, SkelMixBlend blend) const
{
    if (blend == SKEL_MIX_CURRENT && alpha < 0.5f) return;
    float percent;
    const int32_t frame = Locate(time, &percent);
    if (frame < 0) {
        if (blend == SKEL_MIX_SETUP) ApplySetup(skeleton, 1.0f);
        return;
    }
    const std::vector<int32_t>& order = orders[static_cast<size_t>(frame)];
    // ApplySetup needs at least 0.5 to act, so it gets 1 whatever alpha is.
    if (order.empty()) return ApplySetup(skeleton, 1.0f);
    // Written by position, so an order has to list every slot once; drawOrder must already be at
    // least that long.
    for (size_t i = 0; i < order.size(); ++i)
        skeleton.drawOrder[i] = skeleton.slots[static_cast<size_t>(order[i])].get();
}

void SkelDrawOrderTimeline::ApplySetup(SkelSkeleton& skeleton, float alpha) const
{
    if (alpha < 0.5f) return;
    // The slots vector itself is the setup order; drawOrder only borrows pointers to the slots it
    // owns.
    for (size_t i = 0; i < skeleton.slots.size(); ++i) skeleton.drawOrder[i] = skeleton.slots[i].get();
}
