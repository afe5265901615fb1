// What a skeleton record shows: skins (the data's, and ones built at run
// time), attachments by slot, custom attachments cut from bitmap sprites,
// slot colours and the per-slot reports.
#include <algorithm>
#include <string>
#include <vector>

#include "runner/assets/skeleton_instance.h"
#include "runner/assets/skeleton_skin_object.h"
#include "runner/collections/ds_entry_points.h"
#include "runner/collections/ds_list.h"
#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/core/value/value.h"
#include "runner/gfx/texture/texture_page_entry.h"
#include "runner/gfx/texture/texture_pages.h"
#include "runner/skeleton/skeleton.h"
#include "runner/skeleton/skeleton_atlas.h"
#include "runner/skeleton/skeleton_attachment.h"

namespace {

float SkinClamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

}  // namespace

// Builds a new skin by copying the named skins of the data into it in the order given. Names that
// are not found are logged and skipped, so the result can be an empty skin but is not null.
// Nothing is shown yet: the skin takes effect through SetCustomSkin.
CSkeletonSkin* CSkeletonInstance::CreateSkin(const char* name, const std::vector<std::string>& names)
{
    auto* made = new SkelSkin(name != nullptr ? name : "");
    for (const std::string& each : names) {
        const SkelSkin* from = data != nullptr ? data->FindSkin(each) : nullptr;
        if (from == nullptr) {
            g_DebugConsole->Output("Skin %s not found in skeleton\n", each.c_str());
            continue;
        }
        made->CopySkin(*from);
    }
    return new CSkeletonSkin(made, true);
}

void CSkeletonInstance::SetCustomSkin(CSkeletonSkin* skin)
{
    // A skin already on the skeleton is left alone, so its user count does not grow and the slots
    // keep their attachments.
    if (skeleton == nullptr || skin == nullptr || skeleton->GetSkin() == skin->skin) return;
    DropCustomSkin();
    // The record counts as a user for as long as it points to the skin.
    skin->AddUser();
    customSkin = skin;
    skeleton->SetSkin(skin->skin);
    // The slots may still show attachments of the previous skin, so they are filled again from the
    // setup pose. This also discards attachments and slot colours set by hand.
    Skeleton_SetSlotsToSetupPose(*skeleton);
}

void CSkeletonInstance::SetSkin(const char* name)
{
    // The custom skin is let go before any of the early returns, so a call that changes nothing
    // else still ends its use.
    DropCustomSkin();
    if (skeleton == nullptr) return;
    // A null name asks for the data's default skin; without one, or with an unnamed one, nothing
    // more happens.
    if (name == nullptr) {
        if (data->defaultSkin == nullptr || data->defaultSkin->name.empty()) return;
        name = data->defaultSkin->name.c_str();
    }
    const SkelSkin* current = skeleton->GetSkin();
    // Asking for the skin already shown keeps the slots, and so the attachments set on them.
    if (current != nullptr && current->name == name) return;
    // A name the data lacks leaves the skin, yet the slots still go back to the setup pose.
    skeleton->SetSkin(std::string_view(name));
    Skeleton_SetSlotsToSetupPose(*skeleton);
}

const char* CSkeletonInstance::GetSkinName() const
{
    const SkelSkin* skin = skeleton != nullptr ? skeleton->GetSkin() : nullptr;
    return skin != nullptr ? skin->name.c_str() : "";
}

// Answers whether SetAttachment could find the name: every skin of the data is searched, not just
// the one shown, and then the custom attachments. Custom ones belong to no slot and match by name
// alone.
bool CSkeletonInstance::FindAttachment(const char* slot, const char* name, bool customOnly) const
{
    if (!customOnly && skeleton != nullptr && data != nullptr) {
        const int32_t index = slot != nullptr ? skeleton->FindSlotIndex(slot) : -1;
        for (const auto& skin : data->skins)
            if (skin->GetAttachment(index, name) != nullptr) return true;
    }
    for (const auto& entry : custom)
        if (entry->attachment->name == name) return true;
    return false;
}

