/*
 * Registers the graphics built-ins by calling each group's own registration in turn; it keeps no
 * state of its own.
 */
#include "runner/gfx/graphics_builtins.h"

#include "runner/gfx/gfx_builtins_internal.h"
#include "runner/gfx/render_state_services.h"

void Graphics_RegisterBuiltins()
{
    MatrixBuiltins_Register();
    DrawFlushBuiltins_Register();
    MatrixStackBuiltins_Register();
    GpuBuiltins_RegisterSetters();
    GpuBuiltins_RegisterGetters();
    GpuBuiltins_RegisterStateMaps();
    Lights_RegisterBuiltins();
}
