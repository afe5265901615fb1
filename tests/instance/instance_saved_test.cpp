// The instance record of saved games, written and read back.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "runner/core/error/error_settings.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/value.h"
#include "runner/core/value/value_stream.h"
#include "runner/core/variable_names.h"
#include "runner/gamedata/game_data.h"
#include "runner/instance/instance.h"
#include "runner/instance/instance_saved.h"
#include "runner/instance/object/object_def.h"
#include "runner/shell/game_data_load.h"
#include "tests/support/runner_fixture.h"
#include "tests/support/writer_game.h"
#include "tools/gamedata/game_description.h"

namespace {

// The first two values are both positions in game.objects and the object indexes that instances
// are made with. OBJECTS sizes the vector, so it has to stay last.
enum : int32_t { SHOWN, HIDDEN_SOLID, OBJECTS };

class InstanceSaved : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        ErrorSettings_SetHeadless(true);
        gamedata::GameDescription game;
        game.header.name = "saved";
        game.objects.resize(OBJECTS);
        gamedata::ObjectDescription shown;
        shown.name = "obj_shown";
        gamedata::ObjectDescription hiddenSolid;
        hiddenSolid.name = "obj_hidden_solid";
        hiddenSolid.visible = false;
        hiddenSolid.solid = true;
        game.objects[SHOWN] = shown;
        game.objects[HIDDEN_SOLID] = hiddenSolid;
        ASSERT_TRUE(test_support::LoadWriterGame(game));
    }
    // Instances are taken down before the game data, while the object definitions they belong to
    // are still loaded. PreFree comes before the free, for each one.
    void TearDown() override
    {
        for (CInstance* instance : m_made) {
            instance->PreFree();
            OVObjectBase_Free(instance, false);
        }
        GameData_Release();
    }
    // Every instance starts with id 0 at the origin and belongs to the fixture from here on, so a
    // test must not free one itself.
    CInstance* Make(int32_t object)
    {
        m_made.push_back(new CInstance(0, 0, 0, object, false));
        return m_made.back();
    }
    // A fresh instance as the saved-room reader makes it, filled from the bytes.
    CInstance* Loaded(const MemoryValueStream& saved)
    {
        // The object count is no valid object index, so the object index a test sees after loading
        // can only have come from the record.
        CInstance* instance = Make(g_ObjectCount);
        MemoryValueStream reader = Reread(saved);
        Instance_LoadState(instance, &reader, false);
        // Kept for the caller: 0 means the reader used up exactly what the writer produced, with
        // no field skipped at the end.
        m_lastLeft = reader.BytesLeft();
        return instance;
    }
    // The saved bytes, read from their start.
    static MemoryValueStream Reread(const MemoryValueStream& saved) { return saved; }
    // Copies four bytes in the machine's own order, which avoids any alignment demand on the
    // offset. There is no bounds check: offset + 4 must lie within the stream, so check the size
    // first.
    static int32_t WordAt(const MemoryValueStream& stream, size_t offset)
    {
        int32_t word = 0;
        std::memcpy(&word, stream.Bytes().data() + offset, 4);
        return word;
    }

    std::vector<CInstance*> m_made;
    size_t m_lastLeft = 0;
};

