// A room's sequences advanced by a step (Sequence_UpdateRoom): 200 sequence
// elements placed with layer_sequence_create, each playing its own instance
// of one looping sequence of 120 frames at 60 frames a second (the head
// moves a frame a step) with 20 graphic tracks. Each graphic track shows the
// game's sprite over the whole sequence and has its own position, scale,
// rotation and colour tracks, keyed at frames 0, 40, 80 and 120, so every
// step evaluates 200 x 20 tracks with 4 parameters each between keys.
// Elements are spread over the room, a tenth of them turned and scaled, so
// their matrices are not all plain shifts. Reported: ms a step, and the
// bytes the runner allocated over the timed steps.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

#include "runner/core/error/error_settings.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/timing.h"
#include "runner/core/value/conversions.h"
#include "runner/room/layer.h"
#include "runner/room/room.h"
#include "runner/script/builtin_table.h"
#include "runner/script/calls.h"
#include "runner/script/compiled_value.h"
#include "runner/sequence/sequence.h"
#include "runner/sequence/sequence_manager.h"
#include "runner/sequence/sequence_playback.h"
#include "runner/shell/game_data_load.h"
#include "runner/shell/shell_reset.h"
#include "tests/sequence/sequence_build_support.h"
#include "tools/gamedata/game_description.h"

namespace {

using namespace sequence_build;

constexpr int32_t kElements = 200;
constexpr int32_t kTracks = 20;
constexpr float kLength = 120.0f;

// A built-in called as game code calls it; its result as a number.
double Call(const char* name, std::initializer_list<qwl::Value> arguments)
{
    int32_t id = -1;
    if (!Builtin_Find(name, &id)) return -1;
    std::vector<qwl::Value> values(arguments);
    std::vector<RValue*> pointers;
    for (qwl::Value& value : values) pointers.push_back(value.get());
    qwl::Value result;
    Builtin_Call(nullptr, nullptr, result.get(), static_cast<int32_t>(pointers.size()), id, pointers.data());
    return RValue_ToReal(result.get());
}

CSequenceColorTrack* ColourTrack(std::initializer_list<std::pair<float, uint32_t>> keys)
{
    auto* track = new CSequenceColorTrack();
    track->m_subType = 10;  // blend_multiply
    track->m_interpolation = 1;
    for (const auto& [at, colour] : keys)
        AddKey<CColorTrackKey>(track, at, 1.0f, 1, [colour](CColorTrackKey* key, int32_t) { key->m_colour = colour; });
    return track;
}

// The sequence of kTracks graphic tracks, each keyed differently.
CSequence* MakeBusySequence()
{
    CSequence* sequence = MakeSequence(kLength, SEQUENCE_LOOP, 60.0f);
    for (int32_t t = 0; t < kTracks; ++t) {
        const auto f = static_cast<float>(t);
        auto* graphic = new CSequenceGraphicTrack();
        AddKey<CGraphicTrackKey>(graphic, 0.0f, kLength, 1,
                                 [](CGraphicTrackKey* key, int32_t) { key->m_spriteIndex = 0; });
        SetSubTracks(graphic,
                     {RealTrack(14, {{0, {f, 0}}, {40, {f + 30, 10}}, {80, {f + 10, 40}}, {120, {f, 0}}}),
                      RealTrack(15, {{0, {1, 1}}, {40, {1.5f, 0.5f}}, {80, {0.5f, 2}}, {120, {1, 1}}}),
                      RealTrack(8, {{0, {0, 0}}, {40, {90 + f, 0}}, {80, {270, 0}}, {120, {360, 0}}}, 1),
                      ColourTrack({{0, 0xFFFFFFFFu}, {40, 0x80FF8040u}, {80, 0xFF4080FFu}, {120, 0xFFFFFFFFu}})});
        sequence->AddTrack(graphic);
    }
    return sequence;
}

struct Stage {
    std::unique_ptr<CRoom> room;
};

Stage* SetUpStage()
{
    static Stage* s_stage = nullptr;
    if (s_stage != nullptr) return s_stage;
    Runner_ResetForTests();
    ErrorSettings_SetHeadless(true);
    gamedata::GameDescription game;
    gamedata::SpriteDescription sprite;
    sprite.name = "spr_tile";
    sprite.width = sprite.height = 16;
    sprite.frames = {{"", std::vector<uint32_t>(16 * 16, 0xFFFFFFFFu)}};
    game.sprites = {sprite};
    const std::vector<uint8_t> bytes = gamedata::WriteGameData(game);
    auto* data = static_cast<uint8_t*>(MM_Alloc(bytes.size()));
    std::memcpy(data, bytes.data(), bytes.size());
    if (!static_cast<bool>(Game_LoadBlock(data, static_cast<uint32_t>(bytes.size())))) return nullptr;
    g_LayerIdCounter = 0;
    g_LayerMinimumId = 0;
    g_LayerElementIdCounter = 0;
    s_stage = new Stage();
    s_stage->room = std::make_unique<CRoom>();
    g_RunRoom = s_stage->room.get();
    Sequence_InstallLayerHooks();
    SetGameSpeed(60.0);

    const CSequence* sequence = MakeBusySequence();
    const double layer = Call("layer_create", {qwl::Value(0.0), qwl::Value("Stage")});
    for (int32_t e = 0; e < kElements; ++e) {
        const double x = 40.0 * (e % 32), y = 60.0 * (e / 32);
        const double element = Call("layer_sequence_create", {qwl::Value(layer), qwl::Value(x), qwl::Value(y),
                                                              qwl::Value(static_cast<double>(sequence->m_index))});
        if (element < 0) return nullptr;
        // Heads spread over the sequence, so the keys crossed differ.
        Call("layer_sequence_headpos", {qwl::Value(element), qwl::Value(static_cast<double>(e % 120))});
        if (e % 10 == 0) {
            Call("layer_sequence_angle", {qwl::Value(element), qwl::Value(30.0)});
            Call("layer_sequence_xscale", {qwl::Value(element), qwl::Value(2.0)});
        }
    }
    return s_stage;
}

void BM_UpdateRoom(benchmark::State& state)
{
    Stage* stage = SetUpStage();
    if (stage == nullptr || stage->room->m_SequenceElementIds.size() != static_cast<size_t>(kElements)) {
        state.SkipWithError("the sequence elements could not be made");
        return;
    }
    // Two loops of the sequence untimed: every key crossed, every list built.
    for (int32_t step = 0; step < 2 * static_cast<int32_t>(kLength); ++step) Sequence_UpdateRoom(stage->room.get());
    int64_t usedBefore = 0, free = 0, peak = 0;
    MemoryManager::GetTotals(&usedBefore, &free, &peak);
    for (auto _ : state) Sequence_UpdateRoom(stage->room.get());
    int64_t usedAfter = 0;
    MemoryManager::GetTotals(&usedAfter, &free, &peak);
    state.counters["elements"] = static_cast<double>(stage->room->m_SequenceElementIds.size());
    state.counters["tracks"] = kElements * kTracks;
    state.counters["bytes_allocated"] = static_cast<double>(usedAfter - usedBefore);
}
BENCHMARK(BM_UpdateRoom)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
