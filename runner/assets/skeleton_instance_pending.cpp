// Replaced by the later work on skeleton animation: until then no instance ever
// holds a skeleton instance, so there is nothing to free or copy.
#include "runner/assets/skeleton_instance.h"

void Skeleton_FreeInstance(CSkeletonInstance* /*skeleton*/) {}

CSkeletonInstance* Skeleton_CopyInstance(const CSkeletonInstance* /*skeleton*/) { return nullptr; }
