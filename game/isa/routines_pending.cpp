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

GAME_PENDING_SCRIPT(qwl_Script_generate_macro, "qwl_Script_generate_macro")
GAME_PENDING_SCRIPT(qwl_Script_update_macros_at_qwl_Object_v_operating_system_Create_0,
                    "qwl_Script_update_macros@qwl_Object_v_operating_system_Create_0")
GAME_PENDING_SCRIPT(qwl_Script____struct___109_at_import_macro_qwl_Object_v_operating_system_Create_0,
                    "qwl_Script____struct___109@import_macro_qwl_Object_v_operating_system_Create_0")
GAME_PENDING_SCRIPT(qwl_Script____struct___110_at_import_macro_qwl_Object_v_operating_system_Create_0,
                    "qwl_Script____struct___110@import_macro_qwl_Object_v_operating_system_Create_0")
GAME_PENDING_SCRIPT(qwl_Script_import_macro_at_qwl_Object_v_operating_system_Create_0,
                    "qwl_Script_import_macro@qwl_Object_v_operating_system_Create_0")

#undef GAME_PENDING_SCRIPT
#undef GAME_PENDING_EVENT

}  // namespace game
