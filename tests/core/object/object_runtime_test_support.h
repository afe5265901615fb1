// What the object-runtime tests share: calls of the internal built-ins by
// name, the message of a reported error, and a few value makers.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "runner/bindings/builtin_registry.h"
#include "runner/compiled_code/compiled_code.h"
#include "runner/core/error/error.h"
#include "runner/core/error/error_exception.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/object/object_prototypes.h"
#include "runner/core/value/value_text.h"
#include "runner/core/variable_names.h"
#include "runner/gamedata/game_data.h"
#include "runner/lang/internal_builtins.h"
#include "runner/script/builtin_table.h"

namespace object_runtime_test {

// The link row compiled code would hold for an internal built-in.
inline OVCVarRow Row(const char* name)
{
    OVCVarRow row{name, -1};
    if (!Builtin_Find(name, &row.id)) {
        BuiltinRegistry_RegisterGroups();
        Builtin_Find(name, &row.id);
    }
    return row;
}

// Calls the built-in as compiled code does: Call("@@typeof@@", self, other, args...).
template <typename... Args>
qwl::Value Call(const char* name, CInstance* self, CInstance* other, Args&&... args)
{
    const OVCVarRow row = Row(name);
    qwl::Value result;
    qwl::CallBuiltin(self, other, result.get(), row, args...);
    return result;
}

// The message of the script exception the action raises as a loaded game
// would; "<nothing thrown>" when it raises none.
inline std::string ErrorOf(const std::function<void()>& action)
{
    const bool wasThrowing = g_ErrorsThrow;
    g_ErrorsThrow = true;
    std::string message = "<nothing thrown>";
    try {
        action();
    } catch (OVQWLException& exception) {
        message = OVQWLException_GetMessage(exception);
    }
    g_ErrorsThrow = wasThrowing;
    g_ErrorPending = false;
    return message;
}

// Member names are read back from the instance-name table, which games of
// the current format use.
class NewFormatNames {
public:
    NewFormatNames() : m_saved(g_VariableNamesFromInstanceTable) { g_VariableNamesFromInstanceTable = true; }
    ~NewFormatNames() { g_VariableNamesFromInstanceTable = m_saved; }
    NewFormatNames(const NewFormatNames&) = delete;
    NewFormatNames& operator=(const NewFormatNames&) = delete;

private:
    bool m_saved;
};

inline std::string TextOf(const RValue* value)
{
    char* base = nullptr;
    char* cursor = nullptr;
    int32_t capacity = 0;
    RValue_AppendString(&cursor, &base, &capacity, value);
    std::string text(base);
    MM_Free(base);
    return text;
}

inline qwl::Value ObjectValue(OVObjectBase* object)
{
    RValue raw;
    RValue_InitObject(&raw, object);
    raw.flags = 0;
    return qwl::Value(raw);
}

// An int32 value (kind 7): RValue_InitInt makes a real.
inline qwl::Value Int32(int32_t integer)
{
    RValue raw{};
    raw.v32 = integer;
    raw.kind = VALUE_INT32;
    return qwl::Value(raw);
}

// A string record that holds no text, as RValue_InitString(value, nullptr) makes.
inline qwl::Value NoText()
{
    qwl::Value value;
    RValue_InitString(value.get(), nullptr);
    return value;
}

// A plain object of class "Object", as the struct literal makes one.
inline OVObjectBase* NewObject()
{
    RValue value;
    JS_NewObject(&value);
    return value.obj;
}

}  // namespace object_runtime_test
