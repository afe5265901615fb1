// The text form of values: every kind, nested and self-containing arrays, and
// the growing text buffer.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "runner/core/error/error.h"
#include "runner/core/error/error_exception.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/value/value.h"
#include "runner/core/value/value_text.h"
#include "runner/core/value/visited_set.h"

namespace value_text_test {

// Starts with no buffer at all, so the append has to allocate one, even for an empty text, as the
// terminator is read through cursor. The block belongs to the memory manager and goes back through
// MM_Free once the text is copied out.
std::string TextOf(const RValue& value)
{
    char* base = nullptr;
    char* cursor = nullptr;
    int32_t capacity = 0;
    RValue_AppendString(&cursor, &base, &capacity, &value);
    std::string text(base, cursor);
    // The cursor rests on the terminator, which is not part of the text.
    EXPECT_EQ(*cursor, '\0');
    MM_Free(base);
    return text;
}

// Skips the init functions, so a test can make kinds without a record or kinds that do not exist.
// The flags stay 0.
RValue Raw(uint32_t kind, int64_t payload)
{
    RValue value{};
    value.kind = kind;
    value.v64 = payload;
    return value;
}

RValue Real(double real)
{
    RValue value{};
    RValue_InitReal(&value, real);
    return value;
}

RValue Bool(bool flag)
{
    RValue value{};
    RValue_InitBool(&value, flag);
    return value;
}

RValue Ref(uint32_t type, int32_t index)
{
    RValue value{};
    RValue_InitRefTyped(&value, type, index);
    return value;
}

// An array record with its elements; strings among them are released with it.
class TestArray {
public:
    TestArray() = default;
    // A copy would still point at this object's elements and release their strings a second time.
    TestArray(const TestArray&) = delete;
    TestArray& operator=(const TestArray&) = delete;
    ~TestArray()
    {
        for (RValue& item : m_items) RValue_Release(&item);
    }

    // Takes over the reference that value holds; the caller must not release it as well.
    TestArray& Add(const RValue& value)
    {
        m_items.push_back(value);
        return Sync();
    }
    TestArray& AddString(const char* text)
    {
        RValue value{};
        RValue_InitString(&value, text);
        return Add(value);
    }
    TestArray& AddArray(TestArray& inner) { return Add(inner.Value()); }

    // Points at this object's own record and takes no count, so the TestArray must outlive the
    // returned value.
    RValue Value()
    {
        RValue value{};
        value.kind = VALUE_ARRAY;
        value.arr = &m_record;
        return value;
    }

private:
    // push_back can move the elements to a new block, so pointer and length are refreshed after
    // every addition.
    TestArray& Sync()
    {
        m_record.m_pItems = m_items.data();
        m_record.m_length = static_cast<int32_t>(m_items.size());
        return *this;
    }

