/*
 * Converts runner values to json-c trees and back by two recursive walks. Writing enters at
 * JSON_FromRValue, which runs the replacer and then ConvertValue; the container writers call
 * JSON_FromRValue again for each child, so a replacer sees a parent before its children. Reading
 * enters at JSON_ToRValue, which builds the children first and runs the reviver last, so a reviver
 * sees children before their parent. Both walks take their hooks from the shared s_settings, so a
 * JsonSettingsScope must be alive around the outermost call for a hook to apply.
 */
#include "runner/json/json_convert.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <json-c/json.h>
#include <string>

#include "runner/collections/ds_list.h"
#include "runner/collections/ds_map.h"
#include "runner/collections/ds_registry.h"
#include "runner/core/array/array_access.h"
#include "runner/core/array/array_thing.h"
#include "runner/core/gc/gc.h"
#include "runner/core/object/method_call.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/plain_struct.h"
#include "runner/core/object/struct_building.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/held_value.h"
#include "runner/core/variable_names.h"
#include "runner/json/json_ds.h"
#include "runner/json/json_hooks.h"
#include "runner/json/json_visit.h"
#include "runner/lang/type_builtins.h"
#include "runner/script/calls.h"

// Constant-initialised, so the entries are already null before any dynamic initialiser runs, and
// hooks filled in by one are not wiped later.
constinit JsonAssetHooks g_JsonAssetHooks;

