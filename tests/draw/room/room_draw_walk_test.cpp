// The draw event's passes and the layer walk, seen through event code that
// records what ran: which instances draw, at what depth, and the layer
// scripts around them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runner/compiled_code/compiled_code.h"
#include "runner/core/error/error_context.h"
#include "runner/core/error/error_settings.h"
#include "runner/core/gc/gc.h"
#include "runner/draw/room/room_draw_frame.h"
#include "runner/draw/room/room_draw_layers.h"
#include "runner/gamedata/game_data.h"
#include "runner/gfx/gfx_builtins_internal.h"
#include "runner/instance/events/event_types.h"
#include "runner/instance/instance.h"
#include "runner/instance/object/object_def.h"
#include "runner/instance/object/object_event_lists.h"
#include "runner/room/layer.h"
#include "runner/room/layer/layer_scripts.h"
#include "runner/room/room.h"
#include "runner/room/room_draw.h"
#include "runner/room/room_table.h"
#include "runner/script/script.h"
#include "runner/shell/game_data_load.h"
#include "runner/shell/game_link.h"
#include "tests/support/release_game.h"
#include "tests/support/runner_fixture.h"
#include "tests/support/writer_game.h"

namespace room_draw_walk_test {

// What one run of code saw: who, the event, the depth and the layer.
struct Ran {
    // The label the recording routine passes, such as "draw", not the routine's linked name.
    std::string code;
    CInstance* self;
    // Holds the layer's id while a layer script runs.
    int32_t eventObject;
    int32_t subtype;
    float depth;
    // Sampled during the run, because the layer-script instance loses its on-layer flag again once
    // the script is over.
    bool selfOnLayer;
};
// Global because the linked routines are plain functions with no fixture to reach. Entries stand
// in the order the code ran, so tests that make several passes clear it between them.
std::vector<Ran> g_ran;

void RecordRun(const char* code, CInstance* self)
{
    // The null test comes first, so a run without an instance is recorded as not on a layer.
    // Otherwise both the flag and a layer id of zero or more are required.
    g_ran.push_back({code, self, g_CurrentEvent.object, g_CurrentEvent.subtype, g_GR_Depth,
                     self != nullptr && (self->m_Instflags & INSTANCE_ON_LAYER) != 0 && self->m_layerId >= 0});
}

// Besides recording, this checks that the instance being drawn is the published drawing instance
// at the moment its event runs.
void DrawerDraw(CInstance* self, CInstance*)
{
    EXPECT_EQ(g_pDrawingInstance, self);
    RecordRun("draw", self);
}
void DrawerDrawBegin(CInstance* self, CInstance*) { RecordRun("draw begin", self); }
// Hands back the result slot it was given without writing to it.
RValue* LayerEndScript(CInstance* self, CInstance*, RValue* result, int32_t, RValue**)
{
    RecordRun("layer end", self);
    return result;
}

// The order matters: SetUp copies these names into the game's code entries and refers to them by
// position, 0 and 1 for the two draw events and 2 for the script. Moving a row means changing
// those numbers too.
OVCScriptRow g_walkRows[] = {
    {"qwl_Object_obj_drawer_Draw_0", reinterpret_cast<void*>(DrawerDraw), nullptr},
    {"qwl_Object_obj_drawer_Draw_72", reinterpret_cast<void*>(DrawerDrawBegin), nullptr},
    {"qwl_GlobalScript_layer_end", reinterpret_cast<void*>(LayerEndScript), nullptr},
};
// Holds nothing but a null entry, and serves as both the variable and the built-in list because
// the game uses neither.
OVCVarRow* g_walkNoRows[] = {nullptr};

void LinkWalkGame(OVCLinkRecord* record)
{
    record->scriptCount = static_cast<int32_t>(std::size(g_walkRows));
    record->varNames = g_walkNoRows;
    record->builtinRefs = g_walkNoRows;
    record->scripts = g_walkRows;
}

// The position in the game's script list, where layer_end stands alone, and not its code entry,
// which is 2.
constexpr int32_t kLayerEndScript = 0;

class RoomDrawWalk : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        ErrorSettings_SetHeadless(true);
        gamedata::GameDescription game;
        // Taken from the linked rows so that the names in the data and in the link record cannot
        // drift apart.
        for (const OVCScriptRow& row : g_walkRows) game.codeEntries.push_back(row.name);
        game.scripts = {gamedata::ScriptDescription{"layer_end", 2}};
        gamedata::ObjectDescription drawer;
        drawer.name = "obj_drawer";
        // Each event gives its type, its subtype and its code entry: subtype 0 runs entry 0 and
        // subtype 72 runs entry 1. No other subtype has code, which the pre-draw test relies on
        // for 76.
        drawer.events = {{EVENT_DRAW, 0, 0}, {EVENT_DRAW, 72, 1}};
        game.objects = {drawer};
        // The link is bound before the load, and the scripts and event lists are prepared from the
        // loaded data afterwards, so these steps keep their order.
        GameLink_Bind(LinkWalkGame);
        ASSERT_TRUE(test_support::LoadWriterGame(game));
        ASSERT_TRUE(Script_Prepare());
        Object_BuildEventLists();
        m_room = std::make_unique<CRoom>();
        g_RunRoom = m_room.get();
        g_ran.clear();
    }

    void TearDown() override
    {
        // This instance is not among the room's own, so it is taken down by hand: detached from
        // the layers, forgotten by the collector, then freed. There is none if no layer script
        // ran.
        if (CInstance* scriptInstance = Layer_GetScriptInstance()) {
            Layer_DropScriptInstance();
            GC_ForgetObject(scriptInstance);
            scriptInstance->PreFree();
            OVObjectBase_Free(scriptInstance, false);
        }
        test_support::FreeRoomAndInstances(m_room);
        Room_FreeLive();
        Room_FreeAll();
        Script_Free();
        Object_FreeEventLists();
        test_support::ReleaseGame();
        GameLink_Release();
    }

    // The last argument is the object index, 0 for obj_drawer. Instances made at one depth share a
    // layer, and the room makes the layers as needed.
    CInstance* Drawer(float depth) { return m_room->CreateInstanceAtDepth(0, 0, depth, 0); }

    // The cast holds only while every element on the layer is an instance, as on the layers Drawer
    // brings about.
    static std::vector<CInstance*> InstancesInOrder(const CLayer* layer)
    {
        std::vector<CInstance*> instances;
        for (const CLayerElementBase* element = layer->firstElement; element != nullptr; element = element->next)
            instances.push_back(static_cast<const CLayerInstanceElement*>(element)->instance);
        return instances;
    }

    std::unique_ptr<CRoom> m_room;
    const float m_rect[4] = {0.0f, 0.0f, 640.0f, 480.0f};
};

