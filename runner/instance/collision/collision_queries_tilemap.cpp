// The tilemap tests: each finds the tilemap, its tileset and the tileset's
// sprite, walks the cells and lists the tilemap on a hit.
#include "runner/instance/collision/collision_queries_tilemap.h"

#include <algorithm>

#include "runner/assets/sprite.h"
#include "runner/core/error/error.h"
#include "runner/core/object/object_base.h"
#include "runner/instance/collision/collision_queries_tilemap_cells.h"
#include "runner/instance/instance.h"
#include "runner/instance/instance_bbox.h"
#include "runner/instance/motion/instance_motion.h"

namespace {

// Answers whether a shape, or an instance at a trial position, touches a solid cell of one
// tilemap. Each test lets Tilemap_Setup turn the element id into map, tileset record, sprite and
// mask, gives that setup to the cell walk for its shape, and passes the answer through Hit, which
// lists the tilemap when it is true. Maps and tilesets come from the hooks in
// g_TilemapCollisionHooks; while findMap is unset, every test answers false.
bool Hit(bool hit, int32_t elementId, CollisionHits* hits)
{
    if (hit) CollisionHits_AddTilemap(hits, elementId);
    return hit;
}

// The instance is moved for the test and put back, position and box values
// alike, however the test ends.
class TrialPosition {
public:
    TrialPosition(CInstance* instance, float x, float y) : m_instance(instance), m_x(instance->i_x), m_y(instance->i_y)
    {
        // A dirty box is brought up to date before it is saved, or the destructor would put back
        // stale values.
        if ((instance->m_Instflags & INSTANCE_BBOX_DIRTY) != 0) Instance_ComputeBoundingBox(instance, true);
        std::copy(instance->i_bbox, instance->i_bbox + 4, m_box);
        Instance_SetPosition(instance, x, y);
        // Runs after the move, so that the tests read the box of the trial position.
        if ((instance->m_Instflags & INSTANCE_BBOX_DIRTY) != 0) Instance_ComputeBoundingBox(instance, false);
    }
    ~TrialPosition()
    {
        // Position first, box last: whatever the move does to the box is then overwritten by the
        // saved values.
        Instance_SetPosition(m_instance, m_x, m_y);
        std::copy(m_box, m_box + 4, m_instance->i_bbox);
    }
    // A second copy would put the instance back twice, so copying is ruled out.
    TrialPosition(const TrialPosition&) = delete;
    TrialPosition& operator=(const TrialPosition&) = delete;

private:
    // Not owned; the instance has to outlive the trial.
    CInstance* m_instance;
    float m_x;
    float m_y;
    float m_box[4];
};

}  // namespace

// Fills the setup step by step, so its contents count only when the answer is true. A missing map
// or an unusable sprite fails silently; only a missing tileset is reported.
bool Tilemap_Setup(int32_t elementId, const char* routineName, TilemapCollisionSetup* setup)
{
    if (!Tilemap_FindCollisionMap(elementId, &setup->map)) return false;
    const TilesetCollisionInfo* tileset = Tileset_FindCollisionInfo(setup->map.tilesetIndex);
    if (tileset == nullptr) {
        Error_Show("%s() - could not find tileset for this map", routineName);
        return false;
    }
    setup->tileset = *tileset;
    const CSprite* sprite = Sprite_Get(tileset->spriteIndex);
    if (sprite == nullptr || sprite->frameCount <= 0) return false;
    setup->sprite = sprite;
    // May be null, which the pixel tests take as solid.
    setup->mask = SpriteMask_Get(sprite);
    setup->precise = sprite->collisionKind == SPRITE_COLLISION_PRECISE;
    // Cells are laid out from the element's position plus the layer's offset: x 100 with layerX 20
    // starts at 120.
    setup->originX = setup->map.x + setup->map.layerX;
    setup->originY = setup->map.y + setup->map.layerY;
    return true;
}

bool Tilemap_PointPlace(float x, float y, int32_t elementId, CollisionHits* hits)
{
    TilemapCollisionSetup setup;
    if (!Tilemap_Setup(elementId, "Tilemap_PointPlace", &setup)) return false;
    return Hit(TilemapCells_Point(setup, x, y), elementId, hits);
}

bool Tilemap_CollisionRect(float x1, float y1, float x2, float y2, int32_t elementId, CollisionHits* hits, bool precise)
{
    TilemapCollisionSetup setup;
    if (!Tilemap_Setup(elementId, "Tilemap_CollisionRect", &setup)) return false;
    return Hit(TilemapCells_Rect(setup, x1, y1, x2, y2, precise), elementId, hits);
}

bool Tilemap_CollisionEllipse(float x1, float y1, float x2, float y2, int32_t elementId, CollisionHits* hits,
                              bool precise)
{
    TilemapCollisionSetup setup;
    // The ellipse reports a missing tileset under the rectangle's name.
    if (!Tilemap_Setup(elementId, "Tilemap_CollisionRect", &setup)) return false;
    return Hit(TilemapCells_Ellipse(setup, x1, y1, x2, y2, precise), elementId, hits);
}

bool Tilemap_CollisionLine(float x1, float y1, float x2, float y2, int32_t elementId, CollisionHits* hits, bool precise)
{
    TilemapCollisionSetup setup;
    if (!Tilemap_Setup(elementId, "Tilemap_CollisionLine", &setup)) return false;
    return Hit(TilemapCells_Line(setup, x1, y1, x2, y2, precise), elementId, hits);
}

bool Tilemap_InstancePlace(CInstance* instance, float x, float y, int32_t elementId, CollisionHits* hits, bool precise)
{
    if (instance == nullptr || instance->m_objectKind != OBJECT_KIND_INSTANCE) return false;
    // Set up before the checks that can still return early; its destructor restores the instance
    // on each of those paths.
    TrialPosition trial(instance, x, y);
    const CSprite* maskSprite = Instance_GetCollisionSprite(instance);
    if (maskSprite == nullptr || maskSprite->frameCount <= 0) return false;
    TilemapCollisionSetup setup;
    if (!Tilemap_Setup(elementId, "Tilemap_InstancePlace", &setup)) return false;
    return Hit(TilemapCells_Instance(setup, instance, maskSprite, precise), elementId, hits);
}

// Leaves x and y untouched on failure, so callers must test the answer before using them.
bool Tilemap_GetPosition(int32_t elementId, float* x, float* y)
{
    TilemapCollisionMap map;
    if (!Tilemap_FindCollisionMap(elementId, &map)) return false;
    *x = map.x;
    *y = map.y;
    return true;
}

// Clears only the top bit of a cell value: 0x80000005 becomes 5.
uint32_t g_TileMask = 0x7FFFFFFF;
TilemapCollisionHooks g_TilemapCollisionHooks;

bool Tilemap_FindCollisionMap(int32_t elementId, TilemapCollisionMap* out)
{
    return g_TilemapCollisionHooks.findMap != nullptr && g_TilemapCollisionHooks.findMap(elementId, out);
}

// An unset hook looks like an unknown tileset, which Tilemap_Setup then reports as an error.
const TilesetCollisionInfo* Tileset_FindCollisionInfo(int32_t tilesetIndex)
{
    if (g_TilemapCollisionHooks.findTileset == nullptr) return nullptr;
    return g_TilemapCollisionHooks.findTileset(tilesetIndex);
}
