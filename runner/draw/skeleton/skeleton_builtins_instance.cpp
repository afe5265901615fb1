// The skeleton built-ins of the calling instance: animations and tracks,
// skins, attachments, slots, bones and bounds.
#include <cmath>
#include <string>
#include <vector>

#include "runner/assets/skeleton_skin_object.h"
#include "runner/assets/sprite.h"
#include "runner/collections/ds_entry_points.h"
#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/core/value/conversions.h"
#include "runner/draw/draw_args.h"
#include "runner/draw/skeleton/skeleton_builtins.h"
#include "runner/draw/skeleton/skeleton_builtins_internal.h"
#include "runner/draw/skeleton/skeleton_draw.h"

using skeleton_builtins::Item;
using skeleton_builtins::ReturnItems;
using skeleton_builtins::SelfRecord;

namespace {

// A false answer from setting track 0's animation starts the instance's frames
// over, the frames a wrap left for the next draw included.
void RestartFrames(CInstance* self, CSkeletonInstance* record)
{
    // The place in the animation is held by the instance, by the record and by track 0. They are
    // reset together so that none carries the old animation's place into the new one.
    self->i_imageindex = 0.0f;
    self->i_framesWrapped = 0.0f;
    record->m_framePosition = 0.0f;
    record->SetTrackFrame(0, 0.0f);
}

// A null name becomes an empty string, so the script gets a string either way.
void ReturnText(RValue& result, const char* text) { RValue_SetString(&result, text != nullptr ? text : ""); }

// Shared body of the create and replace built-ins. The arguments are name, sprite, frame, two
// origins, two scales and rotation, and the colour forms add colour and alpha at 8 and 9. The
// answer is -1 until the attachment has been handed to the record, so every early return reports
// failure.
void AttachmentCreate(RValue& result, CInstance* self, int32_t argc, RValue* args, bool withColour, bool replace)
{
    RValue_AssignReal(&result, -1.0);
    CSkeletonInstance* record = SelfRecord(self);
    if (record == nullptr) return;
    const DrawArgs read(args, argc, withColour ? 10 : 8);
    const char* name = Arg_GetString(read, 0);
    const int32_t id = Arg_GetRefInRange(read, 1, REFTYPE_SPRITE, Sprite_Count(), nullptr, true, true);
    const int32_t frame = Arg_GetInt32(read, 2);
    const CSprite* sprite = Sprite_Get(id);
    // A missing sprite or a negative frame fails silently, while a sprite of the wrong kind below
    // also gets a console message. The sprite has to be tested before its kind is read.
    if (sprite == nullptr || frame < 0) return;
    if (sprite->kind != SPRITE_KIND_BITMAP) {
        g_ErrorConsole->Output("ERROR: Sprite '%s' is not valid for use as an attachment (must be a bitmap)\n",
                               sprite->name);
        return;
    }
    float placed[5];  // x origin, y origin, xscale, yscale, rotation
    for (int32_t i = 0; i < 5; ++i) placed[i] = Arg_GetFloat(read, 3 + i);
    // Without colour arguments the attachment is white at full alpha, which leaves the sprite's
    // own colours as they are.
    const uint32_t colour = withColour ? static_cast<uint32_t>(Arg_GetInt32(read, 8)) : 0xFFFFFFFFu;
    const float alpha = withColour ? Arg_GetFloat(read, 9) : 1.0f;
    record->AddSpriteAttachment(name, sprite, frame, placed[0], placed[1], placed[2], placed[3], placed[4], colour,
                                alpha, replace);
    RValue_AssignReal(&result, 1.0);
}

}  // namespace

// Answers 0 only when there is no skeleton. With one the answer is 1, whatever SetAnimation
// returned, since that return value only decides whether the frames start over.
void F_SkeletonAnimationSet(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    RValue_AssignReal(&result, 0.0);
    CSkeletonInstance* record = SelfRecord(self);
    if (record == nullptr) return;
    const DrawArgs read(args, argc, 1);
    const char* name = Arg_GetString(read, 0);
    // The loop flag is optional and lies beyond the one argument asked of DrawArgs, so it is read
    // from the raw arguments after checking the count. Left out, the animation loops.
    const bool loop = argc > 1 ? Arg_GetBool(args, 1) : true;
    if (!record->SetAnimation(name, loop, self)) RestartFrames(self, record);
    RValue_AssignReal(&result, 1.0);
}

