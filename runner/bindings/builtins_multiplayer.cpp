// The Multiplayer group's table: rollback sessions, their players, inputs and
// preferences.
#include "runner/bindings/builtin_groups.h"
#include "runner/multiplayer/rollback_builtins.h"

namespace {

// The first two rows take no argument, rollback_chat takes 2 and the 17 between them take 1. As
// this is the last group in the registry's list, a row added after rollback_chat leaves the
// indexes of all the other registered groups as they are, while one placed higher up moves the
// rollback rows below it.
constexpr BuiltinRow kMultiplayerRows[] = {
    {"rollback_use_manual_start", F_RollbackUseManualStart, 0},
    {"rollback_use_late_join", F_RollbackUseLateJoin, 0},
    {"rollback_use_player_prefs", F_RollbackUsePlayerPrefs, 1},
    {"rollback_set_player_prefs", F_RollbackSetPlayerPrefs, 1},
    {"rollback_get_player_prefs", F_RollbackGetPlayerPrefs, 1},
    {"rollback_define_player", F_RollbackDefinePlayer, 1},
    {"rollback_define_input", F_RollbackDefineInput, 1},
    {"rollback_define_mock_input", F_RollbackDefineMockInput, 1},
    {"rollback_define_input_frame_delay", F_RollbackDefineInputFrameDelay, 1},
    {"rollback_define_extra_network_latency", F_RollbackDefineExtraNetworkLatency, 1},
    {"rollback_create_game", F_RollbackCreateGame, 1},
    {"rollback_join_game", F_RollbackJoinGame, 1},
    {"rollback_start_game", F_RollbackStartGame, 1},
    {"rollback_leave_game", F_RollbackLeaveGame, 1},
    {"rollback_get_input", F_RollbackGetInput, 1},
    {"rollback_get_info", F_RollbackGetInfo, 1},
    {"rollback_use_random_input", F_RollbackUseRandomInput, 1},
    {"rollback_display_events", F_RollbackDisplayEvents, 1},
    {"rollback_sync_on_frame", F_RollbackSyncOnFrame, 1},
    {"rollback_chat", F_RollbackChat, 2},
};

}  // namespace

// Its 20 rows all have handlers, so each takes an index, and "Fini" is written once they are
// registered.
std::span<const BuiltinRow> BuiltinGroup_Multiplayer() { return kMultiplayerRows; }
