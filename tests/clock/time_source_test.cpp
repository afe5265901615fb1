// Time sources driven by scripted steps (the time of each step is given, not
// measured), and the time-source built-ins that game code calls.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "runner/clock/time_source_builtins.h"
#include "runner/clock/time_source_tree.h"
#include "runner/clock/time_sources.h"
#include "runner/core/array/array_access.h"
#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/core/error/error_exception.h"
#include "runner/core/object/script_ref.h"
#include "runner/core/value/conversions.h"
#include "runner/lang/array_builtins_internal.h"
#include "runner/lang/type_builtins.h"
#include "runner/script/builtin_table.h"
#include "runner/script/compiled_value.h"
#include "tests/support/runner_fixture.h"

namespace time_source_test {

using qwl::Value;
using Routine = void (*)(RValue&, CInstance*, CInstance*, int32_t, RValue*);

// Collects the debug console's text.
class CaptureConsole final : public tagIConsole {
public:
    // The format is argument 2 for the attribute because the hidden this pointer is argument 1.
    // Text past 1023 characters of one call is cut off by vsnprintf.
    void Output(const char* format, ...) override __attribute__((format(printf, 2, 3)))
    {
        char line[1024];
        va_list list;
        va_start(list, format);
        vsnprintf(line, sizeof line, format, list);
        va_end(list);
        text += line;
    }
    // Grows over the calls, so a test that compares the whole text must clear it just before the
    // call it looks at.
    std::string text;
};

// The callback every test source calls: it counts and may run an action.
int s_fires = 0;
// Runs inside the callback, while the sources are being updated. Tests use it to destroy or
// reconfigure sources at that moment.
std::function<void()> s_action;
void Probe(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    // Counted before the action, so a firing is recorded even if the action destroys the source
    // that fired.
    ++s_fires;
    if (s_action) s_action();
    RValue_InitUndefined(&result);
}

Value Id(double id) { return Value(id); }

// Starts a test with no made sources, a built-in table holding only the probe, and a console that
// collects text. Tests make sources with Create, move time with Step and look at s_fires, the
// state built-ins or the collected text. No real clock is involved, so the step at which a source
// fires can be worked out by hand.
class TimeSources : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        // Shutting down also restarts the ids, so the first source made in a test gets 3.
        TimeSource_Shutdown();
        Builtin_FreeTable();
        // Registered right after the table is emptied, the probe takes index 0, the number Create
        // and kProbe pass as the callback.
        Builtin_Register("probe", Probe, -1);
        s_fires = 0;
        s_action = nullptr;
        m_savedConsole = g_DebugConsole;
        g_DebugConsole = &m_console;
    }
    void TearDown() override
    {
        // Dropping the action also lets go of what it captured, which can include a Value, before
        // the sources are shut down.
        s_action = nullptr;
        TimeSource_Shutdown();
        Builtin_FreeTable();
        // The global must stop pointing at m_console here, because that member is destroyed with
        // the fixture.
        g_DebugConsole = m_savedConsole;
        g_ErrorsThrow = false;
    }

    // One step of the given length: real time to the global source and the
    // call root, frame time to the game source, then the update.
    static void Step(int64_t microseconds)
    {
        CTimeSource* roots[3];
        for (int32_t which = 0; which < 3; ++which) roots[which] = TimeSource_GetBuiltInRoot(which);
        // Three separate passes: all roots receive their time, then all tick their children, and
        // only then are callbacks run by the update. A callback fired under the first root
        // therefore finds the other trees already moved on by the same step.
        for (CTimeSource* root : roots) TimeSource_Accumulate(root, microseconds);
        for (CTimeSource* root : roots) TimeSource_TickChildren(root);
        for (CTimeSource* root : roots) TimeSource_UpdateTree(root);
    }

    // Hands the routine its own copies of the arguments, so the caller's Values stay as they were,
    // and returns the result as a Value that cleans up after itself.
    static Value Call(Routine routine, const std::vector<Value>& arguments)
    {
        // The copies go also when the routine raises an error.
        struct Copies {
            std::vector<RValue> values;
            ~Copies()
            {
                for (RValue& value : values) RValue_Release(&value);
            }
        } args{std::vector<RValue>(arguments.size())};
        for (size_t i = 0; i < arguments.size(); ++i) RValue_CopyConstruct(&args.values[i], arguments[i].get());
        Value result;
        routine(*result.get(), nullptr, nullptr, static_cast<int32_t>(args.values.size()), args.values.data());
        return result;
    }
    static double Real(Routine routine, const std::vector<Value>& arguments)
    {
        return RValue_ToReal(Call(routine, arguments).get());
    }
    static bool IsUndefined(const Value& value) { return RValue_Kind(value.get()) == VALUE_UNDEFINED; }
    // The id of a made source (the reference's index).
    static int32_t Create(double parent, double period, double units, double repetitions = 1, double expiry = 1)
    {
        // Units 0 are seconds and units 1 are frames. The callback is the probe by its index, with
        // an array of length 0 for its arguments. By default the source fires once, under expiry
        // type 1.
        const Value made =
            Call(F_TimeSourceCreate, {Id(parent), Value(period), Value(units), Value(0.0),
                                      Call(F_ArrayCreate, {Value(0.0)}), Value(repetitions), Value(expiry)});
        return RValue_RefIndex(made.get());
    }
    // The message a call reports as a runtime error, "" when none.
    static std::string Raised(Routine routine, const std::vector<Value>& arguments)
    {
        // Makes reported errors throw for this one call. Messages that go only to the console are
        // not seen here; tests find those in m_console.
        g_ErrorsThrow = true;
        std::string error;
        try {
            Call(routine, arguments);
        } catch (OVQWLException& exception) {
            error = OVQWLException_GetMessage(exception);
            RValue_Release(&exception.value);
        }
        g_ErrorsThrow = false;
        return error;
    }
    // The step numbers (from 1) at which the probe fired.
    static std::vector<int> FiringSteps(int steps, int64_t microseconds)
    {
        // Compares the count before and after a step, so a step with several firings is listed
        // once. Tests that care about the number check s_fires as well.
        std::vector<int> fired;
        for (int step = 1; step <= steps; ++step) {
            const int before = s_fires;
            Step(microseconds);
            if (s_fires != before) fired.push_back(step);
        }
        return fired;
    }

    CaptureConsole m_console;
    tagIConsole* m_savedConsole = nullptr;
};