void F_SkeletonAnimationSetExt(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    RValue_AssignReal(&result, -1.0);
    CSkeletonInstance* record = SelfRecord(self);
    if (record == nullptr) return;
    const DrawArgs read(args, argc, 2);
    const char* name = Arg_GetString(read, 0);
    const int32_t track = Arg_GetInt32(read, 1);
    const bool loop = argc > 2 ? Arg_GetBool(args, 2) : true;
    // The instance's frames are tied to track 0 only, so a false answer for another track leaves
    // them running. The call comes first in the condition because it must happen for every track.
    if (!record->SetAnimationExt(name, track, loop, self) && track == 0) RestartFrames(self, record);
    RValue_AssignReal(&result, 1.0);
}

void F_SkeletonAnimationGet(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    CSkeletonInstance* record = SelfRecord(self);
    // The track is used only when exactly one argument is given; any other count means track 0.
    const int32_t track = argc == 1 ? Arg_GetInt32(args, 0) : 0;
    ReturnText(result, record != nullptr ? record->GetTrackAnimationName(track) : "");
}

// The answer is 0 in either case, so a script cannot learn from it whether there was a track to
// clear.
void F_SkeletonAnimationClear(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    RValue_AssignReal(&result, 0.0);
    CSkeletonInstance* record = SelfRecord(self);
    if (record == nullptr) return;
    const DrawArgs read(args, argc, 1);
    record->ClearTrack(Arg_GetInt32(read, 0));
}

// A script gets -1 when the instance has no skeleton and 1 once the mix time for the two names has
// been handed over.
void F_SkeletonAnimationMix(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    RValue_AssignReal(&result, -1.0);
    CSkeletonInstance* record = SelfRecord(self);
    if (record == nullptr) return;
    const DrawArgs read(args, argc, 3);
    const char* from = Arg_GetString(read, 0);
    const char* to = Arg_GetString(read, 1);
    record->SetMix(from, to, Arg_GetFloat(read, 2));
    RValue_AssignReal(&result, 1.0);
}

void F_SkeletonAnimationGetFrame(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    RValue_AssignReal(&result, -1.0);
    CSkeletonInstance* record = SelfRecord(self);
    if (record == nullptr) return;
    const DrawArgs read(args, argc, 1);
    // The -1 set above stays only when there is no skeleton; otherwise the record's frame replaces
    // it, fractions included.
    RValue_AssignReal(&result, record->GetTrackCurrentFrame(Arg_GetInt32(read, 0)));
}

// Sets the frame on the record alone; unlike a restart, it does not touch the instance's image
// index. The answer is 0 even when the frame was set.
void F_SkeletonAnimationSetFrame(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    RValue_AssignReal(&result, 0.0);
    CSkeletonInstance* record = SelfRecord(self);
    if (record == nullptr) return;
    const DrawArgs read(args, argc, 2);
    record->SetTrackFrame(Arg_GetInt32(read, 0), Arg_GetFloat(read, 1));
}

// Gives the place in a track as a part of its length, from 0 to 1, or -1 when there is no skeleton
// or the track has no frames.
void F_SkeletonAnimationGetPosition(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    RValue_AssignReal(&result, -1.0);
    CSkeletonInstance* record = SelfRecord(self);
    if (record == nullptr) return;
    const DrawArgs read(args, argc, 1);
    const int32_t track = Arg_GetInt32(read, 0);
    const auto frames = Real_TruncateToInt32(record->GetTrackFrame(nullptr, track));
    // The count is the divisor below, so a track without frames keeps the -1.
    if (frames == 0) return;
    // Only whole frames count: frame 7.6 of 20 gives 7 / 20, or 0.35. The clamp afterwards holds a
    // frame beyond the count, such as 25 of 20, at 1.
    const double at = std::trunc(record->GetTrackCurrentFrame(track)) / frames;
    RValue_AssignReal(&result, at < 0.0 ? 0.0 : (at > 1.0 ? 1.0 : at));
}

