/*
 * Script functions that create, find, read, evaluate and destroy animation curves. Those that can
 * fail write a default into the result before checking anything, so an early return still hands
 * the script a defined value: -1 for the curve lookups, 0 for evaluation. A curve argument may be
 * an object or a number; numbers are resolved through g_AnimCurveTable, which the create and
 * destroy functions also change. Channels and points made here start unattached, and reach a curve
 * when a script assigns them to its "channels" or a channel's "points" property.
 */
#include "runner/sequence/animcurve_builtins.h"

#include <cstring>

#include "runner/core/error/error.h"
#include "runner/core/value/value.h"
#include "runner/script/argument_getters.h"
#include "runner/sequence/animcurve.h"
#include "runner/sequence/animcurve_properties.h"

CAnimCurve* Arg_GetAnimCurve(const RValue* args, int32_t index)
{
    // An object is accepted by its class alone, without a look in the table. AnimCurve_FromValue
    // gives null for a null object or one of another class, so callers must test the result on
    // this path as well.
    if (RValue_Kind(&args[index]) == VALUE_OBJECT) return AnimCurve_FromValue(&args[index]);
    const int32_t curve = Arg_GetRefInRange(args, index, REFTYPE_ANIMCURVE, g_AnimCurveTable.length);
    return AnimCurve_Get(&g_AnimCurveTable, curve);
}

void F_AnimcurveCreate(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue_InitReal(&result, -1.0);
    CAnimCurve* curve = AnimCurve_Create(&g_AnimCurveTable);
    if (curve == nullptr) {
        Error_Show("animcurve_create() - could not create new curve");
        return;
    }
    RValue_InitObject(&result, curve);
}

void F_AnimcurveDestroy(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_InitReal(&result, -1.0);
    if (argc != 1) {
        Error_Show("animcurve_destroy() - requires a curve ID or object");
        return;
    }
    // From here on the result stays -1, also after a successful removal, so a script cannot tell
    // success from failure by the returned value.
    CAnimCurve* curve = Arg_GetAnimCurve(args, 0);
    if (curve == nullptr) {
        Error_Show("animcurve_destroy() - specified curve not valid");
        return;
    }
    // ACRV_Load sets this flag on the curves it keeps, so curves that came with the game data
    // cannot be destroyed by a script.
    if (curve->m_fromGameData != 0) {
        Error_Show("animcurve_destroy() - can't delete a curve created in the IDE");
        return;
    }
    AnimCurve_Remove(&g_AnimCurveTable, curve);
}

void F_AnimcurveExists(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_InitReal(&result, -1.0);
    if (argc != 1) {
        Error_Show("animcurve_exists() - requires an animcurve ID or struct");
        return;
    }
    // Three answers are possible: 1 for a curve that exists, 0 for one that does not, and -1 for a
    // wrong argument count. An object that is not a curve reaches the table search as null.
    bool exists;
    if (RValue_Kind(&args[0]) == VALUE_OBJECT)
        exists = AnimCurveTable_Contains(AnimCurve_FromValue(&args[0]));
    else
        exists = AnimCurve_Exists(static_cast<int32_t>(Arg_GetRef(args, 0, REFTYPE_ANIMCURVE, true)));
    RValue_InitReal(&result, exists ? 1.0 : 0.0);
}

void F_AnimcurveGet(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_InitReal(&result, -1.0);
    if (argc != 1) {
        Error_Show("animcurve_get() - requires a curve ID");
        return;
    }
    CAnimCurve* curve = Arg_GetAnimCurve(args, 0);
    if (curve == nullptr) {
        Error_Show("animcurve_get() - specified curve not valid");
        return;
    }
    // Given a curve number this yields the object; given a curve object it yields that same
    // object.
    RValue_InitObject(&result, curve);
}

