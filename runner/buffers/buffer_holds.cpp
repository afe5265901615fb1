// Holds on a buffer's bytes: readers that keep a pointer into a buffer past
// the call that gave it (the mixer plays buffer sounds in place) hold the
// block, and a resize or the buffer's end then leaves the block alone; the
// last release frees it.
#include <mutex>
#include <vector>

#include "runner/buffers/buffer.h"
#include "runner/buffers/buffer_internal.h"
#include "runner/buffers/buffer_table.h"
#include "runner/core/memory/memory_manager.h"

namespace {

struct Hold {
    const uint8_t* data = nullptr;
    uint8_t* block = nullptr;
    int32_t count = 0;
    // The buffer let the block go while it was held: the last release frees it.
    bool orphaned = false;
};

std::mutex& HoldLock()
{
    static std::mutex* lock = new std::mutex;
    return *lock;
}

std::vector<Hold>& Holds()
{
    static auto* holds = new std::vector<Hold>;
    return *holds;
}

}  // namespace

const uint8_t* Buffer_HoldData(int32_t index)
{
    const IBuffer* buffer = Buffer_Get(index);
    if (buffer == nullptr || buffer->Data() == nullptr) return nullptr;
    const std::lock_guard hold(HoldLock());
    for (Hold& entry : Holds()) {
        if (entry.data == buffer->Data() && !entry.orphaned) {
            ++entry.count;
            return entry.data;
        }
    }
    // Memory a buffer was only lent stays its owner's: held, never freed here.
    Holds().push_back({buffer->Data(), buffer->OwnsBlock() ? buffer->Block() : nullptr, 1, false});
    return buffer->Data();
}

void Buffer_ReleaseData(const uint8_t* data)
{
    if (data == nullptr) return;
    uint8_t* freed = nullptr;
    {
        const std::lock_guard hold(HoldLock());
        std::vector<Hold>& holds = Holds();
        for (size_t i = 0; i < holds.size(); ++i) {
            if (holds[i].data != data) continue;
            if (--holds[i].count > 0) return;
            if (holds[i].orphaned) freed = holds[i].block;
            holds.erase(holds.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    if (freed != nullptr) MemoryManager::Free(freed);
}

int32_t Buffer_HeldBlocks()
{
    const std::lock_guard hold(HoldLock());
    return static_cast<int32_t>(Holds().size());
}

void Buffer_FreeBlock(uint8_t* block)
{
    if (block == nullptr) return;
    {
        const std::lock_guard hold(HoldLock());
        for (Hold& entry : Holds()) {
            if (entry.block == block && !entry.orphaned) {
                entry.orphaned = true;
                return;
            }
        }
    }
    MemoryManager::Free(block);
}
