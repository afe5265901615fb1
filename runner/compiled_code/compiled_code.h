// A thin C++ layer over the compiled-code interface, so that hand-written game
// scripts read clearly. It adds no behaviour: every helper is one of the
// runner's entry points with its cleanup tied to a scope.
#pragma once

#include <cstdint>
#include <utility>

#include "runner/core/array/arg_frame.h"
#include "runner/core/array/array_access.h"
#include "runner/core/error/error.h"
#include "runner/core/error/error_exception.h"
#include "runner/core/error/stack_trace.h"
#include "runner/core/gc/gc.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/object_runtime_exceptions.h"
#include "runner/core/value/value.h"
#include "runner/core/variable_names.h"
#include "runner/room/variables/variable_access.h"
#include "runner/room/with.h"
#include "runner/script/calls.h"
#include "runner/script/compiled_value.h"
#include "runner/script/link_record.h"
#include "runner/script/variable_globals.h"

namespace qwl {

// The routine's entry on the call chain used in error messages.
using ScriptFrame = StackTraceFrame;

// A `with` statement: the body runs for each instance the target names, and
// self and other are restored however the scope is left.
//
//     qwl::WithLoop with(self, other, target);
//     if (with.Runs()) do { ... } while (with.Next());
class WithLoop {
public:
    WithLoop(CInstance*& self, CInstance*& other, const RValue& target) : m_self(self), m_other(other)
    {
        m_count = With_Begin(&m_iterator, &m_self, &m_other, &target);
    }
    ~WithLoop() { With_End(&m_iterator, &m_self, &m_other); }
    WithLoop(const WithLoop&) = delete;
    WithLoop& operator=(const WithLoop&) = delete;

    bool Runs() const { return m_count > 0; }
    bool Next() { return With_Next(&m_iterator, &m_self); }

private:
    WithIterator m_iterator;
    CInstance*& m_self;
    CInstance*& m_other;
    int32_t m_count = 0;
};

inline RValue* ArgumentPointer(RValue* value) { return value; }
inline RValue* ArgumentPointer(RValue& value) { return &value; }
inline RValue* ArgumentPointer(Value& value) { return value.get(); }

// Calls a built-in through its link row: Call(self, other, result, row, arg, ...).
template <typename... Args>
RValue* CallBuiltin(CInstance* self, CInstance* other, RValue* result, const OVCVarRow& row, Args&&... args)
{
    RValue* pointers[sizeof...(Args) + 1] = {ArgumentPointer(std::forward<Args>(args))...};
    return Builtin_CallRow(self, other, result, static_cast<int32_t>(sizeof...(Args)), &row, pointers);
}

// `new Constructor(args...)`: the internal built-in @@NewQWLObject@@ through
// its link row. The constructor is a method value or a script id; a
// constructor routine runs with the new struct as self.
template <typename... Args>
Value New(CInstance* self, CInstance* other, const OVCVarRow& newRow, const RValue& constructor, Args&&... args)
{
    Value result;
    // The built-in call copies its arguments bit for bit: a bitwise copy will do here too.
    RValue callee = constructor;
    // Named, the arguments are lvalues: temporaries live until the call's full expression ends.
    RValue* pointers[] = {&callee, ArgumentPointer(args)...};
    Builtin_CallRow(self, other, result.get(), static_cast<int32_t>(sizeof...(Args) + 1), &newRow, pointers);
    return result;
}

// callee(args...) for a method value (bound methods run with their own
// self), or a function id.
template <typename... Args>
Value CallMethod(CInstance* self, CInstance* other, RValue& callee, Args&&... args)
{
    Value result;
    RValue* pointers[sizeof...(Args) + 1] = {ArgumentPointer(args)...};
    Method_Call(self, other, result.get(), static_cast<int32_t>(sizeof...(Args)), &callee, pointers);
    return result;
}

// Script exceptions. Runtime errors and `throw` both arrive as the C++
// exception OVQWLException; a `try`/`catch` of game code reads:
//
//     try {
//         ...
//     } catch (OVQWLException& exception) {
//         qwl::Caught caught(exception);
//         caught.Message();     // a runtime error's "message", else ""
//         caught.StackTrace();  // its "stacktrace": texts, innermost first
//         caught.Get();         // the thrown value itself
//     }
//
// A `finally` block is a scope guard or code after the try/catch: nothing
// has to be told that it ran.

// `throw value`: the value becomes the thrown value and leaves as OVQWLException.
[[noreturn]] inline void Throw(const Value& value)
{
    JS_SetThrownValue(value.get());
    throw OVQWLException{*JS_ThrownValue()};
}

// The caught value, kept as a counted copy for the catch block; leaving the
// block finishes the catch.
class Caught {
public:
    explicit Caught(const OVQWLException& exception) : m_value(exception.value) {}
    ~Caught() { JS_FinishCatch(); }
    Caught(const Caught&) = delete;
    Caught& operator=(const Caught&) = delete;

