// The layer, background, sprite and tile element built-ins.
#pragma once

#include <cstdint>

#include "runner/core/routines.h"

// Built-in handlers; the registry's tables in runner/bindings name them.
void F_LayerBackgroundCreate(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// The handlers here all share one signature, so the compiler accepts any of them in place of
// another, and a table entry that names the wrong one still builds. They return void, so a value
// goes back to the script through result. args is a bare pointer, and argc is the only sign of how
// many values it holds.
void F_LayerBackgroundDestroy(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_LayerBackgroundExists(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// Unlike the other background Get names, this one has no partner without Get further down.
void F_LayerBackgroundGetId(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_LayerBackgroundGetVisible(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_LayerBackgroundGetSprite(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_LayerBackgroundGetHTiled(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_LayerBackgroundGetVTiled(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_LayerBackgroundGetStretch(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_LayerBackgroundGetBlend(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_LayerBackgroundGetAlpha(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_LayerBackgroundGetIndex(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_LayerBackgroundGetSpeed(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_LayerBackgroundGetXScale(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_LayerBackgroundGetYScale(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// From here to F_LayerBackgroundYScale the names repeat the Get list above without the Get, in the
// same order. The members of a pair differ by three letters and have equal signatures, so a mix-up
// between them shows neither when compiling nor when linking.
void F_LayerBackgroundVisible(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_LayerBackgroundSprite(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_LayerBackgroundHTiled(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_LayerBackgroundVTiled(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_LayerBackgroundStretch(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_LayerBackgroundBlend(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_LayerBackgroundAlpha(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_LayerBackgroundIndex(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_LayerBackgroundSpeed(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_LayerBackgroundXScale(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_LayerBackgroundYScale(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// A changed parameter type must be changed in the definition too. C++ takes a different parameter
// list as a separate overload, so a mismatch is reported only by the linker, as an undefined
// function, once something refers to the declared one.
void F_LayerSpriteCreate(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_LayerSpriteDestroy(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_LayerSpriteExists(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// Has no partner without Get, like F_LayerBackgroundGetId.
void F_LayerSpriteGetId(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// The one property in the sprite list whose plain partner does not follow the naming pattern:
// there is no F_LayerSpriteSprite, and F_LayerSpriteChange stands in its place below.
void F_LayerSpriteGetSprite(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_LayerSpriteGetIndex(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_LayerSpriteGetSpeed(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_LayerSpriteGetX(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_LayerSpriteGetY(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_LayerSpriteGetXScale(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_LayerSpriteGetYScale(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_LayerSpriteGetAngle(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_LayerSpriteGetBlend(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_LayerSpriteGetAlpha(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// The plain sprite names start here and follow the order of the Get list from
// F_LayerSpriteGetSprite on. Angle, X and Y occur in this group but not among the backgrounds,
// while Visible, the tiling pair and Stretch occur only there, so the groups cannot be matched by
// position.
void F_LayerSpriteChange(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_LayerSpriteIndex(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_LayerSpriteSpeed(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_LayerSpriteX(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_LayerSpriteY(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_LayerSpriteXScale(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_LayerSpriteYScale(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_LayerSpriteAngle(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_LayerSpriteBlend(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_LayerSpriteAlpha(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// The tile group has no GetId, and no Index, Speed or Angle, so a table copied from the sprite
// group needs those entries dropped.
void F_LayerTileCreate(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_LayerTileDestroy(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_LayerTileExists(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_LayerTileGetVisible(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_LayerTileGetSprite(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_LayerTileGetX(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_LayerTileGetY(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_LayerTileGetXScale(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_LayerTileGetYScale(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_LayerTileGetBlend(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_LayerTileGetAlpha(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// Stands last among the tile Get names, while F_LayerTileRegion stands third among the plain ones.
// Pairing the two tile lists by position would go wrong from there on.
void F_LayerTileGetRegion(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_LayerTileVisible(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// Takes the place of a plain partner to F_LayerTileGetSprite, as F_LayerSpriteChange does in the
// sprite group.
void F_LayerTileChange(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_LayerTileRegion(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_LayerTileX(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_LayerTileY(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_LayerTileXScale(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_LayerTileYScale(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_LayerTileBlend(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_LayerTileAlpha(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
