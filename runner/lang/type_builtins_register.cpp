/*
 * Enters the type tests, the method and weak reference functions and int64 into the built-in table
 * under their script names. Constant rows pair each name with its routine and argument count, and
 * RegisterRows passes them on from first to last. The three groups can be registered separately,
 * or together through TypeBuiltins_Register.
 */
#include "runner/lang/type_builtins.h"
#include "runner/script/builtin_table.h"

namespace {

struct TypeRow {
    const char* name;
    BuiltinRoutine routine;
    // -1 stands for a varying number, which the routine checks itself: F_WeakRefAnyAlive takes 1
    // to 3.
    int32_t argumentCount;
};

constexpr TypeRow kTypesAndMethods[] = {
    {"is_bool", F_IsBool, 1},
    {"is_real", F_IsReal, 1},
    {"is_numeric", F_IsNumeric, 1},
    {"is_string", F_IsString, 1},
    {"is_array", F_IsArray, 1},
    {"is_undefined", F_IsUndefined, 1},
    {"is_int32", F_IsInt32, 1},
    {"is_int64", F_IsInt64, 1},
    {"is_ptr", F_IsPtr, 1},
    {"is_struct", F_IsStruct, 1},
    {"is_callable", F_IsCallable, 1},
    {"is_handle", F_IsHandle, 1},
    {"method", F_Method, 2},
    {"method_get_index", F_MethodGetIndex, 1},
    {"method_get_self", F_MethodGetSelf, 1},
    {"method_call", F_MethodCall, -1},
    {"is_method", F_IsMethod, 1},
    {"is_nan", F_IsNaN, 1},
    {"is_infinity", F_IsInfinity, 1},
    {"typeof", F_Typeof, 1},
    {"instanceof", F_Instanceof, 1},
    {"is_instanceof", F_IsInstanceof, 2},
};

constexpr TypeRow kWeakRefs[] = {
    {"weak_ref_create", F_WeakRefCreate, 1},
    {"weak_ref_alive", F_WeakRefAlive, 1},
    {"weak_ref_any_alive", F_WeakRefAnyAlive, -1},
};

// N comes from the array, so a new row needs no count changed.
template <size_t N>
void RegisterRows(const TypeRow (&rows)[N])
{
    for (const TypeRow& row : rows) Builtin_Register(row.name, row.routine, row.argumentCount);
}

}  // namespace

void TypeBuiltins_RegisterTypesAndMethods() { RegisterRows(kTypesAndMethods); }

void TypeBuiltins_RegisterInt64() { Builtin_Register("int64", F_Int64, 1); }

void TypeBuiltins_RegisterWeakRefs() { RegisterRows(kWeakRefs); }

void TypeBuiltins_Register()
{
    TypeBuiltins_RegisterTypesAndMethods();
    TypeBuiltins_RegisterInt64();
    TypeBuiltins_RegisterWeakRefs();
}
