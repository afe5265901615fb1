// Mapping strings: parsing, element values from raw pads, the standard
// layout, writing back, and the database with its GUID lookup.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "runner/input/gamepad/gamepad_database.h"
#include "runner/input/gamepad/gamepad_device.h"
#include "runner/input/gamepad/gamepad_mapping.h"
#include "tests/storage/storage_fixture.h"
#include "tests/support/capturing_console.h"
#include "tests/support/runner_fixture.h"

namespace gamepad_mapping_test {

using Mapping = std::unique_ptr<GamepadMapping>;

// Takes ownership of the parsed mapping, so each test frees it by leaving scope. A line that does
// not parse gives an empty pointer: callers that dereference the result at once must pass a line
// that parses.
Mapping Parse(const char* text) { return Mapping(Gamepad_ParseMappingString(text)); }

class GamepadMappings : public test_support::RunnerTest {
protected:
    GamepadMappings() { g_OutputConsole = &output; }
    ~GamepadMappings() override { g_OutputConsole = saved; }
    test_support::CapturingConsole output;
    // Initialised before the constructor body runs, so it holds the earlier console and not the
    // capturing one.
    tagIConsole* saved = g_OutputConsole;
};

TEST_F(GamepadMappings, ParseTable)
{
    struct Case {
        const char* line;
        bool parses;
        int32_t element;  // -1: no entry is expected at all
        // The order is type, index, hat mask, flags. The mask is -1 for anything but a hat. Flags
        // add up: 1 for '+' before the source, 2 for '-', 4 for a trailing '~', so -a3~ gives 2 +
        // 4 = 6.
        GamepadMappingEntry entry;
        int32_t platform;
    };
    // Lines without a platform field are expected to carry this value, so the table fits a Linux
    // run.
    constexpr int32_t kLinux = GAMEPAD_PLATFORM_LINUX;
    // A line needs a comma after the name: "g,n" fails, "g,n," gives an empty mapping. A field
    // without a colon ends the reading, so b:b1 after oops leaves B unset. When an element appears
    // twice the later field wins, here button 3. A leading '-' on the element stores the entry two
    // places further on, for the negative half. Names and platforms match without regard to case,
    // and an unknown platform counts as Windows.
    const Case cases[] = {
        {"abc", false, -1, {}, 0},
        {"g,n", false, -1, {}, 0},
        {"g,n,", true, -1, {}, kLinux},
        {"g,n,a:b0,oops,b:b1", true, GAMEPAD_ELEMENT_A, {GAMEPAD_ENTRY_BUTTON, 0, -1, 0}, kLinux},
        {"g,n,a:b0,a:b3", true, GAMEPAD_ELEMENT_A, {GAMEPAD_ENTRY_BUTTON, 3, -1, 0}, kLinux},
        {"g,n,PLATFORM:LINUX", true, -1, {}, kLinux},
        {"g,n,platform:Windows", true, -1, {}, GAMEPAD_PLATFORM_WINDOWS},
        {"g,n,platform:Mac OS X", true, -1, {}, GAMEPAD_PLATFORM_MAC},
        {"g,n,platform:beos", true, -1, {}, GAMEPAD_PLATFORM_WINDOWS},
        {"g,n,leftx:a10~", true, GAMEPAD_ELEMENT_LEFT_X, {GAMEPAD_ENTRY_AXIS, 10, -1, 0}, kLinux},  // two digits: no marker
        {"g,n,leftx:a1~", true, GAMEPAD_ELEMENT_LEFT_X, {GAMEPAD_ENTRY_AXIS, 1, -1, 4}, kLinux},
        {"g,n,-leftx:-a0", true, GAMEPAD_ELEMENT_LEFT_X + 2, {GAMEPAD_ENTRY_AXIS, 0, -1, 2}, kLinux},
        {"g,n,LeftTrigger:+a2", true, GAMEPAD_ELEMENT_LEFT_TRIGGER, {GAMEPAD_ENTRY_AXIS, 2, -1, 1}, kLinux},
        {"g,n,dpup:h0.1", true, GAMEPAD_ELEMENT_DPAD_UP, {GAMEPAD_ENTRY_HAT, 0, 1, 0}, kLinux},
        {"g,n,-lefty:-a3~", true, GAMEPAD_ELEMENT_LEFT_Y + 2, {GAMEPAD_ENTRY_AXIS, 3, -1, 6}, kLinux},
        // The bits are read three places after the letter: '.' there reads as none.
        {"g,n,dpup:h10.4", true, GAMEPAD_ELEMENT_DPAD_UP, {GAMEPAD_ENTRY_HAT, 10, 0, 0}, kLinux},
        {"g,n,dpup:h2.12", true, GAMEPAD_ELEMENT_DPAD_UP, {GAMEPAD_ENTRY_HAT, 2, 12, 0}, kLinux},
        {"g,n,start:b", true, GAMEPAD_ELEMENT_START, {GAMEPAD_ENTRY_BUTTON, 0, -1, 0}, kLinux},
        {"g,n,start:z3,paddle1:b9,back:,hint:X:=1", true, -1, {}, kLinux},
    };
    for (const Case& c : cases) {
        const Mapping m = Parse(c.line);
        ASSERT_EQ(m != nullptr, c.parses) << c.line;
        if (m == nullptr) continue;
        EXPECT_EQ(m->guid, "g");
        EXPECT_EQ(m->name, "n");
        EXPECT_EQ(m->platform, c.platform) << c.line;
        for (int32_t e = 0; e < GAMEPAD_ELEMENT_COUNT; ++e) {
            const GamepadMappingEntry& got = m->entries[e];
            // Elements the row does not name must equal a default-built entry, so an entry written
            // to a wrong element fails too.
            const GamepadMappingEntry want = e == c.element ? c.entry : GamepadMappingEntry{};
            EXPECT_EQ(got.type, want.type) << c.line << " element " << e;
            EXPECT_EQ(got.index, want.index) << c.line << " element " << e;
            EXPECT_EQ(got.hatMask, want.hatMask) << c.line << " element " << e;
            EXPECT_EQ(got.flags, want.flags) << c.line << " element " << e;
        }
    }
    // The console text gathers over all rows; this message comes from the last one, where z is no
    // known source kind. The line still parses.
    EXPECT_NE(output.text.find("Unable to parse gamepad mapping value - z3"), std::string::npos) << output.text;
}

TEST_F(GamepadMappings, ElementValuesFromRawValues)
{
    struct Case {
        const char* fields;
        int32_t element;
        float axis0, button0;
        int32_t hat0;
        float expected;
    };
    // A plain trigger field spreads the full axis over 0 to 1, so -1 reads 0 and 1 reads 1, while
    // +a0 takes the upper half as it is, 0.4 staying 0.4. A hat field tests its mask: 9 & 8 is not
    // zero and gives 1, 1 & 8 is zero and gives 0. Sources the pad lacks, such as h3 or a7 here,
    // read 0.
    const Case cases[] = {
        {"leftx:a0", GAMEPAD_ELEMENT_LEFT_X, -0.5f, 0, 0, -0.5f},
        {"-leftx:-a0", GAMEPAD_ELEMENT_LEFT_X, -0.5f, 0, 0, -0.5f},
        {"-leftx:-a0", GAMEPAD_ELEMENT_LEFT_X, 0.5f, 0, 0, 0.0f},
        {"lefttrigger:a0", GAMEPAD_ELEMENT_LEFT_TRIGGER, -1.0f, 0, 0, 0.0f},
        {"lefttrigger:a0", GAMEPAD_ELEMENT_LEFT_TRIGGER, 1.0f, 0, 0, 1.0f},
        {"lefttrigger:+a0", GAMEPAD_ELEMENT_LEFT_TRIGGER, 0.4f, 0, 0, 0.4f},
        // A trigger on the negative half of a shared axis rests at 0.
        {"righttrigger:-a0", GAMEPAD_ELEMENT_RIGHT_TRIGGER, 0.0f, 0, 0, 0.0f},
        {"righttrigger:-a0", GAMEPAD_ELEMENT_RIGHT_TRIGGER, -1.0f, 0, 0, 1.0f},
        // An inverted trigger rests at the top of its axis.
        {"righttrigger:a0~", GAMEPAD_ELEMENT_RIGHT_TRIGGER, 1.0f, 0, 0, 0.0f},
        {"righttrigger:a0~", GAMEPAD_ELEMENT_RIGHT_TRIGGER, -1.0f, 0, 0, 1.0f},
        // A stick made of buttons: each half, and rest.
        {"+rightx:b1,-rightx:b0", GAMEPAD_ELEMENT_RIGHT_X, 0, 1, 0, -1.0f},
        {"+rightx:b0,-rightx:b1", GAMEPAD_ELEMENT_RIGHT_X, 0, 1, 0, 1.0f},
        {"+rightx:b1,-rightx:b2", GAMEPAD_ELEMENT_RIGHT_X, 0, 1, 0, 0.0f},
        {"-leftx:b0", GAMEPAD_ELEMENT_LEFT_X, 0, 0, 0, 0.0f},
        {"dpleft:h0.8", GAMEPAD_ELEMENT_DPAD_LEFT, 0, 0, 9, 1.0f},
        {"dpleft:h0.8", GAMEPAD_ELEMENT_DPAD_LEFT, 0, 0, 1, 0.0f},
        {"dpleft:h3.8", GAMEPAD_ELEMENT_DPAD_LEFT, 0, 0, 8, 0.0f},
        {"leftx:a7", GAMEPAD_ELEMENT_LEFT_X, 0.5f, 0, 0, 0.0f},
        {"a:b0", GAMEPAD_ELEMENT_A, 0, 1, 0, 1.0f},
    };
    for (const Case& c : cases) {
        const Mapping m = Parse((std::string("g,n,") + c.fields).c_str());
        const float axes[] = {c.axis0};
        // Buttons 1 and 2 exist but are at rest, so a field on them tests a released button and
        // not a missing one.
        const float buttons[] = {c.button0, 0.0f, 0.0f};
        const int32_t hats[] = {c.hat0};
        EXPECT_FLOAT_EQ(getMappedPadValueForMappingInput(*m, c.element, axes, 1, buttons, 3, hats, 1), c.expected)
            << c.fields << " axis " << c.axis0 << " button " << c.button0 << " hat " << c.hat0;
    }
}

TEST_F(GamepadMappings, TheStandardLayoutAppendsUnusedRawControls)
{
    // Uses raw buttons 0 to 9 and axes 0 and 1, with the axes crossed: leftx comes from a1 and
    // lefty from a0. Copying the raw order would therefore swap the stick values checked below.
    const Mapping m = Parse(
        "g,n,a:b0,b:b1,x:b2,y:b3,leftshoulder:b4,rightshoulder:b5,back:b6,start:b7,"
        "leftstick:b8,rightstick:b9,leftx:a1,lefty:a0");
    float buttons[12] = {};
    buttons[6] = 1.0f;
    buttons[11] = 1.0f;
    const float axes[3] = {0.25f, -0.5f, 0.75f};
    GamepadDevice device(128, 40);
    // A device that is not connected reports counts of 0, so this must come before the checks.
    device.SetConnected(true);
    MappedPadScratch scratch;
    DInput_UpdateMapped(&device, *m, RawPadValues{axes, 3, buttons, 12, nullptr, 0}, &scratch);
    // 17 standard buttons plus raw 10 and 11, which no field uses, make 19. The 4 stick axes plus
    // raw axis 2 make 5.
    EXPECT_EQ(device.ButtonCount(), 19);
    EXPECT_EQ(device.AxisCount(), 5);
    EXPECT_EQ(device.ButtonValue(16), 1.0f);  // back
    EXPECT_EQ(device.ButtonValue(17), 0.0f);  // raw 10
    EXPECT_EQ(device.ButtonValue(18), 1.0f);  // raw 11
    EXPECT_FLOAT_EQ(device.AxisValue(0), -0.5f);
    EXPECT_FLOAT_EQ(device.AxisValue(1), 0.25f);
    EXPECT_FLOAT_EQ(device.AxisValue(4), 0.75f);  // raw 2
    EXPECT_EQ(device.HatCount(), 0);
}

TEST_F(GamepadMappings, WritingBackReadsAsTheSameMapping)
{
    const char* line =
        "030000005e0400008e02000000000000,Xbox 360 Controller,a:b0,b:b1,dpdown:h0.4,"
        "lefttrigger:+a2,righttrigger:-a2,righty:a4~,platform:Windows,";
    // Fields come out in a fixed order and not in that of the input: the platform first, then the
    // elements, so dpdown moves behind the triggers.
    const std::string written = GamepadMapping_ToString(*Parse(line));
    EXPECT_EQ(written,
              "030000005e0400008e02000000000000,Xbox 360 Controller,platform:Windows,a:b0,b:b1,"
              "lefttrigger:+a2,righttrigger:-a2,dpdown:h0.4,righty:a4~,");
    // Text that was written once must come out unchanged the second time.
    EXPECT_EQ(GamepadMapping_ToString(*Parse(written.c_str())), written);
    EXPECT_EQ(GamepadMapping_ToString(*Parse("g,n,platform:android")), "g,n,platform:android,");
}

class GamepadDatabase : public test_support::StorageTest {
protected:
    void SetUp() override
    {
        StorageTest::SetUp();
        g_OutputConsole = &output;
    }
    void TearDown() override
    {
        g_OutputConsole = saved;
        StorageTest::TearDown();
    }
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // lookup reads it.
    void WriteBundleFile(const char* text) { std::ofstream(Base() + "/game/gamecontrollerdb.txt") << text; }

