// asset_get_index, asset_get_type and asset_get_ids.
#pragma once

#include "runner/core/routines.h"

using AssetBuiltin = void(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);

AssetBuiltin F_AssetGetIndex;  // asset_get_index
AssetBuiltin F_AssetGetType;   // asset_get_type
AssetBuiltin F_AssetGetIds;    // asset_get_ids
