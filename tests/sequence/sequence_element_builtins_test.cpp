// Sequence elements as game code drives them: the layer_sequence_* built-ins
// and sequence_instance_exists, and a room's sequence moving the instance of
// an instance track along its position track, step by step.
#include <string>

#include "runner/room/layer/layer_element_builtins.h"
#include "runner/room/layer/layer_element_hooks.h"
#include "runner/sequence/sequence.h"
#include "runner/sequence/sequence_manager.h"
#include "runner/sequence/sequence_playback.h"
#include "tests/room/layer/layer_builtins_support.h"
#include "tests/sequence/sequence_build_support.h"

namespace sequence_element_builtins_test {

using namespace sequence_build;
using test_support::BuiltinArg;

// Gives each test a layer named "Stage" and a sequence of length 60 without tracks. Tests that
// need something to move add tracks to it themselves. The helpers take element ids as doubles, as
// the built-ins return them.
class SequenceElements : public LayerBuiltinFixture {
protected:
    void SetUp() override
    {
        LayerBuiltinFixture::SetUp();
        // Has to come before any element is made, since layer elements reach the sequence code
        // only through these hooks.
        Sequence_InstallLayerHooks();
        // At this game speed each Sequence_UpdateRoom moves the head by half a frame. The
        // positions and end points expected in the tests below rest on that.
        SetGameSpeed(60.0);
        m_layer = Num("layer_create", {0, BuiltinArg(Text("Stage"))});
        m_sequence = MakeSequence(60.0f);
    }
    void TearDown() override
    {
        // The base goes first, while the hooks are still set, so elements freed there can still
        // give back their sequence instances. The hooks are global and are cleared afterwards so
        // that they do not reach into other tests.
        LayerBuiltinFixture::TearDown();
        g_LayerElementHooks.createSequence = nullptr;
        g_LayerElementHooks.startSequence = nullptr;
        g_LayerElementHooks.freeSequence = nullptr;
    }

    // Returns the element's id, not the instance's. The sequence is passed by its index, as game
    // code would do it.
    double Create(float x = 0.0f, float y = 0.0f)
    {
        return Num("layer_sequence_create", {m_layer, x, y, static_cast<double>(m_sequence->m_index)});
    }
    // The cast is not checked, so the id must be that of a sequence element in the fixture's room;
    // an unknown id gives null.
    CLayerSequenceElement* Element(double id)
    {
        return static_cast<CLayerSequenceElement*>(Room_GetElementById(Room(), static_cast<int32_t>(id)));
    }
    // The element stores only a slot number, and the manager turns it into the instance. The
    // element itself must exist.
    CSequenceInstance* InstanceOf(double id) { return SequenceManager::GetInstance(Element(id)->sequenceInstance); }