    test_support::CapturingConsole output;
    tagIConsole* saved = g_OutputConsole;
};

TEST_F(GamepadDatabase, TheFileComesAfterTheEmbeddedRowsAndWins)
{
    const uint8_t xbox[16] = {0x03, 0, 0, 0, 0x5e, 0x04, 0, 0, 0x8e, 0x02, 0, 0, 0x10, 0x01, 0, 0};
    // Holds a comment, a CRLF ending, an empty line and a bad row; the bad one is reported and
    // reading goes on to Second Row.
    WriteBundleFile(
        "# a comment\r\n030000005e0400008e02000010010000,From The File,a:b5,\n\nabc\n"
        "03000000aaaa0000bbbb000000000000,Second Row,a:b1\n");
    const GamepadMapping* found = Gamepad_FindMapping(xbox);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->name, "From The File");
    EXPECT_NE(output.text.find("Unable to parse mapping string - abc\n"), std::string::npos);
    // Newest first: the file's last row, its first, then the embedded rows.
    const GamepadMapping* newest = GamepadDatabase_Newest();
    ASSERT_NE(newest, nullptr);
    EXPECT_EQ(newest->name, "Second Row");
    ASSERT_NE(newest->next, nullptr);
    EXPECT_EQ(newest->next->name, "From The File");
    EXPECT_NE(newest->next->next, nullptr) << "the platform's own rows";
}

