// What the data-structure tests share (declared again at the top of each of
// them): values of every kind, the built-ins called by name as compiled code
// calls them with reports thrown as in a loaded game, and structures shown as
// short text. No tests of its own.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "runner/bindings/builtin_registry.h"
#include "runner/collections/ds_builtins.h"
#include "runner/collections/ds_list.h"
#include "runner/collections/ds_map.h"
#include "runner/collections/ds_registry.h"
#include "runner/compiled_code/compiled_code.h"
#include "runner/core/error/error.h"
#include "runner/core/error/error_exception.h"
#include "runner/script/builtin_table.h"
#include "tests/core/gc/gc_test_world.h"

namespace ds_test {

using qwl::Value;

// Payload and kind go in bit for bit with the flags zeroed, so a test can also put the DS_MARK
// bits into the kind.
Value Raw(uint64_t payload, uint32_t kind)
{
    RValue raw{};
    raw.v64 = static_cast<int64_t>(payload);
    raw.kind = kind;
    return Value(raw);
}

// The step through uint32_t stops sign extension: -1 becomes the payload 0x00000000FFFFFFFF, with
// its upper half zero.
Value I32(int32_t integer) { return Raw(static_cast<uint32_t>(integer), VALUE_INT32); }
Value I64(int64_t integer) { return Raw(static_cast<uint64_t>(integer), VALUE_INT64); }
Value Ref(uint32_t typeCode, int32_t index)
{
    RValue raw{};
    RValue_InitRefTyped(&raw, typeCode, index);
    return Value(raw);
}

// Puts the shared state into a known form; End resets it. Errors must throw here, because ErrorOf
// learns of a report by catching it.
void Begin()
{
    gc_test::MakeGlobalObject();
    int32_t id = -1;
    // Finding one known built-in shows that the table is already filled, so a second Begin in the
    // same process does not register the groups again.
    if (!Builtin_Find("ds_map_create", &id)) {
        BuiltinRegistry_RegisterGroups();
    }
    g_ErrorsThrow = true;
    DS_SetPrecision(1e-08);
    DS_FreeAll();
}

void End()
{
    DS_FreeAll();
    DS_SetPrecision(1e-08);
    g_ErrorsThrow = false;
    // A report that did not throw can leave this flag set, and the next test would then start with
    // it.
    g_ErrorPending = false;
}

Value Call(const char* name, const std::vector<Value>& args)
{
    int32_t id = -1;
    EXPECT_TRUE(Builtin_Find(name, &id)) << name;
    std::vector<RValue> raw;
    // These are plain copies that take no reference of their own; args holds the references and
    // outlives the call.
    for (const Value& arg : args) raw.push_back(*arg.get());
    Value result;
    CurrentBuiltinScope running(Builtin_Row(id));
    Builtin_Row(id)->routine(*result.get(), nullptr, nullptr, static_cast<int32_t>(raw.size()), raw.data());
    return result;
}

// Returns the thrown message, or an empty text when nothing was thrown, so comparing with ""
// checks that no report came.
std::string ErrorOf(const char* name, const std::vector<Value>& args)
{
    try {
        Call(name, args);
    } catch (OVQWLException& exception) {
        std::string message = OVQWLException_GetMessage(exception);
        // The message is copied into a std::string first, since its text may belong to the value
        // released here.
        RValue_Release(&exception.value);
        return message;
    }
    return "";
}

// The mark bits are read from the whole kind word and become a prefix, while RValue_Kind gives the
// kind without them: a real 3 marked as a list shows as "L:3".
std::string Show(const RValue* value)
{
    char text[64];
    std::string marks;
    if ((value->kind & DS_MARK_LIST) != 0) marks += "L";
    if ((value->kind & DS_MARK_MAP) != 0) marks += "M";
    if (!marks.empty()) marks += ":";
    switch (RValue_Kind(value)) {
    case VALUE_REAL: std::snprintf(text, sizeof text, "%.10g", value->real); break;
    case VALUE_STRING: return marks + "\"" + RValue_GetStringOrEmpty(value) + "\"";
    case VALUE_BOOL: return marks + (value->real != 0 ? "true" : "false");
    case VALUE_UNDEFINED: return marks + "undefined";
    case VALUE_INT32: std::snprintf(text, sizeof text, "i32 %d", value->v32); break;
    case VALUE_INT64: std::snprintf(text, sizeof text, "i64 %lld", static_cast<long long>(value->v64)); break;
    case VALUE_REF:
        std::snprintf(text, sizeof text, "%s %d", RefType_Name(RValue_RefType(value)), RValue_RefIndex(value));
        break;
    case VALUE_ARRAY: {
        std::string items = "[";
        // An array value without a record shows as "[]", the same as an empty array.
        for (int32_t i = 0; value->arr != nullptr && i < value->arr->m_length; ++i)
            items += (i > 0 ? "," : "") + Show(&value->arr->m_pItems[i]);
        return marks + items + "]";
    }
    default: std::snprintf(text, sizeof text, "kind %u", RValue_Kind(value)); break;
    }
    return marks + text;
}

std::string ShowList(int32_t list)
{
    const CDS_List* found = DsList_Slot(list);
    if (found == nullptr) return "no list";
    std::string text = "[";
    for (int32_t i = 0; i < found->Size(); ++i) text += (i > 0 ? "," : "") + Show(found->Get(i));
    return text + "]";
}

std::string ShowMap(int32_t map)
{
    const CDS_Map* found = DsMap_Slot(map);
    if (found == nullptr) return "no map";
    std::string text = "{";
    found->ForEach([&](const DsMapEntry& entry) {
        // More than the opening brace means an entry is already there. Entries come in the map's
        // own iteration order.
        if (text.size() > 1) text += ",";
        text += Show(&entry.key) + ":" + Show(&entry.value);
    });
    return text + "}";
}

}  // namespace ds_test
