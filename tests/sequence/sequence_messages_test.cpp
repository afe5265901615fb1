// Sequence events and messages: a sequence's step methods run on its playing
// instances; message keys crossed by a head are delivered one message at a
// time to the room's sequences and to the instances with the broadcast
// event, with event_data naming a map of the message; sprite sequences queue
// theirs to be delivered after the step.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "runner/assets/sprite.h"
#include "runner/collections/ds_registry.h"
#include "runner/core/error/error_settings.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/object/method_call.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/struct_building.h"
#include "runner/core/value/value.h"
#include "runner/gamedata/game_data.h"
#include "runner/instance/events/event_dispatch.h"
#include "runner/instance/instance.h"
#include "runner/instance/instance_commands.h"
#include "runner/instance/motion/instance_motion.h"
#include "runner/instance/object/object_def.h"
#include "runner/instance/object/object_event_lists.h"
#include "runner/room/layer.h"
#include "runner/room/layer/layer_element_hooks.h"
#include "runner/room/room.h"
#include "runner/script/builtin_table.h"
#include "runner/script/link_record.h"
#include "runner/sequence/sequence.h"
#include "runner/sequence/sequence_events.h"
#include "runner/sequence/sequence_manager.h"
#include "runner/sequence/sequence_playback.h"
#include "runner/shell/game_data_load.h"
#include "tests/sequence/sequence_build_support.h"
#include "tests/support/builtin_calls.h"
#include "tests/support/release_game.h"
#include "tests/support/runner_fixture.h"
#include "tests/support/writer_game.h"
#include "tools/gamedata/game_description.h"

namespace sequence_messages_test {

using namespace sequence_build;

// What one run of a method or an instance's broadcast event saw.
struct Seen {
    std::string who;
    int32_t dataMap;
    std::string type, message;
    double elementId;
};
inline std::vector<Seen> g_seen;
// Set by a test: runs in each delivery until it answers true.
inline bool (*g_onBroadcast)(const std::string& who) = nullptr;

std::string MapText(int32_t map, const char* key)
{
    qwl::Value value = test_support::CallBuiltin("ds_map_find_value", nullptr, {static_cast<double>(map), qwl::Value(key)});
    return RValue_GetStringOrEmpty(value.get());
}
double MapNumber(int32_t map, const char* key)
{
    qwl::Value value = test_support::CallBuiltin("ds_map_find_value", nullptr, {static_cast<double>(map), qwl::Value(key)});
    return RValue_ToReal(value.get());
}

void Record(const std::string& who)
{
    const int32_t map = Event_GetCurrentDataMap();
    Seen seen{who, map, "", "", -1};
    if (map >= 0) {
        seen.type = MapText(map, "event_type");
        seen.message = MapText(map, "message");
        seen.elementId = MapNumber(map, "element_id");
    }
    g_seen.push_back(seen);
    if (map >= 0 && g_onBroadcast != nullptr && g_onBroadcast(who)) g_onBroadcast = nullptr;
}

// The sequence's methods: self is the sequence instance.
void SequenceMethod(RValue& result, CInstance* self, CInstance*, int32_t, RValue*)
{
    const auto* instance = reinterpret_cast<const CSequenceInstance*>(self);
    Record("sequence " + std::to_string(instance->m_index));
    RValue_InitUndefined(&result);
}

// The listener object's broadcast event.
void ListenerEvent(CInstance* self, CInstance*) { Record("instance " + std::to_string(self->i_id)); }

inline OVCVarRow g_idRow{"", -1};
inline OVCVarRow* g_noRows[] = {nullptr};
inline OVCScriptRow g_scripts[] = {{"on_broadcast", reinterpret_cast<void*>(ListenerEvent), &g_idRow}};

class SequenceMessages : public test_support::RunnerTest, protected test_support::BuiltinCalls {
protected:
    void SetUp() override
    {
        ErrorSettings_SetHeadless(true);
        m_record.scriptCount = static_cast<int32_t>(std::size(g_scripts));
        m_record.scripts = g_scripts;
        m_record.varNames = g_noRows;
        m_record.builtinRefs = g_noRows;
        g_pLinkRecord = &m_record;
        gamedata::GameDescription game;
        gamedata::ObjectDescription listener;
        listener.name = "obj_listener";
        listener.events = {{7, 76, 0}};
        game.objects = {listener};
        ASSERT_TRUE(test_support::LoadWriterGame(game));
        Object_BuildEventLists();
        m_room = std::make_unique<CRoom>();
        g_RunRoom = m_room.get();
        g_LayerIdCounter = 0;
        g_LayerMinimumId = 0;
        g_LayerElementIdCounter = 0;
        Sequence_InstallLayerHooks();
        SetGameSpeed(60.0);
        m_layer = Num("layer_create", {0});
        m_sequence = MakeSequence(60.0f);
        int32_t id = -1;
        if (!Builtin_Find("test_sequence_method", &id)) Builtin_Register("test_sequence_method", SequenceMethod, 0);
        g_seen.clear();
        g_onBroadcast = nullptr;
    }
    void TearDown() override
    {
        g_LayerElementHooks = LayerElementHooks{};
        test_support::FreeRoomAndInstances(m_room);
        Object_FreeEventLists();
        test_support::ReleaseGame();
    }

