// Attachments: what a slot shows or tests. A region is a textured quad; a
// mesh a textured triangle list whose vertices may be weighted over several
// bones; a bounding box a polygon for hit tests; a clipping attachment a
// polygon that clips the slots drawn after it. Attachments are shared
// between skins through reference counts (std::shared_ptr).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runner/skeleton/skeleton_types.h"

struct SkelAtlasRegion;
class SkelAtlas;
class SkelSlot;
class SkelBone;

class SkelAttachment {
public:
    SkelAttachment(SkelAttachmentKind kind, std::string name) : kind(kind), name(std::move(name)) {}
    virtual ~SkelAttachment() = default;
    const SkelAttachmentKind kind;
    const std::string name;
};

// Region quads: 4 corners in the order bottom left, top left, top right,
// bottom right (in the attachment's own y-up axes).
class SkelRegionAttachment : public SkelAttachment {
public:
    explicit SkelRegionAttachment(std::string name) : SkelAttachment(SKEL_ATTACHMENT_REGION, std::move(name)) {}
    // Works out the corners in the bone's space and the corners' UVs; run
    // after any of the fields below changed.
    void UpdateOffset();
    // 4 world corners, written `stride` floats apart from `offset`.
    void ComputeWorldVertices(const SkelBone& bone, float* out, int32_t offset, int32_t stride) const;

    std::string path;
    float x = 0.0f, y = 0.0f, rotation = 0.0f, scaleX = 1.0f, scaleY = 1.0f, width = 0.0f, height = 0.0f;
    SkelColor color;
    SkelAtlasRegion* region = nullptr;  // the renderer object: leads to the atlas page
    float offset[8] = {};
    float uvs[8] = {};
};

// Vertices bound to one bone (x, y pairs in its space) or weighted: per
// vertex a bone count, then that many (bone index, x, y, weight) groups.
class SkelVertexAttachment : public SkelAttachment {
public:
    using SkelAttachment::SkelAttachment;
    // `count` floats (2 per vertex) of the world vertices from float `start`,
    // with the slot's deform offsets applied when it has any.
    void ComputeWorldVertices(const SkelSlot& slot, int32_t start, int32_t count, float* out, int32_t offset,
                              int32_t stride) const;
    // The attachment whose deform keys apply to this one (a linked mesh's parent).
    virtual const SkelVertexAttachment* DeformSource() const { return this; }
    // The floats a slot's deform offsets take: 2 per vertex, or per
    // (vertex, bone) pair of weighted vertices.
    size_t DeformLength() const { return bones.empty() ? vertices.size() : vertices.size() / 3 * 2; }

    std::vector<int32_t> bones;  // empty for unweighted vertices
    std::vector<float> vertices;
    int32_t worldVerticesLength = 0;  // 2 per vertex
};

class SkelBoundingBoxAttachment : public SkelVertexAttachment {
public:
    explicit SkelBoundingBoxAttachment(std::string name)
        : SkelVertexAttachment(SKEL_ATTACHMENT_BOUNDING_BOX, std::move(name))
    {
    }
};

class SkelClippingAttachment : public SkelVertexAttachment {
public:
    explicit SkelClippingAttachment(std::string name) : SkelVertexAttachment(SKEL_ATTACHMENT_CLIPPING, std::move(name))
    {
    }
    int32_t endSlot = -1;  // clipping ends after this slot; -1: at the end of the draw
};

// A chain of cubic curves: per point, the handle before it, the point and the
// handle after it (3 vertices a point); an open path does not use the first
// and the last handle.
class SkelPathAttachment : public SkelVertexAttachment {
public:
    explicit SkelPathAttachment(std::string name) : SkelVertexAttachment(SKEL_ATTACHMENT_PATH, std::move(name)) {}
    bool closed = false;
    bool constantSpeed = true;  // positions by distance along the path, else by curve parameter
};

class SkelMeshAttachment : public SkelVertexAttachment {
public:
    explicit SkelMeshAttachment(std::string name) : SkelVertexAttachment(SKEL_ATTACHMENT_MESH, std::move(name)) {}
    // The UVs of the region's part of the page from `regionUVs`.
    void UpdateUVs();
    // A mesh sharing this one's vertices, triangles and UVs (a skin copy's).
    std::shared_ptr<SkelMeshAttachment> NewLinkedMesh() const;
    const SkelVertexAttachment* DeformSource() const override { return parentMesh != nullptr ? parentMesh : this; }

    std::string path;
    SkelColor color;
    SkelAtlasRegion* region = nullptr;
    std::vector<float> regionUVs;  // 0..1 within the region
    std::vector<float> uvs;        // on the page
    std::vector<uint16_t> triangles;
    int32_t hullLength = 0;
    float width = 0.0f, height = 0.0f;
    const SkelMeshAttachment* parentMesh = nullptr;  // set for a linked mesh
};

// Makes attachments for a skin, finding the textured kinds' regions in an
// atlas. False when a region is missing (the reason in `error`).
class SkelAtlasAttachmentLoader {
public:
    explicit SkelAtlasAttachmentLoader(SkelAtlas* atlas) : m_atlas(atlas) {}
    std::shared_ptr<SkelAttachment> Create(SkelAttachmentKind kind, const std::string& name, const std::string& path,
                                           std::string* error) const;

private:
    SkelAtlas* m_atlas;
};
