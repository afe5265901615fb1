// The keys a keyframe holds, one per channel: a key class per track kind,
// plus the broadcast-message and moment keys every sequence keeps.
#pragma once

#include <cstdint>

#include "runner/sequence/sequence_base.h"

class CAnimCurve;

// The script-visible data classes of keys, one prototype each.
enum TrackKeyDataClass : int32_t {
    TRACK_KEY_DATA_BASE,
    TRACK_KEY_DATA_GRAPHIC,
    TRACK_KEY_DATA_INSTANCE,
    TRACK_KEY_DATA_PARTICLE,
    TRACK_KEY_DATA_SEQUENCE,
    TRACK_KEY_DATA_SPRITE_FRAMES,
    TRACK_KEY_DATA_BOOL,
    TRACK_KEY_DATA_STRING,
    TRACK_KEY_DATA_AUDIO,
    TRACK_KEY_DATA_TEXT,
    TRACK_KEY_DATA_MESSAGE_EVENT,
    TRACK_KEY_DATA_REAL,
    TRACK_KEY_DATA_COLOUR,
    TRACK_KEY_DATA_AUDIO_EFFECT,
    TRACK_KEY_DATA_CLASS_COUNT
};
class OVObjectBase;
// Makes the key a struct of its data class (sequence_key_properties.cpp).
void TrackKeyData_MakeNativeClass(OVObjectBase* key, TrackKeyDataClass dataClass);
// Forgets the data classes' prototypes and the keyframe class's (a new run
// makes its own).
void TrackKeyDataClasses_Reset();

// A key class's constructor and InitScriptProperties, which give it its data class.
#define SEQUENCE_KEY_DATA_CLASS(Class, dataClass) \
    Class() { Class::InitScriptProperties(); } \
    void InitScriptProperties() override { TrackKeyData_MakeNativeClass(this, dataClass); }

class CTrackKeyBase : public CSequenceBaseClass {
public:
    CTrackKeyBase();
    // The key's script-visible data class.
    virtual void InitScriptProperties();

    int32_t m_channel = -1;
};

class CGraphicTrackKey : public CTrackKeyBase {
public:
    SEQUENCE_KEY_DATA_CLASS(CGraphicTrackKey, TRACK_KEY_DATA_GRAPHIC)
    int32_t m_spriteIndex = -1;
};

class CInstanceTrackKey : public CTrackKeyBase {
public:
    SEQUENCE_KEY_DATA_CLASS(CInstanceTrackKey, TRACK_KEY_DATA_INSTANCE)
    int32_t m_objectIndex = -1;
};

class CParticleTrackKey : public CTrackKeyBase {
public:
    SEQUENCE_KEY_DATA_CLASS(CParticleTrackKey, TRACK_KEY_DATA_PARTICLE)
    int32_t m_particleSystemIndex = -1;
};

class CSequenceTrackKey : public CTrackKeyBase {
public:
    SEQUENCE_KEY_DATA_CLASS(CSequenceTrackKey, TRACK_KEY_DATA_SEQUENCE)
    bool Mark4GC(uint32_t* liveBitmap, int32_t bitmapSize) override;
    int32_t m_sequenceIndex = -1;
};

class CSpriteFramesTrackKey : public CTrackKeyBase {
public:
    SEQUENCE_KEY_DATA_CLASS(CSpriteFramesTrackKey, TRACK_KEY_DATA_SPRITE_FRAMES)
    int32_t m_imageIndex = 0;
};

class CBoolTrackKey : public CTrackKeyBase {
public:
    SEQUENCE_KEY_DATA_CLASS(CBoolTrackKey, TRACK_KEY_DATA_BOOL)
    uint8_t m_value = 0;
};

// The texts of these keys are their own: replaced texts and the key's last
// ones are freed.
class CStringTrackKey : public CTrackKeyBase {
public:
    SEQUENCE_KEY_DATA_CLASS(CStringTrackKey, TRACK_KEY_DATA_STRING)
    ~CStringTrackKey() override;
    void SetValue(const char* text);
    char* m_value = nullptr;
};

class CAudioTrackKey : public CTrackKeyBase {
public:
    SEQUENCE_KEY_DATA_CLASS(CAudioTrackKey, TRACK_KEY_DATA_AUDIO)
    int32_t m_soundIndex = -1;
    int32_t m_emitterIndex = -1;
    int32_t m_playbackMode = 0;
};

class CTextTrackKey : public CTrackKeyBase {
public:
    SEQUENCE_KEY_DATA_CLASS(CTextTrackKey, TRACK_KEY_DATA_TEXT)
    ~CTextTrackKey() override;
    void SetText(const char* text);
    char* m_text = nullptr;
    uint8_t m_wrap = 0;
    int32_t m_alignment = 0;  // bits 0-7 horizontal, 8 and up vertical
    int32_t m_fontIndex = -1;
};

class CMessageEventKey : public CTrackKeyBase {
public:
    SEQUENCE_KEY_DATA_CLASS(CMessageEventKey, TRACK_KEY_DATA_MESSAGE_EVENT)
    ~CMessageEventKey() override;
    // Copies of the texts replace the key's messages.
    void SetMessages(const char* const* texts, int32_t count);
    int32_t m_messageCount = 0;
    char** m_messages = nullptr;
};

class CMomentEventKey : public CTrackKeyBase {
public:
    CMomentEventKey();
    ~CMomentEventKey() override;
    void SetEventName(const char* text);
    char* m_eventName = nullptr;
};

// Keys whose value may follow an animation curve: one named by its index in
// the curve table, or one embedded in the key alone.
class CCurveKeyBase : public CTrackKeyBase {
public:
    bool Mark4GC(uint32_t* liveBitmap, int32_t bitmapSize) override;
    // The curve the index names in the curve table, or null.
    CAnimCurve* NamedCurve() const;
    void SetEmbeddedCurve(CAnimCurve* curve);

    int32_t m_embeddedFlag = 0;
    int32_t m_curveIndex = -1;
    CAnimCurve* m_pEmbeddedCurve = nullptr;
};

class CRealTrackKey : public CCurveKeyBase {
public:
    SEQUENCE_KEY_DATA_CLASS(CRealTrackKey, TRACK_KEY_DATA_REAL)
    float m_value = 0.0f;
};

class CColorTrackKey : public CCurveKeyBase {
public:
    SEQUENCE_KEY_DATA_CLASS(CColorTrackKey, TRACK_KEY_DATA_COLOUR)
    uint32_t m_colour = 0xFFFFFFFFu;  // 0xAABBGGRR
};

class CAudioEffectTrackKey : public CCurveKeyBase {
public:
    SEQUENCE_KEY_DATA_CLASS(CAudioEffectTrackKey, TRACK_KEY_DATA_AUDIO_EFFECT)
    float m_value = 0.0f;
};
