// Small-size allocation mixes through the memory manager beside the C heap.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "runner/core/memory/memory_manager.h"

namespace {

// Sizes of the kind strings, value arrays and small records ask for.
constexpr uint64_t kSizes[] = {8, 16, 24, 32, 48, 64, 100, 160, 256, 400};
constexpr int kSizeCount = sizeof kSizes / sizeof kSizes[0];
constexpr int kBatch = 64;

struct Manager {
    static void* Alloc(uint64_t size) { return MM_Alloc(size); }
    static void Free(void* block) { MM_Free(block); }
};

struct CHeap {
    static void* Alloc(uint64_t size) { return std::malloc(size); }
    static void Free(void* block) { std::free(block); }
};

// A batch of mixed sizes, freed in an order other than the one it was made in.
template <typename Heap>
void SmallMix(benchmark::State& state)
{
    MemoryManager::Init();
    void* blocks[kBatch];
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            blocks[i] = Heap::Alloc(kSizes[(i * 7 + state.thread_index()) % kSizeCount]);
            benchmark::DoNotOptimize(blocks[i]);
        }
        for (int i = 0; i < kBatch; i += 2) Heap::Free(blocks[i]);
        for (int i = 1; i < kBatch; i += 2) Heap::Free(blocks[i]);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

BENCHMARK_TEMPLATE(SmallMix, Manager);
BENCHMARK_TEMPLATE(SmallMix, CHeap);
BENCHMARK_TEMPLATE(SmallMix, Manager)->Threads(4)->UseRealTime();
BENCHMARK_TEMPLATE(SmallMix, CHeap)->Threads(4)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
