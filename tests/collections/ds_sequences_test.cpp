// Queues, stacks and priority queues through their built-ins.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/collections/ds_priority.h"
#include "runner/collections/ds_queue.h"
#include "runner/collections/ds_registry.h"
#include "runner/collections/ds_stack.h"
#include "runner/compiled_code/compiled_code.h"
#include "tests/support/runner_fixture.h"

// Shared helpers, defined in ds_support_test.cpp.
namespace ds_test {
using qwl::Value;
void Begin();
void End();
Value Call(const char* name, const std::vector<Value>& args);
std::string ErrorOf(const char* name, const std::vector<Value>& args);
std::string Show(const RValue* value);
}  // namespace ds_test

namespace ds_sequences_test {

using namespace ds_test;

Value R(double real) { return Value(real); }
Value S(const char* text) { return Value(text); }
// Hides ds_test::Show inside this namespace, so a call with a bare RValue pointer has to name
// ds_test explicitly.
std::string Show(const Value& value) { return ds_test::Show(value.get()); }

// Besides the usual setup, gives the tests a look at a queue's raw array, which the built-ins do
// not reveal.
class DsSequences : public test_support::RunnerTest {
protected:
    void SetUp() override { Begin(); }
    void TearDown() override { End(); }

    static const CDS_Queue* QueueOf(const Value& queue) { return DsQueue_Slot(RValue_RefIndex(queue.get())); }
    // Every position of the queue's array, live or not.
    static std::string Positions(const Value& queue)
    {
        const CDS_Queue* found = QueueOf(queue);
        std::string text;
        // Runs to the capacity, not to the tail, so values left outside the live range show up.
        for (int32_t i = 0; i < found->m_capacity; ++i) text += (i > 0 ? "," : "") + ds_test::Show(&found->m_pItems[i]);
        return text;
    }
};

// Values come out first in, first out, whether they were added by one call or by several.
TEST_F(DsSequences, AQueueGivesItsValuesInTheOrderTheyCame)
{
    const Value queue = Call("ds_queue_create", {});
    EXPECT_EQ(RValue_RefType(queue.get()), REFTYPE_DS_QUEUE);
    EXPECT_EQ(Show(Call("ds_queue_empty", {queue})), "1");  // the real 1
    Call("ds_queue_enqueue", {queue});                      // no value: nothing
    EXPECT_EQ(Show(Call("ds_queue_size", {queue})), "0");
    // One call may add several values, and they queue up in argument order.
    Call("ds_queue_enqueue", {queue, R(1), R(2), R(3)});
    EXPECT_EQ(Show(Call("ds_queue_dequeue", {queue})), "1");
    EXPECT_EQ(Show(Call("ds_queue_dequeue", {queue})), "2");
    // Only the 3 is left, so head and tail are the same value. Neither call removes it, as the
    // size of 1 below confirms.
    EXPECT_EQ(Show(Call("ds_queue_head", {queue})), "3");
    EXPECT_EQ(Show(Call("ds_queue_tail", {queue})), "3");
    EXPECT_EQ(Show(Call("ds_queue_size", {queue})), "1");
    EXPECT_EQ(Show(Call("ds_queue_empty", {queue})), "0");
    EXPECT_EQ(Show(Call("ds_queue_dequeue", {queue})), "3");
    // All three give undefined on an empty queue, the same as for a stored undefined;
    // ds_queue_empty tells them apart.
    for (const char* name : {"ds_queue_dequeue", "ds_queue_head", "ds_queue_tail"})
        EXPECT_EQ(Show(Call(name, {queue})), "undefined") << name;
}

// Dequeuing only moves m_head forward, so dead positions gather at the front until they are worth
// removing. The test stops right at the limit and then takes one more step.
TEST_F(DsSequences, TheQueueCompactsOnlyOnceTheDeadPrefixPassesSixteenAndHalfTheTail)
{
    const Value queue = Call("ds_queue_create", {});
    for (int i = 0; i < 20; ++i) Call("ds_queue_enqueue", {queue, R(i)});
    for (int i = 0; i < 16; ++i) Call("ds_queue_dequeue", {queue});
    // Sixteen dead positions are more than half of the tail of 20, but not more than 16, so
    // nothing has moved yet.
    EXPECT_EQ(QueueOf(queue)->m_head, 16);
    EXPECT_EQ(QueueOf(queue)->m_tail, 20);
    // Makes the dead prefix 17, which passes both limits. The three live values move to the front,
    // so the head becomes 0 and the tail 20 - 17 = 3.
    EXPECT_EQ(Show(Call("ds_queue_dequeue", {queue})), "16");
    EXPECT_EQ(QueueOf(queue)->m_head, 0);
    EXPECT_EQ(QueueOf(queue)->m_tail, 3);
    // The positions after the moved values read 0. The capacity may be larger than six, so only
    // the start of the text is compared.
    EXPECT_EQ(Positions(queue).substr(0, 14), "17,18,19,0,0,0");
    // A string left behind would be a counted value outside the live range.
    const Value strings = Call("ds_queue_create", {});
    for (int i = 0; i < 17; ++i) Call("ds_queue_enqueue", {strings, S("s")});
    for (int i = 0; i < 17; ++i) Call("ds_queue_dequeue", {strings});
    EXPECT_EQ(QueueOf(strings)->m_head, 0);  // emptied past 16: back to the start
    EXPECT_EQ(QueueOf(strings)->m_tail, 0);
    // Strings print in quotes, so no quote anywhere in the array means no string was left behind.
    EXPECT_EQ(Positions(strings).find('"'), std::string::npos);
}

// The last argument ends up on top, so 1, 2, "three" pops as "three", 2, 1. A push without values
// does nothing, and an empty stack gives undefined for both pop and top.
TEST_F(DsSequences, AStackPushesInArgumentOrderAndPopsFromTheTop)
{
    const Value stack = Call("ds_stack_create", {});
    EXPECT_EQ(RValue_RefType(stack.get()), REFTYPE_DS_STACK);
    Call("ds_stack_push", {stack});
    EXPECT_EQ(Show(Call("ds_stack_empty", {stack})), "1");
    Call("ds_stack_push", {stack, R(1), R(2), S("three")});
    EXPECT_EQ(Show(Call("ds_stack_top", {stack})), "\"three\"");
    EXPECT_EQ(Show(Call("ds_stack_size", {stack})), "3");
    EXPECT_EQ(Show(Call("ds_stack_pop", {stack})), "\"three\"");
    EXPECT_EQ(Show(Call("ds_stack_pop", {stack})), "2");
    EXPECT_EQ(Show(Call("ds_stack_pop", {stack})), "1");
    EXPECT_EQ(Show(Call("ds_stack_pop", {stack})), "undefined");
    EXPECT_EQ(Show(Call("ds_stack_top", {stack})), "undefined");
}

// Entries stay in the order they were added and the first of several equal ones is chosen. A
// removal fills its gap with the last entry, so it can change which of the equals comes first.
TEST_F(DsSequences, EqualPrioritiesGoByPositionAndRemovalMovesTheLastEntryIn)
{
    const Value queue = Call("ds_priority_create", {});
    EXPECT_EQ(RValue_RefType(queue.get()), REFTYPE_DS_PRIORITY);
    Call("ds_priority_add", {queue, S("A"), R(1)});
    Call("ds_priority_add", {queue, S("B"), R(1)});
    Call("ds_priority_add", {queue, S("C"), R(1.0 + 1e-9)});  // equal within the precision
    EXPECT_EQ(Show(Call("ds_priority_find_min", {queue})), "\"A\"");
    // C is larger by 1e-9, but that is within the precision, so all three tie and A, at position
    // 0, is both minimum and maximum.
    EXPECT_EQ(Show(Call("ds_priority_find_max", {queue})), "\"A\"");
    EXPECT_EQ(Show(Call("ds_priority_delete_min", {queue})), "\"A\"");
    // Removing A left B at position 1 and moved C from the end to position 0, so C now comes
    // before B although it was added later.
    EXPECT_EQ(Show(Call("ds_priority_find_min", {queue})), "\"C\"");  // C took position 0
    EXPECT_EQ(Show(Call("ds_priority_size", {queue})), "2");

    const Value maxima = Call("ds_priority_create", {});
    Call("ds_priority_add", {maxima, S("five"), R(5)});
    Call("ds_priority_add", {maxima, S("first seven"), R(7)});
    Call("ds_priority_add", {maxima, S("second seven"), R(7)});
    EXPECT_EQ(Show(Call("ds_priority_find_max", {maxima})), "\"first seven\"");
    // Position 1 is removed and the second seven moves into it, leaving five and second seven.
    EXPECT_EQ(Show(Call("ds_priority_delete_max", {maxima})), "\"first seven\"");
    EXPECT_EQ(Show(Call("ds_priority_find_max", {maxima})), "\"second seven\"");
}

// The built-ins that take a value act on the first entry that holds it, so a second x is reached
// only after the first has gone.
TEST_F(DsSequences, PrioritiesChangeAndGoByValueOnlyForTheFirstMatch)
{
    const Value queue = Call("ds_priority_create", {});
    Call("ds_priority_add", {queue, S("x"), R(1)});
    Call("ds_priority_add", {queue, S("x"), R(2)});
    Call("ds_priority_add", {queue, S("y"), R(3)});
    // The entries are now x 10, x 2, y 3.
    Call("ds_priority_change_priority", {queue, S("x"), R(10)});
    EXPECT_EQ(Show(Call("ds_priority_find_priority", {queue, S("x")})), "10");
    EXPECT_EQ(Show(Call("ds_priority_find_min", {queue})), "\"x\"");  // the second x, priority 2
    Call("ds_priority_change_priority", {queue, S("none"), R(0)});
    // Changing the priority of an unknown value does not add it, and looking it up gives
    // undefined.
    EXPECT_EQ(Show(Call("ds_priority_find_priority", {queue, S("none")})), "undefined");
    Call("ds_priority_delete_value", {queue, S("x")});  // the first x; y moves into its place
    // y has moved to position 0, leaving y 3 and x 2: the remaining x reports 2 and the maximum is
    // y.
    EXPECT_EQ(Show(Call("ds_priority_find_priority", {queue, S("x")})), "2");
    EXPECT_EQ(Show(Call("ds_priority_find_max", {queue})), "\"y\"");
    Call("ds_priority_delete_value", {queue, S("none")});
    // Deleting a value that is not there removes nothing.
    EXPECT_EQ(Show(Call("ds_priority_size", {queue})), "2");
}

// On an empty queue the delete built-ins return the number 0 while the find built-ins return
// undefined, so a 0 from a delete could also be a real value.
TEST_F(DsSequences, EmptyPriorityQueuesDeleteToZeroAndFindUndefined)
{
    const Value queue = Call("ds_priority_create", {});
    EXPECT_EQ(Show(Call("ds_priority_delete_max", {queue})), "0");
    EXPECT_EQ(Show(Call("ds_priority_delete_min", {queue})), "0");
    EXPECT_EQ(Show(Call("ds_priority_find_max", {queue})), "undefined");
    EXPECT_EQ(Show(Call("ds_priority_find_min", {queue})), "undefined");
    EXPECT_EQ(Show(Call("ds_priority_empty", {queue})), "1");
}

// Copies a queue, a stack and a priority queue, each also onto itself. A self copy that emptied
// the destination first would lose the contents.
TEST_F(DsSequences, CopiesTakeEveryPositionAndACopyOntoItselfChangesNothing)
{
    const Value queue = Call("ds_queue_create", {});
    Call("ds_queue_enqueue", {queue, S("a"), S("b")});
    // Leaves a dead position in front of b, so the copy starts from a queue whose head is not at
    // the start.
    Call("ds_queue_dequeue", {queue});
    const Value copy = Call("ds_queue_create", {});
    Call("ds_queue_copy", {copy, queue});
    // The written forms are compared because they show more of the two queues than their heads
    // alone.
    EXPECT_EQ(Show(Call("ds_queue_write", {copy})), Show(Call("ds_queue_write", {queue})));
    Call("ds_queue_copy", {queue, queue});
    EXPECT_EQ(Show(Call("ds_queue_head", {queue})), "\"b\"");

    const Value stack = Call("ds_stack_create", {});
    Call("ds_stack_push", {stack, S("p"), S("q")});
    Call("ds_stack_copy", {stack, stack});
    // q comes off after the self copy, so the copy made next must have p on top.
    EXPECT_EQ(Show(Call("ds_stack_pop", {stack})), "\"q\"");
    const Value stackCopy = Call("ds_stack_create", {});
    Call("ds_stack_copy", {stackCopy, stack});
    EXPECT_EQ(Show(Call("ds_stack_top", {stackCopy})), "\"p\"");

    const Value priority = Call("ds_priority_create", {});
    // The priority is a text as well, which checks that copies carry over priorities that are not
    // numbers.
    Call("ds_priority_add", {priority, S("v"), S("w")});
    Call("ds_priority_copy", {priority, priority});
    const Value priorityCopy = Call("ds_priority_create", {});
    Call("ds_priority_copy", {priorityCopy, priority});
    EXPECT_EQ(Show(Call("ds_priority_find_priority", {priorityCopy, S("v")})), "\"w\"");
    EXPECT_EQ(Show(Call("ds_priority_find_priority", {priority, S("v")})), "\"w\"");
}

// A cleared queue can be used again, whereas a destroyed one is reported as an error by the next
// call that names it.
TEST_F(DsSequences, ClearsEmptyAndDeadReferencesAreReportedNamingTheKind)
{
    const Value queue = Call("ds_queue_create", {});
    Call("ds_queue_enqueue", {queue, S("a")});
    Call("ds_queue_clear", {queue});
    EXPECT_EQ(Show(Call("ds_queue_size", {queue})), "0");
    Call("ds_queue_enqueue", {queue, S("b")});
    EXPECT_EQ(Show(Call("ds_queue_head", {queue})), "\"b\"");
    Call("ds_queue_destroy", {queue});
    // Only the kind's name is looked for, not the whole message, so the wording may change without
    // breaking this test.
    EXPECT_NE(ErrorOf("ds_queue_size", {queue}).find("ds_queue"), std::string::npos);
    // No stack was made yet and no priority queue either, so the plain numbers 7 and 0 name
    // nothing live.
    EXPECT_NE(ErrorOf("ds_stack_pop", {R(7)}).find("ds_stack"), std::string::npos);
    EXPECT_NE(ErrorOf("ds_priority_add", {R(0), R(1), R(1)}).find("ds_priority"), std::string::npos);
    // Freeing everything leaves the tables empty.
    Call("ds_stack_create", {});
    Call("ds_priority_create", {});
    DS_FreeAll();
    int32_t highest = 0;
    // highest is passed only to be filled in; the number in use is what counts here.
    EXPECT_EQ(DsStack_CountUsed(&highest, nullptr), 0);
    EXPECT_EQ(DsPriority_CountUsed(&highest, nullptr), 0);
    EXPECT_EQ(DsQueue_CountUsed(&highest, nullptr), 0);
}

}  // namespace ds_sequences_test
