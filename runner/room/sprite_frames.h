// How layer elements count and pick a sprite's frames: the frame count they
// wrap against, and, for a sprite whose frames come from its own sequence,
// the key of that sequence's sprite-frames track that a play position falls in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CSprite;
struct CLayerSpriteElement;

// 0 when no sprite has the index; a skeleton sprite counts the frames of its
// animation (1 when it has no skeleton data).
int32_t Sprite_GetFrameCount(int32_t spriteIndex);

// One key of a sprite-frames track: it spans from key for length, or, when
// it stretches, up to the next key (without end for the last).
struct SpriteFrameKey {
    float key;
    float length;
    bool stretch;
};

// The sprite's own sequence as a sprite element plays it.
struct SpriteFrameSequence {
    // The keys of its first track when that is a sprite-frames track, in time order.
    const SpriteFrameKey* keys = nullptr;
    int32_t keyCount = 0;
    bool hasFramesTrack = false;
    float length = 0.0f;
};

// The key (its position in the track) whose span holds the head; -1 for none.
int32_t SpriteFrames_KeyAtHead(const SpriteFrameSequence& sequence, float head);
// A frame index wrapped into the keys' range, and the head position that
// shows it; false, leaving both alone, when the track has no keys or the
// index is no finite number.
bool SpriteFrames_PlaceIndex(const SpriteFrameSequence& sequence, float index, float* wrapped, float* head);
// x wrapped into [0, n) for n above 0: unchanged when already inside.
float SpriteFrames_Wrap(float x, float n);

// What sprite_get_info shows of a sprite's own sequence.
struct SpriteSequenceInfo {
    float speed = 0.0f;
    int32_t speedType = 0;
    struct Message {
        float frame;
        std::string text;
    };
    bool hasMessageStore = false;  // the sequence keeps message-event keys
    std::vector<Message> messages;
    struct Frame {
        float frame;
        float duration;
        int32_t imageIndex;
    };
    bool hasTrack = false;  // the sequence has a first track
    std::vector<Frame> frames;
};

// What sprite elements and the sprite built-ins reach of the sprites' own sequences, through hooks
// the sequences (a higher layer) fill at start-up; unset, no sprite has one.
struct SpriteSequenceHooks {
    bool (*get)(const CSprite* sprite, SpriteFrameSequence* out) = nullptr;
    void (*wrapHead)(const CSprite* sprite, float* head, float* direction) = nullptr;
    void (*queueMessages)(const CSprite* sprite, CLayerSpriteElement* element, float from, float to) = nullptr;
    bool (*getSpeed)(const CSprite* sprite, float* speed, int32_t* type) = nullptr;
    void (*setSpeed)(const CSprite* sprite, float speed, int32_t type) = nullptr;
    bool (*describe)(const CSprite* sprite, SpriteSequenceInfo* out) = nullptr;
};
extern SpriteSequenceHooks g_SpriteSequenceHooks;
// False when the sprite has no sequence of its own. The keys stay valid
// until the next call.
bool SpriteSequence_Get(const CSprite* sprite, SpriteFrameSequence* out);
// Wraps or clamps the head by the sequence's playback mode, which may turn the direction round.
void SpriteSequence_WrapHead(const CSprite* sprite, float* head, float* direction);
// Queues for the element the sequence's messages between the two positions.
void SpriteSequence_QueueMessages(const CSprite* sprite, CLayerSpriteElement* element, float from, float to);
// The sequence's playback speed and its type; false, leaving both alone,
// when the sprite has no sequence.
bool SpriteSequence_GetSpeed(const CSprite* sprite, float* speed, int32_t* type);
// Gives the sequence the speed and type; nothing without a sequence.
void SpriteSequence_SetSpeed(const CSprite* sprite, float speed, int32_t type);
// False when the sprite has no sequence.
bool SpriteSequence_Describe(const CSprite* sprite, SpriteSequenceInfo* out);
