// Attachment geometry: region corners, vertex attachments in world space,
// mesh UVs, linked meshes and the atlas attachment loader.
#include "runner/skeleton/skeleton_attachment.h"

#include <cmath>

#include "runner/skeleton/skeleton.h"
#include "runner/skeleton/skeleton_atlas.h"

// Builds the quad in steps: scale and centre it, trim it to the packed rectangle, turn it by
// rotation, then move it by x and y. ComputeWorldVertices reads the stored corners, so a changed
// field has no effect until this has run again.
void SkelRegionAttachment::UpdateOffset()
{
    // Without a region the whole width and height is the picture.
    const float originalW = region != nullptr && region->originalWidth > 0 ? static_cast<float>(region->originalWidth)
                                                                           : width;
    const float originalH = region != nullptr && region->originalHeight > 0
                                ? static_cast<float>(region->originalHeight)
                                : height;
    const float packedW = region != nullptr ? static_cast<float>(region->width) : width;
    const float packedH = region != nullptr ? static_cast<float>(region->height) : height;
    // Units per pixel of the untrimmed picture: a width of 100 over an originalWidth of 50 at
    // scaleX 1 gives 2. Without a region just scaleX is left. A zero size gives 0, a collapsed
    // quad, in place of a division by zero.
    const float regionScaleX = originalW != 0.0f ? width / originalW * scaleX : 0.0f;
    const float regionScaleY = originalH != 0.0f ? height / originalH * scaleY : 0.0f;
    const float offX = region != nullptr ? static_cast<float>(region->offsetX) : 0.0f;
    const float offY = region != nullptr ? static_cast<float>(region->offsetY) : 0.0f;
    // The untrimmed picture is centred on the origin and the trimmed part sits at its offset
    // inside it. With 2 units per pixel, a width of 100, an offsetX of 5 and a packed width of 40,
    // localX is -50 + 10 = -40 and localX2 is -40 + 80 = 40.
    const float localX = -width / 2.0f * scaleX + offX * regionScaleX;
    const float localY = -height / 2.0f * scaleY + offY * regionScaleY;
    const float localX2 = localX + packedW * regionScaleX;
    const float localY2 = localY + packedH * regionScaleY;
    const float cosR = std::cos(rotation * kSkelDegRad), sinR = std::sin(rotation * kSkelDegRad);
    // The UV arrays below use this same corner order, so the two must change together.
    const float corners[8] = {localX, localY, localX, localY2, localX2, localY2, localX2, localY};
    for (int32_t i = 0; i < 8; i += 2) {
        offset[i] = corners[i] * cosR - corners[i + 1] * sinR + x;
        offset[i + 1] = corners[i] * sinR + corners[i + 1] * cosR + y;
    }
    const float u = region != nullptr ? region->u : 0.0f, v = region != nullptr ? region->v : 0.0f;
    const float u2 = region != nullptr ? region->u2 : 1.0f, v2 = region != nullptr ? region->v2 : 1.0f;
    if (region != nullptr && region->rotate) {
        // Packed turned clockwise: the picture's bottom edge runs down the page's left.
        const float turned[8] = {u, v, u2, v, u2, v2, u, v2};
        for (int32_t i = 0; i < 8; ++i) uvs[i] = turned[i];
    } else {
        // On the page v is the region's top and v2 its bottom, so the bottom corners take v2.
        const float plain[8] = {u, v2, u, v, u2, v, u2, v2};
        for (int32_t i = 0; i < 8; ++i) uvs[i] = plain[i];
    }
}

// Needs the corners from UpdateOffset. With a stride of 8 they land at at, at + 8, at + 16 and at
// + 24; the floats between are left untouched for the caller's other vertex data.
void SkelRegionAttachment::ComputeWorldVertices(const SkelBone& bone, float* out, int32_t at, int32_t stride) const
{
    for (int32_t i = 0; i < 8; i += 2, at += stride) bone.LocalToWorld(offset[i], offset[i + 1], &out[at], &out[at + 1]);
}