    double m_layer = -1;
    CSequence* m_sequence = nullptr;
};

// The head is held between 0 and the length: -5 becomes 0 and 75 becomes 60.
TEST_F(SequenceElements, TheHeadIsSetWithinTheSequenceAndMarksTheElement)
{
    const double id = Create();
    ASSERT_NE(InstanceOf(id), nullptr);
    // Takes the index of the sequence and answers whether an instance of it exists.
    EXPECT_EQ(Num("sequence_instance_exists", {static_cast<double>(m_sequence->m_index)}), 1);
    EXPECT_EQ(Num("layer_sequence_exists", {m_layer, id}), 1);
    EXPECT_EQ(Num("layer_sequence_get_length", {id}), 60);

    Call("layer_sequence_headpos", {id, -5});
    EXPECT_EQ(Num("layer_sequence_get_headpos", {id}), 0);
    Call("layer_sequence_headpos", {id, 75});
    EXPECT_EQ(Num("layer_sequence_get_headpos", {id}), 60);
    EXPECT_EQ(Element(id)->changedMask, 0x1000000000000ull);
    // With the mark cleared, 75 is held at 60 again, where the head already is. The mask stays 0,
    // so it is a change of the stored value that marks the element, not the call.
    Element(id)->changedMask = 0;
    Call("layer_sequence_headpos", {id, 75});
    EXPECT_EQ(Element(id)->changedMask, 0u);

    // Only the sign of the direction is kept: 0 counts as forward and gives 1, and -0.25 gives -1.
    Call("layer_sequence_headdir", {id, 0});
    EXPECT_EQ(Num("layer_sequence_get_headdir", {id}), 1);
    Call("layer_sequence_headdir", {id, -0.25});
    EXPECT_EQ(Num("layer_sequence_get_headdir", {id}), -1);

    // The speed scale is stored as given, negative values included.
    Call("layer_sequence_speedscale", {id, -2});
    EXPECT_EQ(Num("layer_sequence_get_speedscale", {id}), -2);
}

TEST_F(SequenceElements, PlayRestartsAFinishedInstanceFromTheEndItLeaves)
{
    const double id = Create();
    CSequenceInstance* instance = InstanceOf(id);
    // A backward run starts again at 59, the length minus 1, and a forward one at 0.
    const struct {
        float direction;
        float headAfter;
    } cases[] = {{-1.0f, 59.0f}, {1.0f, 0.0f}};
    for (const auto& c : cases) {
        instance->m_headDirection = c.direction;
        // Neither of the two expected positions, so the check fails if play leaves the head alone.
        instance->m_headPosition = 30.0f;
        instance->m_finished = 1;
        Call("layer_sequence_play", {id});
        EXPECT_EQ(instance->m_headPosition, c.headAfter) << c.direction;
        // Both heads are put on the same point, so no stretch is left between the old position and
        // the new one.
        EXPECT_EQ(instance->m_previousHeadPosition, c.headAfter) << c.direction;
        EXPECT_EQ(Num("layer_sequence_is_finished", {id}), 0) << c.direction;
    }

    // Paused and not finished: only the pause goes.
    Call("layer_sequence_pause", {id});
    EXPECT_EQ(Num("layer_sequence_is_paused", {id}), 1);
    // Away from both ends, to show that play does not move the head of an instance that was only
    // paused.
    instance->m_headPosition = 12.0f;
    Call("layer_sequence_play", {id});
    EXPECT_EQ(Num("layer_sequence_is_paused", {id}), 0);
    EXPECT_EQ(Num("layer_sequence_get_headpos", {id}), 12);
}

TEST_F(SequenceElements, MissesAnswerTheirDefaults)
{
    const double unknown = 9999;
    // The direction answers 1 for an unknown element, as -1 would be a valid direction.
    EXPECT_EQ(Num("layer_sequence_get_headdir", {unknown}), 1);
    const char* getters[] = {
        "layer_sequence_get_x",       "layer_sequence_get_y",          "layer_sequence_get_xscale",
        "layer_sequence_get_yscale",  "layer_sequence_get_angle",      "layer_sequence_get_instance",
        "layer_sequence_get_sequence", "layer_sequence_get_length",    "layer_sequence_get_headpos",
        "layer_sequence_get_speedscale", "layer_sequence_is_paused",   "layer_sequence_is_finished",
    };
    for (const char* getter : getters) EXPECT_EQ(Num(getter, {unknown}), -1) << getter;
    EXPECT_EQ(Num("layer_sequence_exists", {m_layer, unknown}), 0);
    // A missing layer is no error here; the answer is 0 just as for a missing element.
    EXPECT_EQ(Num("layer_sequence_exists", {999, unknown}), 0);
    EXPECT_EQ(ErrorOf("layer_sequence_get_instance", {}), "layer_sequence_get_sequence() - wrong number of arguments");
    EXPECT_EQ(ErrorOf("layer_sequence_get_headpos", {1, 2}), "layer_sequence_get_headpos() - wrong number of arguments");
    EXPECT_EQ(ErrorOf("layer_sequence_create", {999, 0, 0, 0}),
              "layer_sequence_create() - could not find specified layer in current room");
    // The layer is valid this time, so the check on the sequence is reached. The text is compared
    // exactly, with the line break at its end.
    EXPECT_EQ(ErrorOf("layer_sequence_create", {m_layer, 0, 0, 77}),
              "layer_sequence_create() - couldn't find specified sequence\n");

    // A sprite element's id is not a sequence element's.
    const double sprite = Num("layer_sprite_create", {m_layer, 5, 5, -1});
    // Throws away what was printed so far, so the next TakeConsole returns the setter's message
    // alone.
    TakeConsole();
    Call("layer_sequence_x", {sprite, 40});
    EXPECT_EQ(TakeConsole(), "layer_sequence_x() - invalid sequence element specified");
    // The refused setter left the sprite element's position as it was.
    EXPECT_EQ(Num("layer_sprite_get_x", {sprite}), 5);
}

TEST_F(SequenceElements, SettersMarkWhatTheyChange)
{
    const double id = Create(10, 20);
    EXPECT_EQ(Num("layer_sequence_get_x", {id}), 10);
    // x and y share one mark, and so do the two scales; the angle has its own.
    const struct {
        const char* setter;
        const char* getter;
        uint64_t mark;
    } cases[] = {
        {"layer_sequence_x", "layer_sequence_get_x", 0x4000},
        {"layer_sequence_y", "layer_sequence_get_y", 0x4000},
        {"layer_sequence_xscale", "layer_sequence_get_xscale", 0x8000},
        {"layer_sequence_yscale", "layer_sequence_get_yscale", 0x8000},
        {"layer_sequence_angle", "layer_sequence_get_angle", 0x100},
    };
    for (const auto& c : cases) {
        // Cleared before each setter, and compared for equality afterwards, so a setter that marks
        // more than its own bit fails too.
        Element(id)->changedMask = 0;
        // 3.5 has an exact float value, so reading it back can be compared without a tolerance.
        Call(c.setter, {id, 3.5});
        EXPECT_EQ(Num(c.getter, {id}), 3.5) << c.setter;
        EXPECT_EQ(Element(id)->changedMask, c.mark) << c.setter;
    }
}

TEST_F(SequenceElements, ElementsOfAnotherRoomHaveNoInstanceAndDestroyTakesAnyKind)
{
    // From here until the reset, the layer built-ins work on room 0 instead of the fixture's room.
    Call("layer_set_target_room", {0});
    const double farLayer = Num("layer_create", {10});
    const double far = Num("layer_sequence_create", {farLayer, 0, 0, static_cast<double>(m_sequence->m_index)});
    EXPECT_GE(far, 0);
    // The element is made in the other room but gets no instance, which the next check confirms
    // for the sequence as a whole.
    EXPECT_EQ(Num("layer_sequence_get_instance", {far}), -1);
    EXPECT_EQ(Num("sequence_instance_exists", {static_cast<double>(m_sequence->m_index)}), 0);
    Call("layer_reset_target_room", {});

    const double id = Create();
    // Copied before the destroy, since the element that holds the slot number is gone afterwards.
    const int32_t slot = Element(id)->sequenceInstance;
    ASSERT_NE(SequenceManager::GetInstance(slot), nullptr);
    Call("layer_sequence_destroy", {id});
    EXPECT_EQ(SequenceManager::GetInstance(slot), nullptr);
    EXPECT_EQ(Num("sequence_instance_exists", {static_cast<double>(m_sequence->m_index)}), 0);

    // Built by hand from the pool, to have an element of another kind. The destroy call removes
    // it, although the setters refuse elements that are not sequences.
    auto* tilemap = static_cast<CLayerTilemapElement*>(LayerPool_TakeElement(LAYER_ELEMENT_TILEMAP));
    CLayer* layer = Room_GetLayerById(Room(), static_cast<int32_t>(m_layer));
    const double map = LayerBuiltin_AddElement(Room(), layer, tilemap);
    Call("layer_sequence_destroy", {map});
    EXPECT_EQ(Room_GetElementById(Room(), static_cast<int32_t>(map)), nullptr);
}

// An instance track whose key lasts 40 frames, moved by a position track
// from (0, 0) to (120, 60), on an element placed at (100, 50).
TEST_F(SequenceElements, AnInstanceTrackMovesItsInstanceAlongItsPositionTrack)
{
    auto* track = new CSequenceInstanceTrack();
    AddKey<CInstanceTrackKey>(track, 0.0f, 40.0f, 1, [](CInstanceTrackKey* key, int32_t) { key->m_objectIndex = 1; });
    // Over 60 frames x grows by 120 and y by 60, so 2 and 1 for each frame.
    SetSubTracks(track, {RealTrack(14, {{0, {0, 0}}, {60, {120, 60}}})});
    SetTracks(m_sequence, {track});
    const double id = Create(100, 50);
    CSequenceInstance* instance = InstanceOf(id);

    // Each update moves the head half a frame, so the first gives 100 + 0.5 * 2 = 101 and 50 + 0.5
    // * 1 = 50.5, and the fourth 104 and 52. The track's values are added to the element's
    // position.
    const struct {
        float x, y;
    } golden[] = {{101, 50.5f}, {102, 51}, {103, 51.5f}, {104, 52}};
    CInstance* driven = nullptr;
    for (const auto& expected : golden) {
        Sequence_UpdateRoom(Room());
        // The count stays at 1 on each step: the entry is used again and no second instance is
        // added.
        ASSERT_EQ(instance->m_pInstanceMap->Count(), 1);
        instance->m_pInstanceMap->ForEach([&driven](const SequencePathKey&, const SequenceInstanceEntry& entry) {
            driven = Instance_FindById(entry.instanceId);
        });
        ASSERT_NE(driven, nullptr);
        EXPECT_FLOAT_EQ(driven->i_x, expected.x);
        EXPECT_FLOAT_EQ(driven->i_y, expected.y);
    }
    EXPECT_EQ(driven->i_objectindex, 1);
    EXPECT_EQ(driven->m_pSequenceInstance, instance);
    const uint32_t flags = INSTANCE_IN_SEQUENCE | INSTANCE_SEQUENCE_CONTROLLED | INSTANCE_CREATED_BY_SEQUENCE;
    // All three flags must be set, not just one of them.
    EXPECT_EQ(driven->m_Instflags & flags, flags);
    EXPECT_EQ(instance->m_pEvalRoot->m_values.instanceId, driven->i_id);

    // Past its key the instance is hidden; destroying the element destroys it.
    Call("layer_sequence_headpos", {id, 50});
    Sequence_UpdateRoom(Room());
    EXPECT_EQ(driven->m_Instflags & INSTANCE_VISIBLE, 0u);
    // The id is copied first, because the instance may be gone once the element is destroyed.
    const int32_t drivenId = driven->i_id;
    Call("layer_sequence_destroy", {id});
    CInstance* after = Instance_FindById(drivenId);
    // Either outcome is accepted: already freed, or marked and waiting to be.
    EXPECT_TRUE(after == nullptr || (after->m_Instflags & INSTANCE_DESTROYED) != 0);
}

// A sequence that finishes, or is paused, lets go of the instance it drives:
// the instance stays, no longer in the sequence nor linked to it, but still
// under the sequence's control (so only the sequence draws it).
TEST_F(SequenceElements, FinishingOrPausingLetsGoOfTheDrivenInstances)
{
    auto* track = new CSequenceInstanceTrack();
    // The key covers the whole length, so a release seen below comes from the end or the pause and
    // not from leaving the key.
    AddKey<CInstanceTrackKey>(track, 0.0f, 60.0f, 1, [](CInstanceTrackKey* key, int32_t) { key->m_objectIndex = 1; });
    SetTracks(m_sequence, {track});
    for (const char* how : {"finish", "pause"}) {
        const double id = Create();
        CSequenceInstance* instance = InstanceOf(id);
        // One frame before the end, so the first update still plays and the second finishes.
        Call("layer_sequence_headpos", {id, 59});
        Sequence_UpdateRoom(Room());  // 59.5: playing
        CInstance* driven = nullptr;
        instance->m_pInstanceMap->ForEach([&driven](const SequencePathKey&, const SequenceInstanceEntry& entry) {
            driven = Instance_FindById(entry.instanceId);
        });
        ASSERT_NE(driven, nullptr) << how;
        ASSERT_EQ(driven->m_pSequenceInstance, instance) << how;
        if (std::string(how) == "pause")
            Call("layer_sequence_pause", {id});
        else
            Sequence_UpdateRoom(Room());  // 60: the end
        // A pause releases the instance without counting as the end of the sequence.
        EXPECT_EQ(instance->m_finished, std::string(how) == "finish" ? 1 : 0) << how;
        EXPECT_EQ(driven->m_Instflags & INSTANCE_IN_SEQUENCE, 0u) << how;
        EXPECT_NE(driven->m_Instflags & INSTANCE_SEQUENCE_CONTROLLED, 0u) << how;
        EXPECT_EQ(driven->m_pSequenceInstance, nullptr) << how;
        EXPECT_EQ(driven->m_Instflags & INSTANCE_DESTROYED, 0u) << how;
    }
}

// An override made before the start names the object the start makes; one
// made after it destroys the instance the sequence made.
TEST_F(SequenceElements, OverridesReplaceTheObjectsOfInstanceTracks)
{
    // The key names object 0, so an entry with object 1 can only come from the override.
    auto* track = new CSequenceInstanceTrack();
    AddKey<CInstanceTrackKey>(track, 0.0f, 60.0f, 1, [](CInstanceTrackKey* key, int32_t) { key->m_objectIndex = 0; });
    SetTracks(m_sequence, {track});
    CSequenceInstance* instance = InstanceOf(Create());
    // The sequence has to be on the path while the tracks are bound, since the entries of the
    // instance map are keyed by path. Each push needs its pop, or later bindings would get other
    // keys.
    const auto override = [&](int32_t filter, int32_t replacement) {
        SequencePath_Push(m_sequence);
        SequenceInstance_BindInstanceTracks(instance, m_sequence->m_pFirstTrack, filter, replacement, -1);
        SequencePath_Pop();
    };
    // Returns the last entry visited, which is enough as the map holds one. An empty map would
    // give an instanceId of 0, so the checks for -1 would fail on it.
    const auto entry = [instance] {
        SequenceInstanceEntry found{};
        instance->m_pInstanceMap->ForEach(
            [&found](const SequencePathKey&, const SequenceInstanceEntry& e) { found = e; });
        return found;
    };
    // The filter 0 matches the key's object. No update has run yet, so the entry only notes object
    // 1 and has no instance.
    override(0, 1);
    EXPECT_EQ(entry().objectIndex, 1);
    EXPECT_EQ(entry().instanceId, -1);

    // Makes the instance from the object in the entry, not from the one in the key.
    Sequence_UpdateRoom(Room());
    CInstance* made = Instance_FindById(entry().instanceId);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->i_objectindex, 1);
    EXPECT_EQ(instance->m_pInstanceMap->Count(), 1);

    // The filter -3 is neither the key's object 0 nor the entry's 1, and the entry is replaced all
    // the same. The instance already made is destroyed and its id goes back to -1.
    override(-3, 0);
    EXPECT_NE(made->m_Instflags & INSTANCE_DESTROYED, 0u);
    EXPECT_EQ(entry().objectIndex, 0);
    EXPECT_EQ(entry().instanceId, -1);
    // The override rewrote the existing entry and did not add a second one.
    EXPECT_EQ(instance->m_pInstanceMap->Count(), 1);
}

}  // namespace sequence_element_builtins_test