// The probe is built-in 0: a number naming it is a callable value.
const Value kProbe(0.0);

TEST_F(TimeSources, SecondSourcesFireAtTheStepThatReachesThePeriod)
{
    // With expiry 1 a source fires at the first step that reaches or passes its period, with
    // expiry 0 at the step that ends nearest to it. Steps of 400000 end at 400000 and 800000, so a
    // period of 500000 fires at step 2 under expiry 1 and at step 1 under expiry 0.
    const struct {
        double expiry;
        int64_t step;
        std::vector<int> fired;
    } cases[] = {
        {1, 100000, {5}},  // 500000 microseconds reached at the fifth step
        {1, 400000, {2}},
        {0, 400000, {1}},  // 100000 left of a 400000 step: nearer this step than the next
        {0, 300000, {2}},  // 200000 left of a 300000 step: nearer the next
    };
    for (const auto& c : cases) {
        const int32_t id = Create(0, 0.5, 0, 1, c.expiry);
        Call(F_TimeSourceStart, {Id(id)});
        s_fires = 0;
        EXPECT_EQ(FiringSteps(6, c.step), c.fired) << "expiry " << c.expiry << ", step " << c.step;
        // Removed so that the next case's steps drive its own source alone.
        Call(F_TimeSourceDestroy, {Id(id)});
    }
}

TEST_F(TimeSources, FrameSourcesCountActiveSteps)
{
    // A period of three frames that repeats forever, under the game source.
    const int32_t id = Create(1, 3, 1, -1);
    Call(F_TimeSourceStart, {Id(id)});
    std::vector<int> fired;
    // The lengths run from 1 to 999999 microseconds to show that only the number of steps matters:
    // firing still falls on steps 3, 6 and 9.
    const int64_t lengths[] = {1, 500000, 16000, 3, 16000, 16000, 999999, 1, 1};
    for (int step = 1; step <= 9; ++step) {
        const int before = s_fires;
        Step(lengths[step - 1]);
        if (s_fires != before) fired.push_back(step);
    }
    EXPECT_EQ(fired, (std::vector<int>{3, 6, 9}));
    // Paused steps do not count.
    Call(F_TimeSourcePause, {Id(id)});
    // Step 9 has just fired, so a full period of three is left. If these two paused steps counted,
    // the source would fire one step after the resume instead of three.
    Step(1);
    Step(1);
    Call(F_TimeSourceResume, {Id(id)});
    EXPECT_EQ(FiringSteps(3, 1), (std::vector<int>{3}));
}

