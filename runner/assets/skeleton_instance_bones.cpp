// Bones of a skeleton record read into and written from ds_maps, and the
// copy of a record (instance copies, drawing another instance's skeleton).
#include <cmath>
#include <string>

#include "runner/assets/skeleton_instance.h"
#include "runner/assets/skeleton_skin_object.h"
#include "runner/collections/ds_entry_points.h"
#include "runner/collections/ds_map.h"
#include "runner/collections/ds_registry.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/value.h"
#include "runner/skeleton/skeleton.h"
#include "runner/skeleton/skeleton_animation_state.h"
#include "runner/skeleton/skeleton_atlas.h"

namespace {

// The number under a string key; false when the key is absent.
bool MapNumber(const CDS_Map* map, const char* key, float* out)
{
    // Only a key that is present is written through `out`; an absent one leaves the caller's value
    // as it was. The setters below lean on this, so a map holding just "x" changes just that
    // field.
    RValue name;
    RValue_InitString(&name, key);
    const DsMapEntry* entry = map->Find(&name);
    // The key value serves the lookup alone, so it is released before the early return and both
    // paths leave nothing behind.
    RValue_Free(&name);
    if (entry == nullptr) return false;
    *out = static_cast<float>(RValue_ToReal(&entry->value));
    return true;
}

constexpr double kBoneDegToRad = 3.14159265358979323846 / 180.0;

// The displayed world position of a bone: its world position turned by the
// instance angle about the skeleton's origin.
void Displayed(const SkelSkeleton& skeleton, const SkelBone& bone, float angle, float* x, float* y)
{
    // The angle is negated because y grows downward while angles turn counter-clockwise. With the
    // origin at (0, 0) and angle 90, cos is 0 and sin is -1, so a bone at (10, 0) is displayed at
    // (0, -10), straight up.
    const double r = -angle * kBoneDegToRad;
    const auto c = static_cast<float>(std::cos(r)), s = static_cast<float>(std::sin(r));
    const float dx = bone.worldX - skeleton.x, dy = bone.worldY - skeleton.y;
    *x = c * dx - s * dy + skeleton.x;
    *y = s * dx + c * dy + skeleton.y;
}

}  // namespace

// Reads the setup values from the shared skeleton data, not the pose of this record. The map is
// cleared only after both the bone and the map are found, so a false answer leaves its contents
// alone. A root bone reports an empty "parent" string, whereas GetBoneState leaves that key out.
bool CSkeletonInstance::GetBoneData(const char* boneName, int32_t map) const
{
    const SkelBoneData* bone = data != nullptr ? data->FindBone(boneName) : nullptr;
    if (bone == nullptr) return false;
    DsLockScope lock;
    if (DsMap_Get(map) == nullptr) return false;
    DsMap_Clear(map);
    DsMap_AddDouble(map, "length", bone->length);
    DsMap_AddDouble(map, "x", bone->x);
    DsMap_AddDouble(map, "y", bone->y);
    DsMap_AddDouble(map, "angle", bone->rotation);
    DsMap_AddDouble(map, "xscale", bone->scaleX);
    DsMap_AddDouble(map, "yscale", bone->scaleY);
    DsMap_AddString(map, "parent", bone->parent != nullptr ? bone->parent->name.c_str() : "");
    return true;
}

// Writes into the skeleton data itself, which is shared with the sprite, so the change is not
// confined to this record. Keys missing from the map keep their setup values, and "parent" is not
// read.
bool CSkeletonInstance::SetBoneData(const char* boneName, int32_t map)
{
    SkelBoneData* bone = data != nullptr ? data->FindBone(boneName) : nullptr;
    if (bone == nullptr) return false;
    DsLockScope lock;
    const CDS_Map* values = DsMap_Get(map);
    if (values == nullptr) return false;
    MapNumber(values, "length", &bone->length);
    MapNumber(values, "x", &bone->x);
    MapNumber(values, "y", &bone->y);
    MapNumber(values, "angle", &bone->rotation);
    MapNumber(values, "xscale", &bone->scaleX);
    MapNumber(values, "yscale", &bone->scaleY);
    return true;
}

// Reports the posed bone: local values as the skeleton holds them, and world values as displayed
// under the instance angle. It does not recompute the world transform, so the world values are
// those of the last one.
bool CSkeletonInstance::GetBoneState(float angle, const char* boneName, int32_t map) const
{
    const SkelBone* bone = skeleton != nullptr ? skeleton->FindBone(boneName) : nullptr;
    if (bone == nullptr) return false;
    DsLockScope lock;
    if (DsMap_Get(map) == nullptr) return false;
    float wx, wy;
    Displayed(*skeleton, *bone, angle, &wx, &wy);
    DsMap_Clear(map);
    DsMap_AddDouble(map, "x", bone->x);
    DsMap_AddDouble(map, "y", bone->y);
    DsMap_AddDouble(map, "angle", bone->rotation);
    DsMap_AddDouble(map, "xscale", bone->scaleX);
    DsMap_AddDouble(map, "yscale", bone->scaleY);
    DsMap_AddDouble(map, "worldX", wx);
    DsMap_AddDouble(map, "worldY", wy);
    // The instance angle is not part of the bone's own transform, so it is taken off here, the
    // same turn by the negated angle that Displayed applies to the position.
    DsMap_AddDouble(map, "worldAngleX", bone->WorldRotationX() - angle);
    DsMap_AddDouble(map, "worldAngleY", bone->WorldRotationY() - angle);
    DsMap_AddDouble(map, "worldScaleX", bone->WorldScaleX());
    DsMap_AddDouble(map, "worldScaleY", bone->WorldScaleY());
    DsMap_AddDouble(map, "appliedAngle", bone->appliedRotation);
    if (bone->parent != nullptr) DsMap_AddString(map, "parent", bone->parent->data.name.c_str());
    return true;
}