namespace {

// The replacer and reviver in here are borrowed pointers: the values they point at must outlive
// the scope that installed them.
JsonSettings s_settings;
std::string s_lastErrorText;

// The hidden member that marks a struct whose statics were initialised.
constexpr int32_t STATIC_MARKER_ID = 99999;
// The top byte of a reference type is its group, the low 24 bits the kind within it: 0x01000005 is
// kind 5 of the asset group.
constexpr uint32_t REF_GROUP_MASK = 0xff000000u;
constexpr uint32_t REF_GROUP_ASSET = 0x01000000u;

// Calls a replacer or reviver (a method, a script reference or a function
// number) with (key, copy of value); out is initialised.
void CallHook(const RValue* hook, const char* key, const RValue* value, RValue* out)
{
    RValue args[2];
    RValue_InitString(&args[0], key != nullptr ? key : "");
    RValue_CopyConstruct(&args[1], value);
    // A destructor does the release, so both arguments are freed even when the hook leaves through
    // a thrown runtime error.
    struct Release {
        RValue* args;
        ~Release()
        {
            RValue_Release(&args[0]);
            RValue_Release(&args[1]);
        }
    } release{args};
    RValue callee = *hook;
    RValue* pointers[] = {&args[0], &args[1]};
    auto* global = reinterpret_cast<CInstance*>(g_pGlobalObject);
    Method_Call(global, global, out, 2, &callee, pointers);
}

// The structure index a marked value holds: a number or a reference.
int32_t MarkedIndex(const RValue* value)
{
    if (RValue_Kind(value) == VALUE_REF) return RValue_RefIndex(value);
    const double real = RValue_ToReal(value);
    // NaN and the infinities have no integer to truncate to, so they become -1.
    return std::isfinite(real) ? Real_TruncateToInt32(real) : -1;
}

// Sets no visit mark of its own, because DsMap_ToJsonObject opens a JsonVisitScope for the map;
// lists are marked by their writer below.
json_object* MapToJSON(const RValue* value)
{
    const CDS_Map* map = DsMap_Slot(MarkedIndex(value));
    if (map == nullptr || Json_Visiting(map)) return nullptr;
    return DsMap_ToJsonObject(map);
}

json_object* ListToJSON(const RValue* value)
{
    const CDS_List* list = DsList_Slot(MarkedIndex(value));
    if (list == nullptr || Json_Visiting(list)) return nullptr;
    // Must follow the Json_Visiting test: marked any earlier, the list would find itself and be
    // written as null.
    JsonVisitScope visit(list);
    JsonTreeHolder items(json_object_new_array_ext(list->m_count));
    char key[16];
    for (int32_t i = 0; i < list->m_count; ++i) {
        std::snprintf(key, sizeof key, "%d", i);
        // The array takes over the child's reference, so only the array needs a holder. A null
        // child is still added, as JSON null, which keeps later elements at their positions.
        json_object_array_add(items.get(), JSON_FromRValue(key, &list->m_pItems[i]));
    }
    return items.release();
}

// Assets are written by name, the three numbered groups by index. A type of any other group is
// written without parentheses, and JSON_DecodeRef reads such a text back as undefined.
json_object* RefToJSON(const RValue* value)
{
    const uint32_t type = RValue_RefType(value);
    const char* typeName = RefType_Name(type);
    std::string text = std::string("@ref ") + typeName;
    const uint32_t group = type & REF_GROUP_MASK;
    if (group == REF_GROUP_ASSET) {
        const char* name = g_JsonAssetHooks.getName != nullptr
                               ? g_JsonAssetHooks.getName(RValue_RefIndex(value), static_cast<int32_t>(type & 0xffffff))
                               : nullptr;
        text += "(";
        if (name != nullptr) text += name;
        text += ")";
    } else if (group == 0x02000000u || group == 0x04000000u || group == 0x08000000u) {
        text += "(" + std::to_string(RValue_RefIndex(value)) + ")";
    }
    return json_object_new_string(text.c_str());
}

// Tries a JSON integer, then a double if that loses nothing, then hex text. 5000000000 survives
// the round trip through double and is written as one; 9007199254740993 would round to
// 9007199254740992, so it becomes "@i64@20000000000001$i64$".
json_object* Int64ToJSON(int64_t integer)
{
    if (integer >= -2147483647 && integer <= 2147483646) return json_object_new_int64(integer);
    const auto real = static_cast<double>(integer);
    // A double outside the int64 range does not truncate back: write the text.
    if (real >= -9223372036854775808.0 && real < 9223372036854775808.0 && static_cast<int64_t>(real) == integer)
        return json_object_new_double(real);
    // Needs 27 bytes at most: five of prefix, sixteen hex digits, five of suffix and the
    // terminator.
    char text[48];
    std::snprintf(text, sizeof text, "@i64@%" PRIx64 "$i64$", static_cast<uint64_t>(integer));
    return json_object_new_string(text);
}

json_object* RealToJSON(double real)
{
    if (std::isnan(real)) return json_object_new_string("@@nan$$");
    if (std::isinf(real)) return json_object_new_string(real > 0 ? "@@infinity$$" : "@@-infinity$$");
    return json_object_new_double(real);
}

json_object* ArrayToJSON(const RefArray* array)
{
    if (array == nullptr || Json_Visiting(array)) return nullptr;
    // The mark lasts only as long as this call, so an array held twice side by side is written in
    // full both times; only nesting inside itself gives null.
    JsonVisitScope visit(array);
    JsonTreeHolder items(json_object_new_array_ext(array->m_length));
    char key[16];
    for (int32_t i = 0; i < array->m_length; ++i) {
        std::snprintf(key, sizeof key, "%d", i);
        json_object_array_add(items.get(), JSON_FromRValue(key, &array->m_pItems[i]));
    }
    return items.release();
}

// Own members first, then the prototypes', each name once.
json_object* ObjectToJSON(OVObjectBase* object)
{
    if (object == nullptr || Json_Visiting(object)) return nullptr;
    JsonVisitScope visit(object);
    JsonTreeHolder json(json_object_new_object());
    for (OVObjectBase* holder = object; holder != nullptr; holder = holder->m_pPrototype) {
        if (holder->m_pVariables == nullptr) continue;
        holder->m_pVariables->ForEach([&](int32_t id, RValue* cell) {
            // Skipped cells do not claim their name: an unset cell or a method on the object
            // itself leaves a prototype's plain member of the same name free to be written.
            // Neither is shown to the replacer.
            if (RValue_Kind(cell) == VALUE_UNSET || id == STATIC_MARKER_ID) return;
            if (RValue_Kind(cell) == VALUE_OBJECT && cell->obj != nullptr && OVObjectBase_IsMethod(cell->obj)) return;
            const char* name = Variable_NameById(holder, id);
            // The lookup succeeds for a member whose value is JSON null too, so an own member
            // written as null still hides the prototype's.
            if (name == nullptr || json_object_object_get_ex(json.get(), name, nullptr)) return;
            json_object_object_add(json.get(), name, JSON_FromRValue(name, cell));
        });
    }
    return json.release();
}

json_object* ConvertValue(const RValue* value)
{
    // The marks come before the kind switch because a marked value is otherwise an ordinary number
    // or reference, and would be written as its bare index.
    if ((value->kind & DS_MARK_MAP) != 0) return MapToJSON(value);
    if ((value->kind & DS_MARK_LIST) != 0) return ListToJSON(value);
    switch (RValue_Kind(value)) {
    case VALUE_INT32: return json_object_new_int(value->v32);
    case VALUE_REF: return RefToJSON(value);
    case VALUE_INT64: return Int64ToJSON(value->v64);
    case VALUE_BOOL: return json_object_new_boolean(value->real != 0.0);
    case VALUE_REAL: return RealToJSON(value->real);
    case VALUE_PTR: {
        if (value->ptr == nullptr) return nullptr;
        char text[24];
        std::snprintf(text, sizeof text, "%p", value->ptr);
        return json_object_new_string(text);
    }
    case VALUE_STRING: return json_object_new_string(RValue_GetStringOrEmpty(value));
    case VALUE_ARRAY: return ArrayToJSON(value->arr);
    case VALUE_OBJECT: return ObjectToJSON(value->obj);
    // Undefined and the remaining kinds have no JSON form and become JSON null.
    default: return nullptr;
    }
}

// A number the JSON integer gives: an int64 beyond 32 bits, else a real.
void IntegerToRValue(RValue* result, json_object* object)
{
    const int64_t integer = json_object_get_int64(object);
    // The range is symmetric, so -2147483647 is read as a real but -2147483648 as an int64.
    if (integer > 2147483647 || integer < -2147483647) {
        result->v64 = integer;
        result->flags = 0;
        result->kind = VALUE_INT64;
    } else {
        RValue_InitReal(result, static_cast<double>(integer));
    }
}

void ObjectToRValue(RValue* result, json_object* object)
{
    RValue_SetNewStruct(result);
    Struct_InitObject(result);
    OVObjectBase* made = result->obj;
    made->m_pClassName = "___struct___";
    GCContextScope filling(made);
    json_object_object_foreach(object, name, member)
    {
        HeldValue converted;
        JSON_ToRValue(converted.get(), name, member);
        OVObjectBase_SetMemberValue(made, name, converted.get(), 0);
    }
}

void ArrayToRValue(RValue* result, json_object* array)
{
    const auto length = static_cast<int32_t>(json_object_array_length(array));
    RefArray* made = Array_Create();
    made->m_ownerTag = g_CurrentArrayOwner;
    // The result is a complete, empty array value before any element is converted, which lets the
    // zero-length case return early.
    result->arr = made;
    result->flags = 0;
    result->kind = VALUE_ARRAY;
    if (length == 0) return;
    // Grown once to full size, so the loop can fill the slots in any order.
    Array_GrowToInclude(made, length - 1);
    GCContextScope filling(made->m_pOwner);
    char key[16];
    // Runs from last to first, and so does the reviver: for three elements it is told "2", "1",
    // "0".
    for (int32_t i = length - 1; i >= 0; --i) {
        std::snprintf(key, sizeof key, "%d", i);
        HeldValue converted;
        JSON_ToRValue(converted.get(), key, json_object_array_get_idx(array, i));
        RValue_Assign(&made->m_pItems[i], converted.get());
    }
}

}  // namespace

