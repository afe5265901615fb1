// ds_map set and find beside std::unordered_map, with string keys (the
// asynchronous event maps, the game's settings and flag names) and number
// keys. A map keeps the bucket count it was made with (256 by default), so
// past a few hundred keys its chains grow with the key count: the larger
// sizes show that cost.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "runner/collections/ds_map.h"
#include "runner/core/value/value.h"

namespace {

// The keys are distinct as long as count stays at or below 100003, a prime that does not divide
// 7919, so a map filled from them ends with exactly count entries. The numbers jump about instead
// of counting up: i = 1 gives setting_7919, i = 13 gives 102947 % 100003, so setting_2944.
std::vector<std::string> TextKeys(size_t count)
{
    std::vector<std::string> keys;
    for (size_t i = 0; i < count; ++i) keys.push_back("setting_" + std::to_string(i * 7919 % 100003));
    return keys;
}

// Distinct whole numbers 3 apart, 100000 to 100045 for 16 keys. The fixed seed repeats the same
// shuffled order on each run, so runs stay comparable.
std::vector<double> NumberKeys(size_t count)
{
    std::vector<double> keys;
    for (size_t i = 0; i < count; ++i) keys.push_back(static_cast<double>(i) * 3.0 + 100000.0);
    std::shuffle(keys.begin(), keys.end(), std::mt19937(7));
    return keys;
}

// The keys as the values game code passes.
class KeyValues {
public:
    explicit KeyValues(const std::vector<std::string>& keys)
    {
        for (const std::string& key : keys) {
            RValue value;
            RValue_InitString(&value, key.c_str());
            // The list takes over the string held by value; the local is not released here, the
            // destructor does that.
            m_values.push_back(value);
        }
    }
    explicit KeyValues(const std::vector<double>& keys)
    {
        for (double key : keys) {
            RValue value;
            RValue_InitReal(&value, key);
            m_values.push_back(value);
        }
    }
    ~KeyValues()
    {
        for (RValue& value : m_values) RValue_Release(&value);
    }
    // A copy would hold the same strings and release them a second time.
    KeyValues(const KeyValues&) = delete;
    KeyValues& operator=(const KeyValues&) = delete;

    const std::vector<RValue>& Values() const { return m_values; }

private:
    std::vector<RValue> m_values;
};

template <typename Key>
std::vector<Key> MakeKeys(size_t count)
{
    // The branch must be chosen at compile time, as the two return types don't convert to each
    // other. Every Key but std::string takes the number branch.
    if constexpr (std::is_same_v<Key, std::string>)
        return TextKeys(count);
    else
        return NumberKeys(count);
}

// Keys are built before the loop, but each pass makes, fills and destroys a map, so all three are
// in the measured time.
template <typename Key>
void DsMapSet(benchmark::State& state)
{
    const auto keys = MakeKeys<Key>(static_cast<size_t>(state.range(0)));
    const KeyValues values(keys);
    RValue item;
    RValue_InitReal(&item, 1.0);
    for (auto _ : state) {
        CDS_Map map;
        for (const RValue& key : values.Values()) map.Set(&key, &item, nullptr);
        benchmark::DoNotOptimize(map.Size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

template <typename Key>
void DsMapFind(benchmark::State& state)
{
    const auto keys = MakeKeys<Key>(static_cast<size_t>(state.range(0)));
    const KeyValues values(keys);
    RValue item;
    RValue_InitReal(&item, 1.0);
    // Declared after values, so the map is destroyed before the keys are released.
    CDS_Map map;
    for (const RValue& key : values.Values()) map.Set(&key, &item, nullptr);
    for (auto _ : state) {
        double sum = 0;
        // Every lookup hits, since the same keys filled the map, so the result is used without a
        // null check. Summing keeps the lookups from being optimized away.
        for (const RValue& key : values.Values()) sum += map.Find(&key)->value.real;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

template <typename Key>
void UnorderedMapSet(benchmark::State& state)
{
    const auto keys = MakeKeys<Key>(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        // Starts empty on each pass with nothing reserved, so rehashing while it grows is part of
        // the time.
        std::unordered_map<Key, double> map;
        for (const Key& key : keys) map[key] = 1.0;
        benchmark::DoNotOptimize(map.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

template <typename Key>
void UnorderedMapFind(benchmark::State& state)
{
    const auto keys = MakeKeys<Key>(static_cast<size_t>(state.range(0)));
    std::unordered_map<Key, double> map;
    for (const Key& key : keys) map[key] = 1.0;
    for (auto _ : state) {
        double sum = 0;
        for (const Key& key : keys) sum += map.find(key)->second;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// With 256 buckets, 4096 keys average 16 to a chain and 16384 average 64.
void Sizes(benchmark::internal::Benchmark* benchmark) { benchmark->Arg(16)->Arg(256)->Arg(4096)->Arg(16384); }

}  // namespace

// Each ds_map row is followed by its std::unordered_map counterpart, so the pairs print together.
BENCHMARK(DsMapSet<std::string>)->Apply(Sizes);
BENCHMARK(UnorderedMapSet<std::string>)->Apply(Sizes);
BENCHMARK(DsMapFind<std::string>)->Apply(Sizes);
BENCHMARK(UnorderedMapFind<std::string>)->Apply(Sizes);
BENCHMARK(DsMapSet<double>)->Apply(Sizes);
BENCHMARK(UnorderedMapSet<double>)->Apply(Sizes);
BENCHMARK(DsMapFind<double>)->Apply(Sizes);
BENCHMARK(UnorderedMapFind<double>)->Apply(Sizes);

BENCHMARK_MAIN();