TEST_F(TimeSources, AStepOverSeveralPeriodsFiresOnceAndKeepsTheRest)
{
    const int32_t id = Create(0, 0.2, 0, -1);
    Call(F_TimeSourceStart, {Id(id)});
    // Half a second covers two and a half periods of 0.2. The callback runs once, the whole
    // periods are dropped, and of the third one 0.1 has passed and 0.1 remains.
    Step(500000);
    EXPECT_EQ(s_fires, 1);
    EXPECT_NEAR(Real(F_TimeSourceGetTimeRemaining, {Id(id)}), 0.1, 1e-12);
}

TEST_F(TimeSources, TheLastRepetitionStopsAndAStartRefills)
{
    const int32_t id = Create(0, 1, 1, 2);
    Call(F_TimeSourceStart, {Id(id)});
    // Two repetitions of one frame each use up steps 1 and 2; steps 3 and 4 find the source
    // stopped.
    EXPECT_EQ(FiringSteps(4, 1000), (std::vector<int>{1, 2}));
    EXPECT_EQ(Real(F_TimeSourceGetTimeRemaining, {Id(id)}), 0);
    EXPECT_EQ(Real(F_TimeSourceGetState, {Id(id)}), TS_STATE_STOPPED);
    EXPECT_EQ(Real(F_TimeSourceGetRepsRemaining, {Id(id)}), 0);
    EXPECT_EQ(Real(F_TimeSourceGetRepsCompleted, {Id(id)}), 2);

    // Starting a source that ran out gives it back both its repetitions and its full period, so
    // the same two steps fire again.
    Call(F_TimeSourceStart, {Id(id)});
    EXPECT_EQ(Real(F_TimeSourceGetRepsRemaining, {Id(id)}), 2);
    EXPECT_EQ(Real(F_TimeSourceGetTimeRemaining, {Id(id)}), 1);
    EXPECT_EQ(FiringSteps(3, 1000), (std::vector<int>{1, 2}));
}

TEST_F(TimeSources, PausingTheGameSourceReachesEveryGameSource)
{
    const int32_t a = Create(1, 1, 1, -1);
    const int32_t b = Create(1, 1, 1, -1);
    const int32_t waiting = Create(1, 1, 1, -1);
    Call(F_TimeSourceStart, {Id(a)});
    Call(F_TimeSourceStart, {Id(b)});
    // Paused on its own, before its parent is. The resume of the game source below makes it active
    // all the same, so its own pause is not remembered.
    Call(F_TimeSourcePause, {Id(b)});

    EXPECT_EQ(Real(F_TimeSourceGetState, {Id(1)}), TS_STATE_ACTIVE);
    Call(F_TimeSourcePause, {Id(1)});
    EXPECT_EQ(Real(F_TimeSourceGetState, {Id(1)}), TS_STATE_PAUSED);
    EXPECT_EQ(Real(F_TimeSourceGetState, {Id(a)}), TS_STATE_PAUSED);
    EXPECT_EQ(FiringSteps(2, 1000), std::vector<int>{});

    Call(F_TimeSourceResume, {Id(1)});
    for (const int32_t id : {1, a, b}) EXPECT_EQ(Real(F_TimeSourceGetState, {Id(id)}), TS_STATE_ACTIVE) << id;
    // Neither the pause nor the resume of the parent touches a source that was never started.
    EXPECT_EQ(Real(F_TimeSourceGetState, {Id(waiting)}), TS_STATE_INITIAL);
    // The global source has no state at all, which reads as undefined and not as active.
    EXPECT_TRUE(IsUndefined(Call(F_TimeSourceGetState, {Id(0)})));
}

