/*
 * Lets scripts create, control and query time sources, and schedule or cancel delayed calls. A
 * built-in reads the source's id from its first argument, looks the source up, tests whether its
 * type permits the operation, and then hands over to the time source routines or to the source
 * itself. Refusals go to the debug console and leave the result undefined. The type test must come
 * before the cast to a derived class, because the cast itself checks nothing. Create and
 * reconfigure share one argument reader, and so accept the same settings.
 */
#include "runner/clock/time_source_builtins.h"

#include <cmath>
#include <limits>

#include "runner/clock/time_source_tree.h"
#include "runner/clock/time_sources.h"
#include "runner/core/array/array_access.h"
#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/core/routine_arguments.h"
#include "runner/core/value/value.h"
#include "runner/lang/array_builtins_internal.h"
#include "runner/script/argument_getters.h"

namespace time_source_builtins {

// Without a console the text is dropped. It is passed as an argument, not as the format, so a
// percent sign in it prints as it stands.
void Print(const char* text)
{
    if (g_DebugConsole != nullptr) g_DebugConsole->Output("%s", text);
}

int32_t SourceId(RValue* args, int32_t argc, bool quiet = false)
{
    // A source the call leaves out reads as undefined, and meets the getter.
    RValue missing;
    // Stands in for the argument array when the call passed nothing, so that index 0 is never read
    // from an empty one.
    RValue_InitUndefined(&missing);
    return Arg_GetRefValidated(argc >= 1 ? args : &missing, 0, REFTYPE_TIME_SOURCE, nullptr, true, quiet);
}

// The registered source of that id; the lookup message when none.
CTimeSource* LookupId(int32_t id)
{
    CTimeSource* source = TimeSource_Get(id);
    if (source == nullptr) TimeSource_ReportMissing(id);
    return source;
}

CTimeSource* Lookup(RValue* args, int32_t argc) { return LookupId(SourceId(args, argc)); }

// Relies on the numeric order of the type constants: a type added at or above TS_TYPE_CONFIGURABLE
// is cast to CConfigurableTimeSource by Query and reconfigure, so it must derive from that class.
bool Configurable(const CTimeSource* source) { return source->m_type >= TS_TYPE_CONFIGURABLE; }
// Names its two types exactly, so a new type is refused until it is added here. Passing this test
// is what permits the cast to CStatefulTimeSource.
bool StateChangeable(const CTimeSource* source)
{
    return source->m_type == TS_TYPE_STATEFUL || source->m_type == TS_TYPE_CONFIGURABLE;
}

// The source of that id when it passes `allowed`; otherwise nothing, after
// the lookup message or the line `refused`.
CTimeSource* PermittedId(int32_t id, bool (*allowed)(const CTimeSource*), const char* refused)
{
    // LookupId has already reported a missing source, so `refused` is printed only for one that
    // exists but has the wrong type.
    CTimeSource* source = LookupId(id);
    if (source == nullptr) return nullptr;
    if (!allowed(source)) {
        Print(refused);
        return nullptr;
    }
    return source;
}

CTimeSource* Permitted(RValue* args, int32_t argc, bool (*allowed)(const CTimeSource*), const char* refused)
{
    return PermittedId(SourceId(args, argc), allowed, refused);
}

constexpr const char* kStateless = "Error: Cannot change the state of a stateless built-in time source\n";

// A query's answer; -1 stands for "not applicable" and gives undefined.
void Answer(RValue& result, double value)
{
    // A reader whose true value happens to be -1 also answers undefined, so -1 cannot be used as
    // an ordinary result.
    if (value == -1.0)
        RValue_InitUndefined(&result);
    else
        RValue_InitReal(&result, value);
}

// Reads the arguments of create and reconfigure in the order they stand:
// the source, the period and the units are read (and a wrong kind
// reported) before the count is judged. False after the count error.
bool ReadSettings(const char* name, int32_t argc, RValue* given, int32_t* sourceId, TimeSourceSettings* settings)
{
    // Those three are read whether the call passed them or not.
    const RoutineArguments read(given, argc, 3);
    RValue* const args = read.Values();
    *sourceId = SourceId(args, 3);
    // The period and units are stored even when the count is then refused. The callback and the
    // later settings are not, so a caller must drop the settings after a false return.
    settings->period = Arg_GetReal(args, 1);
    settings->units = Arg_GetInt32(args, 2);
    if (argc < 4 || argc > 7) {
        Error_Show("%s: 4-7 arguments are required", name);
        return false;
    }
    // The settings point at the argument values instead of copying them, so they are meant for use
    // within the same call.
    settings->callback = &args[3];
    // Later arguments fall back one by one: with five passed, the argument list is taken from the
    // call, the repetitions are 1 and the expiry is TS_EXPIRY_AFTER.
    settings->arguments = argc >= 5 ? &args[4] : nullptr;
    settings->repetitions = argc >= 6 ? Arg_GetInt64(args, 5) : 1;
    settings->expiry = argc >= 7 ? Arg_GetInt32(args, 6) : static_cast<int32_t>(TS_EXPIRY_AFTER);
    return true;
}

// Shared by the getters that need a configurable source. The result starts as undefined and stays
// so for a missing source, which is reported, and for one of another type, which is passed over
// without a message.
template <typename Read>
void Query(RValue& result, int32_t argc, RValue* args, const Read& read)
{
    RValue_InitUndefined(&result);
    CTimeSource* source = Lookup(args, argc);
    if (source == nullptr || !Configurable(source)) return;
    Answer(result, read(*static_cast<CConfigurableTimeSource*>(source)));
}

}  // namespace time_source_builtins

