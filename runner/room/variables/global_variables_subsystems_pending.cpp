// Replaced by the later work on rollback multiplayer, which registers these
// built-in variables for itself: until then the rows take their ids and read
// as a game without a session would.
#include "runner/core/value/value.h"
#include "runner/room/variables/global_variables_internal.h"
#include "runner/room/variables/instance_variables_internal.h"

using namespace instance_variables;

namespace {

bool ReadsZero(CInstance*, int32_t, RValue* out) { return Real(out, 0.0); }
bool ReadsMinusOne(CInstance*, int32_t, RValue* out) { return Real(out, -1.0); }
bool ReadsUndefined(CInstance*, int32_t, RValue* out) { return Undefined(out); }

constexpr GlobalVariableRow kRollbackRows[] = {
    {"rollback_current_frame", ReadsZero, nullptr}, {"rollback_confirmed_frame", ReadsMinusOne, nullptr},
    {"rollback_event_id", ReadsMinusOne, nullptr},  {"rollback_event_param", ReadsUndefined, nullptr},
    {"rollback_game_running", ReadsZero, nullptr},  {"rollback_api_server", ReadsUndefined, nullptr},
};

}  // namespace

std::span<const GlobalVariableRow> GlobalVariables_RollbackRows() { return kRollbackRows; }
