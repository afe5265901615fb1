// The font built-ins: the resource group's rows (queries, font_add, delete,
// the sprite forms) and the graphics group's rows (textures, glyph info, SDF
// and effects).
#pragma once

#include "runner/core/routines.h"

// Declares script functions that share one signature: the answer goes into result, and args holds
// argc values. A font argument is turned into an index and looked up in the font table, and the
// work is then done on the CFontQW or by the table's own functions. Where a body reports an error
// it returns at once and leaves result as it was. Apart from F_FontEnableEffects the bodies ignore
// argc, so args must already hold the values they read.
void F_FontSetCacheSize(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_FontExists(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_FontGetName(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_FontGetFontName(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_FontGetSize(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_FontGetBold(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_FontGetItalic(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_FontGetFirst(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_FontGetLast(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_FontAddEnableAA(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_FontAddGetEnableAA(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_FontAdd(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_FontAddSprite(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_FontAddSpriteExt(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_FontReplaceSprite(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_FontReplaceSpriteExt(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_FontDelete(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);

void F_FontGetUVs(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_FontGetInfo(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// Not a pure query: looking up a glyph of a run-time font can render it into the font's cache and
// so change its position.
void F_FontCacheGlyph(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_FontGetTexture(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// The SDF setters accept only fonts for which IsFreeType is true; the matching getters answer for
// any font found.
void F_FontEnableSDF(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_FontGetSDFEnabled(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_FontSDFSpread(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_FontGetSDFSpread(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// The third argument is optional, which is why this body looks at argc.
void F_FontEnableEffects(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