using namespace time_source_builtins;

void F_TimeSourceCreate(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    TimeSourceSettings settings;
    int32_t parentId = -1;
    // A wrong argument count gives the plain number -1 instead of a reference, and no source is
    // created.
    if (!ReadSettings("time_source_create", argc, args, &parentId, &settings)) {
        RValue_InitReal(&result, -1.0);
        return;
    }
    const int32_t id = TimeSource_Create(parentId, settings);
    RValue_InitRefTyped(&result, REFTYPE_TIME_SOURCE, id);
}

void F_TimeSourceDestroy(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_InitUndefined(&result);
    // Read before the source is looked up, and false when left out.
    const bool wholeTree = argc >= 2 && Arg_GetBool(args, 1);
    CTimeSource* source = Permitted(args, argc, Configurable, "Error: Cannot destroy a built-in time source\n");
    if (source == nullptr) return;
    // Children must be destroyed first unless the script asks for the whole tree. The message
    // needs the id filled in, so it goes to the console directly and not through Print.
    if (!wholeTree && !source->m_children.empty()) {
        if (g_DebugConsole != nullptr)
            g_DebugConsole->Output(
                "Error: Cannot destroy the time source (index %d) until its children have been destroyed\n",
                static_cast<int32_t>(source->m_id));
        return;
    }
    TimeSource_Destroy(source, wholeTree);
}

void F_TimeSourceStart(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_InitUndefined(&result);
    CTimeSource* source = Permitted(args, argc, StateChangeable, kStateless);
    if (source == nullptr) return;
    static_cast<CStatefulTimeSource*>(source)->Start();
}

// Stopping and resetting use the Configurable test, while starting, pausing and resuming use
// StateChangeable; a change to one test does not carry over to the other group.
void F_TimeSourceStop(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_InitUndefined(&result);
    CTimeSource* source = Permitted(args, argc, Configurable, "Error: Cannot stop a built-in time source\n");
    if (source == nullptr) return;
    TimeSource_Stop(source);
}

void F_TimeSourcePause(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_InitUndefined(&result);
    CTimeSource* source = Permitted(args, argc, StateChangeable, kStateless);
    if (source == nullptr) return;
    TimeSource_Pause(source);
}

void F_TimeSourceResume(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_InitUndefined(&result);
    CTimeSource* source = Permitted(args, argc, StateChangeable, kStateless);
    if (source == nullptr) return;
    TimeSource_Resume(source);
}

void F_TimeSourceReset(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_InitUndefined(&result);
    CTimeSource* source = Permitted(args, argc, Configurable, "Error: Cannot reset a built-in time source\n");
    if (source == nullptr) return;
    TimeSource_Reset(source);
}

void F_TimeSourceReconfigure(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_InitUndefined(&result);
    TimeSourceSettings settings;
    int32_t id = -1;
    if (!ReadSettings("time_source_reconfigure", argc, args, &id, &settings)) return;
    // The id was already read with the settings, so this uses PermittedId; Permitted would read
    // the argument again and could report a wrong kind twice. The lookup comes after the count
    // check, so a call with a bad count never reaches it.
    CTimeSource* source = PermittedId(id, Configurable, "Error: Cannot reset a built-in time source\n");
    if (source == nullptr) return;
    static_cast<CConfigurableTimeSource*>(source)->Configure(settings);
}

