// The layer built-ins as game code calls them: ids and names of made
// layers, lists of ids, neutral results and reports for what is missing,
// the wrong-count texts of every registered row, the target room, and the
// built-ins that move layers, elements and instances.
#include <cstring>

#include "runner/bindings/builtin_groups.h"
#include "runner/room/layer/layer_builtins.h"
#include "runner/room/layer/layer_remove.h"
#include "runner/room/layer/layer_scripts.h"
#include "tests/room/layer/layer_builtins_support.h"

namespace layer_builtins_test {

using LayerBuiltins = LayerBuiltinFixture;
using test_support::BuiltinArg;

// Ids come from g_LayerIdCounter, which the fixture sets to 0, so the first layer made is 1 and
// the next 2. A layer made without a name is called "_layer_" followed by its id in lower-case
// hex.
TEST_F(LayerBuiltins, MadeLayersTakeTheNextIdsAndAHexName)
{
    EXPECT_EQ(Num("layer_create", {100}), 1);
    EXPECT_EQ(Num("layer_create", {100}), 2);
    qwl::Value name = Call("layer_get_name", {2});
    ASSERT_EQ(RValue_Kind(name.get()), VALUE_STRING);
    EXPECT_STREQ(RValue_GetStringOrEmpty(name.get()), "_layer_2");
    EXPECT_EQ(Reals("layer_get_all", {}), (std::vector<double>{1, 2}));

    // Ids below 10 look the same in decimal and in hex, so the counter is moved on: after 26 comes
    // 27, which is 1 * 16 + 11 and so reads 1b.
    g_LayerIdCounter = 26;
    EXPECT_EQ(Num("layer_create", {0}), 27);
    name = Call("layer_get_name", {27});
    EXPECT_STREQ(RValue_GetStringOrEmpty(name.get()), "_layer_1b");

    // A given name is kept; layer_get_id always takes its argument as a name.
    const double five = Num("layer_create", {300, BuiltinArg(Text("5"))});
    // The number 5 becomes the text "5" and finds the layer of that name, although that layer's id
    // is 28, the one after 27. Name lookups ignore letter case, which is why "_LAYER_1" finds
    // "_layer_1".
    EXPECT_EQ(Num("layer_get_id", {5}), five);
    EXPECT_EQ(Num("layer_get_id", {BuiltinArg(Text("_LAYER_1"))}), 1);
    EXPECT_EQ(Num("layer_get_depth", {BuiltinArg(Text("5"))}), 300);
}

TEST_F(LayerBuiltins, ListsLeaveOutLayersMadeForDepths)
{
    const double first = Num("layer_create", {100});
    Make(0, 100);  // joins a dynamic layer of its own at depth 100
    const double second = Num("layer_create", {100});
    // Three layers exist, all at depth 100: the instance did not join the made layer already
    // standing there. Both lists below must then give two ids, in the order the layers were made.
    EXPECT_EQ(Room()->m_Layers.count, 3);
    EXPECT_EQ(Reals("layer_get_all", {}), (std::vector<double>{first, second}));
    EXPECT_EQ(Reals("layer_get_id_at_depth", {100}), (std::vector<double>{first, second}));
    // A depth without a made layer gives an array holding -1, not an empty array.
    EXPECT_EQ(Reals("layer_get_id_at_depth", {300}), (std::vector<double>{-1}));

    // A destroyed instance's element is left out of the layer's elements.
    CInstance* kept = Room()->CreateInstanceOnLayer(0, 0, Room_GetLayerById(Room(), 1), 0);
    CInstance* dead = Room()->CreateInstanceOnLayer(0, 0, Room_GetLayerById(Room(), 1), 0);
    const double sprite = Num("layer_sprite_create", {first, 0, 0, -1});
    // Only the flag is set, so the element still hangs on the layer and the list itself has to
    // pass over it.
    dead->m_Instflags |= INSTANCE_DESTRUCTION_PENDING;
    // The lookup goes by instance id and hands back the elements that carry it. An element's id is
    // a number of its own, so it is read from the first one found.
    const double keptElement = Room()->m_Layers.instanceElements.Find(kept->i_id)[0]->id;
    EXPECT_EQ(Reals("layer_get_all_elements", {first}), (std::vector<double>{keptElement, sprite}));
    EXPECT_EQ(Num("layer_get_element_layer", {sprite}), first);
    EXPECT_EQ(Num("layer_get_element_type", {sprite}), LAYER_ELEMENT_SPRITE);
    // The answer is a reference and not a plain number, so its kind, its reference type and the
    // instance id inside it are checked one by one. For an element that holds no instance the
    // answer is the number -4.
    qwl::Value instance = Call("layer_instance_get_instance", {keptElement});
    EXPECT_EQ(RValue_Kind(instance.get()), VALUE_REF);
    EXPECT_EQ(RValue_RefType(instance.get()), static_cast<uint32_t>(REFTYPE_INSTANCE));
    EXPECT_EQ(RValue_RefIndex(instance.get()), kept->i_id);
    EXPECT_EQ(Num("layer_instance_get_instance", {sprite}), -4);

    // No room at all: the depth query still answers with an array.
    g_RunRoom = nullptr;
    EXPECT_EQ(Reals("layer_get_id_at_depth", {100}), (std::vector<double>{-1}));
    EXPECT_EQ(Num("layer_get_all", {}), -1);
    // m_room still owns the room while the global is null, so the pointer can be put back from it
    // for the teardown.
    g_RunRoom = Room();
}

// What each built-in answers for a layer, element or instance that does not
// exist, and what it tells the debug console.
TEST_F(LayerBuiltins, MissingThingsGiveNeutralResults)
{
    // A real layer is needed for the rows where only the element or the instance is missing; with
    // a missing layer as well, they could not show which of the two is reported.
    const double layer = Num("layer_create", {0, BuiltinArg(Text("here"))});
    struct Case {
        const char* name;
        std::vector<double> args;
        double result;
        // An empty text means the call must print nothing; it does not mean the output goes
        // unchecked.
        const char* console;
    };
    const Case cases[] = {
        {"layer_get_x", {999}, 0, ""},
        {"layer_get_y", {999}, 0, ""},
        {"layer_get_hspeed", {999}, 0, ""},
        {"layer_get_vspeed", {999}, 0, ""},
        {"layer_get_visible", {999}, 0, "layer_get_visible() - could not find specified layer in current room\n"},
        {"layer_get_depth", {999}, -1, "layer_get_depth() - layer not found in current room\n"},
        {"layer_get_shader", {999}, -1, ""},
        {"layer_get_script_begin", {999}, -1, ""},
        {"layer_get_script_end", {999}, -1, ""},
        {"layer_x", {999, 5}, -1, ""},
        {"layer_vspeed", {999, 5}, -1, ""},
        {"layer_set_visible", {999, 0}, -1, "layer_set_visible() - could not find specified layer in current room\n"},
        {"layer_shader", {999, 2}, -1, ""},
        {"layer_script_begin", {999, 2}, -1, ""},
        {"layer_exists", {999}, 0, ""},
        {"layer_get_id", {999}, -1, ""},
        {"layer_get_name", {999}, -1, ""},
        {"layer_get_all_elements", {999}, -1, "layer_get_all_elements() - can't find specified layer\n"},
        {"layer_get_element_layer", {999}, -1, "layer_get_element_layer() - can't find specified element\n"},
        {"layer_get_element_type", {999}, -1, "layer_get_element_type() - can't find specified element\n"},
        {"layer_instance_get_instance", {999}, -4, ""},
        {"layer_destroy", {999}, -1, "layer_destroy() - layer not found in current room\n"},
        {"layer_destroy_instances", {999}, -1, "layer_destroy_instances() - can't find specified layer\n"},
        {"layer_depth", {999, 5}, -1, "layer_depth() - can't find specified layer\n"},
        {"layer_element_move", {999, layer}, -1, "layer_element_move() - can't find specified element\n"},
        {"layer_has_instance", {999, 0}, 0, "layer_has_instance() - could not find specified layer in current room\n"},
        {"layer_has_instance", {layer, 100999}, 0, "layer_has_instance() - could not find specified instance\n"},
        {"instance_activate_layer", {999}, 0, ""},
        {"instance_deactivate_layer", {999}, 0, ""},
    };
    for (const Case& c : cases) {
        std::vector<BuiltinArg> args(c.args.begin(), c.args.end());
        std::string error;
        qwl::Value result = Call(c.name, args, &error);
        // For these built-ins a missing thing is no error: nothing may be thrown, and the result
        // and the console text carry the whole answer.
        EXPECT_EQ(error, "") << c.name;
        EXPECT_EQ(RValue_ToReal(result.get()), c.result) << c.name;
        // Taking the text also empties the capture, so each row is compared with its own output
        // and not with that of the rows before it.
        EXPECT_EQ(TakeConsole(), c.console) << c.name;
    }

    // The element exists this time, so the call gets past the element check and reports the target
    // layer instead.
    const double sprite = Num("layer_sprite_create", {layer, 0, 0, -1});
    Call("layer_element_move", {sprite, 999});
    EXPECT_EQ(TakeConsole(), "layer_element_move() - can't find target layer\n");
    // Unlike the calls in the table, layer_add_instance throws for a missing layer or instance, so
    // its texts are read through ErrorOf.
    EXPECT_EQ(ErrorOf("layer_add_instance", {999, 100001}),
              "layer_add_instance() - could not find specified layer in current room");
    EXPECT_EQ(ErrorOf("layer_add_instance", {layer, 100999}),
              "layer_add_instance() - could not find specified instance");
}

// Every row of the family lists, called with one argument too many, names
// itself (or its own text) in the error; the few without a count check and
// layer_create, which takes a name or not, answer normally.
TEST_F(LayerBuiltins, EveryRowChecksItsArgumentCount)
{
    const char* unchecked[] = {"layer_is_draw_depth_forced", "layer_get_forced_depth",  "layer_set_target_room",
                               "layer_get_target_room",      "layer_reset_target_room", "layer_create"};
    // The texts are compared exactly as they are reported, and two of them name another built-in:
    // layer_background_change answers as layer_background_sprite, and layer_sequence_get_instance
    // as layer_sequence_get_sequence.
    const std::pair<const char*, const char*> ownTexts[] = {
        {"layer_get_name", "layer_get_name() - takes a layer name or ID"},
        {"layer_get_id_at_depth", "layer_get_id_at_depth() - takes a single argument"},
        {"layer_get_all", "layer_get_all() - doesn't take any arguments"},
        {"layer_get_all_elements", "layer_get_all_elements() - takes one argument"},
        {"layer_get_element_layer", "layer_get_element_layer() - takes a single parameter"},
        {"layer_get_element_type", "layer_get_element_type() - takes a single parameter"},
        {"layer_destroy_instances", "layer_destroy_instances() - takes one argument"},
        {"layer_depth", "layer_depth() - wrong number of parameters"},
        {"layer_element_move", "layer_element_move() - takes two parameters"},
        {"layer_force_draw_depth", "layer_force_draw_depth() - takes two parameters"},
        {"layer_background_change", "layer_background_sprite() - wrong number of arguments"},
        {"layer_tile_exists", "layer_tile_exists() - takes one or two parameters"},
        {"layer_sequence_get_instance", "layer_sequence_get_sequence() - wrong number of arguments"},
    };
    // The other legacy tile members put their name in double quotes.
    const char* plainTileTexts[] = {"layer_tile_create", "layer_tile_destroy", "layer_tile_get_region",
                                    "layer_tile_region", "layer_tile_exists"};
    int checked = 0;
    // The layer, element and layer-activation rows of the graphics group; not
    // the tilemap rows.
    for (const BuiltinRow& row : BuiltinGroup_Graphic()) {
        const std::string_view name = row.name;
        const bool layerRow =
            name.starts_with("layer_") || name == "instance_activate_layer" || name == "instance_deactivate_layer";
        // The tilemap rows need their own test here because "layer_tile_" does not match them:
        // after "layer_tile" they go on with "m" and not with an underscore.
        if (!layerRow || name.starts_with("layer_tilemap_")) continue;
        const bool legacyTile = name.starts_with("layer_tile_");
        {
            // A row without a routine has nothing to call.
            if (row.routine == nullptr) continue;
            // One more zero than the row declares: a row of two arguments is called with three.
            const std::vector<BuiltinArg> args(static_cast<size_t>(row.argumentCount) + 1, BuiltinArg(0.0));
            const std::string error = ErrorOf(row.name, args);
            bool skip = false;
            for (const char* name : unchecked) skip = skip || std::strcmp(name, row.name) == 0;
            if (skip) {
                EXPECT_EQ(error, "") << row.name;
                continue;
            }
            std::string expected = std::string(row.name) + "() - wrong number of arguments";
            bool plainTile = false;
            for (const char* name : plainTileTexts) plainTile = plainTile || std::strcmp(name, row.name) == 0;
            if (legacyTile && !plainTile) expected = "\"" + std::string(row.name) + "\"() - wrong number of arguments";
            // Own texts are applied last and win over both forms built above. layer_tile_exists
            // stands in both lists: it first keeps the unquoted form and then gets its own text.
            for (const auto& [name, text] : ownTexts)
                if (std::strcmp(name, row.name) == 0) expected = text;
            EXPECT_EQ(error, expected);
            ++checked;
        }
    }
    // Without this the test would pass even if no row matched the name filter.
    EXPECT_GT(checked, 0);
    EXPECT_EQ(ErrorOf("layer_create", {}), "layer_create() - must have at least 1 argument");
    // While errors are suppressed the depth query still hands back [-1].
    ErrorSuppressScope suppress;
    // Called with no arguments, the query fails its count check. The scope takes note of the
    // failure instead of letting it be thrown, and the call still returns a result that can be
    // read.
    qwl::Value none = test_support::CallBuiltin("layer_get_id_at_depth", nullptr, {});
    EXPECT_TRUE(suppress.Failed());
    // This must stop the test on failure, since the next line reads the array's first item.
    ASSERT_EQ(RValue_Kind(none.get()), VALUE_ARRAY);
    EXPECT_EQ(RValue_ToReal(&none->arr->m_pItems[0]), -1);
}

TEST_F(LayerBuiltins, SettingsReadBack)
{
    const double layer = Num("layer_create", {10, BuiltinArg(Text("bg"))});
    // Each setting gets a different value, so a getter that read a neighbouring field would be
    // caught. The layer is named once by id and once by "BG", which finds "bg".
    Call("layer_x", {layer, 1.5});
    Call("layer_y", {BuiltinArg(Text("BG")), -2});
    Call("layer_hspeed", {layer, 3});
    Call("layer_vspeed", {layer, 4});
    Call("layer_shader", {layer, 7});
    Call("layer_set_visible", {layer, 0});
    EXPECT_EQ(Num("layer_get_x", {layer}), 1.5);
    EXPECT_EQ(Num("layer_get_y", {layer}), -2);
    EXPECT_EQ(Num("layer_get_hspeed", {layer}), 3);
    EXPECT_EQ(Num("layer_get_vspeed", {layer}), 4);
    EXPECT_EQ(Num("layer_get_shader", {layer}), 7);
    EXPECT_EQ(Num("layer_get_visible", {layer}), 0);
    EXPECT_EQ(Num("layer_exists", {layer}), 1);

    // A script number is stored as it is and brings the layer-script instance.
    FreeLayerScriptInstance();
    Call("layer_script_begin", {layer, 3});
    EXPECT_EQ(Num("layer_get_script_begin", {layer}), 3);
    // The instance was freed just before the script was set, so one found here must have been made
    // by that call.
    EXPECT_NE(Layer_GetScriptInstance(), nullptr);
    // A name that matches no script throws, and the end script still reads -1 afterwards.
    EXPECT_EQ(ErrorOf("layer_script_end", {layer, BuiltinArg(Text("nope"))}),
              "layer_script_end :: invalid script reference");
    EXPECT_EQ(Num("layer_get_script_end", {layer}), -1);
    FreeLayerScriptInstance();

    // The forced depth is held within -16000 to 16000, so 20000 is kept as 16000 and -20000 as
    // -16000. The second call shows that the depth is stored even when it switches forcing off.
    Call("layer_force_draw_depth", {1, 20000});
    EXPECT_EQ(Num("layer_is_draw_depth_forced", {}), 1);
    EXPECT_EQ(Num("layer_get_forced_depth", {}), 16000);
    Call("layer_force_draw_depth", {0, -20000});
    EXPECT_EQ(Num("layer_is_draw_depth_forced", {}), 0);
    EXPECT_EQ(Num("layer_get_forced_depth", {}), -16000);
}

TEST_F(LayerBuiltins, WritesToAnotherRoomLandInItsAsset)
{
    CInstance* here = Make(0, 0);
    const int32_t hereLayer = here->m_layerId;
    // Room 0 is rm_other, the game's one room asset. From here until the reset, layer calls work
    // on that asset and not on the room g_RunRoom points to.
    Call("layer_set_target_room", {0});
    EXPECT_EQ(Num("layer_get_target_room", {}), 0);
    CRoom* asset = Room_Get(0);
    const double far = Num("layer_create", {50, BuiltinArg(Text("far"))});
    EXPECT_EQ(Room_GetLayerById(asset, static_cast<int32_t>(far))->depth, 50);
    EXPECT_EQ(Room_GetLayerById(Room(), static_cast<int32_t>(far)), nullptr);

    // An element for the id waits there; the instance here stays where it is.
    EXPECT_EQ(Num("layer_add_instance", {far, static_cast<double>(here->i_id)}), -1);
    EXPECT_EQ(Room_GetInstanceLayerId(asset, here->i_id), far);
    EXPECT_EQ(here->m_layerId, hereLayer);
    // Added again elsewhere on the same room, the old element goes first.
    const double near = Num("layer_create", {60});
    Call("layer_add_instance", {near, static_cast<double>(here->i_id)});
    // An instance id has one element at most in the asset: it is now found on the second layer,
    // and the first layer's count is back to 0.
    EXPECT_EQ(Room_GetInstanceLayerId(asset, here->i_id), near);
    EXPECT_EQ(Room_GetLayerById(asset, static_cast<int32_t>(far))->elementCount, 0);

    Call("layer_reset_target_room", {});
    EXPECT_EQ(Num("layer_get_target_room", {}), -1);
    // With the target reset, the lookup goes to the current room again, where this layer was never
    // made.
    EXPECT_EQ(Num("layer_exists", {far}), 0);
}

// A room built from its asset copies a tilemap's place, size, frame and
// cells; a mask written to the asset stays there.
TEST_F(LayerBuiltins, ARoomBuiltFromItsAssetGivesTilemapsAFreshMask)
{
    Call("layer_set_target_room", {0});
    const double layer = Num("layer_create", {10, BuiltinArg(Text("map"))});
    // The tilemap is placed at 8, 16 and is 3 cells wide and 2 high, the figures the copy is
    // compared with below.
    const double map = Num("layer_tilemap_create", {layer, 8, 16, 0, 3, 2});
    Call("tilemap_set_mask", {map, 0xF});
    Call("layer_reset_target_room", {});

    CRoom live;
    live.CopyFrom(Room_Get(0), false, false);
    // The copy keeps its element id, so the id from the asset finds it in the new room. The cast
    // relies on that id naming a tilemap, and the null check has to come before any field is read.
    const auto* copy = static_cast<const CLayerTilemapElement*>(Room_GetElementById(&live, static_cast<int32_t>(map)));
    ASSERT_NE(copy, nullptr);
    // All 31 low bits are set, where a copied mask would read 0xF.
    EXPECT_EQ(copy->data_mask, 0x7FFFFFFFu);
    EXPECT_EQ(copy->x, 8.0f);
    EXPECT_EQ(copy->y, 16.0f);
    EXPECT_EQ(copy->width, 3);
    EXPECT_EQ(copy->height, 2);
    EXPECT_NE(copy->tiles, nullptr);
}

TEST_F(LayerBuiltins, InstancesJoinLayersAndFollowTheirDepth)
{
    const double layer = Num("layer_create", {100, BuiltinArg(Text("things"))});
    // Object 1 has object 0 as its parent, which the index checks further down rely on. The
    // instance starts at depth 5 on a dynamic layer, whose id is kept because joining another
    // layer overwrites m_layerId.
    CInstance* child = Make(1, 5);
    const int32_t oldLayer = child->m_layerId;
    Call("layer_add_instance", {layer, static_cast<double>(child->i_id)});
    EXPECT_EQ(child->m_layerId, layer);
    EXPECT_EQ(child->i_depth, 100);
    EXPECT_EQ(Room_GetLayerById(Room(), oldLayer), nullptr);  // its dynamic layer emptied and went

    // An object index counts its children; an id must be on this very layer.
    EXPECT_EQ(Num("layer_has_instance", {layer, 0}), 1);
    EXPECT_EQ(Num("layer_has_instance", {layer, 1}), 1);
    EXPECT_EQ(Num("layer_has_instance", {layer, static_cast<double>(child->i_id)}), 1);
    CInstance* elsewhere = Make(0, 7);
    EXPECT_EQ(Num("layer_has_instance", {layer, static_cast<double>(elsewhere->i_id)}), 0);

    // layer_depth takes the instances along; they stay on the layer.
    Call("layer_depth", {layer, 300});
    EXPECT_EQ(child->i_depth, 300);
    EXPECT_TRUE(g_DepthChangeList.Contains(child));
    // The new depth is set at once, but the instance also waits in g_DepthChangeList. Running the
    // update shows that handling the change does not send it off to a dynamic layer at depth 300.
    Room()->UpdateActiveLists();
    EXPECT_EQ(child->m_layerId, layer);
    EXPECT_EQ(Num("layer_get_depth", {layer}), 300);
}

TEST_F(LayerBuiltins, ElementsMoveBetweenLayers)
{
    const double target = Num("layer_create", {0, BuiltinArg(Text("target"))});
    CInstance* instance = Make(0, 40);
    const int32_t dynamicLayer = instance->m_layerId;
    const double element = Room()->m_Layers.instanceElements.Find(instance->i_id)[0]->id;
    // Moving the element differs from layer_add_instance in two ways: a dynamic layer left empty
    // is not removed, and the instance stays at 40 instead of taking the target's depth of 0.
    Call("layer_element_move", {element, target});
    // The emptied dynamic layer stays; the instance keeps its depth.
    EXPECT_EQ(Room_GetLayerById(Room(), dynamicLayer)->elementCount, 0);
    EXPECT_EQ(instance->m_layerId, target);
    EXPECT_NE(instance->m_Instflags & INSTANCE_ON_LAYER, 0u);
    EXPECT_EQ(instance->i_depth, 40);
    EXPECT_EQ(Num("layer_get_element_layer", {element}), target);
    EXPECT_EQ(Num("layer_has_instance", {target, static_cast<double>(instance->i_id)}), 1);
}

TEST_F(LayerBuiltins, ALayersInstancesSwitchOffAndOnTogether)
{
    const double layer = Num("layer_create", {0});
    CLayer* record = Room_GetLayerById(Room(), static_cast<int32_t>(layer));
    CInstance* a = Room()->CreateInstanceOnLayer(0, 0, record, 0);
    CInstance* b = Room()->CreateInstanceOnLayer(0, 0, record, 0);
    Call("instance_deactivate_layer", {layer});
    EXPECT_NE(a->m_Instflags & INSTANCE_DEACTIVATED, 0u);
    EXPECT_NE(b->m_Instflags & INSTANCE_DEACTIVATED, 0u);
    // Deactivating sets the flags straight away, but the active list follows only with this
    // update, so the count must be read after it. It goes to 0 here and back to 2 once the layer
    // is activated again.
    Room()->UpdateActiveLists();
    EXPECT_EQ(Room()->m_Active.count, 0);

    Call("instance_activate_layer", {layer});
    Room()->UpdateActiveLists();
    EXPECT_EQ(Room()->m_Active.count, 2);

    // Deactivated instances stand at the end: a layer whose first instance
    // is already off has nothing left to switch.
    Instance_Deactivate(a);
    Instance_Deactivate(b);
    Room()->UpdateActiveLists();
    // The change list has to be empty before the call, or the same check after it would say
    // nothing about what the call added.
    ASSERT_EQ(g_ActivationChangeList.count, 0);
    Call("instance_deactivate_layer", {layer});
    EXPECT_EQ(g_ActivationChangeList.count, 0);
}

TEST_F(LayerBuiltins, DestroyingALayerOrItsInstances)
{
    const double layer = Num("layer_create", {0});
    CLayer* record = Room_GetLayerById(Room(), static_cast<int32_t>(layer));
    CInstance* a = Room()->CreateInstanceOnLayer(0, 0, record, 0);
    CInstance* b = Room()->CreateInstanceOnLayer(0, 0, record, 0);
    const double sprite = Num("layer_sprite_create", {layer, 0, 0, -1});
    // The instances are only marked as destroyed, so a and b can still be read below. Elements of
    // other kinds are left alone, and the sprite is all that the layer still lists.
    Call("layer_destroy_instances", {layer});
    EXPECT_NE(a->m_Instflags & INSTANCE_DESTROYED, 0u);
    EXPECT_NE(b->m_Instflags & INSTANCE_DESTROYED, 0u);
    EXPECT_EQ(Reals("layer_get_all_elements", {layer}), (std::vector<double>{sprite}));

    // The figures are taken before the layer goes, since only the difference counts: one more free
    // sprite element and one more free layer. Kind 0 stands for the pool of the layers themselves.
    const LayerPoolFigures before = LayerPool_Figures(LAYER_ELEMENT_SPRITE);
    const LayerPoolFigures layersBefore = LayerPool_Figures(0);
    Call("layer_destroy", {layer});
    EXPECT_EQ(Num("layer_exists", {layer}), 0);
    // Destroying the layer took its sprite element along, so the id no longer names anything.
    EXPECT_EQ(Num("layer_get_element_type", {sprite}), -1);
    // The records are back in their pools for the next layer and element.
    EXPECT_EQ(LayerPool_Figures(LAYER_ELEMENT_SPRITE).freeCount, before.freeCount + 1);
    EXPECT_EQ(LayerPool_Figures(0).freeCount, layersBefore.freeCount + 1);
    // Asking for the type of the missing element printed a report, which is dropped here.
    TakeConsole();
}

}  // namespace layer_builtins_test
