// Compiled game code calls built-ins by index, so the registry's order is
// part of what a game sees. These tests pin the whole table: its size, a
// checksum of every row's name and declared argument count in index order,
// and a row of each group at its index. A change that moves a row fails here.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "runner/bindings/builtin_groups.h"
#include "runner/bindings/builtin_registry.h"
#include "runner/core/error/error.h"
#include "runner/core/error/error_exception.h"
#include "runner/core/value/value.h"
#include "runner/script/builtin_table.h"
#include "runner/script/calls.h"
#include "runner/script/link_record.h"
#include "tests/support/runner_fixture.h"

namespace builtin_registry_test {

class BuiltinRegistry : public ::testing::Test {
protected:
    void SetUp() override
    {
        Builtin_FreeTable();
        BuiltinRegistry_RegisterStartRows();
        BuiltinRegistry_RegisterGroups();
    }
    void TearDown() override { Builtin_FreeTable(); }
};

// Every group table, in the order the registry registers them.
using GroupRows = std::span<const BuiltinRow> (*)();
constexpr GroupRows kGroupsInOrder[] = {
    BuiltinGroup_Camera,      BuiltinGroup_Game,     BuiltinGroup_Math,        BuiltinGroup_Graphic,
    BuiltinGroup_File,        BuiltinGroup_Resource, BuiltinGroup_Interaction, BuiltinGroup_Particle,
    BuiltinGroup_Misc,        BuiltinGroup_Time,     BuiltinGroup_DS,          BuiltinGroup_Sound,
    BuiltinGroup_Physics,     BuiltinGroup_Gamepad,  BuiltinGroup_Buffers,     BuiltinGroup_Networking,
    BuiltinGroup_Shaders,     BuiltinGroup_Orva,     BuiltinGroup_WinStubs,    BuiltinGroup_Wallpaper,
    BuiltinGroup_Multiplayer,
};

// FNV-1a over "name\targc\n" of every row, in index order.
uint64_t TableChecksum()
{
    uint64_t hash = 0xcbf29ce484222325ull;
    for (int32_t i = 0; i < Builtin_Count(); ++i) {
        const BuiltinFunction* row = Builtin_Row(i);
        const std::string line = std::string(row->name) + "\t" + std::to_string(row->argumentCount) + "\n";
        for (const char c : line) {
            hash ^= static_cast<uint8_t>(c);
            hash *= 0x100000001b3ull;
        }
    }
    return hash;
}

TEST_F(BuiltinRegistry, TheTableKeepsItsIndexes)
{
    EXPECT_EQ(Builtin_Count(), 2579);
    EXPECT_EQ(TableChecksum(), 0x812ac071fbff39f3ull);

    struct Pinned {
        int32_t index;
        const char* name;
        int32_t argumentCount;
    };
    const Pinned pinned[] = {
        {0, "camera_create", 0},
        {47, "view_set_surface_id", 2},
        {48, "move_random", 2},
        {100, "instance_find", 2},
        {131, "game_end", -1},
        {145, "rectangle_in_triangle", 10},
        {327, "display_get_frequency", 0},
        {530, "draw_surface", 3},
        {808, "layer_sprite_xscale", 2},
        {908, "file_bin_open", 2},
        {959, "ini_section_delete", 1},
        {961, "http_get", 1},
        {975, "load_csv", 1},
        {1183, "show_message", 1},
        {1558, "ds_grid_create", 2},
        {1597, "ds_grid_sort", 3},
        {1599, "audio_play_sound", -1},
        {1631, "audio_channel_num", 1},
        {1841, "buffer_create", 3},
        {1880, "buffer_copy_from_vertex_buffer", 5},
        {2089, "xboxseriesxs_get_high_frame_rate", -1},
        {2289, "switch_controller_support_set_explain_text", -1},
        {2502, "@@CopyStatic@@", 1},
        {2503, "win8_livetile_tile_notification", 4},
        {2556, "uwp_device_touchscreen_available", 0},
    };
    for (const Pinned& row : pinned) {
        ASSERT_NE(Builtin_Row(row.index), nullptr) << row.index;
        EXPECT_STREQ(Builtin_Row(row.index)->name, row.name) << row.index;
        EXPECT_EQ(Builtin_Row(row.index)->argumentCount, row.argumentCount) << row.name;
    }
}

// Every row with a handler is in the table, at the place its group's table
// gives it; the open rows take no place and are reported as not built.
TEST_F(BuiltinRegistry, EachGroupTableLandsInOrder)
{
    int32_t index = 0;
    for (auto group : kGroupsInOrder) {
        for (const BuiltinRow& row : group()) {
            if (row.routine == nullptr) {
                int32_t id = -1;
                EXPECT_FALSE(Builtin_Find(row.name, &id)) << row.name;
                EXPECT_TRUE(Builtin_IsOpen(row.name)) << row.name;
                continue;
            }
            const BuiltinFunction* entry = Builtin_Row(index++);
            ASSERT_NE(entry, nullptr) << row.name;
            EXPECT_STREQ(entry->name, row.name);
            EXPECT_EQ(entry->routine, row.routine) << row.name;
        }
    }
    EXPECT_EQ(index, Builtin_Count());
}

// A name listed in two tables would shadow one of them (the lookup reaches
// the first) or leave an open row that can never be reported: each name is
// listed once. The platform list's own double row is the one exception.
TEST_F(BuiltinRegistry, EachNameIsListedOnce)
{
    std::map<std::string, int32_t> listed;
    for (auto group : kGroupsInOrder)
        for (const BuiltinRow& row : group()) ++listed[row.name];
    for (const auto& [name, times] : listed) EXPECT_EQ(times, name == "psn_account_id_for_pad" ? 2 : 1) << name;
}

// Game code reaches an open row through a link row that found no built-in;
// the call says the function is not built yet, never that it is unknown.
// Every group's open rows are checked, and one of the test's own (every
// group's rows are built now).
class OpenBuiltins : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        Builtin_FreeTable();
        BuiltinRegistry_RegisterStartRows();
        BuiltinRegistry_RegisterGroups();
    }
    void TearDown() override
    {
        g_ErrorsThrow = false;
        Builtin_FreeTable();
    }
};

