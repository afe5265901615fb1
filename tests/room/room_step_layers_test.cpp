// The per-step room upkeep: layers and legacy backgrounds scroll, and
// background and sprite elements advance and wrap their frames once a step.
#include <gtest/gtest.h>

#include <memory>

#include "runner/assets/sprite.h"
#include "runner/core/error/error_settings.h"
#include "runner/core/timing.h"
#include "runner/gamedata/game_data.h"
#include "runner/instance/instance.h"
#include "runner/instance/object/object_def.h"
#include "runner/room/layer.h"
#include "runner/room/room.h"
#include "runner/room/sprite_frames.h"
#include "runner/shell/game_data_load.h"
#include "tests/support/release_game.h"
#include "tests/support/runner_fixture.h"
#include "tests/support/writer_game.h"

namespace room_step_layers_test {

// Each test works on a room built by hand rather than read from game data, with one layer at depth
// 0 and a sprite set to ten frames. The tests put elements on that layer, call StepLayers and
// compare the image indexes. The room must also be g_RunRoom.
class RoomStepLayers : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        ErrorSettings_SetHeadless(true);
        gamedata::GameDescription game;
        gamedata::ObjectDescription object;
        object.name = "obj_thing";
        // A single object at index 0, which the tests name when they create instances on a layer.
        game.objects = {object};
        ASSERT_TRUE(test_support::LoadWriterGame(game));
        // The clock is global and outlives the test, so its speed is kept here for TearDown to put
        // back. At 60 steps a second, a speed of 15 frames per second comes to 15 / 60 = 0.25
        // frames a step.
        m_savedFps = GameClock_GetFPS(&g_GameClock);
        GameClock_SetFPS(&g_GameClock, 60);
        m_room = std::make_unique<CRoom>();
        g_RunRoom = m_room.get();
        m_layer = Room_CreateLayer(m_room.get(), 0, "steps");
        m_tenFrames = test_support::AddBoxSprite();
        // Only the count is raised, as wrapping is all that the tests need from the sprite.
        Sprite_Get(m_tenFrames)->frameCount = 10;
    }

    // The room and its instances go first, while the sprites and objects they refer to still
    // exist.
    void TearDown() override
    {
        GameClock_SetFPS(&g_GameClock, m_savedFps);
        test_support::FreeRoomAndInstances(m_room);
        Sprite_FreeAll();
        test_support::ReleaseGame();
    }

    // Returns the background data rather than the element, since image_index is kept there. A
    // speedType of 0 means frames per second, and 1 means frames per step.
    CLayerBackgroundData* AddBackground(int32_t sprite, float index, float speed, int32_t speedType)
    {
        auto* element = static_cast<CLayerBackgroundElement*>(LayerPool_TakeElement(LAYER_ELEMENT_BACKGROUND));
        element->background = new CLayerBackgroundData();
        element->background->sprite_index = sprite;
        element->background->image_index = index;
        element->background->image_speed = speed;
        element->background->speed_type = speedType;
        Room_AddLayerElement(m_room.get(), m_layer, element, true);
        return element->background;
    }

    // Sets no image_speed, so the expected values rest on the pool handing out elements that play
    // at a speed of 1. The frame rate itself comes from the sprite, not from the element.
    CLayerSpriteElement* AddSprite(int32_t sprite, float index)
    {
        auto* element = static_cast<CLayerSpriteElement*>(LayerPool_TakeElement(LAYER_ELEMENT_SPRITE));
        element->sprite_index = sprite;
        element->image_index = index;
        Room_AddLayerElement(m_room.get(), m_layer, element, true);
        return element;
    }

    // Owned here, while g_RunRoom only borrows the pointer. The layer below belongs to the room
    // and is not freed by the fixture.
    std::unique_ptr<CRoom> m_room;
    CLayer* m_layer = nullptr;
    int32_t m_tenFrames = -1;
    double m_savedFps = 0;
};