    // The method member of the sequence runs the recording built-in.
    void SetMethod(CSequence* sequence, const char* member)
    {
        int32_t id = -1;
        ASSERT_TRUE(Builtin_Find("test_sequence_method", &id));
        RValue method;
        Method_NewUnbound(&method, id, nullptr, nullptr);
        OVObjectBase_SetMemberValue(sequence, member, &method, 0);
    }
    CLayerSequenceElement* Create()
    {
        const double id = Num("layer_sequence_create", {m_layer, 0, 0, static_cast<double>(m_sequence->m_index)});
        return static_cast<CLayerSequenceElement*>(Room_GetElementById(Room(), static_cast<int32_t>(id)));
    }
    static CSequenceInstance* InstanceOf(const CLayerSequenceElement* element)
    {
        return SequenceManager::GetInstance(element->sequenceInstance);
    }
    static std::string Name(const CLayerSequenceElement* element)
    {
        return "sequence " + std::to_string(element->sequenceInstance);
    }
    static void AddMessages(CSequence* sequence, float at, std::vector<const char*> texts)
    {
        AddKey<CMessageEventKey>(sequence->m_pMessageEventKeyframes, at, 0.0f, 1, [&texts](CMessageEventKey* key, int32_t) {
            key->SetMessages(texts.data(), static_cast<int32_t>(texts.size()));
        });
    }
    CRoom* Room() { return m_room.get(); }

    OVCLinkRecord m_record{};
    std::unique_ptr<CRoom> m_room;
    double m_layer = -1;
    CSequence* m_sequence = nullptr;
};

// Once per frame per playing element, with self the element's instance; a
// paused element's method does not run; outside a broadcast event_data is -1.
TEST_F(SequenceMessages, StepMethodsRunOncePerPlayingElement)
{
    SetMethod(m_sequence, "event_step");
    CLayerSequenceElement* first = Create();
    CLayerSequenceElement* second = Create();
    CLayerSequenceElement* paused = Create();
    InstanceOf(paused)->m_paused = 1;
    Sequence_PerformRoomEvent(Room(), 3, 0);
    ASSERT_EQ(g_seen.size(), 2u);
    EXPECT_EQ(g_seen[0].who, Name(first));
    EXPECT_EQ(g_seen[1].who, Name(second));
    for (const Seen& seen : g_seen) EXPECT_EQ(seen.dataMap, -1);

    // Other step kinds and events run their own members, here absent.
    g_seen.clear();
    Sequence_PerformRoomEvent(Room(), 3, 1);
    Sequence_PerformRoomEvent(Room(), 7, 75);
    Sequence_PerformRoomEvent(Room(), 3, 5);
    Sequence_PerformRoomEvent(nullptr, 3, 0);
    EXPECT_TRUE(g_seen.empty());
    // The create-like events reach an instance whatever its state.
    Sequence_PerformEvent(InstanceOf(paused), 3, 0);
    EXPECT_EQ(g_seen.size(), 1u);
}

// A key of three messages gives three deliveries, each with a map of its
// own; an instance made during a delivery gets only the later messages.
TEST_F(SequenceMessages, EachMessageIsDeliveredWithItsOwnMap)
{
    SetMethod(m_sequence, "event_broadcast_message");
    AddMessages(m_sequence, 1.0f, {"a", "b", "c"});
    CLayerSequenceElement* element = Create();
    CInstance* listener = Command_CreateInstanceDepth(0, 0, 0, 0, nullptr, nullptr);
    int32_t made = -1;
    static int32_t* s_made = nullptr;
    s_made = &made;
    // The listener's first delivery makes another listener.
    g_onBroadcast = [](const std::string& who) {
        if (who.rfind("instance", 0) != 0) return false;
        *s_made = Command_CreateInstanceDepth(0, 0, 0, 0, nullptr, nullptr)->i_id;
        return true;
    };
    for (int32_t step = 0; step < 3; ++step) Sequence_UpdateRoom(Room());  // heads 0.5, 1, 1.5

    const std::string self = Name(element);
    const std::string first = "instance " + std::to_string(listener->i_id);
    const std::string second = "instance " + std::to_string(made);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {self, "a"}, {first, "a"}, {self, "b"}, {first, "b"}, {second, "b"}, {self, "c"}, {first, "c"}, {second, "c"}};
    ASSERT_EQ(g_seen.size(), expected.size());
    std::vector<int32_t> maps;
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(g_seen[i].who, expected[i].first) << i;
        EXPECT_EQ(g_seen[i].message, expected[i].second) << i;
        EXPECT_EQ(g_seen[i].type, "sequence event") << i;
        EXPECT_EQ(g_seen[i].elementId, element->id) << i;
        ASSERT_GE(g_seen[i].dataMap, 0);
        maps.push_back(g_seen[i].dataMap);
    }
    // One map per message, the same for every receiver of it, gone after.
    EXPECT_EQ(maps[0], maps[1]);
    EXPECT_EQ(Event_GetCurrentDataMap(), -1);
    for (int32_t map : maps) EXPECT_FALSE(DS_IdExists(qwl::Value(static_cast<double>(map)).get(), DS_KIND_MAP)) << map;
}

