// Applying a skeleton's constraints to its posed bones (the data is in
// skeleton_constraint_data.h).
#pragma once

class SkelSkeleton;
struct SkelConstraintData;

// Moves the world transforms of the constraint's bones; their descendants
// are left for the caller to follow them.
void SkelConstraint_Apply(SkelSkeleton& skeleton, const SkelConstraintData& constraint);

// An angle in radians brought into [-pi, pi).
float SkelConstraint_WrapRadians(float angle);
