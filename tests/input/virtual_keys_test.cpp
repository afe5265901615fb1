// Virtual keys: rectangles in GUI space that hold a key down while a contact
// lies inside them, their handles, and their block in saved games.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "runner/bindings/builtin_registry.h"
#include "runner/buffers/buffer.h"
#include "runner/input/io_state.h"
#include "runner/input/virtual_keys.h"
#include "runner/window_base/window_record.h"
#include "tests/support/builtin_calls.h"
#include "tests/support/runner_fixture.h"

namespace virtual_keys_test {

constexpr uint32_t kDown = 0x80000001u;

// Registers the builtins once for the whole suite, so each test can reach the virtual key
// functions by name. What a test checks is then the path from builtin call to key state.
class VirtualKeys : public test_support::RunnerTest, protected test_support::BuiltinCalls {
protected:
    static void SetUpTestSuite() { BuiltinRegistry_RegisterGroups(); }

    // One input step with these contacts (window positions) held.
    static void Step(std::vector<std::pair<int32_t, int32_t>> contacts)
    {
        // Records left zeroed carry no contact, and each step replaces the full set, so Step({})
        // lifts every contact. The list must not hold more than POINTER_RECORD_COUNT entries,
        // since the loop does not check.
        PointerRecord records[POINTER_RECORD_COUNT] = {};
        for (size_t i = 0; i < contacts.size(); ++i)
            records[i] = {kDown, contacts[i].first, contacts[i].second, static_cast<uint32_t>(i + 1)};
        // The records go in before the update, which turns them into the key's down, pressed and
        // released states.
        IO_CopyPointerRecords(records, POINTER_RECORD_COUNT);
        IO_Update();
    }
};

TEST_F(VirtualKeys, AKeyIsPressedHeldAndReleasedOnceByAContactInsideIt)
{
    // Not shown: hidden keys respond all the same.
    ASSERT_EQ(Num("virtual_key_add", {0.0, 0.0, 100.0, 100.0, 65.0}), 1.0);
    Step({{50, 50}});
    EXPECT_TRUE(IO_KeyDown(65));
    EXPECT_TRUE(IO_KeyPressed(65));
    // The contact moves but stays inside the rectangle, so the key is still down without a second
    // press.
    Step({{60, 40}});
    EXPECT_TRUE(IO_KeyDown(65));
    EXPECT_FALSE(IO_KeyPressed(65));
    Step({});
    EXPECT_FALSE(IO_KeyDown(65));
    EXPECT_TRUE(IO_KeyReleased(65));
    Step({});
    EXPECT_FALSE(IO_KeyReleased(65));
}

TEST_F(VirtualKeys, TheRightAndBottomEdgesAreOutside)
{
    Num("virtual_key_add", {0.0, 0.0, 100.0, 100.0, 65.0});
    struct Case {
        int32_t x, y;
        bool hits;
    };
    // A key at 0 with width 100 covers 0 to 99, so 99 hits and 100 misses.
    for (const Case& c : {Case{99, 99, true}, Case{0, 0, true}, Case{100, 50, false}, Case{50, 100, false},
                          Case{-1, 50, false}}) {
        Step({{c.x, c.y}});
        EXPECT_EQ(IO_KeyDown(65), c.hits) << c.x << "," << c.y;
        // Lifts the contact so that the next case starts with the key up.
        Step({});
    }
}

TEST_F(VirtualKeys, TwoContactsKeepTheKeyDownUntilBothLift)
{
    Num("virtual_key_add", {0.0, 0.0, 100.0, 100.0, 65.0});
    Step({{10, 10}, {90, 90}});
    // The remaining contact now fills the first record, numbered 1, which the lifted one held
    // before. The key must stay down through that change.
    Step({{90, 90}});
    EXPECT_TRUE(IO_KeyDown(65));
    EXPECT_FALSE(IO_KeyReleased(65));
    Step({});
    EXPECT_TRUE(IO_KeyReleased(65));
}

TEST_F(VirtualKeys, OnlyTheFirst32SlotsRespondAndAFullTableRefusesMore)
{
    // Handles are one above the slot index. Key codes run from 100 to 199 and then repeat from 100
    // to 127, so 131 and 132 each belong to a single slot, 31 and 32.
    for (int32_t i = 0; i < VIRTUAL_KEY_COUNT; ++i)
        ASSERT_EQ(Num("virtual_key_add", {0.0, 0.0, 10.0, 10.0, static_cast<double>(100 + i % 100)}), i + 1.0);
    EXPECT_EQ(Num("virtual_key_add", {0.0, 0.0, 10.0, 10.0, 65.0}), -1.0);
    Step({{5, 5}});
    EXPECT_TRUE(IO_KeyDown(100 + 31));
    EXPECT_FALSE(IO_KeyDown(100 + 32));  // the 33rd key

    // A freed slot is taken again.
    Call("virtual_key_delete", {5.0});
    // The table is otherwise full, so the new key can only land in the slot that handle 5 freed.
    EXPECT_EQ(Num("virtual_key_add", {0.0, 0.0, 10.0, 10.0, 65.0}), 5.0);
}

TEST_F(VirtualKeys, HandlesOutsideTheTableAreRefused)
{
    Num("virtual_key_add", {0.0, 0.0, 10.0, 10.0, 65.0});
    for (const char* name : {"virtual_key_delete", "virtual_key_show", "virtual_key_hide"}) {
        for (const double handle : {0.0, -3.0, 129.0})
            EXPECT_EQ(ErrorOf(name, {handle}), "Illegal virtual key handle") << name << " " << handle;
        // Delete comes first in the list, so show and hide run on a handle whose key is gone. A
        // handle within 1 to 128 raises no error even then.
        EXPECT_EQ(ErrorOf(name, {1.0}), "") << name;
    }
}

TEST_F(VirtualKeys, ASavedTableReadsBackWholeAndABadBlockLeavesTheTableAlone)
{
    Num("virtual_key_add", {1.0, 2.0, 30.0, 40.0, 65.0});
    Num("virtual_key_add", {5.0, 6.0, 7.0, 8.0, 66.0});
    Call("virtual_key_show", {2.0});
    Buffer_Standard saved(64, BUFFER_GROW, 1);
    IO_WriteVirtualKeys(&saved);
    // An 8-byte header, then 128 records of 44 bytes: 5640 bytes, unused slots included.
    ASSERT_EQ(saved.UsedSize(), 8 + VIRTUAL_KEY_COUNT * 44);
    // The spare words of the second record, which nothing else sets.
    const int32_t spare[2] = {-7, 123456};
    std::memcpy(saved.Data() + 8 + 44 + 4 + 6 * 4, spare, sizeof spare);

    // Empties the table, so that whatever the second write produces must have come from the read.
    VirtualKey_InitTable();
    saved.Seek(0, 0);
    ASSERT_TRUE(IO_ReadVirtualKeys(&saved));
    Buffer_Standard again(64, BUFFER_GROW, 1);
    IO_WriteVirtualKeys(&again);
    ASSERT_EQ(again.UsedSize(), saved.UsedSize());
    EXPECT_EQ(std::memcmp(again.Data(), saved.Data(), static_cast<size_t>(saved.UsedSize())), 0);
    EXPECT_EQ(VirtualKey_Table()[1].flags, VIRTUAL_KEY_IN_USE | VIRTUAL_KEY_VISIBLE);
    EXPECT_EQ(VirtualKey_Table()[1].spare[1], 123456);

    // A count above the table's 128 records, and a block without the tag:
    // refused, the table as it was.
    for (const int32_t header : {852, 0}) {
        Buffer_Standard bad(64, BUFFER_GROW, 1);
        IO_WriteVirtualKeys(&bad);
        // Each case breaks one thing: 852 is the right tag with too large a count, while 0 is a
        // wrong tag with a count that would fit.
        const int32_t words[2] = {header, header == 852 ? 100000 : 1};
        std::memcpy(bad.Data(), words, sizeof words);
        bad.Seek(0, 0);
        EXPECT_FALSE(IO_ReadVirtualKeys(&bad)) << header;
        EXPECT_EQ(VirtualKey_Count(), VIRTUAL_KEY_COUNT);
        EXPECT_EQ(VirtualKey_Table()[1].keyCode, 66);
    }
}

TEST_F(VirtualKeys, ARoomsEndFreesEveryKey)
{
    Num("virtual_key_add", {0.0, 0.0, 100.0, 100.0, 65.0});
    VirtualKey_ClearAll();
    // The contact lies where the key was, so only the clearing can keep 65 up.
    Step({{50, 50}});
    EXPECT_FALSE(IO_KeyDown(65));
    EXPECT_EQ(Num("virtual_key_add", {0.0, 0.0, 10.0, 10.0, 65.0}), 1.0);
}

}  // namespace virtual_keys_test
