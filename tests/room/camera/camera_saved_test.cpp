// The camera table of saved games, written and read back.
#include "runner/core/value/value_stream.h"
#include "tests/room/camera/camera_test_support.h"

namespace {

using CameraSaved = CameraFixture;

// The byte comparison at the end also covers the fields that are not checked one by one, such as
// the first camera's target.
TEST_F(CameraSaved, TheTableReadsBackWithItsEmptySlotAndSavesToTheSameBytes)
{
    CCamera* first = g_CameraManager.CreateCamera();
    CCamera* gone = g_CameraManager.CreateCamera();
    CCamera* last = g_CameraManager.CreateCamera();
    first->SetViewX(12.5f);
    first->m_target = 4;
    last->m_borderY = 7.0f;
    last->BuildOrtho(100.0f, 50.0f);
    // Ids are taken now because the pointers do not outlive the destruction and the reset.
    const int32_t goneId = gone->GetId();
    const int32_t lastId = last->GetId();
    g_CameraManager.DestroyCamera(goneId);
    MemoryValueStream saved;
    g_CameraManager.SerializeState(&saved);

    g_CameraManager.Reset();
    // Reading uses up a copy, which leaves the saved bytes whole for the last comparison.
    MemoryValueStream reader = saved;
    g_CameraManager.DeserializeState(&reader);
    EXPECT_EQ(reader.BytesLeft(), 0u);
    EXPECT_EQ(g_CameraManager.GetCamera(goneId), nullptr);
    CCamera* read = g_CameraManager.GetCamera(lastId);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->m_borderY, 7.0f);
    MemoryValueStream again;
    g_CameraManager.SerializeState(&again);
    EXPECT_EQ(again.Bytes(), saved.Bytes());
}

// The table is written as its slot count, then one word 0 for each empty slot. Reset keeps the
// slots, so the loop has some to read.
TEST_F(CameraSaved, AnEmptySlotIsTheWord0)
{
    g_CameraManager.Reset();
    MemoryValueStream saved;
    g_CameraManager.SerializeState(&saved);
    MemoryValueStream reader = saved;
    const int32_t slots = reader.ReadS32();
    ASSERT_GT(slots, 0);
    for (int32_t slot = 0; slot < slots; ++slot) EXPECT_EQ(reader.ReadS32(), 0) << slot;
}

}  // namespace
