// The skeleton built-ins of a skeleton sprite: the lists of its names and
// slots, and the four ways of drawing it.
#include <string>

#include "runner/assets/skeleton_sprite.h"
#include "runner/assets/sprite.h"
#include "runner/collections/ds_entry_points.h"
#include "runner/collections/ds_list.h"
#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/draw/draw_args.h"
#include "runner/draw/skeleton/skeleton_builtins.h"
#include "runner/draw/skeleton/skeleton_builtins_internal.h"
#include "runner/draw/sprite/sprite_builtins.h"
#include "runner/skeleton/skeleton_data.h"

namespace {

// The skeleton of the sprite in argument 0; null (after `error`, when given) when it is none.
CSkeletonSprite* SkeletonArgument(const RValue* args, const char* error)
{
    // A null from SpriteBuiltins_Argument returns with no use of `error`; that text is kept for a
    // sprite that was found but has another kind, no skeleton, or one that fails IsValid. The
    // tests run left to right, so IsValid is never called through a null pointer.
    CSprite* sprite = SpriteBuiltins_Argument(args, 0);
    if (sprite == nullptr) return nullptr;
    if (sprite->kind != SPRITE_KIND_SKELETON || sprite->skeleton == nullptr || !sprite->skeleton->IsValid()) {
        if (error != nullptr) Error_Show("%s", error);
        return nullptr;
    }
    return sprite->skeleton;
}

void AppendText(CDS_List* list, const std::string& text)
{
    // The temporary is freed only after Add has returned; freeing it sooner would hand the list a
    // dead string.
    RValue value;
    RValue_InitString(&value, text.c_str());
    list->Add(&value);
    RValue_Free(&value);
}

// Shared body of the list built-ins. It resolves the sprite, then the list, and runs `names` only
// when both exist, so a callback can use its two arguments unchecked. The returned bool says
// whether the callback ran; the script result is -1 either way unless the caller changes it, as
// F_SkeletonSlotData does.
template <class Names>
bool ListNames(RValue& result, int32_t argc, RValue* args, const char* error, Names names)
{
    RValue_AssignReal(&result, -1.0);
    const DrawArgs read(args, argc, 2);
    CSkeletonSprite* skeleton = SkeletonArgument(read, error);
    if (skeleton == nullptr) return false;
    // The sprite is checked first, so with both arguments bad it is the sprite that gets reported.
    // A list that is not found ends the call with no message from here.
    CDS_List* list = DsList_Get(Arg_GetInt32(read, 1));
    if (list == nullptr) return false;
    // Nothing here empties the list: names go in after whatever it already holds.
    names(*skeleton->data, list);
    return true;
}

// The draw arguments after the names, read in order (so the first bad one is
// the one reported): a frame or time, x, y, xscale, yscale, angle, colour, alpha.
struct DrawValues {
    float frame, x, y, xscale, yscale, angle;
    uint32_t colour;
    float alpha;
};

// Reads consecutive arguments starting at `first`. With first = 3 the frame is argument 3, the
// angle 8, the colour 9 and the alpha 10, which is why those callers ask DrawArgs for 11. With
// first = 2 and no alpha the colour is argument 8, hence 9.
DrawValues ReadDrawValues(const RValue* args, int32_t first, bool withAlpha)
{
    DrawValues v{};
    // The order of these pointers is the script's argument order; swapping two would swap the
    // values without any compile error.
    float* floats[] = {&v.frame, &v.x, &v.y, &v.xscale, &v.yscale, &v.angle};
    int32_t at = first;
    for (float* each : floats) *each = Arg_GetFloat(args, at++);
    v.colour = static_cast<uint32_t>(Arg_GetInt32(args, at++));
    v.alpha = withAlpha ? Arg_GetFloat(args, at) : 1.0f;
    return v;
}

}  // namespace

// The bool from ListNames is dropped, so a script gets -1 even when the names were added.
void F_SkeletonAnimationList(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    ListNames(result, argc, args, "skeleton_animation_list: Sprite is not a Skeleton",
              [](const SkelSkeletonData& data, CDS_List* list) {
                  for (const auto& animation : data.animations) AppendText(list, animation->name);
              });
}

void F_SkeletonSkinList(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    ListNames(result, argc, args, "skeleton_skin_list: Sprite is not a Skeleton",
              [](const SkelSkeletonData& data, CDS_List* list) {
                  // Skins go in as the sprite's data stores them, whichever one an instance is
                  // wearing.
                  for (const auto& skin : data.skins) AppendText(list, skin->name);
              });
}

void F_SkeletonBoneList(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    ListNames(result, argc, args, "skeleton_bone_list: Sprite is not a Skeleton",
              [](const SkelSkeletonData& data, CDS_List* list) {
                  // Names come from the shared skeleton data, not from a posed skeleton, so no
                  // instance is needed.
                  for (const auto& bone : data.bones) AppendText(list, bone->name);
              });
}

void F_SkeletonSlotList(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    ListNames(result, argc, args, "skeleton_slot_list: Sprite is not a Skeleton",
              [](const SkelSkeletonData& data, CDS_List* list) {
                  // This is the order of the data's slots; DrawSkeleton walks a posed skeleton's
                  // drawOrder instead, so the two need not agree.
                  for (const auto& slot : data.slots) AppendText(list, slot->name);
              });
}