// Searches the current skin, then the other skins of the data, then the custom attachments, so a
// custom attachment is hidden by one of the same name that a skin has for the slot. `customOnly`
// goes straight to the last group. A null name empties the slot, while a name found nowhere leaves
// it as it was.
void CSkeletonInstance::SetAttachment(const char* slotName, const char* name, bool customOnly)
{
    if (skeleton == nullptr) {
        g_DebugConsole->Output("Skeleton instance invalid - attempting to set attachment \"%s\" on slot \"%s\"\n",
                               name != nullptr ? name : "", slotName != nullptr ? slotName : "");
        return;
    }
    SkelSkin* skin = skeleton->GetSkin();
    if (skin == nullptr) {
        g_DebugConsole->Output("Skeleton instance has no skin set so cannot set attachment \"%s\" on slot \"%s\"\n",
                               name != nullptr ? name : "", slotName != nullptr ? slotName : "");
        return;
    }
    SkelSlot* slot = slotName != nullptr ? skeleton->FindSlot(slotName) : nullptr;
    if (slot == nullptr) return;
    if (name == nullptr) {
        slot->SetAttachment(nullptr);
        return;
    }
    if (!customOnly) {
        const int32_t index = slot->data.index;
        if (SkelAttachment* found = skin->GetAttachment(index, name)) {
            slot->SetAttachment(found);
            return;
        }
        for (const auto& other : data->skins) {
            // The current skin has been searched above. It may also be a custom skin that is not
            // in this list at all.
            if (other.get() == skin) continue;
            if (SkelAttachment* found = other->GetAttachment(index, name)) {
                slot->SetAttachment(found);
                return;
            }
        }
    }
    for (const auto& entry : custom) {
        if (entry->attachment->name == name) {
            // The slot gets a plain pointer while `custom` keeps ownership, which is why removal
            // and replacement must go over the slots first.
            slot->SetAttachment(entry->attachment.get());
            return;
        }
    }
}

// The text belongs to the attachment, so it is good only while that attachment exists. An unknown
// or empty slot gives an empty string.
const char* CSkeletonInstance::GetAttachment(const char* slotName) const
{
    const SkelSlot* slot = skeleton != nullptr ? skeleton->FindSlot(slotName) : nullptr;
    const SkelAttachment* shown = slot != nullptr ? slot->GetAttachment() : nullptr;
    return shown != nullptr ? shown->name.c_str() : "";
}

// Turns one frame of a bitmap sprite into the texture rectangle, offset and tint that
// AddCustomAttachment wants.
void CSkeletonInstance::AddSpriteAttachment(const char* name, const CSprite* sprite, int32_t frame, float xOrigin,
                                            float yOrigin, float xscale, float yscale, float rotation, uint32_t colour,
                                            float alpha, bool replace)
{
    // The frame number wraps round: frame 5 of a sprite with 4 frames is frame 1.
    const TexturePageEntry* entry =
        sprite->frameCount > 0 ? sprite->GetFrameEntry(frame % sprite->frameCount) : nullptr;
    if (entry == nullptr) {
        g_ErrorConsole->Output("ERROR: Sprite '%s' is not valid for use as an attachment\n", sprite->name);
        return;
    }
    const TexturePage* page = GR_Texture_GetPage(entry->texture);
    // Besides a missing page, this keeps a zero size out of the divisions below.
    if (page == nullptr || page->width == 0 || page->height == 0) return;
    const float tw = page->width, th = page->height;
    // Pixels on the page become fractions of it: x 64 and width 32 on a page 256 wide give 0.25
    // and 0.375.
    const float uMin = entry->x / tw, vMin = entry->y / th;
    const float uMax = (entry->x + entry->w) / tw, vMax = (entry->y + entry->h) / th;
    // A cropped sprite only draws a warning; the attachment is still made, from the cropped size.
    if (entry->w != entry->originalWidth || entry->h != entry->originalHeight)
        g_DebugConsole->Output("WARNING: Sprite '%s' is cropped, sprites used by Spine must be uncropped\n",
                               sprite->name);
    // Red is in the lowest byte and blue in the third, so 0x0000FF is pure red.
    const SkeletonColour tint{SkinClamp01(static_cast<float>(colour & 0xFFu) / 255.0f),
                              SkinClamp01(static_cast<float>((colour >> 8) & 0xFFu) / 255.0f),
                              SkinClamp01(static_cast<float>((colour >> 16) & 0xFFu) / 255.0f), SkinClamp01(alpha)};
    AddCustomAttachment(name, sprite->name, entry->texture, entry->w, entry->h, uMin, vMin, uMax, vMax,
                        xOrigin - static_cast<float>(entry->xOffset), yOrigin - static_cast<float>(entry->yOffset),
                        xscale, yscale, rotation, tint, replace);
}