void F_TimeSourceGetPeriod(RValue& r, CInstance*, CInstance*, int32_t c, RValue* a)
{
    Query(r, c, a, [](const CConfigurableTimeSource& s) { return s.PeriodInUnits(); });
}
void F_TimeSourceGetRepsCompleted(RValue& r, CInstance*, CInstance*, int32_t c, RValue* a)
{
    Query(r, c, a, [](const CConfigurableTimeSource& s) { return static_cast<double>(s.m_repetitionsCompleted); });
}
void F_TimeSourceGetRepsRemaining(RValue& r, CInstance*, CInstance*, int32_t c, RValue* a)
{
    // A remaining count of -1 comes out as undefined through Answer.
    Query(r, c, a, [](const CConfigurableTimeSource& s) { return static_cast<double>(s.m_repetitionsRemaining); });
}
void F_TimeSourceGetUnits(RValue& r, CInstance*, CInstance*, int32_t c, RValue* a)
{
    Query(r, c, a, [](const CConfigurableTimeSource& s) { return static_cast<double>(s.m_units); });
}
void F_TimeSourceGetTimeRemaining(RValue& r, CInstance*, CInstance*, int32_t c, RValue* a)
{
    Query(r, c, a, [](const CConfigurableTimeSource& s) { return s.TimeRemainingInUnits(); });
}
void F_TimeSourceGetParent(RValue& r, CInstance*, CInstance*, int32_t c, RValue* a)
{
    // The id is read through the parent pointer, so a configurable source must have its parent set
    // before a script can query it.
    Query(r, c, a, [](const CConfigurableTimeSource& s) { return static_cast<double>(s.m_parent->m_id); });
}

// Does not go through Query, because a stateful source has a state to report without being
// configurable.
void F_TimeSourceGetState(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_InitUndefined(&result);
    CTimeSource* source = Lookup(args, argc);
    if (source == nullptr || !StateChangeable(source)) return;
    Answer(result, static_cast<CStatefulTimeSource*>(source)->m_state);
}

// Open to sources of any type, with no type test after the lookup.
void F_TimeSourceGetChildren(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_InitUndefined(&result);
    CTimeSource* source = Lookup(args, argc);
    if (source == nullptr) return;
    const auto count = static_cast<int32_t>(source->m_children.size());
    // Builds the arguments for the array built-in: the length and the 0 that fills it. The loop
    // then overwrites each element, keeping the order of m_children. The ids are stored as plain
    // numbers, not as the typed references that create returns.
    RValue create[2];
    RValue_InitReal(&create[0], count);
    RValue_InitReal(&create[1], 0.0);
    F_ArrayCreate(result, nullptr, nullptr, 2, create);
    for (int32_t i = 0; i < count; ++i)
        RValue_InitReal(RefArray_Element(result.arr, i), static_cast<double>(source->m_children[i]->m_id));
}

// Asks the registry directly, because Lookup would report a missing source and here that is an
// ordinary answer. It also passes true for `quiet` when reading the id.
void F_TimeSourceExists(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_InitBool(&result, TimeSource_Exists(SourceId(args, argc, true)));
}

// Half a second gives 120 beats per minute. Zero, a negative number, NaN or no argument gives
// infinity, so the division never sees them.
void F_TimeSecondsToBpm(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const double seconds = argc > 0 ? Arg_GetReal(args, 0) : 0.0;
    RValue_InitReal(&result, seconds > 0.0 ? 60.0 / seconds : std::numeric_limits<double>::infinity());
}

// The same formula serves the way back: 120 beats per minute gives 0.5 seconds.
void F_TimeBpmToSeconds(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const double bpm = argc > 0 ? Arg_GetReal(args, 0) : 0.0;
    RValue_InitReal(&result, bpm > 0.0 ? 60.0 / bpm : std::numeric_limits<double>::infinity());
}

void F_CallLater(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* given)
{
    // The period, the units and the callback are read whether the call
    // passed them or not.
    const RoutineArguments read(given, argc, 3);
    RValue* const args = read.Values();
    const double period = Arg_GetReal(args, 0);
    const int32_t units = Arg_GetInt32(args, 1);
    const RValue* callback = &args[2];
    // The fourth argument is optional and lies beyond the three that are read regardless, so the
    // count is tested before it is touched.
    const bool repeat = argc > 3 && Arg_GetBool(args, 3);
    const int32_t id = TimeSource_CreateCall(period, units, callback, repeat);
    // A negative id means no call was scheduled. It is returned as the number -1, so a script does
    // not receive a reference to nothing.
    if (id < 0)
        RValue_InitReal(&result, -1.0);
    else
        RValue_InitRefTyped(&result, REFTYPE_TIME_SOURCE, id);
}

// The id goes straight to the cancel routine with no lookup or type test here, and the result is
// undefined whether or not a call was cancelled.
void F_CallCancel(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_InitUndefined(&result);
    TimeSource_CancelCall(SourceId(args, argc));
}
