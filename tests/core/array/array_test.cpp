// Arrays through values: growth, nested writes, copy-on-write, immutable
// arrays, out-of-range reads, the element pointers of compiled code, and the
// binary form of values.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "runner/compiled_code/compiled_code.h"
#include "runner/core/array/array_access.h"
#include "runner/core/array/array_thing.h"
#include "runner/core/array/indexed_access.h"
#include "runner/core/error/error.h"
#include "runner/core/error/error_exception.h"
#include "runner/core/gc/gc.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/property_object.h"
#include "runner/core/value/value_stream.h"
#include "tests/support/capturing_console.h"
#include "tests/support/runner_fixture.h"

namespace array_record_test {

class ArrayAccess : public test_support::RunnerTest {
protected:
    // With errors thrown, a refused operation stops at the report and ErrorOf can pick up its
    // message.
    void SetUp() override { g_ErrorsThrow = true; }
};

// Runs the operation and gives back the message it threw, or an empty text if it finished. Other
// exception types pass through and fail the test.
std::string ErrorOf(const std::function<void()>& operation)
{
    try {
        operation();
    } catch (OVQWLException& exception) {
        std::string message = OVQWLException_GetMessage(exception);
        // The caught value is released by hand, after its message has been copied out.
        RValue_Release(&exception.value);
        return message;
    }
    return "";
}

// Builds the array by indexed writes into an undefined value, so the record gets the tag that
// g_CurrentArrayOwner holds at that moment. An empty list makes no write and returns undefined,
// not an empty array.
qwl::Value ArrayOf(std::initializer_list<double> reals)
{
    qwl::Value array;
    int32_t index = 0;
    for (double real : reals) Value_SetIndexed(array.get(), qwl::Value(real).get(), nullptr, index++);
    return array;
}

// An element that is not a real shows as -1, so one comparison checks both kinds and numbers. Test
// data should not hold a real -1, which would look the same.
std::vector<double> RealsOf(const RefArray* array)
{
    std::vector<double> reals;
    for (int32_t i = 0; i < array->m_length; ++i)
        reals.push_back(RValue_Kind(&array->m_pItems[i]) == VALUE_REAL ? array->m_pItems[i].real : -1);
    return reals;
}

using Reals = std::vector<double>;

// The ways a write reaches an element; each writes 99 (the nested form makes the element an array).
struct Writer {
    const char* name;
    // The holder is the value that owns the array, not the array record, because a write may have
    // to create the record or swap it for a copy.
    void (*write)(RValue* holder, int32_t index);
};
const Writer kWriters[] = {
    {"Value_SetIndexed", [](RValue* h, int32_t i) { Value_SetIndexed(h, qwl::Value(99.0).get(), nullptr, i); }},
    {"Array_ElementForWrite", [](RValue* h, int32_t i) { RValue_AssignReal(Array_ElementForWrite(h, i), 99); }},
    {"qwl::StoreElement", [](RValue* h, int32_t i) { qwl::StoreElement(h, i, qwl::Value(99.0)); }},
    {"Value_GetIndexed for write",
     [](RValue* h, int32_t i) {
         // The fetched value is dropped: asking for the element with both flags set already
         // creates, grows or copies the array, which is what the tests look at.
         qwl::Value element;
         Value_GetIndexed(element.get(), h, nullptr, i, true, true);
     }},
};

// Writing index 5 must give length 6, with real 0 in the five skipped places. Element 5 itself is
// not compared, because the nested form leaves an array there and the others leave 99.
TEST_F(ArrayAccess, WritingPastTheEndOfUndefinedMakesTheArray)
{
    for (const Writer& writer : kWriters) {
        SCOPED_TRACE(writer.name);
        qwl::Value value;
        writer.write(value.get(), 5);
        ASSERT_EQ(RValue_Kind(value.get()), VALUE_ARRAY);
        ASSERT_EQ(value->arr->m_length, 6);
        for (int32_t i = 0; i < 5; ++i) {
            EXPECT_EQ(RValue_Kind(&value->arr->m_pItems[i]), VALUE_REAL) << i;
            EXPECT_EQ(value->arr->m_pItems[i].real, 0) << i;
        }
    }
}

TEST_F(ArrayAccess, NestedWriteIntoAnEmptyValueBuildsTheInnerArrays)
{
    qwl::Value a;
    qwl::Value row;
    // This is the first half of a[2][3] = 9. The two flags ask for write access and for an array
    // inside the element, and the result is a pointer to the element instead of its contents.
    ASSERT_TRUE(Value_GetIndexed(row.get(), a.get(), nullptr, 2, true, true));
    ASSERT_EQ(RValue_Kind(row.get()), VALUE_PTR);
    // Writing through the pointer changes the element in place. The pointer is good only while the
    // outer array keeps its storage, so nothing may grow that array between the two steps.
    Value_SetIndexed(static_cast<RValue*>(row->ptr), qwl::Value(9.0).get(), nullptr, 3);

    ASSERT_EQ(RValue_Kind(a.get()), VALUE_ARRAY);
    ASSERT_EQ(a->arr->m_length, 3);
    EXPECT_EQ(RValue_Kind(&a->arr->m_pItems[0]), VALUE_REAL);
    EXPECT_EQ(RValue_Kind(&a->arr->m_pItems[1]), VALUE_REAL);
    const RValue* inner = &a->arr->m_pItems[2];
    ASSERT_EQ(RValue_Kind(inner), VALUE_ARRAY);
    // Index 3 in a new inner array gives length 4, with the gap filled by real 0 just as in the
    // outer one.
    EXPECT_EQ(RealsOf(inner->arr), (Reals{0, 0, 0, 9}));
}

TEST_F(ArrayAccess, AWriteFromAnotherScopeCopiesASharedArrayFirst)
{
    // The first holder's array is tagged 1 in each case; writerTag is the scope that then writes
    // through the second holder.
    struct Case {
        bool copyOnWrite;
        uint64_t writerTag;
        bool copies;
    } cases[] = {
        {true, 2, true},    // another scope writes: the first holder keeps its contents
        {true, 1, false},   // the scope that tagged it writes in place
        {false, 2, false},  // without copy-on-write every holder sees the write
    };
    for (const Writer& writer : kWriters) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(writer.name) + (c.copyOnWrite ? " on" : " off") + " tag " +
                         std::to_string(c.writerTag));
            g_ArrayCopyOnWrite = c.copyOnWrite;
            // The tag must be set before ArrayOf runs, since the new record takes it from here.
            g_CurrentArrayOwner = 1;
            qwl::Value first = ArrayOf({1, 2, 3});
            // This copies the value but not the record: both holders now point at one array with
            // two references.
            qwl::Value second(*first);
            g_CurrentArrayOwner = c.writerTag;
            // Index 4 lies past the end of the three elements, so the write has to grow the array
            // as well as decide whether to copy it.
            writer.write(second.get(), 4);

