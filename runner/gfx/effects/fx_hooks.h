// What effects ask of the layers above the graphics layer: filled at start-up
// by the asset lookup (runner/lookup/asset_lookup.cpp). Empty entries answer
// as if there were no sprites and no scripts.
#pragma once

#include <cstdint>

struct RValue;

struct FxHooks {
    // The sprite of that name, -1 when none (a sampler parameter's default).
    int32_t (*spriteFind)(const char* name) = nullptr;
    // The script id (100000 and up) of that name, -1 when none.
    int32_t (*scriptFind)(const char* name) = nullptr;
};
extern constinit FxHooks g_FxHooks;
