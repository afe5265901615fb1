// The array built-ins that search a range, call game functions over it,
// rearrange it, combine several arrays, and sort.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "runner/core/random.h"
#include "runner/lang/array_builtins_internal.h"
#include "tests/lang/array_builtins_test_support.h"

namespace array_builtins_walk_test {

using namespace array_test;

// Runs the array built-ins that walk, rearrange, combine and sort arrays, mostly with small
// compiled callbacks. Several callbacks write each call to a shared log, so the tests can check
// the order and number of calls as well as the answer. Others reach their test's data through
// globals, because a compiled routine cannot capture anything; those must be set before the
// built-in runs. Later tests have callbacks cut the array short, sort another array, or throw in
// the middle of a sort.
class ArrayWalks : public ArrayBuiltinsTest {};

double Real(RValue** args, int32_t i) { return RValue_ToReal(args[i]); }

// Logs the call before answering, so the log holds every argument the walk passed, the position
// included, though only the first decides. The cast drops any fraction before the test for even.
RValue* IsEven(CInstance*, CInstance*, RValue* result, int32_t argc, RValue** args)
{
    RecordCall("even", argc, args);
    RValue_AssignBool(result, static_cast<int64_t>(Real(args, 0)) % 2 == 0);
    return result;
}

RValue* Square(CInstance*, CInstance*, RValue* result, int32_t argc, RValue** args)
{
    RecordCall("square", argc, args);
    RValue_AssignReal(result, Real(args, 0) * Real(args, 0));
    return result;
}

// For array_reduce: the first argument is the total so far and the second the element. The
// position comes third and shows only in the log.
RValue* Add(CInstance*, CInstance*, RValue* result, int32_t argc, RValue** args)
{
    RecordCall("add", argc, args);
    RValue_AssignReal(result, Real(args, 0) + Real(args, 1));
    return result;
}

// Writes nothing to the log, so tests using it expect 0 recorded calls even though it runs.
RValue* BelowThree(CInstance*, CInstance*, RValue* result, int32_t, RValue** args)
{
    RValue_AssignBool(result, Real(args, 0) < 3);
    return result;
}

// A built-in routine, reached through its function id.
void IsOddBuiltin(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    // A built-in gets its arguments as one run of values, not as an array of pointers like the
    // compiled callbacks above, hence the address of args[0].
    RValue_AssignBool(&result, static_cast<int64_t>(RValue_ToReal(&args[0])) % 2 != 0);
}

TEST_F(ArrayWalks, SearchComparesWithinTheToleranceOverTheRange)
{
    Value a = A({R(5), R(6), R(5)});
    // The answer is a position in the array, not a step of the walk: backward from the end of
    // [5,6,5] the first 5 is at 2. Starting at 2, the 6 at position 1 is never met. Without the
    // flag, array_contains_ext needs one shared value, as 3 in [1,3] and [2,3]. With the flag and
    // offset 1, one element is left to match two values, so the answer is false.
    const struct {
        Value result;
        const char* expected;
    } cases[] = {
        {Call("array_get_index", a, R(5)), "0"},
        {Call("array_get_index", a, R(5), R(-1), R(-3)), "2"},
        {Call("array_get_index", a, R(7)), "-1"},
        {Call("array_get_index", A({R(1.000001)}), R(1)), "0"},
        {Call("array_get_index", a, R(6), R(2)), "-1"},
        {Call("array_contains", a, R(6)), "true"},
        {Call("array_contains", a, R(6), R(0), R(1)), "false"},
        {Call("array_contains_ext", A({R(1), R(2)}), A({})), "true"},
        {Call("array_contains_ext", A({}), A({R(1)})), "false"},
        {Call("array_contains_ext", A({R(1), R(3)}), A({R(2), R(3)})), "true"},
        {Call("array_contains_ext", A({R(1), R(1)}), A({R(1), R(2)}), B(true)), "true"},
        {Call("array_contains_ext", A({R(1), R(3)}), A({R(1), R(2)}), B(true)), "false"},
        {Call("array_contains_ext", A({R(1), R(2)}), A({R(1), R(2)}), B(true), R(1)), "false"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(Text(cases[i].result), cases[i].expected) << "case " << i;
}

TEST_F(ArrayWalks, CallbacksGetTheElementAndItsPositionInWalkOrder)
{
    Value a = A({R(1), R(2), R(3), R(4)});
    Value even = Method(IsEven);
    EXPECT_EQ(Text(Call("array_filter", a, even)), "[2,4]");
    EXPECT_EQ(Calls(), (std::vector<std::string>{"even(1,0)", "even(2,1)", "even(3,2)", "even(4,3)"}));

    Calls().clear();
    // Offset -1 with length -2 visits positions 3 and 2, and the results are stored in that order:
    // 16 from the 4, then 9 from the 3.
    EXPECT_EQ(Text(Call("array_map", a, Method(Square), R(-1), R(-2))), "[16,9]");
    EXPECT_EQ(Calls(), (std::vector<std::string>{"square(4,3)", "square(3,2)"}));

    Calls().clear();
    // Without an initial value the first element, 1, becomes the total and the walk begins at
    // position 1. The calls add 1 and 2, then 3 and 3, so three elements need two calls.
    EXPECT_EQ(Text(Call("array_reduce", A({R(1), R(2), R(3)}), Method(Add))), "6");
    EXPECT_EQ(Calls(), (std::vector<std::string>{"add(1,2,1)", "add(3,3,2)"}));

    Calls().clear();
    Call("array_foreach", a, even, R(1), R(2));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"even(2,1)", "even(3,2)"}));
}

