#include "runner/shell/runner_globals.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "runner/core/random.h"
#include "runner/instance/instance.h"

namespace {

// The random table a new process draws from: x0 = 0, then
// x(n+1) = (x(n) * 214013 + 2531011) >> 16 in 32 bits, one word each.
constexpr int64_t InitialRandomWord(int32_t index)
{
    uint32_t x = 0;
    for (int32_t i = 0; i <= index; ++i) x = (x * 214013u + 2531011u) >> 16;
    return x;
}

RandomSnapshot RandomState()
{
    RandomSnapshot state;
    Random_GetState(&state);
    return state;
}

template <int32_t Index>
int64_t RandomWord()
{
    return RandomState().words[Index];
}

int64_t RandomPosition() { return RandomState().index; }
int64_t RandomSeed() { return RandomState().seed; }
int64_t PendingActivationCount() { return g_ActivationChangeList.count; }
int64_t PendingObjectCount() { return g_RelinkList.count; }
int64_t PendingDepthCount() { return g_DepthChangeList.count; }

template <int32_t... Index>
constexpr std::array<RunnerGlobalValue, sizeof...(Index)> RandomWords(std::integer_sequence<int32_t, Index...>)
{
    return {RunnerGlobalValue{"random table word", InitialRandomWord(Index), &RandomWord<Index>}...};
}

constexpr auto kRandomWords = RandomWords(std::make_integer_sequence<int32_t, 16>());

constexpr std::array<RunnerGlobalValue, 5> kOthers = {{
    {"random table position", 0, &RandomPosition},
    {"random seed", 0, &RandomSeed},
    {"pending activation-change count", 0, &PendingActivationCount},
    {"pending object-change count", 0, &PendingObjectCount},
    {"pending depth-change count", 0, &PendingDepthCount},
}};

constexpr auto kTable = [] {
    std::array<RunnerGlobalValue, kRandomWords.size() + kOthers.size()> table{};
    size_t at = 0;
    for (const RunnerGlobalValue& value : kRandomWords) table[at++] = value;
    for (const RunnerGlobalValue& value : kOthers) table[at++] = value;
    return table;
}();

}  // namespace

void Runner_ResetGlobals()
{
    Random_ResetToInitial();
    g_ActivationChangeList.Clear();
    g_RelinkList.Clear();
    g_DepthChangeList.Clear();
}

std::span<const RunnerGlobalValue> Runner_GlobalTable() { return kTable; }
