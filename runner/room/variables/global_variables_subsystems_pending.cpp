// Replaced by the later work on live-wallpaper services, which registers
// these built-in variables for itself: until then the rows take their ids
// and read as a game without a wallpaper would.
#include "runner/core/value/value.h"
#include "runner/room/variables/global_variables_internal.h"
#include "runner/room/variables/instance_variables_internal.h"

using namespace instance_variables;

namespace {

bool ReadsUndefined(CInstance*, int32_t, RValue* out) { return Undefined(out); }

constexpr GlobalVariableRow kWallpaperRows[] = {
    {"wallpaper_config", ReadsUndefined, nullptr},
    {"wallpaper_subscription_data", ReadsUndefined, nullptr},
};

}  // namespace

std::span<const GlobalVariableRow> GlobalVariables_WallpaperRows() { return kWallpaperRows; }