    const Value& Get() const { return m_value; }
    const char* Message() const
    {
        const RValue* member = OVQWLException_Member(m_value.get(), "message");
        return member != nullptr ? RValue_GetStringOrEmpty(member) : "";
    }
    // An array value, or null when the value carries none.
    const RValue* StackTrace() const
    {
        const RValue* member = OVQWLException_Member(m_value.get(), "stacktrace");
        return member != nullptr && RValue_Kind(member) == VALUE_ARRAY ? member : nullptr;
    }

private:
    Value m_value;
};

// A member of an object by variable id, for reading: own variable, else along
// the prototype chain. Writes go through StoreMember.
inline const RValue* Member(OVObjectBase* object, int32_t id) { return object->FindOrCreateVar(id); }
inline const RValue* Member(CInstance* object, int32_t id)
{
    return Member(reinterpret_cast<OVObjectBase*>(object), id);
}
inline const RValue* Member(CInstance* object, const OVCVarRow& row) { return Member(object, row.id); }

// Every store of a value into an object's variable or an array element goes
// through Store: the collector must see the container of each reference
// stored, and a store written by hand cannot forget it this way.
inline void Store(OVObjectBase* container, RValue* slot, const RValue& value)
{
    GCContextScope context(container);
    RValue_Assign(slot, &value);
}

// The object's own variable receives the value (never a prototype's).
inline void StoreMember(OVObjectBase* object, int32_t id, const RValue& value)
{
    Store(object, object->GetOrCreateOwnVar(id), value);
}
inline void StoreMember(CInstance* object, const OVCVarRow& row, const Value& value)
{
    StoreMember(reinterpret_cast<OVObjectBase*>(object), row.id, *value.get());
}

// arrayValue[index] = value: arrayValue becomes an array when it is none, a
// shared array is copied first, and the array grows to reach the index. The
// object holding arrayValue must be on the GC context stack (StoreMemberElement
// does that for a member).
inline void StoreElement(RValue* arrayValue, int32_t index, const Value& value)
{
    // A counted copy: the value may be arrayValue itself, or an element the write moves.
    const Value stored(value);
    RValue* element = RValue_ArrayElementForWrite(arrayValue, index);
    if (element != nullptr) RValue_Assign(element, stored.get());
    GCContext_Pop(1);
}

// object.member[index] = value.
inline void StoreMemberElement(CInstance* object, const OVCVarRow& row, int32_t index, const Value& value)
{
    auto* container = reinterpret_cast<OVObjectBase*>(object);
    GCContextScope context(container);
    StoreElement(container->GetOrCreateOwnVar(row.id), index, value);
}

// Globals and variables of other targets are written by the variable layer,
// which puts the object written on the GC context stack itself.
inline Value Global(const OVCVarRow& row)
{
    Value value;
    Variable_GetGlobal(row.id, ARRAY_INDEX_NO_INDEX, value.get(), false, false);
    return value;
}
inline void SetGlobal(const OVCVarRow& row, Value value)
{
    Variable_SetGlobal(row.id, ARRAY_INDEX_NO_INDEX, value.get());
}

// A variable of another target: an instance, an object index, a struct.
inline Value Get(Value target, const OVCVarRow& row)
{
    Value value;
    Variable_GetOnValue(target.get(), row.id, ARRAY_INDEX_NO_INDEX, value.get(), false, false);
    return value;
}
inline void Set(Value target, const OVCVarRow& row, Value value)
{
    Variable_SetOnValue(target.get(), row.id, ARRAY_INDEX_NO_INDEX, value.get());
}

// A number or an instance as a target value.
inline Value Target(double number) { return Value(number); }
inline Value Target(CInstance* instance)
{
    RValue raw;
    RValue_InitObject(&raw, reinterpret_cast<OVObjectBase*>(instance));
    raw.flags = 0;
    return Value(raw);
}

}  // namespace qwl