// Both start and count are in floats, two per vertex, so start must be even: start 4 and count 6
// give vertices 2, 3 and 4. Weighted vertices ignore the slot's own bone and take theirs from the
// skeleton by index.
void SkelVertexAttachment::ComputeWorldVertices(const SkelSlot& slot, int32_t start, int32_t count, float* out,
                                                int32_t at, int32_t stride) const
{
    const std::vector<float>& deform = slot.deform;
    // Offsets of any other length cannot pair up with these vertices and are ignored, which also
    // keeps the indexes into deform within its bounds.
    const bool deformed = !deform.empty() && deform.size() == DeformLength();
    const int32_t end = start + count;
    if (bones.empty()) {
        const SkelBone& bone = slot.bone;
        for (int32_t v = start; v < end && v + 1 < static_cast<int32_t>(vertices.size()); v += 2, at += stride) {
            float vx = vertices[static_cast<size_t>(v)], vy = vertices[static_cast<size_t>(v) + 1];
            if (deformed) {
                vx += deform[static_cast<size_t>(v)];
                vy += deform[static_cast<size_t>(v) + 1];
            }
            bone.LocalToWorld(vx, vy, &out[at], &out[at + 1]);
        }
        return;
    }
    // Weighted: walk to the first wanted vertex, then sum its bones' positions.
    const auto& skeletonBones = slot.bone.skeleton.bones;
    // Vertices differ in bone count, so three cursors move together: v through bones, b through
    // vertices in threes (x, y, weight) and f through deform in twos. Skipping two vertices with 2
    // bones and 1 bone leaves v at 5, b at 9 and f at 6.
    size_t v = 0, b = 0, f = 0;
    for (int32_t skip = 0; skip < start; skip += 2) {
        const auto n = static_cast<size_t>(bones[v]);
        v += n + 1;
        b += n * 3;
        f += n * 2;
    }
    for (int32_t w = start; w < end; w += 2, at += stride) {
        float wx = 0.0f, wy = 0.0f;
        const auto n = static_cast<size_t>(bones[v++]);
        for (size_t k = 0; k < n; ++k, ++v, b += 3, f += 2) {
            const SkelBone& bone = *skeletonBones[static_cast<size_t>(bones[v])];
            float vx = vertices[b], vy = vertices[b + 1];
            const float weight = vertices[b + 2];
            if (deformed) {
                vx += deform[f];
                vy += deform[f + 1];
            }
            // The weight scales the bone's whole world position, translation included. Nothing is
            // normalised here, so a vertex's weights need to add up to 1.
            wx += (vx * bone.a + vy * bone.b + bone.worldX) * weight;
            wy += (vx * bone.c + vy * bone.d + bone.worldY) * weight;
        }
        out[at] = wx;
        out[at + 1] = wy;
    }
}

// Depends on region and regionUVs, so run it again after either changes. Without a region the
// rectangle is 0..1.
void SkelMeshAttachment::UpdateUVs()
{
    uvs.resize(regionUVs.size());
    const float u = region != nullptr ? region->u : 0.0f, v = region != nullptr ? region->v : 0.0f;
    const float w = region != nullptr ? region->u2 - u : 1.0f, h = region != nullptr ? region->v2 - v : 1.0f;
    const bool turned = region != nullptr && region->rotate;
    for (size_t i = 0; i + 1 < regionUVs.size(); i += 2) {
        if (turned) {
            uvs[i] = u + regionUVs[i + 1] * w;
            uvs[i + 1] = v + (1.0f - regionUVs[i]) * h;
        } else {
            // With u 0.25 and u2 0.75, w is 0.5 and a region UV of 0.5 becomes 0.25 + 0.5 * 0.5 =
            // 0.5.
            uvs[i] = u + regionUVs[i] * w;
            uvs[i + 1] = v + regionUVs[i + 1] * h;
        }
    }
}

// The vectors are copied, so later edits to one mesh do not reach the other; the region pointer is
// shared.
std::shared_ptr<SkelMeshAttachment> SkelMeshAttachment::NewLinkedMesh() const
{
    auto linked = std::make_shared<SkelMeshAttachment>(name);
    linked->path = path;
    linked->color = color;
    linked->region = region;
    linked->bones = bones;
    linked->vertices = vertices;
    linked->worldVerticesLength = worldVerticesLength;
    linked->regionUVs = regionUVs;
    linked->uvs = uvs;
    linked->triangles = triangles;
    linked->hullLength = hullLength;
    linked->width = width;
    linked->height = height;
    // Linking a linked mesh goes straight to the first parent, so DeformSource needs one step. The
    // pointer holds no reference count: the parent must outlive the link.
    linked->parentMesh = parentMesh != nullptr ? parentMesh : this;
    return linked;
}

// Gives back null on failure and writes the reason through error, which must not be null. Sizes
// and geometry are left for the caller to fill in before UpdateOffset or UpdateUVs.
std::shared_ptr<SkelAttachment> SkelAtlasAttachmentLoader::Create(SkelAttachmentKind kind, const std::string& name,
                                                                  const std::string& path, std::string* error) const
{
    SkelAtlasRegion* region = nullptr;
    if (kind == SKEL_ATTACHMENT_REGION || kind == SKEL_ATTACHMENT_MESH) {
        // A missing atlas is treated like a missing region. The lookup goes by path, not by the
        // attachment's name.
        region = m_atlas != nullptr ? m_atlas->FindRegion(path.c_str()) : nullptr;
        if (region == nullptr) {
            *error = "Region not found in atlas: " + path + " (attachment: " + name + ")";
            return nullptr;
        }
    }
    switch (kind) {
    case SKEL_ATTACHMENT_REGION: {
        auto made = std::make_shared<SkelRegionAttachment>(name);
        made->path = path;
        made->region = region;
        return made;
    }
    case SKEL_ATTACHMENT_MESH: {
        auto made = std::make_shared<SkelMeshAttachment>(name);
        made->path = path;
        made->region = region;
        return made;
    }
    case SKEL_ATTACHMENT_BOUNDING_BOX: return std::make_shared<SkelBoundingBoxAttachment>(name);
    case SKEL_ATTACHMENT_CLIPPING: return std::make_shared<SkelClippingAttachment>(name);
    case SKEL_ATTACHMENT_PATH: return std::make_shared<SkelPathAttachment>(name);
    }
    *error = "Unknown attachment kind for " + name;
    return nullptr;
}
