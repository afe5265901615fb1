// Inverse kinematics and transform constraints, and the dispatch to the path
// constraint (skeleton_constraint_path.cpp). Angles given to the world
// matrices are counter-clockwise in world space; a turn of the world matrix
// becomes a turn of the local rotation the other way round where the parent
// space is mirrored (y pointing down, for one).
#include "runner/skeleton/skeleton_constraints.h"

#include <cmath>

#include "runner/skeleton/skeleton.h"
#include "runner/skeleton/skeleton_constraint_path.h"
#include "runner/skeleton/skeleton_data.h"

float SkelConstraint_WrapRadians(float angle)
{
    constexpr float kPi = 3.14159265358979323846f;
    angle = std::fmod(angle + kPi, 2.0f * kPi);
    return angle < 0.0f ? angle + kPi : angle - kPi;
}

namespace {

float WrapDegrees(float angle) { return SkelConstraint_WrapRadians(angle * kSkelDegRad) * kSkelRadDeg; }

SkelBone& BoneOf(SkelSkeleton& skeleton, const SkelBoneData* data)
{
    return *skeleton.bones[static_cast<size_t>(data->index)];
}

// -1 when the bone's parent space is mirrored against the world.
float ParentMirror(const SkelBone& bone)
{
    float ma, mb, mc, md;
    bone.ParentBasis(&ma, &mb, &mc, &md);
    return ma * md - mb * mc < 0.0f ? -1.0f : 1.0f;
}

// The bone's x axis turned toward the target by the mix, stretched or
// squashed as the constraint allows.
void IkOneBone(SkelBone& bone, float targetX, float targetY, const SkelIkConstraintData& ik)
{
    float ma, mb, mc, md;
    bone.ParentBasis(&ma, &mb, &mc, &md);
    const float det = ma * md - mb * mc;
    if (std::fabs(det) < 1e-9f) return;
    // The target in the parent's space, from the bone's origin.
    const float wx = targetX - bone.worldX, wy = targetY - bone.worldY;
    const float dx = (wx * md - wy * mb) / det, dy = (wy * ma - wx * mc) / det;
    float aim = std::atan2(dy, dx) * kSkelRadDeg - bone.shearX;
    if (bone.scaleX < 0.0f) aim += 180.0f;
    const float rotation = bone.rotation + WrapDegrees(aim - bone.rotation) * ik.mix;
    float scaleX = bone.scaleX, scaleY = bone.scaleY;
    const float length = bone.data.length * std::fabs(bone.scaleX);
    if ((ik.compress || ik.stretch) && length > 1e-4f) {
        const float distance = std::sqrt(dx * dx + dy * dy);
        if ((ik.compress && distance < length) || (ik.stretch && distance > length)) {
            const float s = (distance / length - 1.0f) * ik.mix + 1.0f;
            scaleX *= s;
            if (ik.uniform) scaleY *= s;
        }
    }
    bone.UpdateWorldTransformWith(bone.x, bone.y, rotation, scaleX, scaleY, bone.shearX, bone.shearY);
}

// The parent turns so that the child's origin lands where the two lengths
// meet the target (the elbow on the side the bend asks for), then the child
// turns to the target; each by the mix. Out of reach, both point at it.
void IkTwoBones(SkelSkeleton& skeleton, SkelBone& parent, SkelBone& child, float targetX, float targetY,
                const SkelIkConstraintData& ik)
{
    const float upperX = child.worldX - parent.worldX, upperY = child.worldY - parent.worldY;
    const float upper = std::sqrt(upperX * upperX + upperY * upperY);
    const float lower = child.data.length * std::sqrt(child.a * child.a + child.c * child.c);
    const float dx = targetX - parent.worldX, dy = targetY - parent.worldY;
    const float distance = std::sqrt(dx * dx + dy * dy);
    if (upper > 1e-4f && distance > 1e-4f) {
        float cosine = (upper * upper + distance * distance - lower * lower) / (2.0f * upper * distance);
        cosine = cosine < -1.0f ? -1.0f : cosine > 1.0f ? 1.0f : cosine;
        // A positive bend turns the child counter-clockwise in the skeleton's
        // own space, which the world may show mirrored.
        const float flip = skeleton.scaleX * (g_SkelYDown ? -skeleton.scaleY : skeleton.scaleY) < 0.0f ? -1.0f : 1.0f;
        const float bend = (ik.bendPositive ? 1.0f : -1.0f) * flip;
        const float elbow = std::atan2(dy, dx) - bend * std::acos(cosine);
        const float turn =
            SkelConstraint_WrapRadians(elbow - std::atan2(upperY, upperX)) * kSkelRadDeg * ParentMirror(parent);
        parent.UpdateWorldTransformWith(parent.x, parent.y, parent.rotation + WrapDegrees(turn) * ik.mix, parent.scaleX,
                                        parent.scaleY, parent.shearX, parent.shearY);
        child.UpdateWorldTransform();
    }
    const float aim = std::atan2(targetY - child.worldY, targetX - child.worldX);
    const float turn =
        SkelConstraint_WrapRadians(aim - std::atan2(child.c, child.a)) * kSkelRadDeg * ParentMirror(child);
    child.UpdateWorldTransformWith(child.x, child.y, child.rotation + WrapDegrees(turn) * ik.mix, child.scaleX,
                                   child.scaleY, child.shearX, child.shearY);
}

void ApplyIk(SkelSkeleton& skeleton, const SkelIkConstraintData& ik)
{
    const SkelBone& target = BoneOf(skeleton, ik.target);
    if (ik.mix == 0.0f) return;
    if (ik.bones.size() == 1)
        IkOneBone(BoneOf(skeleton, ik.bones[0]), target.worldX, target.worldY, ik);
    else
        IkTwoBones(skeleton, BoneOf(skeleton, ik.bones[0]), BoneOf(skeleton, ik.bones[1]), target.worldX, target.worldY,
                   ik);
}

// The world matrix's columns turned by `radians`.
void TurnWorld(SkelBone& bone, float radians)
{
    const float cosine = std::cos(radians), sine = std::sin(radians);
    const float a = bone.a, b = bone.b, c = bone.c, d = bone.d;
    bone.a = cosine * a - sine * c;
    bone.c = sine * a + cosine * c;
    bone.b = cosine * b - sine * d;
    bone.d = sine * b + cosine * d;
}

void ApplyTransform(SkelSkeleton& skeleton, const SkelTransformConstraintData& constraint)
{
    const SkelBone& target = BoneOf(skeleton, constraint.target);
    const float mirrored = target.a * target.d - target.b * target.c < 0.0f ? -1.0f : 1.0f;
    const float targetScaleX = std::sqrt(target.a * target.a + target.c * target.c);
    const float targetScaleY = std::sqrt(target.b * target.b + target.d * target.d);
    const float targetShear = std::atan2(target.d, target.b) - std::atan2(target.c, target.a);
    float placeX, placeY;
    target.LocalToWorld(constraint.offsetX, constraint.offsetY, &placeX, &placeY);
    for (const SkelBoneData* data : constraint.bones) {
        SkelBone& bone = BoneOf(skeleton, data);
        if (constraint.rotateMix != 0.0f) {
            const float turn = std::atan2(target.c, target.a) - std::atan2(bone.c, bone.a) +
                               constraint.offsetRotation * kSkelDegRad * mirrored;
            TurnWorld(bone, SkelConstraint_WrapRadians(turn) * constraint.rotateMix);
        }
        if (constraint.translateMix != 0.0f) {
            bone.worldX += (placeX - bone.worldX) * constraint.translateMix;
            bone.worldY += (placeY - bone.worldY) * constraint.translateMix;
        }
        if (constraint.scaleMix != 0.0f) {
            const float scaleX = std::sqrt(bone.a * bone.a + bone.c * bone.c);
            const float scaleY = std::sqrt(bone.b * bone.b + bone.d * bone.d);
            if (scaleX > 1e-5f) {
                const float factor =
                    (scaleX + (targetScaleX + constraint.offsetScaleX - scaleX) * constraint.scaleMix) / scaleX;
                bone.a *= factor;
                bone.c *= factor;
            }
            if (scaleY > 1e-5f) {
                const float factor =
                    (scaleY + (targetScaleY + constraint.offsetScaleY - scaleY) * constraint.scaleMix) / scaleY;
                bone.b *= factor;
                bone.d *= factor;
            }
        }
        if (constraint.shearMix != 0.0f) {
            const float axisX = std::atan2(bone.c, bone.a), axisY = std::atan2(bone.d, bone.b);
            const float turn =
                SkelConstraint_WrapRadians(targetShear + constraint.offsetShearY * kSkelDegRad - (axisY - axisX));
            const float angle = axisY + turn * constraint.shearMix;
            const float length = std::sqrt(bone.b * bone.b + bone.d * bone.d);
            bone.b = std::cos(angle) * length;
            bone.d = std::sin(angle) * length;
        }
    }
}

}  // namespace

void SkelConstraint_Apply(SkelSkeleton& skeleton, const SkelConstraintData& constraint)
{
    switch (constraint.kind) {
    case SKEL_CONSTRAINT_IK: ApplyIk(skeleton, static_cast<const SkelIkConstraintData&>(constraint)); break;
    case SKEL_CONSTRAINT_TRANSFORM:
        ApplyTransform(skeleton, static_cast<const SkelTransformConstraintData&>(constraint));
        break;
    case SKEL_CONSTRAINT_PATH:
        SkelPathConstraint_Apply(skeleton, static_cast<const SkelPathConstraintData&>(constraint));
        break;
    }
}
