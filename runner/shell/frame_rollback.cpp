// The hooks through which a rollback session takes over frames.
#include "runner/rollback/rollback_state.h"
#include "runner/shell/frame.h"
#include "runner/shell/frame_internal.h"
#include "runner/shell/frame_rollback_session.h"

namespace {

FrameOverride s_override = nullptr;
uint8_t s_overrideFlag = 0;
// The rollback built-ins and the session listener reach the shell's rollback frame through these.
[[maybe_unused]] const bool s_rollbackHooks = (RollbackFrame_InstallHooks(), true);

}  // namespace

bool Frame_RunOverride()
{
    if (s_override == nullptr) return false;
    s_override(&s_overrideFlag);
    return true;
}

void Run_SetFrameOverride(FrameOverride routine) { s_override = routine; }
uint8_t* Run_GetFrameOverrideFlag() { return &s_overrideFlag; }
