// Variables by name: globals, and the members of instances and structs.
#include "runner/room/variables/variable_builtins.h"

#include <cstring>

#include "runner/core/array/array_access.h"
#include "runner/core/array/array_thing.h"
#include "runner/core/error/error.h"
#include "runner/core/gc/gc.h"
#include "runner/core/object/object_base.h"
#include "runner/core/value/conversions.h"
#include "runner/core/variable_names.h"
#include "runner/instance/instance.h"
#include "runner/instance/object/object_def.h"
#include "runner/instance/object/object_variable_write.h"
#include "runner/room/variables/variable_builtins_internal.h"
#include "runner/script/argument_getters.h"
#include "runner/script/builtin_variables.h"
#include "runner/script/variable_cells.h"
#include "runner/script/variable_globals.h"
#include "runner/script/variable_object.h"

namespace variable_builtins {

// Turns a target value and a name into an object and a variable id, then reads, writes, lists or
// removes through them. ReadId and WriteId give a built-in's row, below VARIABLE_ID_NAMED_BASE, or
// a named id. Global calls choose by that bound between the BuiltinVar routines and the global
// object's cells; member calls mostly go through Variable_GetOnObject and Variable_SetOnObject.
// ResolveTarget takes only the first object the iterator yields and can return null, which callers
// must test. An early return generally leaves result as it was passed in.
OVObjectBase* ResolveTarget(const RValue* target, CInstance* self, CInstance* other)
{
    if (RValue_Kind(target) == VALUE_OBJECT) return target->obj;
    ObjectIterator iterator;
    ObjectIter_Begin(&iterator, Variable_TargetNumber(target), self, other, false);
    return ObjectIter_Next(&iterator);
}

// Built-ins are looked up first, so a name that is also a built-in gives the row and not its named
// id; F_VariableRemove has to allow for that.
int32_t ReadId(const char* name)
{
    const int32_t builtin = BuiltinVar_Find(name);
    return builtin >= 0 ? builtin : Variable_FindInstanceId(nullptr, name);
}

// Calling this can add the name for good, so callers reject bad names before they get here.
int32_t WriteId(const char* name)
{
    const int32_t builtin = BuiltinVar_Find(name);
    return builtin >= 0 ? builtin : Variable_InstanceIdByName(nullptr, name);
}

bool IsStruct(const RValue* value)
{
    return value->kind == VALUE_OBJECT && value->obj != nullptr && value->obj->m_objectKind != OBJECT_KIND_INSTANCE;
}

}  // namespace variable_builtins

using namespace variable_builtins;

namespace variable_builtins_file {

constexpr int32_t kNoIndex = ARRAY_INDEX_NO_INDEX;

// Unset reads as undefined in every result.
void UnsetToUndefined(RValue& result)
{
    if (RValue_Kind(&result) == VALUE_UNSET) RValue_InitUndefined(&result);
}

// Only the presence of the id counts, so a member holding undefined is found. The walk ends at a
// null prototype and relies on the chain having no loop, which F_StaticSet checks before it links
// one.
bool HasOwnOrInherited(const OVObjectBase* object, int32_t id)
{
    for (const OVObjectBase* at = object; at != nullptr; at = at->m_pPrototype)
        if (at->m_pVariables != nullptr && at->m_pVariables->Contains(id)) return true;
    return false;
}

// A struct is asked for the key itself. An instance is asked through a real read, so a variable
// that Variable_GetOnObject can produce counts even without a cell of its own, and one that reads
// as unset does not.
bool HasVariable(OVObjectBase* object, int32_t id)
{
    if (object->m_objectKind != OBJECT_KIND_INSTANCE) return HasOwnOrInherited(object, id);
    RValue value;
    RValue_InitUnset(&value);
    const bool read = Variable_GetOnObject(object, id, kNoIndex, &value, false, false);
    // Taken before the release, because the kind is read from the value being released.
    const bool exists = read && RValue_Kind(&value) != VALUE_UNSET;
    RValue_Release(&value);
    return exists;
}

// Anything that is not an instance counts as live; an instance does only with both the destroyed
// and the deactivated flag clear.
bool IsLiveInstance(const OVObjectBase* object)
{
    if (object->m_objectKind != OBJECT_KIND_INSTANCE) return true;
    const auto* instance = static_cast<const CInstance*>(object);
    return (instance->m_Instflags & (INSTANCE_DESTROYED | INSTANCE_DEACTIVATED)) == 0;
}

// The checks of a write's name: false after a report.
bool NameWritable(const char* name, const char* emptyMessage)
{
    if (name[0] == '\0') {
        Error_Show("%s", emptyMessage);
        return false;
    }
    // The second character is read only when the first is '@', so a one-character name stays
    // within its string. "@a" passes and "@@a" is refused.
    if (name[0] == '@' && name[1] == '@') {
        Error_Show("illegal to use internal names (names that start with @@)");
        return false;
    }
    return true;
}

// A write of a named member straight into the object's cell; the pre and
// post forms take it for every target but the global object and the
// per-instance built-ins.
bool WritesDirectly(const OVObjectBase* object, int32_t id)
{
    // A built-in that is not per instance is therefore stored on such an object as an ordinary
    // cell under its row id.
    return object != g_pGlobalObject && !BuiltinVar_IsPerInstance(id);
}

// Which value SetWithResult hands back: with a member going from 5 to 8, Before gives 5 and After
// gives 8.
enum class Report { Before, After };

// The name is checked before the target, so a bad name is reported even when the target names
// nothing. The id is made only once an object is found, so a call without a target adds no name.
void SetWithResult(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args,
                   const char* emptyMessage, Report report)
{
    const char* name = Arg_GetString(args, 1);
    if (!NameWritable(name, emptyMessage)) return;
    OVObjectBase* object = ResolveTarget(&args[0], self, other);
    if (object == nullptr) return;
    const int32_t id = WriteId(name);
    if (!IsStorableId(id)) return;
    RValue* value = &args[2];
    if (WritesDirectly(object, id)) {
        GCContextScope context(object);
        RValue* cell = VariableCell_GetOrCreate(object, id);
        // The old value must be copied out here, since the assignment below overwrites it in the
        // same cell.
        if (report == Report::Before) RValue_CopyConstruct(&result, cell);
        RValue_Assign(cell, value);
        if (report == Report::After) RValue_CopyConstruct(&result, cell);
    } else {
        if (report == Report::Before) Variable_GetOnObject(object, id, kNoIndex, &result, false, false);
        Variable_SetOnObject(object, id, kNoIndex, value);
        // This is the value passed in, not a fresh read, so it does not show any change made while
        // storing it.
        if (report == Report::After) RValue_CopyConstruct(&result, value);
    }
    UnsetToUndefined(result);
}

// Writes the fields of result directly without releasing what it held, so result must come in with
// nothing to release.
void NewArrayResult(RValue& result)
{
    RefArray* array = Array_Create();
    array->m_ownerTag = g_CurrentArrayOwner;
    result.arr = array;
    result.flags = 0;
    result.kind = VALUE_ARRAY;
}

}  // namespace variable_builtins_file

