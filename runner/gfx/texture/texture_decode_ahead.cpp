#include "runner/gfx/texture/texture_decode_ahead.h"

#include <atomic>

#include "runner/core/job_manager.h"
#include "runner/gfx/texture/texture_internal.h"
#include "runner/image/image_decode.h"

namespace {

// A slot's life: Queued -> Running -> Done on the worker, back to Empty on
// the main thread. The main thread may also take a Queued slot back to
// Empty before a worker starts it; the worker then finds nothing to do.
enum SlotState : uint32_t { kEmpty, kQueued, kRunning, kDone };

struct DecodeSlot {
    const uint8_t* data = nullptr;  // written by the main thread only
    uint32_t size = 0;
    uint8_t* pixels = nullptr;  // written by the worker before Done
    int32_t width = -1;
    int32_t height = -1;
    uint64_t bytes = 0;  // the decoded size its header gives, written by the main thread only
    std::atomic<uint32_t> state{kEmpty};
};

// The first frame of a game with a few small pages draws from all of them:
// they are decoded side by side, up to a budget of decoded pixels held at
// once, but always the first two pages whatever their size.
constexpr int32_t kSlotCount = 8;
constexpr int32_t kPagesAlwaysAhead = 2;
constexpr uint64_t kBytesAhead = uint64_t{16} << 20;
DecodeSlot s_slots[kSlotCount];

// True when a page of this many decoded bytes fits beside those held.
bool DecodeAhead_Fits(uint64_t bytes)
{
    int32_t held = 0;
    uint64_t heldBytes = 0;
    for (const DecodeSlot& slot : s_slots) {
        if (slot.state.load(std::memory_order_acquire) == kEmpty) continue;
        ++held;
        heldBytes += slot.bytes;
    }
    return held < kPagesAlwaysAhead || heldBytes + bytes <= kBytesAhead;
}

void DecodeAhead_Run(void* argument)
{
    auto* slot = static_cast<DecodeSlot*>(argument);
    uint32_t expected = kQueued;
    if (!slot->state.compare_exchange_strong(expected, kRunning, std::memory_order_acquire)) return;
    slot->width = -1;
    slot->height = -1;
    slot->pixels = Image_DecodePNG(slot->data, slot->size, &slot->width, &slot->height, false);
    slot->state.store(kDone, std::memory_order_release);
    slot->state.notify_all();
}

// Empties the slot: a queued decode is called off, one under way is waited
// for. The result, if any, is returned (null otherwise).
uint8_t* DecodeAhead_Settle(DecodeSlot* slot, int32_t* width, int32_t* height)
{
    uint32_t state = slot->state.load(std::memory_order_acquire);
    if (state == kQueued && slot->state.compare_exchange_strong(state, kEmpty, std::memory_order_acquire))
        return nullptr;
    while (state == kRunning) {
        slot->state.wait(kRunning, std::memory_order_acquire);
        state = slot->state.load(std::memory_order_acquire);
    }
    if (state != kDone) return nullptr;
    uint8_t* pixels = slot->pixels;
    *width = slot->width;
    *height = slot->height;
    slot->pixels = nullptr;
    slot->data = nullptr;
    slot->state.store(kEmpty, std::memory_order_release);
    return pixels;
}

void DecodeAhead_Drop(bool wait)
{
    for (DecodeSlot& slot : s_slots) {
        const uint32_t state = slot.state.load(std::memory_order_acquire);
        if (state == kEmpty || (state == kRunning && !wait)) continue;
        int32_t width = 0;
        int32_t height = 0;
        if (uint8_t* pixels = DecodeAhead_Settle(&slot, &width, &height)) Image_FreePNG(pixels);
        slot.data = nullptr;
    }
}

}  // namespace

void TextureDecodeAhead_Start(const uint8_t* data, uint32_t size)
{
    if (data == nullptr || g_pJobManager == nullptr || ImageData_Kind(data, size) != kImageKindPng) return;
    int32_t width = 0;
    int32_t height = 0;
    if (!Image_GetPNGSize(data, size, &width, &height) || width <= 0 || height <= 0) return;
    const uint64_t bytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4;
    if (!DecodeAhead_Fits(bytes)) return;
    for (DecodeSlot& slot : s_slots) {
        if (slot.state.load(std::memory_order_acquire) != kEmpty) continue;
        slot.data = data;
        slot.size = size;
        slot.bytes = bytes;
        slot.pixels = nullptr;
        slot.state.store(kQueued, std::memory_order_release);
        if (g_pJobManager->SubmitJob(DecodeAhead_Run, &slot, -1, nullptr, 0, false) < 0) {
            uint32_t expected = kQueued;
            slot.state.compare_exchange_strong(expected, kEmpty);
            slot.data = nullptr;
        }
        return;
    }
}

bool TextureDecodeAhead_Take(const uint8_t* data, uint32_t size, uint8_t** pixels, int32_t* width, int32_t* height)
{
    if (data == nullptr) return false;
    for (DecodeSlot& slot : s_slots) {
        if (slot.data != data || slot.size != size || slot.state.load(std::memory_order_acquire) == kEmpty) continue;
        int32_t decodedWidth = -1;
        int32_t decodedHeight = -1;
        uint8_t* decoded = DecodeAhead_Settle(&slot, &decodedWidth, &decodedHeight);
        if (decoded == nullptr) return false;
        if (decodedWidth <= 0 || decodedHeight <= 0) {
            Image_FreePNG(decoded);
            return false;
        }
        *pixels = decoded;
        *width = decodedWidth;
        *height = decodedHeight;
        return true;
    }
    return false;
}

void TextureDecodeAhead_DropAll() { DecodeAhead_Drop(true); }

void TextureDecodeAhead_DropUntaken() { DecodeAhead_Drop(false); }