TEST_F(RoomStepLayers, BackgroundFramesAdvanceAndWrapOnceAStep)
{
    const struct {
        float index;
        float speed;
        int32_t speedType;
        float expected;
    } cases[] = {
        {0, 15, 0, 0.25f},                         // frames per second at a game speed of 60
        {9.5f, 1, 1, 0.5f},                        // frames per step
        {9.5f, 25, 1, 24.5f},                      // one correction, not a remainder
        {0.5f, -25, 1, -14.5f}, {-30, 1, 1, -19},  // still negative after its one correction
    };
    // Backgrounds from earlier cases stay on the layer and are stepped again, so each result is
    // read right after the first step of its own element. Traced for 9.5 and 25: the sum 34.5 is
    // past the ten frames, and taking 10 off once leaves 24.5. For 0.5 and -25, the sum -24.5 gets
    // 10 added once and gives -14.5.
    for (const auto& c : cases) {
        CLayerBackgroundData* data = AddBackground(m_tenFrames, c.index, c.speed, c.speedType);
        m_room->StepLayers();
        EXPECT_FLOAT_EQ(data->image_index, c.expected) << c.index << " + " << c.speed;
    }
    // Without a sprite the frame count is 0: the index moves but never wraps.
    CLayerBackgroundData* lost = AddBackground(4242, 3, 1, 1);
    m_room->StepLayers();
    EXPECT_FLOAT_EQ(lost->image_index, 4);
}

TEST_F(RoomStepLayers, SpriteElementsFollowTheirSpritesPlaybackSpeed)
{
    CSprite* sprite = Sprite_Get(m_tenFrames);
    sprite->playbackSpeed = 30;
    sprite->playbackSpeedType = 0;
    CLayerSpriteElement* perSecond = AddSprite(m_tenFrames, 9.75f);
    // 9.75 + 30 / 60 = 10.25, which wraps to 0.25.
    m_room->StepLayers();
    EXPECT_FLOAT_EQ(perSecond->image_index, 0.25f);  // 30 frames a second at 60: half a frame a step

    sprite->playbackSpeedType = 1;
    perSecond->image_index = 0;
    perSecond->image_speed = 0.5f;
    // 30 * 0.5 = 15 frames are added to 0, and one correction by 10 leaves 5.
    m_room->StepLayers();
    EXPECT_FLOAT_EQ(perSecond->image_index, 5);  // 30 frames a step, halved by image_speed, wrapped once

    // A missing sprite leaves the index where it was.
    CLayerSpriteElement* missing = AddSprite(4242, 2.5f);
    m_room->StepLayers();
    EXPECT_FLOAT_EQ(missing->image_index, 2.5f);
}

TEST_F(RoomStepLayers, LayersScrollAndADeactivatedInstanceEndsTheWalk)
{
    // The layer is hidden to show that neither scrolling nor animation depends on its visibility.
    m_layer->visible = false;
    m_layer->hspeed = 1.5f;
    m_layer->vspeed = -2;
    m_room->m_Backgrounds[7].horizontalSpeed = 3;
    m_room->m_Backgrounds[7].verticalSpeed = 4;
    CLayerBackgroundData* behind = AddBackground(m_tenFrames, 0, 1, 1);
    CInstance* instance = m_room->CreateInstanceOnLayer(0, 0, m_layer, 0);
    Instance_Deactivate(instance);
    m_room->UpdateActiveLists();
    // The background is the newest element but stands before the deactivated instance's.
    CLayerBackgroundData* ahead = AddBackground(m_tenFrames, 0, 1, 1);
    // The rest of the test relies on this order: with the instance's element last, both
    // backgrounds are reached before the walk ends there.
    ASSERT_EQ(m_layer->lastElement->type, LAYER_ELEMENT_INSTANCE);
    // StepLayers moves the layer offsets and the elements, while the legacy background rows move
    // only in ScrollBackgrounds, so both calls are needed.
    m_room->StepLayers();
    m_room->ScrollBackgrounds();
    EXPECT_FLOAT_EQ(m_layer->xoffset, 1.5f);
    EXPECT_FLOAT_EQ(m_layer->yoffset, -2);
    EXPECT_FLOAT_EQ(m_room->m_Backgrounds[7].x, 3);
    EXPECT_FLOAT_EQ(m_room->m_Backgrounds[7].y, 4);
    EXPECT_FLOAT_EQ(ahead->image_index, 1);
    EXPECT_FLOAT_EQ(behind->image_index, 1);

    // Moved behind the instance's element, a background no longer animates.
    auto* element = m_layer->firstElement;
    while (element->type != LAYER_ELEMENT_BACKGROUND) element = element->next;
    // The element is taken out of the list before it is attached again, this time after the
    // instance's element.
    Layer_UnlinkElement(m_layer, element);
    Room_AttachElement(nullptr, m_layer, element, true);
    const float before = static_cast<CLayerBackgroundElement*>(element)->background->image_index;
    m_room->StepLayers();
    EXPECT_FLOAT_EQ(static_cast<CLayerBackgroundElement*>(element)->background->image_index, before);
}