using namespace variable_builtins_file;

// --- globals -----------------------------------------------------------------------

void F_VariableGlobalExists(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // Makes result a boolean once; the later branches change only its number.
    RValue_InitBool(&result, false);
    if (g_pGlobalObject == nullptr) return;
    const int32_t id = ReadId(Arg_GetString(args, 0));
    // A per-instance built-in has no meaning on the global object and is reported as absent.
    if (id < 0 || BuiltinVar_IsPerInstance(id)) return;
    if (id < VARIABLE_ID_NAMED_BASE) {
        result.real = 1.0;  // the game's own built-in variables always exist
        return;
    }
    const RValue* cell = VariableCell_Find(g_pGlobalObject, id);
    // A cell that exists but is unset counts as missing, while one holding undefined counts as
    // present.
    result.real = cell != nullptr && RValue_Kind(cell) != VALUE_UNSET ? 1.0 : 0.0;
}

// A name that was never used is not added by asking for it. Without a cell, result keeps its
// content, and only an unset one becomes undefined.
void F_VariableGlobalGet(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (g_pGlobalObject == nullptr) return;
    const int32_t id = ReadId(Arg_GetString(args, 0));
    if (id < 0 || BuiltinVar_IsPerInstance(id)) return;
    if (id < VARIABLE_ID_NAMED_BASE) {
        BuiltinVar_Get(nullptr, id, kNoIndex, &result);
    } else if (const RValue* cell = VariableCell_Find(g_pGlobalObject, id)) {
        RValue_CopyConstruct(&result, cell);
    }
    UnsetToUndefined(result);
}

void F_VariableGlobalSet(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (g_pGlobalObject == nullptr) return;
    const char* name = Arg_GetString(args, 0);
    // Tested before WriteId so that an empty name is never added as a variable.
    if (name[0] == '\0') return;
    const int32_t id = WriteId(name);
    if (!IsStorableId(id) || BuiltinVar_IsPerInstance(id)) return;
    if (id < VARIABLE_ID_NAMED_BASE)
        BuiltinVar_Set(nullptr, id, kNoIndex, &args[1]);
    else
        Variable_SetGlobal(id, kNoIndex, &args[1]);
}

// --- members of instances and structs ----------------------------------------------

void F_VariableExists(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    RValue_InitBool(&result, false);
    const int32_t id = ReadId(Arg_GetString(args, 1));
    if (id < 0) return;
    if (RValue_Kind(&args[0]) == VALUE_OBJECT) {
        result.real = args[0].obj != nullptr && HasVariable(args[0].obj, id) ? 1.0 : 0.0;
        return;
    }
    // Unlike the calls that use ResolveTarget, this goes on past the first object: if the first
    // instance lacks the variable and the second has it, the answer is true. Destroyed and
    // deactivated instances are passed over here, but not when the target is an object value.
    ObjectIterator iterator;
    ObjectIter_Begin(&iterator, Variable_TargetNumber(&args[0]), self, other, false);
    for (OVObjectBase* object; (object = ObjectIter_Next(&iterator)) != nullptr; ObjectIter_Advance(&iterator)) {
        if (IsLiveInstance(object) && HasVariable(object, id)) {
            result.real = 1.0;
            return;
        }
    }
}

