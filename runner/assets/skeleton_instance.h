// CSkeletonInstance: the animation state an instance keeps for a skeleton
// sprite, and for a mask sprite that collides by the skeleton's boxes: its
// own posed skeleton over the sprite's shared data, tracks and mixes, bounds,
// custom attachments and skin. The runner drives it with frame numbers: the
// difference between the frame asked for and the frame last applied becomes
// a time step of the animation state, forward or backward.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runner/assets/skeleton_sprite.h"
#include "runner/assets/sprite.h"

class CInstance;
class CSkeletonSkin;
class SkelAnimationState;
class SkelAnimationStateData;
class SkelBounds;
class SkelRegionAttachment;
class SkelSkeleton;
class SkelSkeletonData;
struct SkelAnimation;
struct SkelAtlasRegion;
struct SkelTrackEntry;

// What the skeleton needs of instances, which live in a higher layer: the
// instance code installs these before it makes the first record.
struct SkeletonInstanceHooks {
    const CSprite* (*sprite)(CInstance* instance) = nullptr;  // of its sprite_index
    float (*imageSpeed)(CInstance* instance) = nullptr;
    // Runs the Other event on the instance with itself as other; `dataMap`
    // is event_data during the run (-1 for none).
    void (*performOther)(CInstance* instance, int32_t subtype, int32_t dataMap) = nullptr;
};
void Skeleton_SetInstanceHooks(const SkeletonInstanceHooks& hooks);
const SkeletonInstanceHooks& Skeleton_InstanceHooks();

// The instance on whose behalf a skeleton sprite is being drawn or measured.
extern CInstance* CurrentSkeletonInstance;

// A region attachment made at run time over a rectangle of a texture, with
// the one-page atlas that carries the texture to drawing.
struct SkeletonCustomAttachment {
    std::shared_ptr<SkelRegionAttachment> attachment;
    std::unique_ptr<SkelAtlasPage> page;
    std::unique_ptr<SkelAtlasRegion> region;
    SkeletonPageRecord record{nullptr, -1, 1};
    SkeletonCustomAttachment();
    ~SkeletonCustomAttachment();
};

// Four floats of colour, 0..1.
struct SkeletonColour {
    float r, g, b, a;
};

class CSkeletonInstance {
public:
    CSkeletonInstance() = default;
    explicit CSkeletonInstance(const CSkeletonSprite* sprite);
    ~CSkeletonInstance() { Free(); }
    CSkeletonInstance(const CSkeletonInstance&) = delete;
    CSkeletonInstance& operator=(const CSkeletonInstance&) = delete;

    void Init(const CSkeletonSprite* sprite);
    void CopyFrom(const CSkeletonInstance& source);
    void Free();

    // Whether it was made from the sprite's skeleton data.
    bool IsForSkeletonOf(const CSprite* sprite) const;

    // Animation and tracks.
    bool Update(float frame, float x, float y, float xscale, float yscale, float angle, CInstance* instance,
                const CSprite* sprite);
    bool SetAnimation(const char* name, bool loop, CInstance* instance);
    bool SetAnimationExt(const char* name, int32_t track, bool loop, CInstance* instance);
    void SetTrackFrame(int32_t track, float frame);
    void ClearTrack(int32_t track);
    // The frame count of the current animation of the track: its duration
    // times the frames per second (the sprite's speed, or the game speed).
    float GetTrackFrame(const CSprite* sprite, int32_t track) const;
    float GetTrackCurrentFrame(int32_t track) const;
    bool IsTrackFinished(int32_t track) const;
    bool IsTrackLooping(int32_t track) const;
    const char* GetTrackAnimationName(int32_t track) const;
    float GetAnimationDuration(const char* name) const;
    int32_t GetAnimationFrames(const char* name) const;
    std::vector<float> GetEventFrames(const char* animation, const char* event) const;
    void SetMix(const char* from, const char* to, float seconds);

    // Bones through ds_maps.
    bool GetBoneData(const char* bone, int32_t map) const;
    bool SetBoneData(const char* bone, int32_t map);
    bool GetBoneState(float imageAngle, const char* bone, int32_t map) const;
    bool SetBoneState(float imageAngle, const char* bone, int32_t map);

