#include "runner/shell/init_functions.h"

#include "runner/core/console.h"
#include "runner/core/internal_builtins.h"
#include "runner/script/script.h"
#include "runner/services/misc_functions.h"

namespace {

struct FunctionGroup {
    const char* label;
    void (*registerGroup)();
};

// Groups whose registration lists do not exist yet have no routine; their
// label is still written so that the log reads the same.
constexpr FunctionGroup kGroups[] = {
    {"HighScore..", nullptr}, {"Game..", nullptr},     {"Math..", nullptr},        {"Graphic..", nullptr},
    {"File..", nullptr},      {"Resource..", Script_RegisterBuiltins}, {"Interaction..", nullptr}, {"3D..", nullptr},
    {"Particle..", nullptr},  {"Misc..", InitMiscFunctions},     {"Time..", nullptr},        {"DS..", nullptr},
    {"Sound..", nullptr},     {"Physics..", nullptr},  {"Gamepad..", nullptr},     {"Buffers..", nullptr},
    {"Networking..", nullptr}, {"Shaders..", nullptr}, {"Orva..", JS_RegisterInternalBuiltins},        {"Multiplayer..", nullptr},
};

}  // namespace

void InitQWLFunctions()
{
    for (const FunctionGroup& group : kGroups) {
        g_StartupConsole->Output("%s", group.label);
        if (group.registerGroup != nullptr) group.registerGroup();
    }
    g_StartupConsole->Output("Fini\n");
}
