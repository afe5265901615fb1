// A tilemap's animation frame, advanced once a step.
#include <cmath>

#include "runner/assets/background.h"
#include "runner/room/layer.h"
#include "runner/room/tilemap/tilemap_draw.h"

void Tilemap_StepAnimation(CLayerTilemapElement* element, double fps)
{
    if (element == nullptr) return;
    const CBackground* tileset = Background_Get(element->tileset_index);
    // A tileset without frames or frame time, or a clock without speed,
    // would make the frame infinite or NaN: such a map keeps its frame.
    if (tileset == nullptr || tileset->frameLength <= 0 || tileset->framesPerTile <= 0 || !(fps > 0.0)) return;
    const double framesPerSecond = 1000000.0 / static_cast<double>(tileset->frameLength);
    const double frame = static_cast<double>(element->frame) + framesPerSecond / fps;
    element->frame = static_cast<float>(std::fmod(frame, static_cast<double>(tileset->framesPerTile)));
}
