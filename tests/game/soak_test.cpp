// The whole game under random input from a fixed seed: mouse moves, presses
// and wheel turns anywhere on the window and keys with and without Control,
// dialogs answered by the scripted form. The run must reach its last frame
// with no script error, and the allocator's bytes in use must not grow
// between a point after the start and the end.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "game/names/routines.h"
#include "runner/core/error/error.h"
#include "runner/core/error/error_settings.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/memory/memory_poison.h"
#include "runner/dialog/dialog.h"
#include "runner/script/builtin_table.h"
#include "runner/script/calls.h"
#include "tests/game/game_run.h"
#include "tools/drive/random_input.h"

namespace soak_test {

// The game sizes its window to half the run's 1920 x 1080 display.
constexpr int32_t kWidth = 960;
constexpr int32_t kHeight = 540;
// With Control held, half the presses are the shortcuts: save (which asks
// for a name) twice as often as overclock.
constexpr int32_t kShortcuts[] = {'O', 'S', 'S'};

std::optional<RandomInput> s_input;
ScriptedDialogForm s_dialogs;
int32_t s_frame = 0;
uint64_t s_checkpointEvery = 0;
uint64_t s_frames = 0;
// The last frames take no new input, so what the last presses opened settles.
constexpr uint64_t kQuietFrames = 20;
// Figures at every checkpoint, then at the end.
std::vector<int64_t> s_large;
std::vector<int64_t> s_used;

void Collect()
{
    int32_t index = -1;
    RValue result{};
    if (Builtin_Find("gc_collect", &index)) Builtin_Call(nullptr, nullptr, &result, 0, index, nullptr);
}

// Two figures a checkpoint: the bytes the allocator holds in large blocks,
// and the C heap in use less the pools' free bytes (the pools' pages, and
// what the graphics driver holds besides).
void Measure()
{
    Collect();
    int64_t used = 0, free = 0, peak = 0;
    MemoryManager::GetTotals(&used, &free, &peak);
    s_large.push_back(static_cast<int64_t>(MemoryManager::LargeBlockBytes()));
    s_used.push_back(used);
}

void SoakedController(CInstance* self, CInstance* other)
{
    ++s_frame;
    if (s_frame % s_checkpointEvery == 0) Measure();
    if (static_cast<uint64_t>(s_frame) + kQuietFrames < s_frames) s_input->Feed();
    game::qwl_Object_con_Step_0(self, other);
}

void Setup(uint32_t seed, uint64_t frames, uint64_t checkpointEvery)
{
    s_frames = frames;
    s_input.emplace(seed, kWidth, kHeight, RandomInput::kCommonKeys, kShortcuts);
    s_checkpointEvery = checkpointEvery;
    // Ctrl+S asks for a name: a few names, then cancelled as headless would.
    for (const char* name : {"soak one", "soak_two", "../soak three", ""})
        s_dialogs.answers.push_back(DialogAnswer{true, name, ""});
    Dialog_SetForm(&s_dialogs);
    ErrorSettings_SetDialogEnabled(false);
    game_run::Replace("qwl_Object_con_Step_0", reinterpret_cast<void*>(SoakedController));
}

void Report(std::FILE* out)
{
    Measure();
    std::fprintf(out, "frames %d\n", s_frame);
    std::fprintf(out, "error %d\n", g_ErrorOccurred ? 1 : 0);
    std::fprintf(out, "dialogs %zu\n", s_dialogs.shown.size());
    for (const auto& [key, figures] : {std::pair{"large", &s_large}, std::pair{"used", &s_used}}) {
        std::string text;
        for (int64_t bytes : *figures) text += std::to_string(bytes) + " ";
        std::fprintf(out, "%s %s\n", key, text.c_str());
    }
}

std::vector<long long> Figures(const std::string& text)
{
    std::vector<long long> figures;
    std::istringstream words(text);
    for (long long bytes = 0; words >> bytes;) figures.push_back(bytes);
    return figures;
}

// The run is the same every time, and so are its figures. Past the first
// two checkpoints (the panes and caches the first clicks open) the large
// blocks stay within a few pages of where they were. The heap swings by
// about a frame of pixels as the graphics driver takes and gives back its
// buffers: there the second half's peak may not pass the first half's,
// nor the end, after the quiet frames, the run's peak, by more than that.
constexpr int64_t kLargeSlack = 64 * 1024;
constexpr int64_t kHeapSlack = 12 * 1024 * 1024;

void Soak(uint32_t seed, uint64_t frames)
{
    constexpr uint64_t kCheckpoints = 10;
    const uint64_t every = frames / kCheckpoints > 0 ? frames / kCheckpoints : 1;
    const game_run::Run run = game_run::RunGame(
        frames, [seed, frames, every] { Setup(seed, frames, every); }, Report);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("ERROR!!!"), std::string::npos) << run.output;
    EXPECT_EQ(run.Fact("error"), "0") << run.output;
    // The controller steps in every frame but the first.
    EXPECT_GE(std::atoll(run.Fact("frames").c_str()), static_cast<long long>(frames) - 2) << run.output;
    const std::string figures = "every " + std::to_string(every) + " frames, large blocks: " + run.Fact("large") +
                                "; heap: " + run.Fact("used");
    const std::vector<long long> large = Figures(run.Fact("large"));
    const std::vector<long long> used = Figures(run.Fact("used"));
    ASSERT_GE(used.size(), 4u) << figures;
    ASSERT_EQ(large.size(), used.size()) << figures;
    EXPECT_LE(*std::max_element(large.begin() + 2, large.end()) - large[2], kLargeSlack) << figures;
    const size_t half = 2 + (used.size() - 3) / 2;
    const long long firstHalf = *std::max_element(used.begin() + 2, used.begin() + half);
    const long long secondHalf = *std::max_element(used.begin() + half, used.end() - 1);
    EXPECT_LE(secondHalf - firstHalf, kHeapSlack) << figures;
    EXPECT_LE(used.back() - std::max(firstHalf, secondHalf), kHeapSlack) << figures;
    std::printf("seed %u, %llu frames, %s dialogs; %s\n", seed, static_cast<unsigned long long>(frames),
                run.Fact("dialogs").c_str(), figures.c_str());
}

// Every frame draws the desk into the game's 5464 x 3072 surface, which a
// software renderer takes a good part of a tenth of a second over: the
// normal run is short, and shorter still in the sanitizer builds.
TEST(GameSoak, RandomInputForAShortRun) { Soak(77u, memory_poison::Enabled() ? 120 : 300); }

// The long run, registered with -DCORVELLAN_SOAK=ON as the test
// game.soak_long (label soak); CORVELLAN_SOAK_FRAMES sets its length.
TEST(GameSoak, DISABLED_RandomInputForTenThousandFrames)
{
    const char* frames = std::getenv("CORVELLAN_SOAK_FRAMES");
    Soak(20261215u, frames != nullptr ? std::strtoull(frames, nullptr, 10) : 10000);
}

}  // namespace soak_test