            EXPECT_EQ(second->arr->m_length, 5);
            if (c.copies) {
                ASSERT_NE(second->arr, first->arr);
                EXPECT_EQ(RealsOf(first->arr), (Reals{1, 2, 3}));
                // A count of 1 on each side shows that the second holder gave up its reference to
                // the old record and is the sole holder of the new one.
                EXPECT_EQ(first->arr->m_refCount, 1);
                EXPECT_EQ(second->arr->m_refCount, 1);
                EXPECT_EQ(second->arr->m_ownerTag, c.writerTag);
                // Element 2 shows that the old contents came along in the copy. Element 4 is left
                // out because it differs between the writers.
                EXPECT_EQ(RealsOf(second->arr)[2], 3);
            } else {
                EXPECT_EQ(second->arr, first->arr);
            }
            g_CurrentArrayOwner = 1;
        }
    }
}

TEST_F(ArrayAccess, ImmutableArraysRefuseEveryWrite)
{
    std::vector<Writer> writers(std::begin(kWriters), std::end(kWriters));
    // This writer works on the record directly and needs an array to exist, so it cannot join
    // kWriters, which also run on an undefined value.
    writers.push_back({"Array_SetElement",
                       [](RValue* h, int32_t i) { Array_SetElement(h->arr, qwl::Value(99.0).get(), nullptr, i); }});
    for (const Writer& writer : writers) {
        for (bool shared : {false, true}) {
            SCOPED_TRACE(std::string(writer.name) + (shared ? " shared" : " sole holder"));
            g_CurrentArrayOwner = 1;
            qwl::Value array = ArrayOf({1, 2, 3});
            // The flag goes on after the array is filled, because ArrayOf itself fills it through
            // writes that the flag would refuse.
            array->arr->m_flags |= RefArray::FLAG_IMMUTABLE;
            // A second reference exists in both passes, and it lets the check below see whether
            // the record was replaced. What shared changes is the tag of the writing scope.
            qwl::Value other(*array);
            if (shared) g_CurrentArrayOwner = 2;  // a copy would otherwise take the write

            EXPECT_EQ(ErrorOf([&] { writer.write(array.get(), 1); }), "Unable to write to immutable array");
            // The refusal has to come before copy-on-write: had the array been copied first, the
            // holder would point at a new record here.
            EXPECT_EQ(array->arr, other->arr);
            EXPECT_EQ(RealsOf(array->arr), (Reals{1, 2, 3}));
            g_CurrentArrayOwner = 1;
        }
    }
}

