// The release-mode switch and the built-in behind it.
#include "runner/display/release_mode.h"

#include "runner/collections/ds_registry.h"
#include "runner/gfx/batcher/vertex_formats.h"
#include "runner/script/argument_getters.h"
#include "runner/script/builtin_table.h"

bool g_ReleaseModeChecked = true;

void Runner_SetReleaseMode(bool checked)
{
    g_ReleaseModeChecked = checked;
    DS_SetGridAccessors(checked);
    Vertex_SetCheckedWriters(checked);
}

// qwl_release_mode(on): release mode (fast, unchecked access) for a true
// argument, checked access for a false one.
void F_QwlReleaseMode(RValue& /*result*/, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/, RValue* args)
{
    Runner_SetReleaseMode(Arg_GetReal(args, 0) < 0.5);
}
