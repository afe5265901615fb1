// Compiled game code calls built-ins by index, so the registry's order is
// part of what a game sees. These tests pin the whole table: its size, a
// checksum of every row's name and declared argument count in index order,
// and a row of each group at its index. A change that moves a row fails here.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "runner/bindings/builtin_groups.h"
#include "runner/bindings/builtin_registry.h"
#include "runner/script/builtin_table.h"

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
    EXPECT_EQ(Builtin_Count(), 1788);
    EXPECT_EQ(TableChecksum(), 0xbb226bde3b5b6ef7ull);

    struct Pinned {
        int32_t index;
        const char* name;
        int32_t argumentCount;
    };
    const Pinned pinned[] = {
        {0, "camera_create", 0},
        {47, "view_set_surface_id", 2},
        {48, "move_random", 2},
        {102, "rectangle_in_triangle", 10},
        {302, "display_get_frequency", 0},
        {505, "draw_surface", 3},
        {705, "layer_sprite_xscale", 2},
        {778, "file_bin_open", 2},
        {830, "ini_section_delete", 1},
        {832, "http_get", 1},
        {934, "show_message", 1},
        {1059, "ds_grid_create", 2},
        {1096, "ds_grid_sort", 3},
        {1097, "audio_play_sound", -1},
        {1129, "audio_channel_num", 1},
        {1184, "buffer_create", 3},
        {1218, "buffer_copy_from_vertex_buffer", 5},
        {1320, "xboxseriesxs_get_high_frame_rate", -1},
        {1520, "switch_controller_support_set_explain_text", -1},
        {1733, "@@CopyStatic@@", 1},
        {1734, "win8_livetile_tile_notification", 4},
        {1787, "uwp_device_touchscreen_available", 0},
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
    for (auto group :
         {BuiltinGroup_Camera, BuiltinGroup_Game, BuiltinGroup_Math, BuiltinGroup_Graphic, BuiltinGroup_File,
          BuiltinGroup_Resource, BuiltinGroup_Interaction, BuiltinGroup_Misc, BuiltinGroup_DS, BuiltinGroup_Sound,
          BuiltinGroup_Buffers, BuiltinGroup_Shaders, BuiltinGroup_Orva, BuiltinGroup_WinStubs}) {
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
