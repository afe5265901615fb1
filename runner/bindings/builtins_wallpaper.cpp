// The Orva group's last rows: the live-wallpaper configuration and
// subscriptions. Open until live-wallpaper mode is built.
#include "runner/bindings/builtin_groups.h"

namespace {

constexpr BuiltinRow kWallpaperRows[] = {
    {"wallpaper_set_config", nullptr, 1},
    {"wallpaper_set_subscriptions", nullptr, 1},
};

}  // namespace

std::span<const BuiltinRow> BuiltinGroup_Wallpaper() { return kWallpaperRows; }
