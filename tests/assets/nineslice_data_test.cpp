// The nine-slice settings object: its six properties as game code reads and
// writes them, with or without an index, and the errors of bad writes.
#include <gtest/gtest.h>

#include <string>

#include "runner/assets/nineslice_data.h"
#include "runner/core/array/array_thing.h"
#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/core/error/error_exception.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/object/property_object.h"
#include "runner/core/value/conversions.h"
#include "runner/core/variable_names.h"
#include "tests/support/capturing_console.h"
#include "tests/support/runner_fixture.h"

namespace nineslice_data_test {

// Reads and writes the settings through the property objects on the class prototype, not through
// the C++ fields. Get and Set turn a thrown error into its message, so a test can compare texts;
// the fields are then inspected directly to see what a write really changed.
class NineSliceData : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        // Get and Set depend on this: they learn of an error by catching the exception.
        g_ErrorsThrow = true;
        m_data = new CNineSliceData();
    }

    OVObjectBase* Property(const char* name)
    {
        // Found on the prototype, not on the object itself. A missing name is reported as a test
        // failure and gives null.
        RValue* member = OVObjectBase_FindMember(m_data->m_pPrototype, name);
        EXPECT_NE(member, nullptr) << name;
        return member != nullptr ? member->obj : nullptr;
    }

    // The getter's value; a thrown error's message in *error.
    RValue Get(const char* name, int32_t index = ARRAY_INDEX_NO_INDEX, std::string* error = nullptr)
    {
        RValue out;
        // Set first, so a getter that throws still leaves a defined value to return.
        RValue_InitUndefined(&out);
        try {
            Property_Get(Property(name), m_data, index, &out);
        } catch (OVQWLException& exception) {
            if (error != nullptr) *error = OVQWLException_GetMessage(exception);
            // The message is copied into a string before the exception's value is released.
            RValue_Release(&exception.value);
        }
        return out;
    }

    // An empty string means the write raised no error; otherwise the result is the error's
    // message.
    std::string Set(const char* name, const RValue& value, int32_t index = ARRAY_INDEX_NO_INDEX)
    {
        try {
            Property_Set(Property(name), m_data, index, &value);
        } catch (OVQWLException& exception) {
            std::string message = OVQWLException_GetMessage(exception);
            RValue_Release(&exception.value);
            return message;
        }
        return "";
    }

    static RValue Real(double value)
    {
        RValue real;
        RValue_InitReal(&real, value);
        return real;
    }

    // The caller must release the returned value, as the tests do with RValue_Release.
    static RValue Array(std::initializer_list<double> values)
    {
        RefArray* array = Array_Create();
        array->m_length = static_cast<int32_t>(values.size());
        array->m_pItems = static_cast<RValue*>(MM_AllocClear(sizeof(RValue) * values.size()));
        int32_t i = 0;
        for (double value : values) RValue_InitReal(&array->m_pItems[i++], value);
        RValue result;
        result.arr = array;
        result.flags = 0;
        result.kind = VALUE_ARRAY;
        return result;
    }

    CNineSliceData* m_data = nullptr;
};

TEST_F(NineSliceData, BordersAndEnabledAreScalarsThatRefuseAnIndex)
{
    EXPECT_STREQ(m_data->m_pClassName, "NineSlice");
    EXPECT_EQ(m_data->m_objectKind, OBJECT_KIND_NINESLICE);
    EXPECT_TRUE(m_data->geometryDirty);
    // A new object starts dirty, so the flag is cleared to make the next write's effect visible.
    m_data->geometryDirty = false;

    // The fraction is dropped, not rounded: 7.9 becomes 7.
    EXPECT_EQ(Set("left", Real(7.9)), "");
    EXPECT_EQ(m_data->left, 7);
    EXPECT_TRUE(m_data->geometryDirty);
    RValue left = Get("left");
    EXPECT_EQ(RValue_ToReal(&left), 7.0);

    m_data->geometryDirty = false;
    EXPECT_EQ(Set("enabled", Real(1)), "");
    EXPECT_TRUE(m_data->enabled);
    EXPECT_FALSE(m_data->geometryDirty) << "enabling does not rebuild";
    RValue enabled = Get("enabled");
    EXPECT_EQ(RValue_ToReal(&enabled), 1.0);

    std::string error;
    // Even index 0 is refused on a scalar.
    Get("bottom", 0, &error);
    EXPECT_EQ(error, "trying to index a property which is not an array");
    EXPECT_EQ(Set("top", Real(3), 2), "trying to index a property which is not an array");
    // The refused write left the field as it was.
    EXPECT_EQ(m_data->top, 0);
}

TEST_F(NineSliceData, TileModesReadAndWriteWholeOrByIndex)
{
    test_support::CapturingConsole console;
    tagIConsole* previous = g_DebugConsole;
    // The capturing console is local to this test, so the previous one is put back before it goes
    // out of scope.
    g_DebugConsole = &console;
    // Only the last mode, 7, is invalid. It becomes 0 with a console message, the other four are
    // stored as given, and the write itself raises no error.
    RValue modes = Array({1, 0, 0, 0, 7});
    EXPECT_EQ(Set("tilemode", modes), "");
    RValue_Release(&modes);
    g_DebugConsole = previous;
    EXPECT_EQ(console.text, "Invalid mode (7) passed to tilemode property in nineslice, defaulting to stretch mode\n");
    const int32_t expected[5] = {1, 0, 0, 0, 0};
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(m_data->tilemode[i], expected[i]);

    // A fresh array on each read.
    RValue first = Get("tilemode"), second = Get("tilemode");
    // Stops here on any other kind, since the lines below follow the array pointer.
    ASSERT_EQ(RValue_Kind(&first), VALUE_ARRAY);
    EXPECT_NE(first.arr, second.arr);
    EXPECT_EQ(first.arr->m_length, 5);
    EXPECT_EQ(RValue_ToReal(&first.arr->m_pItems[0]), 1.0);
    RValue_Release(&first);
    RValue_Release(&second);

    // Index 4 is the last of the five, so 5 is the first refused above the range. -1 is refused as
    // well, which shows that it does not mean "no index".
    EXPECT_EQ(Set("tilemode", Real(2), 4), "");
    EXPECT_EQ(m_data->tilemode[4], 2);
    RValue centre = Get("tilemode", 4);
    EXPECT_EQ(RValue_ToReal(&centre), 2.0);
    EXPECT_EQ(Set("tilemode", Real(2), 5), "trying to access index 5 from an array with 5 elements");
    std::string error;
    Get("tilemode", -1, &error);
    EXPECT_EQ(error, "trying to access index -1 from an array with 5 elements");

    RValue shortArray = Array({1, 1});
    // Two elements are too few, and the write is refused with an error rather than filling the
    // first two modes.
    EXPECT_EQ(Set("tilemode", shortArray), "Array passed to tilemode property is too small - should have 5 elements");
    RValue_Release(&shortArray);
    EXPECT_EQ(Set("tilemode", Real(3)), "") << "a value that is no array changes nothing";
    // Still the 1 from the first array, not the 3 just passed.
    EXPECT_EQ(m_data->tilemode[0], 1);
}

}  // namespace nineslice_data_test