// A looping head that wraps within a step crosses the key at 1 after the wrap.
TEST_F(SequenceMessages, AKeyCrossedAfterAWrapIsQueued)
{
    CSequence* sequence = MakeSequence(10.0f, SEQUENCE_LOOP, 120.0f);
    AddMessages(sequence, 1.0f, {"wrapped"});
    AddMessages(sequence, 5.0f, {"not crossed"});
    Played played(sequence, 9.6f);
    g_SequenceMessages.count = 0;
    played.Step();
    EXPECT_NEAR(played.instance->m_headPosition, 1.6f, 1e-5f);
    ASSERT_EQ(g_SequenceMessages.count, 1);
    EXPECT_EQ(g_SequenceMessages.entries[0].key, sequence->m_pMessageEventKeyframes->m_pKeyframes[0]);
}

// The delivery reads the list again after each entry: one appended by a
// receiver is delivered in the same pass.
TEST_F(SequenceMessages, AnEntryAppendedDuringDeliveryIsDeliveredInTheSamePass)
{
    SetMethod(m_sequence, "event_broadcast_message");
    AddMessages(m_sequence, 1.0f, {"first"});
    AddMessages(m_sequence, 2.0f, {"appended"});
    Create();
    static CKeyframeBase* s_later = nullptr;
    s_later = m_sequence->m_pMessageEventKeyframes->m_pKeyframes[1];
    g_onBroadcast = [](const std::string&) {
        SequencePending_Append(g_SequenceMessages, SequenceMessageEntry{s_later, 99});
        return true;
    };
    g_SequenceMessages.count = 0;
    SequencePending_Append(g_SequenceMessages, SequenceMessageEntry{nullptr, 1});
    SequencePending_Append(g_SequenceMessages,
                           SequenceMessageEntry{m_sequence->m_pMessageEventKeyframes->m_pKeyframes[0], 7});
    Sequence_DispatchSequenceMessages();
    std::vector<std::string> messages;
    std::vector<double> elements;
    for (const Seen& seen : g_seen)
        if (seen.who.rfind("sequence", 0) == 0) {
            messages.push_back(seen.message);
            elements.push_back(seen.elementId);
        }
    EXPECT_EQ(messages, (std::vector<std::string>{"first", "appended"}));
    EXPECT_EQ(elements, (std::vector<double>{7, 99}));
    // Delivery does not empty the list.
    EXPECT_EQ(g_SequenceMessages.count, 3);
}

// Sprite messages: the rate is the sequence's own speed, scaled unless the
// scale is exactly 0; a negative rate turns the direction round.
TEST_F(SequenceMessages, SpriteSequencesQueueTheKeysTheirHeadsCross)
{
    CSequence* sprite = MakeSequence(10.0f, SEQUENCE_PLAY_ONCE, 1.0f, 1);
    AddMessages(sprite, 3.0f, {"hit"});
    const struct {
        float scale, direction, from, to;
        int32_t queued;
    } cases[] = {{0.0f, 1.0f, 2.0f, 4.0f, 1}, {2.0f, 1.0f, 2.0f, 4.0f, 1}, {2.0f, 1.0f, 4.0f, 5.0f, 0},
                 // Forwards a key at the start of the move counts; turned round it does not.
                 {1.0f, 1.0f, 3.0f, 4.0f, 1}, {-1.0f, 1.0f, 3.0f, 4.0f, 0}, {-1.0f, -1.0f, 3.0f, 4.0f, 1}};
    for (const auto& c : cases) {
        Sequence_ClearSpriteMessages();
        Sequence_QueueSpriteMessages(sprite, 5, 60.0, c.scale, c.direction, c.from, c.to);
        EXPECT_EQ(g_SequenceSpriteMessages.count, c.queued) << c.scale << " " << c.direction;
    }
    Sequence_QueueSpriteMessages(nullptr, 5, 60.0, 1.0f, 1.0f, 2.0f, 4.0f);

    SetMethod(m_sequence, "event_broadcast_message");
    Create();
    Sequence_ClearSpriteMessages();
    Sequence_QueueSpriteMessages(sprite, 5, 60.0, 1.0f, 1.0f, 2.0f, 4.0f);
    Sequence_DispatchSpriteMessages();
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].type, "sprite event");
    EXPECT_EQ(g_seen[0].elementId, 5);
    EXPECT_EQ(g_SequenceSpriteMessages.count, 1);
    Sequence_ClearSpriteMessages();
    EXPECT_EQ(g_SequenceSpriteMessages.count, 0);
}

