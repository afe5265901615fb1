// CHashMap beside std::unordered_map on the same keys: insert, find, erase.
#include <benchmark/benchmark.h>

#include <random>
#include <unordered_map>
#include <vector>

#include "runner/core/hash_map.h"

namespace {

// Keys(4), for instance, gives some order of 100000 to 100003, each id once. The fixed seed gives
// both maps the same order at a given count, so their figures compare.
std::vector<int32_t> Keys(size_t count)
{
    // Struct member ids are dense from 100000; these are the common case.
    std::vector<int32_t> keys(count);
    for (size_t i = 0; i < count; ++i) keys[i] = static_cast<int32_t>(100000 + i);
    std::shuffle(keys.begin(), keys.end(), std::mt19937(7));
    return keys;
}

// Serves IdMap. For std::unordered_map, which has no Insert, overload resolution prefers the plain
// function below.
template <typename Map>
void InsertAll(Map& map, const std::vector<int32_t>& keys)
{
    for (int32_t key : keys) map.Insert(key, key);
}
void InsertAll(std::unordered_map<int32_t, int64_t>& map, const std::vector<int32_t>& keys)
{
    for (int32_t key : keys) map[key] = key;
}

template <typename Map>
void Insert(benchmark::State& state)
{
    const auto keys = Keys(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        // The map is built and destroyed inside the timed loop, so growth from empty and teardown
        // count towards the insert figure.
        Map map;
        InsertAll(map, keys);
        benchmark::DoNotOptimize(map);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

template <typename Map>
void Find(benchmark::State& state)
{
    const auto keys = Keys(static_cast<size_t>(state.range(0)));
    Map map;
    InsertAll(map, keys);
    for (auto _ : state) {
        int64_t sum = 0;
        // Every key looked up was inserted above, so each search is a hit and its result can be
        // dereferenced unchecked.
        for (int32_t key : keys) {
            // The choice must be made at compile time: the discarded branch calls a method that
            // the other map type lacks.
            if constexpr (std::is_same_v<Map, std::unordered_map<int32_t, int64_t>>)
                sum += map.find(key)->second;
            else
                sum += *map.Find(key);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

template <typename Map>
void EraseAndReinsert(benchmark::State& state)
{
    const auto keys = Keys(static_cast<size_t>(state.range(0)));
    Map map;
    InsertAll(map, keys);
    for (auto _ : state) {
        // Each key goes back in right after its removal, so the map is one short at most and every
        // iteration starts with the full key set.
        for (int32_t key : keys) {
            if constexpr (std::is_same_v<Map, std::unordered_map<int32_t, int64_t>>) {
                map.erase(key);
                map[key] = key;
            } else {
                map.Delete(key);
                map.Insert(key, key);
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

using StdMap = std::unordered_map<int32_t, int64_t>;

}  // namespace

BENCHMARK(Insert<IdMap>)->Arg(16)->Arg(400)->Arg(100000);
BENCHMARK(Insert<StdMap>)->Arg(16)->Arg(400)->Arg(100000);
BENCHMARK(Find<IdMap>)->Arg(16)->Arg(400)->Arg(100000);
BENCHMARK(Find<StdMap>)->Arg(16)->Arg(400)->Arg(100000);
BENCHMARK(EraseAndReinsert<IdMap>)->Arg(16)->Arg(400)->Arg(100000);
BENCHMARK(EraseAndReinsert<StdMap>)->Arg(16)->Arg(400)->Arg(100000);
BENCHMARK_MAIN();