// The whole set is replaced, not merged: an inner scope without a reviver switches the outer one
// off until it ends. Scopes must end in reverse order of creation, as locals do.
JsonSettingsScope::JsonSettingsScope(const JsonSettings& settings) : m_saved(s_settings) { s_settings = settings; }

JsonSettingsScope::~JsonSettingsScope() { s_settings = m_saved; }

bool JSON_IsCallable(const RValue* value)
{
    return value != nullptr && Value_IsCallable(value);
}

json_object* JSON_FromRValue(const char* key, const RValue* value)
{
    // Taken again at each level of nesting, so the lock has to be re-entrant for the thread that
    // holds it. It is also held while the replacer runs.
    DsLockScope lock;
    if (JSON_IsCallable(s_settings.replacer)) {
        HeldValue replaced;
        CallHook(s_settings.replacer, key, value, replaced.get());
        // Goes straight to ConvertValue; passing the answer through JSON_FromRValue would call the
        // replacer on its own output again and again.
        return ConvertValue(replaced.get());
    }
    return ConvertValue(value);
}

void JSON_StringToRValue(RValue* result, const char* text, int32_t length, bool keepStrings)
{
    if (keepStrings || text[0] != '@') {
        RValue_InitString(result, text);
        return;
    }
    if (std::strncmp(text, "@ref ", 5) == 0) {
        JSON_DecodeRef(result, text);
        return;
    }
    // Prefix and suffix take ten characters, so a length above 10 guarantees something between
    // them and keeps the two from overlapping.
    if (std::strncmp(text, "@i64@", 5) == 0 && length > 10 && std::strcmp(text + length - 5, "$i64$") == 0) {
        uint64_t bits = 0;
        if (std::sscanf(text, "@i64@%" SCNx64, &bits) == 1) {
            // The digits are the unsigned bit pattern, so the cast restores the sign:
            // 8000000000000001 gives -9223372036854775807.
            result->v64 = static_cast<int64_t>(bits);
            result->flags = 0;
            result->kind = VALUE_INT64;
            return;
        }
    }
    if (std::strcmp(text, "@@nan$$") == 0) return RValue_InitReal(result, std::nan(""));
    if (std::strcmp(text, "@@infinity$$") == 0) return RValue_InitReal(result, INFINITY);
    if (std::strcmp(text, "@@-infinity$$") == 0) return RValue_InitReal(result, -INFINITY);
    RValue_InitString(result, text);
}

