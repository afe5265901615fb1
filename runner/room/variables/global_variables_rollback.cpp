// The read-only built-in variables of rollback sessions.
#include <string>

#include "runner/core/value/value.h"
#include "runner/rollback/rollback_game.h"
#include "runner/rollback/rollback_session.h"
#include "runner/room/variables/global_variables_internal.h"
#include "runner/room/variables/instance_variables_internal.h"

using namespace instance_variables;

namespace {

// Exposes the state of a rollback session to scripts as read-only rows. Each getter reads
// g_RollbackGame, or the session it points to, at the moment of the call and keeps no copy of its
// own. Frames and the event id go out through this helper as 64-bit integers, while the other rows
// answer with the kind that suits their value.
bool Int64(RValue* out, int64_t value)
{
    RValue_AssignInt64(out, value);
    return true;
}

bool CurrentFrame(CInstance*, int32_t, RValue* out) { return Int64(out, g_RollbackGame.currentFrame); }
bool ConfirmedFrame(CInstance*, int32_t, RValue* out)
{
    RollbackSession* session = g_RollbackGame.session;
    // Frames can be asked for before a session exists; -1 then stands for no confirmed frame, and
    // the session function is never called with null.
    return Int64(out, session != nullptr ? RollbackSession_GetConfirmedFrame(session) : -1);
}
bool EventId(CInstance*, int32_t, RValue* out) { return Int64(out, g_RollbackGame.eventId); }
bool EventParam(CInstance*, int32_t, RValue* out)
{
    // The parameter is itself an RValue, so it is assigned whole and keeps its kind.
    RValue_Assign(out, &g_RollbackGame.eventParam);
    return true;
}
bool GameRunning(CInstance*, int32_t, RValue* out)
{
    RValue_AssignBool(out, g_RollbackGame.running);
    return true;
}
bool ApiServer(CInstance*, int32_t, RValue* out)
{
    const std::string launch = Rollback_GetLaunchValue("api_env");
    // A non-empty launch value overrides the stored host. The scheme is put in front of either
    // one, so both must be given without it.
    RValue_SetString(out, ("https://" + (launch.empty() ? g_RollbackGame.apiHost : launch)).c_str());
    return true;
}

constexpr GlobalVariableRow kRollbackRows[] = {
    {"rollback_current_frame", CurrentFrame, nullptr}, {"rollback_confirmed_frame", ConfirmedFrame, nullptr},
    {"rollback_event_id", EventId, nullptr},           {"rollback_event_param", EventParam, nullptr},
    {"rollback_game_running", GameRunning, nullptr},   {"rollback_api_server", ApiServer, nullptr},
};

}  // namespace

std::span<const GlobalVariableRow> GlobalVariables_RollbackRows() { return kRollbackRows; }
