// The skeleton JSON reader: bones, slots, skins with their attachments and
// events; animations are read by skeleton_json_animation.cpp. Every name a
// part refers to must be defined before it (bones before their children) and
// every index must fall inside what it indexes, or the read fails.
#include "runner/skeleton/skeleton_json.h"

#include <cstring>

#include "runner/skeleton/skeleton_data.h"
#include "runner/skeleton/skeleton_json_support.h"

namespace {

// Both tests answer no to null, so callers can pass the result of a lookup straight in and get the
// same refusal for an absent value as for one of the wrong type.
bool JsonIsArray(json_object* value) { return value != nullptr && json_object_is_type(value, json_type_array); }
bool JsonIsObject(json_object* value) { return value != nullptr && json_object_is_type(value, json_type_object); }

// Resizes `out` to the list's length and fills it in order. An empty list succeeds and leaves
// `out` empty. A value that isn't a list fails with `out` untouched, while a bad item further on
// fails with `out` already resized and partly filled, so callers must drop it on false.
bool JsonFloats(json_object* array, std::vector<float>* out)
{
    if (!JsonIsArray(array)) return false;
    const size_t count = json_object_array_length(array);
    out->resize(count);
    for (size_t i = 0; i < count; ++i) {
        json_object* item = json_object_array_get_idx(array, i);
        // json_object_get_double would turn strings and booleans into numbers, so the type is
        // tested first. A JSON null arrives here as a null pointer, matches neither type and is
        // refused too.
        if (!json_object_is_type(item, json_type_double) && !json_object_is_type(item, json_type_int)) return false;
        (*out)[i] = static_cast<float>(json_object_get_double(item));
    }
    return true;
}

// Stores each bone in `data` as soon as it is read, so the name lookups for later bones see just
// those before them. That is what keeps parents ahead of children in the list.
bool JsonReadBones(json_object* bones, SkelSkeletonData& data, SkelJsonContext& context)
{
    if (!JsonIsArray(bones) || json_object_array_length(bones) == 0) return context.Fail("The skeleton has no bones");
    for (size_t i = 0; i < json_object_array_length(bones); ++i) {
        json_object* item = json_object_array_get_idx(bones, i);
        const char* name = SkelJson_String(item, "name");
        if (name == nullptr) return context.Fail("A bone has no name");
        if (data.FindBone(name) != nullptr) return context.Fail(std::string("Bone defined twice: ") + name);
        auto bone = std::make_unique<SkelBoneData>();
        // The index is the bone's place in data.bones. Constraints use it to pick the posed bone
        // out of skeleton.bones, so the two must stay in step.
        bone->index = static_cast<int32_t>(data.bones.size());
        bone->name = name;
        // A parent named on the first bone fails as well, because no bone is stored yet; the first
        // bone therefore ends up as the root, and the only one.
        if (const char* parent = SkelJson_String(item, "parent")) {
            bone->parent = data.FindBone(parent);
            if (bone->parent == nullptr) return context.Fail(std::string("Parent bone not found: ") + parent);
        } else if (i > 0) {
            return context.Fail(std::string("Only the first bone may have no parent: ") + name);
        }
        bone->length = SkelJson_Float(item, "length", 0.0f);
        bone->x = SkelJson_Float(item, "x", 0.0f);
        bone->y = SkelJson_Float(item, "y", 0.0f);
        bone->rotation = SkelJson_Float(item, "rotation", 0.0f);
        bone->scaleX = SkelJson_Float(item, "scaleX", 1.0f);
        bone->scaleY = SkelJson_Float(item, "scaleY", 1.0f);
        bone->shearX = SkelJson_Float(item, "shearX", 0.0f);
        bone->shearY = SkelJson_Float(item, "shearY", 0.0f);
        // The place of a name in this list is cast to the enum below, so it must match the enum's
        // numbering: "noScale" is found at 3 and becomes SkelTransformMode 3.
        static const char* const kModes[] = {"normal", "onlyTranslation", "noRotationOrReflection", "noScale",
                                             "noScaleOrReflection"};
        if (const char* mode = SkelJson_String(item, "transform")) {
            int32_t found = -1;
            for (int32_t m = 0; m < 5; ++m)
                if (std::strcmp(mode, kModes[m]) == 0) found = m;
            if (found < 0) return context.Fail(std::string("Unknown transform mode: ") + mode);
            bone->transformMode = static_cast<SkelTransformMode>(found);
        }
        // Stored only once complete, so a bone that names itself as its parent is not found and
        // fails. The move leaves the bone at its address, which keeps the parent pointers of later
        // bones valid as the vector grows.
        data.bones.push_back(std::move(bone));
    }
    return true;
}

// Needs the bones read first, since each slot holds a pointer to its bone. An absent list is fine
// and gives no slots; the order of the list is kept as the setup draw order.
bool JsonReadSlots(json_object* slots, SkelSkeletonData& data, SkelJsonContext& context)
{
    if (slots == nullptr) return true;
    if (!JsonIsArray(slots)) return context.Fail("\"slots\" is not a list");
    for (size_t i = 0; i < json_object_array_length(slots); ++i) {
        json_object* item = json_object_array_get_idx(slots, i);
        const char* name = SkelJson_String(item, "name");
        const char* boneName = SkelJson_String(item, "bone");
        if (name == nullptr || boneName == nullptr) return context.Fail("A slot needs a name and a bone");
        if (data.FindSlot(name) != nullptr) return context.Fail(std::string("Slot defined twice: ") + name);
        auto slot = std::make_unique<SkelSlotData>();
        slot->index = static_cast<int32_t>(data.slots.size());
        slot->name = name;
        slot->bone = data.FindBone(boneName);
        if (slot->bone == nullptr) return context.Fail(std::string("Slot bone not found: ") + boneName);
        if (const char* color = SkelJson_String(item, "color"))
            if (!SkelJson_ParseColor(color, &slot->color)) return context.Fail(std::string("Bad colour: ") + color);
        if (const char* dark = SkelJson_String(item, "dark")) {
            if (!SkelJson_ParseColor(dark, &slot->darkColor)) return context.Fail(std::string("Bad colour: ") + dark);
            // Whatever alpha the text gave is overwritten, so a dark colour is always stored
            // opaque.
            slot->darkColor.a = 1.0f;
            slot->hasDarkColor = true;
        }
        // Only the name is kept, unchecked: the skins that hold the attachments are read after the
        // slots.
        if (const char* attachment = SkelJson_String(item, "attachment")) slot->attachmentName = attachment;
        // As with the transform modes, the place in the list is the enum value: "multiply" is
        // found at 2.
        static const char* const kBlends[] = {"normal", "additive", "multiply", "screen"};
        if (const char* blend = SkelJson_String(item, "blend")) {
            int32_t found = -1;
            for (int32_t m = 0; m < 4; ++m)
                if (std::strcmp(blend, kBlends[m]) == 0) found = m;
            if (found < 0) return context.Fail(std::string("Unknown blend mode: ") + blend);
            slot->blendMode = static_cast<SkelBlendMode>(found);
        }
        data.slots.push_back(std::move(slot));
    }
    return true;
}

// Vertices of `vertexCount` vertices, plain or weighted (see SkelVertexAttachment).
bool JsonReadVertices(json_object* item, int32_t vertexCount, const SkelSkeletonData& data,
                      SkelVertexAttachment& attachment, SkelJsonContext& context)
{
    // The vertex count comes from the caller and decides how the list is understood, so a mesh
    // must have its uvs counted before it gets here.
    std::vector<float> values;
    if (vertexCount < 0 || !JsonFloats(SkelJson_Member(item, "vertices"), &values))
        return context.Fail("Bad vertices in attachment " + attachment.name);
    // Counts floats, not vertices, and is the same for both layouts: 6 vertices give 12, which the
    // path constraint divides by 6 to get its 2 points.
    attachment.worldVerticesLength = vertexCount * 2;
    // The length alone tells the layouts apart. A weighted vertex takes at least 5 values, so 4
    // vertices are 8 values when plain and 20 or more when weighted; the two can't be mistaken for
    // each other.
    if (values.size() == static_cast<size_t>(vertexCount) * 2) {
        attachment.vertices = std::move(values);
        return true;
    }
    size_t at = 0;
    for (int32_t v = 0; v < vertexCount; ++v) {
        if (at >= values.size()) return context.Fail("Too few vertices in attachment " + attachment.name);
        // A weighted vertex opens with its bone count, followed by four values a bone. The count's
        // range is tested before it is cast, since casting a float the integer can't hold is
        // undefined, and the room left is tested before any of those values are read.
        const float bones = values[at++];
        // Each range test here refuses a value that is no number too.
        if (!(bones >= 1.0f && bones <= 64.0f) || at + static_cast<size_t>(bones) * 4 > values.size())
            return context.Fail("Bad vertex weights in attachment " + attachment.name);
        // `bones` takes the count and then the indices, `vertices` just the other three values of
        // each bone. A vertex on 2 bones uses up 9 values of the list and adds 3 entries to
        // `bones` and 6 floats to `vertices`.
        attachment.bones.push_back(static_cast<int32_t>(bones));
        for (int32_t k = 0; k < static_cast<int32_t>(bones); ++k) {
            const float bone = values[at];
            // The index is held against the bones already in `data`, so they must all have been
            // read by now.
            if (!(bone >= 0.0f && bone < static_cast<float>(data.bones.size())))
                return context.Fail("Bad bone index in attachment " + attachment.name);
            attachment.bones.push_back(static_cast<int32_t>(bone));
            attachment.vertices.insert(attachment.vertices.end(), values.begin() + static_cast<long>(at) + 1,
                                       values.begin() + static_cast<long>(at) + 4);
            at += 4;
        }
    }
    // Leftover values mean the count and the list disagree. This also catches a list with values
    // in it when the vertex count is 0.
    if (at != values.size()) return context.Fail("Too many vertices in attachment " + attachment.name);
    return true;
}

// Gives back null on failure, with the message put in the context; the comma after each Fail
// discards its result so that null can be returned. A missing type means a region, and a missing
// path means the attachment's own name.
std::shared_ptr<SkelAttachment> JsonReadAttachment(json_object* item, const std::string& name, int32_t slotIndex,
                                                   const SkelSkeletonData& data,
                                                   const SkelAtlasAttachmentLoader& loader,
                                                   SkelJsonContext& context)
{
    const char* type = SkelJson_String(item, "type");
    const std::string kindName = type != nullptr ? type : "region";
    SkelAttachmentKind kind;
    if (kindName == "region")
        kind = SKEL_ATTACHMENT_REGION;
    else if (kindName == "mesh")
        kind = SKEL_ATTACHMENT_MESH;
    else if (kindName == "boundingbox")
        kind = SKEL_ATTACHMENT_BOUNDING_BOX;
    else if (kindName == "clipping")
        kind = SKEL_ATTACHMENT_CLIPPING;
    else if (kindName == "path")
        kind = SKEL_ATTACHMENT_PATH;
    else
        return context.Fail("Unknown attachment type: " + kindName), nullptr;
    const char* path = SkelJson_String(item, "path");
    std::string error;
    // The casts in the switch below are unchecked, so they rely on the loader having made the
    // class that belongs to `kind`.
    std::shared_ptr<SkelAttachment> made = loader.Create(kind, name, path != nullptr ? path : name, &error);
    if (made == nullptr) return context.Fail(error), nullptr;
    // Read for every kind, so a malformed colour fails even a path or a polygon, though only
    // regions and meshes take the value.
    SkelColor color;
    if (const char* text = SkelJson_String(item, "color"))
        if (!SkelJson_ParseColor(text, &color)) return context.Fail(std::string("Bad colour: ") + text), nullptr;
    switch (kind) {
    case SKEL_ATTACHMENT_REGION: {
        auto& region = static_cast<SkelRegionAttachment&>(*made);
        region.x = SkelJson_Float(item, "x", 0.0f);
        region.y = SkelJson_Float(item, "y", 0.0f);
        region.rotation = SkelJson_Float(item, "rotation", 0.0f);
        region.scaleX = SkelJson_Float(item, "scaleX", 1.0f);
        region.scaleY = SkelJson_Float(item, "scaleY", 1.0f);
        region.width = SkelJson_Float(item, "width", 32.0f);
        region.height = SkelJson_Float(item, "height", 32.0f);
        region.color = color;
        region.UpdateOffset();
        break;
    }
    case SKEL_ATTACHMENT_MESH: {
        auto& mesh = static_cast<SkelMeshAttachment&>(*made);
        mesh.color = color;
        mesh.width = SkelJson_Float(item, "width", 0.0f);
        mesh.height = SkelJson_Float(item, "height", 0.0f);
        // Doubled to count floats like worldVerticesLength: a hull of 4 is stored as 8.
        mesh.hullLength = SkelJson_Int(item, "hull", 0) * 2;
        std::vector<float> triangles;
        // The uvs come in pairs and set the mesh's vertex count, so 8 uvs mean 4 vertices. The
        // triangles are read as floats first and narrowed only after the range test below.
        if (!JsonFloats(SkelJson_Member(item, "uvs"), &mesh.regionUVs) || mesh.regionUVs.size() % 2 != 0 ||
            !JsonFloats(SkelJson_Member(item, "triangles"), &triangles) || triangles.size() % 3 != 0)
            return context.Fail("Bad mesh: " + name), nullptr;
        const auto vertexCount = static_cast<int32_t>(mesh.regionUVs.size() / 2);
        if (!JsonReadVertices(item, vertexCount, data, mesh, context)) return nullptr;
        // With 4 vertices, index 3 passes and 4 is refused.
        for (const float index : triangles) {
            if (!(index >= 0.0f && index < static_cast<float>(vertexCount)))
                return context.Fail("Triangle index outside the mesh: " + name), nullptr;
            mesh.triangles.push_back(static_cast<uint16_t>(index));
        }
        mesh.UpdateUVs();
        break;
    }
    case SKEL_ATTACHMENT_PATH: {
        auto& path = static_cast<SkelPathAttachment&>(*made);
        const int32_t count = SkelJson_Int(item, "vertexCount", -1);
        // A missing count reads as -1 and fails here. Each point is three vertices (handle in,
        // point, handle out), so 6 is the least: two points, which give one curve on an open path
        // and two on a closed one.
        if (count < 6 || count > 4096 || count % 3 != 0)
            return context.Fail("A path needs 3 vertices a point and two points or more: " + name), nullptr;
        if (!JsonReadVertices(item, count, data, path, context)) return nullptr;
        path.closed = SkelJson_Bool(item, "closed", false);
        path.constantSpeed = SkelJson_Bool(item, "constantSpeed", true);
        break;
    }
    case SKEL_ATTACHMENT_BOUNDING_BOX:
    case SKEL_ATTACHMENT_CLIPPING: {
        // Both kinds are read through their common base, as they differ only in the clipping's end
        // slot.
        auto& vertices = static_cast<SkelVertexAttachment&>(*made);
        const int32_t count = SkelJson_Int(item, "vertexCount", -1);
        if (count < 3 || count > 4096) return context.Fail("A polygon needs 3 or more vertices: " + name), nullptr;
        if (!JsonReadVertices(item, count, data, vertices, context)) return nullptr;
        if (kind == SKEL_ATTACHMENT_CLIPPING) {
            // Looked up among the slots already read and stored as an index. Without an "end" the
            // attachment keeps the value it was made with.
            if (const char* end = SkelJson_String(item, "end")) {
                const SkelSlotData* slot = data.FindSlot(end);
                if (slot == nullptr) return context.Fail(std::string("Clipping end slot not found: ") + end), nullptr;
                static_cast<SkelClippingAttachment&>(vertices).endSlot = slot->index;
            }
        }
        break;
    }
    }
    (void)slotIndex;
    return made;
}

// A skin's attachments are grouped by slot name, then by attachment name. The slots must be read
// already, because entries are stored under the slot's index.
bool JsonReadSkins(json_object* skins, SkelSkeletonData& data, const SkelAtlasAttachmentLoader& loader,
                   SkelJsonContext& context)
{
    if (skins == nullptr) return true;
    if (!JsonIsArray(skins)) return context.Fail("\"skins\" is not a list");
    for (size_t i = 0; i < json_object_array_length(skins); ++i) {
        json_object* item = json_object_array_get_idx(skins, i);
        const char* name = SkelJson_String(item, "name");
        if (name == nullptr) return context.Fail("A skin has no name");
        if (data.FindSkin(name) != nullptr) return context.Fail(std::string("Skin defined twice: ") + name);
        auto skin = std::make_unique<SkelSkin>(name);
        json_object* slots = SkelJson_Member(item, "attachments");
        if (slots != nullptr && !JsonIsObject(slots)) return context.Fail(std::string("Bad skin: ") + name);
        // A skin without attachments is still kept, as an empty one.
        if (slots != nullptr) {
            json_object_object_foreach(slots, slotName, attachments)
            {
                const SkelSlotData* slot = data.FindSlot(slotName);
                if (slot == nullptr) return context.Fail(std::string("Skin slot not found: ") + slotName);
                if (!JsonIsObject(attachments)) return context.Fail(std::string("Bad skin slot: ") + slotName);
                json_object_object_foreach(attachments, attachmentName, attachment)
                {
                    auto made = JsonReadAttachment(attachment, attachmentName, slot->index, data, loader, context);
                    // The message was set where the attachment failed, so it is passed on without
                    // another.
                    if (made == nullptr) return false;
                    skin->SetAttachment(slot->index, attachmentName, std::move(made));
                }
            }
        }
        // The raw pointer has to be taken before the move below empties `skin`. It stays good
        // afterwards, since the skin itself doesn't move.
        if (skin->name == "default") data.defaultSkin = skin.get();
        data.skins.push_back(std::move(skin));
    }
    return true;
}

// Events are keyed by name in a JSON object, where json-c keeps one value a key, so a repeated
// name leaves the later definition.
bool JsonReadEvents(json_object* events, SkelSkeletonData& data, SkelJsonContext& context)
{
    if (events == nullptr) return true;
    if (!JsonIsObject(events)) return context.Fail("\"events\" is not an object");
    json_object_object_foreach(events, name, item)
    {
        auto event = std::make_unique<SkelEventData>();
        event->name = name;
        event->intValue = SkelJson_Int(item, "int", 0);
        event->floatValue = SkelJson_Float(item, "float", 0.0f);
        if (const char* text = SkelJson_String(item, "string")) event->stringValue = text;
        data.events.push_back(std::move(event));
    }
    return true;
}

}  // namespace

