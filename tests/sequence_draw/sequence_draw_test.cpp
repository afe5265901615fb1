// Sequence elements drawn on the OpenGL device: the sequence's origin placed
// on the element, hidden and disabled tracks passed over with the nodes kept
// in step, a subject inside nested clip masks, a nine-slice sprite scaled by
// its node, particle tracks keeping or replacing their system, texts clipped
// to their frame only when they overflow it, and the values game code
// writes to a node drawn until the node is evaluated again.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <vector>

#include "runner/assets/sprite.h"
#include "runner/core/array/array_thing.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/property_object.h"
#include "runner/core/value/value.h"
#include "runner/core/variable_names.h"
#include "runner/draw/sprite/sprite_draw.h"
#include "runner/draw/sprite/sprite_nineslice_internal.h"
#include "runner/draw/text/text.h"
#include "runner/draw/text/text_state.h"
#include "runner/gamedata/game_data.h"
#include "runner/gfx/matrices.h"
#include "runner/image/bitmap32.h"
#include "runner/instance/instance.h"
#include "runner/instance/object/object_def.h"
#include "runner/particles/particle_assets.h"
#include "runner/particles/particle_systems.h"
#include "runner/room/layer.h"
#include "runner/room/room.h"
#include "runner/sequence/sequence_evaluate.h"
#include "runner/sequence/sequence_manager.h"
#include "runner/sequence/sequence_objects.h"
#include "runner/sequence_draw/sequence_draw.h"
#include "tests/gfx/batcher/batcher_test_support.h"
#include "tests/sequence/sequence_build_support.h"
#include "tests/support/golden_image.h"
#include "tests/support/release_game.h"
#include "tests/support/writer_game.h"
#include "tools/gamedata/game_description.h"

namespace sequence_draw_test {

using namespace sequence_build;

constexpr uint32_t kRed = kBatcherRed;
constexpr uint32_t kGreen = kBatcherGreen;
constexpr uint32_t kBlue = kBatcherBlue;
constexpr uint32_t kWhite = kBatcherWhite;
constexpr uint32_t kBlack = kBatcherBlack;

class SequenceDraw : public BatcherTest {
protected:
    void TearDown() override
    {
        Sprite_FreeAll();
        BatcherTest::TearDown();
    }

    // A sprite of a size whose pixels colour(x, y) gives, its origin (0, 0).
    template <typename Colour>
    static int32_t MakeSprite(int32_t width, int32_t height, Colour&& colour)
    {
        auto* sprite = new CSprite();
        sprite->width = width;
        sprite->height = height;
        sprite->frameCount = sprite->bitmapCount = 1;
        sprite->bitmaps = new CBitmap32*[1];
        std::vector<uint32_t> pixels(static_cast<size_t>(width * height));
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) pixels[static_cast<size_t>(y * width + x)] = colour(x, y);
        sprite->bitmaps[0] = new CBitmap32(width, height, pixels.data());
        sprite->CreateTextures(true);
        sprite->BuildFrameEntries();
        return Sprite_Add(sprite);
    }
    static int32_t Solid(int32_t size, uint32_t colour)
    {
        return MakeSprite(size, size, [colour](int32_t, int32_t) { return colour; });
    }

    // A graphic track showing the sprite for the whole sequence, placed by
    // a position track when given one.
    static CSequenceGraphicTrack* Graphic(int32_t sprite, float x = 0.0f, float y = 0.0f)
    {
        auto* track = new CSequenceGraphicTrack();
        AddKey<CGraphicTrackKey>(track, 0.0f, 60.0f, 1, [sprite](CGraphicTrackKey* key, int32_t) { key->m_spriteIndex = sprite; });
        if (x != 0.0f || y != 0.0f) SetSubTracks(track, {RealTrack(14, {{0, {x, y}}})});
        return track;
    }

