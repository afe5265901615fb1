/*
 * Pins down who owns what a value points to. Strings share one counted record, a pointer is
 * deleted by RValue_Free when flagged as owned, and arrays are counted and tagged while
 * copy-on-write is on. The tests fill values by hand or through the RValue functions, then read
 * the record's count after an operation. The array test runs on a record inside the fixture, once
 * per setting of g_ArrayCopyOnWrite. The last tests cover packed references and names, where no
 * ownership is involved.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "runner/core/value/value.h"
#include "tests/support/runner_fixture.h"

namespace value_test {

// A value holding its own reference; released at the end of the test.
struct Held {
    // The destructor releases this, so both constructors must leave a valid kind in it: a string
    // or undefined.
    RValue value;
    explicit Held(const char* text) { RValue_InitString(&value, text); }
    Held() { RValue_InitUndefined(&value); }
    ~Held() { RValue_Release(&value); }
};

TEST(Value, StringsAreSharedByCountThroughCopyAssignAndFree)
{
    Held a("hello");
    // A plain pointer that adds no count. It stays valid because a keeps its reference until the
    // test ends.
    RefString* record = a.value.str;
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->m_refCount, 1);
    EXPECT_EQ(record->Length(), 5u);
    EXPECT_STREQ(record->Text(), "hello");

    Held b;
    RValue_Assign(&b.value, &a.value);
    EXPECT_EQ(b.value.str, record);
    EXPECT_EQ(record->m_refCount, 2);

    RValue c;
    // c holds nothing yet, so it is copy-constructed; the assign functions first let go of what
    // their target held, as the overwrites below show.
    RValue_CopyConstruct(&c, &a.value);
    EXPECT_EQ(record->m_refCount, 3);

    RValue_Assign(&b.value, &b.value);  // self-assignment changes nothing
    EXPECT_EQ(record->m_refCount, 3);

    RValue_AssignReal(&b.value, 2.5);  // overwriting releases
    EXPECT_EQ(record->m_refCount, 2);
    EXPECT_EQ(RValue_Kind(&b.value), VALUE_REAL);

    // Takes the record again, bringing the count back to 3, so that the integer overwrite has a
    // reference to release.
    RValue_Assign(&b.value, &a.value);
    RValue_AssignInt(&b.value, -7);  // an integer is stored as a real
    EXPECT_EQ(record->m_refCount, 2);
    EXPECT_EQ(RValue_Kind(&b.value), VALUE_REAL);
    EXPECT_EQ(b.value.real, -7.0);

    // Free drops the reference and also clears the payload. The one count left is a's own.
    RValue_Free(&c);
    EXPECT_EQ(c.v64, 0);
    EXPECT_EQ(record->m_refCount, 1);
}

TEST(Value, AssignFromAValueSharingTheRecordKeepsTheText)
{
    Held a("shared");
    Held b;
    RValue_Assign(&b.value, &a.value);
    // One reference is dropped and one taken on the same record, so the count ends at 2, where it
    // began.
    RValue_Assign(&a.value, &b.value);  // same record on both sides
    EXPECT_EQ(a.value.str->m_refCount, 2);
    EXPECT_STREQ(RValue_GetStringOrEmpty(&a.value), "shared");
}

TEST(Value, SetStringFromTheValuesOwnTextCopiesBeforeReleasing)
{
    Held a("only holder");
    // The source text lies in the record that this call is about to release, and a is its sole
    // holder. Releasing first would leave the source pointing at freed memory.
    RValue_SetString(&a.value, RValue_GetStringOrEmpty(&a.value));
    EXPECT_STREQ(RValue_GetStringOrEmpty(&a.value), "only holder");
    EXPECT_EQ(a.value.str->m_refCount, 1);
}

TEST(Value, WrappedConstantReleasesItsRecordButNeverTheText)
{
    // Static storage outlives both values, and its address serves below to show that wrapping made
    // no copy.
    static char constant[] = "constant text";
    RValue wrapped;
    RValue_WrapString(&wrapped, constant);
    EXPECT_FALSE(wrapped.str->OwnsText());
    EXPECT_EQ(wrapped.str->Length(), std::strlen(constant));
    // On two char pointers EXPECT_EQ compares addresses, not characters.
    EXPECT_EQ(wrapped.str->Text(), constant);

    RValue copy;
    RValue_CopyConstruct(&copy, &wrapped);
    RValue_Release(&copy);
    RValue_Release(&wrapped);  // the record goes; the static text must stay untouched
    EXPECT_STREQ(constant, "constant text");
}

TEST(Value, NullTextsAndNullRecords)
{
    RValue fromNull;
    // A null text still gets a record, one with length 0 and a null Text(). That differs from
    // noRecord below, where the record itself is missing.
    RValue_InitString(&fromNull, nullptr);
    ASSERT_NE(fromNull.str, nullptr);
    EXPECT_EQ(fromNull.str->Text(), nullptr);
    EXPECT_EQ(fromNull.str->Length(), 0u);
    EXPECT_EQ(RValue_GetStringOrEmpty(&fromNull), nullptr);  // the record's own text, null here
    RValue_Release(&fromNull);

    RValue wrappedNull;
    RValue_WrapString(&wrappedNull, nullptr);
    // Reads the raw field instead of Length(), so that a flag in the top bit would show up.
    EXPECT_EQ(wrappedNull.str->m_length, 0u);  // bit 31 stays clear
    RValue_Release(&wrappedNull);

    RValue noRecord;
    // A string kind with a null record, set up by hand. Free has to accept it, and the reader then
    // gives an empty text, not the null it gave for a record without text.
    noRecord.kind = VALUE_STRING;
    noRecord.flags = 0;
    noRecord.str = nullptr;
    RValue_Free(&noRecord);
    EXPECT_EQ(noRecord.v64, 0);
    EXPECT_STREQ(RValue_GetStringOrEmpty(&noRecord), "");
}

// Counts destructor runs in the caller's int, which must outlive the object.
struct CountedPointee : ValueOwnedObject {
    explicit CountedPointee(int* deletions) : deletions(deletions) {}
    ~CountedPointee() override { ++*deletions; }
    int* deletions;
};

TEST(Value, OwnedPointerIsDeletedOnlyByFree)
{
    int deletions = 0;
    RValue owning;
    owning.kind = VALUE_PTR;
    owning.flags = VALUE_FLAG_OWNED;
    owning.ptr = new CountedPointee(&deletions);
    // AssignReal below overwrites the payload, so the address is kept here to rebuild the owning
    // value afterwards.
    void* pointee = owning.ptr;

    RValue_Release(&owning);  // destruction of the value does not own-delete
    RValue_AssignReal(&owning, 1.0);
    EXPECT_EQ(deletions, 0);

    owning.kind = VALUE_PTR;
    owning.flags = VALUE_FLAG_OWNED;
    owning.ptr = pointee;
    RValue_Free(&owning);
    EXPECT_EQ(deletions, 1);

    RValue notOwning;
    // Without the owned flag the pointee may be anything, here an int on the stack; treating it as
    // an object to delete would crash.
    notOwning.kind = VALUE_PTR;
    notOwning.flags = 0;
    notOwning.ptr = &deletions;
    RValue_Free(&notOwning);
    EXPECT_EQ(deletions, 1);
}

class ArrayBookkeeping : public test_support::RunnerTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        g_ArrayCopyOnWrite = GetParam();
        // A zeroed record has owner tag 0, which counts as untagged. The count of 1 stands for the
        // reference that the test's first value holds.
        std::memset(&m_record, 0, sizeof m_record);
        m_record.m_refCount = 1;
    }

    RefArray m_record;
};

TEST_P(ArrayBookkeeping, CopyAndReleaseCountAndTagOnlyWithCopyOnWrite)
{
    const bool copyOnWrite = GetParam();
    RValue first;
    first.kind = VALUE_ARRAY;
    first.flags = 0;
    first.arr = &m_record;

    // With copy-on-write on, copying an untagged record raises its count to 2 and stamps it with
    // the current owner, 77. With it off, count and tag stay as they were.
    g_CurrentArrayOwner = 77;
    RValue copy;
    RValue_CopyConstruct(&copy, &first);
    EXPECT_EQ(copy.arr, &m_record);
    EXPECT_EQ(m_record.m_refCount, copyOnWrite ? 2 : 1);
    EXPECT_EQ(m_record.m_ownerTag, copyOnWrite ? 77u : 0u);

    g_CurrentArrayOwner = 99;  // a tagged record keeps its tag
    RValue_Release(&copy);
    EXPECT_EQ(m_record.m_refCount, 1);
    EXPECT_EQ(m_record.m_ownerTag, copyOnWrite ? 77u : 0u);

    m_record.m_ownerTag = 0;  // releasing an untagged record tags it
    RValue_Release(&first);
    // The record is still readable after its last release because it is a fixture member, not a
    // heap block.
    EXPECT_EQ(m_record.m_refCount, copyOnWrite ? 0 : 1);
    EXPECT_EQ(m_record.m_ownerTag, copyOnWrite ? 99u : 0u);
}

INSTANTIATE_TEST_SUITE_P(CopyOnWrite, ArrayBookkeeping, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "On" : "Off"; });

TEST(Value, PackedReferenceConstants)
{
    // The top byte of packed is the type and the low 24 bits are the index, so (14 << 24) | 7 is
    // instance 7. The index 0xffffff must come back as 16777215, not sign-extended to -1.
    struct Case {
        uint32_t packed;
        uint32_t type;
        int32_t index;
    } cases[] = {
        {(14u << 24) | 7, REFTYPE_INSTANCE, 7},
        {(0u << 24) | 0, REFTYPE_OBJECT, 0},
        {(1u << 24) | 0xffffff, REFTYPE_SPRITE, 0xffffff},
        {(3u << 24) | 12, REFTYPE_ROOM, 12},
        {(13u << 24) | 2, REFTYPE_PARTICLE_SYSTEM_RESOURCE, 2},
    };
    for (const Case& c : cases) {
        RValue ref;
        RValue_InitRef(&ref, c.packed);
        EXPECT_EQ(RValue_Kind(&ref), VALUE_REF);
        EXPECT_EQ(RValue_RefType(&ref), c.type) << std::hex << c.packed;
        EXPECT_EQ(RValue_RefIndex(&ref), c.index) << std::hex << c.packed;
    }
}

TEST(Value, ReferenceTypeNamesRoundTrip)
{
    const uint32_t codes[] = {REFTYPE_INSTANCE,
                              REFTYPE_DS_LIST,
                              REFTYPE_DS_PRIORITY,
                              REFTYPE_OBJECT,
                              REFTYPE_PARTICLE_SYSTEM_RESOURCE,
                              REFTYPE_DBGREF,
                              REFTYPE_PARTICLE_TYPE,
                              REFTYPE_BUFFER,
                              REFTYPE_TIME_SOURCE};
    // The lookup by name is signed so that -1 can mean "no such name", hence the cast.
    for (uint32_t code : codes) EXPECT_EQ(RefType_FromName(RefType_Name(code)), static_cast<int32_t>(code));
    EXPECT_STREQ(RefType_Name(REFTYPE_VERTEX_FORMAT), "vertex format");
    EXPECT_STREQ(RefType_Name(0x8000006), "unknown");
    // Matching is case-sensitive.
    EXPECT_EQ(RefType_FromName("Instance"), -1);
    EXPECT_EQ(RefType_FromName(nullptr), -1);
}

TEST(Value, KindNames)
{
    struct Case {
        uint32_t kind;
        const char* name;
    } cases[] = {{VALUE_REAL, "number"},   {VALUE_STRING, "string"}, {VALUE_ARRAY, "array"},
                 {VALUE_PTR, "ptr"},       {VALUE_VEC3, "vec3"},     {VALUE_UNDEFINED, "undefined"},
                 {VALUE_OBJECT, "struct"}, {VALUE_INT32, "int32"},   {VALUE_VEC44, "vec44"},
                 {VALUE_INT64, "int64"},   {VALUE_NULL, "null"},     {VALUE_BOOL, "bool"},
                 {VALUE_REF, "ref"},       {VALUE_UNSET, "unknown"}, {16, "unknown"}};
    for (const Case& c : cases) {
        // A zeroed payload is enough here, since the name depends on the kind alone.
        RValue value{};
        value.kind = c.kind;
        EXPECT_STREQ(RValue_KindName(&value), c.name) << c.kind;
    }
    RValue highBits{};
    highBits.kind = 0xff000000u | VALUE_INT64;  // readers take the low 24 bits
    EXPECT_STREQ(RValue_KindName(&highBits), "int64");
}

}  // namespace value_test