void F_SkeletonAnimationSetPosition(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    RValue_AssignReal(&result, 0.0);
    CSkeletonInstance* record = SelfRecord(self);
    if (record == nullptr) return;
    const DrawArgs read(args, argc, 2);
    const int32_t track = Arg_GetInt32(read, 0);
    const float position = Arg_GetFloat(read, 1);
    // Only the part after the point is used, so positions wrap: 2.25 becomes 0.25, -0.25 becomes
    // 0.75, and 1.0 goes back to the start.
    float part = position - std::trunc(position);
    if (part < 0.0f) part += 1.0f;
    const auto frames = Real_TruncateToInt32(record->GetTrackFrame(nullptr, track));
    if (frames == 0) return;
    // With 20 frames a part of 0.75 selects frame 15. The upper clamp is needed because a tiny
    // negative position plus one can round to exactly 1, which would give frame 20 where 19 is the
    // last.
    auto frame = Real_TruncateToInt32(static_cast<float>(frames) * part);
    if (frame < 0) frame = 0;
    if (frame > frames - 1) frame = frames - 1;
    record->SetTrackFrame(track, static_cast<float>(frame));
}

// An instance without a skeleton answers false, the same as a track that does not loop.
void F_SkeletonAnimationIsLooping(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    RValue_AssignBool(&result, false);
    CSkeletonInstance* record = SelfRecord(self);
    if (record == nullptr) return;
    const DrawArgs read(args, argc, 1);
    RValue_AssignBool(&result, record->IsTrackLooping(Arg_GetInt32(read, 0)));
}

void F_SkeletonAnimationIsFinished(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    RValue_AssignBool(&result, false);
    CSkeletonInstance* record = SelfRecord(self);
    if (record == nullptr) return;
    const DrawArgs read(args, argc, 1);
    RValue_AssignBool(&result, record->IsTrackFinished(Arg_GetInt32(read, 0)));
}

// An instance without a skeleton answers 0, which is set before the lookup; the frame count
// built-in below does the same.
void F_SkeletonAnimationGetDuration(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    RValue_AssignReal(&result, 0.0);
    CSkeletonInstance* record = SelfRecord(self);
    if (record == nullptr) return;
    const DrawArgs read(args, argc, 1);
    RValue_AssignReal(&result, record->GetAnimationDuration(Arg_GetString(read, 0)));
}

void F_SkeletonAnimationGetFrames(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    RValue_AssignReal(&result, 0.0);
    CSkeletonInstance* record = SelfRecord(self);
    if (record == nullptr) return;
    const DrawArgs read(args, argc, 1);
    RValue_AssignReal(&result, record->GetAnimationFrames(Arg_GetString(read, 0)));
}

void F_SkeletonAnimationGetEventFrames(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    CSkeletonInstance* record = SelfRecord(self);
    std::vector<Item> items;
    if (record != nullptr) {
        const DrawArgs read(args, argc, 2);
        const char* animation = Arg_GetString(read, 0);
        const char* event = Arg_GetString(read, 1);
        for (float frame : record->GetEventFrames(animation, event))
            items.push_back({frame, nullptr});
    }
    // The script gets at least one item: a lone -1 stands for no skeleton as well as for an event
    // with no frames in that animation.
    if (items.empty()) items.push_back({-1.0, nullptr});
    ReturnItems(result, items);
}

// Takes either a skin object, which goes to SetCustomSkin, or the name of one of the skeleton's
// skins.
void F_SkeletonSkinSet(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    RValue_AssignReal(&result, -1.0);
    CSkeletonInstance* record = SelfRecord(self);
    if (record == nullptr) return;
    const DrawArgs read(args, argc, 1);
    // The cast reaches the argument value itself, because its kind has to be known before deciding
    // how to read it.
    const RValue* skin = &static_cast<const RValue*>(read)[0];
    // The order of the tests matters: obj is read only for an object value, and its own kind only
    // when it is not null. A null object or one of another kind falls through and is read as a
    // name.
    if (RValue_Kind(skin) == VALUE_OBJECT && skin->obj != nullptr &&
        skin->obj->m_objectKind == OBJECT_KIND_SKELETON_SKIN) {
        record->SetCustomSkin(static_cast<CSkeletonSkin*>(skin->obj));
        return;
    }
    record->SetSkin(Arg_GetString(read, 0));
    RValue_AssignReal(&result, 1.0);
}

