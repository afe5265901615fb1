// Rollback input definitions read from game structs, and the struct game
// code gets back for a player.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "runner/core/array/array_access.h"
#include "runner/core/error/error.h"
#include "runner/core/error/error_exception.h"
#include "runner/core/error/error_settings.h"
#include "runner/core/hash_map.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/struct_building.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/value.h"
#include "runner/core/variable_names.h"
#include "runner/input/io_state.h"
#include "runner/input/io_window_handlers.h"
#include "runner/input/rollback_input/rollback_input.h"
#include "runner/script/builtin_table.h"
#include "runner/shell/game_data_load.h"
#include "tests/support/runner_fixture.h"
#include "tests/support/writer_game.h"

namespace {

// Checks how a game struct is read into input entries, what happens to the definition when a
// member is unusable, and what struct a player's input comes back as. Tests build structs with
// NewStruct and SetArray, pass them to RollbackInput_Define, then inspect the entries, the byte
// size and the text from LastError. Errors are reported rather than thrown by default; one test
// switches throwing on around each call it wants stopped. The error flags, the definition and the
// loaded game are global, so SetUp and TearDown bracket them.
class RollbackInputStruct : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        ErrorSettings_SetHeadless(true);
        Builtin_FreeTable();
        ASSERT_TRUE(test_support::LoadWriterGame(gamedata::GameDescription{}));
        // Read after the game is loaded, so whatever the load leaves in the flag is what TearDown
        // puts back.
        m_throwing = g_ErrorsThrow;
        g_ErrorsThrow = false;  // reported, not thrown
        g_ErrorAbortRequested = false;
        RollbackInput_Clear();
        IO_Init();
        IO_Update();
    }
    void TearDown() override
    {
        // TearDown runs even when an ASSERT has ended the test early, so the flag is put back on
        // that path too.
        g_ErrorsThrow = m_throwing;
        RollbackInput_Clear();
        IO_Shutdown();
        Variable_FreeTables();
        GameData_Release();
        Builtin_FreeTable();
    }
    static OVObjectBase* NewStruct()
    {
        RValue value;
        RValue_SetNewStruct(&value);
        return value.obj;
    }
    static void SetArray(OVObjectBase* object, const char* name, std::initializer_list<double> items)
    {
        // Creates the member as a plain real first, so that FindMember has a slot to return and
        // the new array can replace its value.
        OVObjectBase_SetMemberReal(object, name, 0, 0);
        RValue* member = OVObjectBase_FindMember(object, name);
        Array_ReplaceWithNew(member, object);
        int32_t i = 0;
        for (double item : items) {
            // The array must reach index i before the element is fetched and written, and i
            // advances only in the line after.
            Array_GrowToInclude(member->arr, i);
            RValue_InitReal(RefArray_Element(member->arr, i++), item);
        }
    }
    // The last report; the next one is recorded again.
    static std::string LastError()
    {
        g_ErrorAbortRequested = false;
        return g_LastErrorText != nullptr ? g_LastErrorText->Text() : "";
    }
    static double Member(OVObjectBase* object, const char* name)
    {
        RValue* member = OVObjectBase_FindMember(object, name);
        // An absent member gives -99, which can't be mistaken for the 0 of a key that is up.
        return member != nullptr ? RValue_ToReal(member) : -99;
    }
    bool m_throwing = false;
};