TEST_F(TimeSources, StartingAParentReactivatesStoppedChildrenWithoutRefilling)
{
    // The parent's 100 second period is far beyond the few milliseconds stepped here, so only the
    // child can fire.
    const int32_t parent = Create(0, 100, 0, -1);
    const int32_t child = Create(parent, 1, 1, 1);
    Call(F_TimeSourceStart, {Id(parent)});
    // The child was never started itself; starting the parent did it.
    EXPECT_EQ(Real(F_TimeSourceGetState, {Id(child)}), TS_STATE_ACTIVE);
    EXPECT_EQ(FiringSteps(3, 1000), std::vector<int>{1});
    EXPECT_EQ(Real(F_TimeSourceGetState, {Id(child)}), TS_STATE_STOPPED);

    Call(F_TimeSourceStart, {Id(parent)});
    EXPECT_EQ(Real(F_TimeSourceGetState, {Id(child)}), TS_STATE_ACTIVE);
    // The child is active with no repetitions left, unlike a source started directly, which is
    // refilled. It still fires once more on the next step and then stops again.
    EXPECT_EQ(Real(F_TimeSourceGetRepsRemaining, {Id(child)}), 0);
    EXPECT_EQ(FiringSteps(3, 1000), std::vector<int>{1});
    EXPECT_EQ(Real(F_TimeSourceGetState, {Id(child)}), TS_STATE_STOPPED);
}

TEST_F(TimeSources, ACallbackThatDestroysItsOwnSourceNeverFiresAgain)
{
    const int32_t id = Create(0, 1, 1, -1);
    const int32_t sibling = Create(0, 1, 1, -1);
    Call(F_TimeSourceStart, {Id(id)});
    // The source is destroyed while its own callback is running. Clearing the action comes last,
    // as that destroys this closure together with the captured id.
    s_action = [id] {
        Call(F_TimeSourceDestroy, {Id(id)});
        s_action = nullptr;
    };
    EXPECT_EQ(FiringSteps(3, 1000), std::vector<int>{1});
    EXPECT_EQ(Real(F_TimeSourceExists, {Id(id)}), 0);
    // The sibling is still there, so the removal during the walk took out only the source that
    // fired.
    EXPECT_EQ(TimeSource_GetBuiltInRoot(0)->m_children.size(), 1u);

    // A callback may also destroy a source the walk has yet to reach.
    const int32_t third = Create(0, 1, 1, -1);
    Call(F_TimeSourceStart, {Id(sibling)});
    Call(F_TimeSourceStart, {Id(third)});
    // The sibling was made earlier and fires first, and its callback removes the third source
    // before its turn comes.
    s_action = [third] { Call(F_TimeSourceDestroy, {Id(third)}); };
    Step(1000);
    // One firing from the first half of the test and one from the sibling; a 3 would mean that the
    // destroyed source was still called.
    EXPECT_EQ(s_fires, 2);
    EXPECT_EQ(Real(F_TimeSourceExists, {Id(third)}), 0);
}

TEST_F(TimeSources, RejectedConfigurationsChangeNothing)
{
    const int32_t id = Create(0, 2, 0, 3);
    // A row has one bad value beside a new period of 5. The period must stay 2 and the repetitions
    // 3, so the configuration has to be judged as a whole before a part of it is stored.
    const struct {
        double units, repetitions, expiry;
        const char* message;
    } cases[] = {
        {0, 0, 1, "Illegal time source repetition value: 0"},
        {0, -2, 1, "Illegal time source repetition value: -2"},
        {0, 1, 2, "Illegal time source expiry type: 2"},
        {2, 1, 1, "Illegal time source unit type: 2"},
    };
    for (const auto& c : cases) {
        const std::string error =
            Raised(F_TimeSourceReconfigure, {Id(id), Value(5.0), Value(c.units), kProbe,
                                             Call(F_ArrayCreate, {Value(0.0)}), Value(c.repetitions), Value(c.expiry)});
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_EQ(Real(F_TimeSourceGetPeriod, {Id(id)}), 2);
        EXPECT_EQ(Real(F_TimeSourceGetRepsRemaining, {Id(id)}), 3);
    }
    // A period of 0 seconds is not refused: it is raised to one microsecond, with a warning on the
    // console.
    Call(F_TimeSourceReconfigure, {Id(id), Value(0.0), Value(0.0), kProbe});
    EXPECT_NE(m_console.text.find("Warning: Second-based time source period was too low and will be clipped (min: "
                                  "1e-6).\n"),
              std::string::npos);
    EXPECT_EQ(Real(F_TimeSourceGetPeriod, {Id(id)}), 1e-6);
}

