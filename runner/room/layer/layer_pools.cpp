// The record pools of layers, elements and tile blocks. A pool hands out
// records in last-returned-first order and, when empty, makes a batch of
// records at once, doubling the batch each time, so that making and removing
// elements during play costs no allocation in the common case. Batches live
// until the program ends.
#include <new>
#include <vector>

#include "runner/core/gc/gc.h"
#include "runner/core/memory/memory_poison.h"
#include "runner/gamedata/game_data.h"
#include "runner/instance/collision/collision_queries_tilemap.h"
#include "runner/instance/instance.h"
#include "runner/room/layer.h"
#include "runner/room/layer/layer_scripts.h"
#include "runner/room/layer/layer_walk.h"
#include "runner/room/room_record.h"

// Keeps the layer system's shared counters and settings, and lends out recycled records for
// layers, elements and tile blocks. LayerPool_TakeElement picks a pool by the kind asked for, and
// LayerPool_ReturnElement by the record's own type, so that type must be unchanged when the record
// comes back. Returning a record rebuilds it with its default constructor, so the next taker
// starts from default values. Layer_InitPools makes the first batches ahead of play; a pool it has
// not reached makes its first batch on the first take.
int32_t g_LayerIdCounter = 0;
int32_t g_LayerMinimumId = 0;
int32_t g_LayerElementIdCounter = 0;
// -1 means the running room, as Layer_GetTargetRoom reads it.
int32_t g_LayerTargetRoom = -1;
bool g_LayerForceDrawDepth = false;
float g_LayerForcedDepth = 0.0f;

namespace {

// A record is on the free stack only while nobody holds it; returning one twice would give it to
// two owners. The pool takes no lock, so its calls must not overlap.
template <typename Record>
class LayerRecordPool {
public:
    // The initial size must be above zero: zero doubled stays zero, and Take would then read the
    // back of an empty stack.
    explicit LayerRecordPool(int32_t initial) : m_refill(initial) {}

    Record* Take()
    {
        if (m_free.empty()) Refill();
        Record* record = m_free.back();
        m_free.pop_back();
        // Must come before the caller touches the record, which has been poisoned since its last
        // return.
        memory_poison::Unpoison(record, sizeof(Record));
        return record;
    }
    // A returned record is poisoned in the sanitized build, so that a walk
    // still holding it is caught.
    void Return(Record* record)
    {
        // Destroyed and rebuilt in place, so memory on the free stack always holds a constructed
        // record and Take needs no constructor call. Both steps write to the record and so must
        // come before the poisoning.
        record->~Record();
        new (record) Record();
        memory_poison::Poison(record, sizeof(Record));
        // Never allocates: the stack was reserved for every record made.
        m_free.push_back(record);
    }
    void Fill()
    {
        // Tests the records ever made, not those free: a pool in use whose stack has run empty is
        // not filled again here.
        if (m_made == 0) Refill();
    }
    // The free records and the size of the next batch: a pool started with 32 and filled once,
    // with none taken, gives 32 and 64.
    LayerPoolFigures Figures() const { return {static_cast<int32_t>(m_free.size()), m_refill}; }

private:
    void Refill()
    {
        const int32_t batch = m_refill;
        Record* records = new Record[static_cast<size_t>(batch)];
        m_batches.push_back(records);
        m_made += batch;
        // Room for every record made so far, not just this batch: after batches of 32 and 64 the
        // stack can hold all 96, so Return does not grow it.
        m_free.reserve(static_cast<size_t>(m_made));
        // Pushed so that the batch's first record is handed out first.
        for (int32_t i = batch - 1; i >= 0; --i) m_free.push_back(&records[i]);
        m_refill = batch * 2;
    }

    std::vector<Record*> m_free;
    std::vector<Record*> m_batches;
    int32_t m_made = 0;
    int32_t m_refill;
};

struct LayerPools {
    LayerRecordPool<CLayer> layers{32};
    LayerRecordPool<CLayerBackgroundElement> backgrounds{32};
    LayerRecordPool<CLayerInstanceElement> instances{256};
    LayerRecordPool<CLayerTileListElement> tileLists{32};
    LayerRecordPool<CLayerSpriteElement> sprites{64};
    LayerRecordPool<CLayerTilemapElement> tilemaps{32};
    LayerRecordPool<CLayerParticleElement> particles{32};
    LayerRecordPool<CLayerTileElement> tiles{1024};
    LayerRecordPool<CLayerSequenceElement> sequences{32};
    LayerRecordPool<TileBlock> tileBlocks{32};
};

// Made on first use and kept for the whole program: records handed out must
// outlive every room, whatever order static objects are destroyed in.
LayerPools& LayerPools_Get()
{
    static LayerPools* pools = new LayerPools();
    return *pools;
}

bool s_layerPoolsFilled = false;

}  // namespace

CLayer::CLayer()
{
    // Runs again whenever a layer is returned, so the scripts are back at -1 and the effect at
    // undefined before the next owner gets the record.
    RValue_InitReal(&beginScript, -1.0);
    RValue_InitReal(&endScript, -1.0);
    RValue_InitUndefined(&effect);
}