    // Evaluates the played sequence a step and draws its element.
    static void Draw(Played& played)
    {
        played.Step();
        const float rect[4] = {0, 0, kWidth, kHeight};
        SequenceDraw_Element(rect, nullptr, &played.element);
        EXPECT_EQ(SequenceDraw_ClipLevel(), 0);
        EXPECT_EQ(g_SequencePath.count, 0);
    }

    CSequence* m_sequence = MakeSequence(60.0f, SEQUENCE_PLAY_ONCE, 0.0f);
};

// The point (16, 16) of a sequence whose origin it is lands where the
// element stands: (100, 100), seen through a view moved to show it at (30, 30).
TEST_F(SequenceDraw, TheSequencesOriginLandsOnTheElementsPosition)
{
    const int32_t sprite = MakeSprite(32, 32, [](int32_t x, int32_t y) {
        return y < 16 ? (x < 16 ? kRed : kGreen) : (x < 16 ? kBlue : kWhite);
    });
    SetTracks(m_sequence, {Graphic(sprite)});
    m_sequence->m_xOrigin = m_sequence->m_yOrigin = 16.0f;
    float view[16];
    Matrix_Identity(view);
    view[12] = view[13] = -70.0f;
    Graphics::SetMatrix(MATRIX_VIEW, view);
    Played played(m_sequence);
    played.element.x = played.element.y = 100.0f;
    Draw(played);
    const std::vector<uint32_t> frame = ReadFrame();
    EXPECT_EQ(PixelAt(frame, 29, 29), kRed);
    EXPECT_EQ(PixelAt(frame, 30, 29), kGreen);
    EXPECT_EQ(PixelAt(frame, 29, 30), kBlue);
    EXPECT_EQ(PixelAt(frame, 30, 30), kWhite);
    EXPECT_EQ(PixelAt(frame, 13, 13), kBlack);
    EXPECT_EQ(PixelAt(frame, 14, 14), kRed);
    golden::Expect("sequence_origin", frame, kWidth, kHeight);
}

// The layer's offset is not the sequence's: a sequence on an offset layer
// stands at its element's own position.
TEST_F(SequenceDraw, ASequenceOnAnOffsetLayerStandsAtItsElementsPosition)
{
    SetTracks(m_sequence, {Graphic(Solid(8, kRed))});
    CLayer layer;
    layer.xoffset = 20.0f;
    layer.yoffset = 10.0f;
    Played played(m_sequence);
    played.element.x = played.element.y = 10.0f;
    played.Step();
    const float rect[4] = {0, 0, kWidth, kHeight};
    SequenceDraw_Element(rect, &layer, &played.element);
    const std::vector<uint32_t> frame = ReadFrame();
    EXPECT_EQ(PixelAt(frame, 12, 12), kRed);
    EXPECT_EQ(PixelAt(frame, 32, 22), kBlack);
}

// A hidden track (with its sub-track) and a disabled one draw nothing; the
// track after them still draws at its own place.
TEST_F(SequenceDraw, HiddenAndDisabledTracksDrawNothingAndTheNextKeepsItsNode)
{
    const int32_t red = Solid(8, kRed);
    const int32_t green = Solid(8, kGreen);
    const int32_t blue = Solid(8, kBlue);
    CSequenceGraphicTrack* hidden = Graphic(red, 4, 4);
    SetSubTracks(hidden, {RealTrack(14, {{0, {4, 4}}}), Graphic(red, 20, 0)});
    hidden->SetTag(new TagInvisible());
    CSequenceGraphicTrack* disabled = Graphic(green, 4, 20);
    disabled->SetTag(new TagDisable());
    SetTracks(m_sequence, {hidden, disabled, Graphic(blue, 40, 30)});
    Played played(m_sequence);
    Draw(played);
    const std::vector<uint32_t> frame = ReadFrame();
    for (const auto& [x, y] : {std::pair{6, 6}, std::pair{26, 6}, std::pair{6, 22}})
        EXPECT_EQ(PixelAt(frame, x, y), kBlack) << x << "," << y;
    EXPECT_EQ(PixelAt(frame, 44, 34), kBlue);
    EXPECT_EQ(PixelAt(frame, 36, 34), kBlack);
    golden::Expect("sequence_hidden_tracks", frame, kWidth, kHeight);
}

