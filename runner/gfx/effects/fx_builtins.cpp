// The fx_* built-ins. Each sets its result to the real -1 first (except
// fx_get_single_layer, 0), then checks its argument count and that its
// first argument is an effect value, raising a runtime error otherwise.
#include "runner/gfx/effects/fx_builtins.h"

#include "runner/core/array/array_access.h"
#include "runner/core/array/array_thing.h"
#include "runner/core/error/error.h"
#include "runner/core/object/object_base.h"
#include "runner/core/value/conversions.h"
#include "runner/core/object/struct_building.h"
#include "runner/gfx/effects/fx_effects.h"
#include "runner/gfx/effects/fx_info.h"
#include "runner/gfx/effects/fx_objects.h"
#include "runner/script/argument_getters.h"
#include "runner/script/builtin_table.h"

namespace {

// The effect value of the first argument, once the count is right; null after
// the error with the built-in's own text otherwise.
const RValue* FxArgs_Effect(int32_t argc, const RValue* args, int32_t wanted, const char* notEffect)
{
    // The count comes first because args[0] may not exist when the script passed no arguments.
    if (!FxArgs_Count(argc, wanted)) return nullptr;
    if (!FX_IsEffect(&args[0])) {
        // The text goes through "%s", so a percent sign in a message would not be read as a
        // format.
        Error_Show("%s", notEffect);
        return nullptr;
    }
    return &args[0];
}

// The single-layer getter and setter both take the member name from here, which keeps them reading
// and writing the same member.
const char* FxArgs_SingleLayerKey() { return "qwAffectsSingleLayerOnly"; }

}  // namespace

bool FxArgs_Count(int32_t argc, int32_t wanted)
{
    if (argc == wanted) return true;
    // The name comes from the built-in now running, so one text serves all callers, provided
    // g_pCurrentBuiltin is set for the call.
    Error_Show("%s() - wrong number of arguments", Builtin_CurrentName(g_pCurrentBuiltin));
    return false;
}

// Gives the definitions below one signature. The two instance parameters stay unnamed because no
// body uses them; result, argc and args are the names the bodies rely on.
#define FX_BUILTIN(name) void name(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)

FX_BUILTIN(F_FxCreate)
{
    RValue_AssignReal(&result, -1.0);
    if (!FxArgs_Count(argc, 1)) return;
    // The effect is made in a local, so a failed FX_Create leaves the -1 in result. On success
    // result is released and then overwritten, and made is not released here, because what it
    // holds passes on to result.
    RValue made;
    if (!FX_Create(Arg_GetString(args, 0), &made)) return;
    RValue_Release(&result);
    result = made;
}

FX_BUILTIN(F_FxGetName)
{
    RValue_AssignReal(&result, -1.0);
    const RValue* effect = FxArgs_Effect(argc, args, 1, "fx_get_name() - parameter should be an FX object");
    if (effect == nullptr) return;
    // The cast relies on FxArgs_Effect having accepted the value. An instance with no info record
    // answers an empty string, not -1.
    const auto* instance = static_cast<const EffectInstance*>(effect->obj);
    RValue_Release(&result);
    RValue_InitString(&result, instance->m_pInfo != nullptr ? instance->m_pInfo->name.c_str() : "");
}

FX_BUILTIN(F_FxGetParameterNames)
{
    RValue_AssignReal(&result, -1.0);
    const RValue* effect =
        FxArgs_Effect(argc, args, 1, "fx_get_parameter_names() - parameter should be an FX object");
    if (effect == nullptr) return;
    // Past the checks, the placeholder is released and FX_GetParameterNames writes the answer
    // straight into result.
    RValue_Release(&result);
    FX_GetParameterNames(effect, &result);
}

// A copy of the value; -1 for a name that is not a parameter, even when the
// host has a member of that name.
FX_BUILTIN(F_FxGetParameter)
{
    RValue_AssignReal(&result, -1.0);
    const RValue* effect =
        FxArgs_Effect(argc, args, 2, "fx_get_parameter() - first parameter should be an FX object");
    if (effect == nullptr) return;
    RValue value;
    // Reads into a local for the same reason as F_FxCreate: result must keep its -1 when the name
    // is refused.
    if (!FX_GetParameter(effect, Arg_GetString(args, 1), &value)) return;
    RValue_Release(&result);
    result = value;
}

