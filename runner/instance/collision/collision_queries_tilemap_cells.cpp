// The cell walks of the tilemap tests. Cells are found from the shape's
// bounding rectangle; each non-empty cell in range is tested, the first hit
// ends the walk.
#include "runner/instance/collision/collision_queries_tilemap_cells.h"

#include <algorithm>
#include <cmath>

#include "runner/assets/sprite.h"
#include "runner/core/value/conversions.h"
#include "runner/instance/collision/instance_collision.h"
#include "runner/instance/instance.h"

namespace {

// Decides whether a point, rectangle, ellipse, line or instance hits the drawn tiles of one
// tilemap. Shapes are turned from room coordinates into a clamped cell range, and each cell's
// value is looked up to an image number, where 0 ends the matter for that cell. What remains is
// settled by the cell's rectangle or, for precise tests, by mapping the cell's corners onto the
// tileset sprite and asking its mask. The setup is read and never changed, and HasCells must pass
// before any cell arithmetic because the tile sizes are divisors.
constexpr uint32_t kTileIndexMask = 0x7FFFF;
constexpr uint32_t kMirrorBit = 0x10000000;
constexpr uint32_t kFlipBit = 0x20000000;
constexpr uint32_t kRotateBit = 0x40000000;

// The cells under a rectangle, clamped to the map.
struct CellRange {
    // First is a whole cell number, last keeps its fraction, and both ends are inclusive. With
    // 16-pixel tiles and the map at 0, a shape from 10 to 40 gives 0 and 2.5, so columns 0, 1 and
    // 2 are visited.
    int32_t firstColumn;
    float lastColumn;
    int32_t firstRow;
    float lastRow;

