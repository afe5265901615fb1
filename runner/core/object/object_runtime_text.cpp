/*
 * Renders structs and methods as text. Struct_ToString walks the struct's own variables and then
 * its prototypes, passing each candidate through a member list that filters, separates and writes
 * into one growing buffer; the finished text is then stored in the result. The builtin routines
 * only adapt self to these functions. Struct_ToStringForText works from the other end: it looks up
 * the object's "toString" member and calls it, so a script's own method can decide the text.
 */
#include "runner/core/object/object_runtime_text.h"

#include <algorithm>
#include <cstring>

#include "runner/core/memory/memory_manager.h"
#include "runner/core/object/method_call.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/object_runtime_hooks.h"
#include "runner/core/object/object_runtime_internal.h"
#include "runner/core/object/property_object.h"
#include "runner/core/object/script_ref.h"
#include "runner/core/value/value_text.h"
#include "runner/core/value/value_text_hooks.h"
#include "runner/core/variable_names.h"

namespace {

// The hidden member that marks a struct whose statics were initialised.
constexpr int32_t STATIC_MARKER_ID = 99999;

// The text under construction, in the three variables RValue_AppendString grows.
class TextBuilder {
public:
    TextBuilder() = default;
    ~TextBuilder() { MM_Free(m_base); }
    TextBuilder(const TextBuilder&) = delete;
    TextBuilder& operator=(const TextBuilder&) = delete;

    void Append(const char* text)
    {
        const size_t length = std::strlen(text);
        // Taken as an offset before the buffer can move, since the cursor would point into the old
        // block after a reallocation.
        const size_t used = m_base != nullptr ? static_cast<size_t>(m_cursor - m_base) : 0;
        if (m_base == nullptr || used + length + 1 > static_cast<size_t>(m_capacity)) {
            // Grows by half, or to the exact need if that is larger. Starting empty, "{ " needs 3
            // bytes and gets 3; a one-letter name then needs 4, where half more is also 4; " : "
            // after it needs 7, which beats 6.
            const size_t grown = std::max(static_cast<size_t>(m_capacity) * 3 / 2, used + length + 1);
            m_base = static_cast<char*>(MM_ReAlloc(m_base, grown));
            m_capacity = static_cast<int32_t>(grown);
            m_cursor = m_base + used;
        }
        // The terminator is copied too but not counted: the cursor rests on it, and the next
        // append overwrites it.
        std::memcpy(m_cursor, text, length + 1);
        m_cursor += length;
    }
    void AppendValue(const RValue* value) { RValue_AppendString(&m_cursor, &m_base, &m_capacity, value); }
    // The pointer is good only until the next append or the end of the builder.
    const char* Text() const { return m_base != nullptr ? m_base : ""; }

private:
    char* m_cursor = nullptr;
    char* m_base = nullptr;
    int32_t m_capacity = 0;
};

bool IsHiddenName(const char* name) { return name[0] == '@' && name[1] == '@'; }

// One list serves own and inherited members alike, so the separator is right even when the struct
// has no members of its own.
class MemberList {
public:
    explicit MemberList(TextBuilder& text) : m_text(text) {}

    void Add(OVObjectBase* object, int32_t id, const RValue* value)
    {
        // Filtered entries return before the separator is written, so they leave no stray comma.
        if (RValue_Kind(value) == VALUE_UNSET || id == STATIC_MARKER_ID) return;
        const char* name = Variable_NameById(object, id);
        if (IsHiddenName(name)) return;
        if (!m_first) m_text.Append(", ");
        m_first = false;
        m_text.Append(name);
        m_text.Append(" : ");
        // The value's own text form: a string is quoted, and a struct already
        // being rendered warns, only inside the text form of a value that
        // holds this struct, not when its toString is called directly.
        m_text.AppendValue(value);
    }

private:
    TextBuilder& m_text;
    bool m_first = true;
};

// Picks the prototype members that Struct_ToString shows; other inherited members, such as
// ordinary methods, are not listed.
bool HoldsPropertyObject(const RValue* value)
{
    return value->kind == VALUE_OBJECT && value->obj != nullptr && value->obj->m_objectKind == OBJECT_KIND_PROPERTY;
}

}  // namespace

// A null object is allowed and gives the two brackets alone, "{  }" with two blanks.
void Struct_ToString(RValue* result, OVObjectBase* object)
{
    TextBuilder text;
    text.Append("{ ");
    if (object != nullptr) {
        MemberList members(text);
        if (object->m_pVariables != nullptr)
            object->m_pVariables->ForEach([&](int32_t id, RValue* cell) { members.Add(object, id, cell); });
        for (OVObjectBase* prototype = object->m_pPrototype; prototype != nullptr;
             prototype = prototype->m_pPrototype) {
            if (prototype->m_pVariables == nullptr) continue;
            prototype->m_pVariables->ForEach([&](int32_t id, RValue* cell) {
                if (!HoldsPropertyObject(cell)) return;
                HeldValue value;
                // The getter comes from the prototype but is given the struct being rendered, so
                // it reads this struct's data.
                Property_Get(cell->obj, object, ARRAY_INDEX_NO_INDEX, &value.value);
                members.Add(object, id, &value.value);
            });
        }
    }
    text.Append(" }");
    RValue_SetString(result, text.Text());
}

void Method_ToString(RValue* result, OVObjectBase* method)
{
    // The cast is valid only for a method; any other object is rendered as plain "function".
    const char* name = Object_IsMethod(method) ? static_cast<CScriptRef*>(method)->m_pName : nullptr;
    TextBuilder text;
    text.Append("function");
    if (name != nullptr) {
        text.Append(" ");
        text.Append(name);
    }
    RValue_SetString(result, text.Text());
}

void Struct_ToStringBuiltin(RValue& result, CInstance* self, CInstance* /*other*/, int32_t /*argc*/, RValue* /*args*/)
{
    Struct_ToString(&result, AsObject(self));
}

void Method_ToStringBuiltin(RValue& result, CInstance* self, CInstance* /*other*/, int32_t /*argc*/, RValue* /*args*/)
{
    Method_ToString(&result, AsObject(self));
}

// On false, out has not been touched, so the caller can still choose another text form.
bool Struct_ToStringForText(OVObjectBase* object, RValue* out)
{
    const int32_t id = Variable_LookupInstanceId("toString");
    if (id < 0) return false;
    HeldValue member;
    if (g_ObjectRuntimeHooks.getOnObject != nullptr)
        g_ObjectRuntimeHooks.getOnObject(object, id, ARRAY_INDEX_NO_INDEX, &member.value, false, false);
    if (RValue_Kind(&member.value) != VALUE_OBJECT || !Object_IsMethod(member.value.obj)) return false;
    // out is treated as raw storage and made valid before the call writes to it.
    RValue_InitUndefined(out);
    Method_CallValue(object, out, &member.value, 0, nullptr);
    return true;
}
