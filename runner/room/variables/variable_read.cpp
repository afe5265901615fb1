// Reads of variables by target: the forms of compiled code and of the
// bytecode machine with their reports. Each ends in the object form
// (runner/script/variable_object.h).
#include <cstring>

#include "runner/bytecode/vm_context.h"
#include "runner/core/error/error.h"
#include "runner/core/gc/gc.h"
#include "runner/core/object/object_runtime_hooks.h"
#include "runner/core/variable_names.h"
#include "runner/room/room.h"
#include "runner/room/variables/instance_targets.h"
#include "runner/room/variables/variable_access.h"
#include "runner/script/builtin_variables.h"
#include "runner/script/variable_cells.h"

// Tells why a read failed: the target matched no live instance. The report functions choose their
// message by it, and it stays set until the next read that clears it.
bool g_VariableNoInstance = false;

namespace {

// Runs before a lookup because both flags outlive the call that set them. A flag left from an
// earlier read would make the report blame the wrong cause.
void ClearLookupFlags()
{
    g_VariableNoInstance = false;
    g_IndexOutOfRange.flag = false;
}

// The kind is tested before the cast, since a struct has no object index field to read. Null and
// non-instances give -1, which the message prints as it stands.
int32_t ObjectIndexOf(const OVObjectBase* object)
{
    if (object == nullptr || object->m_objectKind != OBJECT_KIND_INSTANCE) return -1;
    return static_cast<const CInstance*>(object)->i_objectindex;
}

// The index flag is tested first, so a range error wins over a missing instance when both flags
// are set. The plain message is left for failures that set neither.
void ReportObjectReadFailure(OVObjectBase* object, int32_t id, int32_t index)
{
    const int32_t objectIndex = ObjectIndexOf(object);
    if (g_IndexOutOfRange.flag)
        Error_Show("Variable Index [%d] out of range [%d] - %d.%d(%d,%d)", g_IndexOutOfRange.index,
                   g_IndexOutOfRange.length, objectIndex, id, id, index);
    else if (g_VariableNoInstance)
        Error_Show("Unable to find any instance for object index '%d' name '%s'", objectIndex,
                   Variable_ObjectNameOrNull(objectIndex));
    else
        Error_Show("Unable to get variable %s from object %p\n", Variable_NameById(object, id),
                   static_cast<void*>(object));
}

// Self, as the message names it: the running bytecode's self when it is an instance.
int32_t ReportedTarget(int32_t target)
{
    // The context is null when no bytecode is running. The target number is then reported
    // unchanged.
    const VMContext* context = g_VM.current;
    if (target != TARGET_SELF || context == nullptr || context->self == nullptr ||
        context->self->m_objectKind != OBJECT_KIND_INSTANCE)
        return target;
    return static_cast<const CInstance*>(context->self)->i_id;
}

// Keeps the test order of ReportObjectReadFailure but prints the target number, as there may be no
// object to describe. Only the last message turns self into an instance id.
void ReportTargetReadFailure(int32_t target, int32_t id, int32_t index)
{
    if (g_IndexOutOfRange.flag)
        Error_Show("Variable Index [%d] out of range [%d] - %d.%d(%d,%d)", g_IndexOutOfRange.index,
                   g_IndexOutOfRange.length, target, id, id, index);
    else if (g_VariableNoInstance)
        Error_Show("Unable to find any instance for object index '%d' name '%s'", target,
                   Variable_ObjectNameOrNull(target));
    else
        Error_Show("Variable Get %d (%d, %d)", ReportedTarget(target), id, index);
}

// The kinds that may hold a target number. Strings and undefined are left out, so
// Variable_GetOnValueSelfOther turns them away before any conversion.
bool IsNumberKind(uint32_t kind)
{
    return kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64 || kind == VALUE_BOOL || kind == VALUE_REF;
}

}  // namespace

