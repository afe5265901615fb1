// Drawing of the layer elements that are not instances: backgrounds,
// legacy tiles, sprites, tilemaps, particle systems, single tiles and
// sequences. A missing sprite, tileset or system draws nothing and the walk
// goes on.
#include "runner/assets/sprite.h"
#include "runner/core/error/error.h"
#include "runner/core/value/conversions.h"
#include "runner/draw/room/room_draw_frame.h"
#include "runner/draw/room/room_draw_layers.h"
#include "runner/draw/sprite/sprite_draw.h"
#include "runner/gfx/batcher/batcher.h"
#include "runner/gfx/batcher/batcher_device.h"
#include "runner/gfx/draw_colour.h"
#include "runner/gfx/gfx_builtins_internal.h"
#include "runner/gfx/matrices.h"
#include "runner/gfx/shader/constant_buffers.h"
#include "runner/gfx/shader/shader.h"
#include "runner/gfx/texture/texture.h"
#include "runner/room/layer.h"
#include "runner/room/layer/layer_element_hooks.h"
#include "runner/room/room.h"
#include "runner/room/tilemap/tilemap_draw.h"

namespace {

// Used as world, view and projection alike, so a vertex position is already a clip-space position.
constexpr float kElementIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The alpha is clamped as a number before it becomes a byte: one past the
// byte is opaque, whatever an int would make of it.
uint32_t LayerElement_VertexColour(uint32_t colour, float alpha)
{
    // The top byte of the colour is dropped, so only the alpha decides it: byte 255 with colour
    // 0x0000FF gives 0xFF0000FF.
    return (Colour_AlphaToByte(alpha) << 24) | (colour & 0xFFFFFFu);
}

// The four corners of clip space as one strip; a current shader gets the
// white texture under it, as it may sample its base texture.
void LayerBackground_FillStrip(uint32_t vertexColour)
{
    // Strip order: the two triangles share the second and third corners, so reordering the rows
    // would leave part of the target unfilled.
    const float corners[4][2] = {{-1.0f, -1.0f}, {-1.0f, 1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}};
    Texture* white = g_CurrentShader != nullptr ? Graphics::GetWhiteTexture() : nullptr;
    // With no shader, or no white texture to be had, the untextured vertices below are used
    // instead.
    if (white != nullptr) {
        auto* vertices = static_cast<VertexTextured*>(
            Graphics::AllocVerts(PRIMITIVE_TRIANGLE_STRIP, white, VERTEX_FORMAT_TEXTURED, 4));
        if (vertices == nullptr) return;
        // Texture coordinates run from 0 to 1 with v downwards: corner (-1, 1) gets (0, 0) and
        // corner (1, -1) gets (1, 1).
        for (int i = 0; i < 4; ++i)
            vertices[i] = {(corners[i][0] + 1.0f) * 0.5f,
                           (1.0f - corners[i][1]) * 0.5f,
                           vertexColour,
                           corners[i][0],
                           corners[i][1],
                           0.0f};
        return;
    }
    auto* vertices =
        static_cast<VertexColour*>(Graphics::AllocVerts(PRIMITIVE_TRIANGLE_STRIP, nullptr, VERTEX_FORMAT_COLOUR, 4));
    if (vertices == nullptr) return;
    for (int i = 0; i < 4; ++i) vertices[i] = {corners[i][0], corners[i][1], 0.0f, vertexColour};
}

// Fills the whole target with a colour: a strip over clip space under
// identity matrices, with culling and fog off.
void LayerBackground_Fill(uint32_t colour, float alpha)
{
    // What is already batched has to go out under the states and matrices it was queued with.
    Graphics::Flush();
    BatcherStates_Push();
    BatcherStates_Set(RS_CULLMODE, 0);
    BatcherStates_Set(RS_FOGENABLE, 0);
    float world[16];
    float view[16];
    float projection[16];
    // SetMatrices below replaces all three, so all three are kept for putting back.
    Graphics::GetMatrix(MATRIX_WORLD, world);
    Graphics::GetMatrix(MATRIX_VIEW, view);
    Graphics::GetMatrix(MATRIX_PROJECTION, projection);
    Graphics::SetMatrices(kElementIdentity, kElementIdentity, kElementIdentity);
    LayerBackground_FillStrip(LayerElement_VertexColour(colour, alpha));
    // The strip is only queued so far; it must be drawn before the matrices and states are
    // restored.
    Graphics::Flush();
    Graphics::SetMatrices(world, view, projection);
    BatcherStates_Pop();
}

// Inclusive overlap of a tile's own rectangle with the view extents; the
// layer's offsets are not part of the test.
bool LayerTile_Overlaps(const float rect[4], float x, float y, float width, float height)
{
    // A negative scale makes the width or height negative, so the edges are sorted first: x 100
    // with width -32 spans 68 to 100.
    const float x2 = x + width;
    const float y2 = y + height;
    const float left = x < x2 ? x : x2;
    const float right = x < x2 ? x2 : x;
    const float top = y < y2 ? y : y2;
    const float bottom = y < y2 ? y2 : y;
    // The rectangle is left, top, right, bottom. A tile whose right edge is 100 still counts
    // against a left extent of 100.
    return right >= rect[0] && left <= rect[2] && bottom >= rect[1] && top <= rect[3];
}

// Draws the tiles block by block along the chain, in slot order, so a later tile lands over an
// earlier one. A tile that is hidden, has no sprite or lies outside the view is skipped on its
// own.
void LayerDraw_TileList(const float rect[4], const CLayer* layer, const CLayerTileListElement* element)
{
    for (const TileBlock* block = element->firstBlock; block != nullptr; block = block->next) {
        // The second bound keeps the index inside the slot array even if the used count is larger.
        for (int32_t i = 0; i < block->used && i < TileBlock::kSlots; ++i) {
            const LayerTileSlot& tile = block->slots[i];
            if (tile.visible == 0) continue;
            const CSprite* sprite = Sprite_Get(Real_TruncateToInt32(tile.backgroundIndex));
            if (sprite == nullptr) continue;
            if (!LayerTile_Overlaps(rect, tile.x, tile.y, tile.width * tile.xScale, tile.height * tile.yScale))
                continue;
            // The layer's offsets enter only here, at the drawing position. The blend is cut to
            // its low 24 bits because the alpha goes separately.
            Sprite_DrawPart(sprite, 0, tile.sourceLeft, tile.sourceTop, tile.width, tile.height,
                            layer->xoffset + tile.x, layer->yoffset + tile.y, tile.xScale, tile.yScale,
                            static_cast<uint32_t>(Real_TruncateToInt64(tile.blend)) & 0xFFFFFFu, tile.alpha);
        }
    }
}

// The single-tile counterpart of the tile list: the same overlap test on the scaled size, then the
// part of frame 0 that starts at (xo, yo).
void LayerDraw_Tile(const float rect[4], const CLayer* layer, const CLayerTileElement* tile)
{
    if (!tile->visible) return;
    const CSprite* sprite = Sprite_Get(tile->sprite_index);
    if (sprite == nullptr) return;
    if (!LayerTile_Overlaps(rect, tile->x, tile->y, static_cast<float>(tile->width) * tile->image_xscale,
                            static_cast<float>(tile->height) * tile->image_yscale))
        return;
    Sprite_DrawPart(sprite, 0, static_cast<float>(tile->xo), static_cast<float>(tile->yo),
                    static_cast<float>(tile->width), static_cast<float>(tile->height), layer->xoffset + tile->x,
                    layer->yoffset + tile->y, tile->image_xscale, tile->image_yscale, tile->image_blend & 0xFFFFFFu,
                    tile->image_alpha);
}

// Takes no view rectangle and makes no overlap test of its own, unlike the tile functions.
void LayerDraw_Sprite(const CLayer* layer, const CLayerSpriteElement* element)
{
    const CSprite* sprite = Sprite_Get(element->sprite_index);
    if (sprite == nullptr) return;
    Sprite_Draw(sprite, element->image_index, layer->xoffset + element->x, layer->yoffset + element->y,
                element->image_xscale, element->image_yscale, element->image_angle, element->image_blend & 0xFFFFFFu,
                element->image_alpha);
}

}  // namespace

