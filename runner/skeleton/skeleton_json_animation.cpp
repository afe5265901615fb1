// The animations of the skeleton JSON: bone, slot, deform, event and draw
// order keys. Keys must come in time order; an animation lasts until its
// last key.
#include <algorithm>
#include <cstring>

#include "runner/skeleton/skeleton_data.h"
#include "runner/skeleton/skeleton_json_support.h"
#include "runner/skeleton/skeleton_timeline.h"

namespace {

// The keys' times and step marks; false (after an error) for a key list
// that is not a list of objects in time order.
bool AnimKeys(json_object* keys, SkelTimeline& timeline, const std::string& what, SkelJsonContext& context)
{
    // An empty list is refused as well, so a timeline that passes holds at least one time and its
    // times.back() can be read when the duration is worked out.
    if (keys == nullptr || !json_object_is_type(keys, json_type_array) || json_object_array_length(keys) == 0)
        return context.Fail("No keys for " + what);
    for (size_t i = 0; i < json_object_array_length(keys); ++i) {
        json_object* key = json_object_array_get_idx(keys, i);
        if (!json_object_is_type(key, json_type_object)) return context.Fail("A key of " + what + " is not an object");
        const float time = SkelJson_Float(key, "time", 0.0f);
        // Written as a negated test so that a NaN time fails along with a negative one. Equal
        // times pass. A key without "time" counts as 0, so it is refused after a later key: times
        // 0, 0.5 and then none compares 0 with 0.5 and fails.
        if (!(time >= 0.0f) || (!timeline.times.empty() && time < timeline.times.back()))
            return context.Fail("Keys out of time order in " + what);
        timeline.times.push_back(time);
        // Only the string "stepped" sets the mark. A missing curve, another string or a value that
        // is not a string gives 0, so stepped keeps one entry for each time.
        const char* curve = SkelJson_String(key, "curve");
        timeline.stepped.push_back(curve != nullptr && std::strcmp(curve, "stepped") == 0 ? 1 : 0);
    }
    return true;
}

// Takes the index of a time that AnimKeys has stored. That check has run by then, so the index is
// within the list and the key is an object.
json_object* AnimKey(json_object* keys, size_t i) { return json_object_array_get_idx(keys, i); }

// Adds one timeline for each property of each bone. The bones must already be in data, because
// they are looked up by name and the timeline is built with the bone's index. A failure may leave
// timelines in the animation, which the caller then drops whole.
bool AnimReadBones(json_object* bones, SkelAnimation& animation, const SkelSkeletonData& data,
                   SkelJsonContext& context)
{
    if (bones == nullptr) return true;
    if (!json_object_is_type(bones, json_type_object)) return context.Fail("Bad bone keys in " + animation.name);
    json_object_object_foreach(bones, boneName, properties)
    {
        const SkelBoneData* bone = data.FindBone(boneName);
        if (bone == nullptr) return context.Fail(std::string("Animation bone not found: ") + boneName);
        if (!json_object_is_type(properties, json_type_object)) return context.Fail("Bad keys of bone " + bone->name);
        json_object_object_foreach(properties, property, keys)
        {
            SkelBoneProperty kind;
            // The value for a coordinate that a key leaves out. Scale changes it to 1, the factor
            // that keeps the size; the other kinds keep 0.
            float fallback = 0.0f;
            if (std::strcmp(property, "rotate") == 0) {
                kind = SKEL_BONE_ROTATE;
            } else if (std::strcmp(property, "translate") == 0) {
                kind = SKEL_BONE_TRANSLATE;
            } else if (std::strcmp(property, "scale") == 0) {
                kind = SKEL_BONE_SCALE;
                fallback = 1.0f;
            } else if (std::strcmp(property, "shear") == 0) {
                kind = SKEL_BONE_SHEAR;
            } else {
                return context.Fail(std::string("Unknown bone timeline: ") + property);
            }
            auto timeline = std::make_unique<SkelBoneTimeline>(kind, bone->index);
            if (!AnimKeys(keys, *timeline, bone->name + " " + property, context)) return false;
            // Values lie flat in key order: one float a key for rotation, two for the other kinds.
            // For a translate timeline, key 2 therefore has its x at index 4 and its y at index 5.
            // Whatever reads the values must step by the same width.
            for (size_t i = 0; i < timeline->times.size(); ++i) {
                if (kind == SKEL_BONE_ROTATE) {
                    timeline->values.push_back(SkelJson_Float(AnimKey(keys, i), "angle", 0.0f));
                } else {
                    timeline->values.push_back(SkelJson_Float(AnimKey(keys, i), "x", fallback));
                    timeline->values.push_back(SkelJson_Float(AnimKey(keys, i), "y", fallback));
                }
            }
            animation.timelines.push_back(std::move(timeline));
        }
    }
    return true;
}

// Handles two sorts of slot timeline: attachment names, and colours with either one or two parts.
// As with bones, the slots must already be defined, and an unknown slot or property fails the read
// instead of being skipped.
bool AnimReadSlots(json_object* slots, SkelAnimation& animation, const SkelSkeletonData& data,
                   SkelJsonContext& context)
{
    if (slots == nullptr) return true;
    if (!json_object_is_type(slots, json_type_object)) return context.Fail("Bad slot keys in " + animation.name);
    json_object_object_foreach(slots, slotName, properties)
    {
        const SkelSlotData* slot = data.FindSlot(slotName);
        if (slot == nullptr) return context.Fail(std::string("Animation slot not found: ") + slotName);
        if (!json_object_is_type(properties, json_type_object)) return context.Fail("Bad keys of slot " + slot->name);
        json_object_object_foreach(properties, property, keys)
        {
            const std::string what = slot->name + " " + property;
            if (std::strcmp(property, "attachment") == 0) {
                auto timeline = std::make_unique<SkelAttachmentTimeline>(slot->index);
                if (!AnimKeys(keys, *timeline, what, context)) return false;
                for (size_t i = 0; i < timeline->times.size(); ++i) {
                    // A key without a string name still adds an entry, which keeps names in step
                    // with times.
                    const char* name = SkelJson_String(AnimKey(keys, i), "name");
                    timeline->names.emplace_back(name != nullptr ? name : "");
                }
                animation.timelines.push_back(std::move(timeline));
                continue;
            }
            const bool two = std::strcmp(property, "twoColor") == 0;
            if (!two && std::strcmp(property, "color") != 0)
                return context.Fail(std::string("Unknown slot timeline: ") + property);
            auto timeline = std::make_unique<SkelColorTimeline>(slot->index, two);
            if (!AnimKeys(keys, *timeline, what, context)) return false;
            for (size_t i = 0; i < timeline->times.size(); ++i) {
                SkelColor light, dark;
                const char* lightText = SkelJson_String(AnimKey(keys, i), two ? "light" : "color");
                // A one-colour key has no dark part, so a fixed black stands in to let both
                // colours go through the same parse. In a two-colour key "dark" is required: when
                // it is missing the text is null and the parse fails.
                const char* darkText = two ? SkelJson_String(AnimKey(keys, i), "dark") : "000000";
                if (!SkelJson_ParseColor(lightText, &light) || !SkelJson_ParseColor(darkText, &dark))
                    return context.Fail("Bad colour key in " + what);
                // The light colour's four floats come first, so a timeline of smaller Width() just
                // copies fewer from the front. Width() must not exceed 7, the size of this array.
                // The dark colour's alpha is not stored.
                const float values[7] = {light.r, light.g, light.b, light.a, dark.r, dark.g, dark.b};
                timeline->values.insert(timeline->values.end(), values, values + timeline->Width());
            }
            animation.timelines.push_back(std::move(timeline));
        }
    }
    return true;
}

// Walks three nested levels, skin, slot and attachment, before it reaches a key list. Skins and
// their attachments must be read before the animations, since each timeline is built from the
// attachment found here and sized by it.
bool AnimReadDeform(json_object* deform, SkelAnimation& animation, const SkelSkeletonData& data,
                    SkelJsonContext& context)
{
    if (deform == nullptr) return true;
    if (!json_object_is_type(deform, json_type_object)) return context.Fail("Bad deform keys in " + animation.name);
    json_object_object_foreach(deform, skinName, slots)
    {
        const SkelSkin* skin = data.FindSkin(skinName);
        if (skin == nullptr || !json_object_is_type(slots, json_type_object))
            return context.Fail(std::string("Deform skin not found: ") + skinName);
        json_object_object_foreach(slots, slotName, attachments)
        {
            const SkelSlotData* slot = data.FindSlot(slotName);
            if (slot == nullptr || !json_object_is_type(attachments, json_type_object))
                return context.Fail(std::string("Deform slot not found: ") + slotName);
            json_object_object_foreach(attachments, attachmentName, keys)
            {
                const SkelAttachment* found = skin->GetAttachment(slot->index, attachmentName);
                // The cast below is unchecked and relies on this test: every attachment kind other
                // than a region must derive from SkelVertexAttachment. A new kind without vertices
                // has to be refused here too.
                if (found == nullptr || found->kind == SKEL_ATTACHMENT_REGION)
                    return context.Fail(std::string("Deform attachment not found: ") + attachmentName);
                const auto* target = static_cast<const SkelVertexAttachment*>(found);
                auto timeline = std::make_unique<SkelDeformTimeline>(slot->index, target);
                if (!AnimKeys(keys, *timeline, std::string("deform ") + attachmentName, context)) return false;
                const size_t length = target->DeformLength();
                for (size_t i = 0; i < timeline->times.size(); ++i) {
                    // Every key gets a full-length list, however few numbers it gives. With a
                    // length of 8, "offset" 2 and three numbers, entries 2, 3 and 4 are filled and
                    // the other five stay 0. A key without "vertices" is all zeros.
                    std::vector<float> offsets(length, 0.0f);
                    json_object* values = SkelJson_Member(AnimKey(keys, i), "vertices");
                    const int32_t start = SkelJson_Int(AnimKey(keys, i), "offset", 0);
                    if (values != nullptr) {
                        // A negative start must be ruled out before the cast to size_t, which
                        // would turn it into a huge number. The sum then keeps the writes inside
                        // the list: start 6 with three numbers gives 9, which is refused for a
                        // length of 8.
                        if (!json_object_is_type(values, json_type_array) || start < 0 ||
                            static_cast<size_t>(start) + json_object_array_length(values) > length)
                            return context.Fail(std::string("Bad deform key for ") + attachmentName);
                        for (size_t k = 0; k < json_object_array_length(values); ++k)
                            offsets[static_cast<size_t>(start) + k] =
                                static_cast<float>(json_object_get_double(json_object_array_get_idx(values, k)));
                    }
                    timeline->offsets.push_back(std::move(offsets));
                }
                animation.timelines.push_back(std::move(timeline));
            }
        }
    }
    return true;
}

// Puts all of an animation's events into a single timeline, in file order, so events at the same
// time keep the order they were written in. A missing list is fine, but a present, empty one fails
// in AnimKeys.
bool AnimReadEvents(json_object* keys, SkelAnimation& animation, const SkelSkeletonData& data,
                    SkelJsonContext& context)
{
    if (keys == nullptr) return true;
    auto timeline = std::make_unique<SkelEventTimeline>();
    if (!AnimKeys(keys, *timeline, "events of " + animation.name, context)) return false;
    for (size_t i = 0; i < timeline->times.size(); ++i) {
        json_object* key = AnimKey(keys, i);
        const char* name = SkelJson_String(key, "name");
        const SkelEventData* event = name != nullptr ? data.FindEvent(name) : nullptr;
        if (event == nullptr) return context.Fail(std::string("Event not found: ") + (name != nullptr ? name : ""));
        SkelEvent made;
        made.data = event;
        made.time = timeline->times[i];
        // Each value the key leaves out, or gives with the wrong type, comes from the event's own
        // definition. The name has been resolved by now, so event is not null.
        made.intValue = SkelJson_Int(key, "int", event->intValue);
        made.floatValue = SkelJson_Float(key, "float", event->floatValue);
        const char* text = SkelJson_String(key, "string");
        made.stringValue = text != nullptr ? text : event->stringValue;
        timeline->events.push_back(std::move(made));
    }
    animation.timelines.push_back(std::move(timeline));
    return true;
}

// Each key's "order" names every slot once, front last; no "order": the setup order.
bool AnimReadDrawOrder(json_object* keys, SkelAnimation& animation, const SkelSkeletonData& data,
                       SkelJsonContext& context)
{
    if (keys == nullptr) return true;
    auto timeline = std::make_unique<SkelDrawOrderTimeline>();
    if (!AnimKeys(keys, *timeline, "draw order of " + animation.name, context)) return false;
    for (size_t i = 0; i < timeline->times.size(); ++i) {
        std::vector<int32_t> order;
        if (json_object* names = SkelJson_Member(AnimKey(keys, i), "order")) {
            // One mark for each slot, indexed by the slot's index, so the indices must run below
            // data.slots.size().
            std::vector<uint8_t> seen(data.slots.size(), 0);
            const bool list = json_object_is_type(names, json_type_array);
            for (size_t k = 0; list && k < json_object_array_length(names); ++k) {
                const SkelSlotData* slot = data.FindSlot(json_object_get_string(json_object_array_get_idx(names, k)));
                // An unknown or repeated name ends the loop. If that happens before every slot has
                // been collected, order is too short and the size test below reports it; a value
                // that is not a list skips the loop and comes out short in the same way.
                if (slot == nullptr || seen[static_cast<size_t>(slot->index)] != 0) break;
                seen[static_cast<size_t>(slot->index)] = 1;
                order.push_back(slot->index);
            }
            if (order.size() != data.slots.size())
                return context.Fail("A draw order key must name every slot once in " + animation.name);
        }
        // An empty order stands for the setup order, and it is pushed like the others so that
        // orders has one entry for each key.
        timeline->orders.push_back(std::move(order));
    }
    animation.timelines.push_back(std::move(timeline));
    return true;
}

}  // namespace

