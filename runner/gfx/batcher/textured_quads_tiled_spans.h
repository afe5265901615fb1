// The tiles a tiled entry draws along one axis of the view: all it needs,
// or, where those are more than the target's pixels can show, what shows.
#pragma once

#include <cstdint>
#include <vector>

// One axis of a tile drawn by a tiled entry: where its quad runs and the
// texture coordinates at either end.
struct TiledSpan {
    float from, to;
    float texFrom, texTo;
};

// One axis of a tiled entry: `count` tiles `pitch` apart from `start`, each
// quad running from its position + `near` over `size` (negative for a
// mirrored tile) with texture coordinates texFrom to texTo; the spans drawn.
struct TiledAxis {
    double count;
    float start, pitch, near, size;
    float texFrom, texTo;
    TiledSpan Tile(double k) const
    {
        const float from = start + static_cast<float>(k) * pitch + near;
        return {from, from + size, texFrom, texTo};
    }
};

// The spans drawn along one axis: every tile the view needs, or, when those
// are more than the target has pixels across the view, only what can show.
// A triangle covers a pixel when it holds the pixel's centre, so a tile under
// no centre draws nothing; the tile under each centre is drawn, with its
// neighbour where the centre lies so near their shared edge that the
// device's rounding of positions may give the pixel to the neighbour. Tiles
// far below that rounding would collapse to nothing, and on a multisampled
// target a pixel's other samples would fall in tiles not drawn: each centre
// then gets a span of its pixel in the texture coordinate the centre has in
// its tile.
// Either way the work stays within a few tiles a pixel. Axis 0 is x, 1 y;
// low and high bound the view along it.
void TiledEntry_Spans(int32_t axis, const TiledAxis& tiles, float low, float high, std::vector<TiledSpan>* spans);
