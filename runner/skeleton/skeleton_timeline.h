// Timelines: the keyed values of one property of one bone or slot over an
// animation's time. Between keys values change linearly, or hold until the
// next key when the key is stepped. Bone values are relative to the setup
// pose: angles, translations and shears add to it, scales multiply it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runner/skeleton/skeleton_data.h"

class SkelSkeleton;

// How a timeline meets the pose already there: SETUP replaces it (from the
// setup pose, by alpha); CURRENT moves the current pose toward the key by alpha.
enum SkelMixBlend : int32_t {
    SKEL_MIX_SETUP = 0,
    SKEL_MIX_CURRENT = 1,
};

class SkelTimeline {
public:
    virtual ~SkelTimeline() = default;
    // Poses the skeleton at `time`; a timeline of events adds those after
    // `lastTime` up to and including `time` (a lastTime above time: the
    // animation looped, so those after lastTime and those up to time).
    virtual void Apply(SkelSkeleton& skeleton, float lastTime, float time, std::vector<const SkelEvent*>* events,
                       float alpha, SkelMixBlend blend) const = 0;
    // Moves the property toward the setup pose by alpha.
    virtual void ApplySetup(SkelSkeleton& skeleton, float alpha) const = 0;
    // The same for two timelines of one property of one bone or slot.
    virtual uint32_t PropertyId() const = 0;
    int32_t FrameCount() const { return static_cast<int32_t>(times.size()); }

    std::vector<float> times;
    std::vector<uint8_t> stepped;  // per key: hold its value until the next key

protected:
    // The key at or before `time` (-1 before the first) and how far toward
    // the next one time lies (0 for a stepped key or the last).
    int32_t Locate(float time, float* percent) const;
};

enum SkelBoneProperty : int32_t {
    SKEL_BONE_ROTATE = 0,
    SKEL_BONE_TRANSLATE = 1,
    SKEL_BONE_SCALE = 2,
    SKEL_BONE_SHEAR = 3,
};

// Rotate keys hold one value (degrees); translate, scale and shear two (x, y).
class SkelBoneTimeline : public SkelTimeline {
public:
    SkelBoneTimeline(SkelBoneProperty property, int32_t bone) : property(property), bone(bone) {}
    void Apply(SkelSkeleton& skeleton, float lastTime, float time, std::vector<const SkelEvent*>* events, float alpha,
               SkelMixBlend blend) const override;
    void ApplySetup(SkelSkeleton& skeleton, float alpha) const override;
    uint32_t PropertyId() const override { return (static_cast<uint32_t>(property) << 24) | static_cast<uint32_t>(bone); }

    const SkelBoneProperty property;
    const int32_t bone;
    std::vector<float> values;  // 1 or 2 per key
};

class SkelAttachmentTimeline : public SkelTimeline {
public:
    explicit SkelAttachmentTimeline(int32_t slot) : slot(slot) {}
    void Apply(SkelSkeleton& skeleton, float lastTime, float time, std::vector<const SkelEvent*>* events, float alpha,
               SkelMixBlend blend) const override;
    void ApplySetup(SkelSkeleton& skeleton, float alpha) const override;
    uint32_t PropertyId() const override { return (4u << 24) | static_cast<uint32_t>(slot); }

    const int32_t slot;
    std::vector<std::string> names;  // empty: no attachment
};

// Colour keys: r, g, b, a; with the dark colour, r, g, b, a, dark r, g, b.
class SkelColorTimeline : public SkelTimeline {
public:
    SkelColorTimeline(int32_t slot, bool twoColor) : slot(slot), twoColor(twoColor) {}
    void Apply(SkelSkeleton& skeleton, float lastTime, float time, std::vector<const SkelEvent*>* events, float alpha,
               SkelMixBlend blend) const override;
    void ApplySetup(SkelSkeleton& skeleton, float alpha) const override;
    uint32_t PropertyId() const override { return (5u << 24) | static_cast<uint32_t>(slot); }
    int32_t Width() const { return twoColor ? 7 : 4; }

    const int32_t slot;
    const bool twoColor;
    std::vector<float> values;
};

// Offsets of a vertex attachment's vertices while the slot shows it.
class SkelDeformTimeline : public SkelTimeline {
public:
    SkelDeformTimeline(int32_t slot, const SkelVertexAttachment* attachment) : slot(slot), attachment(attachment) {}
    void Apply(SkelSkeleton& skeleton, float lastTime, float time, std::vector<const SkelEvent*>* events, float alpha,
               SkelMixBlend blend) const override;
    void ApplySetup(SkelSkeleton& skeleton, float alpha) const override;
    uint32_t PropertyId() const override { return (6u << 24) | static_cast<uint32_t>(slot); }

    const int32_t slot;
    const SkelVertexAttachment* const attachment;
    std::vector<std::vector<float>> offsets;  // per key, the attachment's DeformLength() floats

private:
    // The slot's deform offsets when it shows this timeline's attachment, else null.
    std::vector<float>* Target(SkelSkeleton& skeleton) const;
};

class SkelEventTimeline : public SkelTimeline {
public:
    void Apply(SkelSkeleton& skeleton, float lastTime, float time, std::vector<const SkelEvent*>* events, float alpha,
               SkelMixBlend blend) const override;
    void ApplySetup(SkelSkeleton& /*skeleton*/, float /*alpha*/) const override {}
    uint32_t PropertyId() const override { return 7u << 24; }

    std::vector<SkelEvent> events;  // one per key, in time order
};

class SkelDrawOrderTimeline : public SkelTimeline {
public:
    void Apply(SkelSkeleton& skeleton, float lastTime, float time, std::vector<const SkelEvent*>* events, float alpha,
               SkelMixBlend blend) const override;
    void ApplySetup(SkelSkeleton& skeleton, float alpha) const override;
    uint32_t PropertyId() const override { return 8u << 24; }

    std::vector<std::vector<int32_t>> orders;  // per key, slot indexes in draw order; empty: the setup order
};
