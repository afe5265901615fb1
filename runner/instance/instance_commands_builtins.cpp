// Handlers of the instance built-ins that read their arguments and call an
// instance command.
#include "runner/instance/instance_commands_builtins.h"

#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/core/run_flags.h"
#include "runner/core/value/value.h"
#include "runner/instance/instance.h"
#include "runner/instance/instance_commands.h"
#include "runner/instance/object/object_def.h"
#include "runner/rollback/rollback_state.h"
#include "runner/script/argument_getters.h"
#include "runner/script/builtin_table.h"
#include "runner/script/targets.h"

namespace {

// Turns script arguments into plain values, passes them to an instance command or walks a target,
// and packs the answer into the result value. Find and exists walk the target here with an
// ObjectIterator; counting, nearest, furthest, creation, change and destruction go on to commands.
// A failed lookup answers the real -4, while failed creation still answers an instance reference
// holding a negative id. The handlers that change or destroy leave the result as the caller set
// it. Required arguments are read by fixed index without a look at argc, so the caller has to
// supply them.
constexpr double kNoOne = -4.0;
// The instance reference creation answers when it made nothing.
constexpr int32_t kNotCreated = -1;
// What instance_create_layer answers when it made nothing.
constexpr int32_t kNotCreatedOnLayer = -4;

// A hit answers a typed reference, a miss a plain real, so a script sees two different value kinds
// from the same lookup.
void SetInstanceResult(RValue& result, const CInstance* instance)
{
    if (instance != nullptr)
        RValue_InitRefTyped(&result, REFTYPE_INSTANCE, instance->i_id);
    else
        RValue_InitReal(&result, kNoOne);
}

// The optional fifth argument of the creation built-ins: the initial values.
OVObjectBase* InitialValues(int32_t argc, RValue* args)
{
    // The fifth argument has index 4, so it may be read only from argc 5 up; with four arguments
    // args[4] lies past the end.
    if (argc <= 4) return nullptr;
    // A wrong kind is reported, and if the report returns, creation goes on as though no initial
    // values were given.
    if (RValue_Kind(&args[4]) != VALUE_OBJECT) {
        Error_Show("argument 5 needs to be a struct");
        return nullptr;
    }
    return args[4].obj;
}

// Unlike SetInstanceResult, a null instance still gives a reference of instance type: it holds -1
// by default, or whatever notCreated the caller passes.
void SetCreatedResult(RValue& result, const CInstance* instance, int32_t notCreated = kNotCreated)
{
    RValue_InitRefTyped(&result, REFTYPE_INSTANCE, instance != nullptr ? instance->i_id : notCreated);
}

}  // namespace

// Answers the live instance at a zero-based position in the target's iteration order. A negative
// position, or one past the last live instance, answers -4.
void F_InstanceFind(RValue& result, CInstance* self, CInstance* other, int32_t /*argc*/, RValue* args)
{
    const int32_t target = Arg_GetInt32(args, 0);
    const int32_t wanted = Arg_GetInt32(args, 1);
    // Starts at -1 because the counter is raised before it is compared: the first live instance
    // makes it 0 and so matches wanted 0.
    int32_t counter = -1;
    ObjectIterator iterator;
    ObjectIter_Begin(&iterator, target, self, other, false);
    for (OVObjectBase* found = ObjectIter_Next(&iterator); found != nullptr; found = ObjectIter_Next(&iterator)) {
        // The advance comes before the tests, so the continue statements below cannot skip it.
        ObjectIter_Advance(&iterator);
        if (found->m_objectKind != OBJECT_KIND_INSTANCE) continue;
        auto* instance = static_cast<CInstance*>(found);
        // The order matters: a dead instance ends the test before ++counter, so it takes up no
        // position. With live, dead, live and wanted 1, the third is the answer.
        if (!Instance_IsLive(instance) || ++counter != wanted) continue;
        SetInstanceResult(result, instance);
        return;
    }
    RValue_InitReal(&result, kNoOne);
}

namespace {

// References of other kinds, undefined and arrays name no instance.
bool ExistsTarget(const RValue* value, int32_t* target)
{
    switch (RValue_Kind(value)) {
    case VALUE_UNDEFINED:
    case VALUE_ARRAY: return false;
    case VALUE_REF: {
        // The index is written even for a reference kind that is then refused, so the caller may
        // use the target only when the answer is true.
        const uint32_t type = RValue_RefType(value);
        *target = RValue_RefIndex(value);
        return type == REFTYPE_INSTANCE || type == REFTYPE_OBJECT;
    }
    case VALUE_OBJECT:
        // A struct is an object value too, and only an instance has an i_id, so the kind is
        // checked before the cast.
        if (value->obj == nullptr || value->obj->m_objectKind != OBJECT_KIND_INSTANCE) return false;
        *target = static_cast<const CInstance*>(value->obj)->i_id;
        return true;
    default: *target = Arg_GetInt32(value, 0); return true;
    }
}

}  // namespace

void F_InstanceExists(RValue& result, CInstance* self, CInstance* other, int32_t /*argc*/, RValue* args)
{
    // Zero is set first, so each way out that finds nothing already has its answer.
    RValue_InitReal(&result, 0.0);
    int32_t target = 0;
    if (!ExistsTarget(&args[0], &target)) return;
    ObjectIterator iterator;
    ObjectIter_Begin(&iterator, target, self, other, false);
    for (OVObjectBase* found = ObjectIter_Next(&iterator); found != nullptr; found = ObjectIter_Next(&iterator)) {
        ObjectIter_Advance(&iterator);
        // One live instance is enough. An object given as target therefore exists as long as at
        // least one of its instances is live.
        if (found->m_objectKind == OBJECT_KIND_INSTANCE && Instance_IsLive(static_cast<CInstance*>(found))) {
            RValue_InitReal(&result, 1.0);
            return;
        }
    }
}

