// The sprite preview control: a frame of a sprite, both chosen by references.
#include <cstdio>
#include <imgui.h>

#include "runner/assets/sprite.h"
#include "runner/core/value/conversions.h"
#include "runner/debug/debug_refs.h"
#include "runner/gfx/texture/texture_load_manager.h"
#include "runner/gfx/texture/texture_page_entry.h"
#include "runner/gfx/texture/texture_pages.h"
#include "runner/overlay/debug_views.h"

DBGSprite::DBGSprite(const char* label, int32_t spriteRef, int32_t imageRef, int32_t width, int32_t height)
    : DBGBound(label, spriteRef), imageRef(imageRef), width(width), height(height)
{
}

// The base class saves whatever ref names, so ref is pointed at the image reference for the second
// call and put back after it. One object thus receives two entries, each under its own reference's
// name.
void DBGSprite::SaveToJson(json_object* object)
{
    DBGBound::SaveToJson(object);
    const int32_t spriteRef = ref;
    ref = imageRef;
    DBGBound::SaveToJson(object);
    ref = spriteRef;
}

// Runs once per pasted key. The base ignores a key that isn't its reference's name, so trying both
// references lets the matching one take the value.
void DBGSprite::LoadFromJson(const char* key, json_object* value)
{
    DBGBound::LoadFromJson(key, value);
    const int32_t spriteRef = ref;
    ref = imageRef;
    DBGBound::LoadFromJson(key, value);
    ref = spriteRef;
}

void DBGSprite::Draw()
{
    RValue spriteValue;
    RValue imageValue;
    const bool spriteRead = Read(&spriteValue);
    const DbgRef* image = DbgRef_Find(imageRef);
    const bool imageRead = image != nullptr && DbgRef_Get(image, &imageValue);
    // The conversion and the free below need an initialised value even when the reference is
    // missing or its read failed; Read does the same for spriteValue.
    if (!imageRead) RValue_InitUndefined(&imageValue);
    const int32_t spriteIndex = RValue_ToInt32(&spriteValue);
    const int32_t frameValue = RValue_ToInt32(&imageValue);
    RValue_Free(&spriteValue);
    RValue_Free(&imageValue);
    BeginLabelled(spriteRead && imageRead);
    CSprite* sprite = spriteRead && imageRead ? Sprite_Get(spriteIndex) : nullptr;
    if (sprite != nullptr && sprite->frameCount > 0) {
        // The remainder keeps the sign of frameValue, so a negative one is lifted back into range:
        // with 4 frames, 9 gives 1 and -1 gives 3. The frameCount test above keeps the divisor
        // from being zero.
        int32_t frame = frameValue % sprite->frameCount;
        if (frame < 0) frame += sprite->frameCount;
        const char* name = Sprite_GetName(spriteIndex);
        ImGui::Text("%s - frame %d/%d", name != nullptr ? name : "", frame, sprite->frameCount);
        const TexturePageEntry* entry = sprite->GetFrameEntry(frame);
        TexturePage* page = entry != nullptr ? GR_Texture_Get(entry->texture) : nullptr;
        if (entry != nullptr && page != nullptr && entry->cropWidth > 0) {
            // A size below 1 means automatic. Automatic height follows the chosen width: a 32 by
            // 64 crop with width 64 and height 0 is drawn 64 * 64 / 32 = 128 high. The cropWidth
            // test above guards that division.
            const float w = width >= 1 ? static_cast<float>(width) : static_cast<float>(entry->cropWidth);
            const float h = height >= 1 ? static_cast<float>(height)
                                        : static_cast<float>(entry->cropHeight) * w / entry->cropWidth;
            const ImVec2 start = ImGui::GetCursorPos();
            ImGui::SetCursorPos(ImVec2(start.x + entry->xOffset, start.y + entry->yOffset));
            const ImVec2 uv0(entry->x * page->texelWidth, entry->y * page->texelHeight);
            const ImVec2 uv1((entry->x + entry->cropWidth) * page->texelWidth,
                             (entry->y + entry->cropHeight) * page->texelHeight);
            ImGui::Image(static_cast<ImTextureID>(page->texture), ImVec2(w, h), uv0, uv1);
            // Measured from start, not from the shifted image position, so the frame's offset
            // doesn't move what is laid out next.
            ImGui::SetCursorPos(ImVec2(start.x + w, start.y + h));
        }
    }
    EndLabelled();
}
