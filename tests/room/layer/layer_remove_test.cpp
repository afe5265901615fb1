/*
 * Checks what happens to layers, elements and instances when one of them is removed or moves.
 * Tests put elements and instances on layers of a live room, then remove an element, change an
 * instance's depth or destroy a layer, and look up ids and counts to see what is left. A second
 * fixture adds a destroy event written in C++, which calls back into layer removal while one is
 * already running. Layer scripts and effects are covered at the end.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "runner/core/error/error.h"
#include "runner/core/error/error_settings.h"
#include "runner/core/object/struct_building.h"
#include "runner/gamedata/game_data.h"
#include "runner/instance/instance.h"
#include "runner/instance/events/event_types.h"
#include "runner/instance/object/object_def.h"
#include "runner/instance/object/object_event_lists.h"
#include "runner/room/layer.h"
#include "runner/room/layer/layer_remove.h"
#include "runner/room/layer/layer_scripts.h"
#include "runner/room/room.h"
#include "runner/script/link_record.h"
#include "runner/shell/game_data_load.h"
#include "tests/support/release_game.h"
#include "tests/support/runner_fixture.h"
#include "tests/support/writer_game.h"

namespace {

// A writer-made game with one object and a live room made by hand as the current one.
class LayerRemoval : public test_support::RunnerTest {
protected:
    // The game is loaded before the room exists because the instances made in the tests need its
    // object. The room itself is not part of that game.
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
    }

    // The room and its instances go first, while the object definitions they were made from are
    // still loaded.
    void TearDown() override
    {
        test_support::FreeRoomAndInstances(m_room);
        test_support::ReleaseGame();
    }

    CRoom* Room() { return m_room.get(); }
    CInstance* Make(float depth) { return m_room->CreateInstanceAtDepth(0, 0, depth, 0); }

    // The depth change as the list update applies it.
    void MoveTo(CInstance* instance, float depth)
    {
        // The new depth must be stored first: the sync call receives no depth and takes it from
        // the instance.
        instance->i_depth = depth;
        Layer_SyncInstanceDepth(Room(), instance);
    }

    std::unique_ptr<CRoom> m_room;
};

TEST_F(LayerRemoval, AnEmptiedDynamicLayerGoesOnlyWhenAsked)
{
    CLayer* kept = Room_CreateDynamicLayer(Room(), 3);
    // Saved now because the layer is gone by the time of the last lookups, when its pointer can no
    // longer be read.
    const int32_t keptId = kept->id;
    const int32_t first = Room_AddLayerElement(Room(), kept, LayerPool_TakeElement(LAYER_ELEMENT_SPRITE), false);
    // With the third argument false the dynamic layer survives at zero elements; the same removal
    // with true, further down, destroys it.
    Layer_RemoveElement(Room(), first, false, false);
    EXPECT_EQ(Room_GetLayerById(Room(), keptId), kept);
    EXPECT_EQ(Room_GetElementById(Room(), first), nullptr);

    const int32_t second = Room_AddLayerElement(Room(), kept, LayerPool_TakeElement(LAYER_ELEMENT_SPRITE), false);
    Layer_RemoveElement(Room(), second, true, false);
    EXPECT_EQ(Room_GetLayerById(Room(), keptId), nullptr);
    EXPECT_EQ(Room()->m_Layers.count, 0);
    // An id that names nothing changes nothing.
    Layer_RemoveElement(Room(), second, true, false);
}

TEST_F(LayerRemoval, AnInstanceFollowsItsDepth)
{
    CInstance* lone = Make(100);
    const int32_t layerId = lone->m_layerId;
    MoveTo(lone, 110);
    // Alone on its dynamic layer and less than 20 away: the layer comes along.
    EXPECT_EQ(lone->m_layerId, layerId);
    EXPECT_EQ(Room_GetLayerById(Room(), layerId)->depth, 110);

    // The layer is at 110 after the first move, so 130 is exactly 20 away, which is no longer less
    // than 20. The instance gets a new layer and the old one, now empty, is destroyed.
    MoveTo(lone, 130);
    EXPECT_NE(lone->m_layerId, layerId);
    EXPECT_EQ(Room_GetLayerById(Room(), layerId), nullptr);  // emptied and destroyed
    EXPECT_EQ(Room_GetLayerById(Room(), lone->m_layerId)->depth, 130);

    // Onto the depth of another dynamic layer: the two become one.
    CInstance* other = Make(120);
    // From 130 to 120 is a distance of 10, near enough for the layer to come along, but a dynamic
    // layer already stands at 120. The instance joins that one, leaving one layer with two
    // elements.
    MoveTo(lone, 120);
    EXPECT_EQ(lone->m_layerId, other->m_layerId);
    EXPECT_EQ(Room()->m_Layers.count, 1);
    EXPECT_EQ(Room_GetLayerById(Room(), other->m_layerId)->elementCount, 2);

    // Sharing a layer, an instance leaves it for a layer of its own depth.
    MoveTo(lone, 121);
    // The step from 120 to 121 is small, yet moving the shared layer would drag the other instance
    // along, so a second layer is made.
    EXPECT_NE(lone->m_layerId, other->m_layerId);
    EXPECT_EQ(Room()->m_Layers.count, 2);
}

TEST_F(LayerRemoval, DestroyingALayerDestroysItsInstancesAndFreesItsElements)
{
    CLayer* layer = Room_CreateLayer(Room(), 0, "doomed");
    CInstance* instance = Room()->CreateInstanceOnLayer(0, 0, layer, 0);
    const int32_t sprite = Room_AddLayerElement(Room(), layer, LayerPool_TakeElement(LAYER_ELEMENT_SPRITE), false);
    // The element's id is noted while the element exists, since destroying the layer frees it.
    const int32_t instanceElement = Room()->m_Layers.instanceElements.Find(instance->i_id)[0]->id;
    // This lookup also primes the room's last-hit shortcut, so the null expected for the sprite
    // later shows that a freed element is not returned from there.
    ASSERT_EQ(Room_GetElementById(Room(), sprite)->layer, layer);  // the last-hit element is the sprite

    Room_DestroyLayer(Room(), layer->id);
    EXPECT_EQ(Room()->m_Layers.count, 0);
    EXPECT_EQ(Room_GetElementById(Room(), sprite), nullptr);
    EXPECT_EQ(Room_GetElementById(Room(), instanceElement), nullptr);
    EXPECT_EQ(Room()->m_Layers.instanceElements.Count(), 0);
    // The instance outlives its layer as an object: it is marked destroyed and cut loose from the
    // layer, and is still readable here.
    EXPECT_NE(instance->m_Instflags & INSTANCE_DESTROYED, 0u);
    EXPECT_EQ(instance->m_Instflags & INSTANCE_ON_LAYER, 0u);
    EXPECT_EQ(instance->m_layerId, -1);
}

// An instance's destroy event, run while its layer is destroyed: the layer
// still holds the instance's element, and destroying the layer again from
// there does nothing.
int32_t g_doomedLayer = -1;
// One entry for each run of the destroy event, in order: the element count of the layer at that
// moment, or -1 if the layer was not found.
std::vector<int32_t> g_countsSeen;

// Records the count before calling destroy again, so the entry shows the layer as the event found
// it. The nested call must return without starting the removal afresh, or the events would
// recurse.
void DoomedDestroyEvent(CInstance*, CInstance*)
{
    const CLayer* layer = Room_GetLayerById(g_RunRoom, g_doomedLayer);
    g_countsSeen.push_back(layer != nullptr ? layer->elementCount : -1);
    Room_DestroyLayer(g_RunRoom, g_doomedLayer);
}

OVCVarRow g_destroyIdRow{"", -1};
OVCVarRow* g_destroyNoRows[] = {nullptr};
// The script's name matches the game's code entry, and its function pointer is the C++ event
// above, so no compiled script is needed.
OVCScriptRow g_destroyScripts[] = {{"qwl_destroy", reinterpret_cast<void*>(DoomedDestroyEvent), &g_destroyIdRow}};

// Like the first fixture, but its object has a destroy event that runs DoomedDestroyEvent through
// a link record.
class LayerRemovalWithEvents : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        ErrorSettings_SetHeadless(true);
        m_record.scriptCount = 1;
        m_record.scripts = g_destroyScripts;
        m_record.varNames = g_destroyNoRows;
        m_record.builtinRefs = g_destroyNoRows;
        // Set before the game is loaded. The record is a member of the fixture, so TearDown clears
        // the pointer again before the record goes away.
        g_pLinkRecord = &m_record;
        gamedata::GameDescription game;
        game.codeEntries = {"qwl_destroy"};
        gamedata::ObjectDescription object;
        object.name = "obj_doomed";
        object.events = {{EVENT_DESTROY, 0, 0}};
        game.objects = {object};
        ASSERT_TRUE(test_support::LoadWriterGame(game));
        Object_BuildEventLists();
        m_room = std::make_unique<CRoom>();
        g_RunRoom = m_room.get();
        // The vector is global and would carry entries over from an earlier test.
        g_countsSeen.clear();
    }
    void TearDown() override
    {
        test_support::FreeRoomAndInstances(m_room);
        Object_FreeEventLists();
        test_support::ReleaseGame();
        g_pLinkRecord = nullptr;
    }

    OVCLinkRecord m_record{};
    std::unique_ptr<CRoom> m_room;
};

TEST_F(LayerRemovalWithEvents, TheDestroyEventOfALayersInstanceStillFindsItsElementThere)
{
    CLayer* layer = Room_CreateLayer(m_room.get(), 0, "doomed");
    g_doomedLayer = layer->id;
    m_room->CreateInstanceOnLayer(0, 0, layer, 0);
    m_room->CreateInstanceOnLayer(0, 0, layer, 0);
    Room_DestroyLayer(m_room.get(), layer->id);
    // The first event sees both elements, its own included. That element is gone before the second
    // event runs, which sees 1; removing elements before their events would give 1 and 0.
    EXPECT_EQ(g_countsSeen, (std::vector<int32_t>{2, 1}));
    EXPECT_EQ(m_room->m_Layers.count, 0);
    EXPECT_EQ(m_room->m_Layers.instanceElements.Count(), 0);

    // Destroyed from within an instance's removal, the layer stays until the
    // removal is done with it.
    CLayer* kept = Room_CreateLayer(m_room.get(), 0, "kept");
    // The event destroys whichever layer this names, so it must be set to the new layer before the
    // instances are destroyed.
    g_doomedLayer = kept->id;
    m_room->CreateInstanceOnLayer(0, 0, kept, 0);
    g_countsSeen.clear();
    test_support::CallBuiltin("layer_destroy_instances", nullptr, {static_cast<double>(kept->id)});
    EXPECT_EQ(g_countsSeen, (std::vector<int32_t>{1}));
    // The event asked for the layer's destruction, yet the layer is still found afterwards, with
    // no elements left on it.
    EXPECT_EQ(Room_GetLayerById(m_room.get(), g_doomedLayer), kept);
    EXPECT_EQ(kept->elementCount, 0);
}

TEST_F(LayerRemoval, AnInstanceElementWithTheNoInstanceIdDestroysNothing)
{
    CLayer* layer = Room_CreateLayer(Room(), 0, "x");
    auto* element = static_cast<CLayerInstanceElement*>(LayerPool_TakeElement(LAYER_ELEMENT_INSTANCE));
    // The element is built by hand with an id that stands for no instance, so freeing it must not
    // lead to any instance being destroyed.
    element->inst_id = -14;
    Room_AddLayerElement(Room(), layer, element, false);
    CInstance* bystander = Make(0);
    Room_FreeElement(Room(), layer, element, true);
    // A count of 0 also shows that the bystander went to another layer, although it has the same
    // depth as this one.
    EXPECT_EQ(layer->elementCount, 0);
    EXPECT_EQ(bystander->m_Instflags & INSTANCE_DESTROYED, 0u);
}

TEST_F(LayerRemoval, AnInstanceOnAnotherLayerThanItsIdSaysIsLeftAlone)
{
    CInstance* instance = Make(0);
    CLayer* home = Room_GetLayerById(Room(), instance->m_layerId);
    CLayer* stranger = Room_CreateLayer(Room(), 40, "stranger");
    // The instance's m_layerId names its home layer, so detaching it from the stranger must change
    // neither the home layer's count nor the instance's flag.
    Layer_DetachInstance(Room(), stranger, instance);
    EXPECT_EQ(home->elementCount, 1);
    EXPECT_NE(instance->m_Instflags & INSTANCE_ON_LAYER, 0u);
    // No layer is passed here; the instance's own layer is used, and this time the removal takes
    // effect.
    Layer_RemoveInstance(Room(), instance);
    EXPECT_EQ(instance->m_Instflags & INSTANCE_ON_LAYER, 0u);
    EXPECT_EQ(Room_GetLayerById(Room(), home->id), nullptr);  // dynamic and emptied
}

TEST_F(LayerRemoval, ScriptValuesAreCheckedAndObjectsKeptByAProxy)
{
    CLayer* layer = Room_CreateLayer(Room(), 0, "scripted");
    EXPECT_FALSE(Layer_HasBeginScript(layer));
    RValue three;
    RValue_InitReal(&three, 3.0);
    Layer_SetBeginScript(layer, &three);
    EXPECT_EQ(layer->beginScript.real, 3.0);
    EXPECT_TRUE(Layer_HasBeginScript(layer));
    RValue text;
    RValue_InitString(&text, "scr_not");
    {
        // Catches the error raised for a string so that the test can ask whether the call failed.
        ErrorSuppressScope suppress;
        Layer_SetEndScript(layer, &text);
        EXPECT_TRUE(suppress.Failed());
    }
    EXPECT_EQ(RValue_Kind(&layer->endScript), VALUE_REAL);
    // The refused string leaves the end script at the real number -1.
    EXPECT_EQ(layer->endScript.real, -1.0);
    RValue_Free(&text);

    EXPECT_EQ(layer->proxy, nullptr);
    RValue effect;
    RValue_InitUndefined(&effect);
    RValue_SetNewStruct(&effect);
    Layer_SetEffect(layer, &effect);
    // The proxy is created when an effect is set, not with the layer, and it points back to its
    // layer.
    ASSERT_NE(layer->proxy, nullptr);
    EXPECT_EQ(layer->proxy->m_pLayer, layer);
    EXPECT_EQ(layer->effect.obj, effect.obj);
    RValue_Free(&effect);
}

}  // namespace
