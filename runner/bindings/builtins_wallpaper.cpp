// The Orva group's last rows: the live-wallpaper configuration and
// subscriptions.
#include "runner/bindings/builtin_groups.h"
#include "runner/wallpaper/wallpaper.h"

namespace {

constexpr BuiltinRow kWallpaperRows[] = {
    {"wallpaper_set_config", F_WallpaperSetConfig, 1},
    {"wallpaper_set_subscriptions", F_WallpaperSetSubscriptions, 1},
};

}  // namespace

std::span<const BuiltinRow> BuiltinGroup_Wallpaper() { return kWallpaperRows; }
