/*
 * Counts a sprite's frames and converts between a frame index and a head position on a track of
 * keys. SpriteFrames_PlaceIndex goes from index to head, using SpriteFrames_Wrap to bring the
 * index into range, and SpriteFrames_KeyAtHead goes from head to key. The search relies on keys in
 * ascending order.
 */
#include "runner/room/sprite_frames.h"

#include <cmath>

#include "runner/assets/skeleton_instance.h"
#include "runner/assets/sprite.h"
#include "runner/core/value/conversions.h"

int32_t Sprite_GetFrameCount(int32_t spriteIndex)
{
    const CSprite* sprite = Sprite_Get(spriteIndex);
    if (sprite == nullptr) return 0;
    if (sprite->kind != SPRITE_KIND_SKELETON) return sprite->frameCount;
    // The instance exists only to answer this question and must be freed before returning.
    CSkeletonInstance* skeleton = Skeleton_CreateInstance(sprite);
    if (skeleton == nullptr) return 1;
    const auto frames = Real_TruncateToInt32(skeleton->GetTrackFrame(sprite, 0));
    Skeleton_FreeInstance(skeleton);
    return frames;
}

float SpriteFrames_Wrap(float x, float n)
{
    if (n <= 0.0f || (x >= 0.0f && x < n)) return x;
    // fmod keeps the sign of x, hence the added n and second fmod: for n = 4, -1.5 becomes 2.5.
    return std::fmod(std::fmod(x, n) + n, n);
}

int32_t SpriteFrames_KeyAtHead(const SpriteFrameSequence& sequence, float head)
{
    const SpriteFrameKey* keys = sequence.keys;
    const int32_t count = sequence.keyCount;
    if (keys == nullptr || count <= 0) return -1;
    // The last key starting at or before the head.
    int32_t low = 0;
    int32_t high = count - 1;
    int32_t found = -1;
    // With keys at 0, 5 and 10, a head of 7 settles on the second key.
    while (low <= high) {
        const int32_t middle = low + (high - low) / 2;
        if (keys[middle].key <= head) {
            found = middle;
            low = middle + 1;
        } else {
            high = middle - 1;
        }
    }
    if (found < 0) return -1;
    const SpriteFrameKey& key = keys[found];
    const bool last = found == count - 1;
    float end = key.key + key.length;
    if (key.stretch) end = last ? INFINITY : keys[found + 1].key;
    if (head < end) return found;
    // The very end of the sequence still shows the last key.
    return last && head == sequence.length && head == end ? found : -1;
}

bool SpriteFrames_PlaceIndex(const SpriteFrameSequence& sequence, float index, float* wrapped, float* head)
{
    if (sequence.keys == nullptr || sequence.keyCount <= 0) return false;
    const float inRange = SpriteFrames_Wrap(index, static_cast<float>(sequence.keyCount));
    const float whole = std::trunc(inRange);
    auto position = Real_TruncateToInt32(whole);
    // An index that is no finite number has no key.
    if (position < 0) return false;
    // A float just below the count may round up to it.
    if (position >= sequence.keyCount) position = sequence.keyCount - 1;
    // The fraction runs through the key's length: index 2.5 on a key at 10 of length 4 puts the
    // head at 12.
    const SpriteFrameKey& key = sequence.keys[position];
    *head = key.key + (inRange - whole) * key.length;
    *wrapped = inRange;
    return true;
}
