// Sequence elements of a room's data at room start: each gets its instance,
// whose speed scale is the element's speed only when the sequence exists,
// and whose create method already finds the element among the room's
// sequences and holding its instance.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/core/error/error_settings.h"
#include "runner/core/object/method_call.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/struct_building.h"
#include "runner/core/value/value.h"
#include "runner/gamedata/game_data.h"
#include "runner/instance/instance_world.h"
#include "runner/room/layer.h"
#include "runner/room/layer/layer_element_hooks.h"
#include "runner/room/room.h"
#include "runner/room/room_table.h"
#include "runner/script/builtin_table.h"
#include "runner/sequence/sequence.h"
#include "runner/sequence/sequence_manager.h"
#include "runner/sequence/sequence_objects.h"
#include "runner/sequence/sequence_playback.h"
#include "runner/shell/room_switch.h"
#include "tests/support/builtin_calls.h"
#include "tests/support/release_game.h"
#include "tests/support/runner_fixture.h"
#include "tests/support/writer_game.h"
#include "tools/gamedata/game_description.h"

namespace sequence_room_start_test {

// Builds a small game with one sequence and a room whose assets layer places two sequence
// elements, one of them naming a sequence that does not exist. A built-in function is attached to
// the sequence as its create method and notes, while the room starts, what it can see of its own
// element. The test then compares those notes with the speed scales and the room's element list.
// The game has to be loaded before the method is attached, because loading is what makes the
// sequence.
constexpr int32_t kAssetsLayer = 3;

// One entry for each run of the create method, so its size also tells how often the method ran.
std::vector<std::string> g_created;

// The sequence's create method: whether its element is listed and holds it.
void CreateMethod(RValue& result, CInstance* self, CInstance*, int32_t, RValue*)
{
    // The method is declared to take a CInstance, but here self is the sequence instance, hence
    // the cast back.
    const auto* instance = reinterpret_cast<const CSequenceInstance*>(self);
    std::string seen = "unlisted";
    // Goes through the room's own list of ids, so an element that is on its layer but not yet
    // listed would leave "unlisted".
    for (int32_t id : g_RunRoom->m_SequenceElementIds) {
        const auto* element = static_cast<const CLayerSequenceElement*>(Room_GetElementById(g_RunRoom, id));
        if (element != nullptr && element->sequenceInstance == instance->m_index) seen = "listed";
    }
    g_created.push_back(seen);
    RValue_InitUndefined(&result);
}

class SequenceRoomStart : public test_support::RunnerTest, protected test_support::BuiltinCalls {
protected:
    void SetUp() override
    {
        ErrorSettings_SetHeadless(true);
        gamedata::GameDescription game;
        gamedata::SequenceDescription sequence;
        sequence.name = "seq_played";
        game.sequences = {sequence};
        gamedata::RoomLayerDescription assets;
        assets.name = "Assets";
        assets.id = kAssetsLayer;
        assets.type = gamedata::ROOM_LAYER_ASSETS;
        assets.sequences.resize(2);
        assets.sequences[0].asset = 0;
        assets.sequences[1].asset = 7;  // names no sequence
        // Both elements get the same speed, so a difference between their scales can only come
        // from whether the sequence exists.
        for (auto& placed : assets.sequences) placed.speed = 2.0f;
        gamedata::RoomDescription room;
        room.name = "rm_sequences";
        room.recordVersion = 2;
        room.layers = {assets};
        game.rooms = {room};
        game.header.roomOrder = {0};
        ASSERT_TRUE(test_support::LoadWriterGame(game));
        Sequence_InstallLayerHooks();
        int32_t id = -1;
        // The built-in table may still hold the name from an earlier SetUp, so it is registered
        // only when not found, and the id is looked up again afterwards.
        if (!Builtin_Find("test_sequence_create", &id)) Builtin_Register("test_sequence_create", CreateMethod, 0);
        ASSERT_TRUE(Builtin_Find("test_sequence_create", &id));
        RValue method;
        Method_NewUnbound(&method, id, nullptr, nullptr);
        OVObjectBase_SetMemberValue(SequenceManager::GetSequence(0), "event_create", &method, 0);
        g_created.clear();
    }
    void TearDown() override
    {
        // There may be no current room if SetUp or the room start failed, and then there is no
        // game to end.
        if (g_RunRoom != nullptr) Run_EndGame();
        Run_FreeInstanceTable();
        g_LayerElementHooks = LayerElementHooks{};
        Room_FreeAll();
        test_support::ReleaseGame();
    }
};

TEST_F(SequenceRoomStart, ElementsGetInstancesListedBeforeTheirCreateMethodRuns)
{
    Run_StartRoom(0, true);
    ASSERT_NE(g_RunRoom, nullptr);
    // Exactly one entry: the element naming sequence 7 runs no create method.
    EXPECT_EQ(g_created, (std::vector<std::string>{"listed"}));
    const CLayer* layer = Room_GetLayerById(g_RunRoom, kAssetsLayer);
    ASSERT_NE(layer, nullptr);
    std::vector<double> scales;
    for (const CLayerElementBase* element = layer->firstElement; element != nullptr; element = element->next)
        scales.push_back(Num("layer_sequence_get_speedscale", {static_cast<double>(element->id)}));
    // The first element takes its speed of 2; the second names no sequence and keeps a scale of 1.
    EXPECT_EQ(scales, (std::vector<double>{2, 1}));
    // The element without a sequence is still listed, so both ids are there.
    EXPECT_EQ(g_RunRoom->m_SequenceElementIds.size(), 2u);
}

}  // namespace sequence_room_start_test
