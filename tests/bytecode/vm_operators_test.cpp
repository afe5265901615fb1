// The arithmetic, comparison and conversion handlers on typed stack items:
// each case pushes its operands, runs one instruction's handler and reads the
// item it left, whose width must be its type's.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "runner/bytecode/vm_context.h"
#include "runner/bytecode/vm_format.h"
#include "runner/bytecode/vm_handlers.h"
#include "runner/bytecode/vm_stack_items.h"
#include "runner/core/array/array_thing.h"
#include "tests/bytecode/vm_test_support.h"
#include "tests/support/runner_fixture.h"

namespace vm_operators_test {

using vm_test_support::ThrownMessage;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// An operand: a typed item, or a whole value of a kind (type 5).
struct Item {
    // Selects which of the other fields Push reads: d for a double, s for a string, i for the
    // integers and booleans, kind and its payload for a whole value.
    uint32_t type;
    double d = 0.0;
    // For a whole array value this is a switch, not a number: 0 makes a new array, anything else
    // takes the fixture's shared one.
    int64_t i = 0;
    const char* s = nullptr;
    uint32_t kind = VALUE_REAL;  // of a whole value
};
Item D(double d) { return {VM_TYPE_DOUBLE, d}; }
Item I(int32_t i) { return {VM_TYPE_INT32, 0.0, i}; }
Item L(int64_t i) { return {VM_TYPE_INT64, 0.0, i}; }
// A boolean travels in i as 0 or 1, and Push gives it the same four-byte item as an int32.
Item B(bool b) { return {VM_TYPE_BOOL, 0.0, b ? 1 : 0}; }
Item S(const char* s) { return {VM_TYPE_STRING, 0.0, 0, s}; }
Item VInt64(int64_t i) { return {VM_TYPE_VARIABLE, 0.0, i, nullptr, VALUE_INT64}; }
Item VString(const char* s) { return {VM_TYPE_VARIABLE, 0.0, 0, s, VALUE_STRING}; }
Item VArray() { return {VM_TYPE_VARIABLE, 0.0, 0, nullptr, VALUE_ARRAY}; }
Item VUndefined() { return {VM_TYPE_VARIABLE, 0.0, 0, nullptr, VALUE_UNDEFINED}; }

// Takes the right operand's type before the left's, while Run takes the items left first. The
// opcode sits in the top byte, the left type in bits 20 to 23, the right in 16 to 19 and the mode
// in 8 to 11: right 6, left 2, mode 1 give 0x260100 below the opcode.
uint32_t Word(uint32_t opcode, uint32_t right, uint32_t left, uint32_t mode = 0)
{
    return opcode << 24 | (left & 0xf) << 20 | (right & 0xf) << 16 | (mode & 0xf) << 8;
}

// Calls handlers straight from g_VMHandlers on a small stack of its own, with no execution loop
// around them. The stack grows downwards from the end of its block, so sp at the end means empty.
class Operators : public test_support::RunnerTest {
protected:
    uint8_t* Push(const Item& item)
    {
        switch (item.type) {
        case VM_TYPE_DOUBLE: return sp = VM_PushItem(sp, item.d);
        case VM_TYPE_INT32:
        // The cast picks the 32-bit push. Without it the int64_t field would go on the stack as an
        // eight-byte item and the width would no longer match the type.
        case VM_TYPE_BOOL: return sp = VM_PushItem(sp, static_cast<int32_t>(item.i));
        case VM_TYPE_INT64: return sp = VM_PushItem(sp, item.i);
        // The item holds a new counted string. A string that is left as the result is released by
        // Top.
        case VM_TYPE_STRING: return sp = VM_PushItem(sp, VM_NewString(item.s));
        default: break;
        }
        RValue value;
        value.flags = 0;
        value.kind = item.kind;
        // Serves the numeric kinds directly. For a string or an array the payload is replaced by
        // one of the next two lines.
        value.v64 = item.i;
        if (item.kind == VALUE_STRING) RValue_InitString(&value, item.s);
        // Two items with a non-zero i share one array address, which a comparison by address
        // needs; two from VArray would each get their own.
        if (item.kind == VALUE_ARRAY) value.arr = item.i == 0 ? Array_Create() : array;
        sp -= 16;
        // Copied as bytes because sp need not be aligned to 16 here: after a double and a whole
        // value it lies 24 bytes below the end.
        std::memcpy(sp, &value, 16);
        return sp;
    }