void F_SkeletonSkinGet(RValue& result, CInstance* self, CInstance*, int32_t, RValue*)
{
    CSkeletonInstance* record = SelfRecord(self);
    ReturnText(result, record != nullptr ? record->GetSkinName() : "");
}

// Makes a skin object from a list of names. The whole array is checked and copied before
// CreateSkin is called, so a wrong element stops with an error and no half-built skin is left
// behind.
void F_SkeletonSkinCreate(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    CSkeletonInstance* record = SelfRecord(self);
    if (record == nullptr) return;
    const DrawArgs read(args, argc, 2);
    const char* name = Arg_GetString(read, 0);
    const RValue* list = &static_cast<const RValue*>(read)[1];
    if (RValue_Kind(list) != VALUE_ARRAY || list->arr == nullptr) {
        Error_Show("skeleton_skin_create argument 2 incorrect type (%s) expecting an Array", RValue_KindName(list));
        return;
    }
    std::vector<std::string> names;
    for (int32_t i = 0; i < list->arr->m_length; ++i) {
        const RValue* item = &list->arr->m_pItems[i];
        if (RValue_Kind(item) != VALUE_STRING) {
            Error_Show("skeleton_skin_create argument 2 [array element %d] incorrect type (%s) expecting a String", i,
                       RValue_KindName(item));
            return;
        }
        // A string value without text counts as an empty name. The copies are held by the vector,
        // so they do not depend on the script's array afterwards.
        names.emplace_back(item->str != nullptr ? item->str->m_pText : "");
    }
    CSkeletonSkin* skin = record->CreateSkin(name, names);
    // Whatever the result held is released before the new object is put in its place.
    RValue_Release(&result);
    RValue_InitObject(&result, skin);
}

// The second argument takes three forms: a string names an attachment, the number -1 asks for
// none, and anything else is read as a sprite. A sprite that cannot be found leaves the answer at
// -1.
void F_SkeletonAttachmentSet(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    RValue_AssignReal(&result, -1.0);
    const DrawArgs read(args, argc, 2);
    const char* slot = Arg_GetString(read, 0);
    CSkeletonInstance* record = SelfRecord(self);
    if (record == nullptr) return;
    const RValue* which = &static_cast<const RValue*>(read)[1];
    const uint32_t kind = RValue_Kind(which);
    if (kind == VALUE_STRING) {
        record->SetAttachment(slot, Arg_GetString(read, 1), false);
    } else if ((kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64) && Arg_GetInt64(read, 1) == -1) {
        // Only the plain number kinds are compared with -1, so a sprite reference is not mistaken
        // for it. The null name asks for an empty slot.
        record->SetAttachment(slot, nullptr, false);
    } else {
        const CSprite* sprite = Sprite_Get(Arg_GetRefInRange(read, 1, REFTYPE_SPRITE, Sprite_Count()));
        if (sprite == nullptr) return;
        // A sprite is used as an attachment under its own name and is added only when the slot has
        // none by that name, so repeated calls do not add it again. It starts as frame 0 at its
        // own origin, at scale 1, unrotated and untinted. It has to be added before the call
        // below, which finds it by name.
        if (!record->FindAttachment(slot, sprite->name, false))
            record->AddSpriteAttachment(sprite->name, sprite, 0, static_cast<float>(sprite->xOrigin),
                                        static_cast<float>(sprite->yOrigin), 1.0f, 1.0f, 0.0f, 0xFFFFFFFFu, 1.0f,
                                        false);
        record->SetAttachment(slot, sprite->name, false);
    }
    RValue_AssignReal(&result, 1.0);
}

void F_SkeletonAttachmentGet(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    CSkeletonInstance* record = SelfRecord(self);
    // No skeleton gives an empty string rather than a number, so the script can treat the answer
    // as text in every case.
    if (record == nullptr) {
        ReturnText(result, "");
        return;
    }
    const DrawArgs read(args, argc, 1);
    ReturnText(result, record->GetAttachment(Arg_GetString(read, 0)));
}

void F_SkeletonAttachmentCreate(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    // The two flags are colour and replace. This form reads eight arguments and asks for a new
    // attachment.
    AttachmentCreate(result, self, argc, args, false, false);
}

void F_SkeletonAttachmentCreateColour(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    AttachmentCreate(result, self, argc, args, true, false);
}

