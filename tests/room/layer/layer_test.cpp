/*
 * Checks how a room keeps its layers: a list of layers in depth order, a list of elements inside
 * each layer, lookups over both, and the pools that the records come from. Tests make layers
 * directly or let an instance placed by depth bring one into being, then walk the linked lists and
 * compare the order found. Id counters and the target room are globals, so they are reset before
 * each test. Activating or deactivating an instance moves its element once UpdateActiveLists has
 * run. Records taken from a pool belong either to a room, which is freed at the end, or to the
 * test, which hands them back.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "runner/core/error/error_settings.h"
#include "runner/gamedata/game_data.h"
#include "runner/instance/instance.h"
#include "runner/instance/object/object_def.h"
#include "runner/room/layer.h"
#include "runner/room/room.h"
#include "runner/room/room_table.h"
#include "runner/shell/game_data_load.h"
#include "tests/support/release_game.h"
#include "tests/support/runner_fixture.h"
#include "tests/support/writer_game.h"

namespace {

// A writer-made game with one object and one room asset, and a live room
// made by hand as the current one. Layer and element ids start afresh.
class Layers : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        ErrorSettings_SetHeadless(true);
        gamedata::GameDescription game;
        gamedata::ObjectDescription object;
        object.name = "obj_thing";
        game.objects = {object};
        gamedata::RoomDescription asset;
        asset.name = "rm_asset";
        asset.recordVersion = 2;
        game.rooms = {asset};
        ASSERT_TRUE(test_support::LoadWriterGame(game));
        // Reset after the load, so that nothing done there can shift the exact ids the tests
        // expect.
        g_LayerIdCounter = 0;
        g_LayerMinimumId = 0;
        g_LayerElementIdCounter = 0;
        // With -1 no room is targeted and layer calls fall back to g_RunRoom.
        g_LayerTargetRoom = -1;
        m_room = std::make_unique<CRoom>();
        g_RunRoom = m_room.get();
    }

    void TearDown() override
    {
        test_support::FreeRoomAndInstances(m_room);
        // The target room test gives a room made with new to Room_SetLive and never deletes it
        // itself. Its release is left to this call.
        Room_FreeLive();
        Room_FreeAll();
        test_support::ReleaseGame();
    }

    CRoom* Room() { return m_room.get(); }

    // Follows the next links from the front, so comparing the result checks order and number of
    // layers at once. It does not look at the last pointer or the count, which need checks of
    // their own.
    static std::vector<int32_t> LayerIds(const CRoom* room)
    {
        std::vector<int32_t> ids;
        for (const CLayer* layer = room->m_Layers.first; layer != nullptr; layer = layer->next)
            ids.push_back(layer->id);
        return ids;
    }

    static std::vector<const CLayerElementBase*> Elements(const CLayer* layer)
    {
        std::vector<const CLayerElementBase*> elements;
        for (const CLayerElementBase* element = layer->firstElement; element != nullptr; element = element->next)
            elements.push_back(element);
        return elements;
    }

    // An instance at a depth, placed on its layer as room code places it.
    CInstance* Make(float depth) { return m_room->CreateInstanceAtDepth(0, 0, depth, 0); }

    // Deactivates the instance and applies the change as the list update does.
    void Deactivate(CInstance* instance)
    {
        Instance_Deactivate(instance);
        m_room->UpdateActiveLists();
    }

    std::unique_ptr<CRoom> m_room;
};

TEST_F(Layers, IdsStartAfterTheMinimumAndElementIdsAtZero)
{
    EXPECT_EQ(Room_CreateLayer(Room(), 0, "a")->id, 1);
    Layer_SetMinimumId(1000);
    // The minimum is a floor and not an offset: with one layer already made, the next id is 1001
    // and not 1002.
    EXPECT_EQ(Room_CreateLayer(Room(), 0, "b")->id, 1001);
    auto* sprite = LayerPool_TakeElement(LAYER_ELEMENT_SPRITE);
    // Element ids are handed out before the counter moves on, so the first is 0 and 0 is a valid
    // element id.
    EXPECT_EQ(Room_AddLayerElement(Room(), Room()->m_Layers.first, sprite, false), 0);
    EXPECT_EQ(Room_GetElementById(Room(), 0), sprite);
}

TEST_F(Layers, LayersStayInDepthOrderWhenMadeAndMoved)
{
    CLayer* first = Room_CreateLayer(Room(), 100, nullptr);
    CLayer* second = Room_CreateLayer(Room(), 100, nullptr);
    CLayer* rising = Room_CreateLayer(Room(), 50, nullptr);
    CLayer* sinking = Room_CreateLayer(Room(), 200, nullptr);
    CLayer* front = Room_CreateLayer(Room(), -10, nullptr);
    // The depths read -10, 50, 100, 100, 200. Two layers made at the same depth stay in the order
    // they were made.
    EXPECT_EQ(LayerIds(Room()), (std::vector<int32_t>{front->id, rising->id, first->id, second->id, sinking->id}));

    // Moving to a larger depth goes after the equal depths, to a smaller one before them.
    Layer_SetDepth(Room(), rising, 100, false);
    EXPECT_EQ(LayerIds(Room()), (std::vector<int32_t>{front->id, first->id, second->id, rising->id, sinking->id}));
    Layer_SetDepth(Room(), sinking, 100, false);
    EXPECT_EQ(LayerIds(Room()), (std::vector<int32_t>{front->id, sinking->id, first->id, second->id, rising->id}));
    // These two moves reach both ends of the list: one layer goes from -10 to 500 and becomes the
    // last, the other from 100 to -500 and becomes the first.
    Layer_SetDepth(Room(), front, 500, false);
    Layer_SetDepth(Room(), second, -500, false);
    EXPECT_EQ(LayerIds(Room()), (std::vector<int32_t>{second->id, sinking->id, first->id, rising->id, front->id}));
    // The last pointer is kept apart from the next links, so the walk above would not reveal a
    // stale one.
    EXPECT_EQ(Room()->m_Layers.last, front);
    EXPECT_EQ(Room()->m_Layers.count, 5);
}

TEST_F(Layers, LookupsByIdNameDepthAndInstance)
{
    CLayer* named = Room_CreateLayer(Room(), 10, "background");
    Room_CreateLayer(Room(), 10, "Background");
    // Names are compared without regard to case, so both layers match, and the one nearer the
    // front of the list is returned.
    EXPECT_EQ(Room_GetLayerByName(Room(), "BackGround"), named);
    EXPECT_EQ(Room_GetLayerByName(Room(), "missing"), nullptr);
    EXPECT_EQ(Room_GetLayerById(Room(), named->id), named);
    EXPECT_EQ(Room_GetLayerById(nullptr, named->id), nullptr);
    EXPECT_EQ(Room_FindLayerAtDepth(Room(), 10, false), named);
    // True as the last argument accepts dynamic layers only, and both layers made so far are
    // fixed.
    EXPECT_EQ(Room_FindLayerAtDepth(Room(), 10, true), nullptr);

    CInstance* instance = Make(10);
    CLayer* dynamic = Room_GetLayerById(Room(), instance->m_layerId);
    ASSERT_NE(dynamic, nullptr);
    EXPECT_TRUE(dynamic->dynamic);
    // The search passes over the two fixed layers at the same depth to reach the dynamic one.
    EXPECT_EQ(Room_FindLayerAtDepth(Room(), 10, true), dynamic);
    EXPECT_EQ(Room_GetInstanceLayerId(Room(), instance->i_id), dynamic->id);
    EXPECT_EQ(Room_GetInstanceLayerId(Room(), 123), -1);
}

TEST_F(Layers, InstancesShareTheDynamicLayerOfTheirDepth)
{
    CLayer* fixed = Room_CreateLayer(Room(), 7, "fixed");
    // The depth loses its fraction before a layer is sought: 7.9 becomes 7 and meets the 7.0 of
    // the next instance. The instance's own depth is changed to 7 as well.
    CInstance* a = Make(7.9f);
    CInstance* b = Make(7.0f);
    // Only a dynamic layer takes instances placed by depth.
    EXPECT_NE(a->m_layerId, fixed->id);
    EXPECT_EQ(a->m_layerId, b->m_layerId);
    EXPECT_EQ(a->i_depth, 7.0f);
    EXPECT_NE(a->m_Instflags & INSTANCE_ON_LAYER, 0u);
    CLayer* layer = Room_GetLayerById(Room(), a->m_layerId);
    EXPECT_EQ(layer->elementCount, 2);
    // An instance whose layer id names a layer joins it.
    auto* c = new CInstance(0, 0, Instance_NextId(), 0, true);
    // Has to be set before AddInstance, which goes by this id to choose the layer.
    c->m_layerId = fixed->id;
    Room()->AddInstance(c);
    EXPECT_EQ(c->m_layerId, fixed->id);
    EXPECT_EQ(fixed->elementCount, 1);
}

TEST_F(Layers, ElementsKeepActiveInstancesThenOthersThenDeactivated)
{
    CInstance* a = Make(0);
    CInstance* b = Make(0);
    CInstance* c = Make(0);
    Deactivate(c);
    CLayer* layer = Room_GetLayerById(Room(), a->m_layerId);
    auto* sprite = LayerPool_TakeElement(LAYER_ELEMENT_SPRITE);
    Room_AddLayerElement(Room(), layer, sprite, false);
    const std::vector<const CLayerElementBase*> elements = Elements(layer);
    ASSERT_EQ(elements.size(), 4u);
    // Active instances enter at the front, so three of them stand as c, b, a. Deactivating c moves
    // it to the end, and the sprite then goes in between, which gives b, a, sprite, c.
    EXPECT_EQ(static_cast<const CLayerInstanceElement*>(elements[0])->instance, b);
    EXPECT_EQ(static_cast<const CLayerInstanceElement*>(elements[1])->instance, a);
    EXPECT_EQ(elements[2], sprite);
    EXPECT_EQ(static_cast<const CLayerInstanceElement*>(elements[3])->instance, c);

    // Activated again, C's element goes back to the front.
    Instance_Activate(c);
    Room()->UpdateActiveLists();
    EXPECT_EQ(static_cast<const CLayerInstanceElement*>(layer->firstElement)->instance, c);
    // The list is now c, b, a, sprite. With no deactivated instance left, the sprite is the tail.
    EXPECT_EQ(layer->lastElement, sprite);
}

TEST_F(Layers, MovingALoneDynamicLayerOntoAnotherMergesThem)
{
    CInstance* mover = Make(100);
    CInstance* stayer = Make(90);
    CInstance* sleeper = Make(90);
    Deactivate(sleeper);
    CLayer* target = Room_GetLayerById(Room(), stayer->m_layerId);
    auto* tile = LayerPool_TakeElement(LAYER_ELEMENT_TILE);
    Room_AddLayerElement(Room(), target, tile, false);
    // Kept as a number because the merge does away with the layer, after which its pointer must
    // not be used.
    const int32_t movedId = mover->m_layerId;
    CLayer* moved = Room_GetLayerById(Room(), movedId);
    auto* sprite = LayerPool_TakeElement(LAYER_ELEMENT_SPRITE);
    Room_AddLayerElement(Room(), moved, sprite, false);

    // Before this call the target holds stayer, tile, sleeper and the moved layer holds mover,
    // sprite. The last argument allows the merge, which leaves mover, stayer, sprite, tile,
    // sleeper.
    Layer_SetDepth(Room(), moved, 90, true);
    EXPECT_EQ(Room_GetLayerById(Room(), movedId), nullptr);
    EXPECT_EQ(Room()->m_Layers.count, 1);
    EXPECT_EQ(mover->m_layerId, target->id);
    const std::vector<const CLayerElementBase*> elements = Elements(target);
    ASSERT_EQ(elements.size(), 5u);
    EXPECT_EQ(target->elementCount, 5);
    // The moved active instance first, the other elements after the target's
    // own active instances, the deactivated one last.
    EXPECT_EQ(static_cast<const CLayerInstanceElement*>(elements[0])->instance, mover);
    EXPECT_EQ(static_cast<const CLayerInstanceElement*>(elements[1])->instance, stayer);
    EXPECT_EQ(elements[2], sprite);
    EXPECT_EQ(elements[3], tile);
    EXPECT_EQ(static_cast<const CLayerInstanceElement*>(elements[4])->instance, sleeper);
    // The element keeps its id, but its layer pointer has to be turned to the target, or it would
    // lead to a layer that is gone.
    EXPECT_EQ(Room_GetElementById(Room(), sprite->id)->layer, target);

    // Without merging (or for a layer that is not dynamic) the layers stay apart.
    CLayer* other = Room_CreateDynamicLayer(Room(), 300);
    // With merging off, two dynamic layers may stand at the same depth.
    Layer_SetDepth(Room(), other, 90, false);
    EXPECT_EQ(Room()->m_Layers.count, 2);
}

TEST_F(Layers, AddingAnInstanceTwiceIsRefused)
{
    CInstance* instance = Make(0);
    CLayer* layer = Room_GetLayerById(Room(), instance->m_layerId);
    // With the flag cleared, the refusal cannot rest on it. The instance's existing place on a
    // layer has to be noticed in another way.
    instance->m_Instflags &= ~INSTANCE_ON_LAYER;
    Layer_AddInstanceToLayer(Room(), Room_CreateLayer(Room(), 5, "x"), instance);
    EXPECT_EQ(layer->elementCount, 1);
    EXPECT_EQ(instance->m_layerId, layer->id);
    // The instance is still on its first layer, so the flag is put back to agree with that before
    // the room is freed.
    instance->m_Instflags |= INSTANCE_ON_LAYER;
}

TEST_F(Layers, PoolsRefillInDoublingBatches)
{
    // The pools must be set up before their figures are read, or the numbers compared below would
    // have no fixed start.
    Layer_InitPools();
    const LayerPoolFigures before = LayerPool_Figures(0);
    std::vector<CLayer*> taken;
    // Runs one step more than there are free records, so the last take finds the pool empty and
    // causes a refill.
    for (int32_t i = 0; i <= before.freeCount; ++i) taken.push_back(LayerPool_TakeLayer());
    const LayerPoolFigures after = LayerPool_Figures(0);
    // One record of the new batch has already been taken. With a refill count of 8, for example, 7
    // would be free and the next batch would be 16.
    EXPECT_EQ(after.freeCount, before.refillCount - 1);
    EXPECT_EQ(after.refillCount, before.refillCount * 2);
    for (CLayer* layer : taken) LayerPool_ReturnLayer(layer);
    // A record comes back with its pooled values.
    CLayer* again = LayerPool_TakeLayer();
    EXPECT_EQ(again->id, -1);
    EXPECT_TRUE(again->visible);
    EXPECT_EQ(RValue_Kind(&again->beginScript), VALUE_REAL);
    EXPECT_EQ(again->beginScript.real, -1.0);
    LayerPool_ReturnLayer(again);
}

TEST_F(Layers, TilemapResizeKeepsTheOverlap)
{
    auto* tilemap = static_cast<CLayerTilemapElement*>(LayerPool_TakeElement(LAYER_ELEMENT_TILEMAP));
    Tilemap_Resize(tilemap, 3, 2);
    ASSERT_NE(tilemap->tiles, nullptr);
    for (uint32_t i = 0; i < 6; ++i) tilemap->tiles[i] = i + 1;  // rows {1 2 3} {4 5 6}
    // A width of 0 is raised to 1. Of the old rows only the first column fits, 1 and 4, and the
    // added third row starts at 0.
    Tilemap_Resize(tilemap, 0, 3);
    EXPECT_EQ(tilemap->width, 1);
    EXPECT_EQ(tilemap->height, 3);
    EXPECT_EQ((std::vector<uint32_t>(tilemap->tiles, tilemap->tiles + 3)), (std::vector<uint32_t>{1, 4, 0}));
    // This tilemap never joined a room, so the test frees the cells itself. The pointer is cleared
    // before the record goes back, so that the pool holds no pointer to freed memory.
    delete[] tilemap->tiles;
    tilemap->tiles = nullptr;
    LayerPool_ReturnElement(tilemap);
}

TEST_F(Layers, TargetRoomIsAPersistentLiveRoomOrTheAsset)
{
    EXPECT_EQ(Layer_GetTargetRoom(), Room());
    // An index that names no room is treated like no target at all and gives the current room.
    g_LayerTargetRoom = 7;  // no such room
    EXPECT_EQ(Layer_GetTargetRoom(), Room());
    g_LayerTargetRoom = 0;
    EXPECT_EQ(Layer_GetTargetRoom(), Room_Get(0));
    auto* live = new CRoom();
    // Registering a live room is not enough. Until it is persistent, the asset is still chosen,
    // because changes to a live room that is not kept would be lost.
    Room_SetLive(0, live);
    EXPECT_EQ(Layer_GetTargetRoom(), Room_Get(0));
    live->m_persistent = true;
    EXPECT_EQ(Layer_GetTargetRoom(), live);
}

}  // namespace
