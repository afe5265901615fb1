// The planners as game code calls them, for the calling instance.
#include "runner/instance/motion/motion_planning_builtins.h"

#include "runner/core/error/error.h"
#include "runner/core/value/value.h"
#include "runner/instance/instance.h"
#include "runner/instance/motion/motion_planning.h"
#include "runner/paths/path.h"
#include "runner/script/argument_getters.h"

namespace {

// The same -3 the planners take as a target for all instances; with it, checkall decides whether
// non-solid ones are avoided too.
constexpr int32_t kBuiltinTargetAll = -3;

// The answer reaches game code as a real, 1 for a reached goal and 0 otherwise, not as a bool.
void Answer(RValue& result, bool reached) { RValue_AssignReal(&result, reached ? 1.0 : 0.0); }

// The calling instance, or null after a report.
CInstance* Planner(CInstance* self, const char* name)
{
    if (Instance_IsInstance(self)) return self;
    Error_Show("%s :: function cannot be called from outside the scope of an instance", name);
    return nullptr;
}

// The path argument's path, or null after a report.
CPath* PlannedPath(const RValue* args)
{
    const int32_t index = Arg_GetInt32(args, 0);
    if (Path_Exists(index)) return Path_Get(index);
    Error_Show("Trying to assign to a non-existing path.");
    return nullptr;
}

// Shared body of the four step built-ins. Arguments 0 to 2 are the goal and the step size;
// argument 3 changes meaning with the form: the target in the object forms, the checkall flag in
// the plain ones. For example, arguments 100, 50, 4, false to a plain form give target -3 with
// checkall false, so only solid instances are avoided.
void Step(RValue& result, CInstance* self, const RValue* args, bool object, bool potential, const char* name)
{
    const float xgoal = Arg_GetFloat(args, 0), ygoal = Arg_GetFloat(args, 1), stepsize = Arg_GetFloat(args, 2);
    const int32_t target = object ? Arg_GetInt32(args, 3) : kBuiltinTargetAll;
    // The short circuit matters: in the object forms argument 3 was already read as the target and
    // must not be read again as a bool.
    const bool checkall = object || Arg_GetBool(args, 3);
    CInstance* instance = Planner(self, name);
    // Planner has already reported, so nothing more is shown and result stays as the caller set it
    // up.
    if (instance == nullptr) return;
    Answer(result, potential ? MotionGrid_PotentialStep(instance, xgoal, ygoal, stepsize, target, checkall)
                             : MotionGrid_LinearStep(instance, xgoal, ygoal, stepsize, target, checkall));
}

}  // namespace

void F_MpLinearStep(RValue& result, CInstance* self, CInstance*, int32_t, RValue* args)
{
    Step(result, self, args, false, false, "mp_linear_step");
}

void F_MpLinearStepObject(RValue& result, CInstance* self, CInstance*, int32_t, RValue* args)
{
    Step(result, self, args, true, false, "mp_linear_step_object");
}

void F_MpPotentialStep(RValue& result, CInstance* self, CInstance*, int32_t, RValue* args)
{
    Step(result, self, args, false, true, "mp_potential_step");
}

void F_MpPotentialStepObject(RValue& result, CInstance* self, CInstance*, int32_t, RValue* args)
{
    Step(result, self, args, true, true, "mp_potential_step_object");
}

namespace {

// The same split as Step, with every argument moved up by one because argument 0 is the path. The
// target or the checkall flag is therefore argument 4.
void LinearPath(RValue& result, CInstance* self, const RValue* args, bool object, const char* name)
{
    const float xgoal = Arg_GetFloat(args, 1), ygoal = Arg_GetFloat(args, 2), stepsize = Arg_GetFloat(args, 3);
    const int32_t target = object ? Arg_GetInt32(args, 4) : kBuiltinTargetAll;
    const bool checkall = object || Arg_GetBool(args, 4);
    CPath* path = PlannedPath(args);
    // The path is checked first, and Planner runs only when it exists, so a call that is wrong in
    // both ways gives one report, not two.
    CInstance* instance = path != nullptr ? Planner(self, name) : nullptr;
    if (instance == nullptr) return;
    Answer(result, MotionGrid_LinearPath(instance, path, xgoal, ygoal, stepsize, target, checkall));
}

// Differs from LinearPath by the extra factor in argument 4, which pushes the target or the
// checkall flag to argument 5. Changing the order here changes the argument list game code has to
// pass.
void PotentialPath(RValue& result, CInstance* self, const RValue* args, bool object, const char* name)
{
    const float xgoal = Arg_GetFloat(args, 1), ygoal = Arg_GetFloat(args, 2), stepsize = Arg_GetFloat(args, 3);
    const float factor = Arg_GetFloat(args, 4);
    const int32_t target = object ? Arg_GetInt32(args, 5) : kBuiltinTargetAll;
    const bool checkall = object || Arg_GetBool(args, 5);
    CPath* path = PlannedPath(args);
    CInstance* instance = path != nullptr ? Planner(self, name) : nullptr;
    if (instance == nullptr) return;
    Answer(result, MotionGrid_PotentialPath(instance, path, xgoal, ygoal, stepsize, factor, target, checkall));
}

}  // namespace

void F_MpLinearPath(RValue& result, CInstance* self, CInstance*, int32_t, RValue* args)
{
    LinearPath(result, self, args, false, "mp_linear_path");
}

void F_MpLinearPathObject(RValue& result, CInstance* self, CInstance*, int32_t, RValue* args)
{
    LinearPath(result, self, args, true, "mp_linear_path_object");
}

void F_MpPotentialPath(RValue& result, CInstance* self, CInstance*, int32_t, RValue* args)
{
    PotentialPath(result, self, args, false, "mp_potential_path");
}

void F_MpPotentialPathObject(RValue& result, CInstance* self, CInstance*, int32_t, RValue* args)
{
    PotentialPath(result, self, args, true, "mp_potential_path_object");
}

// Needs no calling instance: the settings are one set for the whole run, so a change affects later
// potential steps of every instance.
void F_MpPotentialSettings(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    MotionGrid_PotentialSettings(Arg_GetFloat(args, 0), Arg_GetFloat(args, 1), Arg_GetFloat(args, 2),
                                 Arg_GetBool(args, 3));
}

// Arguments are the grid, the target and the precise flag. Nothing is planned for the caller, so
// self is handed on without the check Planner makes, and no result is written.
void F_MpGridAddInstances(RValue&, CInstance* self, CInstance* other, int32_t, RValue* args)
{
    MotionGrid_AddInstances(Arg_GetInt32(args, 0), self, other, Arg_GetInt32(args, 1), Arg_GetBool(args, 2));
}
