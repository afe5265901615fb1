// The skeleton built-ins: animations, skins, attachments, slots, bones and
// bounds of the calling instance's skeleton; the lists of a skeleton
// sprite's names; and the four ways of drawing a skeleton.
#pragma once

#include <cstdint>

class CInstance;
struct RValue;

using SkeletonBuiltin = void(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
SkeletonBuiltin F_SkeletonAnimationSet, F_SkeletonAnimationSetExt, F_SkeletonAnimationGet, F_SkeletonAnimationClear,
    F_SkeletonAnimationMix, F_SkeletonAnimationGetFrame, F_SkeletonAnimationSetFrame,
    F_SkeletonAnimationGetPosition, F_SkeletonAnimationSetPosition, F_SkeletonAnimationIsLooping,
    F_SkeletonAnimationIsFinished, F_SkeletonAnimationGetDuration, F_SkeletonAnimationGetFrames,
    F_SkeletonAnimationGetEventFrames, F_SkeletonSkinSet, F_SkeletonSkinGet, F_SkeletonSkinCreate,
    F_SkeletonAttachmentSet, F_SkeletonAttachmentGet, F_SkeletonAttachmentCreate, F_SkeletonAttachmentCreateColour,
    F_SkeletonAttachmentReplace, F_SkeletonAttachmentReplaceColour, F_SkeletonAttachmentDestroy,
    F_SkeletonAttachmentExists, F_SkeletonSlotColourSet, F_SkeletonSlotColourGet, F_SkeletonSlotAlphaGet,
    F_SkeletonSlotDataInstance, F_SkeletonFindSlot, F_SkeletonBoneDataGet, F_SkeletonBoneDataSet,
    F_SkeletonBoneStateGet, F_SkeletonBoneStateSet, F_SkeletonGetMinMax, F_SkeletonGetNumBounds, F_SkeletonGetBounds,
    F_SkeletonCollisionDrawSet, F_SkeletonAnimationList, F_SkeletonSkinList, F_SkeletonBoneList, F_SkeletonSlotList,
    F_SkeletonSlotData, F_DrawSkeleton, F_DrawSkeletonTime, F_DrawSkeletonCollision, F_DrawSkeletonInstance;
