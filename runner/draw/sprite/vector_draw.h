// Drawing vector sprites: each frame object is emitted as triangle lists,
// clip objects mask the objects after them through the stencil, and outlines
// get anti-aliasing fringes while they are switched on. Nothing is cached
// between calls. Main thread only (the working arrays are shared).
#pragma once

#include <cstdint>
#include <vector>

class CSprite;

// Draws the frame (wrapped into the timeline; nothing for a sprite without
// vector art or frames). Origin in pixels, angle in degrees, colour 0xBBGGRR,
// alpha 0..1.
void Sprite_DrawVector(const CSprite& sprite, int32_t frame, float xOrigin, float yOrigin, float x, float y,
                       float xscale, float yscale, float angle, uint32_t colour, float alpha);
// Repeats the frame over the view: across when tiling horizontally, down
// when tiling vertically, otherwise once in that direction.
void Sprite_DrawVectorTiled(const CSprite& sprite, int32_t frame, float x, float y, float xscale, float yscale,
                            bool tileX, bool tileY, float viewX, float viewY, float viewWidth, float viewHeight,
                            uint32_t colour, float alpha);

// Where the tiles of Sprite_DrawVectorTiled go: the first tile's position,
// the tile size and how many across and down; false when a scale is 0.
struct VectorTileLayout {
    float startX, startY, width, height;
    int32_t columns, rows;
};
bool VectorDraw_TileLayout(const CSprite& sprite, float x, float y, float xscale, float yscale, bool tileX, bool tileY,
                           float viewX, float viewY, float viewWidth, float viewHeight, VectorTileLayout* out);

// One render-state change of the clip sequence, as drawing made it.
struct VectorStencilStep {
    int32_t state;  // render state id
    uint32_t value;
};
// While a log is set, every stencil, colour-write and depth-write change is
// appended to it (tests check the clip sequence); null stops it.
void VectorDraw_SetStencilLog(std::vector<VectorStencilStep>* log);

// Triangles emitted since the counts were last cleared.
struct VectorDrawCounts {
    uint32_t fillTriangles = 0;
    uint32_t lineTriangles = 0;
    uint32_t fringeTriangles = 0;
    uint32_t texturedTriangles = 0;
};
extern VectorDrawCounts g_VectorDrawCounts;