// A clip mask whose subject holds another clip mask: the inner subject
// shows only where both masks drew.
TEST_F(SequenceDraw, ASubjectInsideNestedClipMasksShowsWhereBothMasksDrew)
{
    const int32_t wide = MakeSprite(40, 20, [](int32_t, int32_t) { return kWhite; });
    const int32_t tall = MakeSprite(20, 40, [](int32_t, int32_t) { return kWhite; });
    const int32_t fill = MakeSprite(64, 48, [](int32_t, int32_t) { return kGreen; });
    const auto clip = [](CSequenceBaseTrack* maskContent, CSequenceBaseTrack* subjectContent) {
        auto* mask = new CSequenceClipMask_MaskTrack();
        SetSubTracks(mask, {maskContent});
        auto* subject = new CSequenceClipMask_SubjectTrack();
        SetSubTracks(subject, {subjectContent});
        auto* track = new CSequenceClipMaskTrack();
        SetSubTracks(track, {mask, subject});
        return track;
    };
    // Outer mask: x 0..40, y 4..24; inner mask: x 20..40, y 4..44.
    auto* inner = clip(Graphic(tall, 20, 4), Graphic(fill));
    SetTracks(m_sequence, {clip(Graphic(wide, 0, 4), inner)});
    Played played(m_sequence);
    Draw(played);
    const std::vector<uint32_t> frame = ReadFrame();
    EXPECT_EQ(PixelAt(frame, 30, 10), kGreen);  // both
    EXPECT_EQ(PixelAt(frame, 10, 10), kBlack);  // outer only
    EXPECT_EQ(PixelAt(frame, 30, 30), kBlack);  // inner only
    EXPECT_EQ(PixelAt(frame, 50, 40), kBlack);  // neither
    golden::Expect("sequence_nested_clip_masks", frame, kWidth, kHeight);

    // The masks leave no marks: drawn again, the frame is the same.
    Graphics::Clear(kBlack, 1.0f, 0, 1);
    Draw(played);
    EXPECT_EQ(ReadFrame(), frame);
}

// A 16 x 16 nine-slice sprite with 4-pixel red borders and a blue centre,
// scaled 3 x 2 by its node: the borders stay 4 pixels wide.
TEST_F(SequenceDraw, ANineSliceSpriteScaledByItsNodeKeepsItsBorders)
{
    const int32_t index = MakeSprite(16, 16, [](int32_t x, int32_t y) {
        return x < 4 || x >= 12 || y < 4 || y >= 12 ? kRed : kBlue;
    });
    CSprite* sprite = Sprite_Get(index);
    auto* slices = new CNineSliceData();
    slices->enabled = true;
    slices->left = slices->top = slices->right = slices->bottom = 4;
    sprite->SetNineSlice(slices);
    CSequenceGraphicTrack* track = Graphic(index, 4, 4);
    SetSubTracks(track, {RealTrack(14, {{0, {4, 4}}}), RealTrack(15, {{0, {3, 2}}})});
    SetTracks(m_sequence, {track});
    Played played(m_sequence);
    Draw(played);
    const std::vector<uint32_t> frame = ReadFrame();
    // 48 x 32 from (4, 4): borders x 4..8 and 48..52, y 4..8 and 32..36.
    EXPECT_EQ(PixelAt(frame, 5, 20), kRed);
    EXPECT_EQ(PixelAt(frame, 9, 20), kBlue);
    EXPECT_EQ(PixelAt(frame, 50, 20), kRed);
    EXPECT_EQ(PixelAt(frame, 46, 20), kBlue);
    EXPECT_EQ(PixelAt(frame, 20, 33), kRed);
    EXPECT_EQ(PixelAt(frame, 20, 30), kBlue);
    EXPECT_EQ(PixelAt(frame, 54, 20), kBlack);
    golden::Expect("sequence_nine_slice", frame, kWidth, kHeight);
}