TEST_F(GamepadDatabase, LookupsIgnoreTheNameCheckAndThenTheVersion)
{
    const char* rows =
        "0300000034120000cdab000011010000,Exact,\n"
        "0300000034120000cdab000000000000,Any Version,\n"
        "ff000000526177000000000000000000,Raw,\n"
        "0300000099990000cdab000000000000,Elsewhere,platform:Windows\n";
    // The row for another platform counts among the four accepted ones, although the lookup below
    // does not return it.
    ASSERT_EQ(Gamepad_ParseMappingText(rows, static_cast<int32_t>(std::strlen(rows))), 4);
    struct Case {
        uint8_t guid[16];
        const char* name;  // null: none
    };
    // Bytes 2 and 3 are ignored: 6b a9 there still finds Exact. With 20 02 in bytes 12 and 13 no
    // row fits exactly, so the one with zeros there answers. The Windows row gives none, and
    // neither does ac in place of ab in byte 9.
    const Case cases[] = {
        {{0x03, 0, 0, 0, 0x34, 0x12, 0, 0, 0xcd, 0xab, 0, 0, 0x11, 0x01, 0, 0}, "Exact"},
        {{0x03, 0, 0x6b, 0xa9, 0x34, 0x12, 0, 0, 0xcd, 0xab, 0, 0, 0x11, 0x01, 0, 0}, "Exact"},
        {{0x03, 0, 0x6b, 0xa9, 0x34, 0x12, 0, 0, 0xcd, 0xab, 0, 0, 0x20, 0x02, 0, 0}, "Any Version"},
        {{0xff, 0, 0x1f, 0x04, 0x52, 0x61, 0x77, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "Raw"},
        {{0x03, 0, 0, 0, 0x99, 0x99, 0, 0, 0xcd, 0xab, 0, 0, 0, 0, 0, 0}, nullptr},
        {{0x03, 0, 0, 0, 0x34, 0x12, 0, 0, 0xcd, 0xac, 0, 0, 0x11, 0x01, 0, 0}, nullptr},
    };
    for (const Case& c : cases) {
        const GamepadMapping* found = Gamepad_FindMapping(c.guid);
        char text[33];
        Gamepad_GUIDText(c.guid, text);
        EXPECT_EQ(found != nullptr ? found->name : "<none>", c.name != nullptr ? c.name : "<none>") << text;
    }
}

TEST_F(GamepadDatabase, TheEnvironmentRowIsTheNewest)
{
    // Set before the database is first read in this test, and unset after that read; the row is
    // then already in the list.
    setenv("SDL_GAMECONTROLLERCONFIG", "0300000001000000020000000000000,From The Environment,a:b0", 1);
    const GamepadMapping* newest = GamepadDatabase_Newest();
    unsetenv("SDL_GAMECONTROLLERCONFIG");
    ASSERT_NE(newest, nullptr);
    EXPECT_EQ(newest->name, "From The Environment");
    EXPECT_TRUE(Gamepad_AddMappingString("g,Added,"));
    // An added row goes to the head of the list, ahead of the environment's.
    EXPECT_EQ(GamepadDatabase_Newest()->name, "Added");
    EXPECT_FALSE(Gamepad_AddMappingString("g only"));
    EXPECT_NE(output.text.find("Unable to parse mapping string - g only\n"), std::string::npos);
}

}  // namespace gamepad_mapping_test
