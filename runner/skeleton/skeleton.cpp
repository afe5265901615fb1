// Bones, slots and the skeleton: setup pose, skins, and the world-transform
// pass that walks the bones parents first.
#include "runner/skeleton/skeleton.h"

#include <cmath>

#include "runner/skeleton/skeleton_constraints.h"

namespace {

// The local transform as a matrix: rotation and shear per axis, then scale.
void BoneLocalMatrix(float rotation, float scaleX, float scaleY, float shearX, float shearY, float* la, float* lb,
                     float* lc, float* ld)
{
    const float rx = (rotation + shearX) * kSkelDegRad;
    const float ry = (rotation + 90.0f + shearY) * kSkelDegRad;
    *la = std::cos(rx) * scaleX;
    *lb = std::cos(ry) * scaleY;
    *lc = std::sin(rx) * scaleX;
    *ld = std::sin(ry) * scaleY;
}

}  // namespace

SkelBone::SkelBone(const SkelBoneData& data, SkelSkeleton& skeleton, SkelBone* parent)
    : data(data), skeleton(skeleton), parent(parent)
{
    SetToSetupPose();
}

void SkelBone::SetToSetupPose()
{
    x = data.x;
    y = data.y;
    rotation = data.rotation;
    scaleX = data.scaleX;
    scaleY = data.scaleY;
    shearX = data.shearX;
    shearY = data.shearY;
}

void SkelBone::ParentBasis(float* ma, float* mb, float* mc, float* md) const
{
    // The skeleton's own scale, with y turned over when y points down.
    const float sx = skeleton.scaleX;
    const float sy = g_SkelYDown ? -skeleton.scaleY : skeleton.scaleY;
    if (parent == nullptr) {
        *ma = sx, *mb = 0.0f, *mc = 0.0f, *md = sy;
        return;
    }
    const float pa = parent->a, pb = parent->b, pc = parent->c, pd = parent->d;
    *ma = pa, *mb = pb, *mc = pc, *md = pd;
    switch (data.transformMode) {
    case SKEL_TRANSFORM_NORMAL: break;
    case SKEL_TRANSFORM_ONLY_TRANSLATION:
        *ma = sx, *mb = 0.0f, *mc = 0.0f, *md = sy;
        break;
    case SKEL_TRANSFORM_NO_ROTATION_OR_REFLECTION: {
        // The parent's scale along each of its axes, without its turn.
        *ma = std::sqrt(pa * pa + pc * pc) * (sx < 0.0f ? -1.0f : 1.0f);
        *md = std::sqrt(pb * pb + pd * pd) * (sy < 0.0f ? -1.0f : 1.0f);
        *mb = *mc = 0.0f;
        break;
    }
    case SKEL_TRANSFORM_NO_SCALE:
    case SKEL_TRANSFORM_NO_SCALE_OR_REFLECTION: {
        // The parent's axes made unit length: its turn (and, unless refused,
        // its reflection) without its scale.
        const float lenX = std::sqrt(pa * pa + pc * pc), lenY = std::sqrt(pb * pb + pd * pd);
        *ma = lenX > 1e-6f ? pa / lenX : 1.0f;
        *mc = lenX > 1e-6f ? pc / lenX : 0.0f;
        *mb = lenY > 1e-6f ? pb / lenY : 0.0f;
        *md = lenY > 1e-6f ? pd / lenY : 1.0f;
        if (data.transformMode == SKEL_TRANSFORM_NO_SCALE_OR_REFLECTION) {
            // Keep the x axis and turn the y axis so the axes are not
            // mirrored; the skeleton's own flip (y down included) stays.
            if (*ma * *md - *mb * *mc < 0.0f) *mb = -*mc, *md = *ma;
            if (sx * sy < 0.0f) *mb = -*mb, *md = -*md;
        }
        break;
    }
    }
}

void SkelBone::UpdateWorldTransform() { UpdateWorldTransformWith(x, y, rotation, scaleX, scaleY, shearX, shearY); }

void SkelBone::UpdateWorldTransformWith(float ax, float ay, float arotation, float ascaleX, float ascaleY,
                                        float ashearX, float ashearY)
{
    appliedRotation = arotation;
    float la, lb, lc, ld;
    BoneLocalMatrix(arotation, ascaleX, ascaleY, ashearX, ashearY, &la, &lb, &lc, &ld);
    if (parent == nullptr) {
        const float sx = skeleton.scaleX;
        const float sy = g_SkelYDown ? -skeleton.scaleY : skeleton.scaleY;
        worldX = ax * sx + skeleton.x;
        worldY = ay * sy + skeleton.y;
    } else {
        worldX = parent->a * ax + parent->b * ay + parent->worldX;
        worldY = parent->c * ax + parent->d * ay + parent->worldY;
    }
    float ma, mb, mc, md;  // what the bone takes from its parent
    ParentBasis(&ma, &mb, &mc, &md);
    a = ma * la + mb * lc;
    b = ma * lb + mb * ld;
    c = mc * la + md * lc;
    d = mc * lb + md * ld;
}

