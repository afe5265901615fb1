// The routines whose bodies arrive with the game's later work: each one is
// present in the script table and does nothing yet (a script answers undefined).
#include <string>

#include "game/isa/routines.h"
#include "runner/core/error/stack_trace.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/value.h"

namespace game {

#define GAME_PENDING_SCRIPT(routine, name)                                     \
    RValue* routine(CInstance*, CInstance*, RValue* result, int32_t, RValue**) \
    {                                                                          \
        StackTraceFrame frame(name);                                           \
        RValue_InitUndefined(result);                                          \
        return result;                                                         \
    }
#define GAME_PENDING_EVENT(routine, name) \
    void routine(CInstance*, CInstance*) { StackTraceFrame frame(name); }


#undef GAME_PENDING_SCRIPT
#undef GAME_PENDING_EVENT

}  // namespace game