TEST_F(TimeSources, IdsCountOnWhicheverBuiltInMakesTheSource)
{
    // Ids 0 to 2 belong to the built-in sources, so the first made source is 3. F_CallLater draws
    // from the same counter, and the shutdown below starts it again at 3.
    EXPECT_EQ(Create(0, 1, 0), 3);
    EXPECT_EQ(RValue_RefIndex(Call(F_CallLater, {Value(1.0), Value(0.0), kProbe}).get()), 4);
    TimeSource_Shutdown();
    EXPECT_EQ(RValue_RefIndex(Call(F_CallLater, {Value(1.0), Value(0.0), kProbe}).get()), 3);
    EXPECT_EQ(Create(0, 1, 0), 4);
}

TEST_F(TimeSources, CreateNeedsFourToSevenArguments)
{
    for (const size_t count : {3u, 8u}) {
        std::vector<Value> arguments = {Id(0), Value(1.0), Value(0.0), kProbe};
        // Cuts the four valid arguments to three, or pads them to eight, so that the count is the
        // only thing wrong.
        arguments.resize(count, Value(1.0));
        EXPECT_NE(Raised(F_TimeSourceCreate, arguments).find("time_source_create: 4-7 arguments are required"),
                  std::string::npos)
            << count;
    }
    // The arguments are read in the order they stand, before the count is
    // judged: a parent of the wrong kind is the first thing reported.
    for (Routine routine : {F_TimeSourceCreate, F_TimeSourceReconfigure}) {
        EXPECT_NE(Raised(routine, {Value(), Value(), Value(0.0), kProbe}).find("argument 1 incorrect type"),
                  std::string::npos);
        EXPECT_NE(Raised(routine, {Value(), Value(1.0), Value(0.0)}).find("argument 1 incorrect type"),
                  std::string::npos);
    }
    // An unknown parent is no runtime error: the call writes to the console and returns a
    // reference with index -1, which the exists built-in accepts and answers with 0.
    const Value missing = Call(F_TimeSourceCreate, {Id(99), Value(1.0), Value(0.0), kProbe});
    EXPECT_EQ(RValue_RefIndex(missing.get()), -1);
    EXPECT_NE(m_console.text.find("Error: Index 99 does not correspond to an existing time source\n"),
              std::string::npos);
    EXPECT_EQ(Real(F_TimeSourceExists, {missing}), 0);
}

// What a call leaves out of the arguments a built-in reads is undefined, and
// meets the getter that reads it: the source first, then the period and units
// of the configuring built-ins, before their count is judged.
TEST_F(TimeSources, AnArgumentLeftOutMeetsItsGetter)
{
    // The number of given arguments decides which getter meets undefined first: with only a
    // parent, create fails on argument 2, the period.
    const struct {
        Routine routine;
        std::vector<Value> given;
        const char* error;
    } cases[] = {
        {F_TimeSourceStart, {}, "argument 1 incorrect type (undefined) expecting a time source"},
        {F_TimeSourceDestroy, {}, "argument 1 incorrect type (undefined) expecting a time source"},
        {F_TimeSourceCreate, {}, "argument 1 incorrect type (undefined) expecting a time source"},
        {F_TimeSourceCreate, {Id(0)}, "argument 2 incorrect type (undefined) expecting a Number (OVGR)"},
        {F_TimeSourceReconfigure,
         {Id(0), Value(1.0)},
         "argument 3 incorrect type (undefined) expecting a Number (OVGI32)"},
        {F_CallLater, {}, "argument 1 incorrect type (undefined) expecting a Number (OVGR)"},
        {F_CallLater, {Value(1.0), Value(0.0)}, "Time source callback must be a method or function"},
    };
    for (const auto& c : cases) {
        const std::string raised = Raised(c.routine, c.given);
        EXPECT_NE(raised.find(c.error), std::string::npos) << raised;
    }
    // The exists built-in differs from the others: with no argument it answers 0 and raises
    // nothing.
    EXPECT_EQ(Real(F_TimeSourceExists, {}), 0) << "quietly";
}