void SkelBone::WorldToLocal(float wx, float wy, float* localX, float* localY) const
{
    const float det = a * d - b * c;
    const float inv = det != 0.0f ? 1.0f / det : 0.0f;
    const float dx = wx - worldX, dy = wy - worldY;
    *localX = (dx * d - dy * b) * inv;
    *localY = (dy * a - dx * c) * inv;
}

void SkelBone::LocalToWorld(float localX, float localY, float* wx, float* wy) const
{
    *wx = localX * a + localY * b + worldX;
    *wy = localX * c + localY * d + worldY;
}

float SkelBone::WorldRotationX() const { return std::atan2(c, a) * kSkelRadDeg; }
float SkelBone::WorldRotationY() const { return std::atan2(d, b) * kSkelRadDeg; }
float SkelBone::WorldScaleX() const { return std::sqrt(a * a + c * c); }
float SkelBone::WorldScaleY() const { return std::sqrt(b * b + d * d); }

SkelSlot::SkelSlot(const SkelSlotData& data, SkelBone& bone)
    : data(data), bone(bone), hasDarkColor(data.hasDarkColor), darkColor(data.darkColor)
{
    SetToSetupPose();
}

void SkelSlot::SetToSetupPose()
{
    color = data.color;
    darkColor = data.darkColor;
    SkelSkeleton& skeleton = bone.skeleton;
    SetAttachment(data.attachmentName.empty() ? nullptr : skeleton.GetAttachment(data.index, data.attachmentName));
}

void SkelSlot::SetAttachment(SkelAttachment* attachment)
{
    if (attachment == m_attachment) return;
    m_attachment = attachment;
    deform.clear();
}

SkelSkeleton::SkelSkeleton(const SkelSkeletonData& data) : data(data)
{
    bones.reserve(data.bones.size());
    for (const auto& boneData : data.bones) {
        SkelBone* parent = boneData->parent != nullptr ? bones[static_cast<size_t>(boneData->parent->index)].get()
                                                       : nullptr;
        bones.push_back(std::make_unique<SkelBone>(*boneData, *this, parent));
    }
    slots.reserve(data.slots.size());
    for (const auto& slotData : data.slots) {
        slots.push_back(std::make_unique<SkelSlot>(*slotData, *bones[static_cast<size_t>(slotData->bone->index)]));
        drawOrder.push_back(slots.back().get());
    }
}

void SkelSkeleton::UpdateWorldTransform()
{
    for (auto& bone : bones) bone->UpdateWorldTransform();
    for (const auto& constraint : data.constraints) {
        SkelConstraint_Apply(*this, *constraint);
        // The bones below the ones it moved follow them.
        m_moved.assign(bones.size(), 0);
        for (const SkelBoneData* bone : constraint->bones) m_moved[static_cast<size_t>(bone->index)] = 1;
        for (size_t i = 0; i < bones.size(); ++i) {
            SkelBone& bone = *bones[i];
            if (m_moved[i] != 0 || bone.parent == nullptr ||
                m_moved[static_cast<size_t>(bone.parent->data.index)] == 0)
                continue;
            bone.UpdateWorldTransform();
            m_moved[i] = 1;
        }
    }
}

void SkelSkeleton::SetSlotsToSetupPose()
{
    for (size_t i = 0; i < slots.size(); ++i) {
        drawOrder[i] = slots[i].get();
        slots[i]->SetToSetupPose();
    }
}

SkelBone* SkelSkeleton::FindBone(std::string_view name) const
{
    for (const auto& bone : bones)
        if (bone->data.name == name) return bone.get();
    return nullptr;
}

SkelSlot* SkelSkeleton::FindSlot(std::string_view name) const
{
    const int32_t index = FindSlotIndex(name);
    return index < 0 ? nullptr : slots[static_cast<size_t>(index)].get();
}

int32_t SkelSkeleton::FindSlotIndex(std::string_view name) const
{
    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i]->data.name == name) return static_cast<int32_t>(i);
    return -1;
}

void SkelSkeleton::SetSkin(SkelSkin* skin)
{
    if (skin == m_skin) return;
    if (skin != nullptr) {
        for (size_t i = 0; i < slots.size(); ++i) {
            SkelSlot& slot = *slots[i];
            const int32_t index = static_cast<int32_t>(i);
            if (m_skin != nullptr) {
                if (slot.GetAttachment() == nullptr) continue;
                if (SkelAttachment* found = skin->GetAttachment(index, slot.GetAttachment()->name))
                    slot.SetAttachment(found);
            } else if (!slot.data.attachmentName.empty()) {
                if (SkelAttachment* found = skin->GetAttachment(index, slot.data.attachmentName))
                    slot.SetAttachment(found);
            }
        }
    }
    m_skin = skin;
}

bool SkelSkeleton::SetSkin(std::string_view name)
{
    SkelSkin* skin = data.FindSkin(name);
    if (skin == nullptr) return false;
    SetSkin(skin);
    return true;
}

SkelAttachment* SkelSkeleton::GetAttachment(int32_t slotIndex, std::string_view name) const
{
    if (m_skin != nullptr)
        if (SkelAttachment* found = m_skin->GetAttachment(slotIndex, name)) return found;
    return data.defaultSkin != nullptr ? data.defaultSkin->GetAttachment(slotIndex, name) : nullptr;
}
