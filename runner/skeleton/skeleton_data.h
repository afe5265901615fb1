// The shared, read-only description of a skeleton: its bones, slots, skins,
// events and animations, as the JSON reader made it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runner/skeleton/skeleton_attachment.h"
#include "runner/skeleton/skeleton_constraint_data.h"
#include "runner/skeleton/skeleton_types.h"

class SkelTimeline;

struct SkelBoneData {
    int32_t index = 0;
    std::string name;
    SkelBoneData* parent = nullptr;  // null for the root
    float length = 0.0f;
    float x = 0.0f, y = 0.0f, rotation = 0.0f, scaleX = 1.0f, scaleY = 1.0f, shearX = 0.0f, shearY = 0.0f;
    SkelTransformMode transformMode = SKEL_TRANSFORM_NORMAL;
};

struct SkelSlotData {
    int32_t index = 0;
    std::string name;
    SkelBoneData* bone = nullptr;
    SkelColor color;
    bool hasDarkColor = false;
    SkelColor darkColor{0.0f, 0.0f, 0.0f, 1.0f};
    std::string attachmentName;  // the setup pose's; empty for none
    SkelBlendMode blendMode = SKEL_BLEND_NORMAL;
};

struct SkelEventData {
    std::string name;
    int32_t intValue = 0;
    float floatValue = 0.0f;
    std::string stringValue;
};

struct SkelEvent {
    const SkelEventData* data = nullptr;
    float time = 0.0f;
    int32_t intValue = 0;
    float floatValue = 0.0f;
    std::string stringValue;
};

// A skin: attachments by slot index and name.
class SkelSkin {
public:
    explicit SkelSkin(std::string name) : name(std::move(name)) {}
    void SetAttachment(int32_t slotIndex, const std::string& name, std::shared_ptr<SkelAttachment> attachment);
    SkelAttachment* GetAttachment(int32_t slotIndex, std::string_view name) const;
    // Takes in every entry of the other skin: the attachments shared, meshes
    // as linked meshes of their own.
    void CopySkin(const SkelSkin& other);

    struct Key {
        int32_t slot;
        std::string name;
    };
    struct KeyOrder {
        using is_transparent = void;
        template <class A, class B>
        bool operator()(const A& a, const B& b) const
        {
            return a.slot != b.slot ? a.slot < b.slot : std::string_view(a.name) < std::string_view(b.name);
        }
    };
    using Entries = std::map<Key, std::shared_ptr<SkelAttachment>, KeyOrder>;
    // Entries in slot order, then by name.
    const Entries& GetEntries() const { return m_entries; }

    const std::string name;

private:
    Entries m_entries;
};

struct SkelAnimation {
    std::string name;
    float duration = 0.0f;  // seconds
    std::vector<std::unique_ptr<SkelTimeline>> timelines;
    SkelAnimation();
    ~SkelAnimation();
    // The event keys, by time, for reports of the animation's events.
    const class SkelEventTimeline* Events() const;
};

class SkelSkeletonData {
public:
    SkelSkeletonData();
    ~SkelSkeletonData();
    SkelSkeletonData(const SkelSkeletonData&) = delete;
    SkelSkeletonData& operator=(const SkelSkeletonData&) = delete;

    SkelBoneData* FindBone(std::string_view name) const;
    SkelSlotData* FindSlot(std::string_view name) const;
    SkelSkin* FindSkin(std::string_view name) const;
    SkelEventData* FindEvent(std::string_view name) const;
    SkelAnimation* FindAnimation(std::string_view name) const;

    std::string name;
    float width = 0.0f, height = 0.0f;  // the setup pose's size, as the file gives it
    std::vector<std::unique_ptr<SkelBoneData>> bones;  // parents before children
    std::vector<std::unique_ptr<SkelSlotData>> slots;  // in setup draw order
    std::vector<std::unique_ptr<SkelSkin>> skins;
    SkelSkin* defaultSkin = nullptr;  // the skin named "default", when there is one
    std::vector<std::unique_ptr<SkelEventData>> events;
    std::vector<std::unique_ptr<SkelAnimation>> animations;
    std::vector<std::unique_ptr<SkelConstraintData>> constraints;  // in the order they are applied
};
