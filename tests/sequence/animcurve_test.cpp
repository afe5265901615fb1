// Animation curves: baking and evaluating channels of each type, re-baking
// after changes, the curve, channel and point properties, the built-ins, and
// the ACRV reader on files the writer makes (whole, with holes, and broken).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "runner/core/array/array_thing.h"
#include "runner/core/error/error.h"
#include "runner/core/error/error_exception.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/object/property_object.h"
#include "runner/core/string/string_helpers.h"
#include "runner/core/value/value.h"
#include "runner/core/variable_names.h"
#include "runner/gamedata/chunk_view.h"
#include "runner/sequence/animcurve.h"
#include "runner/sequence/animcurve_builtins.h"
#include "runner/sequence/sequence_tables.h"
#include "tests/support/capturing_console.h"
#include "tests/support/chunk_file.h"
#include "tests/support/runner_fixture.h"
#include "tools/gamedata/animcurves_writer.h"
#include "tools/gamedata/chunk_builder.h"
#include "tools/gamedata/game_description.h"

namespace animcurve_test {

// One row of a test curve. The handle defaults to zero, so linear and Catmull-Rom lists can be
// written as plain {x, value} pairs, and only the Bezier cases that need a handle spell out the
// last two numbers.
struct Pt {
    float x;
    float value;
    float outDx = 0.0f;
    float outDy = 0.0f;
};

// Builds a channel by writing its fields directly, then hands over the finished point array
// through SetPoints. Nothing is baked here. The tests trigger that with EnsureBaked or Evaluate.
CAnimCurveChannel* Channel(int32_t type, const std::vector<Pt>& points, int32_t iterations = 16)
{
    auto* channel = new CAnimCurveChannel();
    channel->m_type = type;
    channel->m_iterations = iterations;
    // The extra slot keeps the request above zero bytes when the list is empty, a case the tests
    // use. SetPoints is told only the real number of points, so the spare slot is never counted.
    auto** array = static_cast<CCurvePoint**>(MM_AllocClear(sizeof(CCurvePoint*) * (points.size() + 1)));
    for (size_t i = 0; i < points.size(); ++i) {
        array[i] = new CCurvePoint();
        array[i]->m_x = points[i].x;
        array[i]->m_value = points[i].value;
        array[i]->m_outDx = points[i].outDx;
        array[i]->m_outDy = points[i].outDy;
    }
    channel->SetPoints(array, static_cast<int32_t>(points.size()));
    return channel;
}

RValue Real(double value)
{
    RValue real;
    RValue_InitReal(&real, value);
    return real;
}

RValue Object(OVObjectBase* object)
{
    RValue value;
    RValue_InitObject(&value, object);
    return value;
}

RValue Text(const char* text)
{
    RValue value;
    RValue_InitString(&value, text);
    return value;
}

// Assembles a script array by hand, in the order of the list, for setting the points and channels
// properties. As in Channel, the spare item keeps an empty list from asking for zero bytes, and
// m_length leaves it out.
RValue ArrayOf(const std::vector<OVObjectBase*>& objects)
{
    RefArray* array = Array_Create();
    array->m_length = static_cast<int32_t>(objects.size());
    array->m_pItems = static_cast<RValue*>(MM_AllocClear(sizeof(RValue) * (objects.size() + 1)));
    for (size_t i = 0; i < objects.size(); ++i) RValue_InitObject(&array->m_pItems[i], objects[i]);
    RValue value;
    value.arr = array;
    value.flags = 0;
    value.kind = VALUE_ARRAY;
    return value;
}

// Common ground for the curve tests. With g_ErrorsThrow set, a runner error arrives as an
// OVQWLException, which Call and SetProperty catch and turn into message text the tests can
// compare.
class AnimCurves : public test_support::RunnerTest {
protected:
    void SetUp() override { g_ErrorsThrow = true; }

