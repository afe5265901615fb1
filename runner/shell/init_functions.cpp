#include "runner/shell/init_functions.h"

#include <array>

#include "runner/core/console.h"
#include "runner/data/ds_builtins.h"
#include "runner/data/math_functions.h"
#include "runner/gfx/graphics_builtins.h"
#include "runner/gfx/shader.h"
#include "runner/input/input_builtins.h"
#include "runner/instance/instance_commands_builtins.h"
#include "runner/room/layer_builtins.h"
#include "runner/services/misc_functions.h"
#include "runner/shell/function_lists.h"
#include "runner/shell/window_builtins.h"

namespace {

using RegisterFunction = void (*)();

// A group's registration functions run in order; unused entries are null.
struct FunctionGroup {
    const char* label;
    std::array<RegisterFunction, 4> functions;
};

// The order of the groups, and of the functions within each, is the order of
// the built-in table's indexes. Groups whose areas are not built yet have no
// functions; their label is still written so that the log reads the same.
// Still to come: "Buffers.." Buffer_RegisterBuiltins then
// VertexBuffer_RegisterBuiltins; "Shaders.." VertexFormat_RegisterBuiltins
// after Shader_RegisterBuiltins.
constexpr FunctionGroup kGroups[] = {
    {"HighScore..", {}},
    {"Game..", {Function_Game_Register, InstanceCommands_RegisterBuiltins}},
    {"Math..", {Function_Math_RegisterAll}},
    {"Graphic..", {Function_Graphics_Init, Graphics_RegisterBuiltins, Layer_RegisterBuiltins}},
    {"File..", {}},
    {"Resource..", {Resource_RegisterBuiltins}},
    {"Interaction..", {Input_RegisterBuiltins}},
    {"3D..", {}},
    {"Particle..", {}},
    {"Misc..", {InitMiscFunctions, WindowHandles_RegisterBuiltins, Clipboard_RegisterBuiltins}},
    {"Time..", {}},
    {"DS..", {DS_RegisterCommonBuiltins, DsList_RegisterBuiltins, DsMap_RegisterBuiltins}},
    {"Sound..", {}},
    {"Physics..", {}},
    {"Gamepad..", {}},
    {"Buffers..", {}},
    {"Networking..", {}},
    {"Shaders..", {Shader_RegisterBuiltins}},
    {"Orva..", {Orva_Functions_Init}},
    {"Multiplayer..", {}},
};

}  // namespace

void InitQWLFunctions()
{
    for (const FunctionGroup& group : kGroups) {
        g_StartupConsole->Output("%s", group.label);
        for (RegisterFunction registerRows : group.functions)
            if (registerRows != nullptr) registerRows();
    }
    g_StartupConsole->Output("Fini\n");
}