// A sequence nesting itself is drawn once, as it is evaluated once.
TEST_F(SequenceDraw, ASequenceThatNestsItselfIsDrawnOnce)
{
    auto* nest = new CSequenceSequenceTrack();
    const int32_t index = m_sequence->m_index;
    AddKey<CSequenceTrackKey>(nest, 0.0f, 60.0f, 1, [index](CSequenceTrackKey* key, int32_t) { key->m_sequenceIndex = index; });
    SetTracks(m_sequence, {nest, Graphic(Solid(8, kRed), 4, 4)});
    Played played(m_sequence, 1.0f);
    Draw(played);
    const std::vector<uint32_t> frame = ReadFrame();
    EXPECT_EQ(PixelAt(frame, 6, 6), kRed);
    EXPECT_EQ(PixelAt(frame, 14, 14), kBlack);
}

// The instance an instance track drives draws with its own transform, set
// by the sequence; one the sequence does not draw is left to the layer.
TEST_F(SequenceDraw, DrivenInstancesDrawAtThePlaceTheSequenceGaveThem)
{
    gamedata::GameDescription game;
    gamedata::ObjectDescription object;
    object.name = "obj_driven";
    game.objects = {object};
    ASSERT_TRUE(test_support::LoadWriterGame(game));
    auto room = std::make_unique<CRoom>();
    g_RunRoom = room.get();
    auto* track = new CSequenceInstanceTrack();
    AddKey<CInstanceTrackKey>(track, 0.0f, 60.0f, 1, [](CInstanceTrackKey* key, int32_t) { key->m_objectIndex = 0; });
    SetSubTracks(track, {RealTrack(14, {{0, {20, 10}}})});
    SetTracks(m_sequence, {track});
    Played played(m_sequence);
    CInstance* live = room->CreateInstanceAtDepth(0, 0, 0, 0);
    live->i_spriteindex = Solid(8, kGreen);
    CKeyframeBase* keyframe = Store(track)->m_pKeyframes[0];
    SequencePath_Push(m_sequence);
    SequencePath_Push(track);
    SequencePath_Push(keyframe);
    SequencePath_Push(TrackKey_FirstChannelEntry(keyframe));
    SequencePathKey key;
    SequencePathKey_FromPath(&key);
    played.instance->m_pInstanceMap->Insert(key, SequenceInstanceEntry{nullptr, 0, live->i_id, 0});
    for (int32_t i = 0; i < 4; ++i) SequencePath_Pop();

    Draw(played);
    EXPECT_FLOAT_EQ(live->i_x, 20.0f);
    std::vector<uint32_t> frame = ReadFrame();
    EXPECT_EQ(PixelAt(frame, 22, 12), kGreen);
    EXPECT_EQ(PixelAt(frame, 18, 12), kBlack);

    live->m_Instflags &= ~INSTANCE_DRAWN_BY_SEQUENCE;
    Graphics::Clear(kBlack, 1.0f, 0, 1);
    Draw(played);
    frame = ReadFrame();
    EXPECT_EQ(PixelAt(frame, 22, 12), kBlack);
    test_support::FreeRoomAndInstances(room);
    test_support::ReleaseGame();
}

