// The Multiplayer group's table: rollback sessions, their players, inputs and
// preferences. Every row is open until rollback sessions are built.
#include "runner/bindings/builtin_groups.h"

namespace {

constexpr BuiltinRow kMultiplayerRows[] = {
    {"rollback_use_manual_start", nullptr, 0},
    {"rollback_use_late_join", nullptr, 0},
    {"rollback_use_player_prefs", nullptr, 1},
    {"rollback_set_player_prefs", nullptr, 1},
    {"rollback_get_player_prefs", nullptr, 1},
    {"rollback_define_player", nullptr, 1},
    {"rollback_define_input", nullptr, 1},
    {"rollback_define_mock_input", nullptr, 1},
    {"rollback_define_input_frame_delay", nullptr, 1},
    {"rollback_define_extra_network_latency", nullptr, 1},
    {"rollback_create_game", nullptr, 1},
    {"rollback_join_game", nullptr, 1},
    {"rollback_start_game", nullptr, 1},
    {"rollback_leave_game", nullptr, 1},
    {"rollback_get_input", nullptr, 1},
    {"rollback_get_info", nullptr, 1},
    {"rollback_use_random_input", nullptr, 1},
    {"rollback_display_events", nullptr, 1},
    {"rollback_sync_on_frame", nullptr, 1},
    {"rollback_chat", nullptr, 2},
};

}  // namespace

std::span<const BuiltinRow> BuiltinGroup_Multiplayer() { return kMultiplayerRows; }