// An instance animating a sprite whose frames are its own sequence queues
// the keys its head crosses, for its layer element, and they reach the room
// as sprite events; a sprite sequence that does not play queues nothing.
TEST_F(SequenceMessages, InstancesQueueTheirSpriteSequencesMessagesForTheirElement)
{
    CSequence* own = MakeSequence(8.0f, SEQUENCE_LOOP, 1.0f, 1);  // a frame a step
    AddMessages(own, 2.0f, {"footstep"});
    auto* sprite = new CSprite();
    sprite->frameCount = 8;
    sprite->sequence = own;
    CInstance* walker = Command_CreateInstanceDepth(0, 0, 0, 0, nullptr, nullptr);
    walker->i_spriteindex = Sprite_Add(sprite);
    CLayerInstanceElement** element = Room()->m_Layers.instanceElements.Find(walker->i_id);
    ASSERT_NE(element, nullptr);
    SpriteAnimationWalk walk;
    Sequence_ClearSpriteMessages();
    for (int32_t step = 0; step < 3; ++step) Run_UpdateSpriteAnimation(walker, &walk);  // heads 1, 2, 3
    EXPECT_EQ(walker->i_sequencePos, 3.0f);
    EXPECT_EQ(walker->i_lastSequencePos, 2.0f);
    ASSERT_EQ(g_SequenceSpriteMessages.count, 1);
    Sequence_DispatchSpriteMessages();
    ASSERT_FALSE(g_seen.empty());
    EXPECT_EQ(g_seen[0].who, "instance " + std::to_string(walker->i_id));
    EXPECT_EQ(g_seen[0].type, "sprite event");
    EXPECT_EQ(g_seen[0].message, "footstep");
    EXPECT_EQ(g_seen[0].elementId, (*element)->id);

    // Speed 0: the head stands and nothing is queued, however far it is set.
    own->m_playbackSpeed = 0.0f;
    Sequence_ClearSpriteMessages();
    walker->i_sequencePos = 1.0f;
    Run_UpdateSpriteAnimation(walker, &walk);
    EXPECT_EQ(g_SequenceSpriteMessages.count, 0);
    sprite->sequence = nullptr;
    g_InstanceSequenceAnimation = nullptr;
    Sprite_FreeAll();
}

// A graphic track showing a sprite whose own sequence has messages queues
// them at the key's local time, under the sequence instance's index. A
// sprite sequence that does not play (speed 0, per game frame) keeps its
// time unscaled rather than dividing by its speed.
TEST_F(SequenceMessages, GraphicTracksQueueTheirSpriteSequencesMessages)
{
    CSequence* sprite = MakeSequence(10.0f, SEQUENCE_PLAY_ONCE, 0.0f, 1);
    sprite->AddTrack(new CSequenceSpriteFramesTrack());
    AddMessages(sprite, 3.0f, {"frame"});
    auto* graphic = new CSequenceGraphicTrack();
    AddKey<CGraphicTrackKey>(graphic, 10.0f, 8.0f, 1, [](CGraphicTrackKey*, int32_t) {});
    Played played(m_sequence);
    TrackEvalValues node{};
    node.imageTime = -1.0f;
    const struct {
        float head;
        int32_t frames;
        uint8_t flags;
        int32_t queued;
    } cases[] = {{14.0f, 2, 0, 1}, {12.5f, 2, 0, 0}, {14.0f, 1, 0, 0}, {14.0f, 2, 8, 0}, {30.0f, 2, 0, 0}};
    for (const auto& c : cases) {
        Sequence_ClearSpriteMessages();
        node.originFlags = c.flags;
        // The previous head passed as it is: 2, before the sprite's key at 3.
        Sequence_QueueTrackSpriteMessages(&node, played.instance, 60.0f, c.head, 2.0f, 1.0f, sprite, c.frames,
                                          Store(graphic));
        EXPECT_EQ(g_SequenceSpriteMessages.count, c.queued) << c.head;
        if (c.queued > 0) {
            EXPECT_EQ(g_SequenceSpriteMessages.entries[0].elementId, played.instance->m_index);
        }
    }
    Sequence_ClearSpriteMessages();
}

}  // namespace sequence_messages_test
