// Timelines: the moment searches and edits, the table and the built-ins that
// change it, and the TMLN reader on files the writer makes (whole and broken).
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "runner/core/error/error.h"
#include "runner/core/error/error_context.h"
#include "runner/core/error/error_exception.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/value.h"
#include "runner/gamedata/chunk_view.h"
#include "runner/instance/events/timeline.h"
#include "runner/instance/events/timeline_builtins.h"
#include "runner/instance/object/object_def.h"
#include "tests/support/chunk_file.h"
#include "tests/support/runner_fixture.h"
#include "tools/gamedata/chunk_builder.h"
#include "tools/gamedata/game_description.h"
#include "tools/gamedata/sequences_writer.h"

namespace timeline_test {

RValue Real(double value)
{
    RValue real;
    RValue_InitReal(&real, value);
    return real;
}

class Timelines : public test_support::RunnerTest {
protected:
    // Errors raised by a built-in arrive as exceptions, which Call needs in order to hand back the
    // message.
    void SetUp() override { g_ErrorsThrow = true; }

    // The built-in's result, or the message it raised in *error.
    static RValue Call(BuiltinRoutine routine, std::vector<RValue> args, std::string* error = nullptr)
    {
        RValue result;
        RValue_InitUndefined(&result);
        try {
            routine(result, nullptr, nullptr, static_cast<int32_t>(args.size()), args.data());
        } catch (OVQWLException& exception) {
            if (error != nullptr) *error = OVQWLException_GetMessage(exception);
            RValue_Release(&exception.value);
        }
        // Reached after a normal return and after a caught exception, so the arguments are
        // released once either way. The result is the caller's to release.
        for (RValue& arg : args) RValue_Release(&arg);
        return result;
    }
    static double CallReal(BuiltinRoutine routine, std::vector<RValue> args)
    {
        RValue result = Call(routine, std::move(args));
        const double value = RValue_ToReal(&result);
        RValue_Release(&result);
        return value;
    }

    // Steps of the timeline's moments with their entries: "20s7 30e".
    static std::string Moments(const CTimeLine* timeline)
    {
        std::string text;
        for (int32_t i = 0; i < timeline->GetMomentCount(); ++i) {
            if (!text.empty()) text += ' ';
            text += std::to_string(timeline->GetMomentTime(i));
            // An entry of 0 is an empty moment. A script entry keeps its index above the lowest
            // bit, so entry >> 1 gives 7 for script 7. Anything else is an event, of which the
            // step alone is printed.
            const uintptr_t entry = timeline->GetMomentEvent(i);
            if (entry == 0) text += 'e';
            if (CTimeLine::IsScript(entry)) text += "s" + std::to_string(entry >> 1);
        }
        return text;
    }

    // A timeline in a new slot with script moments at the steps.
    static int32_t WithMoments(const std::vector<int32_t>& steps)
    {
        // The script index equals the step, giving texts such as "10s10", so a script put in later
        // with index 7 stands out.
        const int32_t index = TimeLine_Add();
        for (int32_t step : steps) TimeLine_Get(index)->AddScript(step, step);
        return index;
    }

