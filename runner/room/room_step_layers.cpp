// What moves in a room every step without game code: layers and legacy
// backgrounds scroll by their speeds, and background, sprite and tilemap
// elements advance their frames.
#include "runner/assets/sprite.h"
#include "runner/core/timing.h"
#include "runner/instance/instance.h"
#include "runner/room/room.h"
#include "runner/room/sprite_frames.h"
#include "runner/room/tilemap/tilemap_draw.h"

namespace {

// One correction per step, not a remainder: a step larger than the frame
// count leaves the index out of range for the next step to pull back.
float RoomStep_WrapOnce(float index, int32_t frameCount)
{
    const auto n = static_cast<float>(frameCount);
    if (index >= n) return index - n;
    if (index < 0.0f) return index + n;
    return index;
}

void RoomStep_Background(CLayerBackgroundElement* element, double fps)
{
    CLayerBackgroundData* data = element->background;
    if (data == nullptr) return;
    if (data->speed_type == 1)
        data->image_index += data->image_speed;
    else if (fps != 0.0)
        data->image_index = static_cast<float>(data->image_index + data->image_speed / fps);
    data->image_index = RoomStep_WrapOnce(data->image_index, Sprite_GetFrameCount(data->sprite_index));
}

void RoomStep_SpriteSequence(CLayerSpriteElement* element, const CSprite* sprite, const SpriteFrameSequence& sequence,
                             double fps)
{
    const double divisor = sprite->playbackSpeedType == 0 ? fps : 1.0;
    if (divisor == 0.0) return;
    const float from = element->headPosition;
    element->headPosition =
        static_cast<float>(from + sprite->playbackSpeed / divisor * element->headDirection * element->image_speed);
    SpriteSequence_WrapHead(sprite, &element->headPosition, &element->headDirection);
    if (sequence.hasFramesTrack && sequence.keyCount > 0) {
        const int32_t key = SpriteFrames_KeyAtHead(sequence, element->headPosition);
        element->image_index = static_cast<float>(key);
    }
    SpriteSequence_QueueMessages(sprite, element, from, element->headPosition);
}

void RoomStep_Sprite(CLayerSpriteElement* element, double fps)
{
    const CSprite* sprite = Sprite_Get(element->sprite_index);
    SpriteFrameSequence sequence;
    if (sprite != nullptr && SpriteSequence_Get(sprite, &sequence)) {
        RoomStep_SpriteSequence(element, sprite, sequence, fps);
        return;
    }
    if (fps != 0.0 && sprite != nullptr) {
        const double divisor = sprite->playbackSpeedType == 0 ? fps : 1.0;
        element->image_index =
            static_cast<float>(element->image_index + sprite->playbackSpeed / divisor * element->image_speed);
    }
    element->image_index = RoomStep_WrapOnce(element->image_index, Sprite_GetFrameCount(element->sprite_index));
}

// False once the walk of the layer must stop: a deactivated instance's
// element, after which stand only more of them.
bool RoomStep_Element(CLayerElementBase* element, double fps)
{
    switch (element->type) {
    case LAYER_ELEMENT_BACKGROUND:
        RoomStep_Background(static_cast<CLayerBackgroundElement*>(element), fps);
        return true;
    case LAYER_ELEMENT_SPRITE: RoomStep_Sprite(static_cast<CLayerSpriteElement*>(element), fps); return true;
    case LAYER_ELEMENT_TILEMAP: Tilemap_StepAnimation(static_cast<CLayerTilemapElement*>(element), fps); return true;
    case LAYER_ELEMENT_INSTANCE: {
        const CInstance* instance = static_cast<CLayerInstanceElement*>(element)->instance;
        return instance == nullptr || (instance->m_Instflags & INSTANCE_DEACTIVATED) == 0;
    }
    default: return true;
    }
}

}  // namespace

void CRoom::StepLayers()
{
    for (CLayer* layer = m_Layers.first; layer != nullptr; layer = layer->next) {
        const double fps = GameClock_GetFPS(&g_GameClock);
        layer->xoffset += layer->hspeed;
        layer->yoffset += layer->vspeed;
        // A layer of instances alone has nothing to animate.
        if (layer->otherElementCount == 0) continue;
        for (CLayerElementBase* element = layer->firstElement; element != nullptr; element = element->next)
            if (!RoomStep_Element(element, fps)) break;
    }
}

void CRoom::ScrollBackgrounds()
{
    for (RoomBackground& background : m_Backgrounds) {
        background.x += background.horizontalSpeed;
        background.y += background.verticalSpeed;
    }
}

void Room_UpdateLayers(CRoom* room)
{
    if (room != nullptr) room->StepLayers();
}

void Room_ScrollBackgrounds(CRoom* room)
{
    if (room != nullptr) room->ScrollBackgrounds();
}
