// The internal built-ins that make objects and arrays, and that ask what a value is.
#include "runner/core/array/array_access.h"
#include "runner/core/array/array_thing.h"
#include "runner/core/error/error.h"
#include "runner/core/gc/gc.h"
#include "runner/core/object/accessor.h"
#include "runner/core/object/method_call.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/object_prototypes.h"
#include "runner/core/object/object_runtime_exceptions.h"
#include "runner/core/object/object_runtime_internal.h"
#include "runner/core/object/properties.h"
#include "runner/core/object/script_ref.h"
#include "runner/core/object/struct_building.h"
#include "runner/core/variable_names.h"
#include "runner/lang/internal_builtins_routines.h"
#include "runner/script/argument_getters.h"
#include "runner/script/builtin_table.h"
#include "runner/script/calls.h"
#include "runner/script/code.h"
#include "runner/script/script.h"
#include "runner/script/variable_cells.h"

namespace {

// Used for the constructor methods that ScriptConstructor stores in the global object;
// F_JSNewObject gives struct members the same attributes.
constexpr uint32_t GLOBAL_MEMBER_FLAGS = MEMBER_ATTRIBUTES;

bool IsUnset(const RValue* value) { return RValue_Kind(value) == VALUE_UNSET; }

// A bool counts too, so F_JSNewQWLObject reads it through Arg_GetInt32 as a script id, like the
// other number kinds.
bool IsPlainNumberKind(uint32_t kind)
{
    return kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64 || kind == VALUE_BOOL;
}

// The global object's member named like the script: a method of the script,
// stored there on first use. Unset when the id names no script.
void ScriptConstructor(int32_t scriptId, RValue* out)
{
    RValue_InitUnset(out);
    // Out is already unset here, so each refusal reaches the caller as a value that is not a
    // method.
    if (scriptId < CALLABLE_SCRIPT_BASE || !Script_Exists(scriptId) || g_pGlobalObject == nullptr) return;
    const char* name = Script_GetName(scriptId);
    const RValue* member = VariableCell_Find(g_pGlobalObject, Variable_InstanceIdByName(g_pGlobalObject, name));
    if (member == nullptr || IsUnset(member)) {
        HeldValue method;
        Method_NewUnbound(&method.value, scriptId, nullptr, nullptr);
        OVObjectBase_SetMemberValue(g_pGlobalObject, name, &method.value, GLOBAL_MEMBER_FLAGS);
        // Looked up again because the earlier search may have given null, and the member exists
        // only since the store above.
        member = VariableCell_Find(g_pGlobalObject, Variable_InstanceIdByName(g_pGlobalObject, name));
    }
    if (member != nullptr) *out = *member;
}

// Pointers to the arguments after the first, as Method_Call takes them.
class ConstructorArguments {
public:
    // The first argument is the constructor itself and is left out: argc 3 gives a count of 2,
    // pointing at args[1] and args[2], while argc 0 or 1 gives 0. The pointers refer to the
    // caller's array, so args must outlive this object.
    ConstructorArguments(int32_t argc, RValue* args) : m_count(argc > 1 ? argc - 1 : 0)
    {
        // Up to 16 pointers fit in the object itself; 17 or more go to the heap, which is why the
        // destructor compares against m_inline before deleting.
        m_pointers = m_count <= kInline ? m_inline : new RValue*[static_cast<size_t>(m_count)];
        for (int32_t i = 0; i < m_count; ++i) m_pointers[i] = &args[i + 1];
    }
    ~ConstructorArguments()
    {
        if (m_pointers != m_inline) delete[] m_pointers;
    }
    // A copy would share the heap block and delete it twice, or point into the inline storage of
    // the object it was copied from.
    ConstructorArguments(const ConstructorArguments&) = delete;
    ConstructorArguments& operator=(const ConstructorArguments&) = delete;

    int32_t Count() const { return m_count; }
    RValue** Pointers() { return m_pointers; }

private:
    static constexpr int32_t kInline = 16;
    RValue* m_inline[kInline];
    RValue** m_pointers;
    int32_t m_count;
};

// Restores the array owner tag however the scope is left.
class ArrayOwnerScope {
public:
    // The old tag is saved in the initialiser list, before the body overwrites the global.
    explicit ArrayOwnerScope(uint64_t owner) : m_saved(g_CurrentArrayOwner) { g_CurrentArrayOwner = owner; }
    ~ArrayOwnerScope() { g_CurrentArrayOwner = m_saved; }
    ArrayOwnerScope(const ArrayOwnerScope&) = delete;
    ArrayOwnerScope& operator=(const ArrayOwnerScope&) = delete;

private:
    uint64_t m_saved;
};

// The names are string literals, so the caller has nothing to free. A kind without a case,
// VALUE_ARRAY included, falls to the default text.
const char* TypeName(const RValue* value)
{
    const uint32_t kind = RValue_Kind(value);
    switch (kind) {
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_REF: return "number";
    case VALUE_STRING: return "string";
    case VALUE_UNDEFINED:
    case VALUE_UNSET: return "undefined";
    case VALUE_OBJECT: return Object_IsMethod(value->obj) ? "function" : "object";
    // Null answers "object", as typeof does in JavaScript.
    case VALUE_NULL: return "object";
    case VALUE_BOOL: return "boolean";
    default: return "[[unknown]]";
    }
}

}  // namespace

