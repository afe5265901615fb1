// Layers and their elements. A room keeps its layers in a list ordered by
// depth (first = smallest); each layer keeps an ordered list of elements.
// Layers, elements and tile blocks are plain records from per-kind pools
// (runner/room/layer/layer_pools.cpp): they are recycled, never freed during play.
#pragma once

#include <cstdint>

#include "runner/core/hash_map.h"
#include "runner/core/value/value.h"

class CRoom;
class CInstance;
class CLayer;
class Layer_GCProxy;
struct RoomTileRecord;

enum LayerElementKind : int32_t {
    LAYER_ELEMENT_BACKGROUND = 1,
    LAYER_ELEMENT_INSTANCE = 2,
    LAYER_ELEMENT_TILE_LIST = 3,
    LAYER_ELEMENT_SPRITE = 4,
    LAYER_ELEMENT_TILEMAP = 5,
    LAYER_ELEMENT_PARTICLES = 6,
    LAYER_ELEMENT_TILE = 7,
    LAYER_ELEMENT_SEQUENCE = 8,
};

// The header every element record starts with.
struct CLayerElementBase {
    int32_t type = 0;
    int32_t id = -1;
    // Set while the element's run-time data exist in a live room (an attached
    // instance, tile blocks, a particle system, a sequence instance).
    bool runtimeData = false;
    // Never owned: it points into the game data or is shared with a template.
    const char* name = nullptr;
    CLayer* layer = nullptr;  // null while detached
    CLayerElementBase* next = nullptr;
    CLayerElementBase* prev = nullptr;
};

struct CLayerBackgroundData {
    bool visible = true;
    bool secondFlag = false;  // carried between rooms; nothing reads it
    int32_t sprite_index = -1;
    bool htiled = false;
    bool vtiled = false;
    float xscale = 1.0f;
    float yscale = 1.0f;
    bool stretch = false;
    uint32_t blendColour = 0xFFFFFF;
    float blendAlpha = 1.0f;
    float image_index = 0.0f;
    float image_speed = 1.0f;
    int32_t speed_type = 0;  // 0: image_speed counts per second, 1: per game frame
};

struct CLayerBackgroundElement : CLayerElementBase {
    CLayerBackgroundElement() { type = LAYER_ELEMENT_BACKGROUND; }
    CLayerBackgroundData* background = nullptr;  // owned
};

struct CLayerInstanceElement : CLayerElementBase {
    CLayerInstanceElement() { type = LAYER_ELEMENT_INSTANCE; }
    int32_t inst_id = -1;
    CInstance* instance = nullptr;  // set only while the run-time data exist
};

// One legacy tile as a tile block holds it: the integer fields of the tile
// record as floats.
struct LayerTileSlot {
    float x, y, backgroundIndex, sourceLeft, sourceTop, width, height, depth, id, xScale, yScale;
    float blend;
    float alpha;
    uint8_t visible;
};

struct TileBlock {
    static constexpr int32_t kSlots = 32;
    LayerTileSlot slots[kSlots];
    int32_t used = 0;
    TileBlock* next = nullptr;
    TileBlock* prev = nullptr;
};

// The legacy tiles a tile-list element is set up from (owned by the element).
struct LayerTileSource {
    int32_t count = 0;
    RoomTileRecord* tiles = nullptr;  // count records, owned
};

struct CLayerTileListElement : CLayerElementBase {
    CLayerTileListElement() { type = LAYER_ELEMENT_TILE_LIST; }
    LayerTileSource* tileSource = nullptr;
    int32_t tileCount = 0;
    TileBlock* firstBlock = nullptr;
    TileBlock* lastBlock = nullptr;
    int32_t blockCount = 0;
};

