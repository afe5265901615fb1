// Shared by the nine-slice files: the frame's place on its page, the column
// and row edges of the grid, and the vertices the slices become.
#pragma once

#include <cstdint>

class CSprite;
struct TexturePage;

// The frame as it lies on its page: the rectangle (px, py, pw, ph), where it
// sits inside the untrimmed frame (xo, yo) and its size there (cw, ch).
struct NineSliceSource {
    TexturePage* page;
    int32_t pageId;
    float px, py, pw, ph, xo, yo, cw, ch;
};

// The grid for a target of |W| by |H|: source edges c[4], r[4] in frame
// pixels, the centre scales and the mirroring of each axis. The centre's
// width in the target is (c[2] - c[1]) sx + fillX (fillX is not 0 only
// when the borders meet in the frame); rows alike.
struct NineSliceGrid {
    float c[4], r[4];
    float sx, sy;
    float fillX, fillY;
    float mx, my;
    float width, height;  // the target size made positive
};

// False when the sprite has no bitmap frame or its page cannot be had.
bool NineSlice_Source(const CSprite* sprite, int32_t frame, NineSliceSource* source);
NineSliceGrid NineSlice_Grid(const CSprite* sprite, float width, float height);
// The page coordinates (0 to 1) of a frame-pixel column or row.
float NineSlice_U(const NineSliceSource& source, float s);
float NineSlice_V(const NineSliceSource& source, float t);

// A vertex before placement: local position and texture coordinates.
struct NineSliceVertex {
    float x, y, u, v;
};
// Six vertices of the quad (x0, y0)-(x1, y1) with (u0, v0)-(u1, v1): top-left,
// top-right, bottom-left, then bottom-left, top-right, bottom-right; both
// triangles reversed when `reversed`.
void NineSlice_Quad(NineSliceVertex out[6], float x0, float y0, float x1, float y1, float u0, float v0, float u1,
                    float v1, bool reversed);

// Places the local vertices (minus the origin offset, turned by the angle in
// degrees, moved to x, y) and writes them into the batch on the page.
void NineSlice_Emit(const NineSliceSource& source, const NineSliceVertex* vertices, int32_t count, float x, float y,
                    float ox, float oy, float angle, uint32_t colour, float alpha);

// The cached path, for slices that repeat, mirror, appear once or hide.
void NineSlice_DrawTiled(const CSprite* sprite, float x, float y, float width, float height, float angle,
                         uint32_t colour, float alpha, int32_t frame, bool originUsed);