// An object is read directly and anything else goes on as a number. The number form clears the
// flags and reports by itself, so a failure is reported once, by the path that met it.
bool Variable_GetOnValue(RValue* target, int32_t id, int32_t index, RValue* out, bool forWrite, bool grow)
{
    ClearLookupFlags();
    if (target->kind != VALUE_OBJECT)
        return Variable_GetOnTargetId(Variable_TargetNumber(target), id, index, out, forWrite, grow);

    OVObjectBase* object = target->obj;
    // A null object skips the read and is reported like a failed one, with object index -1.
    if (object != nullptr && Variable_GetOnObject(object, id, index, out, forWrite, grow)) return true;
    ReportObjectReadFailure(object, id, index);
    return false;
}

// The number's range picks the meaning: from VARIABLE_ID_NAMED_BASE up it is an instance id, from
// 0 up to that base an object index, and below 0 a special target. A negative target without a
// branch here leaves result false and is reported at the end.
bool Variable_GetOnTargetId(int32_t target, int32_t id, int32_t index, RValue* out, bool forWrite, bool grow)
{
    ClearLookupFlags();
    bool result = false;
    if (target >= VARIABLE_ID_NAMED_BASE) {
        CInstance* instance = Instance_FindById(target);
        // True here means that there is no error to raise, not that a value was read: out is left
        // as the caller passed it. A caller that needs a defined value must set out beforehand.
        if (instance == nullptr || Instance_IsDead(instance)) return true;
        result = Variable_GetOnObject(instance, id, index, out, forWrite, grow);
    } else if (target >= 0) {
        CInstance* instance = Target_FirstLiveOfObject(target);
        // An object without a live instance is treated the same way: true, no report, out
        // untouched.
        if (instance == nullptr) return true;
        result = Variable_GetOnObject(instance, id, index, out, forWrite, grow);
    } else if (target == TARGET_ALL) {
        // Without a running room the read fails silently. A room that has no live instance sets
        // the flag instead and gets the "no instance" message below.
        if (g_RunRoom == nullptr) return false;
        CInstance* instance = Target_FirstLiveInRoom();
        g_VariableNoInstance = instance == nullptr;
        result = instance != nullptr && Variable_GetOnObject(instance, id, index, out, forWrite, grow);
    } else if (target == TARGET_NOONE) {
        // The old value is released before out is overwritten, or what it refers to would be lost.
        // So out must hold a valid value on entry.
        RValue_Release(out);
        RValue_InitUndefined(out);
        return true;
    } else if (target == TARGET_GLOBAL) {
        result = g_pGlobalObject != nullptr && Variable_GetOnObject(g_pGlobalObject, id, index, out, forWrite, grow);
    }
    if (!result) ReportTargetReadFailure(target, id, index);
    return result;
}

// A missing instance counts as success and leaves out and the flag alone. A failed read on a found
// instance still gives false, also without a report.
bool Variable_GetOnObjectIndexSilent(int32_t objectIndex, int32_t id, int32_t index, RValue* out, bool forWrite,
                                     bool grow)
{
    CInstance* instance = Target_FirstLiveOfObject(objectIndex);
    return instance == nullptr || Variable_GetOnObject(instance, id, index, out, forWrite, grow);
}

// Here a missing instance is a failure, marked in the flag for the caller to report. The flag is
// only set, so the caller has to clear it first, as Variable_GetOnTarget does.
bool Variable_GetOnObjectIndex(int32_t objectIndex, int32_t id, int32_t index, RValue* out, bool forWrite, bool grow)
{
    CInstance* instance = Target_FirstLiveOfObject(objectIndex);
    if (instance == nullptr) {
        g_VariableNoInstance = true;
        return false;
    }
    return Variable_GetOnObject(instance, id, index, out, forWrite, grow);
}

// Reports nothing: false and the flags tell the caller what happened. Negative targets other than
// TARGET_ALL have no branch, so they end as "no instance".
bool Variable_GetOnTarget(int32_t target, int32_t id, int32_t index, RValue* out, bool forWrite, bool grow)
{
    g_VariableNoInstance = false;
    if (target >= 0 && target < VARIABLE_ID_NAMED_BASE)
        return Variable_GetOnObjectIndex(target, id, index, out, forWrite, grow);

    CInstance* instance = nullptr;
    if (target == TARGET_ALL) {
        instance = Target_FirstLiveInRoom();
    } else if (target >= VARIABLE_ID_NAMED_BASE) {
        instance = Instance_FindById(target);
        // A dead instance is handled as a missing one and the read fails, whereas
        // Variable_GetOnTargetId answers true for it.
        if (instance != nullptr && Instance_IsDead(instance)) instance = nullptr;
    }
    if (instance == nullptr) {
        g_VariableNoInstance = true;
        return false;
    }
    return Variable_GetOnObject(instance, id, index, out, forWrite, grow);
}