TEST_F(RoomDrawWalk, ADeactivatedInstanceEndsItsLayerButTheEndScriptStillRuns)
{
    Drawer(10);
    Drawer(10);
    Drawer(10);
    CLayer* layer = m_room->m_Layers.first;
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->elementCount, 3);
    RValue script;
    RValue_InitReal(&script, kLayerEndScript);
    Layer_SetEndScript(layer, &script);
    const std::vector<CInstance*> order = InstancesInOrder(layer);
    // The middle one is chosen so that one active instance stands before it and one after. The
    // later one must not draw either, which leaves one draw and one script, two runs in all.
    order[1]->m_Instflags |= INSTANCE_DEACTIVATED;

    Room_DrawLayers(m_rect);

    ASSERT_EQ(g_ran.size(), 2u);
    EXPECT_EQ(g_ran[0].code, "draw");
    EXPECT_EQ(g_ran[0].self, order[0]);
    EXPECT_EQ(g_ran[1].code, "layer end");
    // The script runs in the layer-script instance's name, with event_object naming the layer.
    EXPECT_EQ(g_ran[1].self, Layer_GetScriptInstance());
    EXPECT_EQ(g_ran[1].eventObject, layer->id);
    EXPECT_TRUE(g_ran[1].selfOnLayer);
    EXPECT_EQ(Layer_GetScriptInstance()->m_Instflags & INSTANCE_ON_LAYER, 0u);
    // The layer's id must not linger as the event object once the walk is done.
    EXPECT_EQ(g_CurrentEvent.object, -1);
    order[1]->m_Instflags &= ~INSTANCE_DEACTIVATED;
}