struct CLayerSpriteElement : CLayerElementBase {
    CLayerSpriteElement() { type = LAYER_ELEMENT_SPRITE; }
    int32_t sprite_index = -1;
    // Play position and direction inside the sprite's own frame sequence.
    float headPosition = 0.0f;
    float headDirection = 1.0f;
    float image_index = 0.0f;
    float image_speed = 1.0f;
    int32_t speed_type = 0;
    float image_xscale = 1.0f;
    float image_yscale = 1.0f;
    float image_angle = 0.0f;
    uint32_t image_blend = 0xFFFFFFFF;
    float image_alpha = 1.0f;
    float x = 0.0f;
    float y = 0.0f;
};

struct CLayerTilemapElement : CLayerElementBase {
    CLayerTilemapElement() { type = LAYER_ELEMENT_TILEMAP; }
    int32_t tileset_index = -1;
    float x = 0.0f;
    float y = 0.0f;
    int32_t width = 0;
    int32_t height = 0;
    float frame = 0.0f;
    // width x height cells, row by row. In a room asset it points into the
    // game data, still packed (packedBytes of them); in a live room it is owned.
    uint32_t* tiles = nullptr;
    uint32_t packedBytes = 0;
    uint32_t data_mask = 0x7FFFFFFF;
};

struct CLayerParticleElement : CLayerElementBase {
    CLayerParticleElement() { type = LAYER_ELEMENT_PARTICLES; }
    int32_t systemIndex = -1;  // the live particle system made for the element
    int32_t ps = -1;           // the particle-system asset
    float xscale = 1.0f;
    float yscale = 1.0f;
    float angle = 0.0f;
    uint32_t blend = 0xFFFFFF;
    float alpha = 1.0f;
    float x = 0.0f;
    float y = 0.0f;
};

struct CLayerTileElement : CLayerElementBase {
    CLayerTileElement() { type = LAYER_ELEMENT_TILE; }
    bool visible = false;
    int32_t sprite_index = -1;
    float x = 0.0f;
    float y = 0.0f;
    int32_t width = 0;
    int32_t height = 0;
    float image_xscale = 1.0f;
    float image_yscale = 1.0f;
    float image_angle = 0.0f;
    uint32_t image_blend = 0xFFFFFFFF;
    float image_alpha = 1.0f;
    int32_t xo = 0;
    int32_t yo = 0;
};

struct CLayerSequenceElement : CLayerElementBase {
    CLayerSequenceElement() { type = LAYER_ELEMENT_SEQUENCE; }
    int32_t seq_id = -1;
    int32_t sequenceInstance = -1;  // index in the sequence manager
    float image_speed = 1.0f;
    int32_t speedType = 0;
    float image_xscale = 1.0f;
    float image_yscale = 1.0f;
    float image_angle = 0.0f;
    uint32_t image_blend = 0xFFFFFFFF;
    float image_alpha = 1.0f;
    float x = 0.0f;
    float y = 0.0f;
    float head_position = 0.0f;
    // Properties set by script since creation (angle 0x100, position 0x4000,
    // scale 0x8000, head position 0x1000000000000).
    uint64_t changedMask = 0;
};

enum EffectParamType : uint32_t {
    EFFECT_PARAM_FLOAT = 1,
    EFFECT_PARAM_INT = 2,
    EFFECT_PARAM_BOOL = 3,
    EFFECT_PARAM_STRING = 4,
};

struct EffectParam {
    char* name = nullptr;  // owned
    uint32_t type = EFFECT_PARAM_FLOAT;
    int32_t count = 0;
    // count floats, integers, bytes or owned texts by type.
    void* values = nullptr;
};

struct CLayerEffectInfo {
    char* name = nullptr;  // the effect type, owned
    int32_t paramCount = 0;
    EffectParam* params = nullptr;  // paramCount, owned
    // 1: the effect applies to the layer's own drawing; 0: an effect layer,
    // applied to everything drawn below it.
    bool singleLayerOnly = true;
};
// Copies every name, value array and text.
CLayerEffectInfo* LayerEffectInfo_Copy(const CLayerEffectInfo* source);
void LayerEffectInfo_Free(CLayerEffectInfo* info);
void EffectParam_FreeValues(EffectParam* param);