// Adds one map per slot to the list, with the keys "name", "bone" and "attachment". Three slots
// give three new maps, and the list receives their ids as plain numbers. Nothing here destroys the
// maps, so that is left to whoever takes the ids.
void F_SkeletonSlotData(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const bool listed = ListNames(result, argc, args, "skeleton_slot_map: Sprite is not a Skeleton",
              [](const SkelSkeletonData& data, CDS_List* list) {
                  for (const auto& slot : data.slots) {
                      // Each entry is a key, a number and a text. A slot with an empty attachment
                      // name stores "(none)", so the key is present for every slot.
                      const int32_t map = DsMap_CreateFromPairs(
                          3, "name", 0.0, slot->name.c_str(), "bone", 0.0, slot->bone->name.c_str(), "attachment",
                          0.0, slot->attachmentName.empty() ? "(none)" : slot->attachmentName.c_str());
                      RValue id;
                      RValue_InitReal(&id, map);
                      list->Add(&id);
                  }
              });
    // Success becomes 1 here; on failure the -1 set by ListNames stands.
    if (listed) RValue_AssignReal(&result, 1.0);
}

// Arguments are sprite, animation, skin, then the draw values from 3 on. The result stays -1 after
// a successful draw too.
void F_DrawSkeleton(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    RValue_AssignReal(&result, -1.0);
    const DrawArgs read(args, argc, 11);
    CSkeletonSprite* skeleton = SkeletonArgument(read, nullptr);
    if (skeleton == nullptr) return;
    // SkeletonArgument hands back only the skeleton, so argument 0 is read again for the id, which
    // the own-sprite test and Sprite_Get below both need.
    const int32_t id = Arg_GetRefInRange(read, 0, REFTYPE_SPRITE, Sprite_Count(), nullptr, true, true);
    const char* animation = Arg_GetString(read, 1);
    const char* skin = Arg_GetString(read, 2);
    const DrawValues at = ReadDrawValues(read, 3, true);
    // The caller's own record when it draws its own sprite.
    CInstance* instance = self != nullptr && self->m_objectKind == OBJECT_KIND_INSTANCE && self->i_spriteindex == id
                              ? self
                              : nullptr;
    skeleton->DrawWithAnimation(animation, skin, at.frame, at.x, at.y, at.xscale, at.yscale, at.angle, at.colour,
                                at.alpha, instance, Sprite_Get(id));
}

// Same argument layout as F_DrawSkeleton, but `at.frame` carries a time here, and neither the
// calling instance nor the sprite id is passed on.
void F_DrawSkeletonTime(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_AssignReal(&result, -1.0);
    const DrawArgs read(args, argc, 11);
    CSkeletonSprite* skeleton = SkeletonArgument(read, nullptr);
    if (skeleton == nullptr) return;
    const char* animation = Arg_GetString(read, 1);
    const char* skin = Arg_GetString(read, 2);
    const DrawValues at = ReadDrawValues(read, 3, true);
    skeleton->DrawTime(animation, skin, at.frame, at.x, at.y, at.xscale, at.yscale, at.angle, at.colour, at.alpha);
}

// There is no skin argument, so the draw values start at 2 instead of 3.
void F_DrawSkeletonCollision(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_AssignReal(&result, -1.0);
    const DrawArgs read(args, argc, 9);
    CSkeletonSprite* skeleton = SkeletonArgument(read, nullptr);
    if (skeleton == nullptr) return;
    const int32_t id = Arg_GetRefInRange(read, 0, REFTYPE_SPRITE, Sprite_Count(), nullptr, true, true);
    const char* animation = Arg_GetString(read, 1);
    // The colour (argument 8) is read and not used: the lines take the draw colour.
    const DrawValues at = ReadDrawValues(read, 2, false);
    skeleton->DrawCollisionFrame(animation, at.frame, at.x, at.y, at.xscale, at.yscale, at.angle, Sprite_Get(id));
}

void F_DrawSkeletonInstance(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_AssignReal(&result, -1.0);
    // Its row declares 4 arguments; it reads 11, and those not passed read as undefined.
    const DrawArgs read(args, argc, 11);
    const int32_t id = Arg_GetInt32(read, 0);
    // A negative id skips the lookup and ends in the same console message as an unknown one.
    CInstance* instance = id >= 0 ? Instance_FindById(id) : nullptr;
    if (instance == nullptr) {
        g_DebugConsole->Output("skeleton_draw_instance: could not find specified instance %d\n", id);
        return;
    }
    CSkeletonInstance* record = Instance_GetSkeleton(instance);
    if (record == nullptr) {
        g_DebugConsole->Output("skeleton_draw_instance: specified instance %d does not have skeleton data\n", id);
        return;
    }
    // The record comes from the instance but the drawing skeleton comes from its current sprite,
    // so the sprite has to be checked separately. Unlike the two cases above, a mismatch here
    // returns without a message.
    const CSprite* sprite = Sprite_Get(instance->i_spriteindex);
    if (sprite == nullptr || sprite->kind != SPRITE_KIND_SKELETON || sprite->skeleton == nullptr) return;
    const char* animation = Arg_GetString(read, 1);
    const char* skin = Arg_GetString(read, 2);
    const DrawValues at = ReadDrawValues(read, 3, true);
    sprite->skeleton->DrawInstanceCopy(*record, animation, skin, at.frame, at.x, at.y, at.xscale, at.yscale, at.angle,
                                       at.colour, at.alpha);
}
