// Reads and writes through an optional array index.
#include <gtest/gtest.h>

#include <string>

#include "runner/compiled_code/compiled_code.h"
#include "runner/core/array/indexed_access.h"
#include "runner/core/error/error.h"
#include "runner/core/error/error_exception.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/property_object.h"
#include "runner/core/variable_names.h"

namespace indexed_access_test {

// Getter is its only writer. It keeps the index of the latest call, so the property test can see
// which index reached the getter.
int64_t s_getterIndex = 0;
void Getter(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    s_getterIndex = args[0].v64;
    RValue_InitReal(&result, 42.0);
}

// One array is used throughout, and its length runs 0, 6, 6, 9. The later steps depend on what the
// earlier ones left in it.
TEST(IndexedAccess, WritesGrowTheArrayAndReadsStayInsideIt)
{
    qwl::Value target;
    qwl::Value seven(7.0);
    // The target starts as a value that is no array. Storing at index 5 makes it one of length 5 +
    // 1 = 6, and the skipped slots 0 to 4 must hold reals.
    Value_SetIndexed(target.get(), seven.get(), nullptr, 5);
    ASSERT_EQ(RValue_Kind(target.get()), VALUE_ARRAY);
    ASSERT_EQ(target->arr->m_length, 6);
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(RValue_Kind(&target->arr->m_pItems[i]), VALUE_REAL) << i;
    EXPECT_EQ(target->arr->m_pItems[5].real, 7);

    // Cleared before each failing access, so the flag seen afterwards can only come from that
    // access.
    g_IndexOutOfRange.flag = false;
    Value_SetIndexed(target.get(), seven.get(), nullptr, -1);
    EXPECT_TRUE(g_IndexOutOfRange.flag);
    EXPECT_EQ(g_IndexOutOfRange.index, -1);
    EXPECT_EQ(target->arr->m_length, 6);

    qwl::Value out;
    EXPECT_TRUE(Value_GetIndexed(out.get(), target.get(), nullptr, 5, false, false));
    EXPECT_EQ(out->real, 7);
    g_IndexOutOfRange.flag = false;
    // Index 6 equals the length and is the first one outside. The failed read also overwrites the
    // 7 left in out with 0.
    EXPECT_FALSE(Value_GetIndexed(out.get(), target.get(), nullptr, 6, false, false));
    EXPECT_TRUE(g_IndexOutOfRange.flag);
    EXPECT_EQ(g_IndexOutOfRange.length, 6);
    EXPECT_EQ(out->real, 0);

    // A nested write: the element becomes an array and is handed back to store into.
    EXPECT_TRUE(Value_GetIndexed(out.get(), target.get(), nullptr, 8, true, true));
    EXPECT_EQ(target->arr->m_length, 9);
    // The result points at the slot itself and not at a copy, so what is stored through it lands
    // in the array.
    EXPECT_EQ(out->ptr, &target->arr->m_pItems[8]);
    EXPECT_EQ(RValue_Kind(&target->arr->m_pItems[8]), VALUE_ARRAY);
}

TEST(IndexedAccess, PropertiesAndValuesThatAreNoArrays)
{
    OVObjectBase* property = Property_Create(nullptr, Getter, nullptr);
    OVObjectBase* self = OVObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    qwl::Value holder;
    RValue_InitObject(holder.get(), property);
    qwl::Value out;
    EXPECT_TRUE(Value_GetIndexed(out.get(), holder.get(), self, 3, false, false));
    EXPECT_EQ(out->real, 42);
    EXPECT_EQ(s_getterIndex, 3);
    // A read without an index still runs the getter, which is handed the ARRAY_INDEX_NO_INDEX
    // marker as its argument.
    EXPECT_TRUE(Value_GetIndexed(out.get(), holder.get(), self, ARRAY_INDEX_NO_INDEX, false, false));
    EXPECT_EQ(s_getterIndex, ARRAY_INDEX_NO_INDEX);

    qwl::Value number(5.0);
    // With this switch on, the report arrives here as a C++ exception. It is switched off again
    // below, as it is global.
    g_ErrorsThrow = true;
    try {
        Value_GetIndexed(out.get(), number.get(), self, 0, false, false);
        ADD_FAILURE() << "no report";
    } catch (OVQWLException& exception) {
        EXPECT_STREQ(OVQWLException_GetMessage(exception), "trying to index a variable which is not an array");
        RValue_Release(&exception.value);
    }
    g_ErrorsThrow = false;
    OVObjectBase_Free(property, false);
    OVObjectBase_Free(self, false);
}

}  // namespace indexed_access_test
