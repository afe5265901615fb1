// A posable skeleton over shared skeleton data: bones with local and world
// transforms, slots with their colours and attachments, the draw order and
// the skin.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "runner/skeleton/skeleton_data.h"

class SkelSkeleton;

class SkelBone {
public:
    SkelBone(const SkelBoneData& data, SkelSkeleton& skeleton, SkelBone* parent);
    void SetToSetupPose();
    // The world transform from the local one and the parent's.
    void UpdateWorldTransform();
    // The same from the values given in place of the local ones.
    void UpdateWorldTransformWith(float ax, float ay, float arotation, float ascaleX, float ascaleY, float ashearX,
                                  float ashearY);
    // The matrix the bone's local transform is put under: the parent's world
    // matrix as the bone's transform mode takes it (the skeleton's scale for the root).
    void ParentBasis(float* ma, float* mb, float* mc, float* md) const;
    void WorldToLocal(float worldX, float worldY, float* localX, float* localY) const;
    void LocalToWorld(float localX, float localY, float* worldX, float* worldY) const;
    float WorldRotationX() const;  // degrees
    float WorldRotationY() const;
    float WorldScaleX() const;
    float WorldScaleY() const;

    const SkelBoneData& data;
    SkelSkeleton& skeleton;
    SkelBone* const parent;
    float x = 0.0f, y = 0.0f, rotation = 0.0f, scaleX = 1.0f, scaleY = 1.0f, shearX = 0.0f, shearY = 0.0f;
    float appliedRotation = 0.0f;  // the rotation the last world transform used
    // World transform: x' = a x + b y + worldX, y' = c x + d y + worldY.
    float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f, worldX = 0.0f, worldY = 0.0f;
};

class SkelSlot {
public:
    SkelSlot(const SkelSlotData& data, SkelBone& bone);
    void SetToSetupPose();
    SkelAttachment* GetAttachment() const { return m_attachment; }
    // A different attachment also drops the deform offsets.
    void SetAttachment(SkelAttachment* attachment);

    const SkelSlotData& data;
    SkelBone& bone;
    SkelColor color;
    bool hasDarkColor;
    SkelColor darkColor;
    std::vector<float> deform;  // offsets added to the vertex attachment's vertices

private:
    SkelAttachment* m_attachment = nullptr;
};

class SkelSkeleton {
public:
    explicit SkelSkeleton(const SkelSkeletonData& data);
    SkelSkeleton(const SkelSkeleton&) = delete;
    SkelSkeleton& operator=(const SkelSkeleton&) = delete;

    // Every bone's world transform, then the constraints in their order.
    void UpdateWorldTransform();
    // Draw order, slot colours and setup attachments back as the data has
    // them; the bones keep their pose.
    void SetSlotsToSetupPose();

    SkelBone* FindBone(std::string_view name) const;
    SkelSlot* FindSlot(std::string_view name) const;
    int32_t FindSlotIndex(std::string_view name) const;
    // A skin change shows the new skin's attachments where the slots showed
    // ones of the old skin by the same names; with no old skin, the setup
    // attachments the new skin has. Null: no skin.
    void SetSkin(SkelSkin* skin);
    // False, the skin unchanged, when the data has no skin of that name.
    bool SetSkin(std::string_view name);
    SkelSkin* GetSkin() const { return m_skin; }
    // The attachment of that name for the slot: the skin's, else the default skin's.
    SkelAttachment* GetAttachment(int32_t slotIndex, std::string_view name) const;

    const SkelSkeletonData& data;
    std::vector<std::unique_ptr<SkelBone>> bones;
    std::vector<std::unique_ptr<SkelSlot>> slots;
    std::vector<SkelSlot*> drawOrder;
    SkelColor color;
    float x = 0.0f, y = 0.0f, scaleX = 1.0f, scaleY = 1.0f;
    float time = 0.0f;

    SkelBone* RootBone() const { return bones.empty() ? nullptr : bones.front().get(); }

private:
    SkelSkin* m_skin = nullptr;
    std::vector<uint8_t> m_moved;  // reused by every world transform
};