namespace {

// Linear search with a case-sensitive comparison. Empty slots and unnamed channels are skipped,
// and when two channels share a name the lower index wins. Gives -1 when nothing matches, so a
// result of 0 or more is a slot that holds a channel.
int32_t ChannelIndexByName(const CAnimCurve* curve, const char* name)
{
    for (int32_t i = 0; i < curve->m_channelCount; ++i) {
        const CAnimCurveChannel* channel = curve->m_pChannels[i];
        if (channel != nullptr && channel->m_pName != nullptr && std::strcmp(channel->m_pName, name) == 0) return i;
    }
    return -1;
}

}  // namespace

void F_AnimcurveGetChannel(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_InitReal(&result, -1.0);
    if (argc != 2) {
        Error_Show("animcurve_get_channel() - wrong number of arguments");
        return;
    }
    // Resolved here rather than through Arg_GetAnimCurve because the two kinds of argument fail
    // differently: a wrong object is reported, while a number without a curve is not.
    CAnimCurve* curve;
    if (RValue_Kind(&args[0]) == VALUE_OBJECT) {
        curve = AnimCurve_FromValue(&args[0]);
        if (curve == nullptr) {
            Error_Show(
                "animcurve_get_channel() - invalid object specified as curve object (either null or wrong type)");
            return;
        }
    } else {
        // A number that names no curve answers -1 quietly.
        curve = AnimCurve_Get(&g_AnimCurveTable, static_cast<int32_t>(Arg_GetRef(args, 0, REFTYPE_ANIMCURVE, true)));
        if (curve == nullptr) return;
    }
    if (RValue_Kind(&args[1]) == VALUE_STRING) {
        // An unknown name leaves the result at -1 without a report. The slot needs no null test,
        // since ChannelIndexByName skips empty ones.
        const int32_t found = ChannelIndexByName(curve, RValue_GetStringOrEmpty(&args[1]));
        if (found >= 0) RValue_InitObject(&result, curve->m_pChannels[found]);
        return;
    }
    const int32_t index = Arg_GetInt32(args, 1);
    // With 3 channels the indices 0 to 2 pass. A slot inside that range can still be empty, which
    // the next test reports separately.
    if (index < 0 || index >= curve->m_channelCount) {
        Error_Show("animcurve_get_channel() - specified channel index out of range");
        return;
    }
    if (curve->m_pChannels[index] == nullptr) {
        Error_Show("animcurve_get_channel() - specified channel is invalid");
        return;
    }
    RValue_InitObject(&result, curve->m_pChannels[index]);
}

void F_AnimcurveGetChannelIndex(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_InitReal(&result, -1.0);
    if (argc != 2) {
        Error_Show("animcurve_get_channel_index() - wrong number of arguments");
        return;
    }
    const CAnimCurve* curve = Arg_GetAnimCurve(args, 0);
    if (curve == nullptr) {
        Error_Show("animcurve_get_channel_index() - specified curve not valid");
        return;
    }
    if (RValue_Kind(&args[1]) != VALUE_STRING) {
        Error_Show("animcurve_get_channel_index() - channel name must be a string");
        return;
    }
    // An unknown name gives -1 with no report, and passing that -1 on to animcurve_get_channel is
    // reported there as out of range.
    RValue_InitReal(&result, ChannelIndexByName(curve, RValue_GetStringOrEmpty(&args[1])));
}

void F_AnimcurveChannelNew(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    // The channel enters no table; the result is the only thing given a reference to it here.
    RValue_InitObject(&result, new CAnimCurveChannel());
}

void F_AnimcurvePointNew(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue_InitObject(&result, new CCurvePoint());
}

void F_AnimcurveChannelEvaluate(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // The default is 0 here, not -1, so a failed evaluation yields a number that scripts can still
    // calculate with.
    RValue_InitReal(&result, 0.0);
    if (argc != 2) {
        Error_Show("animcurvechannel_evaluate() - wrong number of arguments");
        return;
    }
    CAnimCurveChannel* channel = AnimCurveChannel_FromValue(&args[0]);
    if (channel == nullptr) {
        Error_Show("animcurvechannel_evaluate() - first parameter is not valid animation curve channel");
        return;
    }
    // The position is narrowed to a float and passed on as given; this function does not limit it
    // to any range.
    RValue_InitReal(&result, channel->Evaluate(Arg_GetFloat(args, 1)));
}
