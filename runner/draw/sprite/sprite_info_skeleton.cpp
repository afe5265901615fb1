// sprite_get_info's members of a skeleton sprite: the atlas pages' textures
// and premultiplied flag, then the names of its animations and skins and a
// struct per bone and per slot, all in the skeleton data's order.
#include <string>
#include <vector>

#include "runner/assets/skeleton_sprite.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/struct_building.h"
#include "runner/core/value/value.h"
#include "runner/draw/sprite/sprite_info_internal.h"
#include "runner/skeleton/skeleton_data.h"

namespace {

// Sets the array member from `count` items, each made by fill(item, i), the
// last first.
template <typename Fill>
void SkeletonInfoArray(OVObjectBase* info, const char* key, int32_t count, Fill fill)
{
    RValue array;
    // With a count of 0 the array stays the real 0, fill is not called and the member is set to
    // that number.
    SpriteInfo_NewArray(&array, count);
    // Each item reaches fill as an initialised undefined value. A fill that makes a struct depends
    // on this, because SpriteInfo_NewStruct releases the item first.
    for (int32_t i = count - 1; i >= 0; --i) fill(&array.arr->m_pItems[i], i);
    OVObjectBase_SetMemberValue(info, key, &array, 0);
    RValue_Release(&array);
}

// The list's elements must be pointers, or act like them, to something with a name string;
// animations and skins both go through here.
template <typename Named>
void SkeletonInfoNames(OVObjectBase* info, const char* key, const std::vector<Named>& list)
{
    // Capturing by reference is sound because SkeletonInfoArray runs the callback before it
    // returns and does not keep it.
    SkeletonInfoArray(info, key, static_cast<int32_t>(list.size()), [&](RValue* item, int32_t i) {
        RValue_InitString(item, list[static_cast<size_t>(i)]->name.c_str());
    });
}

void SkeletonInfoBone(RValue* item, const SkelBoneData& bone)
{
    SpriteInfo_NewStruct(item);
    OVObjectBase* entry = item->obj;
    // A bone without a parent still gets the member, set to undefined, so each bone struct has the
    // same keys.
    if (bone.parent != nullptr) {
        OVObjectBase_SetMemberString(entry, "parent", bone.parent->name.c_str(), 0);
    } else {
        RValue none;
        RValue_InitUndefined(&none);
        OVObjectBase_SetMemberValue(entry, "parent", &none, 0);
    }
    OVObjectBase_SetMemberString(entry, "name", bone.name.c_str(), 0);
    OVObjectBase_SetMemberInt(entry, "index", bone.index, 0);
    // The floats share one loop, and the table's order decides the order in which the members are
    // set, between index and transform_mode.
    const struct {
        const char* key;
        float value;
    } reals[] = {{"length", bone.length},
                 {"x", bone.x},
                 {"y", bone.y},
                 {"rotation", bone.rotation},
                 {"scale_x", bone.scaleX},
                 {"scale_y", bone.scaleY},
                 {"shear_x", bone.shearX},
                 {"shear_y", bone.shearY}};
    for (const auto& real : reals) OVObjectBase_SetMemberReal(entry, real.key, real.value, 0);
    OVObjectBase_SetMemberInt(entry, "transform_mode", bone.transformMode, 0);
}

void SkeletonInfoSlot(RValue* item, const SkelSlotData& slot, const CSkeletonSprite& skeleton)
{
    SpriteInfo_NewStruct(item);
    OVObjectBase* entry = item->obj;
    OVObjectBase_SetMemberString(entry, "name", slot.name.c_str(), 0);
    OVObjectBase_SetMemberInt(entry, "index", slot.index, 0);
    // A slot without a bone reports the text (none), whereas a bone without a parent reports
    // undefined.
    OVObjectBase_SetMemberString(entry, "bone", slot.bone != nullptr ? slot.bone->name.c_str() : "(none)", 0);
    OVObjectBase_SetMemberString(entry, "attachment", slot.attachmentName.c_str(), 0);
    OVObjectBase_SetMemberReal(entry, "red", slot.color.r, 0);
    OVObjectBase_SetMemberReal(entry, "green", slot.color.g, 0);
    OVObjectBase_SetMemberReal(entry, "blue", slot.color.b, 0);
    OVObjectBase_SetMemberReal(entry, "alpha", slot.color.a, 0);
    OVObjectBase_SetMemberInt(entry, "blend_mode", slot.blendMode, 0);
    // The dark colour members are left out altogether when the slot has none, so a reader must
    // test whether they exist.
    if (slot.hasDarkColor) {
        OVObjectBase_SetMemberReal(entry, "dark_red", slot.darkColor.r, 0);
        OVObjectBase_SetMemberReal(entry, "dark_green", slot.darkColor.g, 0);
        OVObjectBase_SetMemberReal(entry, "dark_blue", slot.darkColor.b, 0);
        OVObjectBase_SetMemberReal(entry, "dark_alpha", slot.darkColor.a, 0);
    }
    // An empty list is still an array here.
    const std::vector<std::string> names = skeleton.GetSlotAttachmentNames(slot.name.c_str());
    RValue attachments;
    // Passing true makes this an array even for a slot with no attachments, unlike the lists built
    // by SkeletonInfoArray, which become the real 0.
    SpriteInfo_NewArray(&attachments, static_cast<int32_t>(names.size()), true);
    for (size_t i = 0; i < names.size(); ++i) RValue_InitString(&attachments.arr->m_pItems[i], names[i].c_str());
    OVObjectBase_SetMemberValue(entry, "attachments", &attachments, 0);
    RValue_Release(&attachments);
}

}  // namespace

void SpriteInfo_AddSkeleton(OVObjectBase* info, const CSkeletonSprite& skeleton)
{
    // The atlas members come from the sprite itself and not from its skeleton data, so they are
    // set before that data is tested.
    OVObjectBase_SetMemberInt(info, "num_atlas", skeleton.GetPageCount(), 0);
    SkeletonInfoArray(info, "atlas_textures", skeleton.GetPageCount(),
                      [&](RValue* item, int32_t i) { RValue_InitReal(item, skeleton.GetPageTexture(i)); });
    OVObjectBase_SetMemberBool(info, "premultiplied", skeleton.IsPremultiplied() != 0, 0);
    const SkelSkeletonData* data = skeleton.data;
    // Without loaded data the names, bones and slots are absent from the struct, not undefined or
    // empty.
    if (data == nullptr) return;
    SkeletonInfoNames(info, "animation_names", data->animations);
    SkeletonInfoNames(info, "skin_names", data->skins);
    // The callback dereferences each list entry without a test, so the bone list must hold no null
    // pointers; the slot list below has the same requirement.
    SkeletonInfoArray(info, "bones", static_cast<int32_t>(data->bones.size()),
                      [&](RValue* item, int32_t i) { SkeletonInfoBone(item, *data->bones[static_cast<size_t>(i)]); });
    SkeletonInfoArray(info, "slots", static_cast<int32_t>(data->slots.size()), [&](RValue* item, int32_t i) {
        // The sprite is passed along with the slot because the attachment names are looked up on
        // the sprite by the slot's name.
        SkeletonInfoSlot(item, *data->slots[static_cast<size_t>(i)], skeleton);
    });
}