namespace {

// Self or other may be the global object or a struct, which count as nothing.
uint32_t CountLive(const CInstance* instance)
{
    return instance != nullptr && instance->m_objectKind == OBJECT_KIND_INSTANCE && Instance_IsLive(instance) ? 1 : 0;
}

}  // namespace

void F_InstanceNumber(RValue& result, CInstance* self, CInstance* other, int32_t /*argc*/, RValue* args)
{
    const int32_t target = Arg_GetInt32(args, 0);
    uint32_t count = 0;
    // Command_InstanceNumber receives no self or other, so these two targets have to be resolved
    // here; each counts as 0 or 1.
    if (target == TARGET_SELF)
        count = CountLive(self);
    else if (target == TARGET_OTHER)
        count = CountLive(other);
    else
        count = Command_InstanceNumber(target);
    RValue_InitReal(&result, count);
}

// Self is not left out: an instance asking at its own position for its own object can get itself,
// at distance 0. An instance id as target finds nothing and answers -4.
void F_InstanceNearest(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/, RValue* args)
{
    SetInstanceResult(result,
                      Command_InstanceNearest(Arg_GetFloat(args, 0), Arg_GetFloat(args, 1), Arg_GetInt32(args, 2)));
}

// Equal distances keep the instance met first, since the command replaces its best only on a
// strictly greater distance.
void F_InstanceFurthest(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/, RValue* args)
{
    SetInstanceResult(result,
                      Command_InstanceFurthest(Arg_GetFloat(args, 0), Arg_GetFloat(args, 1), Arg_GetInt32(args, 2)));
}

// Scripts pass the depth before the object, while the command takes the object first; keep the two
// orders apart when editing.
void F_InstanceCreateDepth(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t argc, RValue* args)
{
    const float x = Arg_GetFloat(args, 0);
    const float y = Arg_GetFloat(args, 1);
    const int32_t depth = Arg_GetInt32(args, 2);
    const int32_t object = Arg_GetInt32(args, 3);
    OVObjectBase* initialValues = InitialValues(argc, args);
    const CInstance* instance = Command_CreateInstanceDepth(object, x, y, depth, nullptr, initialValues);
    SetCreatedResult(result, instance);
}

// The layer is a name when given as a string, else a layer id.
void F_InstanceCreateLayer(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t argc, RValue* args)
{
    const float x = Arg_GetFloat(args, 0);
    const float y = Arg_GetFloat(args, 1);
    const int32_t object = Arg_GetInt32(args, 3);
    OVObjectBase* initialValues = InitialValues(argc, args);
    // The kind of args[2] picks the command, so a string such as "5" is looked up as a layer name
    // and the number 5 as a layer id.
    const CInstance* instance =
        RValue_Kind(&args[2]) == VALUE_STRING
            ? Command_CreateInstanceLayerName(object, x, y, Arg_GetString(args, 2), nullptr, initialValues)
            : Command_CreateInstanceLayer(object, x, y, Arg_GetInt32(args, 2), nullptr, initialValues);
    SetCreatedResult(result, instance, kNotCreatedOnLayer);
}

void F_InstanceChange(RValue& /*result*/, CInstance* self, CInstance* /*other*/, int32_t /*argc*/, RValue* args)
{
    const int32_t object = Arg_GetInt32(args, 0);
    const bool runEvents = Arg_GetBool(args, 1);
    // Self may be a struct or have no object, so the kind and the pointer are tested before the
    // object's flags are read.
    const bool managed = self != nullptr && self->m_objectKind == OBJECT_KIND_INSTANCE && self->m_pObject != nullptr &&
                         (self->m_pObject->m_flags & OBJECT_MANAGED) != 0;
    if (managed && g_ManagedGuardCount != 0) Error_Show("Unable to change managed object: %s", g_ManagedGuardText);
    Command_ChangeInstance(self, object, runEvents);
}

void F_InstanceDestroy(RValue& /*result*/, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    // With no arguments the caller destroys itself and the Destroy event runs. A false second
    // argument leaves that event out, but Clean Up is still performed.
    const int32_t target = argc > 0 ? Arg_GetInt32(args, 0) : TARGET_SELF;
    const bool runDestroyEvent = argc > 1 ? Arg_GetBool(args, 1) : true;
    // The last argument, false, means not forced: a managed instance is only marked for
    // destruction while a rollback session is active.
    Instance_Destroy(self, other, target, runDestroyEvent, false);
}

void F_PositionDestroy(RValue& /*result*/, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/, RValue* args)
{
    Command_PositionDestroy(Arg_GetFloat(args, 0), Arg_GetFloat(args, 1));
}

// The third argument is the object to change to and the fourth says whether events run, the same
// pair that F_InstanceChange reads first.
void F_PositionChange(RValue& /*result*/, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/, RValue* args)
{
    Command_PositionChange(Arg_GetFloat(args, 0), Arg_GetFloat(args, 1), Arg_GetInt32(args, 2), Arg_GetBool(args, 3));
}