// Runs last among the steps it depends on: bones, slots, skins and events must be in data already,
// as the readers above find them by name. On failure the animations before the bad one are already
// in data, while the bad one is freed.
bool SkelJson_ReadAnimations(json_object* animations, SkelSkeletonData& data, SkelJsonContext& context)
{
    if (animations == nullptr) return true;
    if (!json_object_is_type(animations, json_type_object)) return context.Fail("\"animations\" is not an object");
    json_object_object_foreach(animations, name, item)
    {
        if (!json_object_is_type(item, json_type_object)) return context.Fail(std::string("Bad animation: ") + name);
        auto animation = std::make_unique<SkelAnimation>();
        animation->name = name;
        // Stops at the first reader that fails, so the error kept is the one from that reader. The
        // order of the calls also fixes the order of the timelines: bones, slots, deform, events,
        // draw order.
        if (!AnimReadBones(SkelJson_Member(item, "bones"), *animation, data, context) ||
            !AnimReadSlots(SkelJson_Member(item, "slots"), *animation, data, context) ||
            !AnimReadDeform(SkelJson_Member(item, "deform"), *animation, data, context) ||
            !AnimReadEvents(SkelJson_Member(item, "events"), *animation, data, context) ||
            !AnimReadDrawOrder(SkelJson_Member(item, "drawOrder"), *animation, data, context))
            return false;
        // Times never decrease within a timeline, so the last one is its greatest. Timelines that
        // end at 0.5 and 1.2 give a duration of 1.2. An animation without timelines keeps its
        // initial duration.
        for (const auto& timeline : animation->timelines)
            animation->duration = std::max(animation->duration, timeline->times.back());
        data.animations.push_back(std::move(animation));
    }
    return true;
}
