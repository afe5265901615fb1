/*
 * Pairs process-wide values with what a new process gives them, and holds the two resets that
 * bring part of that state back between runs. Each table row carries a small reader that fetches
 * the live value when called, so the table itself is constant and built at compile time. The reset
 * for a new game runs the restart reset as its middle step. A row's scope tells at which starts
 * its initial value can be expected.
 */
#include "runner/shell/runner_globals.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <utility>

#include "runner/core/object/object_registry.h"
#include "runner/core/random.h"
#include "runner/gfx/texture/texture_load_manager.h"
#include "runner/input/rollback_input/rollback_input.h"
#include "runner/instance/instance.h"
#include "runner/room/camera/camera_manager.h"

namespace {

// The registry rows below derive from this too, the stack bottom as 128 - 1 = 127.
constexpr int32_t kFirstRegistrySlots = 128;

// The random table a new process draws from: x0 = 0, then
// x(n+1) = (x(n) * 214013 + 2531011) >> 16 in 32 bits, one word each.
constexpr int64_t InitialRandomWord(int32_t index)
{
    // The loop runs index + 1 times, so the starting 0 is not itself a word: index 0 gives 2531011
    // >> 16 = 38, and index 1 gives (38 * 214013 + 2531011) >> 16 = 162. The unsigned type lets
    // the product wrap at 32 bits, as the recurrence needs.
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

// A row's reader is a plain function pointer without arguments, so the index is built in as a
// template parameter, giving one function per word.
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
int64_t PendingActivationCapacity() { return g_ActivationChangeList.capacity; }
int64_t PendingObjectCapacity() { return g_RelinkList.capacity; }
int64_t PendingDepthCapacity() { return g_DepthChangeList.capacity; }
int64_t AxisInputBits() { return RollbackInput_Width(ROLLBACK_INPUT_PAD_AXIS_FIRST); }
int64_t TriggerInputBits() { return RollbackInput_Width(ROLLBACK_INPUT_PAD_SHOULDER_LB); }
int64_t WindowMouseInputBits() { return RollbackInput_Width(ROLLBACK_INPUT_MOUSE_WINDOW_X); }
int64_t CameraSlots() { return g_CameraManager.Capacity(); }
int64_t Cameras() { return g_CameraManager.Count(); }
// Without a manager the count reads as 0, which is also the row's initial value.
int64_t TexturePageRequests() { return g_pTextureLoadManager != nullptr ? g_pTextureLoadManager->PageRequestCount() : 0; }
int64_t TextureGroupRequests()
{
    return g_pTextureLoadManager != nullptr ? g_pTextureLoadManager->GroupRequestCount() : 0;
}
int64_t TextureImageRequests()
{
    return g_pTextureLoadManager != nullptr ? g_pTextureLoadManager->ImageRequestCount() : 0;
}
int64_t RegistrySlots() { return g_ObjectRegistry.capacity; }
int64_t RegistryObjects() { return g_ObjectRegistry.count; }
int64_t RegistryFreeSlots() { return g_ObjectRegistry.freeIndexCount; }
// An empty stack gives -1, which is no slot number, and the array is then not read.
int64_t RegistryFreeStackBottom()
{
    return g_ObjectRegistry.freeIndexCount > 0 ? g_ObjectRegistry.freeIndices[0] : -1;
}
// The top is the last entry in use: with 128 numbers stacked from 127 down to 0, entry 127 holds
// 0.
int64_t RegistryFreeStackTop()
{
    const ObjectRegistry& registry = g_ObjectRegistry;
    return registry.freeIndexCount > 0 ? registry.freeIndices[registry.freeIndexCount - 1] : -1;
}

// The expected word and its reader come from the same Index, so the two cannot drift apart.
template <int32_t... Index>
constexpr std::array<RunnerGlobalValue, sizeof...(Index)> RandomWords(std::integer_sequence<int32_t, Index...>)
{
    return {RunnerGlobalValue{"random table word", InitialRandomWord(Index), &RandomWord<Index>,
                              RUNNER_GLOBAL_EACH_GAME}...};
}

constexpr auto kRandomWords = RandomWords(std::make_integer_sequence<int32_t, 16>());

// The bit widths follow from their limits: 500 is below 2^9 = 512, 250 below 2^8 = 256 and 16,000
// below 2^14 = 16,384.
constexpr RunnerGlobalValue kOthers[] = {
    {"random table position", 0, &RandomPosition, RUNNER_GLOBAL_EACH_GAME},
    {"random seed", 0, &RandomSeed, RUNNER_GLOBAL_EACH_GAME},
    {"pending activation-change count", 0, &PendingActivationCount, RUNNER_GLOBAL_EVERY_START},
    {"pending object-change count", 0, &PendingObjectCount, RUNNER_GLOBAL_EVERY_START},
    {"pending depth-change count", 0, &PendingDepthCount, RUNNER_GLOBAL_EVERY_START},
    {"pending activation-change capacity", InstanceList::kInitialCapacity, &PendingActivationCapacity,
     RUNNER_GLOBAL_EVERY_START},
    {"pending object-change capacity", InstanceList::kInitialCapacity, &PendingObjectCapacity,
     RUNNER_GLOBAL_EVERY_START},
    {"pending depth-change capacity", InstanceList::kInitialCapacity, &PendingDepthCapacity,
     RUNNER_GLOBAL_EVERY_START},
    // The rollback input's widths of the limits 500, 250 and 16,000.
    {"rollback axis bits", 9, &AxisInputBits, RUNNER_GLOBAL_EVERY_START},
    {"rollback trigger bits", 8, &TriggerInputBits, RUNNER_GLOBAL_EVERY_START},
    {"rollback window-mouse bits", 14, &WindowMouseInputBits, RUNNER_GLOBAL_EVERY_START},
    {"camera slots", CCameraManager::kInitialSlots, &CameraSlots, RUNNER_GLOBAL_EACH_GAME},
    {"cameras", 0, &Cameras, RUNNER_GLOBAL_EACH_GAME},
    // Loads the ended game queued point at its pages: none reaches the next.
    {"texture page requests", 0, &TexturePageRequests, RUNNER_GLOBAL_EACH_GAME},
    {"texture group requests", 0, &TextureGroupRequests, RUNNER_GLOBAL_EACH_GAME},
    {"texture image requests", 0, &TextureImageRequests, RUNNER_GLOBAL_EACH_GAME},
    // The registry's first slots, their numbers stacked 127, 126, ..., 0.
    {"collector registry slots", kFirstRegistrySlots, &RegistrySlots, RUNNER_GLOBAL_PROCESS_START},
    {"collector registry objects", 0, &RegistryObjects, RUNNER_GLOBAL_PROCESS_START},
    {"collector free slots", kFirstRegistrySlots, &RegistryFreeSlots, RUNNER_GLOBAL_PROCESS_START},
    {"collector free-stack bottom", kFirstRegistrySlots - 1, &RegistryFreeStackBottom, RUNNER_GLOBAL_PROCESS_START},
    {"collector free-stack top", 0, &RegistryFreeStackTop, RUNNER_GLOBAL_PROCESS_START},
};

// Joins both arrays at compile time, the 16 random words first. The size is taken from the
// sources, so a new row needs no count changed here.
constexpr auto kTable = [] {
    std::array<RunnerGlobalValue, kRandomWords.size() + std::size(kOthers)> table{};
    size_t at = 0;
    for (const RunnerGlobalValue& value : kRandomWords) table[at++] = value;
    for (const RunnerGlobalValue& value : kOthers) table[at++] = value;
    return table;
}();

}  // namespace

// Runner_ResetGlobals calls this as well, so a list reset here is covered at both kinds of start.
void Runner_ResetForRestart()
{
    g_ActivationChangeList.ResetToInitial();
    g_RelinkList.ResetToInitial();
    g_DepthChangeList.ResetToInitial();
}

void Runner_ResetGlobals()
{
    Random_ResetToInitial();
    Runner_ResetForRestart();
    ObjectRegistry_Reserve(&g_ObjectRegistry, kFirstRegistrySlots);
}

// The span views an array with static storage, so it stays valid for the whole process.
std::span<const RunnerGlobalValue> Runner_GlobalTable() { return kTable; }