void F_VariableGet(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    OVObjectBase* object = ResolveTarget(&args[0], self, other);
    const int32_t id = ReadId(Arg_GetString(args, 1));
    if (object == nullptr || id < 0) return;
    // The returned flag is not needed: if a failed read leaves result unset, the next step makes
    // it undefined.
    Variable_GetOnObject(object, id, kNoIndex, &result, false, false);
    UnsetToUndefined(result);
}

// Stores through Variable_SetOnObject for every target, where SetWithResult may write the cell
// itself.
void F_VariableSet(RValue&, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    const char* name = Arg_GetString(args, 1);
    if (!NameWritable(name, "variable_struct_set: illegal to use empty names")) return;
    OVObjectBase* object = ResolveTarget(&args[0], self, other);
    if (object == nullptr) return;
    const int32_t id = WriteId(name);
    if (IsStorableId(id)) Variable_SetOnObject(object, id, kNoIndex, &args[2]);
}

// Gives the value after the write, as a prefix ++ does.
void F_VariableStructSetPre(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    SetWithResult(result, self, other, argc, args, "illegal to use empty names", Report::After);
}

// Gives the value before the write, as a postfix ++ does.
void F_VariableStructSetPost(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    SetWithResult(result, self, other, argc, args, "variable_struct_set: illegal to use empty names", Report::Before);
}

void F_VariableGetNames(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    // Done before any return, so a target that names nothing, or an object with no variables,
    // gives an empty array.
    NewArrayResult(result);
    OVObjectBase* object = argc > 0 ? ResolveTarget(&args[0], self, other) : nullptr;
    if (object == nullptr || object->m_pVariables == nullptr) return;
    RefArray* array = result.arr;
    object->m_pVariables->ForEach([&](int32_t id, RValue*) {
        const char* name = Variable_NameById(object, id);
        if (name == nullptr || (name[0] == '<' && name[1] == 'u')) return;
        // The next index comes from the array's own length, so skipped members leave no gap: of
        // three members with the second skipped, the others land at 0 and 1.
        const int32_t at = array->m_length;
        Array_GrowToInclude(array, at);
        RValue_InitString(&array->m_pItems[at], name);
    });
}

// Gives -1 when no object is found and 0 for an object without a map. Map entries are counted
// without looking at their names, so the count can exceed the length of the list from
// F_VariableGetNames.
void F_VariableNamesCount(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    OVObjectBase* object = argc > 0 ? ResolveTarget(&args[0], self, other) : nullptr;
    double count = -1.0;
    if (object != nullptr) count = object->m_pVariables != nullptr ? object->m_pVariables->Count() : 0;
    RValue_InitReal(&result, count);
}

void F_VariableRemove(RValue&, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    OVObjectBase* object = ResolveTarget(&args[0], self, other);
    const char* name = Arg_GetString(args, 1);
    int32_t id = ReadId(name);
    if (object == nullptr || id < 0 || object->m_pVariables == nullptr) return;
    VariableMap* variables = object->m_pVariables;
    RValue** found = variables->Find(id);
    if (found == nullptr) {
        // Compiled code keys a name that is also a built-in row by its named id.
        id = Variable_FindInstanceId(object, name);
        found = id >= 0 ? variables->Find(id) : nullptr;
    }
    if (found == nullptr) return;
    // The slot belongs to the map, so the cell pointer is taken out of it before Delete changes
    // the map.
    RValue* cell = *found;
    variables->Delete(id);
    RValue_Release(cell);
    // The cell goes back to the pool, so it must not keep the value just released.
    RValue_InitUndefined(cell);
    RValue_FreeCell(cell, nullptr);
}

// --- by variable id ----------------------------------------------------------------

void F_StructGetFromHash(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    OVObjectBase* object = ResolveTarget(&args[0], self, other);
    const int32_t id = Arg_GetInt32(args, 1);
    if (object == nullptr || !IsStorableId(id)) return;
    Variable_GetOnObject(object, id, kNoIndex, &result, false, false);
    UnsetToUndefined(result);
}

void F_StructSetFromHash(RValue&, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    OVObjectBase* object = ResolveTarget(&args[0], self, other);
    const int32_t id = Arg_GetInt32(args, 1);
    // A negative id, or one whose hash would mark a free slot, names no variable.
    if (object == nullptr || !IsStorableId(id)) return;
    Variable_SetOnObject(object, id, kNoIndex, &args[2]);
}

// Skips the built-in table, so a built-in's name gives its named id and not its row. It also adds
// a name that is new, so asking for a hash before the member exists still gives an id that
// F_StructSetFromHash can store under.
void F_VariableGetHash(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_InitReal(&result, -1.0);
    const char* name = Arg_GetString(args, 0);
    // This one name keeps the -1 set above, which the two hash calls then ignore as not storable.
    if (std::strcmp(name, "@@Dispose@@") == 0) return;
    result.real = Variable_InstanceIdByName(nullptr, name);
}
