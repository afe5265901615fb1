/*
 * Converts a struct and the values it holds into a tree of json-c objects, with Struct_ToJSON and
 * ValueToJSON calling each other for nested content. A visited set holds the arrays and structs
 * now open on the path, and a nested value that meets one again becomes null instead of recursing
 * without end. Numbers that JSON or a double cannot carry become marked strings.
 */
#include "runner/core/object/struct_json.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <json-c/json.h>

#include "runner/core/object/object_base.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/visited_set.h"
#include "runner/core/variable_names.h"

namespace {

// The hidden member that marks a struct whose statics were initialised.
constexpr int32_t JSON_STATIC_MARKER_ID = 99999;

json_object* ValueToJSON(const RValue* value);

// Marks an array record or object as being converted for the life of a scope.
class JSONVisitScope {
public:
    // Inserts without looking, so nested conversions test for the key first; m_key must stay
    // declared before m_position, which is made from it.
    explicit JSONVisitScope(const void* key) : m_key(VisitedSet_KeyOf(key)), m_position(VisitedSet_Insert(m_key)) {}
    // Leaving the scope frees the key again, so a struct held by two members is written in full
    // both times.
    ~JSONVisitScope() { VisitedSet_Remove(m_position, m_key); }
    JSONVisitScope(const JSONVisitScope&) = delete;
    JSONVisitScope& operator=(const JSONVisitScope&) = delete;

private:
    uint64_t m_key;
    int32_t m_position;
};

json_object* Int64ToJSON(int64_t integer)
{
    if (integer >= -2147483647 && integer <= 2147483646) return json_object_new_int64(integer);
    const auto real = static_cast<double>(integer);
    // A double is used only if it converts back exactly: 2147483647 passes, while 9007199254740993
    // rounds to 9007199254740992 and becomes "@i64@20000000000001$i64$".
    if (Real_TruncateToInt64(real) == integer) return json_object_new_double(real);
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
    if (array == nullptr || VisitedSet_Contains(VisitedSet_KeyOf(array))) return nullptr;
    JSONVisitScope visit(array);
    json_object* items = json_object_new_array();
    // A null result is still added, so later items keep their index.
    for (int32_t i = 0; i < array->m_length; ++i) json_object_array_add(items, ValueToJSON(&array->m_pItems[i]));
    return items;
}

json_object* ObjectToJSON(OVObjectBase* object)
{
    // The test must come before Struct_ToJSON, which marks the object itself and does not look
    // first.
    if (object == nullptr || VisitedSet_Contains(VisitedSet_KeyOf(object))) return nullptr;
    return Struct_ToJSON(object);
}

// The JSON form of a member's value. Data-structure references and asset
// names join when the file subsystem's writer takes this over.
json_object* ValueToJSON(const RValue* value)
{
    switch (RValue_Kind(value)) {
    case VALUE_INT32: return json_object_new_int(value->v32);
    case VALUE_REF: {
        char text[96];
        std::snprintf(text, sizeof text, "@ref %s(%d)", RefType_Name(RValue_RefType(value)), RValue_RefIndex(value));
        return json_object_new_string(text);
    }
    case VALUE_INT64: return Int64ToJSON(value->v64);
    case VALUE_BOOL: return json_object_new_boolean(value->real != 0.0);
    case VALUE_REAL: return RealToJSON(value->real);
    case VALUE_PTR: {
        if (value->ptr == nullptr) return nullptr;
        char text[24];
        std::snprintf(text, sizeof text, "%p", value->ptr);
        return json_object_new_string(text);
    }
    case VALUE_STRING: return json_object_new_string(RValue_TextOrEmpty(value));
    case VALUE_ARRAY: return ArrayToJSON(value->arr);
    case VALUE_OBJECT: return ObjectToJSON(value->obj);
    default: return nullptr;
    }
}

}  // namespace

json_object* Struct_ToJSON(OVObjectBase* object)
{
    // Marked here, so that a struct holding itself shows null inside itself
    // also when it is converted directly.
    JSONVisitScope visit(object);
    json_object* json = json_object_new_object();
    for (OVObjectBase* holder = object; holder != nullptr; holder = holder->m_pPrototype) {
        if (holder->m_pVariables == nullptr) continue;
        holder->m_pVariables->ForEach([&](int32_t id, RValue* cell) {
            // A skipped member does not claim its name: if the object's own cell is unset, a
            // prototype's value of that name can still appear.
            if (RValue_Kind(cell) == VALUE_UNSET || id == JSON_STATIC_MARKER_ID) return;
            if (cell->kind == VALUE_OBJECT && Object_IsMethod(cell->obj)) return;
            const char* name = Variable_NameById(holder, id);
            // Nearer holders win: with hp 5 in the object and hp 100 in its prototype, 5 stays. A
            // name stored with a null value counts as present.
            if (json_object_object_get_ex(json, name, nullptr)) return;
            json_object_object_add(json, name, ValueToJSON(cell));
        });
    }
    return json;
}