class CLayer {
public:
    CLayer();
    CLayer(const CLayer&) = delete;
    CLayer& operator=(const CLayer&) = delete;

    int32_t id = -1;
    int32_t depth = 0;
    float xoffset = 0.0f;
    float yoffset = 0.0f;
    float hspeed = 0.0f;
    float vspeed = 0.0f;
    bool visible = true;
    bool beingDestroyed = false;  // a second destroy of the same layer does nothing
    // An element's instance is being destroyed while the layer still holds
    // the element: the layer cannot be destroyed under that removal.
    bool freeingElement = false;
    // Made by the runtime to hold what is placed by depth; destroyed when its
    // last element leaves, and the only kind an instance placed by depth joins.
    bool dynamic = false;
    // Owned unless it points into the game data.
    const char* name = nullptr;
    RValue beginScript;  // a script index, a method, or -1 for none
    RValue endScript;
    bool effectEnabled = true;
    bool effectToBeEnabled = true;
    RValue effect;  // an effect struct, or undefined
    CLayerEffectInfo* effectInfo = nullptr;
    // The particle system the effect built-ins made for this layer (-1 none),
    // and that system's layer element: the index alone could name a later
    // system that took the slot once the first was gone.
    int32_t effectSystem = -1;
    int32_t effectSystemElement = -1;
    int32_t shaderID = -1;
    CLayerElementBase* firstElement = nullptr;
    CLayerElementBase* lastElement = nullptr;
    int32_t elementCount = 0;
    // Of them, the elements that are not instances: the ones a step animates.
    int32_t otherElementCount = 0;
    CLayer* next = nullptr;  // toward larger depths
    CLayer* prev = nullptr;
    Layer_GCProxy* proxy = nullptr;
};

using LayerIdMap = CHashMap<int32_t, CLayer*, IdKeyTraits>;
using LayerElementIdMap = CHashMap<int32_t, CLayerElementBase*, IdKeyTraits>;
using LayerInstanceElementMap = CHashMap<int32_t, CLayerInstanceElement*, IdKeyTraits>;

// A room's layers: the depth-ordered list and its three id maps.
struct RoomLayers {
    CLayer* first = nullptr;
    CLayer* last = nullptr;
    int32_t count = 0;
    LayerIdMap layerIds;
    LayerElementIdMap elementIds;
    // Element lookups come in long runs on one element; this one is asked first.
    CLayerElementBase* lastHitElement = nullptr;
    LayerInstanceElementMap instanceElements;
};

// --- program-wide state ----------------------------------------------------------

extern int32_t g_LayerIdCounter;         // the last layer id handed out
extern int32_t g_LayerMinimumId;         // new layer ids lie above it
extern int32_t g_LayerElementIdCounter;  // the next element id
extern int32_t g_LayerTargetRoom;        // -1: layer built-ins act on the current room
extern bool g_LayerForceDrawDepth;
extern float g_LayerForcedDepth;
// The hidden instance in whose name layer scripts run is g_LayerScriptInstance
// (runner/core/gc/gc.h), which the collector keeps while a room exists.

// Takes the next element id.
inline int32_t Layer_NextElementId() { return g_LayerElementIdCounter++; }
void Layer_SetMinimumId(int32_t id);
// The room layer and element built-ins act on.
CRoom* Layer_GetTargetRoom();

// --- pools --------------------------------------------------------------------

// Fills the pools once per run; also drops a layer-script instance left from an earlier run.
void Layer_InitPools();
CLayer* LayerPool_TakeLayer();
// Releases the layer's name, values, effect description and proxy, and recycles it.
void LayerPool_ReturnLayer(CLayer* layer);
// A fresh element of a kind (pooled values); null for an unknown kind.
CLayerElementBase* LayerPool_TakeElement(int32_t kind);
// Resets an element to the pooled values of its kind and recycles it (owned
// parts are the caller's to free first).
void LayerPool_ReturnElement(CLayerElementBase* element);
TileBlock* LayerPool_TakeTileBlock();
void LayerPool_ReturnTileBlock(TileBlock* block);
CLayerParticleElement* Layer_AllocParticleSystemElement();
CLayerSequenceElement* Layer_AllocSequenceElement();