TEST_F(TimeSources, DestroyKeepsBuiltInsAndParents)
{
    // The second argument asks for the children to be destroyed too. It does not help against a
    // built-in source, which is refused in both forms.
    for (const std::vector<Value>& arguments : {std::vector<Value>{Id(1)}, std::vector<Value>{Id(1), Value(true)}}) {
        m_console.text.clear();
        Call(F_TimeSourceDestroy, arguments);
        EXPECT_EQ(m_console.text, "Error: Cannot destroy a built-in time source\n");
        EXPECT_EQ(Real(F_TimeSourceExists, {Id(1)}), 1);
    }

    const int32_t parent = Create(0, 1, 0);
    const int32_t child = Create(parent, 1, 0);
    m_console.text.clear();
    // Without that second argument a source with children is refused, and both it and the child
    // stay as they were.
    Call(F_TimeSourceDestroy, {Id(parent)});
    EXPECT_EQ(m_console.text, "Error: Cannot destroy the time source (index " + std::to_string(parent) +
                                  ") until its children have been destroyed\n");
    EXPECT_EQ(Real(F_TimeSourceExists, {Id(parent)}), 1);
    EXPECT_TRUE(Ref_IsValid(REFTYPE_TIME_SOURCE, child));
    // With true the child goes together with its parent, and the global source's list of children
    // ends up empty.
    Call(F_TimeSourceDestroy, {Id(parent), Value(true)});
    EXPECT_FALSE(Ref_IsValid(REFTYPE_TIME_SOURCE, child));
    EXPECT_EQ(Real(F_TimeSourceExists, {Id(parent)}), 0);
    EXPECT_EQ(Real(F_TimeSourceExists, {Id(child)}), 0);
    EXPECT_TRUE(TimeSource_GetBuiltInRoot(0)->m_children.empty());
}

TEST_F(TimeSources, BuiltInsRefuseWhatTheirSourceCannotDo)
{
    // The refusals differ for one and the same source: stopping source 0 is refused because it is
    // built in, pausing or starting it because it has no state.
    const struct {
        Routine routine;
        double id;
        const char* message;
    } cases[] = {
        {F_TimeSourceStop, 0, "Error: Cannot stop a built-in time source\n"},
        {F_TimeSourcePause, 0, "Error: Cannot change the state of a stateless built-in time source\n"},
        {F_TimeSourceStart, 0, "Error: Cannot change the state of a stateless built-in time source\n"},
        {F_TimeSourceReset, 1, "Error: Cannot reset a built-in time source\n"},
        {F_CallCancel, 2, "Error: Cannot destroy a built-in time source\n"},
        {F_TimeSourceStop, 42, "Error: Index 42 does not correspond to an existing time source\n"},
    };
    for (const auto& c : cases) {
        m_console.text.clear();
        Call(c.routine, {Id(c.id)});
        EXPECT_EQ(m_console.text, c.message);
    }
    const Value children = Call(F_TimeSourceGetChildren, {Id(0)});
    // Fatal on failure, since the next line reads the array through the pointer.
    ASSERT_TRUE(RValue_HoldsArrayRecord(children.get()));
    EXPECT_EQ(RefArray_Length(children.get()->arr), 0);
    // A source that does not exist has no children to list: undefined.
    m_console.text.clear();
    EXPECT_TRUE(IsUndefined(Call(F_TimeSourceGetChildren, {Id(42)})));
    EXPECT_EQ(m_console.text, "Error: Index 42 does not correspond to an existing time source\n");
    const int32_t forever = Create(0, 2, 0, -1);
    // A source that repeats forever has no number of repetitions left to give, so the answer is
    // undefined and not -1.
    EXPECT_TRUE(IsUndefined(Call(F_TimeSourceGetRepsRemaining, {Id(forever)})));
    // It was never started, so the whole period of 2 seconds is still to come.
    EXPECT_EQ(Real(F_TimeSourceGetTimeRemaining, {Id(forever)}), 2);
    EXPECT_EQ(Real(F_TimeSourceGetParent, {Id(forever)}), 0);
}

TEST_F(TimeSources, BeatConversions)
{
    // Seconds per beat are 60 / 120 = 0.5, and the same division turns 0.5 back into 120.
    EXPECT_EQ(Real(F_TimeBpmToSeconds, {Value(120.0)}), 0.5);
    EXPECT_EQ(Real(F_TimeSecondsToBpm, {Value(0.5)}), 120);
    // Zero, negative numbers and NaN all give positive infinity in both directions; a negative
    // tempo does not give a negative time.
    for (const double bad : {0.0, -5.0, std::nan("")}) {
        EXPECT_EQ(Real(F_TimeBpmToSeconds, {Value(bad)}), INFINITY) << bad;
        EXPECT_EQ(Real(F_TimeSecondsToBpm, {Value(bad)}), INFINITY) << bad;
    }
}