    // Skins and attachments.
    CSkeletonSkin* CreateSkin(const char* name, const std::vector<std::string>& names);
    void SetSkin(const char* name);
    void SetCustomSkin(CSkeletonSkin* skin);
    const char* GetSkinName() const;
    bool FindAttachment(const char* slot, const char* name, bool customOnly) const;
    void SetAttachment(const char* slot, const char* name, bool customOnly);
    const char* GetAttachment(const char* slot) const;
    void AddSpriteAttachment(const char* name, const CSprite* sprite, int32_t frame, float xOrigin, float yOrigin,
                             float xscale, float yscale, float rotation, uint32_t colour, float alpha, bool replace);
    void AddCustomAttachment(const char* name, const char* pageName, int32_t texture, int32_t width, int32_t height,
                             float uMin, float vMin, float uMax, float vMax, float x, float y, float xscale,
                             float yscale, float rotation, const SkeletonColour& colour, bool replace);
    bool RemoveCustomAttachment(const char* name);
    void ReplaceSlotAttachment(const void* oldAttachment, SkelRegionAttachment* newAttachment);
    uint32_t GetSlotColour(const char* slot) const;
    float GetSlotAlpha(const char* slot) const;
    void SetSlotColour(const char* slot, uint32_t colour);
    void SetSlotAlpha(const char* slot, float alpha);
    void ListSlotData(int32_t list) const;

    // Bounds and collisions.
    void UpdateBounds();
    bool GetMinMax(float out[4]);
    int32_t GetNumBounds();
    bool GetBounds(int32_t n, std::string* name, int32_t* count, std::vector<float>* vertices);
    bool GetBoundingBox(float out[4], float frame, float x, float y, float xscale, float yscale, float angle);

    // The instance code's entries: the box of the pose at the placement
    // (false when the skeleton gives none), a pose update (true when the
    // collision box must be recomputed) and the collision answers.
    bool ComputeBBox(float box[4], const SpritePlacement& at);
    bool UpdatePose(const SpritePlacement& at, const CSprite* sprite);
    bool CollisionPoint(const SpritePlacement& at, float px, float py);
    bool CollisionRectangle(const SpritePlacement& at, float left, float top, float right, float bottom);
    bool CollisionEllipse(const SpritePlacement& at, float x1, float y1, float x2, float y2);
    bool CollisionLine(const SpritePlacement& at, float x1, float y1, float x2, float y2);
    bool CollisionSkeleton(const SpritePlacement& at, CSkeletonInstance* other, const SpritePlacement& otherAt);
    bool CollisionSprite(const SpritePlacement& at, const CSprite* sprite, const SpritePlacement& spriteAt);

    float lastFrame = 0.0f;
    int32_t lastDirection = 0;
    uint8_t drawCollision = 0;
    uint8_t forceUpdate = 0;
    float lastAngle = 0.0f;
    std::vector<std::unique_ptr<SkeletonCustomAttachment>> custom;
    SkelSkeleton* skeleton = nullptr;
    SkelBounds* bounds = nullptr;
    const SkelAnimation* track0Animation = nullptr;
    SkelAnimationState* state = nullptr;
    SkelAnimationStateData* stateData = nullptr;
    const SkelSkeletonData* data = nullptr;
    CSkeletonSkin* customSkin = nullptr;
    const CSkeletonSprite* owner = nullptr;

    // Where the animation stands, in frames, kept by the instance code.
    float m_framePosition = 0.0f;

private:
    bool SetAnimationOn(const SkelAnimation* animation, int32_t track, bool loop, CInstance* instance);
    void DropCustomSkin();
    bool Posed(const SpritePlacement& at);
};

// Steps the state by the frame change from `lastFrame` to `frame` at the
// frame rate: the time-step rule of Update, steps 4 and 5.
void Skeleton_StepFrames(CSkeletonInstance& record, float frame, float frameRate);
// Frames per second of a sprite: its playback speed unless counted per game
// frame, else the game speed.
float Skeleton_FrameRate(const CSprite* sprite);
float Skeleton_GameSpeed();
// Draw order = slot order; colours, dark colours and setup attachments anew.
void Skeleton_SetSlotsToSetupPose(SkelSkeleton& skeleton);

// A new skeleton instance for the sprite's skeleton data; null when it has none.
CSkeletonInstance* Skeleton_CreateInstance(const CSprite* sprite);
// Skeleton animation state owned by an instance: freed with it, copied with it.
void Skeleton_FreeInstance(CSkeletonInstance* skeleton);
CSkeletonInstance* Skeleton_CopyInstance(const CSkeletonInstance* skeleton);
