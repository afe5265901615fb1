// The path constraint: bones laid along the path attachment a slot shows.
#pragma once

class SkelSkeleton;
struct SkelPathConstraintData;

// Nothing while the target slot shows no path attachment.
void SkelPathConstraint_Apply(SkelSkeleton& skeleton, const SkelPathConstraintData& constraint);
