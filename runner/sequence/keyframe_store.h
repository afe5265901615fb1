// Keyframe stores: a track's (or a sequence's) keyframes sorted by their
// position on the time line, each keyframe holding one key per channel; and
// the query of which keyframes the play head crossed between two positions.
#pragma once

#include <cstdint>

#include "runner/core/hash_map.h"
#include "runner/sequence/sequence_base.h"
#include "runner/sequence/sequence_keys.h"

// Channel number to key; owned by its keyframe.
using KeyChannelMap = CHashMap<int32_t, CTrackKeyBase*, IdKeyTraits>;
// A new channel map with one slot (it doubles as it fills).
KeyChannelMap* KeyChannelMap_Create();

class CKeyframeBase : public CSequenceBaseClass {
public:
    CKeyframeBase();
    ~CKeyframeBase() override;
    bool Mark4GC(uint32_t* liveBitmap, int32_t bitmapSize) override;
    void UpdateDirtyNumber() override;
    // Whether the key is of the class this keyframe holds: playback reads
    // every key of a keyframe as that class.
    virtual bool TakesKey(const CTrackKeyBase* key) const = 0;

    float m_key = 0.0f;     // position in frames ("frame")
    float m_length = 0.0f;  // frames
    uint8_t m_stretch = 0;  // lasts until the next keyframe; the last one for ever
    uint8_t m_disabled = 0;
    KeyChannelMap* m_pChannels = nullptr;
};

// A keyframe of one key class. Keyframes of keys that follow curves take their
// change numbers from the curves the keys name, not from the keys.
template <typename Key>
class Keyframe final : public CKeyframeBase {
public:
    void UpdateDirtyNumber() override;
    bool TakesKey(const CTrackKeyBase* key) const override { return dynamic_cast<const Key*>(key) != nullptr; }
};

class IKeyframeStore : public CSequenceBaseClass {
public:
    IKeyframeStore();
    virtual int32_t GetKeyframeCount() = 0;
    // The keyframes whose span the head crossed from previousHead to head, as
    // at most two index ranges: range i runs from first[i] to last[i], both
    // included, stepping down when first[i] > last[i]; -1 marks an empty range.
    virtual bool GetKeyframeRanges(int32_t playbackMode, float frameTime, float length, float previousHead, float head,
                                   float direction, int32_t first[2], int32_t last[2], uint8_t includeEdge,
                                   uint8_t wrapped) = 0;
};

class CKeyFrameStoreBase : public IKeyframeStore {
public:
    // Every store shows its keyframes to game code as its member "keyframes".
    CKeyFrameStoreBase();
    ~CKeyFrameStoreBase() override;
    bool Mark4GC(uint32_t* liveBitmap, int32_t bitmapSize) override;
    void UpdateDirtyNumber() override;
    int32_t GetKeyframeCount() override { return m_count; }
    bool GetKeyframeRanges(int32_t playbackMode, float frameTime, float length, float previousHead, float head,
                           float direction, int32_t first[2], int32_t last[2], uint8_t includeEdge,
                           uint8_t wrapped) override;
    // Whether the keyframe holds keys of this store's class.
    virtual bool TakesKeyframe(const CKeyframeBase* keyframe) const = 0;

    // Adds a keyframe, which takes the channel map as its own; false (the map
    // still the caller's) when a keyframe with exactly this key is stored.
    bool AddKeyframe(float key, float length, uint8_t stretch, uint8_t disabled, KeyChannelMap* channels);
    // The search over one uninterrupted move from start to end.
    bool FindKeyframeRange(float start, float end, int32_t* first, int32_t* last, float direction, uint8_t includeEdge,
                           float length) const;

    CKeyframeBase** m_pKeyframes = nullptr;
    int32_t m_count = 0;
    int32_t m_capacity = 0;

protected:
    virtual CKeyframeBase* MakeKeyframe() = 0;

private:
    // The last keyframe whose key is at or below x (below x when not inclusive); 0 when none.
    int32_t LastAtOrBelow(float x, bool inclusive) const;
};

template <typename Key>
class CKeyFrameStore final : public CKeyFrameStoreBase {
public:
    bool TakesKeyframe(const CKeyframeBase* keyframe) const override
    {
        return dynamic_cast<const Keyframe<Key>*>(keyframe) != nullptr;
    }

protected:
    CKeyframeBase* MakeKeyframe() override { return new Keyframe<Key>(); }
};