TEST_F(RollbackInputStruct, MembersAndArraysBecomeSortedEntries)
{
    OVObjectBase* definition = NewStruct();
    // 32.9 loses its fraction and becomes constant 32. With fire at 70 the sorted order is 32, 70,
    // 87, whatever order the struct lists them in.
    SetArray(definition, "jump", {87, 32.9});
    OVObjectBase_SetMemberReal(definition, "fire", 70, 0);
    OVObjectBase_SetMemberString(definition, "bad", "x", 0);
    RollbackInput_Define(definition);
    EXPECT_NE(LastError().find("Input definition with label bad is not a real value or array of reals."),
              std::string::npos);
    ASSERT_EQ(RollbackInput_Entries().size(), 3u);
    EXPECT_EQ(RollbackInput_Entries()[0].constant, 32);
    EXPECT_EQ(RollbackInput_Entries()[0].label, "jump");
    EXPECT_EQ(RollbackInput_Entries()[1].constant, 70);
    EXPECT_EQ(RollbackInput_Entries()[2].constant, 87);
    // The rejected member takes no room: three one-bit keys fit in one byte.
    EXPECT_EQ(RollbackInput_GetSize(), 1);

    RollbackInput_Define(NewStruct());
    EXPECT_NE(LastError().find("Empty input definition."), std::string::npos);
    EXPECT_EQ(RollbackInput_Entries().size(), 3u);  // unchanged

    // A 64-bit integer, as a member or an element, is no real and is skipped;
    // the bytecode's 32-bit integer constant is taken.
    const auto setInt64 = [](RValue* value, int64_t integer) {
        // Writes the value and its kind directly. The slots passed in hold plain reals, so there
        // is no earlier content to release.
        value->v64 = integer;
        value->kind = VALUE_INT64;
    };
    OVObjectBase* member = NewStruct();
    OVObjectBase_SetMemberReal(member, "wide", 0, 0);
    setInt64(OVObjectBase_FindMember(member, "wide"), 65);
    OVObjectBase_SetMemberReal(member, "narrow", 0, 0);
    RValue_InitInt32(OVObjectBase_FindMember(member, "narrow"), 66);
    RollbackInput_Define(member);
    EXPECT_NE(LastError().find("Input definition with label wide is not a real value or array of reals."),
              std::string::npos);
    ASSERT_EQ(RollbackInput_Entries().size(), 1u);
    EXPECT_EQ(RollbackInput_Entries()[0].constant, 66);
    OVObjectBase* element = NewStruct();
    SetArray(element, "pair", {67, 0});
    // Only the second element is turned into a 64-bit integer. The first, 67, is still taken, so
    // in reporting mode one bad element doesn't discard the rest of its array.
    setInt64(RefArray_Element(OVObjectBase_FindMember(element, "pair")->arr, 1), 68);
    RollbackInput_Define(element);
    EXPECT_NE(LastError().find("Input definition with label pair is not a real value or array of reals."),
              std::string::npos);
    ASSERT_EQ(RollbackInput_Entries().size(), 1u);
    EXPECT_EQ(RollbackInput_Entries()[0].constant, 67);

    // A constant no int holds is the lowest int, as the processor converts it.
    OVObjectBase* far = NewStruct();
    OVObjectBase_SetMemberReal(far, "far", 1e20, 0);
    SetArray(far, "pairs", {-1e20, 69});
    RollbackInput_Define(far);
    ASSERT_EQ(RollbackInput_Entries().size(), 3u);
    // Overflow isn't clamped by sign: 1e20 and -1e20 both become INT32_MIN. The two entries stay
    // side by side and sort ahead of 69.
    EXPECT_EQ(RollbackInput_Entries()[0].constant, INT32_MIN);
    EXPECT_EQ(RollbackInput_Entries()[1].constant, INT32_MIN);
    EXPECT_EQ(RollbackInput_Entries()[2].constant, 69);
}

