/*
 * Handles script calls on time lines by turning the first argument into a table index and passing
 * the work to the time line table or to the CTimeLine found. Calls that change or measure a time
 * line use a lookup that reports an index outside the table, and then test for null because a slot
 * in range can be empty. The existence and name queries read the index quietly, so asking about a
 * bad one raises no range error.
 */
#include "runner/instance/events/timeline_builtins.h"

#include "runner/core/error/error.h"
#include "runner/core/value/value.h"
#include "runner/instance/events/timeline.h"
#include "runner/lang/type_builtins.h"
#include "runner/script/argument_getters.h"

namespace {

// The timeline the argument names, with the invalid-reference error for an
// index outside the table; null for that and for an empty slot.
CTimeLine* ArgTimeline(const RValue* args, int32_t index)
{
    return TimeLine_Get(Arg_GetRefInRange(args, index, REFTYPE_TIMELINE, TimeLine_Count()));
}

// The index without a range error.
int32_t QuietIndex(const RValue* args, int32_t index)
{
    return static_cast<int32_t>(Arg_GetRef(args, index, REFTYPE_TIMELINE, true));
}

}  // namespace

void F_TimelineAdd(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue_InitRefTyped(&result, REFTYPE_TIMELINE, TimeLine_Add());
}

void F_TimelineDelete(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    // The failure result is set first, so both early returns below report 0 and only a finished
    // deletion replaces it with 1.
    RValue_InitReal(&result, 0.0);
    const int32_t index = Arg_GetRefInRange(args, 0, REFTYPE_TIMELINE, TimeLine_Count());
    // The getter has already raised the error for such an index, so this leaves without a second
    // message.
    if (index < 0 || index >= TimeLine_Count()) return;
    if (!TimeLine_Exists(index)) {
        Error_Show("Trying to delete non-existing timeline.");
        return;
    }
    // Later time lines are renumbered: after deleting index 2 of 0 to 4, the former 3 answers to
    // 2, so indices a script kept may name another time line.
    TimeLine_Delete(index);
    RValue_InitReal(&result, 1.0);
}

void F_TimelineExists(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_InitBool(&result, TimeLine_Exists(QuietIndex(args, 0)));
}

void F_TimelineGetName(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const char* name = TimeLine_GetName(QuietIndex(args, 0));
    // A nameless time line gives null, which becomes an empty string here.
    RValue_InitString(&result, name != nullptr ? name : "");
}

void F_TimelineClear(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (CTimeLine* timeline = ArgTimeline(args, 0)) timeline->Clear();
}

void F_TimelineSize(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const CTimeLine* timeline = ArgTimeline(args, 0);
    // -1 means no time line, which keeps it apart from the 0 of one without moments.
    RValue_InitReal(&result, timeline != nullptr ? timeline->GetMomentCount() : -1.0);
}

void F_TimelineMaxMoment(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const CTimeLine* timeline = ArgTimeline(args, 0);
    double step = -1.0;
    // Takes the last entry without a search, so the answer rests on the list being in step order:
    // steps 10, 30, 60 give 60.
    if (timeline != nullptr) step = timeline->GetMomentTime(timeline->GetMomentCount() - 1);
    RValue_InitReal(&result, step);
}

void F_TimelineMomentAddScript(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    CTimeLine* timeline = ArgTimeline(args, 0);
    if (timeline == nullptr) return;
    const int32_t step = Arg_GetInt32(args, 1);
    // The kind is tested first because obj may be read only from an object value.
    const bool isMethod = RValue_Kind(&args[2]) == VALUE_OBJECT && Object_IsMethod(args[2].obj);
    const int32_t script = isMethod ? Method_GetIndex(&args[2]) : Arg_GetInt32(args, 2);
    // AddScript does nothing when the step already has a moment, so that case has to go through
    // SetScript.
    if (timeline->FindMoment(step) < 0)
        timeline->AddScript(step, script);
    else
        timeline->SetScript(step, script);
}

void F_TimelineMomentClear(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (CTimeLine* timeline = ArgTimeline(args, 0)) timeline->RemoveMoment(Arg_GetInt32(args, 1));
}