TEST_F(ArrayWalks, PredicateWalksStopAtTheirAnswer)
{
    Value a = A({R(1), R(2), R(3), R(4)});
    Value even = Method(IsEven);
    Value below = Method(BelowThree);
    int32_t oddId = -1;
    // The built-in table lasts for the whole process, so the name is registered only if an earlier
    // run has not done it. The lookup below then gives the id in both cases.
    if (!Builtin_Find("test_array_is_odd", &oddId)) Builtin_Register("test_array_is_odd", IsOddBuiltin, 1);
    ASSERT_TRUE(Builtin_Find("test_array_is_odd", &oddId));
    // A callback may also be given as a plain number, the id of a registered built-in.
    Value odd = R(oddId);

    // The calls are kept as functions so that each runs inside the loop, after the log is emptied,
    // and its own calls can be counted. Searching [1,2,3,4] for an even number takes 2 calls
    // forward but 1 backward, as 4 comes first. Over no elements array_any is false and array_all
    // is true. The 0 in the rows using below and odd only means that those callbacks do not log.
    const struct {
        std::function<Value()> call;
        const char* expected;
        size_t calls;
    } cases[] = {
        {[&] { return Call("array_find_index", a, even); }, "1", 2},
        {[&] { return Call("array_find_index", a, even, R(-1), R(-4)); }, "3", 1},
        {[&] { return Call("array_find_index", A({R(1)}), even); }, "-1", 1},
        {[&] { return Call("array_any", a, even); }, "true", 2},
        {[&] { return Call("array_any", a, even, R(0), R(0)); }, "false", 0},
        {[&] { return Call("array_all", a, even); }, "false", 1},
        {[&] { return Call("array_all", a, even, R(4)); }, "true", 0},
        {[&] {
             return Call("array_all", A({R(2), R(4)}), even);
         },
         "true", 2},
        {[&] { return Call("array_copy_while", a, below); }, "[1,2]", 0},
        {[&] { return Call("array_copy_while", a, below, R(3), R(-4)); }, "[]", 0},
        {[&] { return Call("array_filter", a, odd); }, "[1,3]", 0},
        {[&] {
             return Call("array_filter", A({R(1), R(2)}), even, R(1), R(0));
         },
         "[]", 0},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        Calls().clear();
        EXPECT_EQ(Text(cases[i].call()), cases[i].expected) << "case " << i;
        EXPECT_EQ(Calls().size(), cases[i].calls) << "case " << i;
    }
}

