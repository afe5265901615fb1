// The constraints of the skeleton JSON: "ik", "transform" and "path" lists.
// Each names the bones it moves and its target; every name must be defined
// and each list's items must be objects, or the read fails.
#include <algorithm>
#include <cstring>
#include <memory>

#include "runner/skeleton/skeleton_data.h"
#include "runner/skeleton/skeleton_json_support.h"

namespace {

// Name, order and bones, common to every kind; false after an error.
bool ConstraintCommon(json_object* item, const char* list, SkelConstraintData& constraint, const SkelSkeletonData& data,
                      SkelJsonContext& context)
{
    // The name is read first because the later error messages quote it.
    const char* name = SkelJson_String(item, "name");
    if (name == nullptr) return context.Fail(std::string("A constraint of \"") + list + "\" has no name");
    constraint.name = name;
    constraint.order = SkelJson_Int(item, "order", 0);
    json_object* bones = SkelJson_Member(item, "bones");
    // Every constraint that passes has at least one bone, which lets ReadIk test only for too
    // many.
    if (bones == nullptr || !json_object_is_type(bones, json_type_array) || json_object_array_length(bones) == 0)
        return context.Fail("Constraint " + constraint.name + " names no bones");
    for (size_t i = 0; i < json_object_array_length(bones); ++i) {
        json_object* bone = json_object_array_get_idx(bones, i);
        // The type test comes first so that FindBone is given text only from real strings; a
        // number or null in the list counts as a bone not found.
        SkelBoneData* found =
            json_object_is_type(bone, json_type_string) ? data.FindBone(json_object_get_string(bone)) : nullptr;
        if (found == nullptr) return context.Fail("Constraint bone not found in " + constraint.name);
        // The bones keep the order of the list. ReadIk depends on this, as it takes the first as
        // the parent and the second as the child.
        constraint.bones.push_back(found);
    }
    return true;
}

// Null covers both a missing "target" and an unknown bone, with the error already recorded, so
// callers only need to return false. The constraint must have its name by now, which means
// ConstraintCommon has to run first.
SkelBoneData* ConstraintTargetBone(json_object* item, const SkelConstraintData& constraint,
                                   const SkelSkeletonData& data, SkelJsonContext& context)
{
    const char* target = SkelJson_String(item, "target");
    SkelBoneData* found = target != nullptr ? data.FindBone(target) : nullptr;
    if (found == nullptr) context.Fail("Target bone not found for constraint " + constraint.name);
    return found;
}

// The index of `text` among `names`; -1 when it is not one of them.
template <size_t N>
int32_t ConstraintMode(const char* text, const char* const (&names)[N])
{
    // The text must not be null. The position found is cast straight to an enum by ReadPath, so
    // each table has to list its names in the order of the enum's values.
    for (size_t i = 0; i < N; ++i)
        if (std::strcmp(text, names[i]) == 0) return static_cast<int32_t>(i);
    return -1;
}

// Builds the constraint on its own and moves it into data only when every check has passed, so a
// refused one leaves nothing behind there. ReadTransform and ReadPath work the same way.
bool ReadIk(json_object* item, SkelSkeletonData& data, SkelJsonContext& context)
{
    auto ik = std::make_unique<SkelIkConstraintData>();
    if (!ConstraintCommon(item, "ik", *ik, data, context)) return false;
    if (ik->bones.size() > 2) return context.Fail("An IK constraint moves one or two bones: " + ik->name);
    // A direct child is required: a grandchild fails as well, and so do the right two bones listed
    // in the wrong order.
    if (ik->bones.size() == 2 && ik->bones[1]->parent != ik->bones[0])
        return context.Fail("The second bone of IK constraint " + ik->name + " must be the first one's child");
    ik->target = ConstraintTargetBone(item, *ik, data, context);
    if (ik->target == nullptr) return false;
    // Without these members the constraint acts at full mix, bends the positive way and neither
    // compresses nor stretches.
    ik->mix = SkelJson_Float(item, "mix", 1.0f);
    ik->bendPositive = SkelJson_Bool(item, "bendPositive", true);
    ik->compress = SkelJson_Bool(item, "compress", false);
    ik->stretch = SkelJson_Bool(item, "stretch", false);
    ik->uniform = SkelJson_Bool(item, "uniform", false);
    data.constraints.push_back(std::move(ik));
    return true;
}

bool ReadTransform(json_object* item, SkelSkeletonData& data, SkelJsonContext& context)
{
    auto transform = std::make_unique<SkelTransformConstraintData>();
    if (!ConstraintCommon(item, "transform", *transform, data, context)) return false;
    transform->target = ConstraintTargetBone(item, *transform, data, context);
    if (transform->target == nullptr) return false;
    // Only the bones' world values are taken; the parent-space forms are refused, not guessed at.
    if (SkelJson_Bool(item, "local", false) || SkelJson_Bool(item, "relative", false))
        return context.Fail("Local and relative transform constraints are not supported: " + transform->name);
    // All offsets fall back to 0, those for scale included, whereas the mixes below fall back to
    // 1. An item that gives only a name, bones and a target therefore has full mixes and no
    // offsets.
    transform->offsetRotation = SkelJson_Float(item, "rotation", 0.0f);
    transform->offsetX = SkelJson_Float(item, "x", 0.0f);
    transform->offsetY = SkelJson_Float(item, "y", 0.0f);
    transform->offsetScaleX = SkelJson_Float(item, "scaleX", 0.0f);
    transform->offsetScaleY = SkelJson_Float(item, "scaleY", 0.0f);
    transform->offsetShearY = SkelJson_Float(item, "shearY", 0.0f);
    transform->rotateMix = SkelJson_Float(item, "rotateMix", 1.0f);
    transform->translateMix = SkelJson_Float(item, "translateMix", 1.0f);
    transform->scaleMix = SkelJson_Float(item, "scaleMix", 1.0f);
    transform->shearMix = SkelJson_Float(item, "shearMix", 1.0f);
    data.constraints.push_back(std::move(transform));
    return true;
}

bool ReadPath(json_object* item, SkelSkeletonData& data, SkelJsonContext& context)
{
    auto path = std::make_unique<SkelPathConstraintData>();
    if (!ConstraintCommon(item, "path", *path, data, context)) return false;
    const char* target = SkelJson_String(item, "target");
    // A path constraint targets a slot, not a bone, so it can't use ConstraintTargetBone and does
    // its own lookup.
    path->target = target != nullptr ? data.FindSlot(target) : nullptr;
    if (path->target == nullptr) return context.Fail("Target slot not found for constraint " + path->name);
    static const char* const kPositions[] = {"fixed", "percent"};
    static const char* const kSpacings[] = {"length", "fixed", "percent"};
    static const char* const kRotations[] = {"tangent", "chain", "chainScale"};
    const char* position = SkelJson_String(item, "positionMode");
    const char* spacing = SkelJson_String(item, "spacingMode");
    const char* rotate = SkelJson_String(item, "rotateMode");
    // A missing mode, or one that is not a string, takes the default: "percent" for position,
    // "length" for spacing and "tangent" for rotation. The same word may have a different index in
    // each table: "percent" is 1 for position but 2 for spacing.
    const int32_t positionMode = position != nullptr ? ConstraintMode(position, kPositions) : 1;
    const int32_t spacingMode = spacing != nullptr ? ConstraintMode(spacing, kSpacings) : 0;
    const int32_t rotateMode = rotate != nullptr ? ConstraintMode(rotate, kRotations) : 0;
    // An unknown word gives -1 and must be caught before the casts below, which would accept any
    // number.
    if (positionMode < 0 || spacingMode < 0 || rotateMode < 0)
        return context.Fail("Unknown mode in path constraint " + path->name);
    path->positionMode = static_cast<SkelPathPositionMode>(positionMode);
    path->spacingMode = static_cast<SkelPathSpacingMode>(spacingMode);
    path->rotateMode = static_cast<SkelPathRotateMode>(rotateMode);
    path->offsetRotation = SkelJson_Float(item, "rotation", 0.0f);
    path->position = SkelJson_Float(item, "position", 0.0f);
    path->spacing = SkelJson_Float(item, "spacing", 0.0f);
    path->rotateMix = SkelJson_Float(item, "rotateMix", 1.0f);
    path->translateMix = SkelJson_Float(item, "translateMix", 1.0f);
    data.constraints.push_back(std::move(path));
    return true;
}

}  // namespace