TEST_F(ArrayAccess, ReadsOutsideTheArrayFillTheOutOfRangeRecordAndReadZero)
{
    qwl::Value array = ArrayOf({1, 2, 3});
    struct Case {
        int32_t index;
        bool found;
        double read;
    } cases[] = {{0, true, 1}, {2, true, 3}, {3, false, 0}, {10, false, 0}, {-1, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        // Clearing the record for each case keeps the result of an earlier read from passing for
        // this one.
        g_IndexOutOfRange = {false, 0, 0};
        // Starting with a string proves that a failed read also overwrites the result, with real
        // 0, and does not leave the old value standing.
        qwl::Value out("previous");
        EXPECT_EQ(Value_GetIndexed(out.get(), array.get(), nullptr, c.index, false, false), c.found);
        ASSERT_EQ(RValue_Kind(out.get()), VALUE_REAL);
        EXPECT_EQ(out->real, c.read);
        EXPECT_EQ(g_IndexOutOfRange.flag, !c.found);
        if (!c.found) {
            EXPECT_EQ(g_IndexOutOfRange.index, c.index);
            EXPECT_EQ(g_IndexOutOfRange.length, 3);
        }
    }

    // An array value without a record reads as an empty array.
    qwl::Value noRecord;
    noRecord->kind = VALUE_ARRAY;
    qwl::Value out;
    EXPECT_FALSE(Value_GetIndexed(out.get(), noRecord.get(), nullptr, 0, false, false));
    // The last case above left a length of 3 in the record, so the 0 here can only come from this
    // read.
    EXPECT_EQ(g_IndexOutOfRange.length, 0);
}

// RValue_ArrayElement reports whatever it cannot reach, while Array_ElementPtr quietly returns
// null for a bad index or a number and reports only an unset value. Each call is made twice: once
// with reports thrown to get the message, and once with them suppressed to get the returned
// pointer.
TEST_F(ArrayAccess, ElementPointersOfCompiledCodeReportWhatTheyCannotReach)
{
    qwl::Value array = ArrayOf({1, 2, 3});
    qwl::Value number(5.0);
    qwl::Value unset;
    RValue_InitUnset(unset.get());
    // The expected pointers are taken once, which works because none of the calls below grows the
    // array or moves its elements.
    RValue* items = array->arr->m_pItems;
    struct Case {
        const char* name;
        std::function<RValue*()> call;
        const char* message;
        RValue* result;  // when the report returns
    } cases[] = {
        {"read inside", [&] { return RValue_ArrayElement(array.get(), 1); }, "", &items[1]},
        {"read past the end", [&] { return RValue_ArrayElement(array.get(), 3); },
         "index out of bounds request 3 maximum size is 3", nullptr},
        {"read below 0", [&] { return RValue_ArrayElement(array.get(), -1); },
         "index out of bounds request -1 maximum size is 3", nullptr},
        {"read of a number", [&] { return RValue_ArrayElement(number.get(), 0); },
         "trying to index variable that is not an array", number.get()},
        {"pointer inside", [&] { return Array_ElementPtr(array.get(), 2); }, "", &items[2]},
        {"pointer past the end", [&] { return Array_ElementPtr(array.get(), 3); }, "", nullptr},
        {"pointer into a number", [&] { return Array_ElementPtr(number.get(), 0); }, "", nullptr},
        {"pointer into unset", [&] { return Array_ElementPtr(unset.get(), 0); }, "ARRAY argument is unset", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ErrorOf([&] { c.call(); }), c.message);
        // Under this scope a report returns to its caller instead of throwing, so the result after
        // a report can be compared. For a number, that result is the number's own address.
        ErrorSuppressScope suppressed;
        EXPECT_EQ(c.call(), c.result);
        // The pending flag must agree with the message: set when the case has one, clear when it
        // has none.
        EXPECT_EQ(g_ErrorPending, *c.message != '\0');
    }
}

TEST_F(ArrayAccess, ElementForWriteLeavesTheOwnerAsContainerOfTheStore)
{
    OVObjectBase* before = GCContext_Top();
    qwl::Value array;
    // The call leaves the array's owner on top of the GC context stack for the store that follows.
    // The caller has to pop that one entry, or the stack stays one deeper than before.
    RValue* element = RValue_ArrayElementForWrite(array.get(), 1);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(GCContext_Top(), array->arr->m_pOwner);
    GCContext_Pop(1);
    EXPECT_EQ(GCContext_Top(), before);

    // StoreElement does the whole store, including the pop, so the top of the stack is unchanged
    // afterwards.
    qwl::StoreElement(array.get(), 3, qwl::Value("text"));
    EXPECT_EQ(GCContext_Top(), before);
    EXPECT_STREQ(RValue_GetStringOrEmpty(&array->arr->m_pItems[3]), "text");
}

TEST_F(ArrayAccess, AStoredValueThatTheWriteMovesOrReplacesArrivesIntact)
{
    // a[100] = a[0]: the growth moves the source.
    qwl::Value a;
    Value_SetIndexed(a.get(), qwl::Value("first").get(), nullptr, 0);
    // The source pointer refers to an element of the very array that grows from 1 to 101 elements.
    // The value has to be secured before the storage moves, or the store would read freed memory.
    Value_SetIndexed(a.get(), &a->arr->m_pItems[0], nullptr, 100);
    EXPECT_STREQ(RValue_GetStringOrEmpty(&a->arr->m_pItems[100]), "first");

    // x[0] = x on a string: the target stops being a string before the store.
    qwl::Value x("text");
    // Target and source are the same value. Turning it into an array drops the string, so the
    // write must hold the string before it converts the target.
    Value_SetIndexed(x.get(), x.get(), nullptr, 0);
    ASSERT_EQ(RValue_Kind(x.get()), VALUE_ARRAY);
    EXPECT_STREQ(RValue_GetStringOrEmpty(&x->arr->m_pItems[0]), "text");

    qwl::Value y("text");
    qwl::StoreElement(y.get(), 1, y);
    ASSERT_EQ(RValue_Kind(y.get()), VALUE_ARRAY);
    EXPECT_STREQ(RValue_GetStringOrEmpty(&y->arr->m_pItems[1]), "text");
}

TEST_F(ArrayAccess, CopyRangeTakesCountedCopiesAndTheCallersReference)
{
    qwl::Value source = ArrayOf({0, 2, 3, 4});
    Value_SetIndexed(source.get(), qwl::Value("s").get(), nullptr, 0);
    // The raw pointer is kept to watch the string's reference count; the element in the source
    // array keeps the string alive.
    RefString* text = source->arr->m_pItems[0].str;
    struct Case {
        int32_t start;
        int32_t count;
        Reals copied;  // -1 stands for the string
    } cases[] = {{0, ARRAY_COPY_ALL, {-1, 2, 3, 4}}, {2, ARRAY_COPY_ALL, {3, 4}}, {1, 2, {2, 3}}, {0, 0, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + "+" + std::to_string(c.count));
        // Measured afresh for each case, so the check sees only what this one copy adds.
        const int32_t textCount = text->m_refCount;
        RefArray* copy = Array_CopyRange(source->arr, 9, c.start, c.count);
        EXPECT_EQ(copy->m_ownerTag, 9u);
        EXPECT_EQ(copy->m_refCount, 1);
        // The call takes one reference away from the source, from 1 to 0, yet does not free it, so
        // the source can still be read below.
        EXPECT_EQ(source->arr->m_refCount, 0);
        EXPECT_EQ(RealsOf(copy), c.copied);
        // Only a range that includes element 0 copies the string: 0 with ARRAY_COPY_ALL adds one
        // reference, while 2 to the end, 1+2 and 0+0 add none.
        EXPECT_EQ(text->m_refCount, textCount + (c.start == 0 && c.count != 0 ? 1 : 0));
        ++source->arr->m_refCount;  // the reference moved; give the source back its own
    }
}

// The callbacks have no other way to report to the test, so they leave their arguments in these
// variables.
int64_t s_getterIndex = 0;
int64_t s_setterIndex = 0;
double s_setterValue = 0;
// A getter receives the element index as its first argument, as a 64-bit integer, and answers
// through result.
void Getter(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    s_getterIndex = args[0].v64;
    RValue_InitReal(&result, 42.0);
}
// A setter receives the new value first and the index second, so the index is not in the same
// place as for the getter.
void Setter(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    s_setterValue = args[0].real;
    s_setterIndex = args[1].v64;
}

TEST_F(ArrayAccess, AnElementHoldingAPropertyIsReadAndWrittenThroughIt)
{
    OVObjectBase* self = OVObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    qwl::Value property;
    RValue_InitObject(property.get(), Property_Create(nullptr, Getter, Setter));
    qwl::Value array = ArrayOf({0, 0});
    // Index 2 is one past the end, so there is no property there yet and the write stores the
    // property itself, growing the array to 3.
    Value_SetIndexed(array.get(), property.get(), self, 2);

    qwl::Value out;
    EXPECT_TRUE(Value_GetIndexed(out.get(), array.get(), self, 2, false, false));
    EXPECT_EQ(out->real, 42);
    EXPECT_EQ(s_getterIndex, 2);

    // The same kind of write now meets a property, so 7 goes to the setter together with index 2
    // and the element is not replaced.
    Value_SetIndexed(array.get(), qwl::Value(7.0).get(), self, 2);
    EXPECT_EQ(s_setterValue, 7);
    EXPECT_EQ(s_setterIndex, 2);
    EXPECT_EQ(array->arr->m_pItems[2].obj, property->obj);  // still the property
    OVObjectBase_Free(self, false);
}

// --- the binary form of values -------------------------------------------------------

RValue Raw(uint32_t kind, int64_t payload)
{
    // The local starts uninitialised, so payload, flags and kind all have to be set.
    RValue value;
    value.v64 = payload;
    value.flags = 0;
    value.kind = kind;
    return value;
}

// The real shares its eight bytes with the integer payload, so setting it last replaces the 0 from
// Raw. It also serves for bools, which keep their number as a real.
RValue RawReal(uint32_t kind, double real)
{
    RValue value = Raw(kind, 0);
    value.real = real;
    return value;
}

// Takes the raw value over without counting a reference.
qwl::Value Hold(const RValue& raw)
{
    // The assignment goes to the raw value inside, past the counting that a normal copy would do.
    qwl::Value value;
    *value = raw;
    return value;
}

// Compares what survives the round trip, which is not the same for all kinds. Flags are left out,
// because the caller checks them itself.
void ExpectSameValue(const RValue* read, const RValue* written)
{
    ASSERT_EQ(read->kind, written->kind);
    switch (RValue_Kind(written)) {
    case VALUE_STRING: {
        // A string without text comes back as an empty string, so null and "" count as equal here.
        const char* text = RValue_GetStringOrEmpty(written);
        EXPECT_STREQ(RValue_GetStringOrEmpty(read), text != nullptr ? text : "");
        break;
    }
    case VALUE_ARRAY: {
        // An array without a record must come back as a real array of length 0, since the reader's
        // record is used on the next line.
        const int32_t length = written->arr != nullptr ? written->arr->m_length : 0;
        ASSERT_EQ(read->arr->m_length, length);
        for (int32_t i = 0; i < length; ++i) ExpectSameValue(&read->arr->m_pItems[i], &written->arr->m_pItems[i]);
        break;
    }
    // Objects do not travel in this form: the kind is kept, but the pointer comes back null.
    case VALUE_OBJECT: EXPECT_EQ(read->obj, nullptr); break;
    case VALUE_UNDEFINED:
    case VALUE_NULL:
    case VALUE_UNSET: break;
    // The whole 64-bit payload is compared, so a 32-bit value must also come back with its upper
    // half zero.
    default: EXPECT_EQ(read->v64, written->v64); break;
    }
}

TEST_F(ArrayAccess, ValuesComeBackFromTheirBinaryForm)
{
    // Together with the next lines this builds [1, ["a", [2, 3]], undefined], which mixes kinds
    // and goes three arrays deep.
    qwl::Value nested = ArrayOf({1});
    qwl::Value inner;
    Value_SetIndexed(inner.get(), qwl::Value("a").get(), nullptr, 0);
    Value_SetIndexed(inner.get(), ArrayOf({2, 3}).get(), nullptr, 1);
    Value_SetIndexed(nested.get(), inner.get(), nullptr, 1);
    Value_SetIndexed(nested.get(), qwl::Value().get(), nullptr, 2);
    OVObjectBase* object = OVObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    qwl::Value nullText;
    RValue_InitString(nullText.get(), nullptr);
    int32_t pointee = 0;

    std::vector<std::pair<const char*, qwl::Value>> cases;
    cases.emplace_back("real", Hold(RawReal(VALUE_REAL, -3.25)));
    cases.emplace_back("bool", Hold(RawReal(VALUE_BOOL, 1.0)));
    cases.emplace_back("string", qwl::Value("h\xc3\xa9llo"));
    cases.emplace_back("string without text", nullText);
    // Passing through uint32_t gives the payload 0x00000000FFFFFFF9; a sign-extended -7 would fail
    // the full 64-bit comparison.
    cases.emplace_back("int32", Hold(Raw(VALUE_INT32, static_cast<uint32_t>(-7))));
    cases.emplace_back("int64", Hold(Raw(VALUE_INT64, INT64_C(0x123456789abcdef))));
    cases.emplace_back("pointer", Hold(Raw(VALUE_PTR, reinterpret_cast<int64_t>(&pointee))));
    // A reference packs its type into the upper 32 bits and its index, here 100007, into the lower
    // 32.
    cases.emplace_back("reference", Hold(Raw(VALUE_REF, (int64_t{REFTYPE_INSTANCE} << 32) | 100007)));
    cases.emplace_back("undefined", Hold(Raw(VALUE_UNDEFINED, 0)));
    cases.emplace_back("unset", Hold(Raw(VALUE_UNSET, 0)));
    cases.emplace_back("null", Hold(Raw(VALUE_NULL, 0)));
    cases.emplace_back("nested arrays", nested);
    cases.emplace_back("array without record", Hold(Raw(VALUE_ARRAY, 0)));
    cases.emplace_back("object", Hold(Raw(VALUE_OBJECT, reinterpret_cast<int64_t>(object))));

    for (auto& [name, value] : cases) {
        SCOPED_TRACE(name);
        MemoryValueStream stream;
        RValue_WriteToBuffer(value.get(), &stream);
        qwl::Value read;
        // Flags set beforehand must still be there after the read, which shows that the reader
        // fills in payload and kind and leaves the flags alone.
        read->flags = 0x5;
        RValue_ReadFromBuffer(read.get(), &stream);
        // Each kind must read exactly as many bytes as it wrote; one byte off would shift every
        // value after it in a longer stream.
        EXPECT_EQ(stream.ReadPosition(), stream.Bytes().size());
        EXPECT_EQ(read->flags, 0x5u);
        ExpectSameValue(read.get(), value.get());
    }
    OVObjectBase_Free(object, false);
}

TEST_F(ArrayAccess, TheBinaryFormIsLittleEndianAndUnaligned)
{
    qwl::Value array = ArrayOf({1});
    RValue int32 = Raw(VALUE_INT32, 7);
    Value_SetIndexed(array.get(), &int32, nullptr, 1);
    MemoryValueStream stream;
    RValue_WriteToBuffer(array.get(), &stream);
    // Each value is a 4-byte kind word followed by its payload, without padding: 8 bytes for the
    // array head, 12 for the real and 8 for the int32, 28 in all. The real's payload therefore
    // starts at offset 12, which is not a multiple of 8.
    const std::vector<uint8_t> expected = {
        2, 0, 0, 0, 2, 0, 0, 0,                    // array of 2
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xf0, 0x3f,  // real 1
        7, 0, 0, 0, 7, 0, 0, 0,                    // int32 7
    };
    EXPECT_EQ(stream.Bytes(), expected);
    EXPECT_EQ(Buffer_ReadInt32Value(&stream), VALUE_ARRAY);
    EXPECT_EQ(Buffer_ReadInt32Value(&stream), 2);
}

TEST_F(ArrayAccess, AnArrayHoldingItselfIsWrittenEmptyWhereItRecurs)
{
    qwl::Value array = ArrayOf({1});
    Value_SetIndexed(array.get(), array.get(), nullptr, 1);
    // The test needs a true cycle. Had the write copied the array first, the element would point
    // at another record and nothing would recur.
    ASSERT_EQ(array->arr->m_pItems[1].arr, array->arr);
    MemoryValueStream stream;
    RValue_WriteToBuffer(array.get(), &stream);
    qwl::Value read;
    RValue_ReadFromBuffer(read.get(), &stream);
    ASSERT_EQ(read->arr->m_length, 2);
    // The inner occurrence keeps its array kind and has a count of 0, so the reader gets a finite
    // structure: [1, []].
    EXPECT_EQ(RValue_Kind(&read->arr->m_pItems[1]), VALUE_ARRAY);
    EXPECT_EQ(read->arr->m_pItems[1].arr->m_length, 0);
}

// A record nesting arrays 200,000 deep (eight bytes a level) is cut at a
// depth no game writes, with a message, instead of running the reader out
// of stack; the stream is read to its end.
TEST_F(ArrayAccess, AnArrayNestedTooDeeplyIsCutWithAMessage)
{
    MemoryValueStream stream;
    // The record is put together by hand, a kind word and a count of 1 for each level, so that
    // making it needs no deeply nested value.
    for (int level = 0; level < 200000; ++level) {
        stream.WriteS32(VALUE_ARRAY);
        stream.WriteS32(1);
    }
    stream.WriteS32(VALUE_REAL);
    stream.WriteF64(1.0);
    test_support::CapturingConsole console;
    tagIConsole* saved = g_DebugConsole;
    // The global points at a local console for the length of the read and is put back straight
    // afterwards, before that console goes out of scope.
    g_DebugConsole = &console;
    qwl::Value read;
    RValue_ReadFromBuffer(read.get(), &stream);
    g_DebugConsole = saved;
    // The exact text also shows that the message comes once, not again for each of the levels
    // below the cut.
    EXPECT_EQ(console.text, "Saved array nests deeper than 4096 levels\n");
    EXPECT_EQ(RValue_Kind(read.get()), VALUE_ARRAY);
    // Levels that are not kept still have to be consumed, so a value stored after this record
    // would be read from the right place.
    EXPECT_EQ(stream.ReadPosition(), stream.Bytes().size());
}

}  // namespace array_record_test
