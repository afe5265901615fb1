// A layer written as a saved room writes it and read back: its settings
// and its background, tilemap, sprite and tile elements come back with new
// element ids; other kinds stay behind; a record cut short keeps nothing.
#include <gtest/gtest.h>

#include <memory>

#include "runner/core/console.h"
#include "runner/core/error/error_settings.h"
#include "runner/core/value/value_stream.h"
#include "runner/gamedata/game_data.h"
#include "runner/instance/object/object_def.h"
#include "runner/room/layer.h"
#include "runner/room/layer/layer_saved.h"
#include "runner/room/layer/layer_scripts.h"
#include "runner/room/room.h"
#include "runner/shell/game_data_load.h"
#include "tests/room/layer/layer_builtins_support.h"
#include "tests/support/capturing_console.h"
#include "tests/support/release_game.h"
#include "tests/support/runner_fixture.h"
#include "tests/support/writer_game.h"

namespace layer_saved_test {

// Holds two rooms: m_room is the current one and owns the layer that gets written, while m_other,
// filled by the tests, receives what is read back. Keeping them apart lets a layer return under
// its old id without meeting the original in the same list. The game needs its one object because
// MakeFullLayer places an instance of object 0.
class LayerSaved : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        ErrorSettings_SetHeadless(true);
        gamedata::GameDescription game;
        gamedata::ObjectDescription object;
        object.name = "obj_thing";
        game.objects = {object};
        ASSERT_TRUE(test_support::LoadWriterGame(game));
        m_room = std::make_unique<CRoom>();
        g_RunRoom = m_room.get();
        g_DebugConsole = &m_console;
    }

    void TearDown() override
    {
        // The layer script instance is released by a call of its own, apart from the rooms. The
        // round-trip test ends with one in place.
        FreeLayerScriptInstance();
        test_support::FreeRoomAndInstances(m_room);
        // A plain reset is enough here, unlike for m_room, because layers read from a buffer bring
        // no instances with them.
        m_other.reset();
        test_support::ReleaseGame();
    }

    // A layer with one element of every saved kind, an instance and a legacy tile list.
    CLayer* MakeFullLayer()
    {
        // Depth 25 is less than the 100 of the layer waiting in the other room, so the read has to
        // insert in front of it.
        CLayer* layer = Room_CreateLayer(m_room.get(), 25, "Saved");
        layer->xoffset = 1.5f;
        layer->yoffset = -2;
        layer->hspeed = 0.25f;
        layer->vspeed = 4;
        // A layer from the pool starts out visible, so only a false can show that the flag
        // travels.
        layer->visible = false;
        layer->shaderID = 3;
        RValue script;
        RValue_InitReal(&script, 7);
        // Only the begin script is set. The end script is left alone and is expected back as -1.
        Layer_SetBeginScript(layer, &script);

        auto* background = static_cast<CLayerBackgroundElement*>(LayerPool_TakeElement(LAYER_ELEMENT_BACKGROUND));
        // The element reaches its settings through a separate heap block, which has to be in place
        // before the fields below can be written.
        background->background = new CLayerBackgroundData();
        background->background->sprite_index = 4;
        background->background->htiled = true;
        background->background->blendColour = 0xFF00FF00;
        background->background->image_index = 2.5f;
        background->background->speed_type = 1;
        Room_AddLayerElement(m_room.get(), layer, background, false);

        auto* tilemap = static_cast<CLayerTilemapElement*>(LayerPool_TakeElement(LAYER_ELEMENT_TILEMAP));
        tilemap->tileset_index = 2;
        tilemap->name = "ground";
        tilemap->x = 16;
        tilemap->frame = 1.5f;
        // The resize creates the cell array, so it must come before the loop that fills it: 3 by 2
        // gives six cells.
        Tilemap_Resize(tilemap, 3, 2);
        // Each cell gets a value of its own with a high bit set, 0x10000000 up to 0x10000005, so
        // swapped cells or lost upper bits would show.
        for (uint32_t i = 0; i < 6; ++i) tilemap->tiles[i] = 0x10000000u | i;
        tilemap->data_mask = 0x7FFF;
        Room_AddLayerElement(m_room.get(), layer, tilemap, false);

        auto* sprite = static_cast<CLayerSpriteElement*>(LayerPool_TakeElement(LAYER_ELEMENT_SPRITE));
        sprite->sprite_index = 9;
        sprite->image_index = 3;  // not saved
        sprite->image_blend = 0x80FFFFFF;
        sprite->image_angle = 45;
        sprite->x = -8;
        Room_AddLayerElement(m_room.get(), layer, sprite, false);

        auto* tile = static_cast<CLayerTileElement*>(LayerPool_TakeElement(LAYER_ELEMENT_TILE));
        tile->visible = true;
        tile->width = 16;
        tile->xo = 32;
        tile->image_blend = 0xFFFFFFFF;
        Room_AddLayerElement(m_room.get(), layer, tile, false);

        // With this instance and the tile list below, the layer holds six elements, of which four
        // may come back.
        m_room->CreateInstanceOnLayer(0, 0, layer, 0);
        Room_AddLayerElement(m_room.get(), layer, LayerPool_TakeElement(LAYER_ELEMENT_TILE_LIST), false);
        return layer;
    }

    // Walks the list from the front and stops at the first match. The cast is unchecked, so the
    // kind passed must belong to the Element type named. Null means there is none, which is why
    // callers assert the result before reading through it.
    template <typename Element>
    static const Element* FirstOf(const CLayer* layer, int32_t kind)
    {
        for (const CLayerElementBase* element = layer->firstElement; element != nullptr; element = element->next)
            if (element->type == kind) return static_cast<const Element*>(element);
        return nullptr;
    }

    std::unique_ptr<CRoom> m_room;
    std::unique_ptr<CRoom> m_other;
    test_support::CapturingConsole m_console;
};