void F_JSNewQWLObject(RValue& result, CInstance* /*self*/, CInstance* other, int32_t argc, RValue* args)
{
    // The new struct goes into result before the constructor is checked, so the error returns
    // below leave an empty struct there, not the old value.
    RValue_Release(&result);
    JS_NewObject(&result);
    OVObjectBase* object = result.obj;

    if (argc == 0 || IsUnset(&args[0])) {
        JS_ThrowReferenceError("Trying to find a constructor which does not exist");
        return;
    }
    // Filled by plain assignment from the argument or the global member and not released at the
    // end, so it must be treated as borrowed. It stays unset when no branch below finds a method,
    // and the check after them catches that.
    RValue constructor;
    RValue_InitUnset(&constructor);
    const uint32_t kind = RValue_Kind(&args[0]);
    if (kind == VALUE_OBJECT)
        constructor = args[0];
    else if (kind == VALUE_REF && RValue_RefType(&args[0]) == REFTYPE_SCRIPT)
        ScriptConstructor(ScriptRef_FunctionId(&args[0]), &constructor);
    else if (IsPlainNumberKind(kind))
        ScriptConstructor(Arg_GetInt32(args, 0), &constructor);
    if (constructor.kind != VALUE_OBJECT || !Object_IsMethod(constructor.obj)) {
        Error_Show("Trying to construct something that isn't a function");
        return;
    }
    auto* method = static_cast<CScriptRef*>(constructor.obj);
    if ((method->m_flags & OBJECT_FLAG_CONSTRUCTOR) == 0) Error_Show("target function for 'new' must be a constructor");

    // The constructor's statics become the struct's prototype, so structs made by the same method
    // share them. The barrier follows the pointer store because the struct now refers to another
    // collected object.
    if (method->m_pStatics != nullptr) {
        object->m_pPrototype = method->m_pStatics;
        GC_WriteBarrier(object, method->m_pStatics);
    }
    GCContextScope context(object);
    // Only the payload: a constructor bound to nothing stays unbound, and
    // Method_Call runs it with the new struct as self either way.
    method->m_boundSelf.obj = object;
    // The payload counts as a reference only when the bound self has the object kind, so only then
    // is the barrier needed.
    if (method->m_boundSelf.kind == VALUE_OBJECT) GC_WriteBarrier(method, object);
    if (method->m_pScript != nullptr) {
        const char* name = CScript_GetName(method->m_pScript);
        object->m_pClassName = name;
        if (object->m_pPrototype != nullptr) object->m_pPrototype->m_pClassName = name;
    }
    Method_PrepareConstructor(method);

    ConstructorArguments rest(argc, args);
    // The constructor's return value is dropped; result keeps the struct made at the start.
    HeldValue discarded;
    Method_Call(AsInstance(object), other, &discarded.value, rest.Count(), &constructor, rest.Pointers());
}

// Every check comes before result is released, so a failed call leaves result as it was, unlike
// F_JSNewQWLObject. The function supplies its own construct routine, which receives result to
// fill.
void F_JSNew(RValue& result, CInstance* /*self*/, CInstance* other, int32_t argc, RValue* args)
{
    if (IsUnset(&args[0])) {
        JS_ThrowReferenceError("Trying to find a constructor which does not exist");
        return;
    }
    if (args[0].kind != VALUE_OBJECT) {
        Error_Show("Trying to construct something which isn't an object");
        return;
    }
    if (!Object_IsMethod(args[0].obj)) {
        Error_Show("Trying to construct something that isn't a function");
        return;
    }
    auto* function = static_cast<CScriptRef*>(args[0].obj);
    if (function->m_construct == nullptr) {
        Error_Show("Trying to construct something that does not have a constructor");
        return;
    }
    GCContextScope context(function);
    RValue_Release(&result);
    // Skips the function itself: with argc 3 the routine gets 2 arguments, starting at args[1].
    function->m_construct(&result, function, other, argc - 1, args + 1);
}

