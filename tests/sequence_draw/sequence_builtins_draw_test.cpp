// A sequence built the way game code builds one, from the sequence
// built-ins' new objects filled in through their property writes alone, plays
// and draws: its graphic track shows the key under the head, placed by its
// position track.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "runner/assets/sprite.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/property_object.h"
#include "runner/core/value/value.h"
#include "runner/core/variable_names.h"
#include "runner/image/bitmap32.h"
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

// Assembles a sequence only through built-in calls and property writes, then plays it and reads
// back the drawn pixels. The fixture's helpers turn numbers into arguments, call a maker, write a
// property through the object's prototype and wrap objects in arrays. The test uses them from the
// leaves upward: key data goes into keyframes, keyframes into tracks, and tracks into the
// sequence. Values passed to the property helper are released there, so callers must not release
// them again.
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
        // The sprites hold textures, so they are freed before the base class tears down.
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
        // Textures and frame entries are built from the bitmap, so the bitmap has to be in place
        // first.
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
        // The result starts undefined, so a built-in that leaves it untouched fails the kind check
        // below.
        RValue_InitUndefined(&result);
        builtin(result, nullptr, nullptr, static_cast<int32_t>(args.size()), args.data());
        // A fatal assertion cannot be used in a function that returns a value, so a failure is
        // recorded and null is returned.
        EXPECT_EQ(RValue_Kind(&result), VALUE_OBJECT);
        return RValue_Kind(&result) == VALUE_OBJECT ? result.obj : nullptr;
    }

    // A property write as game code makes it.
    static void Write(OVObjectBase* object, const char* name, RValue value)
    {
        // The property object is found on the prototype, while the write itself is applied to the
        // instance. A missing name ends only this helper, not the calling test.
        RValue* member = OVObjectBase_FindMember(object->m_pPrototype, name);
        ASSERT_NE(member, nullptr) << name;
        Property_Set(member->obj, object, ARRAY_INDEX_NO_INDEX, &value);
        RValue_Release(&value);
    }

    static RValue Objects(std::initializer_list<OVObjectBase*> objects)
    {
        RValue array;
        RValue_InitUndefined(&array);
        Sequence_MakeObjectArray(&array, objects.begin(), static_cast<int32_t>(objects.size()));
        return array;
    }

    // A keyframe at a frame holding key data in channels 0, 1, ...
    static OVObjectBase* Keyframe(int32_t kind, float at, float length, std::initializer_list<OVObjectBase*> data)
    {
        OVObjectBase* keyframe = Make(F_SequenceKeyframeNew, {static_cast<double>(kind)});
        Write(keyframe, "frame", Real(at));
        Write(keyframe, "length", Real(length));
        int32_t channel = 0;
        // Channels are numbered by position in the list, so for a position key the first entry is
        // x in channel 0 and the second y in channel 1.
        for (OVObjectBase* key : data) Write(key, "channel", Real(channel++));
        Write(keyframe, "channels", Objects(data));
        return keyframe;
    }
};

TEST_F(SequenceBuiltByGameCode, PlaysAndDrawsTheKeyUnderTheHead)
{
    const int32_t green = Solid(8, kBatcherGreen);
    const int32_t red = Solid(8, kBatcherRed);
    // With game speed and playback speed both 60, one step moves the head by one frame.
    SetGameSpeed(60.0);

    auto* sequence = static_cast<CSequence*>(Make(F_SequenceCreate, {}));
    Write(sequence, "length", Real(60));
    Write(sequence, "playbackSpeed", Real(60));

    OVObjectBase* graphic = Make(F_SequenceTrackNew, {TRACK_GRAPHIC});
    OVObjectBase* shown[2] = {};
    // The green key covers frames 0 to 30 and the red one 30 to 60.
    for (int32_t i = 0; i < 2; ++i) {
        OVObjectBase* data = Make(F_SequenceKeyframedataNew, {TRACK_GRAPHIC});
        Write(data, "spriteIndex", Real(i == 0 ? green : red));
        shown[i] = Keyframe(TRACK_GRAPHIC, 30.0f * static_cast<float>(i), 30.0f, {data});
    }
    Write(graphic, "keyframes", Objects({shown[0], shown[1]}));

    OVObjectBase* position = Make(F_SequenceTrackNew, {TRACK_REAL});
    RValue name;
    RValue_InitString(&name, "position");
    Write(position, "name", name);
    OVObjectBase* x = Make(F_SequenceKeyframedataNew, {TRACK_REAL});
    OVObjectBase* y = Make(F_SequenceKeyframedataNew, {TRACK_REAL});
    Write(x, "value", Real(20));
    Write(y, "value", Real(12));
    // One key spans all 60 frames, so the place stays at (20, 12) wherever the head is.
    Write(position, "keyframes", Objects({Keyframe(TRACK_REAL, 0.0f, 60.0f, {x, y})}));
    Write(graphic, "tracks", Objects({position}));
    Write(sequence, "tracks", Objects({graphic}));

    Played played(sequence);
    // 35 steps bring the head to 35, five frames into the second key, so red must show.
    for (int32_t step = 0; step < 35; ++step) played.Step();
    EXPECT_FLOAT_EQ(played.instance->m_headPosition, 35.0f);
    const float rect[4] = {0, 0, kWidth, kHeight};
    SequenceDraw_Element(rect, nullptr, &played.element);
    const std::vector<uint32_t> frame = ReadFrame();
    // The 8 pixel sprite covers x 20 to 27 and y 12 to 19. The first two checks hit its opposite
    // corners, the next two lie just outside it.
    EXPECT_EQ(PixelAt(frame, 20, 12), kBatcherRed);
    EXPECT_EQ(PixelAt(frame, 27, 19), kBatcherRed);
    EXPECT_EQ(PixelAt(frame, 19, 12), kBatcherBlack);
    EXPECT_EQ(PixelAt(frame, 28, 20), kBatcherBlack);
    golden::Expect("sequence_built_by_game_code", frame, kWidth, kHeight);
}

}  // namespace sequence_builtins_draw_test