// A particle track keeps the system it made while its key stays, and makes
// a new one from the next key's asset when the key changes.
TEST_F(SequenceDraw, AParticleKeyChangeReplacesTheSystem)
{
    gamedata::GameDescription game;
    gamedata::ParticleEmitterDescription emitter;
    emitter.name = "em";
    game.particleEmitters = {emitter};
    gamedata::ParticleSystemDescription first;
    first.name = "ps_first";
    first.emitters = {0};
    gamedata::ParticleSystemDescription second = first;
    second.name = "ps_second";
    game.particleSystems = {first, second};
    ASSERT_TRUE(test_support::LoadWriterGame(game));
    auto* track = new CSequenceParticleTrack();
    for (int32_t asset : {0, 1})
        AddKey<CParticleTrackKey>(track, 10.0f * static_cast<float>(asset), 10.0f, 1,
                                  [asset](CParticleTrackKey* key, int32_t) { key->m_particleSystemIndex = asset; });
    SetTracks(m_sequence, {track});
    Played played(m_sequence, 5.0f);
    const auto system = [&] {
        const int32_t* found = played.instance->m_pParticleSystemMap->Find(track->m_id);
        return found != nullptr ? *found : -1;
    };
    Draw(played);
    const int32_t made = system();
    ASSERT_NE(made, -1);
    EXPECT_EQ(ParticleSystem_Get(made)->assetIndex, 0);
    EXPECT_FALSE(ParticleSystem_Get(made)->automaticUpdate);
    EXPECT_FALSE(ParticleSystem_Get(made)->automaticDraw);
    Draw(played);
    EXPECT_EQ(system(), made);

    played.instance->m_headPosition = 15.0f;
    played.element.changedMask = 1;
    Draw(played);
    const int32_t remade = system();
    ASSERT_NE(remade, -1);
    EXPECT_EQ(ParticleSystem_Get(remade)->assetIndex, 1);
    EXPECT_EQ(ParticleSystem_Count(), 1);
    SequenceManager::DestroyInstance(played.instance);
    GameData_Release();
}

// A wrapped text whose laid-out block overflows its frame by 2 pixels or
// less draws as it would without a frame; by more, nothing shows past it.
TEST_F(SequenceDraw, ATextIsClippedOnlyWhenItOverflowsItsFrameByMoreThanTwoPixels)
{
    const char* text = "Hi";
    GR_Text_SetFont(-1);
    const auto width = static_cast<float>(GR_Text_StringWidth(text, -1));
    const auto height = static_cast<float>(GR_Text_StringHeight(text, -1, -1));
    ASSERT_GT(height, 6.0f);
    const auto drawText = [&](bool wrap, float frameHeight) {
        Graphics::Clear(kBlack, 1.0f, 0, 3);
        CSequence* sequence = MakeSequence(60.0f, SEQUENCE_PLAY_ONCE, 0.0f);
        auto* track = new CSequenceTextTrack();
        AddKey<CTextTrackKey>(track, 0.0f, 60.0f, 1, [&](CTextTrackKey* key, int32_t) {
            key->SetText(text);
            key->m_wrap = wrap ? 1 : 0;
        });
        SetSubTracks(track, {RealTrack(14, {{0, {4, 4}}}), RealTrack(20, {{0, {width + 4.0f, frameHeight}}})});
        SetTracks(sequence, {track});
        Played played(sequence);
        Draw(played);
        return ReadFrame();
    };
    const std::vector<uint32_t> free = drawText(false, height - 3.0f);
    bool drawn = false;
    for (uint32_t pixel : free) drawn = drawn || pixel != kBlack;
    ASSERT_TRUE(drawn);
    EXPECT_EQ(drawText(true, height - 2.0f), free);
    const float cut = height - 5.0f;
    const std::vector<uint32_t> clipped = drawText(true, cut);
    EXPECT_NE(clipped, free);
    // The frame's rectangle runs to its height + 1 from y = 4.
    for (int32_t y = static_cast<int32_t>(4.0f + cut + 1.0f); y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) EXPECT_EQ(PixelAt(clipped, x, y), kBlack) << x << "," << y;
}

// Writes a property of a node as game code does: a real, or an array of reals.
void SetNodeProperty(OVObjectBase* node, const char* name, std::initializer_list<double> reals,
                     int32_t index = ARRAY_INDEX_NO_INDEX)
{
    RValue value;
    if (reals.size() == 1) {
        RValue_InitReal(&value, *reals.begin());
    } else {
        RefArray* array = Array_Create();
        array->m_length = static_cast<int32_t>(reals.size());
        array->m_pItems = static_cast<RValue*>(MM_AllocClear(sizeof(RValue) * reals.size()));
        int32_t i = 0;
        for (double real : reals) RValue_InitReal(&array->m_pItems[i++], real);
        value.arr = array;
        value.flags = 0;
        value.kind = VALUE_ARRAY;
    }
    RValue* member = OVObjectBase_FindMember(node->m_pPrototype, name);
    ASSERT_NE(member, nullptr) << name;
    Property_Set(member->obj, node, index, &value);
    RValue_Release(&value);
}

