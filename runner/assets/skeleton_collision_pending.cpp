// Replaced by the later work on skeleton animation: until then no sprite
// carries skeleton data, so no skeleton instance is ever made; should one be
// asked anyway, it gives no box, never needs a new box and touches nothing.
#include "runner/assets/skeleton_instance.h"

CSkeletonInstance* Skeleton_CreateInstance(const CSprite* /*sprite*/) { return nullptr; }

bool CSkeletonInstance::IsForSkeletonOf(const CSprite* /*sprite*/) const { return false; }

float CSkeletonInstance::GetTrackFrame(const CSprite* /*sprite*/, int32_t /*track*/) const { return 0.0f; }

bool CSkeletonInstance::ComputeBBox(float* /*box*/, const SpritePlacement& /*at*/) { return false; }

bool CSkeletonInstance::UpdatePose(const SpritePlacement& /*at*/, const CSprite* /*sprite*/) { return false; }

bool CSkeletonInstance::CollisionPoint(const SpritePlacement& /*at*/, float /*px*/, float /*py*/) { return false; }

bool CSkeletonInstance::CollisionRect(const SpritePlacement& /*at*/, float /*x1*/, float /*y1*/, float /*x2*/,
                                      float /*y2*/)
{
    return false;
}

bool CSkeletonInstance::CollisionEllipse(const SpritePlacement& /*at*/, float /*x1*/, float /*y1*/, float /*x2*/,
                                         float /*y2*/)
{
    return false;
}

bool CSkeletonInstance::CollisionLine(const SpritePlacement& /*at*/, float /*x1*/, float /*y1*/, float /*x2*/,
                                      float /*y2*/)
{
    return false;
}

bool CSkeletonInstance::CollisionSkeleton(const SpritePlacement& /*at*/, CSkeletonInstance* /*other*/,
                                          const SpritePlacement& /*otherAt*/)
{
    return false;
}

bool CSkeletonInstance::CollisionSprite(const SpritePlacement& /*at*/, const CSprite* /*sprite*/,
                                        const SpritePlacement& /*spriteAt*/)
{
    return false;
}