    bool Empty() const
    {
        // A shape off the map ends up here because each bound is clamped on one side only. Ending
        // left of the map leaves a negative last column against a first of 0; starting at column 5
        // of a 4-column map leaves 5 against a last of 3.
        return lastColumn < static_cast<float>(firstColumn) || lastRow < static_cast<float>(firstRow);
    }
};

CellRange RangeOfBox(const TilemapCollisionSetup& setup, float left, float top, float right, float bottom)
{
    const float tw = static_cast<float>(setup.tileset.tileWidth);
    const float th = static_cast<float>(setup.tileset.tileHeight);
    // The lower bound is raised to 0 before it is truncated, so truncation equals rounding down.
    // It is not limited to the map's width, which is what lets a shape beyond the far edge come
    // out empty.
    const float c0 = std::max((left - setup.originX) / tw, 0.0f);
    const float c1 = std::min((right - setup.originX) / tw, static_cast<float>(setup.map.width - 1));
    const float r0 = std::max((top - setup.originY) / th, 0.0f);
    const float r1 = std::min((bottom - setup.originY) / th, static_cast<float>(setup.map.height - 1));
    return {Real_TruncateToInt32(c0), c1, Real_TruncateToInt32(r0), r1};
}

// The corners of a shape's bounding rectangle may come in any order.
CellRange RangeOf(const TilemapCollisionSetup& setup, float x1, float y1, float x2, float y2)
{
    return RangeOfBox(setup, std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
}

// Guards the divisions by tile width and height, including the integer ones in
// Tilemap_TileCorners, which does not check for itself.
bool HasCells(const TilemapCollisionSetup& setup)
{
    return setup.tileset.tileWidth > 0 && setup.tileset.tileHeight > 0 && setup.map.width > 0 && setup.map.height > 0;
}

// The cell's rectangle in room coordinates.
struct CellBox {
    float left;
    float top;
    float right;
    float bottom;

    TileQuad Quad() const { return {{left, right, right, left}, {top, top, bottom, bottom}}; }
};

CellBox CellAt(const TilemapCollisionSetup& setup, int32_t column, int32_t row)
{
    const float tw = static_cast<float>(setup.tileset.tileWidth);
    const float th = static_cast<float>(setup.tileset.tileHeight);
    const float left = static_cast<float>(column) * tw + setup.originX;
    const float top = static_cast<float>(row) * th + setup.originY;
    return {left, top, left + tw, top + th};
}

// Rectangles that merely touch on the right or bottom edge of the cell do not overlap.
bool OverlapsCell(const CellBox& cell, float x1, float y1, float x2, float y2)
{
    // Touching on the cell's left or top edge does count: for a cell from 32 to 48, a shape ending
    // at 32 overlaps and one starting at 48 does not.
    return !(std::min(x1, x2) >= cell.right || cell.left > std::max(x1, x2) || std::min(y1, y2) >= cell.bottom ||
             cell.top > std::max(y1, y2));
}

// Calls test(column, row, drawn tile, cell value) for each non-empty cell in
// range until it answers true.
template <typename Test>
bool WalkCells(const TilemapCollisionSetup& setup, const CellRange& range, Test&& test)
{
    // The loops would find nothing either; this saves stepping through the columns when just the
    // rows are out of range.
    if (range.Empty()) return false;
    for (int32_t column = range.firstColumn; static_cast<float>(column) <= range.lastColumn; ++column)
        for (int32_t row = range.firstRow; static_cast<float>(row) <= range.lastRow; ++row) {
            uint32_t cellValue = 0;
            const uint32_t drawn = TilemapCells_DrawnTile(setup, column, row, &cellValue);
            if (drawn != 0 && test(column, row, drawn, cellValue)) return true;
        }
    return false;
}

int32_t Stride(const TilemapCollisionSetup& setup) { return setup.sprite->width; }

}  // namespace

// Column and row must lie inside the map, as they index the tiles unchecked; WalkCells relies on
// the clamped range and TilemapCells_Point on its own test.
uint32_t TilemapCells_DrawnTile(const TilemapCollisionSetup& setup, int32_t column, int32_t row, uint32_t* cellValue)
{
    const TilemapCollisionMap& map = setup.map;
    // Cells are stored row by row. Both masks apply before anything else, so a mirror, flip or
    // rotate bit they clear also has no effect on the corners later.
    const uint32_t value = map.tiles[row * map.width + column] & map.tileMask & g_TileMask;
    *cellValue = value;
    // Orientation bits do not make a cell non-empty: with index 0 nothing is drawn, whatever the
    // other bits say.
    const uint32_t index = value & kTileIndexMask;
    if (index == 0) return 0;
    // A frame table too short for the tile index is read as drawing nothing.
    const int64_t position =
        static_cast<int64_t>(index) * setup.tileset.framesPerTile + Real_TruncateToInt64(map.animationFrame);
    if (setup.tileset.frameTable == nullptr || position < 0 || position >= setup.tileset.frameTableLength) return 0;
    return setup.tileset.frameTable[position];
}

TileQuad Tilemap_TileCorners(const TilemapCollisionSetup& setup, uint32_t drawnTile, uint32_t cellValue)
{
    const int32_t tw = setup.tileset.tileWidth;
    const int32_t th = setup.tileset.tileHeight;
    // At least 1, since a sprite narrower than one tile would otherwise make the remainder and
    // division below divide by zero.
    const int32_t perRow = std::max(setup.sprite->width / tw, 1);
    // With a sprite 64 wide and 16-pixel tiles there are 4 per row, so tile 6 sits in column 2 of
    // row 1 and its top-left pixel is (32, 16).
    const float x0 = static_cast<float>(static_cast<int32_t>(drawnTile) % perRow * tw);
    const float y0 = static_cast<float>(static_cast<int32_t>(drawnTile) / perRow * th);
    const float x1 = x0 + static_cast<float>(tw);
    const float y1 = y0 + static_cast<float>(th);
    TileQuad quad{{x0, x1, x1, x0}, {y0, y0, y1, y1}};
    auto swap = [&quad](int a, int b) {
        std::swap(quad.x[a], quad.x[b]);
        std::swap(quad.y[a], quad.y[b]);
    };
    // Entry i is the image point shown at cell corner i, so exchanging entries turns the picture
    // while the cell stays put. Mirror exchanges left with right, flip exchanges top with bottom.
    if ((cellValue & kMirrorBit) != 0) {
        swap(0, 1);
        swap(2, 3);
    }
    if ((cellValue & kFlipBit) != 0) {
        swap(0, 3);
        swap(1, 2);
    }
    // A quarter turn clockwise: the cell's top-left corner now shows what was the image's
    // bottom-left. It must follow mirror and flip, because a turn and a single mirroring give a
    // different picture in the other order.
    if ((cellValue & kRotateBit) != 0) {
        // The copy is needed because the loop overwrites entry 0 before entry 1 reads it.
        const TileQuad old = quad;
        for (int i = 0; i < 4; ++i) {
            quad.x[i] = old.x[(i + 3) % 4];
            quad.y[i] = old.y[(i + 3) % 4];
        }
    }
    return quad;
}

bool TilemapCells_Point(const TilemapCollisionSetup& setup, float x, float y)
{
    if (!HasCells(setup)) return false;
    const float tw = static_cast<float>(setup.tileset.tileWidth);
    const float th = static_cast<float>(setup.tileset.tileHeight);
    // Rounding down, not truncating, keeps points just left of the map out: 3 pixels left with
    // 16-pixel tiles is -0.1875, which becomes -1 rather than column 0.
    const float column = std::floor((x - setup.originX) / tw);
    const float row = std::floor((y - setup.originY) / th);
    // A point that is no number lies in no cell either.
    if (!(column >= 0.0f && column < static_cast<float>(setup.map.width)) ||
        !(row >= 0.0f && row < static_cast<float>(setup.map.height)))
        return false;
    const auto c = static_cast<int32_t>(column);
    const auto r = static_cast<int32_t>(row);
    uint32_t cellValue = 0;
    const uint32_t drawn = TilemapCells_DrawnTile(setup, c, r, &cellValue);
    if (drawn == 0) return false;
    if (!setup.precise) return true;
    const TileQuad tile = Tilemap_TileCorners(setup, drawn, cellValue);
    const CellBox cell = CellAt(setup, c, r);
    // The half pixel samples pixel centres, which matters for mirrored tiles. In a cell starting
    // at 32 whose image spans 48 to 64, x = 32 gives 48.5, pixel 48; mirrored it gives 63.5, pixel
    // 63, where without the half it would be 64, outside the tile.
    const float fx = (x + 0.5f - cell.left) / tw;
    const float fy = (y + 0.5f - cell.top) / th;
    // Corner 0 is the origin, corner 1 the direction across the cell and corner 3 the direction
    // down it. On a rotated tile, moving across the cell therefore changes py, not px.
    const auto px = Real_TruncateToInt32(tile.x[0] + (tile.x[1] - tile.x[0]) * fx + (tile.x[3] - tile.x[0]) * fy);
    const auto py = Real_TruncateToInt32(tile.y[0] + (tile.y[1] - tile.y[0]) * fx + (tile.y[3] - tile.y[0]) * fy);
    // An image number past the sprite's last tile gives corners outside the sprite; such a pixel
    // counts as no hit.
    if (px < 0 || px >= setup.sprite->width || py < 0 || py >= setup.sprite->height) return false;
    return Mask_TestPixel(setup.sprite, setup.mask, px, py);
}

bool TilemapCells_Rect(const TilemapCollisionSetup& setup, float x1, float y1, float x2, float y2, bool precise)
{
    if (!HasCells(setup)) return false;
    return WalkCells(setup, RangeOf(setup, x1, y1, x2, y2),
                     [&](int32_t column, int32_t row, uint32_t drawn, uint32_t cellValue) {
                         // Pixels decide when both the query and the tileset's sprite ask for
                         // them. Otherwise being in range is the whole test, and the first
                         // non-empty cell is a hit.
                         if (!precise || !setup.precise) return true;
                         const CellBox cell = CellAt(setup, column, row);
                         if (!OverlapsCell(cell, x1, y1, x2, y2)) return false;
                         return PreciseCollision_RectTile(setup.sprite, setup.mask, cell.Quad(),
                                                          Tilemap_TileCorners(setup, drawn, cellValue), x1, y1, x2, y2,
                                                          Stride(setup));
                     });
}

bool TilemapCells_Ellipse(const TilemapCollisionSetup& setup, float x1, float y1, float x2, float y2, bool precise)
{
    if (!HasCells(setup)) return false;
    return WalkCells(setup, RangeOf(setup, x1, y1, x2, y2),
                     [&](int32_t column, int32_t row, uint32_t drawn, uint32_t cellValue) {
                         const CellBox cell = CellAt(setup, column, row);
                         // Unlike the rectangle, the ellipse still needs a test without pixels,
                         // because a cell in a corner of its bounding rectangle may lie outside
                         // the curve.
                         if (!precise || !setup.precise) return Collision_RectEllipse(cell.Quad(), x1, y1, x2, y2);
                         if (!OverlapsCell(cell, x1, y1, x2, y2)) return false;
                         return PreciseCollision_EllipseTile(setup.sprite, setup.mask, cell.Quad(),
                                                             Tilemap_TileCorners(setup, drawn, cellValue), x1, y1, x2,
                                                             y2, Stride(setup));
                     });
}

bool TilemapCells_Line(const TilemapCollisionSetup& setup, float x1, float y1, float x2, float y2, bool precise)
{
    if (!HasCells(setup)) return false;
    // Collision_RectLine and the clipping below need x1 <= x2. The ends are exchanged as whole
    // points, so the slope is kept and y may still run either way.
    if (x2 < x1) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    return WalkCells(setup, RangeOf(setup, x1, y1, x2, y2),
                     [&](int32_t column, int32_t row, uint32_t drawn, uint32_t cellValue) {
                         const CellBox cell = CellAt(setup, column, row);
                         if (!precise || !setup.precise) return Collision_RectLine(cell.Quad(), x1, y1, x2, y2);
                         if (!OverlapsCell(cell, x1, y1, x2, y2)) return false;
                         // Clipping works on copies, since the captured ends are shared by the
                         // whole walk and the next cell needs the full line again.
                         float sx = x1, sy = y1, ex = x2, ey = y2;
                         // A vertical line has no slope to divide out and goes to the mask test
                         // unclipped.
                         if (x1 != x2) {
                             const float slope = (y2 - y1) / (x2 - x1);
                             // Cuts the line to the cell's columns. From (0, 0) to (40, 20) the
                             // slope is 0.5, so a cell from 16 to 32 gets the piece from (16, 8)
                             // to (32, 16).
                             if (sx < cell.left) {
                                 sy += (cell.left - sx) * slope;
                                 sx = cell.left;
                             }
                             if (ex > cell.right) {
                                 // Measured from the start as already clipped, which still lies on
                                 // the line, so the result is the same as from the original start.
                                 ey = sy + (cell.right - sx) * slope;
                                 ex = cell.right;
                             }
                             // The range covers the line's bounding rectangle, so many cells in it
                             // may be missed by the line. In the example, the cell from 32 to 48
                             // gets y from 16 to 20, and the one in the row ending at 16 is
                             // dropped.
                             if ((sy < cell.top && ey < cell.top) || (sy >= cell.bottom && ey >= cell.bottom))
                                 return false;
                         }
                         return PreciseCollision_LineTile(setup.sprite, setup.mask, cell.Quad(),
                                                          Tilemap_TileCorners(setup, drawn, cellValue), sx, sy, ex, ey,
                                                          Stride(setup));
                     });
}

bool TilemapCells_Instance(const TilemapCollisionSetup& setup, CInstance* instance, const CSprite* maskSprite,
                           bool precise)
{
    if (!HasCells(setup)) return false;
    const float* box = instance->i_bbox;
    const float mapRight = setup.originX + static_cast<float>(setup.map.width * setup.tileset.tileWidth);
    const float mapBottom = setup.originY + static_cast<float>(setup.map.height * setup.tileset.tileHeight);
    // For a box wholly left of the map, left becomes the map's edge while right stays below it,
    // which yields an empty range.
    const float left = std::max(box[0], setup.originX);
    const float top = std::max(box[1], setup.originY);
    const float right = std::min(box[2], mapRight);
    const float bottom = std::min(box[3], mapBottom);
    // One precise side is enough here, as the instance brings a mask of its own. maskSprite must
    // not be null when precise is asked and the tileset's sprite is not precise.
    const bool perPixel = precise && (setup.precise || maskSprite->collisionKind == SPRITE_COLLISION_PRECISE);
    return WalkCells(setup, RangeOfBox(setup, left, top, right, bottom),
                     [&](int32_t column, int32_t row, uint32_t drawn, uint32_t cellValue) {
                         const CellBox cell = CellAt(setup, column, row);
                         // Without pixels the rounding below decides. For a cell starting at 32, a
                         // box from 20 to 32.3 gives 32 on both sides and misses; one reaching
                         // 32.5 gives 32 and 33 and passes on that axis.
                         if (perPixel)
                             return PreciseCollision_InstanceTile(instance, maskSprite, cell.Quad(),
                                                                  Tilemap_TileCorners(setup, drawn, cellValue),
                                                                  setup.mask, setup.sprite->width);
                         // The box and the cell must share at least one rounded pixel on both axes.
                         return std::floor(std::max(box[0], cell.left) + 0.49999f) !=
                                    std::floor(std::min(box[2], cell.right) + 0.5f) &&
                                std::floor(std::max(box[1], cell.top) + 0.49999f) !=
                                    std::floor(std::min(box[3], cell.bottom) + 0.5f);
                     });
}
