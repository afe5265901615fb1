/*
 * Runs the layer-element built-ins directly from C++ on a hand-made room, with no game loaded.
 * Pool elements are added to a layer, which gives each an id, and that id is then used to find,
 * test or destroy them. The fixture owns the room and makes it the current one through a global,
 * which decides whether a new element gets its runtime data at once.
 */
#include <gtest/gtest.h>

#include <memory>

#include "runner/core/error/error_settings.h"
#include "runner/room/layer.h"
#include "runner/room/layer/layer_element_builtins.h"
#include "runner/room/room.h"
#include "tests/support/runner_fixture.h"

namespace {

// A live room made by hand as the current one, with two layers.
class LayerElementConventions : public test_support::RunnerTest {
protected:
    // Both layers have depth 0 and names that differ only in case, so a lookup that ignores case
    // has two candidates.
    void SetUp() override
    {
        ErrorSettings_SetHeadless(true);
        m_room = std::make_unique<CRoom>();
        g_RunRoom = m_room.get();
        m_first = Room_CreateLayer(m_room.get(), 0, "First");
        m_second = Room_CreateLayer(m_room.get(), 0, "first");
    }

    void TearDown() override { m_room.reset(); }

    static RValue Number(double value)
    {
        RValue result;
        RValue_InitReal(&result, value);
        return result;
    }

    std::unique_ptr<CRoom> m_room;
    CLayer* m_first = nullptr;
    CLayer* m_second = nullptr;
};

TEST_F(LayerElementConventions, ElementsAreFoundOnlyAsTheirOwnKind)
{
    const int32_t sprite = LayerBuiltin_AddElement(m_room.get(), m_first, LayerPool_TakeElement(LAYER_ELEMENT_SPRITE));
    const int32_t tilemap =
        LayerBuiltin_AddElement(m_room.get(), m_second, LayerPool_TakeElement(LAYER_ELEMENT_TILEMAP));
    const RValue spriteId = Number(sprite);
    EXPECT_NE(LayerBuiltin_FindElement(m_room.get(), &spriteId, 0, LAYER_ELEMENT_SPRITE), nullptr);
    // The element exists, so the null here comes from the kind check.
    EXPECT_EQ(LayerBuiltin_FindElement(m_room.get(), &spriteId, 0, LAYER_ELEMENT_BACKGROUND), nullptr);
    // The wrong kind still becomes the last-hit element.
    EXPECT_EQ(m_room->m_Layers.lastHitElement->id, sprite);

    // Names ignore case and the first layer in depth order wins; other values are ids.
    RValue name;
    RValue_InitString(&name, "FIRST");
    EXPECT_EQ(LayerBuiltin_FindLayer(m_room.get(), &name), m_first);
    RValue_Free(&name);
    const RValue secondId = Number(m_second->id);
    EXPECT_EQ(LayerBuiltin_FindLayer(m_room.get(), &secondId), m_second);

    // An id on another layer is no element of this one.
    EXPECT_EQ(LayerBuiltin_LayerHoldsElement(m_first, sprite, LAYER_ELEMENT_SPRITE), 1.0);
    // The first layer does hold the sprite, so this 0 comes from the kind; in the next check the
    // kind is right and the layer wrong.
    EXPECT_EQ(LayerBuiltin_LayerHoldsElement(m_first, sprite, LAYER_ELEMENT_TILEMAP), 0.0);
    EXPECT_EQ(LayerBuiltin_LayerHoldsElement(m_first, tilemap, LAYER_ELEMENT_TILEMAP), 0.0);

    // Any family's destroy removes an element of any kind.
    const RValue tilemapId = Number(tilemap);
    LayerBuiltin_DestroyElement(m_room.get(), &tilemapId, 0);
    EXPECT_EQ(Room_GetElementById(m_room.get(), tilemap), nullptr);
    EXPECT_EQ(m_second->elementCount, 0);
}

TEST_F(LayerElementConventions, AnElementMadeInAnotherRoomWaitsForItsStart)
{
    CRoom other;
    CLayer* layer = Room_CreateLayer(&other, 0, "elsewhere");
    auto* tiles = static_cast<CLayerTileListElement*>(LayerPool_TakeElement(LAYER_ELEMENT_TILE_LIST));
    // Read before the add, since the element takes the current value: with 5 here, the id is 5 and
    // the counter ends at 6.
    const int32_t counter = g_LayerElementIdCounter;
    EXPECT_EQ(LayerBuiltin_AddElement(&other, layer, tiles), counter);
    EXPECT_EQ(g_LayerElementIdCounter, counter + 1);
    // The other room is not g_RunRoom, so the add leaves runtime data unmade.
    EXPECT_FALSE(tiles->runtimeData);
    auto* here = LayerPool_TakeElement(LAYER_ELEMENT_SPRITE);
    LayerBuiltin_AddElement(m_room.get(), m_first, here);
    EXPECT_TRUE(here->runtimeData);
}

}  // namespace