bool Variable_GetOnTargetChecked(int32_t target, int32_t id, int32_t index, RValue* out)
{
    // Variable_GetOnTarget clears only the other flag. A stale index flag would win in the report,
    // as it is tested first.
    g_IndexOutOfRange.flag = false;
    const bool result = Variable_GetOnTarget(target, id, index, out, false, false);
    if (!result) ReportTargetReadFailure(target, id, index);
    return result;
}

// Resolves self and other, for which Variable_GetOnTarget has no branch, and passes on the
// instance's id. Only that last step reports a failure; object reads, unsuitable kinds and a null
// self or other just give false.
bool Variable_GetOnValueSelfOther(RValue* target, int32_t id, int32_t index, RValue* out, CInstance* self,
                                  CInstance* other)
{
    const uint32_t kind = RValue_Kind(target);
    if (kind == VALUE_OBJECT)
        return target->obj != nullptr && Variable_GetOnObject(target->obj, id, index, out, false, false);
    if (!IsNumberKind(kind)) return false;

    int32_t number = Variable_TargetNumber(target);
    if (number == TARGET_SELF || number == TARGET_OTHER) {
        OVObjectBase* named = number == TARGET_SELF ? self : other;
        if (named == nullptr) return false;
        // A with-loop over a struct makes the struct self: it has no id to look up.
        if (named->m_objectKind != OBJECT_KIND_INSTANCE)
            return Variable_GetOnObject(named, id, index, out, false, false);
        // Going through the id repeats the lookup, so a self that has died in the meantime fails
        // like any other dead target.
        number = static_cast<CInstance*>(named)->i_id;
    }
    return Variable_GetOnTargetChecked(number, id, index, out);
}

namespace {

// Null means that no name is known, which Variable_TargetTypeName turns into its placeholder text.
const char* TypeNameOf(const OVObjectBase* object)
{
    switch (object->m_objectKind) {
    case OBJECT_KIND_INSTANCE: {
        const CObjectDef* definition = static_cast<const CInstance*>(object)->m_pObject;
        return definition != nullptr ? definition->m_pName : nullptr;
    }
    case OBJECT_KIND_ACCESSOR: return "accessor";
    case OBJECT_KIND_METHOD: return "function";
    default: break;
    }
    const char* name = object->m_pClassName;
    if (name == nullptr) return nullptr;
    constexpr char kScriptPrefix[] = "qwl_Script_";
    constexpr char kStructPrefix[] = "___struct___";
    // The script prefix has to go first, because the struct test looks at what remains.
    // "qwl_Script_Point" gives "Point", while "qwl_Script____struct___12" becomes "___struct___12"
    // and then "struct". The -1 leaves the terminating zero out of the comparison.
    if (std::strncmp(name, kScriptPrefix, sizeof kScriptPrefix - 1) == 0) name += sizeof kScriptPrefix - 1;
    if (std::strncmp(name, kStructPrefix, sizeof kStructPrefix - 1) == 0) return "struct";
    return name;
}

}  // namespace

// Only the first object of the target is looked at, even when it names several. The text can point
// into that object's class name, so the caller must not free it or keep it longer than the object.
const char* Variable_TargetTypeName(CInstance* self, CInstance* other, int32_t target)
{
    ObjectIterator iterator;
    ObjectIter_Begin(&iterator, target, self, other, false);
    const OVObjectBase* first = ObjectIter_Next(&iterator);
    const char* name = first != nullptr ? TypeNameOf(first) : nullptr;
    if (name != nullptr) return name;
    g_VariableNoInstance = true;
    return "<unknown_object>";
}

namespace {
// The object runtime reads members through the hook from start-up on.
[[maybe_unused]] const bool s_variableReadHooked = (g_ObjectRuntimeHooks.getOnObject = Variable_GetOnObject, true);
}  // namespace
