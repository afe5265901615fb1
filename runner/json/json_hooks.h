// What the JSON conversions need of the asset tables, which live in higher
// layers: filled by the runner shell at start-up. Empty entries answer as if
// no asset existed.
#pragma once

#include <cstdint>

struct JsonAssetHooks {
    // The asset's name, or null when the kind has no such asset.
    const char* (*getName)(int32_t index, int32_t kind) = nullptr;
    // The index of the asset of that name, -1 when none; kind receives its kind.
    int32_t (*findByName)(const char* name, int32_t* kind) = nullptr;
};
extern constinit JsonAssetHooks g_JsonAssetHooks;
