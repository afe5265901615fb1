// The asset tag built-ins. An asset is named by its name, by an asset
// reference, or by its index followed by its kind in a later argument.
#pragma once

#include "runner/core/routines.h"

using TagBuiltin = void(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);

TagBuiltin F_AssetAddTags;     // asset_add_tags
TagBuiltin F_AssetRemoveTags;  // asset_remove_tags
TagBuiltin F_AssetClearTags;   // asset_clear_tags
TagBuiltin F_AssetGetTags;     // asset_get_tags
TagBuiltin F_AssetHasTags;     // asset_has_tags
TagBuiltin F_AssetHasAnyTag;   // asset_has_any_tag
TagBuiltin F_TagGetAssets;     // tag_get_assets
TagBuiltin F_TagGetAssetIds;   // tag_get_asset_ids
