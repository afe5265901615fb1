// The room record of saved games, written and read back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runner/core/error/error.h"
#include "runner/core/gc/gc.h"
#include "runner/core/error/error_exception.h"
#include "runner/core/error/error_settings.h"
#include "runner/core/value/value_stream.h"
#include "runner/gamedata/game_data.h"
#include "runner/instance/instance.h"
#include "runner/room/room.h"
#include "runner/room/room_saved.h"
#include "runner/shell/game_data_load.h"
#include "tests/support/runner_fixture.h"
#include "tests/support/writer_game.h"
#include "tools/gamedata/game_description.h"

namespace {

// Holds two rooms outside the room table, one to write and one to read into, with a game loaded so
// that object index 0 exists for their instances. TearDown has to free the instances itself,
// because they are registered as collector roots.
class RoomSaved : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        ErrorSettings_SetHeadless(true);
        gamedata::GameDescription game;
        game.header.name = "rooms";
        gamedata::ObjectDescription object;
        object.name = "obj_thing";
        game.objects.push_back(object);
        ASSERT_TRUE(test_support::LoadWriterGame(game));
    }
    void TearDown() override
    {
        for (std::unique_ptr<CRoom>* room : {&m_saved, &m_read}) {
            for (RoomInstanceList* list : {&(*room)->m_Active, &(*room)->m_Deactive}) {
                // The instances are gathered first, since removing and freeing them while
                // following m_pNext would cut the walk short.
                std::vector<CInstance*> instances;
                for (CInstance* instance = list->first; instance != nullptr; instance = instance->m_pNext)
                    instances.push_back(instance);
                for (CInstance* instance : instances) {
                    list->Remove(instance);
                    // The root goes before the memory does, so the collector is not left with a
                    // pointer to a freed instance.
                    GC_RemoveRoot(instance);
                    instance->PreFree();
                    OVObjectBase_Free(instance, false);
                }
            }
            room->reset();
        }
        GameData_Release();
    }

    std::unique_ptr<CRoom> m_saved = std::make_unique<CRoom>();
    std::unique_ptr<CRoom> m_read = std::make_unique<CRoom>();
};

TEST_F(RoomSaved, ARoomReadsBackWithItsViewsTilesAndInstancesAndSavesToTheSameBytes)
{
    m_saved->m_width = 800;
    m_saved->m_colour = 0x123456;
    m_saved->m_enableViews = true;
    m_saved->m_Views[1].visible = true;
    // The fractions and the two signs show how views are stored: 10.75 comes back as 10 and -3.5
    // as -3, so they are cut toward zero, not rounded down to -4.
    m_saved->m_Views[1].viewX = 10.75f;
    m_saved->m_Views[1].viewY = -3.5f;
    m_saved->m_Backgrounds[2].alpha = 0.25f;
    for (int32_t id : {10000001, 10000005, 10000009}) {
        RoomTile tile;
        tile.id = id;
        tile.x = 16.0f;
        m_saved->m_Tiles.push_back(tile);
    }
    auto* instance = new CInstance(5.0f, 6.0f, 100007, 0, false);
    instance->m_Instflags &= ~INSTANCE_BBOX_DIRTY;
    GC_AddRoot(instance);
    // Placed on the deactivated list so that the test can tell whether the record keeps the two
    // lists apart.
    m_saved->m_Deactive.Append(instance);
    MemoryValueStream saved;
    ASSERT_TRUE(Room_SerializeState(m_saved.get(), &saved));

    // Reading goes through a copy, which leaves the original stream as it was for the byte
    // comparison at the end.
    MemoryValueStream reader = saved;
    Room_DeserializeState(m_read.get(), &reader, false);
    EXPECT_EQ(reader.BytesLeft(), 0u);
    // No caption travels as the one-byte text 0x04.
    EXPECT_EQ(m_read->m_caption, "\x04");
    EXPECT_EQ(m_read->m_width, 800);
    EXPECT_EQ(m_read->m_colour, 0x123456u);
    EXPECT_EQ(m_read->m_Views[1].viewX, 10.0f);
    EXPECT_EQ(m_read->m_Views[1].viewY, -3.0f);
    EXPECT_EQ(m_read->m_Backgrounds[2].alpha, 0.25f);
    ASSERT_EQ(m_read->m_Tiles.size(), 3u);
    EXPECT_EQ(m_read->m_Tiles[2].id, 10000009);
    EXPECT_EQ(m_read->m_Active.count, 0);
    ASSERT_EQ(m_read->m_Deactive.count, 1);
    EXPECT_EQ(m_read->m_Deactive.first->i_id, 100007);
    EXPECT_NE(m_read->m_Deactive.first->m_Instflags & INSTANCE_IN_DEACTIVATED_LIST, 0u);

    m_read->m_Views[1].viewX = 10.75f;  // the truncation is the only change
    m_read->m_Views[1].viewY = -3.5f;
    // Reading stored the placeholder text as a caption. This flag and the instance flags below are
    // put back too, so that the second save starts from the same state as the first.
    m_read->m_hasCaption = false;
    m_read->m_Deactive.first->m_Instflags = instance->m_Instflags;
    MemoryValueStream again;
    ASSERT_TRUE(Room_SerializeState(m_read.get(), &again));
    EXPECT_EQ(again.Bytes(), saved.Bytes());
}

TEST_F(RoomSaved, ARoomWithAPhysicsWorldIsRefused)
{
    m_saved->m_pPhysicsWorld = reinterpret_cast<CPhysicsWorld*>(&m_saved);  // only its presence is looked at
    MemoryValueStream saved;
    // Makes the error arrive as an exception the test can catch. It is a global, so it is switched
    // off again right after; if nothing is thrown, the message stays empty and the search below
    // fails.
    g_ErrorsThrow = true;
    std::string message;
    try {
        Room_SerializeState(m_saved.get(), &saved);
    } catch (OVQWLException& exception) {
        message = OVQWLException_GetMessage(exception);
        RValue_Release(&exception.value);
    }
    g_ErrorsThrow = false;
    // The pointer leads to no real physics world, so it must be cleared before the room is
    // destroyed.
    m_saved->m_pPhysicsWorld = nullptr;
    EXPECT_NE(message.find("ERROR: game_save unavailable for rooms using physics"), std::string::npos) << message;
    // The refusal must come before the first byte is written, leaving no partial record.
    EXPECT_TRUE(saved.Bytes().empty());
}

}  // namespace
