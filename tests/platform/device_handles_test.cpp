// Device handles carry their slot's generation: a handle kept past its
// release is refused, also once a new resource has taken its slot.
#include "platform/graphics/handle_table.h"
#include "platform/graphics/render_device_null.h"
#include "tests/platform/render_device_test_support.h"

namespace {

// Checks one rule on three levels: a released handle stays refused even when its slot holds
// something new. A bare HandleTable shows the refusals and the limit on live items, the OpenGL
// device shows that a stale handle can't write, read, map or destroy its successor, and the null
// device shows the same through its own records. SlotOf drops the generation, so a test can first
// prove that two handles share a slot, without which a refusal would say little.
uint32_t SlotOf(uint32_t id) { return id & handle_bits::kIndexMask; }

TEST(HandleTable, AReleasedHandleIsRefusedOnceItsSlotIsTakenAgain)
{
    HandleTable<int> table;
    const uint32_t first = table.Add(10);
    // The second item stays live throughout, as a witness that refused calls do not touch a
    // neighbouring slot.
    const uint32_t other = table.Add(20);
    ASSERT_NE(first, 0u);
    ASSERT_TRUE(table.Remove(first));
    const uint32_t second = table.Add(30);
    EXPECT_EQ(SlotOf(second), SlotOf(first)) << "the freed slot is reused";
    EXPECT_NE(second, first);
    EXPECT_EQ(table.Get(first), nullptr);
    EXPECT_FALSE(table.Remove(first)) << "a stale release must not free the new item";
    ASSERT_NE(table.Get(second), nullptr);
    EXPECT_EQ(*table.Get(second), 30);
    EXPECT_EQ(*table.Get(other), 20);

    // The forms that name nothing.
    const uint32_t refused[] = {
        0,                                        // none
        handle_bits::kIndexMask + 1,              // a generation with no slot index
        SlotOf(other) + 5,                        // a slot never handed out
        other + (1u << handle_bits::kIndexBits),  // a live slot, a generation it never had
        0xFFFFFFFFu,
    };
    // Removal is tried as well as lookup, and the check after the loop shows that the live item
    // survived both.
    for (const uint32_t id : refused) {
        EXPECT_EQ(table.Get(id), nullptr) << std::hex << id;
        EXPECT_FALSE(table.Remove(id)) << std::hex << id;
    }
    EXPECT_EQ(*table.Get(other), 20);
}

TEST(HandleTable, AFullTableRefusesAnotherItemAndTakesOneAfterARelease)
{
    HandleTable<uint8_t> table;
    uint32_t last = 0;
    // Only the last handle is kept: it is non-zero if the final item still fitted, and releasing
    // it makes room for exactly one more.
    for (uint32_t i = 0; i < handle_bits::kMaxLive; ++i) last = table.Add(1);
    ASSERT_NE(last, 0u);
    EXPECT_EQ(table.Add(1), 0u);
    ASSERT_TRUE(table.Remove(last));
    EXPECT_NE(table.Add(1), 0u);
}

TEST_F(GLDeviceTest, AStaleHandleDoesNotReachTheResourceInItsSlot)
{
    TextureDesc desc;
    desc.width = 2;
    desc.height = 2;
    desc.renderTarget = true;
    const TextureHandle old = device->CreateTexture(desc, nullptr);
    ASSERT_TRUE(old);
    device->DestroyTexture(old);
    const TextureHandle fresh = device->CreateTexture(desc, nullptr);
    ASSERT_TRUE(fresh);
    ASSERT_EQ(SlotOf(fresh.id), SlotOf(old.id));

    const uint32_t green[4] = {kGreen, kGreen, kGreen, kGreen};
    const uint32_t red[4] = {kRed, kRed, kRed, kRed};
    // The order gives the proof: green goes in through the live handle first, so a stale write
    // that got through would leave the pixel red.
    device->UpdateTexture(fresh, 0, 0, 0, 2, 2, green, 0);
    device->UpdateTexture(old, 0, 0, 0, 2, 2, red, 0);
    device->DestroyTexture(old);
    uint32_t pixel = 0;
    EXPECT_EQ(device->ReadPixels(old, 0, 0, 1, 1, &pixel, 0), RENDER_ERROR_INVALID_CALL);
    ASSERT_EQ(device->ReadPixels(fresh, 0, 0, 1, 1, &pixel, 0), RENDER_OK) << "the stale destroy freed the new texture";
    EXPECT_EQ(pixel, kGreen);

    BufferDesc bufferDesc;
    bufferDesc.size = 16;
    bufferDesc.dynamic = true;
    const BufferHandle oldBuffer = device->CreateBuffer(bufferDesc, nullptr);
    device->DestroyBuffer(oldBuffer);
    const BufferHandle freshBuffer = device->CreateBuffer(bufferDesc, nullptr);
    ASSERT_EQ(SlotOf(freshBuffer.id), SlotOf(oldBuffer.id));
    EXPECT_EQ(device->MapBuffer(oldBuffer, MapMode::Discard), nullptr);
    device->DestroyBuffer(oldBuffer);
    // Mapping works only if the stale destroy just before left the new buffer alone.
    EXPECT_NE(device->MapBuffer(freshBuffer, MapMode::Discard), nullptr);
    device->UnmapBuffer(freshBuffer);
}

TEST(NullRenderDevice, AStaleHandleIsRefusedAsTheOpenGLFormRefusesIt)
{
    NullRenderDevice device;
    TextureDesc desc;
    desc.width = 4;
    desc.height = 4;
    const TextureHandle old = device.CreateTexture(desc, nullptr);
    device.DestroyTexture(old);
    const TextureHandle fresh = device.CreateTexture(desc, nullptr);
    ASSERT_EQ(SlotOf(fresh.id), SlotOf(old.id));
    EXPECT_FALSE(device.Holds(old.id));
    device.DestroyTexture(old);
    device.DestroyTexture(TextureHandle{});
    // The id is live, but as a texture, so destroying it as a buffer must have no effect.
    device.DestroyBuffer(BufferHandle{fresh.id});  // a handle of another kind
    EXPECT_TRUE(device.Holds(fresh.id));
    // The count is still 1 because neither the stale, the empty nor the mismatched destroy was
    // counted as a release.
    EXPECT_EQ(device.liveTextures, 1);

    // The built-in programs outlive a destroy.
    const ProgramHandle colour = device.GetBuiltinProgram(BuiltinProgram::Colour);
    device.DestroyProgram(colour);
    EXPECT_TRUE(device.Holds(colour.id));
}

}  // namespace