    // The built-in's result, or the message it raised in *error.
    static RValue Call(BuiltinRoutine routine, std::vector<RValue> args, std::string* error = nullptr)
    {
        // The result starts as undefined, so a routine that raises before writing it still leaves
        // a readable value to return.
        RValue result;
        RValue_InitUndefined(&result);
        try {
            routine(result, nullptr, nullptr, static_cast<int32_t>(args.size()), args.data());
        } catch (OVQWLException& exception) {
            // The message is written only when something was raised, so a string shared between
            // calls keeps its old text unless the caller clears it. It is copied out before the
            // exception's value is released.
            if (error != nullptr) *error = OVQWLException_GetMessage(exception);
            RValue_Release(&exception.value);
        }
        // Reached after success and after a caught error alike, so the arguments are released on
        // both paths and callers can build them inline.
        for (RValue& arg : args) RValue_Release(&arg);
        return result;
    }

    // Sets a property the way a script would: the member is looked up on the object's prototype
    // and passed to Property_Set, so the property's own checks and re-bake marking run. Returns
    // the error message, or an empty string on success. The value is released in either case, and
    // the default index addresses the property as a whole.
    static std::string SetProperty(OVObjectBase* object, const char* name, RValue value,
                                   int32_t index = ARRAY_INDEX_NO_INDEX)
    {
        RValue* member = OVObjectBase_FindMember(object->m_pPrototype, name);
        EXPECT_NE(member, nullptr) << name;
        std::string message;
        try {
            Property_Set(member->obj, object, index, &value);
        } catch (OVQWLException& exception) {
            message = OVQWLException_GetMessage(exception);
            RValue_Release(&exception.value);
        }
        RValue_Release(&value);
        return message;
    }
};

TEST_F(AnimCurves, LinearChannelsClampAndExtendTheirFirstSpan)
{
    CAnimCurveChannel* line = Channel(ANIMCURVE_LINEAR, {{0, 0}, {1, 10}});
    // At -3 the expected value is 0, not the -30 the line would reach, and at 7 it is 10, not 70.
    // So x is limited first, and only then is the span applied.
    const struct {
        float x;
        float expected;
    } samples[] = {{0.5f, 5.0f}, {-3.0f, 0.0f}, {7.0f, 10.0f}, {0.25f, 2.5f}};
    for (const auto& s : samples) EXPECT_FLOAT_EQ(line->Evaluate(s.x), s.expected) << s.x;

    // Points from x = 0.2: below it the first span's line goes on.
    CAnimCurveChannel* late = Channel(ANIMCURVE_LINEAR, {{0.2f, 2}, {1, 10}});
    // The slope is (10 - 2) / (1 - 0.2) = 10. Going back 0.2 from the first point gives 2 - 2 = 0,
    // and going back 0.1 gives 2 - 1 = 1.
    EXPECT_FLOAT_EQ(late->Evaluate(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(late->Evaluate(0.1f), 1.0f);
}

TEST_F(AnimCurves, SplinesBakeTheirSamplesAndEndOnTheLastPoint)
{
    CAnimCurveChannel* bezier = Channel(ANIMCURVE_BEZIER, {{0, 0, 0.25f, 5}, {1, 10}});
    // The baked table is read directly below, so it has to be brought up to date first.
    bezier->EnsureBaked();
    // With 16 iterations the table holds 2 * 16 + 1 = 33 samples, which makes 32 the last index.
    // The three-point Catmull-Rom channel below comes to the same count.
    EXPECT_EQ(bezier->m_bakedCount, 33);
    EXPECT_FLOAT_EQ(bezier->m_pBaked[0].y, 0.0f);
    EXPECT_FLOAT_EQ(bezier->m_pBaked[32].x, 1.0f);
    EXPECT_FLOAT_EQ(bezier->m_pBaked[32].y, 10.0f);

    CAnimCurveChannel* smooth = Channel(ANIMCURVE_CATMULL_ROM, {{0, 0}, {0.5f, 0.5f}, {1, 0}});
    smooth->EnsureBaked();
    EXPECT_EQ(smooth->m_bakedCount, 33);
    // Samples may share an x but must not step backwards, so that the table stays ordered along x.
    // The loop starts at 1 because each sample is compared with the one before it.
    for (int32_t i = 1; i < smooth->m_bakedCount; ++i) EXPECT_GE(smooth->m_pBaked[i].x, smooth->m_pBaked[i - 1].x) << i;
}

// Values spread over more than 1 are baked in a normalised space and come
// back in the stored units; the spline passes through its points.
TEST_F(AnimCurves, CatmullRomSamplesComeBackInStoredUnits)
{
    // The values span 100, well over 1, so this channel takes the normalised path. The narrow one
    // below spans 0.8 - 0.2 = 0.6 and is held to a tighter tolerance.
    CAnimCurveChannel* wide = Channel(ANIMCURVE_CATMULL_ROM, {{0, 0}, {0.5f, 100}, {1, 0}});
    EXPECT_NEAR(wide->Evaluate(0.5f), 100.0f, 1e-3f);
    EXPECT_NEAR(wide->Evaluate(0.0f), 0.0f, 1e-3f);
    float peak = 0.0f;
    // Evaluate has already baked the table by now. A peak near 1 would mean samples left in
    // normalised units, and one above 101 would mean the spline overshoots its middle point.
    for (int32_t i = 0; i < wide->m_bakedCount; ++i) peak = std::max(peak, wide->m_pBaked[i].y);
    EXPECT_GT(peak, 99.0f);
    EXPECT_LT(peak, 101.0f);

    CAnimCurveChannel* narrow = Channel(ANIMCURVE_CATMULL_ROM, {{0, 0.2f}, {0.5f, 0.8f}, {1, 0.4f}});
    EXPECT_NEAR(narrow->Evaluate(0.5f), 0.8f, 1e-5f);
    EXPECT_NEAR(narrow->Evaluate(1.0f), 0.4f, 1e-5f);
}

// Fewer than two baked points have no span: no points give 0, one its value.
// A spline of one point does not bake, and says so (the lines run on).
TEST_F(AnimCurves, ChannelsWithoutASpanEvaluateSafely)
{
    EXPECT_EQ(Channel(ANIMCURVE_LINEAR, {})->Evaluate(0.5f), 0.0f);
    EXPECT_EQ(Channel(ANIMCURVE_LINEAR, {{0.3f, 7}})->Evaluate(0.9f), 7.0f);
    test_support::CapturingConsole console;
    tagIConsole* saved = g_DebugConsole;
    // The console is a local object, so the global pointer is put back before the test ends. Both
    // messages land in one text with nothing between them, which is why the expected string is two
    // literals joined.
    g_DebugConsole = &console;
    EXPECT_EQ(Channel(ANIMCURVE_BEZIER, {{0.3f, 7}})->Evaluate(0.9f), 0.0f);
    EXPECT_EQ(Channel(ANIMCURVE_CATMULL_ROM, {{0.3f, 7}})->Evaluate(0.9f), 0.0f);
    g_DebugConsole = saved;
    EXPECT_EQ(console.text,
              "Cannot evaluate bezier animation curve, a minimum of 2 points is required"
              "Cannot evaluate catmull-rom animation curve, a minimum of 2 points is required");
    // Zero iterations leave no span to interpolate over. The answer is the last point's value, 2,
    // not the 1.5 halfway between the points.
    EXPECT_EQ(Channel(ANIMCURVE_CATMULL_ROM, {{0, 1}, {1, 2}}, 0)->Evaluate(0.5f), 2.0f);
}

TEST_F(AnimCurves, ChangesReBakeTheChannel)
{
    CAnimCurveChannel* line = Channel(ANIMCURVE_LINEAR, {{0, 0}, {1, 10}});
    // This first evaluation bakes the channel, so the next one can only give 10 if the property
    // change caused the old samples to be dropped.
    EXPECT_FLOAT_EQ(line->Evaluate(0.5f), 5.0f);
    EXPECT_EQ(SetProperty(line->m_pPoints[1], "value", Real(20)), "");
    EXPECT_FLOAT_EQ(line->Evaluate(0.5f), 10.0f);

    CAnimCurveChannel* smooth = Channel(ANIMCURVE_CATMULL_ROM, {{0, 0}, {0.5f, 1}, {1, 0}});
    smooth->EnsureBaked();
    EXPECT_EQ(smooth->m_bakedCount, 33);
    EXPECT_EQ(SetProperty(smooth, "iterations", Real(4)), "");
    smooth->Evaluate(0.5f);
    // The count follows the new setting: 2 * 4 + 1 = 9 instead of 33.
    EXPECT_EQ(smooth->m_bakedCount, 9);

    // A curve turns dirty through its channel's points.
    CAnimCurve* curve = AnimCurve_Create(&g_AnimCurveTable);
    auto** channels = static_cast<CAnimCurveChannel**>(MM_AllocClear(sizeof(CAnimCurveChannel*)));
    channels[0] = line;
    curve->SetChannels(channels, 1);
    // Taken after SetChannels, so attaching the channel and the earlier edits do not count as
    // changes. Only the MarkDirty on the point below comes later, and the curve has to notice it
    // by way of its channel.
    const int32_t since = g_SequenceChangeCounter - 1;  // the last number handed out
    EXPECT_FALSE(curve->IsDirtySince(since));
    line->m_pPoints[0]->MarkDirty();
    EXPECT_TRUE(curve->IsDirtySince(since));
}

TEST_F(AnimCurves, PointArraysAreCheckedBeforeTheyReplaceThePoints)
{
    CAnimCurveChannel* line = Channel(ANIMCURVE_LINEAR, {{0, 0}, {1, 10}});
    CCurvePoint* kept = line->m_pPoints[1];
    CAnimCurve* wrong = AnimCurve_Create(&g_AnimCurveTable);
    // Entry 0 is a valid point and entry 1 is a curve. The count is still 2 afterwards, so a bad
    // entry late in the array must not leave the channel half replaced.
    EXPECT_EQ(SetProperty(line, "points", ArrayOf({kept, wrong})),
              "Entry 1 in array passed to points property is not a point");
    EXPECT_EQ(line->m_pointCount, 2);
    EXPECT_EQ(SetProperty(line, "points", ArrayOf({kept}), 0),
              "Can't currently set an individual element of the points property");

    // The new point is left at its defaults and serves as (0, 0), so halfway to the kept point (1,
    // 10) is 5 again. The pointer comparison shows that the channel takes the given point object
    // itself, not a copy.
    auto* start = new CCurvePoint();
    EXPECT_EQ(SetProperty(line, "points", ArrayOf({start, kept})), "");
    ASSERT_EQ(line->m_pointCount, 2);
    EXPECT_EQ(line->m_pPoints[1], kept);
    EXPECT_FLOAT_EQ(line->Evaluate(0.5f), 5.0f);
    // An index on a plain number property is refused by a general message, unlike the one that
    // points gives for itself.
    EXPECT_EQ(SetProperty(line, "type", Real(2), 3), "trying to index a property which is not an array");
}

TEST_F(AnimCurves, BuiltInsFindCurvesAndChannels)
{
    std::string error;
    RValue created = Call(F_AnimcurveCreate, {});
    // Must hold before obj is read, since that member only has meaning for an object value.
    ASSERT_EQ(RValue_Kind(&created), VALUE_OBJECT);
    auto* curve = static_cast<CAnimCurve*>(created.obj);
    CAnimCurveChannel* line = Channel(ANIMCURVE_LINEAR, {{0, 0}, {1, 10}});
    line->m_pName = String_Duplicate("x");
    EXPECT_EQ(SetProperty(curve, "channels", ArrayOf({line})), "");

    EXPECT_EQ(Call(F_AnimcurveGet, {Real(curve->m_index)}).obj, curve);
    // A curve may be given by number or as an object, and a channel by name or by index. An
    // unknown name quietly answers -1, whereas an index out of range raises an error, as the table
    // of misuses shows.
    EXPECT_EQ(Call(F_AnimcurveGetChannel, {Real(curve->m_index), Text("x")}).obj, line);
    EXPECT_EQ(Call(F_AnimcurveGetChannel, {Object(curve), Real(0)}).obj, line);
    EXPECT_EQ(Call(F_AnimcurveGetChannel, {Object(curve), Text("y")}).real, -1.0);
    EXPECT_EQ(Call(F_AnimcurveGetChannelIndex, {Object(curve), Text("x")}).real, 0.0);
    EXPECT_EQ(Call(F_AnimcurveGetChannelIndex, {Object(curve), Text("y")}).real, -1.0);
    EXPECT_DOUBLE_EQ(Call(F_AnimcurveChannelEvaluate, {Object(line), Real(0.5)}).real, 5.0);

    // A number naming no curve answers -1 and raises nothing.
    RValue none = Call(F_AnimcurveGetChannel, {Real(57), Text("x")}, &error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(none.real, -1.0);

    // Each row pairs a bad call with its exact message. The curve has a single channel, so index 1
    // is already out of range, and the channel object stands in as an object of the wrong type.
    const struct {
        BuiltinRoutine routine;
        std::vector<RValue> args;
        const char* message;
    } misuses[] = {
        {F_AnimcurveGetChannel, {Object(curve)}, "animcurve_get_channel() - wrong number of arguments"},
        {F_AnimcurveGetChannel,
         {Object(line), Real(0)},
         "animcurve_get_channel() - invalid object specified as curve object (either null or wrong type)"},
        {F_AnimcurveGetChannel,
         {Object(curve), Real(1)},
         "animcurve_get_channel() - specified channel index out of range"},
        {F_AnimcurveChannelEvaluate,
         {Object(curve), Real(0)},
         "animcurvechannel_evaluate() - first parameter is not valid animation curve channel"},
        {F_AnimcurveChannelEvaluate, {Object(line)}, "animcurvechannel_evaluate() - wrong number of arguments"},
        {F_AnimcurveDestroy, {}, "animcurve_destroy() - requires a curve ID or object"},
        {F_AnimcurveExists, {}, "animcurve_exists() - requires an animcurve ID or struct"},
        {F_AnimcurveGet, {Object(line)}, "animcurve_get() - specified curve not valid"},
    };
    for (const auto& misuse : misuses) {
        // Without this, a row that raised nothing would be compared with the message of the row
        // before.
        error.clear();
        Call(misuse.routine, misuse.args, &error);
        EXPECT_EQ(error, misuse.message);
    }
}

TEST_F(AnimCurves, ADestroyedCurveNoLongerExists)
{
    RValue created = Call(F_AnimcurveCreate, {});
    auto* curve = static_cast<CAnimCurve*>(created.obj);
    // Saved before the destroy, so the later lookup by number needs nothing from the curve itself.
    const int32_t index = curve->m_index;
    EXPECT_EQ(Call(F_AnimcurveExists, {Object(curve)}).real, 1.0);
    EXPECT_EQ(Call(F_AnimcurveExists, {Real(index)}).real, 1.0);

    Call(F_AnimcurveDestroy, {Object(curve)});
    EXPECT_EQ(Call(F_AnimcurveExists, {Object(curve)}).real, 0.0);
    EXPECT_EQ(Call(F_AnimcurveExists, {Real(index)}).real, 0.0);
    EXPECT_EQ(Call(F_AnimcurveExists, {Real(1000)}).real, 0.0);
    // Destroying it again changes nothing.
    std::string error;
    Call(F_AnimcurveDestroy, {Object(curve)}, &error);
    EXPECT_EQ(error, "");
    // Zero rather than -1: the second destroy must not lower the count of live curves again.
    EXPECT_EQ(g_AnimCurveTable.count, 0);
}

// --- the ACRV chunk --------------------------------------------------------------------

gamedata::AnimCurveDescription CurveNamed(const char* name, uint32_t type = 0)
{
    gamedata::AnimCurveDescription curve;
    curve.name = name;
    gamedata::CurveChannelDescription channel;
    channel.name = "value";
    channel.type = type;
    channel.points = {{0.0f, 0.0f}, {1.0f, 10.0f}};
    curve.channels.push_back(channel);
    return curve;
}

// Runs curves through the real writer and back through ACRV_Load. A test calls Write, may then
// patch words of m_file in place, and loads last. m_chunk is a view of m_file, so the two are
// replaced together and the bytes must stay alive while the view is used.
class AcrvChunk : public AnimCurves {
protected:
    // The file the writer makes of the curves, and a view of its ACRV chunk.
    void Write(const std::vector<std::optional<gamedata::AnimCurveDescription>>& curves)
    {
        gamedata::GameDataWriter writer;
        gamedata::WriteAnimCurves(writer, curves);
        m_file = writer.Finish();
        m_chunk = FindChunk(m_file, "ACRV");
        if (m_chunk.file == nullptr) ADD_FAILURE() << "no ACRV chunk";
    }

    // Offsets count from the start of the file, not of the chunk. Copying the bytes avoids any
    // demand on alignment.
    void PutWord(uint32_t fileOffset, uint32_t value) { std::memcpy(m_file.data() + fileOffset, &value, 4); }
    uint32_t Word(uint32_t fileOffset) const
    {
        uint32_t value = 0;
        std::memcpy(&value, m_file.data() + fileOffset, 4);
        return value;
    }

    std::vector<uint8_t> m_file;
    ChunkView m_chunk;
};

TEST_F(AcrvChunk, CurvesLandInTheSlotsOfTheirRecords)
{
    Write({CurveNamed("first"), std::nullopt, CurveNamed("third", ANIMCURVE_BEZIER)});
    EXPECT_TRUE(ACRV_Load(m_chunk));

    // The table counts live curves, not slots: three entries with one hole give 2, while the last
    // curve still keeps index 2.
    EXPECT_EQ(g_AnimCurveTable.count, 2);
    EXPECT_EQ(AnimCurve_Get(&g_AnimCurveTable, 1), nullptr);  // a record offset of 0
    CAnimCurve* first = AnimCurve_Get(&g_AnimCurveTable, 0);
    CAnimCurve* third = AnimCurve_Get(&g_AnimCurveTable, 2);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(third, nullptr);
    EXPECT_STREQ(AnimCurve_GetName(0), "first");
    EXPECT_EQ(third->m_index, 2);
    EXPECT_EQ(first->m_fromGameData, 1);
    EXPECT_EQ(AnimCurve_Find("third"), 2);
    ASSERT_EQ(first->m_channelCount, 1);
    EXPECT_STREQ(first->m_pChannels[0]->m_pName, "value");
    EXPECT_FLOAT_EQ(first->m_pChannels[0]->Evaluate(0.5f), 5.0f);
    EXPECT_EQ(third->m_pChannels[0]->m_type, ANIMCURVE_BEZIER);

    // Curves of the game data stay.
    std::string error;
    Call(F_AnimcurveDestroy, {Real(0)}, &error);
    EXPECT_EQ(error, "animcurve_destroy() - can't delete a curve created in the IDE");
    EXPECT_EQ(AnimCurve_Get(&g_AnimCurveTable, 0), first);
}

// Counts and offsets that run past the file refuse their record, or the
// whole chunk when the offset list itself does not fit; nothing is read
// outside the file.
TEST_F(AcrvChunk, BrokenRecordsAreLeftOut)
{
    Write({CurveNamed("good"), CurveNamed("broken"), CurveNamed("after")});
    const uint32_t chunk = m_chunk.start;
    // The curve count sits at chunk + 4 and the list of record offsets starts at chunk + 8, four
    // bytes each, so the second curve's offset is at chunk + 12.
    const uint32_t broken = Word(chunk + 8 + 4);
    PutWord(broken + 24, 0x10000000u);  // the first channel's point count
    // Loading still reports success. Only the damaged record is dropped, and its neighbours keep
    // slots 0 and 2.
    EXPECT_TRUE(ACRV_Load(m_chunk));
    EXPECT_NE(AnimCurve_Get(&g_AnimCurveTable, 0), nullptr);
    EXPECT_EQ(AnimCurve_Get(&g_AnimCurveTable, 1), nullptr);
    EXPECT_NE(AnimCurve_Get(&g_AnimCurveTable, 2), nullptr);
    EXPECT_EQ(g_AnimCurveTable.count, 2);
    // Empties the table so that the counts in the cases below start from zero.
    AnimCurve_FreeAll();

    // The positions were worked out on the file above and stay valid because the loop writes the
    // same three curves again. An offset two bytes before the end leaves no room for even one
    // word. A curve count of 1000 needs a 4000-byte offset list, so no curve is loaded at all.
    const struct {
        const char* name;
        uint32_t at;
        uint32_t value;
        int32_t live;
    } cases[] = {
        {"record offset past the file", chunk + 8 + 4, static_cast<uint32_t>(m_file.size()) - 2, 2},
        {"channel count past the file", broken + 8, 0x7fffffffu, 2},
        {"curve count past the chunk", chunk + 4, 1000, 0},
    };
    for (const auto& c : cases) {
        Write({CurveNamed("good"), CurveNamed("broken"), CurveNamed("after")});
        // Patched after Write, which builds the bytes afresh and would wipe out an earlier change.
        PutWord(c.at, c.value);
        EXPECT_TRUE(ACRV_Load(m_chunk)) << c.name;
        EXPECT_EQ(g_AnimCurveTable.count, c.live) << c.name;
        AnimCurve_FreeAll();
    }
}

// mkgamedata's description: a curve list with holes, points as [x, value] or
// with their handles; misspelt keys and short points are refused.
TEST_F(AcrvChunk, DescriptionsNameCurvesChannelsAndPoints)
{
    gamedata::GameDescription description;
    std::string error;
    ASSERT_TRUE(gamedata::ParseGameDescription(
        R"({"animcurves": [null, {"name": "ease", "channels": [{"name": "y", "type": 2, "iterations": 4,
            "points": [[0, 0, 0, 0, 0.25, 0], [1, 1]]}]}]})",
        &description, &error))
        << error;
    ASSERT_EQ(description.animCurves.size(), 2u);
    EXPECT_FALSE(description.animCurves[0]);
    const gamedata::CurveChannelDescription& channel = description.animCurves[1]->channels.at(0);
    EXPECT_EQ(channel.type, 2u);
    EXPECT_EQ(channel.iterations, 4u);
    // In the long form of a point the fifth number is the outgoing handle's x. The second point
    // uses the short form with two numbers.
    EXPECT_FLOAT_EQ(channel.points.at(0).outDx, 0.25f);
    // The three refusals are a misspelt key, a point with an x but no value, and an object where
    // the list of curves belongs.
    for (const char* wrong : {R"({"animcurves": [{"nmae": "c"}]})",
                              R"({"animcurves": [{"channels": [{"points": [[1]]}]}]})", R"({"animcurves": {}})"}) {
        gamedata::GameDescription ignored;
        EXPECT_FALSE(gamedata::ParseGameDescription(wrong, &ignored, &error)) << wrong;
    }

    Write(description.animCurves);
    ACRV_Load(m_chunk);
    CAnimCurve* ease = AnimCurve_Get(&g_AnimCurveTable, 1);
    ASSERT_NE(ease, nullptr);
    EXPECT_STREQ(ease->m_pName, "ease");
    ease->m_pChannels[0]->EnsureBaked();
    // 2 * 4 + 1 = 9 samples, so the iterations given in the description came through both the
    // writer and the reader. The curve is at index 1 because the null before it keeps slot 0.
    EXPECT_EQ(ease->m_pChannels[0]->m_bakedCount, 9);
}

}  // namespace animcurve_test