    // Runs the instruction on left and right; the top item afterwards.
    void Run(uint32_t word, const Item& left, const Item& right)
    {
        // Left goes first, so the right operand ends up on top, at the lower address.
        Push(left);
        Push(right);
        // If the handler throws, this assignment is skipped and sp still points at the operands,
        // so a test that expects an error must reset sp before its next run.
        sp = g_VMHandlers[VM_Slot(word)](word, sp, nullptr, &context);
    }

    // The top item, which must be the only one, as text: "i32:3", "f64:3.5",
    // "i64:..", "bool:1", "str:ab", or a whole value "v:<kind>:<payload>".
    std::string Top(uint32_t type)
    {
        // Measured before anything is read. The type comes from the caller, not from the stack, so
        // the byte count is what exposes a result of another width.
        const int64_t used = (stack + sizeof stack) - sp;
        std::string text;
        switch (type) {
        case VM_TYPE_DOUBLE: text = "f64:" + Number(VM_Peek<double>(sp)); break;
        case VM_TYPE_INT32: text = "i32:" + std::to_string(VM_Peek<int32_t>(sp)); break;
        case VM_TYPE_INT64: text = "i64:" + std::to_string(VM_Peek<int64_t>(sp)); break;
        case VM_TYPE_BOOL: text = "bool:" + std::to_string(VM_Peek<int32_t>(sp)); break;
        case VM_TYPE_STRING: {
            RefString* record = VM_Peek<RefString*>(sp);
            text = std::string("str:") + VM_StringText(record);
            // The text has been copied into the std::string by now; releasing the record first
            // could leave it dangling.
            VM_ReleaseString(record);
            break;
        }
        case VM_TYPE_VARIABLE: {
            RValue held = VM_ValueAt(sp);
            RValue* value = &held;
            // The kind is printed as its number; in the expected texts 0 is a real, 1 a string, 10
            // an int64 and 13 a boolean, whose payload is printed through the real field.
            text = "v:" + std::to_string(RValue_Kind(value)) + ":";
            if (RValue_Kind(value) == VALUE_STRING)
                text += RValue_GetStringOrEmpty(value);
            else if (RValue_Kind(value) == VALUE_INT64)
                text += std::to_string(value->v64);
            else if (RValue_Kind(value) == VALUE_INT32)
                text += std::to_string(value->v32);
            else
                text += Number(value->real);
            RValue_Release(value);
            break;
        }
        default: break;
        }
        // A leftover operand or a wrong width changes the text, so the caller's comparison fails.
        // An eight-byte result read as int32 would end in "(stack holds 8 bytes)".
        if (used != VM_StackWidth(type)) text += " (stack holds " + std::to_string(used) + " bytes)";
        // Empties the stack whatever it held, so one bad row does not shift the rows after it.
        sp = stack + sizeof stack;
        return text;
    }

    static std::string Number(double d)
    {
        char text[64];
        // %g keeps six significant digits and drops trailing zeros, so 5.0 reads "5" and expected
        // values are matched to that precision only.
        std::snprintf(text, sizeof text, "%g", d);
        return text;
    }

