// The built-in behind the release-mode switch.
#include "runner/core/error.h"
#include "runner/script/argument_getters.h"
#include "runner/script/builtin_table.h"
#include "runner/shell/startup.h"

// qwl_release_mode(on): release mode (fast, unchecked access) for a true
// argument, checked access for a false one.
void F_QwlReleaseMode(RValue& /*result*/, CInstance* /*self*/, CInstance* /*other*/, int32_t argc, RValue* args)
{
    if (argc != 1) {
        Error_Show("qwl_release_mode() - wrong number of arguments");
        return;
    }
    Runner_SetReleaseMode(Arg_GetReal(args, 0) < 0.5);
}