TEST_F(TimeSources, CallLaterRunsOnRealTimeAndCanBeCancelled)
{
    EXPECT_NE(Raised(F_CallLater, {Value(1.0), Value(0.0), Value("text")})
                  .find("Time source callback must be a method or function"),
              std::string::npos);
    EXPECT_NE(Raised(F_CallLater, {Value(1.0), Value(3.0), kProbe}).find("Illegal time source unit type: 3"),
              std::string::npos);

    const Value once = Call(F_CallLater, {Value(0.5), Value(0.0), kProbe});
    const Value cancelled = Call(F_CallLater, {Value(0.5), Value(0.0), kProbe});
    // Call-later sources are not found by the exists built-in, even though they are waiting and
    // will fire.
    EXPECT_EQ(Real(F_TimeSourceExists, {once}), 0);  // not registered
    Call(F_TimeSourcePause, {Id(1)});                // the game source does not reach them
    Call(F_CallCancel, {cancelled});
    // The steps end at 300000 and 600000 microseconds, so half a second is reached at step 2. A
    // single firing step could hide two calls, but the other source was cancelled before the first
    // step.
    EXPECT_EQ(FiringSteps(3, 300000), std::vector<int>{2});
    // Nothing was hung under the game source, which is why pausing it had no effect on the waiting
    // call.
    EXPECT_TRUE(TimeSource_GetBuiltInRoot(1)->m_children.empty());

    const int32_t made = Create(0, 1, 0);
    m_console.text.clear();
    // The reverse also holds: a source made by F_TimeSourceCreate is unknown to the cancel
    // built-in and is reported as not existing.
    Call(F_CallCancel, {Id(made)});
    EXPECT_EQ(m_console.text,
              "Error: Index " + std::to_string(made) + " does not correspond to an existing time source\n");
}

// A compiled callback is handed the source's own argument values, not copies:
// it reads its first argument after its action has run.
std::string s_seenText;
// Takes pointers to its arguments, where Probe takes a plain array. The text is read only after
// the action, so arguments replaced or freed during the call would show up in s_seenText.
RValue* CompiledProbe(CInstance*, CInstance*, RValue* result, int32_t argc, RValue** args)
{
    ++s_fires;
    if (s_action) s_action();
    s_seenText = argc > 0 ? RValue_GetStringOrEmpty(args[0]) : "(none)";
    RValue_InitUndefined(result);
    return result;
}

TEST_F(TimeSources, ACallbackThatReconfiguresItsSourceKeepsItsArgumentsUntilItReturns)
{
    auto* method = new CScriptRef(g_DefaultSlotCount, VALUE_UNSET);
    method->m_pCompiledRoutine = CompiledProbe;
    Value callback;
    RValue_InitObject(callback.get(), method);
    // The callback gets a one-element array holding "first" and runs every frame without end. The
    // expiry type is left out, as it may be.
    const Value made = Call(F_TimeSourceCreate, {Id(0), Value(1.0), Value(1.0), callback,
                                                 Call(F_ArrayCreate, {Value(1.0), Value("first")}), Value(-1.0)});
    const int32_t id = RValue_RefIndex(made.get());
    Call(F_TimeSourceStart, {Id(id)});
    s_seenText.clear();
    // The closure keeps its own Value of the callback, so it can be passed again to both changes.
    s_action = [id, callback] {
        Call(F_TimeSourceReconfigure, {Id(id), Value(1.0), Value(1.0), callback,
                                       Call(F_ArrayCreate, {Value(1.0), Value("second")}), Value(-1.0)});
        // A second change in the same call replaces only what the first one set.
        Call(F_TimeSourceReconfigure, {Id(id), Value(1.0), Value(1.0), callback,
                                       Call(F_ArrayCreate, {Value(1.0), Value("third")}), Value(-1.0)});
    };
    Step(1000);
    // Cleared so that the second firing only reads its argument and does not configure the source
    // again.
    s_action = nullptr;
    EXPECT_EQ(s_fires, 1);
    // The source was already set to "third" when the callback read its argument, yet the running
    // call still sees the value it was started with.
    EXPECT_EQ(s_seenText, "first");
    // The new configuration holds from the next call on.
    Call(F_TimeSourceStart, {Id(id)});
    Step(1000);
    EXPECT_EQ(s_fires, 2);
    // Of the two changes made during the first call the later one counts; "second" is never passed
    // to the callback.
    EXPECT_EQ(s_seenText, "third");
}

}  // namespace time_source_test