// The caller owns the skeleton that comes back. Null means failure, with the reason in m_error,
// which is cleared at the start of each read.
SkelSkeletonData* SkelJsonReader::ReadSkeletonData(const char* text, int32_t length)
{
    m_error.clear();
    if (text == nullptr || length <= 0) {
        m_error = "No skeleton text";
        return nullptr;
    }
    json_tokener* tokener = json_tokener_new();
    // The length is passed along, so the text needs no terminator. Text that ends too soon leaves
    // the tokener wanting more, which is not success and is refused below.
    json_object* root = json_tokener_parse_ex(tokener, text, length);
    // Taken before the tokener is freed, as the message below still needs it.
    const json_tokener_error parsed = json_tokener_get_error(tokener);
    json_tokener_free(tokener);
    if (root == nullptr || parsed != json_tokener_success || !JsonIsObject(root)) {
        m_error = std::string("Invalid JSON: ") +
                  (parsed != json_tokener_success ? json_tokener_error_desc(parsed) : "not an object");
        // Root may be null here, which json_object_put accepts.
        json_object_put(root);
        return nullptr;
    }
    auto data = std::make_unique<SkelSkeletonData>();
    // The context points at m_error, so a message from any of the readers lands where the caller
    // looks for it.
    SkelJsonContext context{&m_error};
    if (json_object* skeleton = SkelJson_Member(root, "skeleton")) {
        if (const char* name = SkelJson_String(skeleton, "name")) data->name = name;
        data->width = SkelJson_Float(skeleton, "width", 0.0f);
        data->height = SkelJson_Float(skeleton, "height", 0.0f);
    }
    // The order matters: slots look up bones, and skins look up slots and bone indices. The chain
    // stops at the first failure, so no reader runs on data an earlier one left half done.
    const bool read = JsonReadBones(SkelJson_Member(root, "bones"), *data, context) &&
                      JsonReadSlots(SkelJson_Member(root, "slots"), *data, context) &&
                      SkelJson_ReadConstraints(root, *data, context) &&
                      JsonReadSkins(SkelJson_Member(root, "skins"), *data, m_loader, context) &&
                      JsonReadEvents(SkelJson_Member(root, "events"), *data, context) &&
                      SkelJson_ReadAnimations(SkelJson_Member(root, "animations"), *data, context);
    // Released before the result is tested, so success and failure both free the tree. The names
    // and texts taken from it above were copied into strings and outlive it.
    json_object_put(root);
    if (!read) {
        if (m_error.empty()) m_error = "Unreadable skeleton";
        // The half-built skeleton is destroyed with `data` on this return, so the caller never
        // gets a partial one.
        return nullptr;
    }
    return data.release();
}
