#include "runner/bindings/builtin_registry.h"

#include "runner/bindings/builtin_groups.h"
#include "runner/core/console.h"

namespace {

struct BuiltinGroup {
    const char* label;                      // null: more rows of the group before it
    std::span<const BuiltinRow> (*rows)();  // null: the group registers no built-in of its own
    void (*registered)() = nullptr;         // what the group sets up once its rows are in
};

// The order of the groups is the order of the table's indexes. A group that
// registers no built-in of its own has no table; its label is still written
// so that the log reads the same ("HighScore.." only precedes the highscore
// file's loading; "3D.." has no rows).
constexpr BuiltinGroup kGroups[] = {
    {"HighScore..", nullptr},
    {"Game..", BuiltinGroup_Game},
    {"Math..", BuiltinGroup_Math},
    {"Graphic..", BuiltinGroup_Graphic},
    {"File..", BuiltinGroup_File},
    {"Resource..", BuiltinGroup_Resource},
    {"Interaction..", BuiltinGroup_Interaction, BuiltinGroup_InteractionRegistered},
    {"3D..", nullptr},
    {"Particle..", BuiltinGroup_Particle},
    {"Misc..", BuiltinGroup_Misc},
    {"Time..", BuiltinGroup_Time},
    {"DS..", BuiltinGroup_DS},
    {"Sound..", BuiltinGroup_Sound},
    {"Physics..", BuiltinGroup_Physics},
    {"Gamepad..", BuiltinGroup_Gamepad},
    {"Buffers..", BuiltinGroup_Buffers},
    {"Networking..", BuiltinGroup_Networking},
    {"Shaders..", BuiltinGroup_Shaders},
    {"Orva..", BuiltinGroup_Orva},
    {nullptr, BuiltinGroup_WinStubs},
    {nullptr, BuiltinGroup_Wallpaper},
    {"Multiplayer..", BuiltinGroup_Multiplayer},
};

}  // namespace

void BuiltinRegistry_RegisterStartRows() { Builtin_RegisterRows(BuiltinGroup_Camera()); }

void BuiltinRegistry_RegisterGroups()
{
    for (const BuiltinGroup& group : kGroups) {
        if (group.label != nullptr) g_StartupConsole->Output("%s", group.label);
        if (group.rows != nullptr) Builtin_RegisterRows(group.rows());
        if (group.registered != nullptr) group.registered();
    }
    g_StartupConsole->Output("Fini\n");
}