// Free count and next refill size of a pool, for tests: 0 layers, kinds 1-8, 9 tile blocks.
struct LayerPoolFigures {
    int32_t freeCount;
    int32_t refillCount;
};
LayerPoolFigures LayerPool_Figures(int32_t pool);

// --- lookups ------------------------------------------------------------------

CLayer* Room_GetLayerById(CRoom* room, int32_t layerId);
// The first layer in list order whose name equals the text ignoring letter case.
CLayer* Room_GetLayerByName(CRoom* room, const char* name);
// Consults and refreshes the room's last-hit element; layerOut may be null.
CLayerElementBase* Room_GetElementById(CRoom* room, int32_t elementId, CLayer** layerOut = nullptr);
int32_t Room_GetInstanceLayerId(CRoom* room, int32_t instanceId);
CLayer* Room_FindLayerAtDepth(CRoom* room, int32_t depth, bool dynamicOnly);
int32_t Layer_GetDepth(const CLayer* layer);

// --- building -----------------------------------------------------------------

// A new layer with the next layer id, inserted by depth after the layers of
// equal depth; with no room it is made but not inserted.
CLayer* Room_CreateLayer(CRoom* room, int32_t depth, const char* name);
CLayer* Room_CreateDynamicLayer(CRoom* room, int32_t depth);
// Links a layer in by depth (after equal depths) and enters it into the layer-id map.
void Room_InsertLayerByDepth(CRoom* room, CLayer* layer);
// Links a layer in at the end of the list and enters it into the layer-id map.
void Room_AppendLayer(CRoom* room, CLayer* layer);
// Unlinks a layer from the list and the layer-id map (it stays allocated).
void Room_UnlinkLayer(CRoom* room, CLayer* layer);
// Puts an element into the layer's list by the placement rule (or at the
// tail) and into the room's maps.
void Room_AttachElement(CRoom* room, CLayer* layer, CLayerElementBase* element, bool atTail);
// Takes the element out of its layer's list (the maps are the caller's).
void Layer_UnlinkElement(CLayer* layer, CLayerElementBase* element);
// The element takes the next element id and is attached; with setUp its
// run-time data are made at once. The element id, or -1 for a null argument.
int32_t Room_AddLayerElement(CRoom* room, CLayer* layer, CLayerElementBase* element, bool setUp);
int32_t Room_AddElementAtDepth(CRoom* room, int32_t depth, CLayerElementBase* element, bool setUp, bool dynamicOnly);

// --- instances ----------------------------------------------------------------

// Places an instance that is on no layer: on the layer its layer id names,
// else on the first dynamic layer of its depth (made when missing).
void Layer_AddInstance(CRoom* room, CInstance* instance);
void Layer_AddInstanceToLayer(CRoom* room, CLayer* layer, CInstance* instance);
// The instance's element to the head of its layer when the instance is
// active, to the tail when it is deactivated.
void Layer_RepositionInstanceElement(CRoom* room, CInstance* instance);
// The same, after the instance moved between the active and deactivated lists.
void Layer_RefileInstance(CRoom* room, CInstance* instance);
// Moves a layer to a new depth; a dynamic layer may merge into a dynamic
// layer of that depth when merge is set.
void Layer_SetDepth(CRoom* room, CLayer* layer, int32_t depth, bool merge);

// --- tilemaps -----------------------------------------------------------------

void Tilemap_Resize(CLayerTilemapElement* element, int32_t width, int32_t height);
// The element's cells as width x height words. A room asset's cells are still
// packed in the game data until something reads or writes them by cell: they
// are unpacked into an array the element owns then, so that writes land in
// the asset and never in the game data.
uint32_t* Tilemap_Cells(CLayerTilemapElement* element);