// Draws either a plain colour or a tiled sprite; in the second case the sprite record is changed
// for the length of the draw.
void Layer_DrawBackground(const float rect[4], CLayer* layer, CLayerBackgroundElement* element)
{
    const CLayerBackgroundData* data = element->background;
    if (data == nullptr || !data->visible) return;
    CSprite* sprite = Sprite_Get(data->sprite_index);
    // With no sprite the background is a colour over the whole target; the layer's offsets, the
    // scales and the tiling flags play no part.
    if (sprite == nullptr) {
        LayerBackground_Fill(data->blendColour, data->blendAlpha);
        return;
    }
    float xscale = data->xscale;
    float yscale = data->yscale;
    // Stretching replaces both scales so that one copy spans the room: a room 1280 wide and a
    // sprite 320 wide give 4. The size tests keep the divisions from a zero divisor; when one
    // fails, the background's own scales stay.
    if (data->stretch && g_RunRoom != nullptr && sprite->width > 0 && sprite->height > 0) {
        xscale = static_cast<float>(g_RunRoom->m_width) / static_cast<float>(sprite->width);
        yscale = static_cast<float>(g_RunRoom->m_height) / static_cast<float>(sprite->height);
    }
    if (sprite->NineSliceOn()) {
        // The tiled draw then refuses the sprite itself.
        Error_Show("Background can't draw sprites that have nine-slice drawing enabled\n");
    }
    // A background is laid from the sprite's top-left corner, whatever its origin.
    const int32_t xOrigin = sprite->xOrigin;
    const int32_t yOrigin = sprite->yOrigin;
    // This changes the sprite record itself, not a copy, so both values must be put back after the
    // draw or later users of the sprite would see a zero origin. Keep any early return out of this
    // stretch.
    sprite->xOrigin = 0;
    sprite->yOrigin = 0;
    // The extents are passed on as a corner and a size: 100, 50, 740, 530 becomes 100, 50 with 640
    // by 480.
    Sprite_DrawTiled(sprite, Real_TruncateToInt32(data->image_index), layer->xoffset, layer->yoffset, xscale, yscale,
                     data->htiled, data->vtiled, rect[0], rect[1], rect[2] - rect[0], rect[3] - rect[1],
                     data->blendColour & 0xFFFFFFu, data->blendAlpha);
    sprite->xOrigin = xOrigin;
    sprite->yOrigin = yOrigin;
}

