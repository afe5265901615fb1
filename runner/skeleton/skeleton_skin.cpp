// Skins, and the lookups of skeleton data by name.
#include "runner/skeleton/skeleton_data.h"
#include "runner/skeleton/skeleton_timeline.h"

// Maps a slot index and attachment name to an attachment, and finds skeleton data's parts by name.
// SetAttachment and CopySkin fill the map, replacing whatever a key already held, while
// GetAttachment hands out a bare pointer that the skin's shared_ptr keeps alive. The Find methods
// return pointers still owned by the data's vectors, or null when no name matches.
void SkelSkin::SetAttachment(int32_t slotIndex, const std::string& attachmentName,
                             std::shared_ptr<SkelAttachment> attachment)
{
    m_entries[Key{slotIndex, attachmentName}] = std::move(attachment);
}

SkelAttachment* SkelSkin::GetAttachment(int32_t slotIndex, std::string_view attachmentName) const
{
    struct Probe {
        int32_t slot;
        std::string_view name;
    };
    // Searching by a string_view builds no std::string, so the map's lookup has to accept Probe as
    // well as Key.
    const auto found = m_entries.find(Probe{slotIndex, attachmentName});
    return found != m_entries.end() ? found->second.get() : nullptr;
}

void SkelSkin::CopySkin(const SkelSkin& other)
{
    for (const auto& [key, attachment] : other.m_entries) {
        // Meshes go in as new linked meshes; other kinds are the same object shared by both skins.
        if (attachment->kind == SKEL_ATTACHMENT_MESH)
            m_entries[key] = static_cast<const SkelMeshAttachment&>(*attachment).NewLinkedMesh();
        else
            m_entries[key] = attachment;
    }
}

SkelAnimation::SkelAnimation() = default;
SkelAnimation::~SkelAnimation() = default;

const SkelEventTimeline* SkelAnimation::Events() const
{
    for (const auto& timeline : timelines)
        if (const auto* events = dynamic_cast<const SkelEventTimeline*>(timeline.get())) return events;
    return nullptr;
}

SkelSkeletonData::SkelSkeletonData() = default;
SkelSkeletonData::~SkelSkeletonData() = default;

namespace {

template <class T>
T* SkelFindByName(const std::vector<std::unique_ptr<T>>& items, std::string_view name)
{
    // A linear search, so the first of two items with the same name wins.
    for (const auto& item : items)
        if (item->name == name) return item.get();
    return nullptr;
}

}  // namespace

SkelBoneData* SkelSkeletonData::FindBone(std::string_view n) const { return SkelFindByName(bones, n); }
SkelSlotData* SkelSkeletonData::FindSlot(std::string_view n) const { return SkelFindByName(slots, n); }
SkelSkin* SkelSkeletonData::FindSkin(std::string_view n) const { return SkelFindByName(skins, n); }
SkelEventData* SkelSkeletonData::FindEvent(std::string_view n) const { return SkelFindByName(events, n); }
SkelAnimation* SkelSkeletonData::FindAnimation(std::string_view n) const { return SkelFindByName(animations, n); }