TEST_F(LayerSaved, ALayerComesBackWithItsSavedElements)
{
    CLayer* original = MakeFullLayer();
    MemoryValueStream buffer;
    Layer_WriteToBuffer(original, &buffer);

    m_other = std::make_unique<CRoom>();
    Room_CreateLayer(m_other.get(), 100, "deeper");
    // Taken just before the read, since the elements of the original have already used ids from
    // the same counter.
    const int32_t nextElementId = g_LayerElementIdCounter;
    CLayer* read = Layer_ReadFromBuffer(m_other.get(), &buffer);
    ASSERT_NE(read, nullptr);
    // Reader and writer agree on the length of the record only if nothing is left over.
    EXPECT_EQ(buffer.ReadPosition(), buffer.Bytes().size());
    EXPECT_EQ(m_other->m_Layers.first, read);  // in depth order
    // The layer keeps its saved id, while its elements are numbered anew.
    EXPECT_EQ(Room_GetLayerById(m_other.get(), original->id), read);
    EXPECT_STREQ(read->name, "Saved");
    EXPECT_EQ(read->depth, 25);
    EXPECT_FLOAT_EQ(read->xoffset, 1.5f);
    EXPECT_FLOAT_EQ(read->yoffset, -2);
    EXPECT_FLOAT_EQ(read->hspeed, 0.25f);
    EXPECT_FLOAT_EQ(read->vspeed, 4);
    EXPECT_FALSE(read->visible);
    EXPECT_EQ(read->shaderID, 3);
    EXPECT_EQ(RValue_ToReal(&read->beginScript), 7);
    EXPECT_EQ(RValue_ToReal(&read->endScript), -1);
    EXPECT_NE(Layer_GetScriptInstance(), nullptr);

    // Only the four saved kinds come back, with fresh ids in the order read.
    EXPECT_EQ(read->elementCount, 4);
    // The instance and the tile list use up no ids: the counter moves by four, not six.
    EXPECT_EQ(g_LayerElementIdCounter, nextElementId + 4);
    const auto* background = FirstOf<CLayerBackgroundElement>(read, LAYER_ELEMENT_BACKGROUND);
    ASSERT_NE(background, nullptr);
    // The background was added first and is read first, so it gets the first fresh id.
    EXPECT_EQ(background->id, nextElementId);
    EXPECT_EQ(background->background->sprite_index, 4);
    EXPECT_TRUE(background->background->htiled);
    EXPECT_EQ(background->background->blendColour, 0xFF00FF00u);
    EXPECT_FLOAT_EQ(background->background->image_index, 2.5f);
    EXPECT_EQ(background->background->speed_type, 1);
    const auto* tilemap = FirstOf<CLayerTilemapElement>(read, LAYER_ELEMENT_TILEMAP);
    ASSERT_NE(tilemap, nullptr);
    EXPECT_STREQ(tilemap->name, "ground");
    EXPECT_EQ(tilemap->tileset_index, 2);
    EXPECT_EQ(tilemap->width, 3);
    EXPECT_EQ(tilemap->height, 2);
    EXPECT_FLOAT_EQ(tilemap->frame, 1.5f);
    for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(tilemap->tiles[i], 0x10000000u | i);
    // The cells above kept bit 28, which lies outside this mask, so the mask travels as a field
    // and is not applied to them.
    EXPECT_EQ(tilemap->data_mask, 0x7FFFu);
    const auto* sprite = FirstOf<CLayerSpriteElement>(read, LAYER_ELEMENT_SPRITE);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->sprite_index, 9);
    EXPECT_EQ(sprite->image_blend, 0x80FFFFFFu);
    EXPECT_FLOAT_EQ(sprite->image_angle, 45);
    EXPECT_FLOAT_EQ(sprite->x, -8);
    // The original had 3 here. A field that is not saved comes back as 0.
    EXPECT_FLOAT_EQ(sprite->image_index, 0);
    const auto* tile = FirstOf<CLayerTileElement>(read, LAYER_ELEMENT_TILE);
    ASSERT_NE(tile, nullptr);
    EXPECT_TRUE(tile->visible);
    EXPECT_EQ(tile->width, 16);
    EXPECT_EQ(tile->xo, 32);
    EXPECT_EQ(tile->image_blend, 0xFFFFFFFFu);
    // Another room than the current one: nothing is made live yet.
    EXPECT_FALSE(tile->runtimeData);
}