    // The file the writer makes of the timelines, and a view of its TMLN chunk.
    void Write(const std::vector<std::optional<gamedata::TimelineDescription>>& timelines)
    {
        gamedata::GameDataWriter writer;
        gamedata::WriteTimelines(writer, timelines);
        // The view is taken of m_file itself, so words patched in afterwards are what the reader
        // sees. Writing again replaces the bytes and the view together.
        m_file = writer.Finish();
        m_chunk = FindChunk(m_file, "TMLN");
        if (m_chunk.file == nullptr) ADD_FAILURE() << "no TMLN chunk";
    }
    // Offsets count from the start of the file, and the caller keeps all four bytes inside it.
    // memcpy is used because the offset need not be aligned.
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

TEST_F(Timelines, SearchesFindTheFirstAndLastMomentAroundAPosition)
{
    const CTimeLine* timeline = TimeLine_Get(WithMoments({10, 20, 30}));
    // At 15 the first moment after is 20, index 1, and the last before is 10, index 0. Past the
    // end the first search gives the count, 3; before the start the second gives -1. 29.5 finds 30
    // and 20, so the position is not rounded up to a step.
    const struct {
        double position;
        int32_t firstAtOrAfter;
        int32_t lastAtOrBefore;
    } cases[] = {{15, 1, 0}, {31, 3, 2}, {0, 0, -1}, {5, 0, -1}, {30, 2, 2}, {10, 0, 0}, {29.5, 2, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(timeline->FindFirstAtOrAfter(c.position), c.firstAtOrAfter) << c.position;
        EXPECT_EQ(timeline->FindLastAtOrBefore(c.position), c.lastAtOrBefore) << c.position;
    }
    const CTimeLine* empty = TimeLine_Get(TimeLine_Add());
    EXPECT_EQ(empty->FindFirstAtOrAfter(3), 0);
    EXPECT_EQ(empty->FindLastAtOrBefore(3), -1);
}

// Adding a script replaces the moment at its step or inserts one in order;
// clearing a moment keeps the list's length with an empty last entry.
TEST_F(Timelines, ScriptMomentsAreReplacedInsertedAndCleared)
{
    const struct {
        const char* what;
        int32_t step;
        const char* after;
    } adds[] = {
        {"an existing step is replaced", 20, "10s10 20s7 30s30"},
        {"between two steps", 25, "10s10 20s20 25s7 30s30"},
        {"before the first", 5, "5s7 10s10 20s20 30s30"},
        {"after the last", 40, "10s10 20s20 30s30 40s7"},
    };
    for (const auto& c : adds) {
        const int32_t index = WithMoments({10, 20, 30});
        Call(F_TimelineMomentAddScript, {Real(index), Real(c.step), Real(7)});
        EXPECT_EQ(Moments(TimeLine_Get(index)), c.after) << c.what;
    }

    const int32_t index = WithMoments({10, 20, 30});
    Call(F_TimelineMomentClear, {Real(index), Real(15)});  // no moment there
    EXPECT_EQ(Moments(TimeLine_Get(index)), "10s10 20s20 30s30");
    Call(F_TimelineMomentClear, {Real(index), Real(10)});
    EXPECT_EQ(Moments(TimeLine_Get(index)), "20s20 30s30 30e");
    // The moments after step 10 moved down one place and the vacated last slot kept its step, 30.
    // It still counts, so the size stays 3 and the maximum 30.
    EXPECT_EQ(CallReal(F_TimelineSize, {Real(index)}), 3.0);
    EXPECT_EQ(CallReal(F_TimelineMaxMoment, {Real(index)}), 30.0);

    // An emptied timeline still exists, so both answers are 0 and not the -1 given for a missing
    // one.
    Call(F_TimelineClear, {Real(index)});
    EXPECT_EQ(CallReal(F_TimelineSize, {Real(index)}), 0.0);
    EXPECT_EQ(CallReal(F_TimelineMaxMoment, {Real(index)}), 0.0);
}

TEST_F(Timelines, DeletingMovesLaterTimelinesDownAndEmptiesTheLastSlot)
{
    for (int i = 0; i < 3; ++i) WithMoments({i + 1});
    // Slots 0, 1 and 2 hold moments at 1, 2 and 3. After slot 1 goes, the timeline of slot 2 moves
    // there with its name and its moment, so an index held from before now means another timeline.
    EXPECT_EQ(CallReal(F_TimelineDelete, {Real(1)}), 1.0);
    EXPECT_EQ(TimeLine_Count(), 3);
    EXPECT_STREQ(TimeLine_GetName(1), "__newtimeline2");
    EXPECT_EQ(Moments(TimeLine_Get(1)), "3s3");
    EXPECT_EQ(TimeLine_Find("__newtimeline2"), 1);
    EXPECT_EQ(TimeLine_Find("__newtimeline1"), -1);
    EXPECT_FALSE(TimeLine_Exists(2));
    EXPECT_EQ(TimeLine_CountLive(), 2);

    RValue exists = Call(F_TimelineExists, {Real(2)});
    EXPECT_EQ(RValue_ToReal(&exists), 0.0);
    RValue name = Call(F_TimelineGetName, {Real(2)});
    EXPECT_STREQ(RValue_GetStringOrEmpty(&name), "<undefined>");
    RValue_Release(&name);
    EXPECT_EQ(CallReal(F_TimelineSize, {Real(2)}), -1.0);
    EXPECT_EQ(CallReal(F_TimelineMaxMoment, {Real(2)}), -1.0);

    // An empty slot inside the table, and an index outside it.
    std::string error;
    Call(F_TimelineDelete, {Real(2)}, &error);
    EXPECT_EQ(error, "Trying to delete non-existing timeline.");
    // Call writes the string when something is thrown and otherwise leaves it alone, so an old
    // message could pass for a new one.
    error.clear();
    Call(F_TimelineDelete, {Real(3)}, &error);
    EXPECT_NE(error.find("invalid reference"), std::string::npos) << error;
    error.clear();
    Call(F_TimelineSize, {Real(-1)}, &error);
    EXPECT_NE(error.find("invalid reference"), std::string::npos) << error;
}

TEST_F(Timelines, TheReaderFillsTheTableAndNewTimelinesFollowIt)
{
    // The slots cover a named timeline, a missing one, one without name or moments, and another
    // named one. The missing slot keeps its index, so tl_last stays at 3.
    Write({gamedata::TimelineDescription{"tl_first", {{0, -1}, {12, -1}}}, std::nullopt,
           gamedata::TimelineDescription{std::nullopt, {}}, gamedata::TimelineDescription{"tl_last", {{4, -1}}}});
    EXPECT_TRUE(TMLN_Load(m_chunk));
    EXPECT_EQ(TimeLine_Count(), 4);
    EXPECT_FALSE(TimeLine_Exists(1));
    EXPECT_EQ(TimeLine_GetName(2), nullptr);  // nameless
    EXPECT_EQ(TimeLine_Find("tl_last"), 3);
    const CTimeLine* first = TimeLine_Get(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetMomentCount(), 2);
    EXPECT_EQ(first->GetMomentTime(1), 12);
    // A game without code gives events without code.
    const auto* event = reinterpret_cast<const CEvent*>(first->GetMomentEvent(1));
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->m_pCode, nullptr);
    // The preparation names each moment in turn as the current event and
    // leaves the last one named: the last moment of the last timeline.
    const CurrentEventState before = g_CurrentEvent;
    EXPECT_TRUE(TimeLine_Prepare());
    EXPECT_EQ(g_CurrentEvent.type, EVENT_TYPE_TIMELINE_MOMENT);
    EXPECT_EQ(g_CurrentEvent.subtype, 4);
    EXPECT_EQ(g_CurrentEvent.object, 3);
    // The current event is global state, so it is put back for the code that runs next.
    g_CurrentEvent = before;
    RValue nameless = Call(F_TimelineGetName, {Real(2)});
    EXPECT_STREQ(RValue_GetStringOrEmpty(&nameless), "");
    RValue_Release(&nameless);

    RValue added = Call(F_TimelineAdd, {});
    EXPECT_EQ(RValue_Kind(&added), VALUE_REF);
    // The reference packs the index in the low 32 bits and the reference type in the high 32. The
    // index is 4, the old slot count: the gap at 1 is not filled.
    EXPECT_EQ(static_cast<int32_t>(added.v64 & 0xffffffff), 4);
    EXPECT_EQ(static_cast<uint32_t>(added.v64 >> 32), static_cast<uint32_t>(REFTYPE_TIMELINE));
    EXPECT_STREQ(TimeLine_GetName(4), "__newtimeline4");
    std::vector<int32_t> ids;
    TimeLine_GetIds(&ids);
    EXPECT_EQ(ids, (std::vector<int32_t>{0, 2, 3, 4}));
}

// Counts and offsets that run past the file refuse the chunk or cut a
// timeline short; nothing is read outside the file.
TEST_F(Timelines, BrokenChunksAreNotOverrun)
{
    const auto game = std::vector<std::optional<gamedata::TimelineDescription>>{
        gamedata::TimelineDescription{"a", {{1, -1}, {2, -1}}}, gamedata::TimelineDescription{"b", {{3, -1}}}};
    Write(game);
    const uint32_t chunk = m_chunk.start;
    // The chunk starts with the timeline count, followed by the file offsets of the records, so
    // the second record's offset is at 8. Inside a record the moment count is at 4 and the first
    // moment's event offset at 12. Writing the same game again gives the same layout, which keeps
    // these offsets valid in the loop.
    const uint32_t second = Word(chunk + 8);
    // A secondMoments of -1 means that the second timeline is not looked at. 0x20000000 moments of
    // 8 bytes make 0x100000000 bytes, which wraps to 0 in 32 bits and would slip past a size check
    // done in that width. The record offset at size - 2 leaves two bytes where a four-byte word is
    // read.
    const struct {
        const char* name;
        uint32_t at;
        uint32_t value;
        int32_t count;
        int32_t secondMoments;
    } cases[] = {
        {"timeline count past the chunk", chunk, 1000, 0, -1},
        {"moment count past the file", second + 4, 0x20000000u, 2, 0},
        {"record offset past the file", chunk + 8, static_cast<uint32_t>(m_file.size()) - 2, 2, -1},
        {"event record past the file", second + 12, static_cast<uint32_t>(m_file.size()) + 64, 2, 1},
    };
    for (const auto& c : cases) {
        Write(game);
        PutWord(c.at, c.value);
        // Loading reports success even for damaged data; the damage shows in what the table holds.
        EXPECT_TRUE(TMLN_Load(m_chunk)) << c.name;
        EXPECT_EQ(TimeLine_Count(), c.count) << c.name;
        if (c.secondMoments >= 0) {
            ASSERT_NE(TimeLine_Get(1), nullptr) << c.name;
            EXPECT_EQ(TimeLine_Get(1)->GetMomentCount(), c.secondMoments) << c.name;
        }
        TimeLine_FreeAll();
    }
}

}  // namespace timeline_test