// The type alone picks the cast and nothing checks it, so an element's type must match its class.
// Instance elements are drawn by Room_DrawLayers itself and do not come through here.
void LayerDraw_Element(const float rect[4], CLayer* layer, CLayerElementBase* element)
{
    switch (element->type) {
    case LAYER_ELEMENT_BACKGROUND:
        Layer_DrawBackground(rect, layer, static_cast<CLayerBackgroundElement*>(element));
        break;
    case LAYER_ELEMENT_TILE_LIST: LayerDraw_TileList(rect, layer, static_cast<CLayerTileListElement*>(element)); break;
    case LAYER_ELEMENT_SPRITE: LayerDraw_Sprite(layer, static_cast<CLayerSpriteElement*>(element)); break;
    case LAYER_ELEMENT_TILEMAP: {
        auto* tilemap = static_cast<CLayerTilemapElement*>(element);
        // The offsets are already added to the position, and the depth is the current one, which
        // the layer walk sets before it visits the elements.
        Layer_DrawTilemap(rect, layer, tilemap, tilemap->x + layer->xoffset, tilemap->y + layer->yoffset, g_GR_Depth);
        break;
    }
    case LAYER_ELEMENT_PARTICLES: Layer_DrawParticles(static_cast<CLayerParticleElement*>(element)); break;
    case LAYER_ELEMENT_TILE: LayerDraw_Tile(rect, layer, static_cast<CLayerTileElement*>(element)); break;
    case LAYER_ELEMENT_SEQUENCE: Layer_DrawSequence(rect, layer, static_cast<CLayerSequenceElement*>(element)); break;
    // A type with no case draws nothing, and the walk carries on with the next element.
    default: break;
    }
}