void F_SkeletonAttachmentReplace(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    AttachmentCreate(result, self, argc, args, false, true);
}

void F_SkeletonAttachmentReplaceColour(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    // Both flags are set: ten arguments are read, and the record is told to replace.
    AttachmentCreate(result, self, argc, args, true, true);
}

void F_SkeletonAttachmentDestroy(RValue&, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    CSkeletonInstance* record = SelfRecord(self);
    if (record == nullptr) return;
    const DrawArgs read(args, argc, 1);
    const char* name = Arg_GetString(read, 0);
    // An unknown name is not an error for the script; it only leaves a line on the debug console.
    // The result is not touched on any path.
    if (!record->RemoveCustomAttachment(name))
        g_DebugConsole->Output("skeleton_attachment_destroy: Attempted to destroy non-existant attachment '%s'\n",
                               name);
}

void F_SkeletonAttachmentExists(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    CSkeletonInstance* record = SelfRecord(self);
    if (record == nullptr) return;
    const DrawArgs read(args, argc, 1);
    // The null slot means the search is not tied to one slot, unlike the lookup in
    // F_SkeletonAttachmentSet.
    RValue_AssignBool(&result, record->FindAttachment(nullptr, Arg_GetString(read, 0), true));
}

void F_SkeletonSlotColourSet(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    RValue_AssignReal(&result, -1.0);
    CSkeletonInstance* record = SelfRecord(self);
    if (record == nullptr) return;
    const DrawArgs read(args, argc, 3);
    const char* slot = Arg_GetString(read, 0);
    // Colour and alpha are handed over by two separate calls for the same slot. Neither reports
    // back here, so the 1 below says that there was a skeleton, not that the slot exists.
    record->SetSlotColour(slot, static_cast<uint32_t>(Arg_GetInt32(read, 1)));
    record->SetSlotAlpha(slot, Arg_GetFloat(read, 2));
    RValue_AssignReal(&result, 1.0);
}

void F_SkeletonSlotColourGet(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    RValue_AssignReal(&result, -1.0);
    CSkeletonInstance* record = SelfRecord(self);
    if (record == nullptr) return;
    const DrawArgs read(args, argc, 1);
    RValue_AssignReal(&result, static_cast<double>(record->GetSlotColour(Arg_GetString(read, 0))));
}

void F_SkeletonSlotAlphaGet(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    RValue_AssignReal(&result, -1.0);
    CSkeletonInstance* record = SelfRecord(self);
    if (record == nullptr) return;
    const DrawArgs read(args, argc, 1);
    RValue_AssignReal(&result, record->GetSlotAlpha(Arg_GetString(read, 0)));
}

void F_SkeletonSlotDataInstance(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    RValue_AssignReal(&result, -1.0);
    CSkeletonInstance* record = SelfRecord(self);
    if (record == nullptr) return;
    const DrawArgs read(args, argc, 1);
    const int32_t list = Arg_GetInt32(read, 0);
    // The list is checked before its id is passed on, so an id without a list leaves the answer at
    // -1 and the skeleton is not asked.
    if (DsList_Get(list) == nullptr) return;
    record->ListSlotData(list);
    RValue_AssignReal(&result, 1.0);
}

// The slots found under the point go into the script's own list; the returned value is set to no
// items at the start and stays so. The search starts from the instance's sprite and not from its
// skeleton record.
void F_SkeletonFindSlot(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    ReturnItems(result, {});
    const DrawArgs read(args, argc, 3);
    const float x = Arg_GetFloat(read, 0), y = Arg_GetFloat(read, 1);
    const int32_t list = Arg_GetInt32(read, 2);
    if (DsList_Get(list) == nullptr) return;
    Builtin_RequireInstance(self);
    // The instance is tested again after the requirement above, because its sprite index may be
    // read only from a real instance object.
    if (self == nullptr || self->m_objectKind != OBJECT_KIND_INSTANCE) return;
    if (const CSprite* sprite = Sprite_Get(self->i_spriteindex)) Sprite_FindSkeletonSlots(sprite, self, x, y, list);
}

