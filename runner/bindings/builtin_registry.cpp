#include "runner/bindings/builtin_registry.h"

#include "runner/bindings/builtin_groups.h"
#include "runner/core/console.h"

namespace {

struct BuiltinGroup {
    const char* label;                      // null: more rows of the group before it
    std::span<const BuiltinRow> (*rows)();  // null: the group's areas are not built yet
};

// The order of the groups is the order of the table's indexes. A group whose
// areas are not built yet has no table; its label is still written so that
// the log reads the same. Still to come: the vertex-format rows after the
// shader rows (Shaders..).
constexpr BuiltinGroup kGroups[] = {
    {"HighScore..", nullptr},
    {"Game..", BuiltinGroup_Game},
    {"Math..", BuiltinGroup_Math},
    {"Graphic..", BuiltinGroup_Graphic},
    {"File..", BuiltinGroup_File},
    {"Resource..", BuiltinGroup_Resource},
    {"Interaction..", BuiltinGroup_Interaction},
    {"3D..", nullptr},
    {"Particle..", nullptr},
    {"Misc..", BuiltinGroup_Misc},
    {"Time..", nullptr},
    {"DS..", BuiltinGroup_DS},
    {"Sound..", BuiltinGroup_Sound},
    {"Physics..", nullptr},
    {"Gamepad..", nullptr},
    {"Buffers..", BuiltinGroup_Buffers},
    {"Networking..", nullptr},
    {"Shaders..", BuiltinGroup_Shaders},
    {"Orva..", BuiltinGroup_Orva},
    {nullptr, BuiltinGroup_WinStubs},
    {"Multiplayer..", nullptr},
};

}  // namespace

void BuiltinRegistry_RegisterStartRows() { Builtin_RegisterRows(BuiltinGroup_Camera()); }

void BuiltinRegistry_RegisterGroups()
{
    for (const BuiltinGroup& group : kGroups) {
        if (group.label != nullptr) g_StartupConsole->Output("%s", group.label);
        if (group.rows != nullptr) Builtin_RegisterRows(group.rows());
    }
    g_StartupConsole->Output("Fini\n");
}