// A layer and a tilemap without names save the one-byte text 0x04 for them,
// and come back named so.
TEST_F(LayerSaved, AbsentNamesTravelAsTheText04)
{
    CLayer* dynamic = Room_CreateDynamicLayer(m_room.get(), 40);
    ASSERT_EQ(dynamic->name, nullptr);
    auto* tilemap = static_cast<CLayerTilemapElement*>(LayerPool_TakeElement(LAYER_ELEMENT_TILEMAP));
    Room_AddLayerElement(m_room.get(), dynamic, tilemap, false);
    MemoryValueStream buffer;
    Layer_WriteToBuffer(dynamic, &buffer);
    const std::vector<uint8_t>& bytes = buffer.Bytes();
    // Six bytes cover what is checked next: four for the id, one for the text and one for its
    // closing zero.
    ASSERT_GE(bytes.size(), 6u);
    EXPECT_EQ(bytes[4], 0x04);  // after the id
    EXPECT_EQ(bytes[5], 0x00);

    m_other = std::make_unique<CRoom>();
    CLayer* read = Layer_ReadFromBuffer(m_other.get(), &buffer);
    ASSERT_NE(read, nullptr);
    // The name does not turn back into null, so a test for a null name gives another answer after
    // a save and load.
    EXPECT_STREQ(read->name, "\x04");
    const auto* map = FirstOf<CLayerTilemapElement>(read, LAYER_ELEMENT_TILEMAP);
    ASSERT_NE(map, nullptr);
    EXPECT_STREQ(map->name, "\x04");
}

TEST_F(LayerSaved, WithoutARoomOrWithTooLittleDataNothingIsKept)
{
    CLayer* original = MakeFullLayer();
    MemoryValueStream whole;
    Layer_WriteToBuffer(original, &whole);
    // A second copy is needed because reading uses a stream up. The first one serves only as a
    // source of bytes for the cut version.
    MemoryValueStream skipped;
    Layer_WriteToBuffer(original, &skipped);
    // A marker behind the record. If a read without a room stopped early, whatever follows in a
    // save would be read from the wrong place.
    skipped.WriteS32(12345);
    EXPECT_EQ(Layer_ReadFromBuffer(nullptr, &skipped), nullptr);
    EXPECT_EQ(skipped.ReadS32(), 12345);  // the record was read past

    m_other = std::make_unique<CRoom>();
    const std::vector<uint8_t>& bytes = whole.Bytes();
    // Cut short inside its last element, and a count no buffer could hold.
    MemoryValueStream cut;
    // Copies whole words, low byte first, and leaves off the last 17 to 20 bytes. With 100 bytes,
    // i ends at 76 and 80 bytes are copied.
    for (size_t i = 0; i + 20 < bytes.size(); i += 4)
        cut.WriteU32(uint32_t{bytes[i]} | uint32_t{bytes[i + 1]} << 8 | uint32_t{bytes[i + 2]} << 16 |
                     uint32_t{bytes[i + 3]} << 24);
    MemoryValueStream huge;
    huge.WriteS32(5);
    huge.WriteString("huge");
    // These zeros fill the settings between the name and the element count, so the read gets as
    // far as the count before it fails.
    for (int i = 0; i < 11; ++i) huge.WriteS32(0);
    huge.WriteS32(0x7FFFFFFF);
    // Both streams are read into the same room, so a layer left behind by the first failure would
    // also upset the count for the second.
    for (MemoryValueStream* stream : {&cut, &huge}) {
        // Emptied each time, so that the message found below comes from this stream and not from
        // the one before.
        m_console.text.clear();
        EXPECT_EQ(Layer_ReadFromBuffer(m_other.get(), stream), nullptr);
        EXPECT_EQ(m_other->m_Layers.count, 0);
        EXPECT_NE(m_console.text.find("does not fit its buffer"), std::string::npos);
    }
}

}  // namespace layer_saved_test