FX_BUILTIN(F_FxGetParameters)
{
    RValue_AssignReal(&result, -1.0);
    const RValue* effect = FxArgs_Effect(argc, args, 1, "fx_get_parameters() - parameter should be an FX object");
    if (effect == nullptr) return;
    RValue_Release(&result);
    FX_GetParameters(effect, &result);
}

FX_BUILTIN(F_FxGetSingleLayer)
{
    RValue_AssignReal(&result, 0.0);
    const RValue* effect = FxArgs_Effect(argc, args, 1, "fx_get_single_layer() - parameter should be an FX object");
    if (effect == nullptr) return;
    const RValue* flag = FX_GetMember(effect, FxArgs_SingleLayerKey());
    // A missing member counts as false. The flag goes through RValue_ToBool, so the answer is a
    // real 1 or 0 whatever kind the member holds; F_FxSetSingleLayer stores an int32.
    RValue_AssignReal(&result, flag != nullptr && RValue_ToBool(flag) ? 1.0 : 0.0);
}

// Three arguments: the third is the value; more: the values from the third on
// form a new array.
FX_BUILTIN(F_FxSetParameter)
{
    // Nothing below writes result again, so a successful set also answers -1. The other two
    // setters do the same.
    RValue_AssignReal(&result, -1.0);
    // FxArgs_Effect demands an exact count, while this built-in takes three or more, so both
    // checks are written out here. FxArgs_Count is called just for its error: a count below 3
    // cannot equal 3, so it always reports.
    if (argc < 3) {
        FxArgs_Count(argc, 3);
        return;
    }
    if (!FX_IsEffect(&args[0])) {
        Error_Show("fx_set_parameter() - first parameter should be an FX object");
        return;
    }
    const char* name = Arg_GetString(args, 1);
    if (argc == 3) {
        FX_SetParameter(&args[0], name, &args[2]);
        return;
    }
    RValue values;
    values.arr = Array_Create();
    values.arr->m_ownerTag = g_CurrentArrayOwner;
    values.flags = 0;
    values.kind = VALUE_ARRAY;
    // The last index needed is argc - 3, since arguments 2 to argc - 1 become items 0 onwards.
    // Five arguments give index 2 and three items. Growing must come first, because the loop
    // writes into m_pItems directly.
    Array_GrowToInclude(values.arr, argc - 3);
    for (int32_t i = 2; i < argc; ++i) RValue_Assign(&values.arr->m_pItems[i - 2], &args[i]);
    FX_SetParameter(&args[0], name, &values);
    // The array was created for this call, so the local's hold on it ends here, once
    // FX_SetParameter has had it.
    RValue_Release(&values);
}

FX_BUILTIN(F_FxSetParameters)
{
    RValue_AssignReal(&result, -1.0);
    const RValue* effect =
        FxArgs_Effect(argc, args, 2, "fx_set_parameters() - first parameter should be an FX object");
    if (effect == nullptr) return;
    // Both tests are needed: the kind shows that obj is the member in use, and the pointer itself
    // may still be null.
    if (RValue_Kind(&args[1]) != VALUE_OBJECT || args[1].obj == nullptr) {
        Error_Show("fx_set_parameters() - second parameter should be a parameter struct");
        return;
    }
    FX_SetParameters(effect, args[1].obj);
}

FX_BUILTIN(F_FxSetSingleLayer)
{
    RValue_AssignReal(&result, -1.0);
    const RValue* effect =
        FxArgs_Effect(argc, args, 2, "fx_set_single_layer() - first parameter should be an FX object");
    if (effect == nullptr) return;
    OVObjectBase* host = FX_GetHostObject(effect);
    // An effect without a host object is left alone, with no error raised and -1 as the answer.
    if (host == nullptr) return;
    RValue flag{};
    // Stores exactly 1 or 0, whatever value the script passed as true. The write below goes to the
    // host object directly and not through FX_SetParameter.
    flag.v32 = Arg_GetBool(args, 1) ? 1 : 0;
    flag.kind = VALUE_INT32;
    OVObjectBase_SetMemberValue(host, FxArgs_SingleLayerKey(), &flag, 0);
}

#undef FX_BUILTIN