TEST_F(RollbackInputStruct, ADefinitionStoppedByAnErrorHasLetTheOldOneGoAndKeepsItsSize)
{
    // Once the game is loaded an error is thrown and the definition stops there.
    const auto defineThrowing = [](OVObjectBase* definition) {
        g_ErrorsThrow = true;
        std::string message;
        try {
            RollbackInput_Define(definition);
        } catch (OVQWLException& exception) {
            // The message is copied out before the exception's value is released. If nothing is
            // thrown the string stays empty, and the caller's comparison fails.
            message = OVQWLException_GetMessage(exception);
            RValue_Release(&exception.value);
        }
        g_ErrorsThrow = false;
        return message;
    };
    const std::string notReal = "Input definition with label pos is not a real value or array of reals.";

    // The entry read before the error is there, and the size holds its 32 bits.
    OVObjectBase* partial = NewStruct();
    SetArray(partial, "pos", {40960});
    Array_GrowToInclude(OVObjectBase_FindMember(partial, "pos")->arr, 1);
    // Element 0 is a valid constant and element 1 a string, so the error strikes after one entry
    // has already been stored.
    RValue_InitString(RefArray_Element(OVObjectBase_FindMember(partial, "pos")->arr, 1), "x");
    EXPECT_EQ(defineThrowing(partial), notReal);
    ASSERT_EQ(RollbackInput_Entries().size(), 1u);
    EXPECT_EQ(RollbackInput_Entries()[0].constant, 40960);
    // The one stored entry, 40960, is 32 bits wide, which makes four bytes.
    EXPECT_EQ(RollbackInput_GetSize(), 4);

    // The definition is cleared before its members are read.
    OVObjectBase* first = NewStruct();
    OVObjectBase_SetMemberReal(first, "fire", 70, 0);
    RollbackInput_Define(first);
    OVObjectBase* bad = NewStruct();
    OVObjectBase_SetMemberString(bad, "pos", "space", 0);
    EXPECT_EQ(defineThrowing(bad), notReal);
    // The fire entry is gone although the new definition supplied nothing. An empty struct, by
    // contrast, leaves the old entries in place.
    EXPECT_TRUE(RollbackInput_Entries().empty());
}

TEST_F(RollbackInputStruct, PlayerStructCarriesValuesAndMocksOverrideInSyncTests)
{
    OVObjectBase* definition = NewStruct();
    OVObjectBase_SetMemberReal(definition, "left", 37, 0);
    RollbackInput_Define(definition);
    RollbackInput_SetPlayerCount(2);
    // One key needs one bit, so each player has one byte and index 1 is player 1's. Player 0's
    // byte is left alone and reads as not held.
    RollbackInput_FrameInputs()[1] = 1;  // player 1 holds left
    RollbackInput_NextFrame();

    OVObjectBase* mock = NewStruct();
    OVObjectBase_SetMemberReal(mock, "left", 65, 0);
    RollbackInput_DefineMock(0, mock);
    // A goes down after the frame has advanced and isn't in the definition, so a held result for
    // player 0 can't come from the frame's bytes.
    IO_KeyDownEvent('A', 0, false);
    IO_Update();

    RValue result;
    // Player 1 has no mock, so even with the last argument true the values come from the frame.
    // Its bit was clear before this frame, which makes it pressed as well as held.
    RollbackInput_GetPlayerInput(&result, 1, true);
    EXPECT_EQ(Member(result.obj, "left"), 1.0);
    EXPECT_EQ(Member(result.obj, "left_pressed"), 1.0);
    EXPECT_EQ(Member(result.obj, "left_released"), 0.0);
    // With the last argument false the mock is ignored, and player 0 gets its own clear bit.
    RollbackInput_GetPlayerInput(&result, 0, false);
    EXPECT_EQ(Member(result.obj, "left"), 0.0);
    RollbackInput_GetPlayerInput(&result, 0, true);  // the mock reads key A live
    EXPECT_EQ(Member(result.obj, "left"), 1.0);
    EXPECT_EQ(Member(result.obj, "left_pressed"), 1.0);

    RollbackInput_GetPlayerInput(&result, 2, false);
    EXPECT_NE(LastError().find("Input player_id 2 is out of range."), std::string::npos);
    // With two players the valid ids are 0 and 1. An id outside them still yields a struct, but
    // one without members, whether its table was never made or is empty.
    EXPECT_TRUE(result.obj->m_pVariables == nullptr || result.obj->m_pVariables->Count() == 0);
    IO_KeyUpEvent('A', 0);
}

}  // namespace