// Reads the three lists through one table of keys and readers, so a further kind needs only a
// reader and a row. Bones and slots must already be in data. A missing list is skipped, but a bad
// item fails the whole read.
bool SkelJson_ReadConstraints(json_object* root, SkelSkeletonData& data, SkelJsonContext& context)
{
    const struct {
        const char* key;
        bool (*read)(json_object*, SkelSkeletonData&, SkelJsonContext&);
    } lists[] = {{"ik", ReadIk}, {"transform", ReadTransform}, {"path", ReadPath}};
    for (const auto& list : lists) {
        json_object* items = SkelJson_Member(root, list.key);
        if (items == nullptr) continue;
        if (!json_object_is_type(items, json_type_array))
            return context.Fail(std::string("\"") + list.key + "\" is not a list");
        for (size_t i = 0; i < json_object_array_length(items); ++i) {
            json_object* item = json_object_array_get_idx(items, i);
            if (!json_object_is_type(item, json_type_object))
                return context.Fail(std::string("An item of \"") + list.key + "\" is not an object");
            if (!list.read(item, data, context)) return false;
        }
    }
    // The sort has to be stable so that constraints of equal order stay as they were read: ik,
    // then transform, then path, each in list order. With ik at 1, transform at 0 and path at 1,
    // the result is transform, ik, path. A missing "order" counts as 0.
    std::stable_sort(data.constraints.begin(), data.constraints.end(),
                     [](const auto& a, const auto& b) { return a->order < b->order; });
    return true;
}