void Layer_InitPools()
{
    // A second call also skips the last two steps, so the script instance is dropped and
    // g_TileMask set here only once.
    if (s_layerPoolsFilled) return;
    s_layerPoolsFilled = true;
    LayerPools& pools = LayerPools_Get();
    pools.layers.Fill();
    pools.backgrounds.Fill();
    pools.instances.Fill();
    pools.tileLists.Fill();
    pools.sprites.Fill();
    pools.tilemaps.Fill();
    pools.particles.Fill();
    pools.tiles.Fill();
    pools.sequences.Fill();
    pools.tileBlocks.Fill();
    Layer_DropScriptInstance();
    g_TileMask = 0x7FFFFFFF;
}

CLayer* LayerPool_TakeLayer() { return LayerPools_Get().layers.Take(); }

void LayerPool_ReturnLayer(CLayer* layer)
{
    if (layer == nullptr) return;
    // A name that lies inside the loaded game data does not belong to the layer; any other name
    // must have been made with new[].
    if (!GameData_Contains(layer->name)) delete[] layer->name;
    LayerEffectInfo_Free(layer->effectInfo);
    RValue_Free(&layer->beginScript);
    RValue_Free(&layer->endScript);
    RValue_Free(&layer->effect);
    // The proxy and any walk are told while the layer still has its fields, since Return resets
    // them and offers the record to the next Take.
    Layer_GCProxy_Detach(layer->proxy);
    LayerWalk::LayerFreed(layer);
    LayerPools_Get().layers.Return(layer);
}

CLayerElementBase* LayerPool_TakeElement(int32_t kind)
{
    LayerPools& pools = LayerPools_Get();
    switch (kind) {
    case LAYER_ELEMENT_BACKGROUND: return pools.backgrounds.Take();
    case LAYER_ELEMENT_INSTANCE: return pools.instances.Take();
    case LAYER_ELEMENT_TILE_LIST: return pools.tileLists.Take();
    case LAYER_ELEMENT_SPRITE: return pools.sprites.Take();
    case LAYER_ELEMENT_TILEMAP: return pools.tilemaps.Take();
    case LAYER_ELEMENT_PARTICLES: return pools.particles.Take();
    case LAYER_ELEMENT_TILE: return pools.tiles.Take();
    case LAYER_ELEMENT_SEQUENCE: return pools.sequences.Take();
    // An unknown kind gives null, so a caller that takes the kind from data must check the result
    // before setting fields.
    default: return nullptr;
    }
}

void LayerPool_ReturnElement(CLayerElementBase* element)
{
    if (element == nullptr) return;
    LayerPools& pools = LayerPools_Get();
    // The cast must match the pool the record came from, because Return destroys and rebuilds it
    // as that type. A record of unknown type goes to no pool.
    switch (element->type) {
    case LAYER_ELEMENT_BACKGROUND: pools.backgrounds.Return(static_cast<CLayerBackgroundElement*>(element)); break;
    case LAYER_ELEMENT_INSTANCE: pools.instances.Return(static_cast<CLayerInstanceElement*>(element)); break;
    case LAYER_ELEMENT_TILE_LIST: pools.tileLists.Return(static_cast<CLayerTileListElement*>(element)); break;
    case LAYER_ELEMENT_SPRITE: pools.sprites.Return(static_cast<CLayerSpriteElement*>(element)); break;
    case LAYER_ELEMENT_TILEMAP: pools.tilemaps.Return(static_cast<CLayerTilemapElement*>(element)); break;
    case LAYER_ELEMENT_PARTICLES: pools.particles.Return(static_cast<CLayerParticleElement*>(element)); break;
    case LAYER_ELEMENT_TILE: pools.tiles.Return(static_cast<CLayerTileElement*>(element)); break;
    case LAYER_ELEMENT_SEQUENCE: pools.sequences.Return(static_cast<CLayerSequenceElement*>(element)); break;
    default: break;
    }
}

TileBlock* LayerPool_TakeTileBlock() { return LayerPools_Get().tileBlocks.Take(); }
void LayerPool_ReturnTileBlock(TileBlock* block)
{
    if (block != nullptr) LayerPools_Get().tileBlocks.Return(block);
}

CLayerParticleElement* Layer_AllocParticleSystemElement() { return LayerPools_Get().particles.Take(); }
CLayerSequenceElement* Layer_AllocSequenceElement() { return LayerPools_Get().sequences.Take(); }

LayerPoolFigures LayerPool_Figures(int32_t pool)
{
    LayerPools& pools = LayerPools_Get();
    switch (pool) {
    // Zero stands for the layer pool, the element kinds for their own pools, and any other number
    // for the tile blocks.
    case 0: return pools.layers.Figures();
    case LAYER_ELEMENT_BACKGROUND: return pools.backgrounds.Figures();
    case LAYER_ELEMENT_INSTANCE: return pools.instances.Figures();
    case LAYER_ELEMENT_TILE_LIST: return pools.tileLists.Figures();
    case LAYER_ELEMENT_SPRITE: return pools.sprites.Figures();
    case LAYER_ELEMENT_TILEMAP: return pools.tilemaps.Figures();
    case LAYER_ELEMENT_PARTICLES: return pools.particles.Figures();
    case LAYER_ELEMENT_TILE: return pools.tiles.Figures();
    case LAYER_ELEMENT_SEQUENCE: return pools.sequences.Figures();
    default: return pools.tileBlocks.Figures();
    }
}

void Layer_SetMinimumId(int32_t id) { g_LayerMinimumId = id; }
