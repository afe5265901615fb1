// The cursor_sprite row: the sprite the room draws at the mouse, -1 none.
#include "runner/room/variables/global_variables.h"
#include "runner/room/variables/global_variables_internal.h"
#include "runner/room/variables/instance_variables_internal.h"

using namespace instance_variables;

// Holds the sprite number behind cursor_sprite and offers one table row pairing its getter with
// its setter. A write goes through IntegerRule before it is stored, so a later read gives that
// integer back as a real.
int32_t g_CursorSprite = -1;

namespace {

bool GetCursorSprite(CInstance*, int32_t, RValue* out) { return Real(out, g_CursorSprite); }
bool SetCursorSprite(CInstance*, int32_t, RValue* value)
{
    g_CursorSprite = IntegerRule(value);
    return true;
}

constexpr GlobalVariableRow kCursorRows[] = {
    {"cursor_sprite", GetCursorSprite, SetCursorSprite},
};

}  // namespace

std::span<const GlobalVariableRow> GlobalVariables_CursorRows() { return kCursorRows; }