TEST_F(InstanceSaved, ARecordReadsBackIntoTheSameStateAndSavesToTheSameBytes)
{
    CInstance* original = Make(SHOWN);
    original->i_id = 100123;
    // The fractions used here, such as 10.5 and -2.25, are exact in binary floating point, which
    // lets the checks after loading compare for equality.
    original->i_x = 10.5f;
    original->i_vspeed = -2.25f;
    original->i_imagealpha = 0.5f;
    original->i_imageblend = 0x123456;
    original->i_bbox[0] = 1;
    original->i_bbox[1] = 2;
    original->i_bbox[2] = 3;
    original->i_bbox[3] = 4;
    original->timer[11] = 42;
    original->m_layerId = 7;
    original->m_Instflags |= INSTANCE_PERSISTENT;
    // With the dirty flag clear, the box of 1, 2, 3, 4 set by hand counts as current and is what
    // the record should carry.
    original->m_Instflags &= ~INSTANCE_BBOX_DIRTY;
    InstancePathRecord* path = original->Path();
    path->i_pathindex = 3;
    path->i_pathposition = 0.25f;
    path->i_timelinespeed = 2.0f;
    RValue_InitReal(OVObjectBase_GetOrCreateVar(original, Variable_InstanceIdByName(nullptr, "hp")), 12.5);
    RValue_InitString(OVObjectBase_GetOrCreateVar(original, Variable_InstanceIdByName(nullptr, "tag")), "boss");
    MemoryValueStream saved;
    Instance_SaveState(original, &saved);

    CInstance* copy = Loaded(saved);
    EXPECT_EQ(m_lastLeft, 0u);
    EXPECT_EQ(copy->i_id, 100123);
    EXPECT_EQ(copy->i_objectindex, SHOWN);
    EXPECT_EQ(copy->i_x, 10.5f);
    EXPECT_EQ(copy->i_vspeed, -2.25f);
    EXPECT_EQ(copy->i_imageblend, 0x123456u);
    EXPECT_EQ(copy->i_bbox[2], 3.0f);
    EXPECT_EQ(copy->timer[11], 42);
    EXPECT_EQ(copy->m_layerId, 7);
    EXPECT_NE(copy->m_Instflags & INSTANCE_PERSISTENT, 0u);
    ASSERT_NE(copy->pPath, nullptr);
    EXPECT_EQ(copy->pPath->i_pathindex, 3);
    EXPECT_EQ(copy->pPath->i_pathposition, 0.25f);
    EXPECT_EQ(copy->pPath->i_timelinespeed, 2.0f);
    EXPECT_EQ(RValue_ToReal(OVObjectBase_GetOrCreateVar(copy, Variable_InstanceIdByName(nullptr, "hp"))), 12.5);
    const RValue* tag = OVObjectBase_GetOrCreateVar(copy, Variable_InstanceIdByName(nullptr, "tag"));
    ASSERT_EQ(RValue_Kind(tag), VALUE_STRING);
    EXPECT_STREQ(tag->str->m_pText, "boss");
    // The copy is put in the same not-dirty state as the original, since a differing flag would
    // make the two records differ.
    copy->m_Instflags &= ~INSTANCE_BBOX_DIRTY;
    MemoryValueStream again;
    Instance_SaveState(copy, &again);
    // Comparing whole records also covers what has no check of its own above, such as the image
    // alpha of 0.5 and the other three box edges.
    EXPECT_EQ(again.Bytes(), saved.Bytes());
}

TEST_F(InstanceSaved, WithoutAPathOrVariablesTheRecordSaysSo)
{
    CInstance* plain = Make(SHOWN);
    plain->m_Instflags &= ~INSTANCE_BBOX_DIRTY;
    MemoryValueStream saved;
    Instance_SaveState(plain, &saved);
    // Items 1 to 43 take 172 bytes; then the path flag, the layer and the count.
    ASSERT_EQ(saved.Bytes().size(), 184u);
    // The three words after the first 172 bytes sit at 172 (path flag), 176 (layer) and 180
    // (variable count), which gives 172 + 12 = 184.
    EXPECT_EQ(WordAt(saved, 172), 0);
    EXPECT_EQ(WordAt(saved, 180), 0);
    EXPECT_EQ(Loaded(saved)->pPath, nullptr);
}

TEST_F(InstanceSaved, TheObjectsVisibleAndSolidSettingsWinOverTheSavedFlagsAndTheLayerFlagStays)
{
    CInstance* hidden = Make(SHOWN);
    hidden->m_Instflags &= ~INSTANCE_VISIBLE;
    hidden->m_Instflags |= INSTANCE_SOLID | INSTANCE_ON_LAYER;
    CInstance* shown = Make(HIDDEN_SOLID);
    shown->m_Instflags |= INSTANCE_VISIBLE;
    shown->m_Instflags &= ~INSTANCE_SOLID;
    for (CInstance* instance : {hidden, shown}) {
        MemoryValueStream saved;
        Instance_SaveState(instance, &saved);
        CInstance* copy = Make(g_ObjectCount);
        // The two passes cross over: the first record is saved with the layer flag and read by an
        // instance without it, the second the other way round. Loaded() would not do here, because
        // the flag must be set before the read.
        copy->m_Instflags |= instance == shown ? INSTANCE_ON_LAYER : 0u;
        MemoryValueStream reader = Reread(saved);
        Instance_LoadState(copy, &reader, false);
        const uint32_t settings = INSTANCE_VISIBLE | INSTANCE_SOLID;
        // The first record says invisible and solid, but its object is visible and not solid, so
        // only INSTANCE_VISIBLE may remain. The second is the mirror image.
        EXPECT_EQ(copy->m_Instflags & settings, instance == hidden ? INSTANCE_VISIBLE : INSTANCE_SOLID);
        // The layer flag is the reading instance's own.
        EXPECT_EQ((copy->m_Instflags & INSTANCE_ON_LAYER) != 0, instance == shown);
    }
}

}  // namespace
