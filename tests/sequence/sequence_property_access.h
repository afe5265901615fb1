// Reading and writing the properties of sequence objects as game code does,
// with the messages raised and the console lines written kept for the checks.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/core/array/array_thing.h"
#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/core/error/error_exception.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/property_object.h"
#include "runner/core/value/value.h"
#include "runner/core/variable_names.h"
#include "runner/sequence/sequence_manager.h"
#include "tests/support/capturing_console.h"
#include "tests/support/runner_fixture.h"

namespace sequence_properties_test {

// Turns C++ numbers, objects and vectors into RValues and passes them to Property_Get and
// Property_Set on a property object looked up by name. SetUp makes errors throw and puts a
// capturing console in place, so a refused call ends in a caught exception whose message comes
// back as a string, while printed warnings gather in m_console. Set releases the value it is
// given; what Get returns is left to the caller.
inline RValue Real(double value)
{
    RValue real;
    RValue_InitReal(&real, value);
    return real;
}

inline RValue Object(OVObjectBase* object)
{
    RValue value;
    RValue_InitObject(&value, object);
    return value;
}

inline RValue ArrayOf(const std::vector<RValue>& items)
{
    RefArray* array = Array_Create();
    array->m_length = static_cast<int32_t>(items.size());
    // The extra item keeps the size above zero for an empty vector, and m_length leaves it out.
    array->m_pItems = static_cast<RValue*>(MM_AllocClear(sizeof(RValue) * (items.size() + 1)));
    for (size_t i = 0; i < items.size(); ++i) array->m_pItems[i] = items[i];
    RValue value;
    value.arr = array;
    value.flags = 0;
    value.kind = VALUE_ARRAY;
    return value;
}

inline RValue Objects(const std::vector<OVObjectBase*>& objects)
{
    std::vector<RValue> items;
    for (OVObjectBase* object : objects) items.push_back(Object(object));
    return ArrayOf(items);
}

class SequenceProperties : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        // Without this the refusals would not arrive as the exceptions that Get and Set catch.
        g_ErrorsThrow = true;
        m_savedConsole = g_OutputConsole;
        g_OutputConsole = &m_console;
    }
    void TearDown() override
    {
        // The console put in place is a member of the fixture, so the global must let go of it
        // before the fixture is destroyed.
        g_OutputConsole = m_savedConsole;
        SequenceManager::FreeAll();
    }

    // The member's property: the object's own one (a store's "keyframes"),
    // else its class's.
    static RValue* PropertyOf(OVObjectBase* object, const char* name)
    {
        // An own member counts only if it holds an object, since a property is one; a plain value
        // of the same name gives way to the prototype's member.
        RValue* member = OVObjectBase_HasVar(object, name) ? OVObjectBase_FindMember(object, name) : nullptr;
        if (member == nullptr || RValue_Kind(member) != VALUE_OBJECT)
            member = OVObjectBase_FindMember(object->m_pPrototype, name);
        return member;
    }

    // What a read gives, or the message it raised in *error.
    static RValue Get(OVObjectBase* object, const char* name, int32_t index = ARRAY_INDEX_NO_INDEX,
                      std::string* error = nullptr)
    {
        RValue* member = PropertyOf(object, name);
        EXPECT_NE(member, nullptr) << name;
        RValue result;
        // Gives the result a defined value for the case that the read raises before filling it.
        RValue_InitUndefined(&result);
        // EXPECT_NE reports a missing member but does not stop, so the null must be handled here.
        if (member == nullptr) return result;
        try {
            Property_Get(member->obj, object, index, &result);
        } catch (OVQWLException& exception) {
            // Written only when the read raises; a string used for several reads has to be cleared
            // in between.
            if (error != nullptr) *error = OVQWLException_GetMessage(exception);
            RValue_Release(&exception.value);
        }
        return result;
    }

    // Takes the number without checking the kind, so it suits only properties that read as
    // numbers.
    static double GetReal(OVObjectBase* object, const char* name) { return Get(object, name).real; }

    // The objects of an array a read gives.
    static std::vector<OVObjectBase*> GetObjects(OVObjectBase* object, const char* name)
    {
        // Returns bare pointers and releases the array, so the objects must be kept alive
        // elsewhere, as by the sequence that holds them.
        RValue value = Get(object, name);
        std::vector<OVObjectBase*> objects;
        EXPECT_EQ(RValue_Kind(&value), VALUE_ARRAY) << name;
        if (RValue_Kind(&value) != VALUE_ARRAY) return objects;
        for (int32_t i = 0; i < value.arr->m_length; ++i) objects.push_back(value.arr->m_pItems[i].obj);
        RValue_Release(&value);
        return objects;
    }

    // The message a write raised, "" for none.
    static std::string Set(OVObjectBase* object, const char* name, RValue value,
                           int32_t index = ARRAY_INDEX_NO_INDEX)
    {
        RValue* member = PropertyOf(object, name);
        EXPECT_NE(member, nullptr) << name;
        std::string message;
        try {
            if (member != nullptr) Property_Set(member->obj, object, index, &value);
        } catch (OVQWLException& exception) {
            message = OVQWLException_GetMessage(exception);
            RValue_Release(&exception.value);
        }
        // Reached whether or not the write raised, so the caller must not release the value again.
        RValue_Release(&value);
        return message;
    }

    // Collects text across calls; a test that compares it exactly clears it first.
    test_support::CapturingConsole m_console;
    tagIConsole* m_savedConsole = nullptr;
};

}  // namespace sequence_properties_test
