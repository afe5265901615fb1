// The size of a skeleton sprite: the box of its posed region corners and
// mesh vertices.
#include <cmath>
#include <vector>

#include "runner/assets/skeleton_sprite.h"
#include "runner/assets/sprite.h"
#include "runner/core/value/conversions.h"
#include "runner/skeleton/skeleton.h"

// Turns a skeleton's pose into a sprite's width and height. Adopting a skeleton builds a temporary
// one from its data and measures the box of its attachments; when there is none, skins are put on
// in turn until one gives a box. World transforms are updated before each measurement, since the
// vertices are computed from the bones.
bool Skeleton_GetPoseBounds(const SkelSkeleton& skeleton, float out[4])
{
    // The box starts inverted so that the first vertex sets all four sides; without vertices it is
    // returned that way, with false.
    float minX = 2147483648.0f, minY = 2147483648.0f, maxX = -2147483648.0f, maxY = -2147483648.0f;
    bool any = false;
    std::vector<float> world;
    for (const auto& slot : skeleton.slots) {
        const SkelAttachment* attachment = slot->GetAttachment();
        if (attachment == nullptr) continue;
        if (attachment->kind == SKEL_ATTACHMENT_REGION) {
            world.resize(8);
            static_cast<const SkelRegionAttachment*>(attachment)->ComputeWorldVertices(slot->bone, world.data(), 0, 2);
        } else if (attachment->kind == SKEL_ATTACHMENT_MESH) {
            const auto* mesh = static_cast<const SkelMeshAttachment*>(attachment);
            world.resize(static_cast<size_t>(mesh->worldVerticesLength));
            mesh->ComputeWorldVertices(*slot, 0, mesh->worldVerticesLength, world.data(), 0, 2);
        } else {
            continue;
        }
        for (size_t i = 0; i + 1 < world.size(); i += 2) {
            any = true;
            // The running box is kept to whole numbers, point by point.
            minX = std::trunc(std::fmin(minX, world[i]));
            // Truncation goes toward zero: x values -3.7 and 10.9 give -3 and 10, so vertices can
            // lie slightly outside the box.
            minY = std::trunc(std::fmin(minY, world[i + 1]));
            maxX = std::trunc(std::fmax(maxX, world[i]));
            maxY = std::trunc(std::fmax(maxY, world[i + 1]));
        }
    }
    out[0] = minX;
    out[1] = minY;
    out[2] = maxX;
    out[3] = maxY;
    return any;
}

bool CSprite::ComputeSkeletonSize(SkelSkeleton& skeleton, int32_t* outWidth, int32_t* outHeight)
{
    float box[4];
    skeleton.UpdateWorldTransform();
    bool found = Skeleton_GetPoseBounds(skeleton, box);
    // The last skin tried stays set on the caller's skeleton.
    for (size_t i = 0; !found && i < skeleton.data.skins.size(); ++i) {
        skeleton.SetSkin(skeleton.data.skins[i].get());
        skeleton.UpdateWorldTransform();
        found = Skeleton_GetPoseBounds(skeleton, box);
    }
    // For edges -3 and 10, 13.5 is cut to 13.
    if (!found) return false;
    *outWidth = Real_TruncateToInt32(box[2] - box[0] + 0.5f);
    *outHeight = Real_TruncateToInt32(box[3] - box[1] + 0.5f);
    return true;
}

void CSprite::AdoptSkeleton(CSkeletonSprite* data)
{
    // Adopting the skeleton already held must not free it.
    if (skeleton != data) delete skeleton;
    skeleton = data;
    frameCount = 0x7fffffff;
    kind = SPRITE_KIND_SKELETON;
    // A null or invalid skeleton leaves the previous width and height in place.
    if (data == nullptr || !data->IsValid()) return;
    SkelSkeleton pose(*data->data);
    ComputeSkeletonSize(pose, &width, &height);
}
