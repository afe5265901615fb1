#include "tools/drive/soak.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "runner/core/error/error.h"
#include "runner/room/room_commands.h"
#include "runner/room/room_table.h"
#include "runner/shell/tick.h"
#include "runner/window_base/window_record.h"
#include "tools/drive/random_input.h"
#include "tools/drive/soak_totals.h"

namespace {

// The bounds past the warm-up. The heap may move by about a frame of the
// 1280 x 720 window (the graphics driver takes and gives back its buffers),
// the pools by the few hundred kilobytes a frame's passing blocks swing
// them, and the large blocks by a few pages; the counts are taken at the
// same point of every walk, so they come back to what they were, give or
// take the few objects a frame's random input leaves for the next
// collection.
constexpr int64_t kHeapSlack = 4 * 1024 * 1024;
constexpr int64_t kLargeSlack = 64 * 1024;
constexpr int64_t kPoolSlack = 512 * 1024;
constexpr int32_t kObjectSlack = 64;

SoakSettings s_settings;
std::unique_ptr<RandomInput> s_input;
std::vector<int32_t> s_roomIndexes;
uint64_t s_lastFrame = 0;
bool s_started = false;
bool s_failed = false;
struct Checkpoint {
    uint64_t frame;
    SoakTotals totals;
};
std::vector<Checkpoint> s_checkpoints;

bool FindRooms()
{
    for (const std::string& name : s_settings.rooms) {
        const int32_t index = Room_Find(name.c_str());
        if (index < 0) {
            std::fprintf(stderr, "soak: the game has no room \"%s\"\n", name.c_str());
            return false;
        }
        s_roomIndexes.push_back(index);
    }
    return true;
}

// The highest of each figure over the checkpoints from `begin` to before `end`.
SoakTotals Peaks(size_t begin, size_t end)
{
    SoakTotals most = s_checkpoints[begin].totals;
    for (size_t i = begin + 1; i < end; ++i) {
        const SoakTotals& totals = s_checkpoints[i].totals;
        most.heap = std::max(most.heap, totals.heap);
        most.pools = std::max(most.pools, totals.pools);
        most.large = std::max(most.large, totals.large);
        most.instances = std::max(most.instances, totals.instances);
        most.ds = std::max(most.ds, totals.ds);
        most.surfaces = std::max(most.surfaces, totals.surfaces);
        most.buffers = std::max(most.buffers, totals.buffers);
        most.objects = std::max(most.objects, totals.objects);
    }
    return most;
}

}  // namespace

bool Soak_ParseRooms(const char* text, std::vector<std::string>* rooms)
{
    rooms->clear();
    for (const char* start = text;;) {
        const char* comma = std::strchr(start, ',');
        const size_t length = comma != nullptr ? static_cast<size_t>(comma - start) : std::strlen(start);
        if (length == 0) {
            std::fprintf(stderr, "drive: --soak-rooms takes room names between commas, not \"%s\"\n", text);
            return false;
        }
        rooms->emplace_back(start, length);
        if (comma == nullptr) return true;
        start = comma + 1;
    }
}

void Soak_Start(const SoakSettings& settings)
{
    s_settings = settings;
    s_started = true;
    s_checkpoints.reserve(64);
}

void Soak_Frame()
{
    if (!s_started || s_failed || g_TickCount == s_lastFrame) return;
    s_lastFrame = g_TickCount;
    if (s_input == nullptr) {
        // The mouse moves over the window the game opened.
        s_input = std::make_unique<RandomInput>(s_settings.seed, Window_GetClientWidth(), Window_GetClientHeight());
        if (!FindRooms()) {
            s_failed = true;
            Command_GameEnd();
            return;
        }
    }
    const uint64_t visit = static_cast<uint64_t>(s_settings.visit);
    if (s_lastFrame % visit == 0) {
        const uint64_t visits = s_lastFrame / visit;
        if (visits % s_roomIndexes.size() == 0) s_checkpoints.push_back({s_lastFrame, SoakTotals::Measure()});
        Command_RoomGoto(s_roomIndexes[visits % s_roomIndexes.size()]);
    }
    s_input->Feed();
}

int Soak_Finish()
{
    if (!s_started) return 0;
    if (s_input != nullptr) s_input->Release();
    for (const Checkpoint& checkpoint : s_checkpoints) {
        std::printf("soak: frame %llu: ", static_cast<unsigned long long>(checkpoint.frame));
        checkpoint.totals.Print(stdout);
        std::printf("\n");
    }
    if (s_failed) return 1;
    if (s_checkpoints.size() < 3) {
        std::printf("soak: %zu walks through the rooms; at least 3 are needed (a warm-up, a base and one to compare)\n",
                    s_checkpoints.size());
        return 1;
    }
    // The first third of the walks (one at least) warm up: a room's first
    // visits fill caches, pools and tables its later ones reuse. Of the rest,
    // the later half's peaks may not pass the earlier half's by more than
    // the bounds: the figures swing from walk to walk, and a dip is no base.
    const size_t first = std::max<size_t>(1, s_checkpoints.size() / 3);
    const size_t middle = first + (s_checkpoints.size() - first) / 2;
    const SoakTotals base = Peaks(first, middle);
    const SoakTotals most = Peaks(middle, s_checkpoints.size());
    const struct {
        const char* name;
        int64_t grew;
        int64_t slack;
    } figures[] = {{"heap", most.heap - base.heap, kHeapSlack},
                   {"pools", most.pools - base.pools, kPoolSlack},
                   {"large", most.large - base.large, kLargeSlack},
                   {"instances", most.instances - base.instances, 0},
                   {"ds", most.ds - base.ds, 0},
                   {"surfaces", most.surfaces - base.surfaces, 0},
                   {"buffers", most.buffers - base.buffers, 0},
                   {"objects", most.objects - base.objects, kObjectSlack}};
    bool flat = true;
    for (const auto& figure : figures) {
        std::printf("soak: %s: the later peak %lld past the earlier (bound %lld)\n", figure.name,
                    static_cast<long long>(figure.grew), static_cast<long long>(figure.slack));
        if (figure.grew > figure.slack) {
            std::printf("soak: %s grew past its bound\n", figure.name);
            flat = false;
        }
    }
    std::printf("soak: %zu walks, the first %zu a warm-up, %s\n", s_checkpoints.size(), first, flat ? "flat" : "not flat");
    return flat ? 0 : 1;
}