TEST_F(RoomStepLayers, ElementsMovedBetweenLayersAnimateWhereTheyGo)
{
    // A layer of instances alone, then given a sprite element by a move and
    // by merging a dynamic layer into it.
    Sprite_Get(m_tenFrames)->playbackSpeed = 1;
    // One frame per step makes image_index a count of the steps in which the element was reached.
    Sprite_Get(m_tenFrames)->playbackSpeedType = 1;
    CInstance* instance = m_room->CreateInstanceOnLayer(0, 0, m_layer, 0);
    ASSERT_NE(instance, nullptr);
    CLayer* other = Room_CreateLayer(m_room.get(), 10, "other");
    CLayerSpriteElement* moved = AddSprite(m_tenFrames, 0);
    // Taking the sprite element off again leaves the first layer with only its instance, so the
    // step below runs on it in that state.
    Layer_UnlinkElement(m_layer, moved);
    Room_AttachElement(nullptr, other, moved, false);
    m_room->StepLayers();
    EXPECT_FLOAT_EQ(moved->image_index, 1);
    Layer_UnlinkElement(other, moved);
    Room_AttachElement(nullptr, m_layer, moved, false);
    // The layer that held only an instance must animate the element it has just been given, taking
    // it from 1 to 2.
    m_room->StepLayers();
    EXPECT_FLOAT_EQ(moved->image_index, 2);

    CLayer* dynamic = Room_CreateDynamicLayer(m_room.get(), 20);
    auto* merged = static_cast<CLayerSpriteElement*>(LayerPool_TakeElement(LAYER_ELEMENT_SPRITE));
    merged->sprite_index = m_tenFrames;
    Room_AddLayerElement(m_room.get(), dynamic, merged, true);
    CLayer* into = Room_CreateDynamicLayer(m_room.get(), 30);
    // The target layer holds nothing but an instance's element before the merge, so any animation
    // there afterwards comes from the merged sprite element.
    CInstance* mover = m_room->CreateInstanceOnLayer(0, 0, into, 0);
    ASSERT_NE(mover, nullptr);
    // A dynamic layer already stands at depth 30, so moving this one there merges it into that
    // layer, and the assertion below checks that its element changed owner.
    Layer_SetDepth(m_room.get(), dynamic, 30, true);
    ASSERT_EQ(merged->layer, into);
    m_room->StepLayers();
    EXPECT_FLOAT_EQ(merged->image_index, 1);
    EXPECT_FLOAT_EQ(moved->image_index, 3);
}

TEST_F(RoomStepLayers, FrameCountsOfSprites)
{
    EXPECT_EQ(Sprite_GetFrameCount(m_tenFrames), 10);
    EXPECT_EQ(Sprite_GetFrameCount(4242), 0);
    EXPECT_EQ(Sprite_GetFrameCount(-1), 0);
    // A skeleton sprite without skeleton data counts one frame.
    Sprite_Get(m_tenFrames)->kind = SPRITE_KIND_SKELETON;
    // frameCount still holds 10, so the 1 comes from the sprite's kind and not from that field.
    EXPECT_EQ(Sprite_GetFrameCount(m_tenFrames), 1);
}

}  // namespace room_step_layers_test
