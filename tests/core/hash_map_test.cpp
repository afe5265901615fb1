/*
 * Checks the hash map's growth, replacement, deletion and lookup with integer, text and pointer
 * keys, and the hash and rounding helpers. Small cases with known capacities come first, including
 * keys made to collide. Random scripts then drive three map types in step with a std::map, whose
 * answers are taken as correct. The tests share no maps; only the release counters are global,
 * because the callback that writes them captures nothing.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "runner/core/hash_map.h"
#include "runner/core/value/value.h"

namespace hash_map_test {

// Keys whose hashes all share one ideal index in a map of capacity 8 or 16.
struct CollidingTraits {
    static constexpr bool kLookupByHashAlone = false;
    // Keys 0, 1 and 2 hash to 1, 17 and 33, which all leave 1 modulo 8 or 16. At capacity 32 they
    // would split between 1 and 17.
    static uint32_t Hash(int32_t key) { return static_cast<uint32_t>(key) * 16u + 1u; }
    static bool Equal(int32_t a, int32_t b) { return a == b; }
};
using CollidingMap = CHashMap<int32_t, int32_t, CollidingTraits>;

TEST(HashMap, GrowsOnlyAfterTheCountPassesTheThreshold)
{
    IdMap map;
    ASSERT_EQ(map.Capacity(), 8);
    for (int32_t key = 1; key <= 5; ++key) map.Insert(key, key * 10);
    EXPECT_EQ(map.Capacity(), 8);  // threshold 4 is passed only when 5 are in before an insertion
    map.Insert(6, 60);
    EXPECT_EQ(map.Capacity(), 16);
    // Growth has to carry over the five older entries as well as the one that triggered it.
    for (int32_t key = 1; key <= 6; ++key) {
        ASSERT_NE(map.Find(key), nullptr) << key;
        EXPECT_EQ(*map.Find(key), key * 10);
    }
}

int g_releases = 0;
int64_t g_releasedValue = 0;

TEST(HashMap, ReplacingKeepsTheCountAndReleasesTheOldElement)
{
    IdMap map;
    // The counter is global and outlives the test, so it is zeroed in case the test runs more than
    // once in a process.
    g_releases = 0;
    map.SetReleaseCallback([](int32_t*, IdMap::Element* element) {
        ++g_releases;
        g_releasedValue = element->value;
    });
    map.Insert(42, 1);
    map.Insert(42, 2);
    EXPECT_EQ(map.Count(), 1);
    EXPECT_EQ(*map.Find(42), 2);
    // Replacing hands the old element to the callback, so the value seen is 1 and not the new 2.
    EXPECT_EQ(g_releases, 1);
    EXPECT_EQ(g_releasedValue, 1);

    EXPECT_TRUE(map.Delete(42));
    // Deleting releases the stored element too, which makes the second call; the key is then gone
    // and another Delete returns false.
    EXPECT_EQ(g_releases, 2);
    EXPECT_FALSE(map.Delete(42));
    EXPECT_EQ(map.Count(), 0);
}

TEST(HashMap, DeletingInsideAClusterShiftsTheRestBack)
{
    CollidingMap map(16);
    for (int32_t key = 0; key < 8; ++key) map.Insert(key, key);
    // If the map had grown, the keys would no longer all share one ideal index, and the deletion
    // below would not fall inside a single cluster.
    ASSERT_EQ(map.Capacity(), 16);
    EXPECT_TRUE(map.Delete(3));
    // Keys 4 to 7 are the ones at risk: a gap left in the cluster could end a search before it
    // reached them.
    for (int32_t key = 0; key < 8; ++key) EXPECT_EQ(map.Find(key) != nullptr, key != 3) << key;
    map.Insert(3, 33);
    EXPECT_EQ(*map.Find(3), 33);
    EXPECT_EQ(map.Count(), 8);
}

// Sequences of operations checked against std::map after every step.
struct Script {
    const char* name;
    int operations;
    int keyRange;
    // Chance in percent that a step inserts; the other steps delete. At 100 a script never
    // deletes.
    int insertPercent;
};

class HashMapAgainstOracle : public ::testing::TestWithParam<Script> {};

TEST_P(HashMapAgainstOracle, KeepsEveryKey)
{
    const Script script = GetParam();
    // The fixed seed gives every run the same sequence, so a failure can be repeated.
    std::mt19937 random(1234);
    std::map<int32_t, int64_t> oracle;
    IdMap ids;
    CollidingMap colliding;
    VariableMap variables;
    // One cell per possible key, allocated up front so that the addresses stay valid. The address
    // a lookup returns then tells which key it belongs to.
    std::vector<RValue> cells(static_cast<size_t>(script.keyRange));

    for (int step = 0; step < script.operations; ++step) {
        const int32_t key = static_cast<int32_t>(random() % static_cast<unsigned>(script.keyRange));
        if (static_cast<int>(random() % 100) < script.insertPercent) {
            oracle[key] = step;
            ids.Insert(key, step);
            colliding.Insert(key, step);
            variables.Insert(key, &cells[static_cast<size_t>(key)]);
        } else {
            // The drawn key is often absent, so Delete's result is checked for misses as well as
            // hits.
            const bool present = oracle.erase(key) == 1;
            EXPECT_EQ(ids.Delete(key), present);
            EXPECT_EQ(colliding.Delete(key), present);
            EXPECT_EQ(variables.Delete(key), present);
        }
        ASSERT_EQ(ids.Count(), static_cast<int32_t>(oracle.size()));
    }
    for (int32_t key = 0; key < script.keyRange; ++key) {
        const auto found = oracle.find(key);
        if (found == oracle.end()) {
            EXPECT_EQ(ids.Find(key), nullptr);
            EXPECT_EQ(colliding.Find(key), nullptr);
            EXPECT_EQ(variables.Find(key), nullptr);
        } else {
            ASSERT_NE(ids.Find(key), nullptr) << key;
            EXPECT_EQ(*ids.Find(key), found->second);
            EXPECT_EQ(*colliding.Find(key), found->second);
            EXPECT_EQ(*variables.Find(key), &cells[static_cast<size_t>(key)]);
        }
    }
    int visited = 0;
    // A deleted key that was still visited would make at() throw and fail the test. The count
    // afterwards catches entries that were skipped.
    ids.ForEach([&](int32_t key, int64_t value) {
        ++visited;
        EXPECT_EQ(oracle.at(key), value);
    });
    EXPECT_EQ(visited, static_cast<int>(oracle.size()));
}

// A key is present if its last step was an insertion, so Churn levels off near 35 of 64 keys,
// MostlyDelete near 90 of 300 and Balanced near 1000 of 2000. The names become part of the test
// names, so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(Scripts, HashMapAgainstOracle,
                         ::testing::Values(Script{"GrowOnly", 2000, 5000, 100}, Script{"Churn", 20000, 64, 55},
                                           Script{"MostlyDelete", 20000, 300, 30}, Script{"Balanced", 50000, 2000, 50}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HashMap, TextKeysCompareTheTextNotTheHash)
{
    StringHashMap names;
    std::vector<std::string> keys;
    // All texts exist before the first Insert, so the vector can't grow and move a string whose
    // pointer the map has already been given.
    for (int i = 0; i < 500; ++i) keys.push_back("variable_" + std::to_string(i));
    for (int i = 0; i < 500; ++i) names.Insert(keys[static_cast<size_t>(i)].c_str(), i);
    for (int i = 0; i < 500; i += 2) names.Delete(keys[static_cast<size_t>(i)].c_str());
    for (int i = 0; i < 500; ++i) {
        const std::string probe = "variable_" + std::to_string(i);  // a different pointer, same text
        const int32_t* found = names.Find(probe.c_str());
        if (i % 2 == 0) {
            EXPECT_EQ(found, nullptr);
        } else {
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(*found, i);
        }
    }
    EXPECT_EQ(names.Find("missing"), nullptr);
}

TEST(HashMap, PointerSetsKeepObjectsByAddress)
{
    std::vector<int> objects(100);
    ObjectPointerSet set;
    // All the ints are zero, so only their addresses tell them apart. Deleting every third one
    // removes 34 of 100.
    for (int& object : objects) set.Insert(&object, &object);
    for (size_t i = 0; i < objects.size(); i += 3) set.Delete(&objects[i]);
    for (size_t i = 0; i < objects.size(); ++i) EXPECT_EQ(set.Contains(&objects[i]), i % 3 != 0) << i;
}

TEST(Hashing, MurmurAndNextPow2)
{
    EXPECT_EQ(MurmurHash3_x86_32("", 0, 0), 0u);
    EXPECT_EQ(MurmurHash3_x86_32("", 0, 1), 0x514E28B7u);
    EXPECT_EQ(Hash_CString("hello"), 0x248BFA47u);
    // 43 is the length without the terminator: ten 4-byte blocks and a 3-byte tail, so both parts
    // of the hash are used.
    EXPECT_EQ(MurmurHash3_x86_32("The quick brown fox jumps over the lazy dog", 43, 0), 0x2E4FF723u);

    // Powers of two stay as they are and other values round up, as 65 does to 128. Zero stays
    // zero, and above 0x80000000 the next power doesn't fit in 32 bits, so the result is 0.
    const uint32_t cases[][2] = {{0, 0},          {1, 1}, {3, 4}, {64, 64}, {65, 128}, {0x80000000u, 0x80000000u},
                                 {0x80000001u, 0}};
    for (const auto& c : cases) EXPECT_EQ(Support_NextPow2(c[0]), c[1]) << c[0];
}

}  // namespace hash_map_test