TEST_F(OpenBuiltins, EveryGroupsOpenRowsAnswerThatTheyAreNotBuiltYet)
{
    const BuiltinRow own[] = {{"unbuilt_example_get"}};
    Builtin_RegisterRows(own);
    std::vector<const char*> open{own[0].name};
    for (auto group : kGroupsInOrder)
        for (const BuiltinRow& row : group())
            if (row.routine == nullptr) open.push_back(row.name);
    for (const char* name : open) {
        OVCVarRow row{name, -1};
        EXPECT_FALSE(Builtin_Find(name, &row.id)) << name;
        RValue argument;
        RValue_InitReal(&argument, 1.0);
        RValue* arguments[] = {&argument};
        RValue result;
        RValue_InitReal(&result, 7.0);
        g_ErrorsThrow = true;
        std::string message;
        try {
            Builtin_CallRow(nullptr, nullptr, &result, 1, &row, arguments);
        } catch (OVQWLException& exception) {
            message = OVQWLException_GetMessage(exception);
            RValue_Release(&exception.value);
        }
        g_ErrorsThrow = false;
        EXPECT_EQ(message, std::string(name) + " is not built yet");
        EXPECT_EQ(RValue_Kind(&result), VALUE_UNDEFINED) << name;
    }
}

// A row's count is not checked by the table: a call that leaves out what a
// row declares reaches its handler, which reads the missing arguments as
// undefined through its getters; no handler refuses the call itself.
using ShortCalls = OpenBuiltins;

TEST_F(ShortCalls, AnArgumentLeftOutReadsAsUndefined)
{
    struct Case {
        const char* name;
        std::vector<double> given;
        const char* error;
    };
    const Case cases[] = {
        {"game_set_speed", {30}, "game_set_speed argument 2 incorrect type (undefined) expecting a Number (OVGI32)"},
        {"json_decode", {}, "json_decode argument 1 incorrect type (undefined) expecting a Number (OVGR)"},
        {"layer_set_target_room", {},
         "layer_set_target_room argument 1 incorrect type (undefined) expecting a Number (OVGI32)"},
        {"qwl_release_mode", {}, "qwl_release_mode argument 1 incorrect type (undefined) expecting a Number (OVGR)"},
        {"surface_create", {8}, "surface_create argument 2 incorrect type (undefined) expecting a Number (OVGI32)"},
        {"array_pop", {}, "array_pop :: argument 0 is not an array"},
        {"script_exists", {}, ""},
    };
    for (const Case& c : cases) {
        int32_t index = -1;
        ASSERT_TRUE(Builtin_Find(c.name, &index)) << c.name;
        std::vector<RValue> values(c.given.size());
        std::vector<RValue*> pointers;
        for (size_t i = 0; i < c.given.size(); ++i) {
            RValue_InitReal(&values[i], c.given[i]);
            pointers.push_back(&values[i]);
        }
        RValue result;
        RValue_InitUndefined(&result);
        g_ErrorsThrow = true;
        std::string message;
        try {
            Builtin_Call(nullptr, nullptr, &result, static_cast<int32_t>(pointers.size()), index, pointers.data());
        } catch (OVQWLException& exception) {
            message = OVQWLException_GetMessage(exception);
            RValue_Release(&exception.value);
        }
        g_ErrorsThrow = false;
        EXPECT_EQ(message, c.error) << c.name;
        if (c.error[0] == '\0') {
            EXPECT_EQ(RValue_Kind(&result), VALUE_REAL) << c.name << ": answered, not refused";
        }
        RValue_Release(&result);
    }
}

// Writes the table, a row a line ("index<TAB>name<TAB>argc"), to the file
// CORVELLAN_REGISTRY_DUMP names; tools/repin_registry.py reads it to bring
// the pins above up to date after rows were built on purpose.
TEST_F(BuiltinRegistry, DumpForRepinning)
{
    const char* path = std::getenv("CORVELLAN_REGISTRY_DUMP");
    if (path == nullptr) {
        GTEST_SKIP() << "set CORVELLAN_REGISTRY_DUMP to write the table";
    }
    std::ofstream out(path);
    for (int32_t i = 0; i < Builtin_Count(); ++i) {
        const BuiltinFunction* row = Builtin_Row(i);
        out << i << '\t' << row->name << '\t' << row->argumentCount << '\n';
    }
    ASSERT_TRUE(out.good()) << path;
}

}  // namespace builtin_registry_test