    RefArray m_record{};
    std::vector<RValue> m_items;
};

TEST(ValueText, EveryKind)
{
    constexpr double kInf = std::numeric_limits<double>::infinity();
    // A whole real that fits 64 bits prints without decimals, others with two: 3 gives "3" and
    // -0.5 gives "-0.50". INT32_MIN is passed as unsigned, leaving the payload's upper half zero,
    // so "-2147483648" comes out only if the low 32 bits are read as signed.
    const struct {
        RValue value;
        const char* text;
    } cases[] = {
        {Real(3), "3"},
        {Real(-17), "-17"},
        {Real(3.14159), "3.14"},
        {Real(-0.5), "-0.50"},
        {Real(2.675), "2.67"},  // just below 2.675 in binary
        {Real(0.005), "0.01"},  // just above 0.005
        {Real(1e20), "100000000000000000000.00"},
        {Real(9223372036854775808.0), "9223372036854775808.00"},  // 2^63: beyond the 64-bit integers
        {Real(-9223372036854775808.0), "-9223372036854775808"},
        {Real(-0.0), "0"},
        {Real(std::nan("")), "NaN"},
        {Real(kInf), "inf"},
        {Real(-kInf), "-inf"},
        {Raw(VALUE_INT32, 7), "7"},
        {Raw(VALUE_INT32, static_cast<uint32_t>(INT32_MIN)), "-2147483648"},
        {Raw(VALUE_INT64, INT64_MIN + 1), "-9223372036854775807"},
        {Raw(VALUE_INT64, 1234567890123), "1234567890123"},
        {Bool(true), "1"},
        {Bool(false), "0"},
        {Ref(REFTYPE_INSTANCE, 100005), "ref instance 100005"},
        {Ref(REFTYPE_DS_MAP, 3), "ref ds_map 3"},
        {Ref(REFTYPE_PARTICLE_EMITTER, -1), "ref particle emitter -1"},
        {Raw(VALUE_UNDEFINED, 0), "undefined"},
        {Raw(VALUE_PTR, 0), "null"},
        {Raw(VALUE_OBJECT, 0), "null"},
        {Raw(VALUE_ARRAY, 0), "[  ]"},  // no record: shown as an empty array
        {Raw(VALUE_STRING, 0), ""},
        {Raw(VALUE_VEC3, 1), ""},
        {Raw(VALUE_NULL, 0), ""},
        {Raw(VALUE_ITERATOR, 1), ""},
        {Raw(VALUE_ACCESSOR, 1), ""},
        {Raw(16, 1), ""},
    };
    for (const auto& c : cases) EXPECT_EQ(TextOf(c.value), c.text) << "kind " << c.value.kind;

    // Just the prefix is checked, which leaves the form of the digits open.
    RValue pointer = Raw(VALUE_PTR, 0x1234);
    EXPECT_EQ(TextOf(pointer).substr(0, 2), "0x");
}

TEST(ValueText, StringsAreQuotedOnlyInsideArrays)
{
    RValue plain{};
    RValue_InitString(&plain, "ab");
    EXPECT_EQ(TextOf(plain), "ab");
    RValue_Release(&plain);

    TestArray empty;
    TestArray nested;
    // Elements are joined by a comma without a space. The empty array shows two spaces because "[
    // " and " ]" meet.
    nested.Add(Real(1)).AddString("ab").AddArray(empty);
    EXPECT_EQ(TextOf(nested.Value()), "[ 1,\"ab\",[  ] ]");

    // Locals are destroyed in reverse order, so outer goes before the arrays whose records it
    // points to.
    TestArray deepest, middle, outer;
    deepest.AddString("x").Add(Raw(VALUE_UNDEFINED, 0));
    middle.AddArray(deepest);
    outer.AddArray(middle).AddString("");
    EXPECT_EQ(TextOf(outer.Value()), "[ [ [ \"x\",undefined ] ],\"\" ]");
    // An array is in the visited set just while it is being converted, so nothing may remain
    // afterwards.
    EXPECT_EQ(VisitedSet_Count(), 0);
}

TEST(ValueText, ASelfContainingArrayShowsTheWarningInPlaceOfItself)
{
    TestArray self;
    self.Add(Real(1));
    // The second element points back at self's record, whose length is then 2. Conversion
    // therefore reaches it while the record is still marked as visited.
    self.AddArray(self);
    EXPECT_EQ(TextOf(self.Value()), "[ 1,\"Warning: recursive array found\" ]");

    // The same array twice side by side is no recursion.
    TestArray shared, pair;
    shared.Add(Real(7));
    // The first "[ 7 ]" takes shared out of the visited set again before the second one starts.
    pair.AddArray(shared).AddArray(shared);
    EXPECT_EQ(TextOf(pair.Value()), "[ [ 7 ],[ 7 ] ]");
    EXPECT_EQ(VisitedSet_Count(), 0);
}

TEST(ValueText, AStructBeingConvertedShowsTheWarning)
{
    // An int can stand in for the object because its address serves purely as the key; the warning
    // has to come before anything is read from it.
    int standIn = 0;
    OVObjectBase* object = reinterpret_cast<OVObjectBase*>(&standIn);
    // Marks the object as being converted. Removal needs both the returned position and the key.
    const int32_t position = VisitedSet_Insert(VisitedSet_KeyOf(object));
    EXPECT_EQ(TextOf(Raw(VALUE_OBJECT, reinterpret_cast<intptr_t>(object))), "\"Warning: recursive struct found\"");
    VisitedSet_Remove(position, VisitedSet_KeyOf(object));
}

TEST(ValueText, UnsetIsAnErrorAndLeavesNoConversionOpen)
{
    {
        // Inside this scope the error is noted instead of thrown, so TextOf returns normally and
        // frees its buffer.
        ErrorSuppressScope suppress;
        EXPECT_EQ(TextOf(Raw(VALUE_UNSET, 0)), "");
        EXPECT_TRUE(suppress.Failed());
    }

    TestArray holder;
    holder.AddString("before").Add(Raw(VALUE_UNSET, 0));
    const bool savedThrow = g_ErrorsThrow;
    g_ErrorsThrow = true;
    // Declared outside the try block, so the text written before the error can still be read and
    // freed.
    char* base = nullptr;
    char* cursor = nullptr;
    int32_t capacity = 0;
    std::string message;
    try {
        const RValue value = holder.Value();
        RValue_AppendString(&cursor, &base, &capacity, &value);
    } catch (OVQWLException& exception) {
        message = OVQWLException_GetMessage(exception);
        // The caught exception holds a reference of its own, dropped once the message has been
        // copied.
        RValue_Release(&exception.value);
    }
    g_ErrorsThrow = savedThrow;
    EXPECT_EQ(message, "STRING argument is unset");
    // The comma is written before the unset element is reached, and cursor and base are up to date
    // when the error is thrown.
    EXPECT_EQ(std::string(base, cursor), "[ \"before\",");
    MM_Free(base);

    // The interrupted conversion left neither a visited array nor a nesting level behind.
    EXPECT_EQ(VisitedSet_Count(), 0);
    // A nesting level left open would show here as quotes around the text.
    RValue plain{};
    RValue_InitString(&plain, "after");
    EXPECT_EQ(TextOf(plain), "after");
    RValue_Release(&plain);
}

TEST(ValueText, BufferGrowsToTwiceItsCapacityOrTheNeededSize)
{
    int32_t capacity = 4;
    // The block comes from the memory manager because the append may replace it with a larger one.
    char* base = static_cast<char*>(MM_AllocClear(capacity));
    char* cursor = base;
    const RValue undefined = Raw(VALUE_UNDEFINED, 0);
    // Twice the capacity would be just 8, too small for the 10 bytes needed.
    RValue_AppendString(&cursor, &base, &capacity, &undefined);  // 9 bytes + 1 > 4: needed size wins
    EXPECT_EQ(capacity, 10);
    const RValue one = Real(1);
    RValue_AppendString(&cursor, &base, &capacity, &one);  // 11 > 10: twice the capacity wins
    EXPECT_EQ(capacity, 20);
    RValue_AppendString(&cursor, &base, &capacity, &one);  // fits
    EXPECT_EQ(capacity, 20);
    EXPECT_STREQ(base, "undefined11");
    // Growing may move the block, so cursor must have moved along with base.
    EXPECT_EQ(cursor, base + 11);
    MM_Free(base);
}

}  // namespace value_text_test
