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

// What evaluation gives a node: its local matrix, the parameter values its
// parameter tracks (or its parent) set, and what its kind drove last.
struct TrackEvalValues {
    float matrix[16];  // local, row vectors
    float lastHead;    // head of the latest parameter evaluation; -1 before any
    // Bit 0, 1: x, y origin set by game code; bit 2 image speed animated; bit 3 image index animated.
    uint8_t originFlags;
    uint64_t overrideMask;
    uint64_t setMask;  // bit i: parameter i has a value here
    float posx, posy, rotation;
    float scalex, scaley;
    float colorMultiply[4];  // r, g, b, a in 0..1
    float colorAdd[4];
    float xorigin, yorigin;
    float gain, pitch, falloff;
    float imageIndex;
    float imageSpeed;
    float imageTime;  // integral of the image speed over the active key; -1 none
    TextEffectRecord* textEffects;
    // Kind slots.
    int32_t spriteIndex;  // graphic: -1 none
    int32_t instanceId;   // instance: -4 none
    int32_t emitterId, voiceId;
    OVObjectBase* nestedSequence;  // sequence track: the nested sequence shown
    int32_t nestedSequenceId;
    float frameSizeX, frameSizeY, characterSpacing, lineSpacing, paragraphSpacing;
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