// Takes a map like the one GetBoneState fills, with the same `angle`, and writes the local
// transform of the bone. A position can be given in local or in world terms, and the code below
// decides which one counts. The bone's world fields are not written here.
bool CSkeletonInstance::SetBoneState(float angle, const char* boneName, int32_t map)
{
    SkelBone* bone = skeleton != nullptr ? skeleton->FindBone(boneName) : nullptr;
    if (bone == nullptr) return false;
    DsLockScope lock;
    const CDS_Map* values = DsMap_Get(map);
    if (values == nullptr) return false;
    MapNumber(values, "angle", &bone->rotation);
    MapNumber(values, "xscale", &bone->scaleX);
    MapNumber(values, "yscale", &bone->scaleY);
    float px, py;
    // Starting from the position now displayed means that a map without "worldX" or "worldY" asks
    // for no move along that axis.
    Displayed(*skeleton, *bone, angle, &px, &py);
    MapNumber(values, "worldX", &px);
    MapNumber(values, "worldY", &py);
    // Back into the unturned world.
    const double r = angle * kBoneDegToRad;
    // The opposite turn to Displayed. With the origin at (0, 0) and angle 90, cos is 0 and sin is
    // 1, so the displayed point (0, -10) goes back to (10, 0).
    const auto c = static_cast<float>(std::cos(r)), s = static_cast<float>(std::sin(r));
    const float dx = px - skeleton->x, dy = py - skeleton->y;
    const float qx = c * dx - s * dy + skeleton->x, qy = s * dx + c * dy + skeleton->y;
    // A map filled by GetBoneState carries both positions, so the one that was edited has to be
    // found. If the world position is within 0.01 of the bone's on both axes it counts as
    // untouched, and the local "x" and "y" apply; the tolerance absorbs rounding from turning
    // there and back. Otherwise the world position wins and the local keys are ignored.
    if (std::fabs(qx - bone->worldX) < 0.01f && std::fabs(qy - bone->worldY) < 0.01f) {
        MapNumber(values, "x", &bone->x);
        MapNumber(values, "y", &bone->y);
    } else {
        // A bone's x and y are relative to its parent, so the parent's transform does the
        // conversion.
        const SkelBone& space = bone->parent != nullptr ? *bone->parent : *bone;
        space.WorldToLocal(qx, qy, &bone->x, &bone->y);
    }
    return true;
}

// Rebuilds this record from the source's sprite and then replays the source's visible state. The
// order matters: SetAttachment needs a skin and searches the custom attachments, so skin and
// custom attachments come before the slots. A source without a valid owner leaves this record
// freed.
void CSkeletonInstance::CopyFrom(const CSkeletonInstance& source)
{
    Free();
    if (source.owner == nullptr || !source.owner->IsValid()) return;
    Init(source.owner);
    if (skeleton == nullptr) return;
    if (const SkelTrackEntry* entry = source.state != nullptr ? source.state->GetCurrent(0) : nullptr) {
        // Only track 0 is carried over, and it is started looping. The pointer comparison makes
        // sure the animation is the very one this record's data holds under that name.
        if (entry->animation != nullptr && data->FindAnimation(entry->animation->name) == entry->animation)
            SetAnimationExt(entry->animation->name.c_str(), 0, true, nullptr);
    }
    if (source.customSkin != nullptr) {
        // The skin object is shared with the source and gains a user; its contents are not
        // duplicated.
        SetCustomSkin(source.customSkin);
    } else if (source.skeleton != nullptr) {
        const SkelSkin* shown = source.skeleton->GetSkin();
        const std::string name = shown != nullptr ? shown->name : std::string();
        const SkelSkin* mine = skeleton->GetSkin();
        // Skins are compared by name, with no skin counting as an empty name, so equal skins skip
        // the slot reset.
        if (name != (mine != nullptr ? mine->name : std::string())) {
            skeleton->SetSkin(name);
            Skeleton_SetSlotsToSetupPose(*skeleton);
        }
    }
    for (const auto& entry : source.custom) {
        const SkelRegionAttachment& from = *entry->attachment;
        const SkelAtlasRegion& region = *entry->region;
        // New attachment objects are built over the same texture index and the same texture
        // rectangle, so this record's slots point at objects it owns itself.
        AddCustomAttachment(from.name.c_str(), entry->page->name.c_str(), entry->record.texture, region.width,
                            region.height, region.u, region.v, region.u2, region.v2, from.x, from.y, from.scaleX,
                            from.scaleY, from.rotation,
                            SkeletonColour{from.color.r, from.color.g, from.color.b, from.color.a}, true);
    }
    if (source.skeleton != nullptr) {
        for (const auto& slot : source.skeleton->slots) {
            const SkelAttachment* shown = slot->GetAttachment();
            if (shown != nullptr) SetAttachment(slot->data.name.c_str(), shown->name.c_str(), false);
        }
    }
    if (source.stateData != nullptr) stateData->CopyMixes(*source.stateData);
    drawCollision = source.drawCollision;
    if (source.skeleton != nullptr) {
        skeleton->x = -source.skeleton->x;
        const SkelBone* root = source.skeleton->RootBone();
        // Poses the copy at the source's frame, position and angle, with the scale read from the
        // source's root bone, or 1 when there is none.
        Update(source.lastFrame, source.skeleton->x, source.skeleton->y, root != nullptr ? root->scaleX : 1.0f,
               root != nullptr ? root->scaleY : 1.0f, source.lastAngle, nullptr, nullptr);
    }
    lastDirection = 0;
    forceUpdate = 0;
}