    alignas(16) uint8_t stack[256];
    // One past the last byte: the empty stack. Pushes move it down.
    uint8_t* sp = stack + sizeof stack;
    VMContext context;
    // Null until a test creates it; Push reads it only for an array item whose i is not 0.
    RefArray* array = nullptr;
};

struct Case {
    // More than a label: a row whose text contains "bit 15" gets that bit set in its instruction
    // word.
    const char* what;
    uint32_t opcode;
    uint32_t mode;
    Item left;
    Item right;
    // Tells Top how to read the result and which width to demand; nothing on the stack records it.
    uint32_t resultType;
    const char* expected;
};

TEST_F(Operators, TypedArithmeticGivesTheTypeOfItsPair)
{
    // Some rows by number: 7.9 / 2.0 is 3.95, so rem gives 3; 4.7 or 1 works on 4 and 1 and gives
    // 5; a shift by 33 becomes one by 1. The logical shift of -8, 0xFFFFFFF8, gives 0x7FFFFFFC,
    // which is 2147483644. Shifting -1 right by 28 gives 15 only if the value is taken as 32 bits
    // wide.
    const Case cases[] = {
        {"int32 + \"2.7\" reads the text as an integer", VM_OP_ADD, 0, I(1), S("2.7"), VM_TYPE_INT32, "i32:3"},
        {"double + \"2.7\" truncates the text's number", VM_OP_ADD, 0, D(1.5), S("2.7"), VM_TYPE_DOUBLE, "f64:3.5"},
        {"int32 + int64 widens", VM_OP_ADD, 0, I(1), L(1ll << 40), VM_TYPE_INT64, "i64:1099511627777"},
        {"int32 + int32 wraps", VM_OP_ADD, 0, I(INT32_MAX), I(1), VM_TYPE_INT32, "i32:-2147483648"},
        {"string + string joins", VM_OP_ADD, 0, S("ab"), S("cd"), VM_TYPE_STRING, "str:abcd"},
        {"3 * \"ab\" repeats", VM_OP_MUL, 0, I(3), S("ab"), VM_TYPE_STRING, "str:ababab"},
        {"0 * \"ab\" is empty", VM_OP_MUL, 0, I(0), S("ab"), VM_TYPE_STRING, "str:"},
        {"-2.0 * \"ab\" is empty", VM_OP_MUL, 0, D(-2.0), S("ab"), VM_TYPE_STRING, "str:"},
        {"int32 7 / 2 truncates", VM_OP_DIV, 0, I(7), I(2), VM_TYPE_INT32, "i32:3"},
        {"7.0 / 2.0", VM_OP_DIV, 0, D(7.0), D(2.0), VM_TYPE_DOUBLE, "f64:3.5"},
        {"1.0 / 0.0 is infinite, no error", VM_OP_DIV, 0, D(1.0), D(0.0), VM_TYPE_DOUBLE, "f64:inf"},
        {"INT_MIN / -1 wraps", VM_OP_DIV, 0, I(INT32_MIN), I(-1), VM_TYPE_INT32, "i32:-2147483648"},
        {"int64 MIN / -1 wraps", VM_OP_DIV, 0, L(INT64_MIN), L(-1), VM_TYPE_INT64, "i64:-9223372036854775808"},
        {"rem 7.9, 2.0 is the truncated quotient", VM_OP_REM, 0, D(7.9), D(2.0), VM_TYPE_DOUBLE, "f64:3"},
        {"rem INT_MIN, -1 wraps", VM_OP_REM, 0, I(INT32_MIN), I(-1), VM_TYPE_INT32, "i32:-2147483648"},
        {"mod 7.5, 2.0", VM_OP_MOD, 0, D(7.5), D(2.0), VM_TYPE_DOUBLE, "f64:1.5"},
        {"mod keeps the left's sign", VM_OP_MOD, 0, I(-7), I(3), VM_TYPE_INT32, "i32:-1"},
        {"mod INT_MIN, -1 is 0", VM_OP_MOD, 0, I(INT32_MIN), I(-1), VM_TYPE_INT32, "i32:0"},
        {"mod int64 MIN, -1 is 0", VM_OP_MOD, 0, L(INT64_MIN), L(-1), VM_TYPE_INT64, "i64:0"},
        {"sub parses a text as a double", VM_OP_SUB, 0, D(5.0), S("1.5"), VM_TYPE_DOUBLE, "f64:3.5"},
        {"a variable operand gives a whole value", VM_OP_SUB, 0, VInt64(10), I(3), VM_TYPE_VARIABLE, "v:10:7"},
        {"and of booleans is logical", VM_OP_AND, 0, B(true), B(true), VM_TYPE_BOOL, "bool:1"},
        {"or with a double gives a double", VM_OP_OR, 0, D(4.7), I(1), VM_TYPE_DOUBLE, "f64:5"},
        {"shr with bit 15 clears the sign", VM_OP_SHR, 0, I(-8), I(1), VM_TYPE_INT32, "i32:2147483644"},
        {"shl by 33 of an int32 takes the count modulo 32", VM_OP_SHL, 0, I(1), I(33), VM_TYPE_INT32, "i32:2"},
        {"script add joins a text", VM_OP_ADD, 1, S("n="), D(2), VM_TYPE_VARIABLE, "v:1:n=2"},
        {"script mod by 0 is NaN", VM_OP_MOD, 1, D(1), D(0), VM_TYPE_VARIABLE, "v:0:nan"},
        {"script shr with bit 15 is logical", VM_OP_SHR, 1, I(-1), I(28), VM_TYPE_VARIABLE, "v:0:15"},
    };
    for (const Case& c : cases) {
        uint32_t word = Word(c.opcode, c.right.type, c.left.type, c.mode);
        // Word has no parameter for this bit. In the shift rows it asks for a logical right shift,
        // which brings zeros in at the top instead of the sign.
        if (std::strstr(c.what, "bit 15") != nullptr) word |= 0x8000;
        Run(word, c.left, c.right);
        EXPECT_EQ(Top(c.resultType), c.expected) << c.what;
    }
    // Division of 1.0 by 0.0 and the script mod by 0 must yield inf and nan without raising an
    // error.
    EXPECT_FALSE(g_ErrorPending);
}

// What counts as zero depends on the operator: 0.4 does for rem and 1e-11 does for mod, while the
// arithmetic test divides 1.0 by a true 0.0 and gets infinity.
TEST_F(Operators, FatalErrorsNameTheHandler)
{
    const struct {
        uint32_t opcode;
        Item left;
        Item right;
        // The expected text, except in the row that subtracts "abc": there it only marks the row,
        // and the loop expects the conversion's message instead.
        const char* message;
    } cases[] = {
        {VM_OP_DIV, I(7), I(0), "DoDiv :: Divide by zero"},
        {VM_OP_DIV, L(7), L(0), "DoDiv :: Divide by zero"},
        {VM_OP_REM, D(7.0), D(0.4), "DoRem :: Divide by zero"},
        {VM_OP_MOD, D(1.0), D(1e-11), "DoMod :: Divide by zero"},
        {VM_OP_MOD, I(1), I(0), "DoMod :: Divide by zero"},
        {VM_OP_ADD, S("a"), D(1.0), "DoAdd :: Execution Error"},
        {VM_OP_ADD, B(true), I(1), "DoAdd :: Execution Error"},
        {VM_OP_ADD, VArray(), I(1), "DoAdd :2: illegal array use"},
        {VM_OP_SUB, I(1), VUndefined(), "DoSub :1: undefined value"},
        {VM_OP_SUB, D(1.0), S("abc"), "DoSub :: Execution Engine - Cannot operate on string type"},
        {VM_OP_MUL, VArray(), I(1), "illegal array use"},
    };
    for (const auto& c : cases) {
        // ThrownMessage turns errors into exceptions for the length of the call and returns an
        // empty string when none came, so a handler that stays silent fails the row.
        const std::string message =
            ThrownMessage([&] { Run(Word(c.opcode, c.right.type, c.left.type), c.left, c.right); });
        // A text that is no number is reported before the handler's own error.
        if (std::strcmp(c.message, "DoSub :: Execution Engine - Cannot operate on string type") == 0)
            EXPECT_EQ(message, "unable to convert string \"abc\" to float");
        else
            EXPECT_EQ(message, c.message);
        // The throw left both operands on the stack.
        sp = stack + sizeof stack;
    }
}

// With errors suppressed the handler gets control back after reporting. It must then leave without
// doing the integer division, which on processors such as x86 would trap and kill the process.
TEST_F(Operators, DivisionByZeroWhileSuppressedEndsTheRunWithoutTrapping)
{
    VM_InstallErrorHooks();
    ErrorSuppressScope suppress;
    // Gives the end of the code a recognisable value: the handler stops the run by moving pc
    // there, which the check for 64 below confirms.
    context.codeSize = 64;
    Run(Word(VM_OP_DIV, VM_TYPE_INT32, VM_TYPE_INT32), I(5), I(0));
    EXPECT_TRUE(suppress.Failed());
    EXPECT_EQ(context.pc, 64);
    EXPECT_TRUE(context.failed);
}

TEST_F(Operators, TypedComparisonsFollowTheEpsilonAndThePairsRules)
{
    // Must exist before the array row runs, since Push reads the pointer at that moment.
    array = Array_Create();
    // The 1 in i selects the shared array, so both sides hold the same address.
    Item sameArray{VM_TYPE_VARIABLE, 0.0, 1, nullptr, VALUE_ARRAY};
    const struct {
        const char* what;
        Item left;
        Item right;
        // Equal operands read 011010: le, eq and ge. NaN does not follow the usual floating-point
        // rules here: against itself it gives ne, ge and gt, and against 5.0 even ne is false. 0.1
        // + 0.2 differs from 0.3 by about 5.6e-17 and still counts as equal.
        const char* outcomes;  // lt le eq ne ge gt, 1 for true
    } cases[] = {
        {"0.1 + 0.2 against 0.3", D(0.1 + 0.2), D(0.3), "011010"},
        {"NaN against NaN", D(kNaN), D(kNaN), "000111"},
        {"NaN against 5.0", D(kNaN), D(5.0), "000000"},
        {"+inf against +inf", D(kInf), D(kInf), "011010"},
        {"int64 extremes compare exactly", L(INT64_MIN), L(INT64_MAX), "110100"},
        {"a text against an int32", S("12"), I(12), "011010"},
        {"texts byte by byte", S("abc"), S("abd"), "110100"},
        {"an array with itself by address", sameArray, sameArray, "011010"},
        {"undefined against undefined", VUndefined(), VUndefined(), "011010"},
        {"undefined against a number", VUndefined(), D(1.0), "000100"},
    };
    for (const auto& c : cases) {
        std::string outcomes;
        // The mode picks the operator, 1 to 6 in the order of the outcomes string.
        for (uint32_t mode = 1; mode <= 6; ++mode) {
            // The operands are pushed anew for each mode, because Top clears the stack after the
            // one before.
            Run(Word(VM_OP_SET, c.right.type, c.left.type, mode), c.left, c.right);
            outcomes += Top(VM_TYPE_BOOL) == "bool:1" ? '1' : '0';
        }
        EXPECT_EQ(outcomes, c.outcomes) << c.what;
    }
    EXPECT_FALSE(g_ErrorPending);
}

TEST_F(Operators, ComparisonsThatCannotConvertAreSilentOnlyForEquality)
{
    // Modes 3 and 4 are eq and ne. Operands that cannot be converted are simply unequal, so the
    // results are false and true.
    const uint32_t modes[] = {3, 4};
    const char* expected[] = {"bool:0", "bool:1"};
    for (int k = 0; k < 2; ++k) {
        Run(Word(VM_OP_SET, VM_TYPE_DOUBLE, VM_TYPE_STRING, modes[k]), S("abc"), D(1.0));
        EXPECT_EQ(Top(VM_TYPE_BOOL), expected[k]);
        Run(Word(VM_OP_SET, VM_TYPE_VARIABLE, VM_TYPE_STRING, modes[k]), S("abc"), VArray());
        EXPECT_EQ(Top(VM_TYPE_BOOL), expected[k]) << "a text against an array";
    }
    EXPECT_FALSE(g_ErrorPending);
    // Mode 1, less than, has no sensible answer for "abc" against a number, so the failed
    // conversion is raised as an error.
    EXPECT_EQ(ThrownMessage([&] { Run(Word(VM_OP_SET, VM_TYPE_DOUBLE, VM_TYPE_STRING, 1), S("abc"), D(1.0)); }),
              "unable to convert string \"abc\" to float");
    // The throw skipped Run's update of sp; the next case needs an empty stack.
    sp = stack + sizeof stack;
    EXPECT_EQ(ThrownMessage([&] { Run(Word(VM_OP_SET, VM_TYPE_VARIABLE, VM_TYPE_DOUBLE, 1), D(1.0), VArray()); }),
              "illegal array use");
}

TEST_F(Operators, ConversionsChangeTheItemsWidth)
{
    // Integers are cut towards zero, 2.9 to 2 and -2.9 to -2, yet 0.6 becomes true, so the boolean
    // is not taken from the truncated number. An int32 becomes a real inside a whole value, while
    // an int64 keeps its own kind.
    const struct {
        Item from;
        uint32_t to;
        const char* expected;
    } cases[] = {
        {D(2.9), VM_TYPE_INT32, "i32:2"},          {D(-2.9), VM_TYPE_INT64, "i64:-2"},
        {I(7), VM_TYPE_VARIABLE, "v:0:7"},         {L(1ll << 40), VM_TYPE_VARIABLE, "v:10:1099511627776"},
        {B(true), VM_TYPE_VARIABLE, "v:13:1"},     {D(0.6), VM_TYPE_BOOL, "bool:1"},
        {I(-3), VM_TYPE_STRING, "str:-3"},         {B(false), VM_TYPE_STRING, "str:false"},
        {S("42"), VM_TYPE_INT32, "i32:42"},        {S("x"), VM_TYPE_VARIABLE, "v:1:x"},
        {VString("hi"), VM_TYPE_STRING, "str:hi"}, {VInt64(5), VM_TYPE_DOUBLE, "f64:5"},
    };
    for (const auto& c : cases) {
        Push(c.from);
        // A conversion has one operand: its type goes in the right-hand field and the target type
        // in the left-hand one.
        const uint32_t word = Word(VM_OP_CONV, c.from.type, c.to);
        sp = g_VMHandlers[VM_SLOT_CONV](word, sp, nullptr, &context);
        EXPECT_EQ(Top(c.to), c.expected);
    }
    EXPECT_EQ(ThrownMessage([&] {
                  Push(VUndefined());
                  sp = g_VMHandlers[VM_SLOT_CONV](Word(VM_OP_CONV, VM_TYPE_VARIABLE, VM_TYPE_DOUBLE), sp, nullptr,
                                                  &context);
              }),
              "DoConv :1: illegal undefined/null use");
}

TEST_F(Operators, UnaryHandlersWorkInPlace)
{
    // The mode changes what not does: with 0 it is logical on a boolean and bitwise on an int32 (0
    // to -1), with 1 it gives a boolean, and with 2 it flips the bits into a whole value, 5 to -6.
    // Negating INT32_MIN wraps back to itself.
    const struct {
        uint32_t opcode;
        uint32_t mode;
        Item item;
        uint32_t resultType;
        const char* expected;
    } cases[] = {
        {VM_OP_NEG, 0, I(INT32_MIN), VM_TYPE_INT32, "i32:-2147483648"},
        {VM_OP_NEG, 0, D(2.5), VM_TYPE_DOUBLE, "f64:-2.5"},
        {VM_OP_NEG, 0, VInt64(4), VM_TYPE_VARIABLE, "v:10:-4"},
        {VM_OP_NOT, 0, B(false), VM_TYPE_BOOL, "bool:1"},
        {VM_OP_NOT, 0, I(0), VM_TYPE_INT32, "i32:-1"},
        {VM_OP_NOT, 1, D(0.0), VM_TYPE_BOOL, "bool:1"},
        {VM_OP_NOT, 2, D(5.0), VM_TYPE_VARIABLE, "v:0:-6"},
    };
    for (const auto& c : cases) {
        Push(c.item);
        // The single operand's type takes the right-hand field, and the left-hand one stays 0.
        const uint32_t word = Word(c.opcode, c.item.type, 0, c.mode);
        sp = g_VMHandlers[VM_Slot(word)](word, sp, nullptr, &context);
        // Read by the result's type, which can differ from the operand's: not with mode 1 turns an
        // eight-byte double into a four-byte boolean.
        EXPECT_EQ(Top(c.resultType), c.expected);
    }
}

}  // namespace vm_operators_test