// Makes an attachment together with the atlas page and region it needs for drawing, and keeps them
// in `custom` under the name. It is not put on any slot, except where it takes the place of an
// older one of that name.
void CSkeletonInstance::AddCustomAttachment(const char* name, const char* pageName, int32_t texture, int32_t width,
                                            int32_t height, float uMin, float vMin, float uMax, float vMax, float x,
                                            float y, float xscale, float yscale, float rotation,
                                            const SkeletonColour& colour, bool replace)
{
    auto found = std::find_if(custom.begin(), custom.end(),
                              [&](const auto& entry) { return entry->attachment->name == name; });
    // A duplicate name is an error unless replacement was asked for, and the existing attachment
    // stays.
    if (found != custom.end() && !replace) {
        Error_Show("Custom attachment with name '%s' already exists", name);
        return;
    }
    // The parts point at one another: attachment to region, region to page, page to `record`. They
    // can do so because the struct stays at one heap address; moving the unique_ptr into `custom`
    // does not move the struct.
    auto made = std::make_unique<SkeletonCustomAttachment>();
    made->record = SkeletonPageRecord{nullptr, texture, 1};
    made->page = std::make_unique<SkelAtlasPage>();
    made->page->name = pageName != nullptr ? pageName : "";
    const TexturePage* record = GR_Texture_GetPage(texture);
    // The real page size is preferred; the attachment's own size stands in when the texture has no
    // page.
    made->page->width = record != nullptr ? record->width : width;
    made->page->height = record != nullptr ? record->height : height;
    made->page->rendererObject = &made->record;
    made->region = std::make_unique<SkelAtlasRegion>();
    SkelAtlasRegion& region = *made->region;
    region.name = name;
    region.page = made->page.get();
    region.width = region.originalWidth = width;
    region.height = region.originalHeight = height;
    region.u = uMin;
    region.v = vMin;
    region.u2 = uMax;
    region.v2 = vMax;
    made->attachment = std::make_shared<SkelRegionAttachment>(name);
    SkelRegionAttachment& attachment = *made->attachment;
    attachment.path = name;
    attachment.region = &region;
    attachment.width = static_cast<float>(width);
    attachment.height = static_cast<float>(height);
    attachment.x = x;
    attachment.y = y;
    attachment.scaleX = xscale;
    attachment.scaleY = yscale;
    attachment.rotation = rotation;
    attachment.color.Set(colour.r, colour.g, colour.b, colour.a);
    // Must come after the fields above, since the corner offsets are worked out from size, scale,
    // rotation and position.
    attachment.UpdateOffset();
    if (found == custom.end()) {
        custom.push_back(std::move(made));
        return;
    }
    // Slots showing the old attachment are switched over while it still exists; the assignment
    // after this destroys it.
    ReplaceSlotAttachment((*found)->attachment.get(), made->attachment.get());
    *found = std::move(made);
}