void JSON_DecodeRef(RValue* result, const char* text)
{
    // Set first, so that each early return below leaves undefined. The caller must have matched
    // "@ref " already, since the search starts at the sixth character.
    RValue_InitUndefined(result);
    const char* open = std::strchr(text + 5, '(');
    if (open == nullptr) return;
    const std::string typeName(text + 5, open);
    const int32_t code = RefType_FromName(typeName.c_str());
    if (code == -1) return;
    const char* close = std::strchr(open + 1, ')');
    const std::string argument = close != nullptr ? std::string(open + 1, close) : std::string(open + 1);
    const auto type = static_cast<uint32_t>(code);
    const uint32_t group = type & REF_GROUP_MASK;
    int32_t index = -1;
    if (group == REF_GROUP_ASSET) {
        if (g_JsonAssetHooks.findByName == nullptr) return;
        int32_t kind = -1;
        index = g_JsonAssetHooks.findByName(argument.c_str(), &kind);
        // A lookup by name numbers backgrounds and tile sets 9 only; a
        // background reference (4) names the same table.
        const auto wanted = static_cast<int32_t>(type & 0xffffff);
        if (index < 0 || (kind != wanted && !(kind == 9 && wanted == 4))) return;
    } else if (group == 0x02000000u || group == 0x04000000u || group == 0x08000000u) {
        char* end = nullptr;
        const long parsed = std::strtol(argument.c_str(), &end, 10);
        // Rejects an argument without digits, one with trailing text such as "12x", and a number
        // beyond 32 bits.
        if (argument.empty() || *end != '\0' || parsed < INT32_MIN || parsed > INT32_MAX) return;
        index = static_cast<int32_t>(parsed);
    } else {
        return;
    }
    if (Ref_IsValid(type, index)) RValue_InitRefTyped(result, type, index);
}

void JSON_ToRValue(RValue* result, const char* key, json_object* object)
{
    // json-c represents JSON null as a null pointer and reports json_type_null for it, so null
    // reaches the default case and becomes undefined.
    switch (json_object_get_type(object)) {
    case json_type_boolean: RValue_InitBool(result, json_object_get_boolean(object) != 0); break;
    case json_type_double: RValue_InitReal(result, json_object_get_double(object)); break;
    case json_type_int: IntegerToRValue(result, object); break;
    case json_type_object: ObjectToRValue(result, object); break;
    case json_type_array: ArrayToRValue(result, object); break;
    case json_type_string:
        JSON_StringToRValue(result, json_object_get_string(object), json_object_get_string_len(object),
                            s_settings.keepStrings);
        break;
    default: RValue_InitUndefined(result); break;
    }
    if (JSON_IsCallable(s_settings.reviver)) {
        HeldValue revived;
        CallHook(s_settings.reviver, key, result, revived.get());
        // The old value is released first because RValue_CopyConstruct treats its target as raw
        // storage; revived keeps its own hold on the new value meanwhile.
        RValue_Release(result);
        RValue_CopyConstruct(result, revived.get());
    }
}

json_object* JSON_ParseText(const char* text)
{
    json_tokener_error error = json_tokener_success;
    // The text "null" parses successfully to a null pointer, so callers cannot tell it from a
    // failure by the result alone. Success leaves an earlier error text in place.
    json_object* parsed = json_tokener_parse_verbose(text, &error);
    if (error != json_tokener_success) s_lastErrorText = json_tokener_error_desc(error);
    return error == json_tokener_success ? parsed : nullptr;
}

// The pointer is good only until the text is next set or cleared.
const char* JSON_LastErrorText() { return s_lastErrorText.c_str(); }

void JSON_SetLastErrorText(const char* text) { s_lastErrorText = text != nullptr ? text : ""; }

// Call it outside any JsonSettingsScope: a live one would put its saved settings back over the
// reset when it ends.
void JSON_ResetState()
{
    s_settings = JsonSettings{};
    s_lastErrorText.clear();
}
