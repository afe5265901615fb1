// Drawing a part of a background asset's image.
#include "runner/draw/sprite/background_draw.h"

#include "runner/assets/background.h"
#include "runner/gfx/batcher/textured_quads.h"

// Draws a rectangle of a background's image through its texture page entry where it has one, and
// otherwise straight from its texture.
bool Background_DrawGeneral(const CBackground* background, float left, float top, float width, float height, float x,
                            float y, float xScale, float yScale, float angle, uint32_t colour1, uint32_t colour2,
                            uint32_t colour3, uint32_t colour4, float alpha)
{
    if (background == nullptr) return false;
    // Both drawing calls take radians, so 90 degrees goes on as about 1.5708. The sign is kept.
    const float radians = angle * 3.1415927f / 180.0f;
    if (background->pageEntry != nullptr)
        return GR_TPE_DrawGeneral(background->pageEntry, left, top, width, height, x, y, xScale, yScale, radians,
                                  colour1, colour2, colour3, colour4, alpha);
    // Reached only without a page entry, so this path addresses the image by its texture.
    return GR_Texture_DrawGeneral(background->texture, left, top, width, height, x, y, xScale, yScale, radians, colour1,
                                  colour2, colour3, colour4, alpha);
}
