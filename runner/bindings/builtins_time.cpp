// The Time group's table: time sources, the beat conversions and the delayed
// calls. Every row is open until the time sources are built.
#include "runner/bindings/builtin_groups.h"

namespace {

constexpr BuiltinRow kTimeRows[] = {
    {"time_source_create", nullptr, -1},
    {"time_source_destroy", nullptr, -1},
    {"time_source_start", nullptr, 1},
    {"time_source_stop", nullptr, 1},
    {"time_source_pause", nullptr, 1},
    {"time_source_resume", nullptr, 1},
    {"time_source_reset", nullptr, 1},
    {"time_source_reconfigure", nullptr, -1},
    {"time_source_get_period", nullptr, 1},
    {"time_source_get_reps_completed", nullptr, 1},
    {"time_source_get_reps_remaining", nullptr, 1},
    {"time_source_get_units", nullptr, 1},
    {"time_source_get_time_remaining", nullptr, 1},
    {"time_source_get_state", nullptr, 1},
    {"time_source_get_parent", nullptr, 1},
    {"time_source_get_children", nullptr, 1},
    {"time_source_exists", nullptr, 1},
    {"time_seconds_to_bpm", nullptr, 1},
    {"time_bpm_to_seconds", nullptr, 1},
    {"call_later", nullptr, -1},
    {"call_cancel", nullptr, 1},
};

}  // namespace

std::span<const BuiltinRow> BuiltinGroup_Time() { return kTimeRows; }
