// The "Texture Group Info" display, drawn into the frame while the overlay's
// texture-group bit is set (texturegroup_set_mode's debug view).
#include <algorithm>
#include <cstring>

#include "runner/gfx/debug2d/debug_2d.h"
#include "runner/gfx/texture/texture_groups.h"
#include "runner/gfx/texture/texture_load_manager.h"

namespace {

constexpr float kGroupInfoX = 10.0f;
constexpr float kGroupInfoY = 100.0f;
// Least distance from the names to the status column, so that the columns keep their place while
// names are short.
constexpr uint32_t kGroupInfoMinimumColumn = 200;
constexpr uint32_t kGroupInfoText = 0xFFFFFFFFu;
constexpr uint32_t kGroupInfoOutline = 0xFF000000u;

bool GroupInfo_Shown(const TextureGroup* group)
{
    // The comparison covers the first 6 characters and minds case. It hides the same groups whose
    // pages TextureGroup_MarkPages marks as internal.
    return group != nullptr && group->name != nullptr && std::strncmp(group->name, "__OV__", 6) != 0;
}

const char* GroupInfo_StatusText(int32_t status)
{
    switch (status) {
    case TEXTURE_GROUP_FETCHED: return "Fetched";
    case TEXTURE_GROUP_LOADING: return "Loading";
    case TEXTURE_GROUP_LOADED: return "Loaded";
    case TEXTURE_GROUP_UNLOADED: return "Unloaded";
    default: return "Unknown";
    }
}

void GroupInfo_Line(float y, float column, const char* name, const char* status)
{
    // Names go through "%s", so a percent sign in one is drawn and not read as a format.
    DebugOverlay_DrawOutlinedText(kGroupInfoX, y, kGroupInfoOutline, kGroupInfoText, "%s", name);
    DebugOverlay_DrawOutlinedText(kGroupInfoX + column, y, kGroupInfoOutline, kGroupInfoText, "%s", status);
}

}  // namespace

void TextureLoadManager::ShowGroupInfo()
{
    const auto height = static_cast<float>(DEBUG_TEXT_LINE_HEIGHT);
    // A first pass measures only the names that will be shown, so a long hidden name does not push
    // the column out.
    uint32_t widest = 0;
    for (int32_t i = 0; i < TextureGroup_Count(); ++i)
        if (const TextureGroup* group = TextureGroup_Get(i); GroupInfo_Shown(group))
            widest = std::max(widest, DebugOverlay_TextWidth(group->name, -1));
    // A widest name of 150 gives 170, raised to 200; one of 230 gives 250.
    const auto column = static_cast<float>(std::max(widest + 20, kGroupInfoMinimumColumn));

    DebugOverlay_DrawOutlinedText(kGroupInfoX, kGroupInfoY, kGroupInfoOutline, kGroupInfoText, "Texture Group Info");
    // The title is at y = 100, the column heads two lines below it, and the first group one line
    // below those.
    float y = kGroupInfoY + 2.0f * height;
    GroupInfo_Line(y, column, "Name:", "Status:");
    for (int32_t i = 0; i < TextureGroup_Count(); ++i) {
        const TextureGroup* group = TextureGroup_Get(i);
        if (!GroupInfo_Shown(group)) continue;
        // The line moves down only for a group that is shown, so hidden ones leave no gaps.
        y += height;
        GroupInfo_Line(y, column, group->name, GroupInfo_StatusText(TextureGroup_GetStatus(i)));
    }
}
