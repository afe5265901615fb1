// The stack's items held to their types: an instruction that would take a
// string record or a whole value from bytes that hold something else stops
// the run with the machine's error, while the same shapes over the items
// they name run as before.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "runner/bytecode/vm_buffer.h"
#include "runner/bytecode/vm_format.h"
#include "runner/bytecode/vm_handlers.h"
#include "runner/bytecode/vm_verify.h"
#include "runner/bytecode/vm_exec.h"
#include "runner/bytecode/vm_target_hooks.h"
#include "runner/core/array/array_thing.h"
#include "runner/core/error/error.h"
#include "runner/core/object/struct_building.h"
#include "runner/core/object/object_runtime_exceptions.h"
#include "runner/script/builtin_table.h"
#include "runner/core/timing.h"
#include "runner/core/value/conversions.h"
#include "runner/lang/internal_builtins_routines.h"
#include "runner/room/variables/global_variables.h"
#include "runner/room/variables/instance_variables.h"
#include "runner/script/builtin_variables.h"
#include "runner/script/code.h"
#include "runner/shell/bytecode_hooks.h"
#include "tests/bytecode/vm_test_support.h"
#include "tests/support/runner_fixture.h"

namespace vm_item_types_test {

using vm_test_support::Real;
using vm_test_support::TestUnit;
using vm_test_support::ThrownMessage;

class ItemTypes : public test_support::RunnerTest {
protected:
    ItemTypes()
    {
        Runner_InstallBytecodeHooks();
        if (BuiltinVar_Find("argument_relative") < 0) {
            BuiltinVar_RegisterInstanceVariables();
            BuiltinVar_RegisterGlobalVariables();
        }
    }
    // A reference word: no index, the instance code in the immediate.
    static std::string Ref(int32_t id) { return std::to_string(0xA0000000u | static_cast<uint32_t>(id)); }
    static int32_t ArgumentId(int32_t n) { return BuiltinVar_Find("argument_relative") + 2 + n; }
};

// Numbers read as strings and as values, through each kind of reader: the
// run ends with the error naming the unit and the instruction's offset.
TEST_F(ItemTypes, ANumberReadAsAStringOrAValueStopsTheRun)
{
    const struct {
        const char* code;
        const char* message;
    } cases[] = {
        // conv of a double's bytes as a string record, and as a value
        {"push.d 1\nconv.s.v\nret.v\n", "at 12 cannot run: instruction 07560000"},
        {"push.d 1\npush.d 2\nconv.v.d\nret.d\n", "at 24 cannot run: instruction 07050000"},
        // arithmetic and comparison with a value made of two doubles
        {"push.d 1\npush.d 2\npush.d 3\nconv.d.v\nadd.v.v\nret.v\n", "at 40 cannot run: instruction"},
        {"push.d 1\npush.d 2\npush.s \"a\"\nset.s.v mode=3\nret.i\n", "at 32 cannot run: instruction"},
        // a string dropped where a value lies, and a value returned from a string and a double
        {"push.d 1\nconv.d.v\npopz.s\nret.e\n", "at 16 cannot run: instruction 9e060000"},
        {"push.s \"a\"\npush.d 1\nret.v\n", "at 20 cannot run: instruction"},
        // a call's arguments, and a struct holder named by a constant code
        {"push.d 1\npush.d 2\ncall.i 0 imm=1\nret.v\n", "at 24 cannot run: instruction"},
        {"push.d 1\npush.d 2\npush.i -9\npush.v 2147483649\nret.v\n", "at 28 cannot run: instruction"},
        // paths that join with a value on one and two doubles on the other:
        // the path the walk meets second stops at its branch, and the run
        // that takes the first reads its value
        {"push.i 0\nbt 0x24\npush.d 5\npush.d 5\nb 0x34\npush.d 5\nconv.d.v\npopz.v\nret.e\n",
         "at 32 cannot run: instruction"},
        // popenv with no record on the stack
        {"push.d 1\npush.d 2\npush.d 3\npopenv 0x00\nret.e\n", "at 36 cannot run: instruction"},
    };
    for (const auto& c : cases) {
        TestUnit unit(c.code);
        RValue result = Real(0);
        const std::string message = ThrownMessage([&] { unit.Run(&result); });
        EXPECT_NE(message.find(std::string("Bytecode of gml_Script_test ") + c.message), std::string::npos)
            << c.code << message;
    }
}

// The debugging loop, which measures every instruction's stack, keeps the
// items' check.
TEST_F(ItemTypes, UnderTheDebuggerTheCheckStillHolds)
{
    g_VMDebugHooks.linkExists = [] { return true; };
    TestUnit unit("push.d 1\nconv.s.v\nret.v\n");
    RValue result = Real(0);
    const std::string message = ThrownMessage([&] { unit.Run(&result); });
    g_VMDebugHooks.linkExists = nullptr;
    EXPECT_NE(message.find("Bytecode of gml_Script_test at 12 cannot run: instruction 07560000"), std::string::npos)
        << message;
}

// A popenv word with the operand flag, last in its code and with no record
// under it, is refused without reading past the code. (Found by the fuzz
// target.)
TEST_F(ItemTypes, ARefusedInstructionReadsNoOperandItHasNot)
{
    // Eight words: the code ends where its block does.
    TestUnit unit("push.i 0\npush.d 1\npush.d 2\npopenv 0x00\n");
    ASSERT_EQ(unit.assembled.words.size(), unit.assembled.words.capacity());
    uint32_t& popenv = unit.assembled.words.back();
    popenv |= VM_FLAG_OPERAND;
    RValue result = Real(0);
    const std::string message = ThrownMessage([&] { unit.Run(&result); });
    EXPECT_NE(message.find("Bytecode of gml_Script_test at 28 cannot run: instruction"), std::string::npos)
        << message;
}

// An instance code that only the run knows: a -9 whose holder is no value
// stops the run; other codes go on as before.
TEST_F(ItemTypes, AStructCodeFromTheStackNeedsAValueUnderIt)
{
    TestUnit unit("push.d 1\npush.d 2\npush.d -9\nconv.d.i\npush.v 2147483649\nret.v\n");
    RValue result = Real(0);
    const std::string message = ThrownMessage([&] { unit.Run(&result); });
    EXPECT_NE(message.find("Bytecode of gml_Script_test at 40 cannot run: instance code -9"), std::string::npos)
        << message;
}

// The same shapes over the items they name run, and every instruction keeps
// the handler preparing it chose (or the depth check's): the items' check
// costs them nothing.
TEST_F(ItemTypes, TheSameShapesOverTheirItemsRunUnchecked)
{
    const struct {
        const char* code;
        double expected;
    } cases[] = {
        {"push.s \"12\"\nconv.s.v\nret.v\n", 12.0},
        {"push.d 2\nconv.d.v\npush.d 3\nconv.d.v\nadd.v.v\nret.v\n", 5.0},
        {"push.d 1\nconv.d.v\ndup.v\npopz.v\nret.v\n", 1.0},
        // both paths leave a value
        {"push.i 1\nbt 0x1c\npush.d 4\nconv.d.v\nb 0x2c\npush.d 5\nconv.d.v\nret.v\n", 5.0},
        // a value pushed before a with block is read after it
        {"push.d 7\nconv.d.v\npush.i -1\npushenv 0x28\npush.d 1\npopz.d\npopenv 0x18\nret.v\n", 7.0},
    };
    for (const auto& c : cases) {
        TestUnit unit(c.code);
        RValue result = Real(0);
        const std::string message = ThrownMessage([&] { unit.Run(&result); });
        EXPECT_EQ(message, "") << c.code;
        EXPECT_EQ(RValue_ToReal(&result), c.expected) << c.code;
        const VMBuffer* buffer = unit.buffer.get();
        int32_t i = 0;
        for (int32_t at = 0; at < buffer->m_size; ++i) {
            const uint32_t word = unit.assembled.words[static_cast<size_t>(at / 4)];
            // (A depth after popenv is measured at run time, as before.)
            const VMHandler handler = buffer->m_pHandlers[i];
            EXPECT_TRUE(handler == VM_PreparedHandler(word, buffer->m_pCode + at + 4) || handler == VM_CheckedHandler)
                << c.code << " at " << at;
            at += VM_InstructionSize(word);
        }
        RValue_Release(&result);
    }
}

// A ret that leaves a value under its result releases it with the frame:
// the argument's text is held once again after the run.
TEST_F(ItemTypes, AValueLeftUnderTheResultIsReleased)
{
    TestUnit unit("push.v " + Ref(ArgumentId(0)) + " imm=-15\npush.d 1\nconv.d.v\nret.v\n");
    RValue args[1];
    RValue_InitString(&args[0], "kept");
    RValue result = Real(0);
    unit.Run(&result, 1, args);
    EXPECT_EQ(result.real, 1.0);
    EXPECT_EQ(args[0].str->m_refCount, 1);
    RValue_Release(&args[0]);
}

// Code that runs past its end (or branches there) gives as its result only
// a whole value known to lie on top; narrow items there leave the result as
// it was. Either way the strings and values still on the stack are
// released: the argument's text is held by the caller (and the result) alone
// afterwards. (The first two shapes were found by the fuzz target.)
TEST_F(ItemTypes, CodeRunningPastItsEndGivesOnlyAWholeValueOnTopAndReleasesTheRest)
{
    const std::string argument = "push.v " + Ref(ArgumentId(0)) + " imm=-15\n";
    const struct {
        std::string code;
        bool taken;
        double real;
    } cases[] = {
        {"push.d 1\npush.d 2\npush.d 3\n", false, 0},
        {"push.i 1\npush.i 2\npush.i 3\npush.i 4\n", false, 0},
        {"push.s \"a\"\npush.s \"b\"\n", false, 0},
        {argument + "push.i 3\npush.i 4\npush.i 5\npush.i 6\n", false, 0},
        {"push.s \"a\"\n" + argument + "push.d 5\nconv.d.v\n", true, 5},
        {argument + "push.d 5\nconv.d.v\nb 0x20\npush.i 1\n", true, 5},
        // one path leaves a value, the other two doubles
        {"push.i 1\nbt 0x1c\npush.d 5\nconv.d.v\nb 0x34\npush.d 1\npush.d 2\n", false, 0},
    };
    for (const auto& c : cases) {
        TestUnit unit(c.code);
        RValue args[1];
        RValue_InitString(&args[0], "kept");
        RValue result = Real(-7);
        unit.Run(&result, 1, args);
        EXPECT_EQ(RValue_Kind(&result), VALUE_REAL) << c.code;
        EXPECT_EQ(result.real, c.taken ? c.real : -7.0) << c.code;
        EXPECT_EQ(args[0].str->m_refCount, 1) << c.code;
        RValue_Release(&args[0]);
    }
    // A value on top is the result; the one under it goes.
    TestUnit unit(argument + argument);
    RValue args[1];
    RValue_InitString(&args[0], "kept");
    RValue result = Real(-7);
    unit.Run(&result, 1, args);
    ASSERT_EQ(RValue_Kind(&result), VALUE_STRING);
    EXPECT_EQ(result.str, args[0].str);
    EXPECT_EQ(args[0].str->m_refCount, 2);
    RValue_Release(&result);
    RValue_Release(&args[0]);
}

// The typed forms given a text leave a text (a join, a repeat) or a number
// of a width the check knows, and so do those of the other modes that are
// not the script language's: code running past its end after them still
// releases the value under them.
TEST_F(ItemTypes, WhatLiesUnderATypedFormOfATextIsReleased)
{
    const std::string argument = "push.v " + Ref(ArgumentId(0)) + " imm=-15\n";
    const std::string cases[] = {
        argument + "push.d 3\npush.s \"ab\"\nmul.s.d\n",
        argument + "push.s \"a\"\npush.s \"b\"\nadd.s.s\n",
        argument + "push.i 2\npush.s \"5\"\nadd.s.i\n",
        argument + "push.d 2\npush.s \"5\"\nsub.s.d\n",
        argument + "push.s \"8\"\npush.s \"2\"\ndiv.s.s\n",
        argument + "push.d 2\npush.d 5\nsub.d.d mode=2\n",
        argument + "push.s \"5\"\nneg.s\n",
        argument + "push.i 5\nnot.i mode=3\n",
        argument + "push.i 5\nnot.i mode=6\n",  // its type made one no item has: it takes and leaves nothing
    };
    for (const std::string& code : cases) {
        TestUnit unit(code);
        if (code.find("mode=6") != std::string::npos) unit.assembled.words[4] = (unit.assembled.words[4] & ~0xF0000u) | 0xE0000u;
        RValue args[1];
        RValue_InitString(&args[0], "kept");
        RValue result = Real(-7);
        unit.Run(&result, 1, args);
        EXPECT_EQ(result.real, -7.0) << code;
        EXPECT_EQ(args[0].str->m_refCount, 1) << code;
        RValue_Release(&args[0]);
    }
}

// Every form of the arithmetic, comparison, bitwise, unary and conversion
// instructions leaves a result whose width is known, so that the argument's
// value under it is released when the run goes past the code's end: the
// script language's forms push a whole value (a comparison a flag) whatever
// their operands' types, a mode that is not theirs is the typed form, and a
// type code no item has passes its width of the stack, as the check takes
// it. The raw words are listing lines. (The first and the typed neg were
// found by the fuzz target.)
TEST_F(ItemTypes, EveryFormLeavesAResultOfKnownWidthOverTheItemsUnderIt)
{
    const char* const cases[] = {
        // and, script form, over operand types 14 and 10, which take nothing
        "[ADDR] 0 : aeaeaeae\n",
        "push.i 1\npush.i 2\nand.i.i mode=1\n",
        // set, equality over the same operand types
        "[ADDR] 0 : 000cae15\n",
        "push.i 1\npush.i 2\nsub.i.i mode=3\n",
        "push.d 1\nneg.d mode=12\n",
        "push.i 3\nnot.i mode=5\n",
        // not, typed form, of operand type 14: nothing; script form: a flag
        "[ADDR] 0 : 00000e12\n",
        "[ADDR] 0 : 00010e12\n",
        // add, script form, and conv to a flag, over type 15: four bytes
        "push.i 5\npush.i 6\n[ADDR] 0 : 00012f0c\n",
        "push.i 7\n[ADDR] 0 : 00010f07\n",
    };
    for (const char* code : cases) {
        TestUnit unit("push.v " + Ref(ArgumentId(0)) + " imm=-15\n" + code);
        RValue args[1];
        RValue_InitString(&args[0], "kept");
        RValue result = Real(0);
        const std::string message = ThrownMessage([&] { unit.Run(&result, 1, args); });
        EXPECT_EQ(message, "") << code;
        RValue_Release(&result);
        EXPECT_EQ(args[0].str->m_refCount, 1) << code;
        RValue_Release(&args[0]);
    }
}

// A run that an error stops releases the values its stack is known to hold
// below what the failing instruction could take.
TEST_F(ItemTypes, ARunStoppedByAnErrorReleasesTheValuesItHeld)
{
    TestUnit unit("push.v " + Ref(ArgumentId(0)) + " imm=-15\npop.d.d imm=0\n");
    RValue args[1];
    RValue_InitString(&args[0], "kept");
    RValue result = Real(0);
    const std::string message = ThrownMessage([&] { unit.Run(&result, 1, args); });
    EXPECT_NE(message.find("Instruction malformed"), std::string::npos) << message;
    EXPECT_EQ(args[0].str->m_refCount, 1);
    RValue_Release(&args[0]);
}

// An instruction stopped by an error before it took an item leaves that
// item to the run, which releases it with the rest: an index check that
// fails reads the item on top without taking it; a stack too short for what
// an instruction reads stops it before its handler runs; an instruction the
// code's end cuts off never runs (its last word is left out), nor branches
// (a branch true to itself with an operand); nor does a call with a negative
// count, nor a break word no breakpoint planted, nor a branch false to
// itself that would take half the value as its flag, nor a pop the frame's
// empty stack cannot give. The index is the value's first bytes, its
// record's address: the record is one whose address reads as an index out
// of range, as every record's does once the allocator has moved on far enough (the fuzz target
// met it after thousands of runs that had pushed and released strings).
TEST_F(ItemTypes, AnItemTheFailingInstructionHadNotTakenIsReleased)
{
    std::vector<RValue> passed;
    RValue kept;
    for (;;) {
        RValue_InitString(&kept, "kept");
        int32_t index = 0;
        std::memcpy(&index, &kept.str, sizeof index);
        if (index < 0 || index >= 32000) break;
        passed.push_back(kept);
        ASSERT_LT(passed.size(), 100000u);
    }
    for (RValue& value : passed) RValue_Release(&value);
    const std::string argument = "push.v " + Ref(ArgumentId(0)) + " imm=-15\n";
    const struct {
        std::string code;
        const char* message;
        bool cut;
        uint32_t third;  // the third word; 0: as assembled
    } cases[] = {
        {argument + "chkindex\npopz.v\nexit.i\n", "Array index must be", false, 0},
        {"push.i 1\n" + argument + "add.v.d\nret.v\n", "at 12 needs 24 bytes of a stack that holds 20", false, 0},
        {argument + "push.d 1\n", "ends inside an instruction at 8", true, 0},
        {argument + "push.d 1\n", "ends inside an instruction at 8", true, 0xF7000000u},
        {argument + "push.d 1\n", "at 8 cannot run: instruction f9f9f9f9 is malformed", false, 0xF9F9F9F9u},
        {argument + "push.d 1\n", "Unhandled break instruction 0", false, 0xFF000000u},
        {argument + "push.d 1\n", "at 8 cannot run: instruction f8000000 reads an item", false, 0xF8000000u},
        // a pop the empty stack cannot give, whose branch back would blur the value's place
        {argument + "popz.v\npopz.i\npush.d 1\nb 0x8\n", "at 12 needs 4 bytes of a stack that holds 0", false, 0},
    };
    for (const auto& c : cases) {
        TestUnit unit(c.code);
        if (c.third != 0) unit.assembled.words[2] = c.third;
        if (c.cut) {
            unit.buffer = std::make_unique<VMBuffer>(reinterpret_cast<uint8_t*>(unit.assembled.words.data()),
                                                     static_cast<int32_t>(unit.assembled.words.size() * 4 - 4), 0, 0);
            unit.code->m_pBytecode = unit.buffer.get();
        }
        RValue result = Real(0);
        const std::string message = ThrownMessage([&] { unit.Run(&result, 1, &kept); });
        EXPECT_NE(message.find(c.message), std::string::npos) << c.code << message;
        EXPECT_EQ(kept.str->m_refCount, 1) << c.code;
        RValue_Release(&result);
    }
    RValue_Release(&kept);
}

// An instruction whose report throws after it took a string or a value
// from the stack releases it on the way out: the text of the argument's
// value, as a string item or as the value itself, is no number, and an
// array is no operand of neg. (The first was found by the fuzz target.)
TEST_F(ItemTypes, AnItemTheInstructionTookGoesWhenItsReportThrows)
{
    const struct {
        const char* code;
        bool array;
        const char* message;
    } cases[] = {
        {"conv.v.s\nneg.s\n", false, "unable to convert string"},
        {"conv.v.s\nconv.s.d\n", false, "unable to convert string"},
        {"conv.v.b\n", false, "unable to convert string"},
        {"neg.v\n", true, "illegal array use"},
    };
    for (const auto& c : cases) {
        TestUnit unit("push.v " + Ref(ArgumentId(0)) + " imm=-15\n" + c.code + "exit.i\n");
        RValue args[1];
        if (c.array) {
            args[0].flags = 0;
            args[0].kind = VALUE_ARRAY;
            args[0].arr = Array_Create();
        } else {
            RValue_InitString(&args[0], "kept");
        }
        RValue result = Real(0);
        const std::string message = ThrownMessage([&] { unit.Run(&result, 1, args); });
        EXPECT_NE(message.find(c.message), std::string::npos) << c.code << message;
        EXPECT_EQ(c.array ? args[0].arr->m_refCount : args[0].str->m_refCount, 1) << c.code;
        RValue_Release(&result);
        RValue_Release(&args[0]);
    }
}

// Another exception passing through the machine ends the run as a script
// exception does: here the message pump throws at the branch that calls it,
// in a loop holding the argument's value.
TEST_F(ItemTypes, AnotherExceptionThroughTheMachineReleasesTheItems)
{
    struct Interrupted {};
    void (*const savedHook)() = g_ProcessMessagesHook;
    g_ProcessMessagesHook = [] { throw Interrupted{}; };
    TestUnit unit("push.v " + Ref(ArgumentId(0)) + " imm=-15\nb 0x8\n");
    RValue args[1];
    RValue_InitString(&args[0], "kept");
    RValue result = Real(0);
    EXPECT_THROW(unit.Run(&result, 1, args), Interrupted);
    g_ProcessMessagesHook = savedHook;
    EXPECT_EQ(args[0].str->m_refCount, 1);
    RValue_Release(&args[0]);
}

// A string or a value read as a number would drop its reference: the
// instruction stops the run as any unproven read does, and the value goes
// with the run, also when the stack is too short for the read. (Found by
// the fuzz target.)
TEST_F(ItemTypes, AValueReadAsANumberStopsTheRunAndIsReleased)
{
    const struct {
        const char* code;
        const char* message;
    } cases[] = {
        {"conv.d.i\npopz.i\nexit.i\n", "at 8 cannot run: instruction"},
        {"bt 0xc\nexit.i\n", "at 8 cannot run: instruction"},
        {"ret.d\n", "at 8 cannot run: instruction"},
        // reads 24 bytes of the 16 the stack holds
        {"add.d.v\nret.v\n", "at 8 needs 24 bytes of a stack that holds 16"},
    };
    for (const auto& c : cases) {
        TestUnit unit("push.v " + Ref(ArgumentId(0)) + " imm=-15\n" + c.code);
        RValue args[1];
        RValue_InitString(&args[0], "kept");
        RValue result = Real(0);
        const std::string message = ThrownMessage([&] { unit.Run(&result, 1, args); });
        EXPECT_NE(message.find(std::string("Bytecode of gml_Script_test ") + c.message), std::string::npos)
            << c.code << message;
        EXPECT_EQ(args[0].str->m_refCount, 1) << c.code;
        RValue_Release(&args[0]);
    }
}

// A shift with a value operand leaves a result whose width the check does
// not know: a value under it would lie at an offset the check cannot tell,
// where it could neither be proven nor released, so the shift stops the run
// instead, before the add could read the result's bytes as a value.
TEST_F(ItemTypes, AResultOfUnknownWidthOverAValueStopsTheRunAtItsForm)
{
    TestUnit unit("push.d 7\nconv.d.v\npush.d 3\nconv.d.v\npush.i 1\nshl.i.v\nadd.i.v\nret.v\n");
    RValue result = Real(0);
    const std::string message = ThrownMessage([&] { unit.Run(&result); });
    EXPECT_NE(message.find("Bytecode of gml_Script_test at 36 cannot run: instruction"), std::string::npos) << message;
}

// A branch to itself that pops a word each time round, under forty thousand
// words the walk knows of: the walk gives up on the place after a few joins
// instead of taking one per word, so preparing the unit ends and the run
// meets the dup's own error.
TEST_F(ItemTypes, AShrinkingLoopIsPreparedInBoundedWork)
{
    TestUnit unit("push.d 0\ndup.d imm=20000\nbf 0x10\nexit.i\n");
    RValue result = Real(0);
    const std::string message = ThrownMessage([&] { unit.Run(&result); });
    EXPECT_NE(message.find("Bytecode of gml_Script_test at 12 needs 160008 bytes of a stack that holds 8"),
              std::string::npos)
        << message;
}

// A with block whose skip leads back to its own pushenv loops: it counts
// as a branch, so the message pump runs and can end it.
TEST_F(ItemTypes, AWithSkipThatLeadsBackRunsTheMessagePump)
{
    struct Pumped {};
    static int32_t s_pumps = 0;
    s_pumps = 0;
    g_ProcessMessagesHook = [] {
        ++s_pumps;
        throw Pumped{};
    };
    TestUnit unit("push.i -4\npushenv 0x04\n");
    RValue result = Real(0);
    EXPECT_THROW(unit.Run(&result), Pumped);
    g_ProcessMessagesHook = nullptr;
    EXPECT_EQ(s_pumps, 1);
}

// A throw inside a try resumes the frame at its handler, the thrown value
// in the place of the hook call's result: what the try's code had pushed
// over that place and still held goes then, and what lay under the try is
// the handler's still. The handler at 4 drops the thrown value and returns
// the value the code pushed before its try.
TEST_F(ItemTypes, AThrowReleasesWhatTheTryPushedAndKeepsWhatLayUnderIt)
{
    int32_t tryHook = -1;
    int32_t tryUnhook = -1;
    int32_t thrower = -1;
    if (!Builtin_Find("@@try_hook@@", &tryHook)) {
        Builtin_Register("@@try_hook@@", F_JSTryHook, 2);
        Builtin_Register("@@try_unhook@@", F_JSTryUnhook, 0);
        Builtin_Register("@@throw@@", F_JSThrow, 1);
    }
    ASSERT_TRUE(Builtin_Find("@@try_hook@@", &tryHook));
    ASSERT_TRUE(Builtin_Find("@@try_unhook@@", &tryUnhook));
    ASSERT_TRUE(Builtin_Find("@@throw@@", &thrower));
    const auto call = [](int32_t index, int32_t n) {
        return "call.i " + std::to_string(index) + " imm=" + std::to_string(n) + "\n";
    };
    const std::string argument = "push.v " + Ref(ArgumentId(0)) + " imm=-15\n";
    // Thrown by the code, and by the error of a holder check that refuses
    // its instance code, which took nothing of the stack.
    const std::string throws[] = {"push.s \"boom\"\nconv.s.v\n" + call(thrower, 1),
                                  "push.d -9\nconv.d.i\npush.v 2147483649\n"};
    for (const std::string& thrown : throws) {
        const std::string text = "b 0x18\n" + call(tryUnhook, 0) + "popz.v\npopz.v\nret.v\n" + argument +
                                 "push.i -1\nconv.i.v\npush.i 4\nconv.i.v\n" + call(tryHook, 2) + "popz.v\n" +
                                 argument + argument + thrown + "ret.v\n";
        TestUnit unit(text);
        RValue args[1];
        RValue_InitString(&args[0], "kept");
        RValue result = Real(0);
        g_ErrorsThrow = true;
        unit.Run(&result, 1, args);
        g_ErrorsThrow = false;
        JS_FinishCatch();
        EXPECT_EQ(RValue_Kind(&result), static_cast<uint32_t>(VALUE_STRING)) << thrown;
        RValue_Release(&result);
        EXPECT_EQ(args[0].str->m_refCount, 1) << thrown;
        RValue_Release(&args[0]);
    }
}

// The walk keeps what it knows of the strings and values under the places
// where it could lose them, so a run an error ends releases them there: a
// loop whose branch back would join a deeper stack stops at that branch; a
// variable read from an instance code the stack gives is taken for a plain
// instance, the value under it kept known; a with-environment record is
// crossed by its length at run time; a call of no function, and a with of
// no instance whose skip leads outside the code, leave what lies under them,
// as a popenv the check refuses does.
TEST_F(ItemTypes, WhatTheWalkKnowsUnderALoopACodeAWithOrACallIsReleased)
{
    const std::string noFunction = "call.i 99999 imm=0\n";
    const struct {
        std::string code;
        const char* message;
    } cases[] = {
        {"push.i 1\nb 0x8\n", "at 12 cannot run: instruction"},
        {"push.d 5\nconv.d.i\npush.v 2147483649\n" + noFunction, "Unable to find any instance for object index '5'"},
        {"push.i -1\npushenv 0x20\n" + noFunction + "popenv 0x14\n", "unable to find function with index 99999"},
        {noFunction, "unable to find function with index 99999"},
        {"push.i 2000\npushenv 0x100000\n", "leads outside its code"},
        // and a popenv the check refuses, with no record to end
        {"popenv 0x00\n", "at 8 cannot run: instruction"},
    };
    for (const auto& c : cases) {
        TestUnit unit("push.v " + Ref(ArgumentId(0)) + " imm=-15\n" + c.code + "exit.i\n");
        RValue args[1];
        RValue_InitString(&args[0], "kept");
        RValue result = Real(0);
        const std::string message = ThrownMessage([&] { unit.Run(&result, 1, args); });
        EXPECT_NE(message.find(c.message), std::string::npos) << c.code << message;
        EXPECT_EQ(args[0].str->m_refCount, 1) << c.code;
        RValue_Release(&args[0]);
        RValue_Release(&result);
    }
}

// Roads the walk's own reading of a run could miss: the script language's
// not of an unset value where the report returns (errors suppressed, as in
// a watch expression) leaves the 4-byte flag the code after it reads, so
// the string under the run's numbers is the one the last pop takes; a run a
// refused instruction stops inside a with block over three instances ends
// its record once for both releases; a with of a value that is no object
// leaves the value to the run; an error that ends the run where
// errors are suppressed releases what the stack held, as one that throws
// does; a holder check the run's instance code fails takes nothing, so the
// value under the code goes; and an entry a nested run adds to a unit its
// caller is still running cuts no path the caller may have taken: the
// caller's exit releases only what its own path left.
void UnsetValue(RValue& result, CInstance*, CInstance*, int32_t, RValue*) { RValue_InitUnset(&result); }
std::vector<OVObjectBase*> s_gathered;
int32_t GatherSeven(int32_t target, OVObjectBase* const** list)
{
    *list = s_gathered.data();
    return target == 7 ? static_cast<int32_t>(s_gathered.size()) : 0;
}
CCode* s_nested = nullptr;
void RunNested(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue inner = Real(0);
    VM_ExecCode(s_nested, nullptr, nullptr, &inner, nullptr, 0, nullptr);
    RValue_Release(&inner);
    RValue_AssignReal(&result, 0);
}

TEST_F(ItemTypes, WhatTheRunDidAndTheWalkSawAgree)
{
    int32_t unset = -1;
    int32_t nested = -1;
    if (!Builtin_Find("vm_items_unset", &unset)) {
        Builtin_Register("vm_items_unset", UnsetValue, 0);
        Builtin_Register("vm_items_nested", RunNested, 0);
    }
    ASSERT_TRUE(Builtin_Find("vm_items_unset", &unset));
    ASSERT_TRUE(Builtin_Find("vm_items_nested", &nested));
    {
        TestUnit unit("push.s \"abc\"\npush.i 0\npush.i 0\npush.i 16\ncall.i " + std::to_string(unset) +
                      " imm=0\nnot.v mode=1\npopz.i\npopz.i\npopz.i\npopz.i\npopz.s\nexit.i\n");
        RValue result = Real(0);
        ErrorSuppressScope quiet;
        unit.Run(&result);
        RValue_Release(&result);
    }
    {
        RValue made[3];
        s_gathered.clear();
        for (RValue& each : made) {
            RValue_SetNewStruct(&each);
            s_gathered.push_back(each.obj);
        }
        g_VMTargetHooks.gather = GatherSeven;
        TestUnit unit("push.s \"abc\"\npush.i 0\npush.i 0\npush.i 0\npush.i 16\npush.i 7\npushenv 0x30\npush.d 1\n"
                      "popz.s\npopenv 0x20\nexit.i\n");
        RValue result = Real(0);
        const std::string message = ThrownMessage([&] { unit.Run(&result); });
        EXPECT_NE(message.find("at 44 cannot run: instruction"), std::string::npos) << message;
        g_VMTargetHooks.gather = nullptr;
        for (RValue& each : made) RValue_Release(&each);
    }
    // Runs over the argument "kept", which each leaves as it found it.
    const std::string argument = "push.v " + Ref(ArgumentId(0)) + " imm=-15\n";
    const struct {
        std::string code;
        int32_t valueForm;  // the word that takes pushenv's value form; -1: none
        bool suppressed;    // errors suppressed, not thrown
        const char* message;
    } keeping[] = {
        // a with of a value that is no object stops before it takes the value
        {argument + argument + "pushenv 0x14\npopenv 0x14\nexit.i\n", 4, false, "FOo"},
        // an error that ends the run where errors are suppressed
        {argument + "call.i 99999 imm=0\nexit.i\n", -1, true, ""},
        // a holder check whose instance code the run refuses
        {argument + "push.d -9\nconv.d.i\npush.v 2147483649\nret.v\n", -1, false, "instance code -9 names items"},
    };
    for (const auto& c : keeping) {
        TestUnit unit(c.code);
        if (c.valueForm >= 0) unit.assembled.words[static_cast<size_t>(c.valueForm)] |= 1u << 23;
        RValue args[1];
        RValue_InitString(&args[0], "kept");
        RValue result = Real(0);
        std::string message;
        if (c.suppressed) {
            ErrorSuppressScope quiet;
            unit.Run(&result, 1, args);
        } else {
            message = ThrownMessage([&] { unit.Run(&result, 1, args); });
        }
        EXPECT_NE(message.find(c.message), std::string::npos) << c.code << message;
        EXPECT_EQ(args[0].str->m_refCount, 1) << c.code;
        RValue_Release(&args[0]);
        RValue_Release(&result);
    }
    {
        TestUnit unit("push.i 0\npush.i 16\nb 0x18\npush.s \"y\"\nb 0x18\ncall.i " + std::to_string(nested) +
                      " imm=0\npopz.v\nexit.i\npush.i 0\nbt 0xc\nexit.i\n");
        CCode second(0);
        second.m_pName = "gml_Script_second";
        second.m_pBytecode = unit.buffer.get();
        second.m_entryOffset = 40;
        s_nested = &second;
        RValue result = Real(0);
        const std::string message = ThrownMessage([&] { unit.Run(&result); });
        EXPECT_EQ(message, "");
        second.m_pBytecode = nullptr;
        s_nested = nullptr;
        RValue_Release(&result);
    }
}

}  // namespace vm_item_types_test