TEST_F(ArrayWalks, InPlaceFormsAnswerHowManyElementsTheyTouched)
{
    Value even = Method(IsEven);
    Value square = Method(Square);
    // The array keeps its length and the answer says how many leading places of the walk now
    // count. Filtering [1,2,3,4] for even numbers writes 2 and 4 at the front and leaves the old 3
    // and 4 behind them, giving [2,4,3,4] and the answer 2. Unique turns [3,3,1,3] into [3,1,1,3]
    // in the same way, while map and reverse answer the number of positions in the range.
    const struct {
        Value array;
        std::function<Value(const Value&)> call;
        const char* answer;
        const char* after;
    } cases[] = {
        {A({R(1), R(2), R(3), R(4)}), [&](const Value& a) { return Call("array_filter_ext", a, even); }, "2",
         "[2,4,3,4]"},
        // Backward, the kept elements close up from the end: 4 stays at 3, 2 goes to 2.
        {A({R(1), R(2), R(3), R(4)}), [&](const Value& a) { return Call("array_filter_ext", a, even, R(-1), R(-3)); },
         "2", "[1,2,2,4]"},
        {A({R(1), R(2), R(3)}), [&](const Value& a) { return Call("array_map_ext", a, square, R(1)); }, "2", "[1,4,9]"},
        {A({R(1), R(2)}), [&](const Value& a) { return Call("array_map_ext", a, square, R(2)); }, "0", "[1,2]"},
        {A({R(1), R(2), R(3), R(4)}), [](const Value& a) { return Call("array_reverse_ext", a); }, "4", "[4,3,2,1]"},
        {A({R(1), R(2), R(3), R(4)}), [](const Value& a) { return Call("array_reverse_ext", a, R(1), R(2)); }, "2",
         "[1,3,2,4]"},
        {A({R(3), R(3), R(1), R(3)}), [](const Value& a) { return Call("array_unique_ext", a); }, "2", "[3,1,1,3]"},
        {A({R(1), R(2), R(1), R(3)}), [](const Value& a) { return Call("array_unique_ext", a, R(-1), R(-4)); }, "3",
         "[1,2,1,3]"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        // The call must come first, as the next line reads what it did to the array.
        EXPECT_EQ(Text(cases[i].call(cases[i].array)), cases[i].answer) << "case " << i;
        EXPECT_EQ(Text(cases[i].array), cases[i].after) << "case " << i;
    }
    EXPECT_EQ(ErrorOfCall("array_map_ext", R(1), square), "array_map_ext :: argument 0 is not an array");
}

// Answers the element and drops the total, so the log of the next call shows exactly what was
// carried over.
RValue* Last(CInstance*, CInstance*, RValue* result, int32_t argc, RValue** args)
{
    RecordCall("last", argc, args);
    RValue_Assign(result, args[1]);
    return result;
}

TEST_F(ArrayWalks, ReduceWithAndWithoutAnInitialValue)
{
    Value add = Method(Add);
    // With an initial value and nothing to walk, that value is the answer and the callback is not
    // called.
    EXPECT_EQ(Text(Call("array_reduce", A({}), add, R(7))), "7");
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(Text(Call("array_reduce", A({R(1), R(2)}), Method(Last), Value())), "2");
    EXPECT_EQ(Calls(), (std::vector<std::string>{"last(undefined,1,0)", "last(1,2,1)"}))
        << "an undefined initial value is still the accumulator";
    // With an initial value no element is used up as the start: 10 + 2 + 3 = 15 from position 1
    // on. The line below walks back from position 2 and adds 3 and 2 to 0.
    EXPECT_EQ(Text(Call("array_reduce", A({R(1), R(2), R(3)}), add, R(10), R(1))), "15");
    EXPECT_EQ(Text(Call("array_reduce", A({R(1), R(2), R(3)}), add, R(0), R(2), R(-2))), "5");
    // With neither an element nor an initial value there is nothing to answer, so this is an
    // error, unlike the empty array above.
    EXPECT_EQ(ErrorOfCall("array_reduce", A({}), add),
              "array_reduce :: called with both empty array and no initial value");
    EXPECT_EQ(ErrorOfCall("array_map", A({})), "array_map : requires at least 2 arguments");
    EXPECT_EQ(ErrorOfCall("array_filter", A({}), S("f")),
              "array_filter :: argument 1 is neither a method or a function");
}

// The self and other that the callback last ran with, kept for the test to compare after the call.
struct SelfSeen {
    CInstance* self;
    CInstance* other;
};
SelfSeen g_seen;

RValue* RecordSelf(CInstance* self, CInstance* other, RValue* result, int32_t, RValue**)
{
    g_seen = {self, other};
    return result;
}

TEST_F(ArrayWalks, CallbacksRunWithTheBuiltinsSelfUnlessBound)
{
    // The structs serve only as distinct addresses here: the test compares the pointers and reads
    // nothing through them.
    auto* caller = reinterpret_cast<CInstance*>(gc_test::NewStruct());
    auto* other = reinterpret_cast<CInstance*>(gc_test::NewStruct());
    OVObjectBase* bound = gc_test::NewStruct();
    Value a = A({R(1)});

    CallAs(caller, other, "array_foreach", a, Method(RecordSelf));
    EXPECT_EQ(g_seen.self, caller);
    EXPECT_EQ(g_seen.other, other);
    // A method bound to a struct runs with that struct as self, even though the built-in was
    // called with another one.
    CallAs(caller, other, "array_foreach", a, Method(RecordSelf, bound));
    EXPECT_EQ(g_seen.self, reinterpret_cast<CInstance*>(bound));
}

// Cuts the array under walk to one element at its first call.
RValue* g_walked = nullptr;
// Answers true, which lets walks that stop at false go on, so a skipped position is due to the cut
// and not to the answer.
RValue* Shorten(CInstance*, CInstance*, RValue* result, int32_t argc, RValue** args)
{
    RecordCall("shorten", argc, args);
    RefArray_Resize(g_walked->arr, 1);
    RValue_AssignBool(result, true);
    return result;
}

TEST_F(ArrayWalks, AWalkSkipsPositionsACallbackCutOff)
{
    Value shorten = Method(Shorten);
    const char* const builtins[] = {"array_foreach",    "array_map",   "array_map_ext", "array_filter",
                                    "array_filter_ext", "array_any",   "array_all",     "array_find_index",
                                    "array_copy_while", "array_reduce"};
    for (const char* name : builtins) {
        Calls().clear();
        Value a = A({R(1), R(2), R(3), R(4)});
        // The callback resizes through this pointer, and the array value lives for one pass of the
        // loop, so it is set again each time.
        g_walked = a.get();
        Value result = Call(name, a, shorten);
        EXPECT_LE(Calls().size(), 1u) << name;
        // A length of 1 shows that the callback did run and that nothing wrote the old length
        // back. Together with the limit above, there was exactly one call.
        EXPECT_EQ(a->arr->m_length, 1) << name;
    }

    // A backward walk reaches the positions still inside.
    Calls().clear();
    Value a = A({R(1), R(2), R(3), R(4)});
    g_walked = a.get();
    // The first call, at position 3, cuts the array to one element. Positions 2 and 1 are then
    // gone and skipped, but 0 is still there, so the result has two entries instead of four.
    EXPECT_EQ(Text(Call("array_map", a, shorten, R(-1), R(-4))), "[true,true]");
    EXPECT_EQ(Calls(), (std::vector<std::string>{"shorten(4,3)", "shorten(1,0)"}));

    // So does a sort whose comparator shortens the array.
    Calls().clear();
    Value sorted = A({R(3), R(1), R(2)});
    g_walked = sorted.get();
    Call("array_sort", sorted, shorten);
    // The sort must not bring back the elements that were cut off while it was comparing.
    EXPECT_EQ(sorted->arr->m_length, 1);
}

TEST_F(ArrayWalks, ReverseUniqueAndTheCombinations)
{
    // Results follow the walk and keep the first of equal elements: going back over [1,2,1,3]
    // gives 3, 1, 2. Reverse turns the walk around, so positions 2, 1, 0 come out as [1,2,3]. The
    // number 1 and the string "1" are different elements. An intersection keeps the order of the
    // first array, lists a value once, and needs it in every other array: of [1,2], the 1 is
    // missing from the second and the 2 from the third.
    const struct {
        Value result;
        const char* expected;
    } cases[] = {
        {Call("array_reverse", A({R(1), R(2), R(3), R(4)}), R(1), R(2)), "[3,2]"},
        {Call("array_reverse", A({R(1), R(2), R(3), R(4)}), R(2), R(-3)), "[1,2,3]"},
        {Call("array_reverse", A({R(1), R(2)})), "[2,1]"},
        {Call("array_unique", A({R(1), S("1"), R(1), R(2)})), "[1,\"1\",2]"},
        {Call("array_unique", A({R(1), R(2), R(1), R(3)}), R(-1), R(-4)), "[3,1,2]"},
        {Call("array_concat", A({R(1)}), A({}), A({R(2), R(3)})), "[1,2,3]"},
        {Call("array_union", A({R(1), R(2)}), A({R(2), R(3)}), A({R(3), R(4)})), "[1,2,3,4]"},
        {Call("array_intersection", A({R(1), R(2), R(2), R(3)}), A({R(2), R(3), R(3)}), A({R(3), R(2)})), "[2,3]"},
        {Call("array_intersection", A({R(1)}), A({R(1), R(1)})), "[1]"},
        {Call("array_intersection", A({R(1), R(2)}), A({R(2), R(2)}), A({R(1)})), "[]"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(Text(cases[i].result), cases[i].expected) << "case " << i;

    Value concat;
    EXPECT_EQ(ErrorOf([&] { concat = Call("array_concat", A({R(1)}), R(5)); }),
              "array_concat :: argument 1 is not an array");
    {
        // With reports suppressed the calls return, and they differ: a wrong argument to
        // array_concat gives an empty array, too few arguments to array_union give undefined.
        ErrorSuppressScope suppressed;
        EXPECT_EQ(Text(Call("array_concat", A({R(1)}), R(5))), "[]");
        EXPECT_EQ(Text(Call("array_union", A({R(1)}))), "undefined");
    }
    EXPECT_EQ(ErrorOfCall("array_concat", A({})), "array_concat :: needs at least 2 arguments to operate on");
    EXPECT_EQ(ErrorOfCall("array_union", A({})), "array_union :: needs at least 2 arguments to operate on");
    EXPECT_EQ(ErrorOfCall("array_intersection", A({})),
              "array_intersection :: needs at least 2 arguments to operate on");
}

// The generator's state after `draws` draws from the seed.
uint32_t NextAfter(uint32_t seed, int draws)
{
    // This reseeds the one shared generator. Callers therefore store their own draw in a variable
    // first; inside a single comparison the two sides could be evaluated in either order.
    Random_Seed(seed);
    for (int i = 0; i < draws; ++i) Random_Next();
    return Random_Next();
}

TEST_F(ArrayWalks, ShuffleDrawsTwoPositionsPerSwapAndEightSwapsPerElement)
{
    Value a = A({R(1), R(2), R(3), R(4), R(5)});
    Random_Seed(7);
    EXPECT_EQ(Text(Call("array_shuffle", a, R(0), R(0))), "[]");
    uint32_t next = Random_Next();
    EXPECT_EQ(next, NextAfter(7, 0)) << "an empty block draws nothing";

    // NextAfter has moved the generator, so it is seeded again before the draws are counted.
    Random_Seed(7);
    Value shuffled = Call("array_shuffle", a);
    next = Random_Next();
    // Two draws for a swap and eight swaps for an element make 16 draws an element, 80 for five.
    // The next number matches only if exactly that many were taken.
    EXPECT_EQ(next, NextAfter(7, 16 * 5));
    // The plain form shuffles a copy, so the source keeps its order.
    EXPECT_EQ(Text(a), "[1,2,3,4,5]");
    // Sorting works in place and answers undefined. Once sorted, the shuffled copy must equal the
    // source, which shows that no element was lost or doubled.
    EXPECT_EQ(Text(Call("array_sort", shuffled, B(true))), "undefined");
    EXPECT_EQ(Text(shuffled), "[1,2,3,4,5]") << "the same elements";

    // In place, within the block only.
    Random_Seed(7);
    // Offset -1 with length -2 covers positions 3 and 4, so 32 draws are expected for the two
    // elements.
    Call("array_shuffle_ext", a, R(-1), R(-2));
    next = Random_Next();
    EXPECT_EQ(next, NextAfter(7, 16 * 2));
    const std::string after = Text(a);
    // Which of the two orders comes out depends on the draws, so both are accepted. The first
    // three elements must not move.
    EXPECT_TRUE(after == "[1,2,3,4,5]" || after == "[1,2,3,5,4]") << after;
}

// A positive answer puts the first argument after the second. For 1 and 2 it gives 1, so the 2
// goes first.
RValue* Descending(CInstance*, CInstance*, RValue* result, int32_t, RValue** args)
{
    RValue_AssignReal(result, Real(args, 1) - Real(args, 0));
    return result;
}

// Answers -1 for a smaller first argument and otherwise 0.9, a fraction above zero that would ask
// for a swap if it were not cut to a whole number.
RValue* AlmostOne(CInstance*, CInstance*, RValue* result, int32_t, RValue** args)
{
    RValue_AssignReal(result, Real(args, 0) < Real(args, 1) ? -1 : 0.9);
    return result;
}

// Sorts an inner array descending with every comparison of the outer sort,
// which itself goes ascending.
RValue* g_inner = nullptr;
RValue* AscendingWithNestedSort(CInstance*, CInstance*, RValue* result, int32_t, RValue** args)
{
    Value descending = Method(Descending);
    // The value built here refers to the same array as g_inner, so the nested sort changes the
    // array the test looks at afterwards.
    Call("array_sort", Value(*g_inner), descending);
    RValue_AssignReal(result, Real(args, 0) - Real(args, 1));
    return result;
}

RValue* CompareText(CInstance*, CInstance*, RValue* result, int32_t, RValue** args)
{
    RValue_AssignReal(result, std::strcmp(RValue_GetStringOrEmpty(args[0]), RValue_GetStringOrEmpty(args[1])));
    return result;
}

RValue* Throwing(CInstance*, CInstance*, RValue* result, int32_t, RValue**)
{
    // The fixture makes reports throw, so this leaves the sort through an exception.
    Error_Show("comparison failed");
    return result;
}

TEST_F(ArrayWalks, SortByOrderOrComparator)
{
    // A bool as second argument selects ascending for true and descending for false; a method is
    // used as the comparator instead.
    const struct {
        Value array;
        Value order;
        const char* after;
    } cases[] = {
        {A({R(3), R(1), R(2)}), B(true), "[1,2,3]"},
        {A({R(3), R(1), R(2)}), B(false), "[3,2,1]"},
        {A({R(3), R(1), R(2), R(5), R(4)}), Method(Descending), "[5,4,3,2,1]"},
        {A({S("b"), S("c"), S("a")}), B(true), "[\"a\",\"b\",\"c\"]"},
        {A({}), B(true), "[]"},
    };
    for (const auto& c : cases) {
        Call("array_sort", c.array, c.order);
        EXPECT_EQ(Text(c.array), c.after);
    }

    // A comparator answering 0.9 calls the pair equal: no pair is out of order.
    Value almost = A({R(1), R(2)});
    Call("array_sort", almost, Method(AlmostOne));
    EXPECT_EQ(Text(almost), "[1,2]");

    Value text = S("kept");
    const int32_t held = text->str->m_refCount;
    Value strings = A({S("b"), text, S("a")});
    Call("array_sort", strings, Method(CompareText));
    EXPECT_EQ(Text(strings), "[\"a\",\"b\",\"kept\"]");
    // The array still holds one reference to the string, so moving elements about neither added
    // nor dropped any.
    EXPECT_EQ(text->str->m_refCount, held + 1) << "sorting leaves the counts as they were";
}

TEST_F(ArrayWalks, AComparatorThatSortsSeesItsOwnFunction)
{
    Value inner = A({R(1), R(3), R(2)});
    // The comparator reads this pointer at every comparison, so it has to be set before the outer
    // sort starts.
    g_inner = inner.get();
    Value outer = A({R(4), R(6), R(5), R(1)});
    Call("array_sort", outer, Method(AscendingWithNestedSort));
    // The outer sort must still be ascending. If the nested sort left its descending function in
    // force, the comparisons after it would go the other way.
    EXPECT_EQ(Text(outer), "[1,4,5,6]");
    EXPECT_EQ(Text(inner), "[3,2,1]");
    // Each sort must take away the context it added, the nested ones as well as the outer one.
    EXPECT_TRUE(g_ArraySortContexts.empty());
}

TEST_F(ArrayWalks, AComparatorsErrorLeavesTheArrayWhole)
{
    Value text = S("kept");
    const int32_t held = text->str->m_refCount;
    Value a = A({text, R(2), R(1)});
    EXPECT_EQ(ErrorOfCall("array_sort", a, Method(Throwing)), "comparison failed");
    // The error came before the sort finished, and all three elements are still there in their
    // first order.
    EXPECT_EQ(Text(a), "[\"kept\",2,1]");
    EXPECT_EQ(text->str->m_refCount, held + 1);
    // The context has to be removed on the way out through an exception too, otherwise it would
    // stay behind for later sorts.
    EXPECT_TRUE(g_ArraySortContexts.empty());
    Value next = A({R(1), R(2)});
    // A sort started after the failed one must use its own comparator; the throwing one would end
    // this call with an error.
    Call("array_sort", next, Method(Descending));
    EXPECT_EQ(Text(next), "[2,1]");
}

}  // namespace array_builtins_walk_test