bool CSkeletonInstance::RemoveCustomAttachment(const char* name)
{
    auto found = std::find_if(custom.begin(), custom.end(),
                              [&](const auto& entry) { return entry->attachment->name == name; });
    if (found == custom.end()) return false;
    // The slots are emptied before the erase frees the attachment, or they would keep pointing at
    // it.
    ReplaceSlotAttachment((*found)->attachment.get(), nullptr);
    custom.erase(found);
    return true;
}

// Covers this record's own skeleton only. The old pointer is merely compared, never followed. A
// null one would match the empty slots and fill them.
void CSkeletonInstance::ReplaceSlotAttachment(const void* oldAttachment, SkelRegionAttachment* newAttachment)
{
    if (skeleton == nullptr) return;
    for (const auto& slot : skeleton->slots)
        if (slot->GetAttachment() == oldAttachment) slot->SetAttachment(newAttachment);
}

// Packs the colour with red lowest and the top byte always 0xFF; the slot's alpha has its own
// getter. Channels are cut, not rounded: 0.5 * 255 = 127.5 becomes 127. An unknown slot reads as
// opaque white.
uint32_t CSkeletonInstance::GetSlotColour(const char* slotName) const
{
    const SkelSlot* slot = skeleton != nullptr ? skeleton->FindSlot(slotName) : nullptr;
    if (slot == nullptr) return 0xFFFFFFFFu;
    const auto channel = [](float v) { return static_cast<uint32_t>(SkinClamp01(v) * 255.0f); };
    return 0xFF000000u | channel(slot->color.b) << 16 | channel(slot->color.g) << 8 | channel(slot->color.r);
}

float CSkeletonInstance::GetSlotAlpha(const char* slotName) const
{
    const SkelSlot* slot = skeleton != nullptr ? skeleton->FindSlot(slotName) : nullptr;
    return slot != nullptr ? slot->color.a : 1.0f;
}

// Reads red from the lowest byte, the layout GetSlotColour returns. The top byte is ignored and
// the slot's alpha stays.
void CSkeletonInstance::SetSlotColour(const char* slotName, uint32_t colour)
{
    SkelSlot* slot = skeleton != nullptr ? skeleton->FindSlot(slotName) : nullptr;
    if (slot == nullptr) return;
    slot->color.r = static_cast<float>(colour & 0xFFu) / 255.0f;
    slot->color.g = static_cast<float>((colour >> 8) & 0xFFu) / 255.0f;
    slot->color.b = static_cast<float>((colour >> 16) & 0xFFu) / 255.0f;
}

void CSkeletonInstance::SetSlotAlpha(const char* slotName, float alpha)
{
    SkelSlot* slot = skeleton != nullptr ? skeleton->FindSlot(slotName) : nullptr;
    if (slot == nullptr) return;
    slot->color.a = alpha;
    // All four channels are brought into 0..1, not just the alpha that was given.
    slot->color.Set(SkinClamp01(slot->color.r), SkinClamp01(slot->color.g), SkinClamp01(slot->color.b), SkinClamp01(slot->color.a));
}

// Appends one ds_map id per slot to the list, in slot order and not draw order. Earlier entries of
// the list stay, and the maps are left alive for whoever reads it. A slot showing nothing reports
// "(none)", unlike the empty string of GetAttachment.
void CSkeletonInstance::ListSlotData(int32_t list) const
{
    if (skeleton == nullptr) return;
    for (const auto& slot : skeleton->slots) {
        const SkelAttachment* shown = slot->GetAttachment();
        const int32_t map = DsMap_CreateFromPairs(3, "name", 0.0, slot->data.name.c_str(), "bone", 0.0,
                                                  slot->data.bone->name.c_str(), "attachment", 0.0,
                                                  shown != nullptr ? shown->name.c_str() : "(none)");
        RValue id;
        RValue_InitReal(&id, map);
        if (CDS_List* into = DsList_Get(list)) into->Add(&id);
    }
}
