// Sequence assets, their playing instances and the nodes of the evaluation tree.
#pragma once

#include <cstdint>

#include "runner/core/hash_map.h"
#include "runner/sequence/keyframe_store.h"
#include "runner/sequence/sequence_base.h"
#include "runner/sequence/sequence_manager.h"

class CSequenceBaseTrack;
class TrackEvalNode;
struct ChunkView;

enum SequencePlaybackMode : int32_t {
    SEQUENCE_PLAY_ONCE = 0,
    SEQUENCE_LOOP = 1,
    SEQUENCE_PING_PONG = 2,
};

using SequenceEventMap = CHashMap<int32_t, int32_t, IdKeyTraits>;

class CSequence final : public CSequenceBaseClass {
public:
    CSequence();
    ~CSequence() override;
    bool Mark4GC(uint32_t* liveBitmap, int32_t bitmapSize) override;
    // Puts a track in front of the track list.
    void AddTrack(CSequenceBaseTrack* track);
    void SetName(const char* name);
    // Reads a sequence record at a file offset (sequence_chunk.cpp); false
    // when the record could not be read to its end (what was read stays).
    bool LoadFromChunk(const ChunkView& file, uint32_t record);

    int32_t m_index = 0;
    char* m_pName = nullptr;
    int32_t m_playbackMode = SEQUENCE_PLAY_ONCE;
    float m_playbackSpeed = 30.0f;
    int32_t m_playbackSpeedType = 0;  // 0 frames per second, 1 frames per game frame
    float m_length = 0.0f;
    float m_xOrigin = 0.0f;
    float m_yOrigin = 0.0f;
    float m_volume = 1.0f;
    uint8_t m_fromGameData = 0;
    CKeyFrameStore<CMessageEventKey>* m_pMessageEventKeyframes = nullptr;
    CKeyFrameStore<CMomentEventKey>* m_pMomentKeyframes = nullptr;
    CSequenceBaseTrack* m_pFirstTrack = nullptr;
    CSequenceBaseTrack* m_pLastTrack = nullptr;
    int32_t m_eventCount = 0;
    SequenceEventMap* m_pEventMap = nullptr;  // event index to callable id
};

struct SequenceAudioEntry {
    int32_t voice;
    int32_t direction;
    int32_t emitter;
};
struct SequenceInstanceEntry {
    void* channelData;
    int32_t objectIndex;
    int32_t instanceId;
    uint8_t owned;
};
using SequenceAudioMap = CHashMap<SequencePathKey, SequenceAudioEntry, SequencePathKeyTraits>;
using SequenceInstanceMap = CHashMap<SequencePathKey, SequenceInstanceEntry, SequencePathKeyTraits>;
using SequenceIdMap = CHashMap<int32_t, int32_t, IdKeyTraits>;
using SequencePointerMap = CHashMap<int32_t, void*, IdKeyTraits>;

class CSequenceInstance final : public CSequenceBaseClass {
public:
    CSequenceInstance();
    ~CSequenceInstance() override;
    bool Mark4GC(uint32_t* liveBitmap, int32_t bitmapSize) override;
    void PreFree() override;

    int32_t m_index = -1;
    TrackEvalNode* m_pEvalRoot = nullptr;
    int32_t m_sequenceIndex = -1;
    float m_headPosition = 0.0f;
    float m_previousHeadPosition = 0.0f;
    float m_headDirection = 1.0f;
    float m_speedScale = 1.0f;
    float m_volume = 1.0f;
    uint8_t m_paused = 0;
    uint8_t m_finished = 0;
    uint8_t m_started = 0;
    uint8_t m_wrappedThisStep = 0;
    int32_t m_elementId = -1;
    SequenceAudioMap* m_pAudioMap = nullptr;
    SequenceInstanceMap* m_pInstanceMap = nullptr;
    SequenceIdMap* m_pParticleSystemMap = nullptr;
    SequencePointerMap* m_pParticleSourceMap = nullptr;
};

// Effects of a text track's node; colours are 0xAABBGGRR.
struct TextEffectRecord {
    uint8_t effects = 0;
    float thickness = 0.0f;
    uint32_t coreColour = 0xFFFFFFFFu;
    float coreAlpha = 1.0f;
    uint8_t glow = 0;
    float glowStart = 0.0f;
    float glowEnd = 32.0f;
    uint32_t glowColour = 0xFFFFFFFFu;
    float glowAlpha = 1.0f;
    uint8_t outline = 0;
    float outlineDist = 1.0f;
    uint32_t outlineColour = 0xFFFFFFFFu;
    float outlineAlpha = 1.0f;
    uint8_t dropShadow = 0;
    float shadowSoftness = 0.0f;
    float shadowOffsetX = 0.0f;
    float shadowOffsetY = 0.0f;
    uint32_t shadowColour = 0xFF000000u;
    float shadowAlpha = 1.0f;
};

// What evaluation gives a node.
struct TrackEvalValues {
    float matrix[16];
    float lastHead;
    uint8_t scriptOverrides;
    uint64_t parameterMasks[2];
    float posx, posy, rotation;
    float scalex, scaley;
    float colorMultiply[4];
    float colorAdd[4];
    float xorigin, yorigin;
    float gain, pitch;
    float falloff;
    float imageIndex;
    float imageSpeed;
    float extra;
    TextEffectRecord* textEffects;
    union {
        uint64_t raw;
        OVObjectBase* nestedSequence;
    } kindValue;
    uint32_t kindWords[3];
};

class TrackEvalNode final : public CSequenceBaseClass {
public:
    explicit TrackEvalNode(CSequenceBaseTrack* track);
    ~TrackEvalNode() override;
    bool Mark4GC(uint32_t* liveBitmap, int32_t bitmapSize) override;
    // The defaults of the evaluated values, with a new text-effect record.
    static void InitValues(TrackEvalValues* values);

    CSequenceBaseTrack* m_pTrack = nullptr;
    TrackEvalValues m_values{};
    TrackEvalNode* m_pNext = nullptr;
    TrackEvalNode* m_pParent = nullptr;
    TrackEvalNode* m_pFirstChild = nullptr;
};
