// A sequence built the way game code builds one, from the sequence
// built-ins' new objects filled in through their properties, plays and
// draws: its graphic track shows the key under the head, placed by its
// position track.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "runner/assets/sprite.h"
#include "runner/core/gc/gc.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/property_object.h"
#include "runner/core/value/value.h"
#include "runner/core/variable_names.h"
#include "runner/image/bitmap32.h"
#include "runner/sequence/keyframe_store.h"
#include "runner/sequence/sequence_builtins.h"
#include "runner/sequence/sequence_manager.h"
#include "runner/sequence/sequence_objects.h"
#include "runner/sequence/sequence_properties.h"
#include "runner/sequence/sequence_track.h"
#include "runner/sequence_draw/sequence_draw.h"
#include "tests/gfx/batcher/batcher_test_support.h"
#include "tests/sequence/sequence_build_support.h"
#include "tests/support/golden_image.h"

namespace sequence_builtins_draw_test {

using namespace sequence_build;

RValue Real(double value)
{
    RValue real;
    RValue_InitReal(&real, value);
    return real;
}

class SequenceBuiltByGameCode : public BatcherTest {
protected:
    void TearDown() override
    {
        Sprite_FreeAll();
        BatcherTest::TearDown();
    }

    static int32_t Solid(int32_t size, uint32_t colour)
    {
        auto* sprite = new CSprite();
        sprite->width = sprite->height = size;
        sprite->frameCount = sprite->bitmapCount = 1;
        sprite->bitmaps = new CBitmap32*[1];
        const std::vector<uint32_t> pixels(static_cast<size_t>(size * size), colour);
        sprite->bitmaps[0] = new CBitmap32(size, size, pixels.data());
        sprite->CreateTextures(true);
        sprite->BuildFrameEntries();
        return Sprite_Add(sprite);
    }

    // What a built-in answers for the arguments (an object for the makers).
    template <typename Builtin>
    static OVObjectBase* Make(Builtin builtin, std::initializer_list<double> numbers)
    {
        std::vector<RValue> args;
        for (const double number : numbers) args.push_back(Real(number));
        RValue result;
        RValue_InitUndefined(&result);
        builtin(result, nullptr, nullptr, static_cast<int32_t>(args.size()), args.data());
        EXPECT_EQ(RValue_Kind(&result), VALUE_OBJECT);
        return RValue_Kind(&result) == VALUE_OBJECT ? result.obj : nullptr;
    }

    // A property write as game code makes it.
    static void Write(OVObjectBase* object, const char* name, RValue value)
    {
        RValue* member = OVObjectBase_FindMember(object->m_pPrototype, name);
        ASSERT_NE(member, nullptr) << name;
        Property_Set(member->obj, object, ARRAY_INDEX_NO_INDEX, &value);
        RValue_Release(&value);
    }

    // A keyframe at a frame holding key data in channels 0, 1, ... and put
    // last in the track's keyframes. The keyframe's frame, length and
    // channels, the track's keyframes and sub-tracks and a parameter
    // track's parameter are set on the objects themselves, as their own
    // property setters would.
    static void AddKeyframe(CSequenceBaseTrack* track, int32_t kind, float at, float length,
                            std::initializer_list<OVObjectBase*> data)
    {
        auto* keyframe = static_cast<CKeyframeBase*>(Make(F_SequenceKeyframeNew, {static_cast<double>(kind)}));
        keyframe->m_key = at;
        keyframe->m_length = length;
        int32_t channel = 0;
        for (OVObjectBase* key : data) {
            Write(key, "channel", Real(channel));
            keyframe->m_pChannels->Insert(channel++, static_cast<CTrackKeyBase*>(key));
            GC_WriteBarrier(keyframe, key);
        }
        auto* store = static_cast<CKeyFrameStoreBase*>(track->GetKeyframeStore());
        store->m_pKeyframes = static_cast<CKeyframeBase**>(
            MM_ReAlloc(store->m_pKeyframes, sizeof(CKeyframeBase*) * static_cast<uint64_t>(store->m_count + 1)));
        store->m_capacity = store->m_count + 1;
        store->m_pKeyframes[store->m_count++] = keyframe;
        GC_WriteBarrier(store, keyframe);
    }
};

TEST_F(SequenceBuiltByGameCode, PlaysAndDrawsTheKeyUnderTheHead)
{
    const int32_t green = Solid(8, kBatcherGreen);
    const int32_t red = Solid(8, kBatcherRed);
    SetGameSpeed(60.0);

    auto* sequence = static_cast<CSequence*>(Make(F_SequenceCreate, {}));
    Write(sequence, "length", Real(60));
    Write(sequence, "playbackSpeed", Real(60));

    auto* graphic = static_cast<CSequenceBaseTrack*>(Make(F_SequenceTrackNew, {TRACK_GRAPHIC}));
    for (const auto& [sprite, at] : {std::pair{green, 0.0f}, std::pair{red, 30.0f}}) {
        OVObjectBase* data = Make(F_SequenceKeyframedataNew, {TRACK_GRAPHIC});
        Write(data, "spriteIndex", Real(sprite));
        AddKeyframe(graphic, TRACK_GRAPHIC, at, 30.0f, {data});
    }
    auto* position = static_cast<CSequenceParameterTrack*>(Make(F_SequenceTrackNew, {TRACK_REAL}));
    position->m_subType = 14;
    OVObjectBase* x = Make(F_SequenceKeyframedataNew, {TRACK_REAL});
    OVObjectBase* y = Make(F_SequenceKeyframedataNew, {TRACK_REAL});
    Write(x, "value", Real(20));
    Write(y, "value", Real(12));
    AddKeyframe(position, TRACK_REAL, 0.0f, 60.0f, {x, y});
    graphic->AddSubTrack(position);

    RValue tracks;
    RValue_InitUndefined(&tracks);
    Sequence_MakeObjectArray(&tracks, reinterpret_cast<OVObjectBase* const*>(&graphic), 1);
    Write(sequence, "tracks", tracks);

    Played played(sequence);
    for (int32_t step = 0; step < 35; ++step) played.Step();
    EXPECT_FLOAT_EQ(played.instance->m_headPosition, 35.0f);
    const float rect[4] = {0, 0, kWidth, kHeight};
    SequenceDraw_Element(rect, nullptr, &played.element);
    const std::vector<uint32_t> frame = ReadFrame();
    EXPECT_EQ(PixelAt(frame, 20, 12), kBatcherRed);
    EXPECT_EQ(PixelAt(frame, 27, 19), kBatcherRed);
    EXPECT_EQ(PixelAt(frame, 19, 12), kBatcherBlack);
    EXPECT_EQ(PixelAt(frame, 28, 20), kBatcherBlack);
    golden::Expect("sequence_built_by_game_code", frame, kWidth, kHeight);
}

}  // namespace sequence_builtins_draw_test