namespace {

using BoneCall = bool (*)(CSkeletonInstance& record, CInstance* self, const char* bone, int32_t map);

// Shared frame of the four bone built-ins, which differ only in the call they pass. The answer is
// -1 without a skeleton, 0 when the call returned false and 1 when it returned true. BoneCall is a
// plain function pointer, so the lambdas given here cannot capture anything; the instance is
// passed along for those that need it.
void BoneBuiltin(RValue& result, CInstance* self, int32_t argc, RValue* args, BoneCall call)
{
    RValue_AssignReal(&result, -1.0);
    CSkeletonInstance* record = SelfRecord(self);
    if (record == nullptr) return;
    const DrawArgs read(args, argc, 2);
    const char* bone = Arg_GetString(read, 0);
    RValue_AssignReal(&result, call(*record, self, bone, Arg_GetInt32(read, 1)) ? 1.0 : 0.0);
}

}  // namespace

void F_SkeletonBoneDataGet(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    BoneBuiltin(result, self, argc, args,
                [](CSkeletonInstance& r, CInstance*, const char* bone, int32_t map) { return r.GetBoneData(bone, map); });
}

void F_SkeletonBoneDataSet(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    BoneBuiltin(result, self, argc, args,
                [](CSkeletonInstance& r, CInstance*, const char* bone, int32_t map) { return r.SetBoneData(bone, map); });
}

void F_SkeletonBoneStateGet(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    BoneBuiltin(result, self, argc, args, [](CSkeletonInstance& r, CInstance* i, const char* bone, int32_t map) {
        // The state calls also need the instance's image angle, which the data calls above do
        // without.
        return r.GetBoneState(i->i_imageangle, bone, map);
    });
}

void F_SkeletonBoneStateSet(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    BoneBuiltin(result, self, argc, args, [](CSkeletonInstance& r, CInstance* i, const char* bone, int32_t map) {
        return r.SetBoneState(i->i_imageangle, bone, map);
    });
}

void F_SkeletonGetMinMax(RValue& result, CInstance* self, CInstance*, int32_t, RValue*)
{
    CSkeletonInstance* record = SelfRecord(self);
    float box[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // The box is zeroed again on failure, so values that a failed call had already written do not
    // reach the script. Four numbers come back in every case.
    if (record == nullptr || !record->GetMinMax(box)) box[0] = box[1] = box[2] = box[3] = 0.0f;
    ReturnItems(result, {{box[0], nullptr}, {box[1], nullptr}, {box[2], nullptr}, {box[3], nullptr}});
}

void F_SkeletonGetNumBounds(RValue& result, CInstance* self, CInstance*, int32_t, RValue*)
{
    RValue_AssignReal(&result, 0.0);
    CSkeletonInstance* record = SelfRecord(self);
    if (record != nullptr) RValue_AssignReal(&result, record->GetNumBounds());
}

void F_SkeletonGetBounds(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    CSkeletonInstance* record = SelfRecord(self);
    std::string name;
    int32_t count = 0;
    std::vector<float> vertices;
    const DrawArgs read(args, argc, 1);
    const int32_t index = Arg_GetInt32(read, 0);
    // A failed lookup answers with a count of 0 and an empty name, the same first two items as a
    // success, so a script can read those without checking first.
    if (record == nullptr || !record->GetBounds(index, &name, &count, &vertices)) {
        ReturnItems(result, {{0.0, nullptr}, {0.0, ""}});
        return;
    }
    // The item only points at the name's characters, so name has to stay alive and unchanged until
    // ReturnItems has run.
    std::vector<Item> items{{static_cast<double>(count), nullptr}, {0.0, name.c_str()}};
    // Each vertex is two numbers, x and y, so the loop needs at least twice the count in vertices.
    // A box of 4 vertices adds 8 numbers, and the script gets 10 items in all.
    for (int32_t i = 0; i < count * 2; ++i) items.push_back({vertices[static_cast<size_t>(i)], nullptr});
    ReturnItems(result, items);
}

void F_SkeletonCollisionDrawSet(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    RValue_AssignReal(&result, -1.0);
    CSkeletonInstance* record = SelfRecord(self);
    if (record == nullptr) return;
    const DrawArgs read(args, argc, 1);
    // Nothing is drawn here; the choice is kept on the record as 1 or 0, so it holds until the
    // next call changes it.
    record->drawCollision = Arg_GetBool(read, 0) ? 1 : 0;
    RValue_AssignReal(&result, 1.0);
}