// A sprite's node written by game code draws at the written place, in the
// written colour and frame until the node is evaluated again; a frame too
// large for an integer wraps, and values that are no numbers draw as 0.
TEST_F(SequenceDraw, ValuesGameCodeWritesToANodeAreDrawnUntilItIsEvaluatedAgain)
{
    auto* sprite = new CSprite();
    sprite->width = sprite->height = 8;
    sprite->frameCount = sprite->bitmapCount = 2;
    sprite->bitmaps = new CBitmap32*[2];
    for (int32_t frame = 0; frame < 2; ++frame) {
        const std::vector<uint32_t> pixels(64, frame == 0 ? kWhite : kBlue);
        sprite->bitmaps[frame] = new CBitmap32(8, 8, pixels.data());
    }
    sprite->CreateTextures(true);
    sprite->BuildFrameEntries();
    auto* text = new CSequenceTextTrack();
    AddKey<CTextTrackKey>(text, 0.0f, 60.0f, 1, [](CTextTrackKey* key, int32_t) { key->SetText("Hi"); });
    SetTracks(m_sequence, {Graphic(Sprite_Add(sprite), 4, 4), text});
    Played played(m_sequence);
    Draw(played);
    TrackEvalNode* node = played.instance->m_pEvalRoot;
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(PixelAt(ReadFrame(), 6, 6), kWhite);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::initializer_list<double> value;
        int32_t index;
        uint32_t shown;  // at (34, 6)
    };
    const Case cases[] = {
        {"posx", {30}, ARRAY_INDEX_NO_INDEX, kWhite},
        {"imageindex", {1}, ARRAY_INDEX_NO_INDEX, kBlue},
        {"imageindex", {1e30}, ARRAY_INDEX_NO_INDEX, kWhite},
        {"colormultiply", {1, 1, 1, 0}, ARRAY_INDEX_NO_INDEX, 0xFF00FFFFu},
        {"imageindex", {nan}, ARRAY_INDEX_NO_INDEX, 0xFF00FFFFu},
        {"coloradd", {nan}, 2, 0xFF0000FFu},
    };
    for (const Case& c : cases) {
        SetNodeProperty(node, c.name, c.value, c.index);
        Graphics::Clear(kBlack, 1.0f, 0, 3);
        Draw(played);
        const std::vector<uint32_t> frame = ReadFrame();
        EXPECT_EQ(PixelAt(frame, 34, 6), c.shown) << c.name;
        EXPECT_EQ(PixelAt(frame, 6, 6), kBlack) << c.name;
    }

    // A text frame and spacings that are no numbers, or too wide for the
    // pixels, draw too.
    SetNodeProperty(node->m_pNext, "frameSizeX", {nan});
    SetNodeProperty(node->m_pNext, "frameSizeY", {1e30});
    SetNodeProperty(node->m_pNext, "characterSpacing", {nan});
    SetNodeProperty(node->m_pNext, "lineSpacing", {1e30});
    Draw(played);

    // A new head evaluates the node again: the position track's value comes
    // back, and the colour no track gives stays as written.
    played.instance->m_headPosition = 1.0f;
    Graphics::Clear(kBlack, 1.0f, 0, 3);
    Draw(played);
    const std::vector<uint32_t> frame = ReadFrame();
    EXPECT_EQ(PixelAt(frame, 6, 6), 0xFF0000FFu);
    EXPECT_EQ(PixelAt(frame, 34, 6), kBlack);
}

}  // namespace sequence_draw_test
