// The constraints of a skeleton's data: inverse kinematics, transform and
// path constraints. Each moves its bones' world transforms after the bones
// are posed, in the order of `order` (ties: IK, then transform, then path,
// each in file order); a constraint sees what the ones before it did.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SkelBoneData;
struct SkelSlotData;

enum SkelConstraintKind : int32_t {
    SKEL_CONSTRAINT_IK = 0,
    SKEL_CONSTRAINT_TRANSFORM = 1,
    SKEL_CONSTRAINT_PATH = 2,
};

struct SkelConstraintData {
    explicit SkelConstraintData(SkelConstraintKind kind) : kind(kind) {}
    virtual ~SkelConstraintData() = default;
    const SkelConstraintKind kind;
    std::string name;
    int32_t order = 0;
    std::vector<SkelBoneData*> bones;  // the bones it moves
};

// One bone turns its x axis to the target (and may stretch or squash to
// reach it); two bones, a parent and its child, bend at the child like an
// arm so that the child's end, at its length along its x axis, reaches the
// target (or points at it when out of reach).
struct SkelIkConstraintData : SkelConstraintData {
    SkelIkConstraintData() : SkelConstraintData(SKEL_CONSTRAINT_IK) {}
    SkelBoneData* target = nullptr;
    float mix = 1.0f;
    bool bendPositive = true;  // the child turns counter-clockwise from its parent (y up)
    bool compress = false;     // one bone: squashed to a target nearer than its length
    bool stretch = false;      // stretched to a target farther than it reaches
    bool uniform = false;      // one bone: its y scaled as its x
};

// The bones take the target bone's world rotation, position, scale and
// shear, offset by the constraint's own, each by its mix.
struct SkelTransformConstraintData : SkelConstraintData {
    SkelTransformConstraintData() : SkelConstraintData(SKEL_CONSTRAINT_TRANSFORM) {}
    SkelBoneData* target = nullptr;
    float offsetRotation = 0.0f, offsetX = 0.0f, offsetY = 0.0f, offsetScaleX = 0.0f, offsetScaleY = 0.0f,
          offsetShearY = 0.0f;
    float rotateMix = 1.0f, translateMix = 1.0f, scaleMix = 1.0f, shearMix = 1.0f;
};

enum SkelPathPositionMode : int32_t { SKEL_PATH_POSITION_FIXED = 0, SKEL_PATH_POSITION_PERCENT = 1 };
enum SkelPathSpacingMode : int32_t {
    SKEL_PATH_SPACING_LENGTH = 0,
    SKEL_PATH_SPACING_FIXED = 1,
    SKEL_PATH_SPACING_PERCENT = 2,
};
enum SkelPathRotateMode : int32_t {
    SKEL_PATH_ROTATE_TANGENT = 0,
    SKEL_PATH_ROTATE_CHAIN = 1,
    SKEL_PATH_ROTATE_CHAIN_SCALE = 2,
};

// The bones are laid one after another along the path attachment the target
// slot shows, from `position` on, `spacing` apart.
struct SkelPathConstraintData : SkelConstraintData {
    SkelPathConstraintData() : SkelConstraintData(SKEL_CONSTRAINT_PATH) {}
    SkelSlotData* target = nullptr;
    SkelPathPositionMode positionMode = SKEL_PATH_POSITION_PERCENT;
    SkelPathSpacingMode spacingMode = SKEL_PATH_SPACING_LENGTH;
    SkelPathRotateMode rotateMode = SKEL_PATH_ROTATE_TANGENT;
    float offsetRotation = 0.0f;
    float position = 0.0f;
    float spacing = 0.0f;
    float rotateMix = 1.0f, translateMix = 1.0f;
};
