// The array built-ins that create, grow, shrink, read and write arrays, the
// range rule they share with the walking built-ins, and their registration.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "tests/lang/array_builtins_test_support.h"

namespace array_builtins_test {

using namespace array_test;

// Runs the array built-ins by name on small arrays and compares the answer, the array afterwards,
// or the raised message as exact text. Arguments are passed bit for bit, so a change made in place
// shows through the Value the test still holds. Failing calls are read through ErrorOfCall, which
// relies on the fixture having made reports throw. Many tables hold finished results or messages:
// their calls run while the table is built, row by row, and the loop below only compares.
class ArrayBuiltins : public ArrayBuiltinsTest {};

// Joins the positions that range.Position gives for k = 0 up to count - 1, in walk order, so an
// empty range yields "". A null offset or length stands for an argument the caller left out.
std::string Visits(int32_t n, const RValue* offset, const RValue* length)
{
    const ArrayRange range = ArrayRange_Make(n, offset, length);
    std::string text;
    for (int32_t k = 0; k < range.count; ++k) text += (k > 0 ? " " : "") + std::to_string(range.Position(k));
    return text;
}

TEST_F(ArrayBuiltins, TheRangeRuleVisitsTheSelectedPositions)
{
    // A negative offset counts from the end and a negative length walks backward: with 5 elements,
    // offset -1 is position 4 and length -2 visits "4 3". What falls outside is cut off, so offset
    // 2 with length -10 gives only "2 1 0", and offset -10 starts at 0.
    const struct {
        int32_t n;
        std::optional<double> offset, length;
        const char* visits;
    } cases[] = {
        {5, {}, {}, "0 1 2 3 4"},
        {5, 1, 2, "1 2"},
        {5, -1, -2, "4 3"},
        {5, 10, -2, "4"},  // a backward walk from past the end starts at the last element
        {5, 2, -10, "2 1 0"},
        {5, -10, {}, "0 1 2 3 4"},
        {5, 1.7, 2.9, "1 2"},
        {5, -1.5, 1, "3"},  // -1.5 + 5 truncates to 3
        {5, 5, 3, ""},
        {5, 2, 0, ""},
        {0, 0, -1, ""},
        {0, {}, {}, ""},
    };
    for (const auto& c : cases) {
        // The 0 used for an absent number is never read, because a null pointer is passed in its
        // place. In the failure text -99 marks the absent argument.
        Value offset = R(c.offset.value_or(0));
        Value length = R(c.length.value_or(0));
        EXPECT_EQ(Visits(c.n, c.offset ? offset.get() : nullptr, c.length ? length.get() : nullptr), c.visits)
            << c.n << " " << c.offset.value_or(-99) << " " << c.length.value_or(-99);
    }

    // An offset that is no number counts as 0; such a length walks back to the start.
    EXPECT_EQ(Visits(5, S("x").get(), R(2).get()), "0 1");
    EXPECT_EQ(Visits(5, R(3).get(), S("x").get()), "3 2 1 0");
    // NaN makes the offset 0, and the undefined length walks back from there, so position 0 is the
    // only one visited.
    EXPECT_EQ(Visits(5, R(NAN).get(), Value().get()), "0");
}

// Callback for array_create_ext. It reads the real field without converting, so it depends on
// being handed the index as a plain real; index 2 gives 20.
RValue* TimesTen(CInstance*, CInstance*, RValue* result, int32_t argc, RValue** args)
{
    RecordCall("f", argc, args);
    RValue_AssignReal(result, args[0]->real * 10);
    return result;
}

TEST_F(ArrayBuiltins, CreateFillsWithZeroOrCountedCopies)
{
    // Sizes of zero, below zero and left out all give an empty array, and elements without a given
    // value are the real 0.
    EXPECT_EQ(Text(Call("array_create", R(3))), "[0,0,0]");
    EXPECT_EQ(Text(Call("array_create", R(0), S("x"))), "[]");
    EXPECT_EQ(Text(Call("array_create", R(-2))), "[]");
    EXPECT_EQ(Text(Call("array_create")), "[]");

    Value text = S("ab");
    // The count is taken after the literal is built, so the check below measures only what
    // array_create adds.
    const int32_t before = text->str->m_refCount;
    // The third argument, 99, has no effect: the array holds two copies of the second argument.
    Value made = Call("array_create", R(2), text, R(99));
    EXPECT_EQ(Text(made), "[\"ab\",\"ab\"]");
    // Each of the two elements holds its own reference to the same string, which is why the count
    // rises by exactly 2.
    EXPECT_EQ(text->str->m_refCount, before + 2);

    // The owner has to be set before the call, since the new array takes its tag from this global
    // when it is created.
    g_CurrentArrayOwner = 42;
    EXPECT_EQ(Call("array_create", R(1))->arr->m_ownerTag, 42u) << "new arrays belong to the current scope";
}

TEST_F(ArrayBuiltins, CreateExtCallsTheFunctionForEachIndexInOrder)
{
    Value f = Method(TimesTen);
    EXPECT_EQ(Text(Call("array_create_ext", R(3), f)), "[0,10,20]");
    // The log shows one argument for each call, the index, and calls in rising order.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"f(0)", "f(1)", "f(2)"}));

    // The log is one static list shared by all callbacks, so it must be emptied before checking
    // that size 0 calls nothing.
    Calls().clear();
    EXPECT_EQ(Text(Call("array_create_ext", R(0), f)), "[]");
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(ErrorOfCall("array_create_ext", R(2), S("f")),
              "array_create_ext :: argument 1 is neither a method or a function");
}

TEST_F(ArrayBuiltins, CopyTakesTheSourceRangeAndGrowsTheDestination)
{
    // The destination index may be negative or past the end. With 3 elements, -1 means position 2,
    // so two copied values land at 2 and 3 and the array grows to 4; -5 with 2 elements comes to
    // -3 and is held at 0. Index 5 in an empty array fills 0 to 4 with zeros. A source offset past
    // the source's end selects nothing and leaves the destination as it was.
    const struct {
        Value dest;
        double destIndex;
        Value source;
        double sourceIndex, length;
        const char* after;
    } cases[] = {
        {A({}), 0, A({R(1), R(2), R(3), R(4)}), 0, 3, "[1,2,3]"},
        {A({}), 5, A({R(7)}), 0, 1, "[0,0,0,0,0,7]"},
        {A({}), 0, A({R(1), R(2), R(3)}), 2, -3, "[3,2,1]"},
        {A({R(9), R(9), R(9)}), -1, A({R(1), R(2)}), 0, 2, "[9,9,1,2]"},
        {A({R(9), R(9)}), -5, A({R(1)}), 0, 1, "[1,9]"},
        {A({R(9)}), 0, A({R(1), R(2)}), 5, 1, "[9]"},
    };
    // The case is const, yet its array changes: only the Value is const, not the array record it
    // points to.
    for (const auto& c : cases) {
        Call("array_copy", c.dest, R(c.destIndex), c.source, R(c.sourceIndex), R(c.length));
        EXPECT_EQ(Text(c.dest), c.after) << c.destIndex << " " << c.sourceIndex << " " << c.length;
    }
}

TEST_F(ArrayBuiltins, CopyWithinOneArrayReadsTheWholeRangeBeforeWriting)
{
    // Each case gives another answer if elements are read after earlier writes. Copying 0, 1, 2 up
    // by one would spread the first element into [0,0,0,0], the reversal would end as [3,2,2,3],
    // and the growing copy would read position 3 after it was overwritten and end in 0 instead of
    // 3.
    const struct {
        double destIndex, sourceIndex, length;
        const char* after;
    } cases[] = {
        {0, 1, 3, "[1,2,3,3]"},        // down by one
        {1, 0, 3, "[0,0,1,2]"},        // up by one
        {0, 3, -4, "[3,2,1,0]"},       // reversed in place
        {3, 0, 4, "[0,1,2,0,1,2,3]"},  // growing the array it copies from
    };
    for (const auto& c : cases) {
        // Every case needs a fresh array, as the copy changes the one it is given.
        Value a = A({R(0), R(1), R(2), R(3)});
        Call("array_copy", a, R(c.destIndex), a, R(c.sourceIndex), R(c.length));
        EXPECT_EQ(Text(a), c.after) << c.destIndex << " " << c.sourceIndex << " " << c.length;
    }
}

TEST_F(ArrayBuiltins, CopyRefusesWrongArguments)
{
    Value a = A({R(1)});
    EXPECT_EQ(ErrorOfCall("array_copy", a, R(0), a, R(0)), "array_copy :: takes 5 arguments");
    EXPECT_EQ(ErrorOfCall("array_copy", R(1), R(0), a, R(0), R(1)), "array_copy :: argument 0 is not an array");
    EXPECT_EQ(ErrorOfCall("array_copy", a, R(0), S("s"), R(0), R(1)), "array_copy :: argument 2 is not an array");
    // The flag is set directly on the record and only after the other refusals, so that those are
    // reported for an array that may still be written.
    a->arr->m_flags |= RefArray::FLAG_IMMUTABLE;
    EXPECT_EQ(ErrorOfCall("array_copy", a, R(0), A({R(2)}), R(0), R(1)),
              "array_copy :: argument 0 cannot be an immutable array");
    // The refused copies must have left the single element alone.
    EXPECT_EQ(Text(a), "[1]");
}

Value WXYZ() { return A({S("w"), S("x"), S("y"), S("z")}); }

TEST_F(ArrayBuiltins, DeleteRemovesTheContiguousBlockOfTheRange)
{
    // The walk direction only decides which positions are chosen; the rest closes up in its old
    // order. Index 3 with -2 picks 3 and 2 and leaves w and x. Index 4 with -2 begins past the
    // end, so only position 3 is left of the two. Index 0 with -4 can reach only position 0, and
    // 100 from index 1 is cut to the three elements there.
    const struct {
        double index, number;
        const char* after;
    } cases[] = {
        {1, 2, "[\"w\",\"z\"]"},        {3, -2, "[\"w\",\"x\"]"}, {4, -2, "[\"w\",\"x\",\"y\"]"},
        {-1, 1, "[\"w\",\"x\",\"y\"]"}, {1, 100, "[\"w\"]"},      {0, 0, "[\"w\",\"x\",\"y\",\"z\"]"},
        {0, -4, "[\"x\",\"y\",\"z\"]"},
    };
    for (const auto& c : cases) {
        Value a = WXYZ();
        Call("array_delete", a, R(c.index), R(c.number));
        EXPECT_EQ(Text(a), c.after) << c.index << " " << c.number;
    }
    EXPECT_EQ(ErrorOfCall("array_delete", WXYZ(), R(1)), "array_delete :: takes 3 arguments.");
}

TEST_F(ArrayBuiltins, InsertMakesRoomAtThePosition)
{
    // A negative position counts from the old end: -1 with 2 elements is 1, so x goes before q,
    // while -9 comes to -7 and is held at 0. Position 5 lies beyond the end, so 2, 3 and 4 become
    // 0 first. Several values keep their order.
    const struct {
        double position;
        std::vector<const char*> values;
        const char* after;
    } cases[] = {
        {-1, {"x"}, "[\"p\",\"x\",\"q\"]"}, {5, {"x"}, "[\"p\",\"q\",0,0,0,\"x\"]"},
        {-9, {"x"}, "[\"x\",\"p\",\"q\"]"}, {1, {"x", "y"}, "[\"p\",\"x\",\"y\",\"q\"]"},
        {2, {"x"}, "[\"p\",\"q\",\"x\"]"},
    };
    for (const auto& c : cases) {
        Value a = A({S("p"), S("q")});
        // Call takes its argument count from the template arguments, so one value and two values
        // need separate calls.
        if (c.values.size() == 1)
            Call("array_insert", a, R(c.position), S(c.values[0]));
        else
            Call("array_insert", a, R(c.position), S(c.values[0]), S(c.values[1]));
        EXPECT_EQ(Text(a), c.after) << c.position;
    }
    EXPECT_EQ(ErrorOfCall("array_insert", A({}), R(0)), "array_insert :: takes at least 3 arguments.");
}

TEST_F(ArrayBuiltins, PushPopShiftAndResize)
{
    Value a = A({R(1)});
    // With no values to add, a push leaves the array unchanged and raises nothing.
    Call("array_push", a);
    EXPECT_EQ(Text(a), "[1]");
    Call("array_push", a, R(2), R(3));
    EXPECT_EQ(Text(a), "[1,2,3]");

    EXPECT_EQ(Text(Call("array_pop", a)), "3");
    EXPECT_EQ(Text(Call("array_shift", a)), "1");
    EXPECT_EQ(Text(a), "[2]");
    // The stored length is checked as well as the text: three elements less one pop and one shift
    // leaves 1.
    EXPECT_EQ(a->arr->m_length, 1);

    Value empty = A({});
    // Taking from an empty array answers undefined without a report; a report would be thrown here
    // and end the test.
    EXPECT_EQ(Text(Call("array_pop", empty)), "undefined");
    EXPECT_EQ(Text(Call("array_shift", empty)), "undefined");
    EXPECT_EQ(Text(empty), "[]");

    Call("array_resize", a, R(3));
    EXPECT_EQ(Text(a), "[2,0,0]");
    // A negative size is treated as 0 and empties the array.
    Call("array_resize", a, R(-1));
    EXPECT_EQ(Text(a), "[]");
}

TEST_F(ArrayBuiltins, RemovedElementsAreReleasedAndGrowthReadsZeroAgain)
{
    Value text = S("held");
    const int32_t held = text->str->m_refCount;
    Value a = A({text, text, text, text, text});
    // The final count only means something if the array really took five references, so the test
    // stops here otherwise.
    ASSERT_EQ(text->str->m_refCount, held + 5);

    Call("array_pop", a);
    Call("array_shift", a);
    Call("array_delete", a, R(0), R(1));
    Call("array_resize", a, R(1));
    // Of the five references, pop, shift and delete give back one each, leaving two, and the
    // resize to 1 gives back another. One element remains, hence held + 1.
    EXPECT_EQ(text->str->m_refCount, held + 1);

    // Growth reads the real 0 even when the storage comes from a block that
    // held something else: the shrink below is handed this dirtied one.
    Call("array_resize", a, R(4));
    EXPECT_EQ(Text(a), "[\"held\",0,0,0]");
    // The size matches four elements, the array's length just before the pop, and the block is
    // returned to the pool filled with a byte pattern that does not read as the real 0.
    void* used = MM_Alloc(4 * sizeof(RValue));
    std::memset(used, 0x5a, 4 * sizeof(RValue));
    MM_Free(used);
    Call("array_pop", a);
    Call("array_set", a, R(4), R(2));
    // The pop leaves three elements and the write at 4 makes five, so position 3 was filled by
    // growth alone and must read 0 whatever its memory held before.
    EXPECT_EQ(Text(a), "[\"held\",0,0,0,2]");
}

TEST_F(ArrayBuiltins, InPlaceChangesReachEveryHolderAndKeepTheCurrentOwner)
{
    // The array is built under owner 1 and written under owner 77, so the writes below come from a
    // scope that is not the one it was made in.
    g_CurrentArrayOwner = 1;
    Value a = A({R(1)});
    Value b = a;               // a second holder
    g_CurrentArrayOwner = 77;  // another scope: a value-level write would copy

    // Starting from [1], push gives [1,2], insert at 0 gives [0,1,2], set adds 3 at the end, and
    // the 2D form makes a new row [4] at position 4. Each step depends on the length the one
    // before it left.
    Call("array_push", b, R(2));
    Call("array_insert", b, R(0), R(0));
    Call("array_set", b, R(3), R(3));
    Call("array_set_2D", b, R(4), R(0), R(4));
    // Both values still point to the same record, which shows that none of the four calls gave b a
    // copy of its own.
    EXPECT_EQ(a->arr, b->arr);
    EXPECT_EQ(Text(a), "[0,1,2,3,[4]]");
    // Whatever owner the built-ins work under, the caller's must be in place again after they
    // return.
    EXPECT_EQ(g_CurrentArrayOwner, 77u);
}

TEST_F(ArrayBuiltins, LengthsFirstAndLast)
{
    Value nested = A({R(1), A({R(1), R(2), R(3)})});
    // Length questions about something that is no array, or about a row that does not exist,
    // answer 0 and raise nothing. Row 1 of the nested array has 3 elements, row 0 is a number and
    // so counts 0. Given a second argument, array_height_2d looks at that element instead of the
    // whole array.
    const struct {
        Value result;
        const char* expected;
    } cases[] = {
        {Call("array_length", nested), "2"},
        {Call("array_length_1d", nested), "2"},
        {Call("array_length", R(5)), "0"},
        {Call("array_length_2d", nested, R(1)), "3"},
        {Call("array_length_2d", nested, R(0)), "0"},
        {Call("array_length_2d", nested, R(5)), "0"},
        {Call("array_length_2d", R(1), R(0)), "0"},
        {Call("array_height_2d", nested), "2"},
        {Call("array_height_2d", nested, R(0)), "0"},
        {Call("array_first", nested), "1"},
        {Call("array_last", nested), "[1,2,3]"},
        {Call("array_first", A({})), "undefined"},
        {Call("array_last", A({})), "undefined"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(Text(cases[i].result), cases[i].expected) << "case " << i;
}

TEST_F(ArrayBuiltins, GetReadsAnElementDirectlyOrThroughAPointer)
{
    Value a = A({R(1), R(2)});
    EXPECT_EQ(Text(Call("array_get", a, R(1))), "2");
    // The pointer addresses the Value itself, as for a variable passed by reference, and the
    // built-in follows it to the array.
    EXPECT_EQ(Text(Call("array_get", PointerTo(a), R(0))), "1");

    // The number in the "not an array" text is the argument's kind in decimal and hex, not its
    // value: the real 3 is reported as 0, and the pointer further down as 3.
    const struct {
        std::string error;
        const char* expected;
    } errors[] = {
        {ErrorOfCall("array_get", a, R(2)), "array_get :: Index [2] out of range [2]"},
        {ErrorOfCall("array_get", a, R(-1)), "array_get :: Index [-1] out of range [2]"},
        {ErrorOfCall("array_get", R(3), R(0)), "array_get :: argument 0 is not an array 0(00000000)"},
        {ErrorOfCall("array_get", a), "array_get argument 2 incorrect type (undefined) expecting a Number (OVGI32)"},
    };
    for (const auto& e : errors) EXPECT_EQ(e.error, e.expected);

    // PointerTo stores the address of its target, so the inner pointer needs a name and must
    // outlive the call.
    Value pointer = PointerTo(a);
    EXPECT_EQ(ErrorOfCall("array_get", PointerTo(pointer), R(0)), "array_get :: argument 0 is not an array 3(00000003)")
        << "only one pointer is followed";

    {
        // While reports are suppressed the read past the end returns and answers 0. The block ends
        // the suppression before later checks run with throwing reports again.
        ErrorSuppressScope suppressed;
        EXPECT_EQ(Text(Call("array_get", a, R(7))), "0");
    }

    // For writing, the element becomes an array reached through the answer.
    Value slot = Call("array_get", a, R(0), B(true));
    // The next line follows slot->ptr, so the test must stop if the answer is not a pointer.
    ASSERT_EQ(RValue_Kind(slot.get()), VALUE_PTR);
    // Writing 5 at position 1 goes into the array that replaced the number in element 0. Its
    // position 0 is filled with 0, which gives [0,5].
    Value_SetIndexed(static_cast<RValue*>(slot->ptr), R(5).get(), nullptr, 1);
    EXPECT_EQ(Text(a), "[[0,5],2]");

    Value read;
    // The same result value is used for both reads, so the second check also shows that undefined
    // replaces the earlier 2.
    Array_GetElement(read.get(), a.get(), 1, false);
    EXPECT_EQ(Text(read), "2");
    Array_GetElement(read.get(), R(1).get(), 0, false);
    EXPECT_EQ(Text(read), "undefined") << "no array: no message";
}

TEST_F(ArrayBuiltins, Get2DReadsAnElementOfARow)
{
    Value a = A({A({R(1), R(2)}), R(3)});
    EXPECT_EQ(Text(Call("array_get_2D", a, R(0), R(1))), "2");
    // The row is checked before the column: element 1 is a number, so no column in it is looked
    // up, while row 0 exists with 2 elements and column 5 fails. Texts are compared letter by
    // letter, including the spelling 2D or 2d.
    const struct {
        std::string error;
        const char* expected;
    } errors[] = {
        {ErrorOfCall("array_get_2D", a, R(1), R(0)), "array_get_2D :: first referenced entry is not an array"},
        {ErrorOfCall("array_get_2D", a, R(0), R(5)), "array_get_2d :: variable Index [5] out of range [2]"},
        {ErrorOfCall("array_get_2D", a, R(0)), "array_get_2D :: takes 3 arguments"},
        {ErrorOfCall("array_get_2D", R(0), R(0), R(0)), "array_get_2D :: argument 0 is not an array"},
    };
    for (const auto& e : errors) EXPECT_EQ(e.error, e.expected);
}

TEST_F(ArrayBuiltins, SetFormsWriteGrowAndAnswer)
{
    Value a = A({R(1), R(2)});
    // Writing at 4 in an array of 2 grows it to 5, with zeros at 2 and 3.
    Call("array_set", a, R(4), S("v"));
    EXPECT_EQ(Text(a), "[1,2,0,0,\"v\"]");
    // The pre form answers the value just written, 7, and the post form answers the value it
    // replaced, 2.
    EXPECT_EQ(Text(Call("array_set_pre", a, R(0), R(7))), "7");
    EXPECT_EQ(Text(Call("array_set_post", a, R(1), R(8))), "2");
    EXPECT_EQ(Text(a), "[7,8,0,0,\"v\"]");

    Value b = A({R(1), R(2)});
    Call("array_set", PointerTo(b), R(0), R(5));
    EXPECT_EQ(Text(b), "[5,2]");

    // A negative index is an error here and does not count from the end. The post form also
    // refuses an index past the end, since there is no old value to answer, while the plain form
    // would grow the array.
    const struct {
        std::string error;
        const char* expected;
    } errors[] = {
        {ErrorOfCall("array_set", b, R(-1), R(0)), "array_set :: variable Index [-1] out of range [2]"},
        {ErrorOfCall("array_set_pre", b, R(-3), R(0)), "array_set_pre :: variable Index [-3] out of range [2]"},
        {ErrorOfCall("array_set_post", b, R(4), R(0)), "array_set_post :: variable Index [4] out of range [2]"},
        {ErrorOfCall("array_set", b, R(0)), "array_set :: takes 3 arguments"},
        {ErrorOfCall("array_set_pre", S("s"), R(0), R(0)), "array_set_pre :: argument 0 is not an array"},
    };
    for (const auto& e : errors) EXPECT_EQ(e.error, e.expected);
    EXPECT_EQ(Text(b), "[5,2]") << "the post form never grows the array";

    // This comes last because the flag stays set and stops further writes to b.
    b->arr->m_flags |= RefArray::FLAG_IMMUTABLE;
    EXPECT_EQ(ErrorOfCall("array_set", b, R(0), R(1)), "Unable to write to immutable array");
}

TEST_F(ArrayBuiltins, Set2DFormsMakeRowsAsNeeded)
{
    Value a = A({});
    // Both levels grow: the outer array to 4 elements with zeros before row 3, and the new row to
    // 2 elements with a zero before "v".
    Call("array_set_2D", a, R(3), R(1), S("v"));
    EXPECT_EQ(Text(a), "[0,0,0,[0,\"v\"]]");
    // Element 0 held the number 0 and is replaced by a row so that the write has a place to go.
    EXPECT_EQ(Text(Call("array_set_2D_pre", a, R(0), R(0), R(9))), "9");
    EXPECT_EQ(Text(a), "[[9],0,0,[0,\"v\"]]");

    // The post form reads first and writes even past the row's end, then reports.
    Value previous;
    EXPECT_EQ(ErrorOf([&] { previous = Call("array_set_2D_post", a, R(0), R(2), R(5)); }),
              "array_set_2d_post :: variable Index [2] out of range [1]");
    // The value 5 is in place although the call threw: row 0 went from [9] to [9,0,5].
    EXPECT_EQ(Text(a), "[[9,0,5],0,0,[0,\"v\"]]");
    EXPECT_EQ(Text(Call("array_set_2D_post", a, R(0), R(0), R(1))), "9");

    // A negative row is reported as an entry that is not an array, a negative column as an index
    // out of range. Row 3 is [0,"v"] from the first write, hence the range of 2 in the last text.
    const struct {
        std::string error;
        const char* expected;
    } errors[] = {
        {ErrorOfCall("array_set_2D", a, R(0), R(0)), "array_set_2d :: takes 4 arguments"},
        {ErrorOfCall("array_set_2D", R(1), R(0), R(0), R(0)), "array_set_2d :: argument 0 is not an array"},
        {ErrorOfCall("array_set_2D_pre", a, R(0), R(0)), "array_set_2d_pre :: takes 4 arguments"},
        {ErrorOfCall("array_set_2D", a, R(-1), R(0), R(0)), "array_set_2D :: first referenced entry is not an array"},
        {ErrorOfCall("array_set_2D_post", a, R(-1), R(0), R(0)),
         "array_set_2D_post :: first referenced entry is not an array"},
        {ErrorOfCall("array_set_2D", a, R(3), R(-1), R(0)), "array_set_2d :: variable Index [-1] out of range [2]"},
    };
    for (const auto& e : errors) EXPECT_EQ(e.error, e.expected);
}

TEST_F(ArrayBuiltins, EqualsComparesDeeplyWithinTheTolerance)
{
    // Lengths must match, nested arrays are compared by content, and reals may differ slightly: 1
    // and 1.000001 count as equal. Two empty arrays are equal.
    const struct {
        Value a, b;
        bool equal;
    } cases[] = {
        {A({R(1), A({R(2), R(3)})}), A({R(1), A({R(2), R(3)})}), true},
        {A({R(1)}), A({R(1), R(2)}), false},
        {A({R(1)}), A({R(1.000001)}), true},
        {A({S("a")}), A({S("b")}), false},
        {A({A({R(1)})}), A({A({R(2)})}), false},
        {A({}), A({}), true},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(Text(Call("array_equals", cases[i].a, cases[i].b)), cases[i].equal ? "true" : "false") << i;

    // Arrays that hold themselves compare in finite time.
    Value a = A({R(0)});
    Value b = A({R(0)});
    // After this each array's only element is the array itself, so a comparison that simply went
    // down through the elements would never end.
    Call("array_set", a, R(0), a);
    Call("array_set", b, R(0), b);
    EXPECT_EQ(Text(Call("array_equals", a, b)), "true");

    EXPECT_EQ(ErrorOfCall("array_equals", A({})), "array_equals :: takes 2 arguments");
    EXPECT_EQ(ErrorOfCall("array_equals", A({}), R(1)), "array_equals :: argument 1 is not an array");
    // The third argument raises a report, which would be thrown before an answer came back.
    // Suppression lasts to the end of the test, so the checks that expect a message stand above
    // it.
    ErrorSuppressScope suppressed;
    EXPECT_EQ(Text(Call("array_equals", A({R(1)}), A({R(1)}), R(0))), "true") << "the first two are compared";
}

TEST_F(ArrayBuiltins, SetOwnerSetsTheTagOfNewArrays)
{
    // The number given becomes the tag that arrays created afterwards carry.
    Call("@@array_set_owner@@", R(12345));
    EXPECT_EQ(g_CurrentArrayOwner, 12345u);
}

TEST_F(ArrayBuiltins, RowsAreRegisteredInTheGroupsOrder)
{
    // The names must sit at consecutive ids, since the loop looks up only the first and counts on
    // from it. Adding, removing or moving a registration in this group means changing this list
    // too.
    const char* const names[] = {
        "array_length",       "array_length_1d",    "array_length_2d",    "array_height_2d",   "array_get",
        "array_set",          "array_set_pre",      "array_set_post",     "array_get_2D",      "array_set_2D",
        "array_set_2D_pre",   "array_set_2D_post",  "array_equals",       "array_create",      "array_copy",
        "array_resize",       "array_push",         "array_pop",          "array_shift",       "array_insert",
        "array_delete",       "array_sort",         "array_shuffle",      "array_shuffle_ext", "array_first",
        "array_last",         "array_create_ext",   "array_find_index",   "array_get_index",   "array_contains",
        "array_contains_ext", "array_any",          "array_all",          "array_foreach",     "array_reduce",
        "array_filter",       "array_filter_ext",   "array_map",          "array_map_ext",     "array_copy_while",
        "array_unique",       "array_unique_ext",   "array_reverse",      "array_reverse_ext", "array_concat",
        "array_union",        "array_intersection", "@@array_set_owner@@"};
    int32_t first = -1;
    ASSERT_TRUE(Builtin_Find("array_length", &first));
    for (size_t i = 0; i < std::size(names); ++i) {
        const BuiltinFunction* row = Builtin_Row(first + static_cast<int32_t>(i));
        ASSERT_NE(row, nullptr);
        EXPECT_STREQ(row->name, names[i]);
    }
    // Two names, one routine: the pointers are compared, so a second routine with the same
    // behaviour would fail.
    EXPECT_EQ(Builtin_Row(first)->routine, Builtin_Row(first + 1)->routine) << "array_length_1d shares the routine";

    // The declared count is the table's figure and can differ from what the routine demands:
    // array_set_2D declares 3 but reports that it takes 4. The -1 belongs to array_create, which
    // other tests here call with none to three arguments.
    const struct {
        const char* name;
        int32_t declared;
    } counts[] = {{"array_get", 2},     {"array_set_2D", 3}, {"array_copy", 5},       {"array_sort", 2},
                  {"array_create", -1}, {"array_pop", 1},    {"array_create_ext", 2}, {"array_delete", 3}};
    for (const auto& c : counts) {
        int32_t id = -1;
        ASSERT_TRUE(Builtin_Find(c.name, &id));
        EXPECT_EQ(Builtin_Row(id)->argumentCount, c.declared) << c.name;
    }
}

}  // namespace array_builtins_test