// Arguments come as name and value pairs. With argc 4, args[0] names the member holding args[1],
// and args[2] the one holding args[3]. A name given twice keeps the later value.
void F_JSNewObject(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t argc, RValue* args)
{
    RValue_Release(&result);
    JS_NewObject(&result);
    OVObjectBase* object = result.obj;
    GCContextScope context(object);
    // Testing i + 1 drops a trailing name without a value: argc 5 stores the pairs at 0 and 2 and
    // ignores args[4].
    for (int32_t i = 0; i + 1 < argc; i += 2) {
        const int32_t id = Variable_InstanceIdByName(object, RValue_GetStringOrEmpty(&args[i]));
        RValue* cell = VariableCell_GetOrCreate(object, id);
        RValue fresh;
        // The copy is taken before the cell is released, so giving up the old value cannot disturb
        // the new one.
        RValue_CopyConstruct(&fresh, &args[i + 1]);
        RValue_Release(cell);
        *cell = fresh;
        // Set after the assignment, which overwrote the cell's flags with those of the copied
        // value.
        cell->flags = MEMBER_ATTRIBUTES;
    }
}

void F_JSNewQWLArray(RValue& result, CInstance* self, CInstance* /*other*/, int32_t argc, RValue* args)
{
    RValue_Release(&result);
    result.arr = Array_Create();
    result.flags = 0;
    result.kind = VALUE_ARRAY;
    // Holds the owner tag at 0 while the elements are stored; the previous tag returns when the
    // function ends.
    ArrayOwnerScope owner(0);
    GCContextScope context(AsObject(self));
    // From the last: the array is sized once.
    for (int32_t i = argc - 1; i >= 0; --i) Array_SetElement(result.arr, &args[i], AsObject(self), i);
}

void F_JSNewProperty(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t argc, RValue* args)
{
    // Stands in for either missing argument. Note the order below: the second script argument is
    // passed to Accessor_Create ahead of the first.
    RValue none;
    RValue_InitUndefined(&none);
    RValue_Release(&result);
    Accessor_Create(&result, argc > 1 ? &args[1] : &none, argc > 0 ? &args[0] : &none);
}

// Links one static level to the next: self's prototype gets the named script's statics as its own
// prototype. The link is made on the shared prototype, not on self, so it holds for every struct
// using that prototype.
void F_JSCopyStatic(RValue& /*result*/, CInstance* self, CInstance* /*other*/, int32_t argc, RValue* args)
{
    if (self == nullptr) return;
    // Script_Get takes the index without the base, whereas ScriptConstructor passes its id on with
    // the base included.
    CScript* script = Script_Get(Arg_GetInt32(args, 0) - CALLABLE_SCRIPT_BASE);
    if (script == nullptr) return;
    // The statics of the script's code win; the script's own prototype serves when there is no
    // code or the code has none.
    OVObjectBase* statics = script->m_pCode != nullptr && script->m_pCode->m_pStatics != nullptr
                                ? script->m_pCode->m_pStatics
                                : CScript_GetPrototype(script);
    OVObjectBase* prototype = AsObject(self)->m_pPrototype;
    if (statics == nullptr || prototype == nullptr) return;
    prototype->m_pPrototype = statics;
    GC_WriteBarrier(prototype, statics);
}

// args[0] is the function on the right-hand side and args[1] the value tested. The result starts
// as false, so every early return answers false.
void F_JSInstanceOf(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t argc, RValue* args)
{
    RValue_Release(&result);
    RValue_InitBool(&result, false);
    result.flags = 0;
    if (IsUnset(&args[1])) {
        JS_ThrowReferenceError("lhs of instanceof does not exist");
        return;
    }
    if (IsUnset(&args[0])) {
        JS_ThrowReferenceError("rhs of instanceof does not exist");
        return;
    }
    const RValue* function = &args[0];
    if (function->kind != VALUE_OBJECT) {
        Error_Show("Trying to look for instances of something which isn't an object");
        return;
    }
    if (function->obj == nullptr) return;
    if (!Object_IsMethod(function->obj)) {
        Error_Show("Trying to find instances of something which isn't a function (2)");
        return;
    }
    auto* method = static_cast<CScriptRef*>(function->obj);
    if (method->m_instanceTest == nullptr) {
        Error_Show("Trying to find instances of something which isn't a function (1)");
        return;
    }
    // Only 1 means true. An answer of 2 also shows an error and, like the remaining values, leaves
    // the result false.
    const int32_t answer = method->m_instanceTest(method, &args[1]);
    if (answer == 2) Error_Show("Left-hand side of instanceof is not an object");
    if (answer == 1) RValue_InitBool(&result, true);
}

void F_JSTypeOf(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t argc, RValue* args)
{
    // A call without arguments is answered as for an unset value: "undefined".
    RValue unset;
    RValue_InitUnset(&unset);
    RValue_SetString(&result, TypeName(argc > 0 ? &args[0] : &unset));
}