TEST_F(RoomDrawWalk, LayersDrawDeepestFirstAtTheirClampedOrTheForcedDepth)
{
    // The shallow instance is made first, so drawing the deep one first cannot come from creation
    // order.
    CInstance* shallow = Drawer(-40000);
    CInstance* deep = Drawer(300);
    // Unforced, 300 stays as it is and -40000 is raised to -16000. Forced, both layers take 99999
    // exactly, yet their order is still that of their own depths.
    struct Case {
        bool forced;
        float forcedDepth;
        float deepDepth;
        float shallowDepth;
    } cases[] = {
        {false, 0.0f, 300.0f, -16000.0f}, {true, 99999.0f, 99999.0f, 99999.0f},  // not clamped
    };
    for (const Case& c : cases) {
        g_ran.clear();
        g_LayerForceDrawDepth = c.forced;
        g_LayerForcedDepth = c.forcedDepth;
        Room_DrawLayers(m_rect);
        ASSERT_EQ(g_ran.size(), 2u);
        EXPECT_EQ(g_ran[0].self, deep);
        EXPECT_EQ(g_ran[0].depth, c.deepDepth);
        EXPECT_EQ(g_ran[1].self, shallow);
        EXPECT_EQ(g_ran[1].depth, c.shallowDepth);
    }
}

TEST_F(RoomDrawWalk, APassWithOneInstanceRunsItAtItsLayersDepth)
{
    // With a single instance the depth must still be set from its layer, so 250 is expected
    // although no other layer is walked.
    CInstance* only = Drawer(250);
    Room_PerformDrawEvent(m_rect, EVENT_DRAW, 72);
    ASSERT_EQ(g_ran.size(), 1u);
    EXPECT_EQ(g_ran[0].self, only);
    EXPECT_EQ(g_ran[0].subtype, 72);
    EXPECT_EQ(g_ran[0].depth, 250.0f);

    // A second instance takes the walk over every layer, deepest first.
    CInstance* second = Drawer(-5);
    g_ran.clear();
    Room_PerformDrawEvent(m_rect, EVENT_DRAW, 72);
    ASSERT_EQ(g_ran.size(), 2u);
    EXPECT_EQ(g_ran[0].self, only);
    EXPECT_EQ(g_ran[1].self, second);
    EXPECT_EQ(g_ran[1].depth, -5.0f);

    // Invisible instances run no pass.
    only->m_Instflags &= ~INSTANCE_VISIBLE;
    second->m_Instflags &= ~INSTANCE_VISIBLE;
    g_ran.clear();
    Room_PerformDrawEvent(m_rect, EVENT_DRAW, 72);
    Room_DrawLayers(m_rect);
    // Covers both the event pass and the plain layer walk, which ran one after the other into the
    // same list.
    EXPECT_TRUE(g_ran.empty());
}

// The pre-draw pass always runs the layers' scripts; the instances run the
// event, and the window is cleared before the first of them, only when some
// object has it.
TEST_F(RoomDrawWalk, ThePreDrawPassRunsLayerScriptsWhetherOrNotAnyObjectHasTheEvent)
{
    CInstance* deep = Drawer(300);
    CInstance* shallow = Drawer(10);
    RValue script;
    RValue_InitReal(&script, kLayerEndScript);
    // Depths 300 and 10 give two layers, and each gets the script, so two script runs are expected
    // for either subtype.
    for (CLayer* layer = m_room->m_Layers.first; layer != nullptr; layer = layer->next)
        Layer_SetEndScript(layer, &script);
    // A null instance in the expected list means that only the label is compared. Subtype 72 gives
    // four runs, each layer's draw followed by its script; 76, which no object has, leaves the two
    // scripts and reports no clear.
    struct Case {
        int32_t subtype;
        bool cleared;
        std::vector<std::pair<std::string, CInstance*>> ran;
    } cases[] = {
        {72, true, {{"draw begin", deep}, {"layer end", nullptr}, {"draw begin", shallow}, {"layer end", nullptr}}},
        {76, false, {{"layer end", nullptr}, {"layer end", nullptr}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "subtype " << c.subtype);
        g_ran.clear();
        EXPECT_EQ(Room_PerformPreDrawEvent(m_rect, EVENT_DRAW, c.subtype, true), c.cleared);
        // Stops here on a wrong count, since the loop below indexes g_ran by the expected list's
        // length.
        ASSERT_EQ(g_ran.size(), c.ran.size());
        for (size_t i = 0; i < c.ran.size(); ++i) {
            EXPECT_EQ(g_ran[i].code, c.ran[i].first) << i;
            if (c.ran[i].second != nullptr) {
                EXPECT_EQ(g_ran[i].self, c.ran[i].second) << i;
            }
        }
    }
}

}  // namespace room_draw_walk_test
