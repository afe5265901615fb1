// The font rows of the resource group: queries, making and deleting fonts.
#include "runner/draw/font/font_builtins.h"

#include "runner/assets/sprite.h"
#include "runner/core/error/error.h"
#include "runner/core/value/value.h"
#include "runner/draw/font/font.h"
#include "runner/draw/font/font_freetype.h"
#include "runner/draw/font/font_table.h"
#include "runner/script/argument_getters.h"

namespace {

// A font argument: its index, checked against the table's range.
CFontQW* FontArgument(const RValue* args, int32_t index)
{
    // Callers test this pointer for null and then answer a fallback: an empty name, 0 for size,
    // bold and italic, -1 for first and last.
    return Font_Get(Arg_GetRefInRange(args, index, REFTYPE_FONT, g_FontCount));
}

void SetFontRef(RValue& result, int32_t index)
{
    // Whatever result held is released before the reference is written over it.
    RValue_Release(&result);
    RValue_InitRefTyped(&result, REFTYPE_FONT, index);
}

}  // namespace

// Accepts the call but changes nothing; the arguments are not read and the answer is 0.
void F_FontSetCacheSize(RValue& result, CInstance*, CInstance*, int32_t, RValue*) { RValue_AssignReal(&result, 0.0); }

void F_FontExists(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    // Any value that cannot name a font answers 0 without a report.
    int32_t index = -1;
    // Strings, arrays, structs and undefined never reach Arg_GetRefInRange; index stays -1 for
    // them and Font_Exists gets that.
    switch (RValue_Kind(&args[0])) {
    case VALUE_REF:
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL: index = Arg_GetRefInRange(args, 0, REFTYPE_FONT, g_FontCount, nullptr, true, true); break;
    default: break;
    }
    RValue_AssignReal(&result, Font_Exists(index) ? 1.0 : 0.0);
}

void F_FontGetName(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    // Asks the font table by index. The name kept inside the font object is what F_FontGetFontName
    // answers.
    RValue_SetString(&result, Font_GetName(Arg_GetRefInRange(args, 0, REFTYPE_FONT, g_FontCount, nullptr, true)));
}

void F_FontGetFontName(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const CFontQW* font = FontArgument(args, 0);
    // A font's name pointer starts as null, so the font and its name are both tested before the
    // string is made.
    RValue_SetString(&result, font != nullptr && font->GetFontName() != nullptr ? font->GetFontName() : "");
}

void F_FontGetSize(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const CFontQW* font = FontArgument(args, 0);
    RValue_AssignReal(&result, font != nullptr ? font->GetSize() : 0.0);
}

void F_FontGetBold(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const CFontQW* font = FontArgument(args, 0);
    RValue_AssignReal(&result, font != nullptr && font->IsBold() ? 1.0 : 0.0);
}

void F_FontGetItalic(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const CFontQW* font = FontArgument(args, 0);
    RValue_AssignReal(&result, font != nullptr && font->IsItalic() ? 1.0 : 0.0);
}

void F_FontGetFirst(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const CFontQW* font = FontArgument(args, 0);
    // The fallback is -1 because 0 could be taken for a real character code.
    RValue_AssignReal(&result, font != nullptr ? font->GetFirst() : -1.0);
}

void F_FontGetLast(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const CFontQW* font = FontArgument(args, 0);
    RValue_AssignReal(&result, font != nullptr ? font->GetLast() : -1.0);
}

void F_FontAddEnableAA(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    // The setting belongs to the font module, not to one font: argument 0 is the switch itself and
    // no font is looked up.
    Font_SetAddAntialias(Arg_GetBool(args, 0));
}

void F_FontAddGetEnableAA(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue_AssignReal(&result, Font_GetAddAntialias() ? 1.0 : 0.0);
}

void F_FontAdd(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const char* name = Arg_GetString(args, 0);
    const float size = Arg_GetFloat(args, 1);
    const bool bold = Arg_GetBool(args, 2);
    const bool italic = Arg_GetBool(args, 3);
    const int32_t first = Arg_GetInt32(args, 4);
    const int32_t last = Arg_GetInt32(args, 5);
    // The returned index is wrapped in a font reference as it is; this function does not check
    // whether the font was made.
    SetFontRef(result, Font_AddFromFile(name, size, bold, italic, first, last));
}

void F_FontAddSprite(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int32_t sprite = Arg_GetInt32(args, 0);
    // The sprite is checked before the other arguments are read. After the error, result is left
    // as it came in, so no font reference is answered.
    if (!Sprite_Exists(sprite)) {
        Error_Show("Trying to create font from non-existing sprite.");
        return;
    }
    const int32_t first = Arg_GetInt32(args, 1);
    const bool proportional = Arg_GetBool(args, 2);
    // This form takes the number of the first character, while F_FontAddSpriteExt takes a string
    // that lists the characters. The last argument is the separation in both.
    SetFontRef(result, Font_AddFromSprite(sprite, first, proportional, Arg_GetInt32(args, 3)));
}

void F_FontAddSpriteExt(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int32_t sprite = Arg_GetInt32(args, 0);
    if (!Sprite_Exists(sprite)) {
        Error_Show("Trying to create font from non-existing sprite.");
        return;
    }
    const char* characters = Arg_GetString(args, 1);
    const bool proportional = Arg_GetBool(args, 2);
    SetFontRef(result, Font_AddFromSpriteString(sprite, characters, proportional, Arg_GetInt32(args, 3)));
}

namespace {

// The checks both replace forms share; false after a runtime error.
bool FontReplaceArguments(RValue* args, int32_t* index, int32_t* sprite)
{
    *index = Arg_GetRefInRange(args, 0, REFTYPE_FONT, g_FontCount);
    // The font is checked before argument 1 is read, so a call with both wrong reports only the
    // font. By then *index is already written, so callers may use the two outputs only after true.
    if (!Font_Exists(*index)) {
        Error_Show("Trying to replace non-existing font.");
        return false;
    }
    *sprite = Arg_GetInt32(args, 1);
    if (!Sprite_Exists(*sprite)) {
        Error_Show("Trying to replace font from non-existing sprite.");
        return false;
    }
    return true;
}

}  // namespace

void F_FontReplaceSprite(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    int32_t index = -1;
    int32_t sprite = -1;
    // False means that an error has already been shown; result is then left untouched.
    if (!FontReplaceArguments(args, &index, &sprite)) return;
    // The arguments of this form start at 2, one later than in F_FontAddSprite, because the font
    // to replace comes first.
    const int32_t first = Arg_GetInt32(args, 2);
    const bool proportional = Arg_GetBool(args, 3);
    const bool replaced = Font_ReplaceFromSprite(index, sprite, first, proportional, Arg_GetInt32(args, 4));
    // Answers 1 or 0 for success and not a reference: the font is replaced under the index the
    // script already has.
    RValue_AssignReal(&result, replaced ? 1.0 : 0.0);
}

void F_FontReplaceSpriteExt(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    int32_t index = -1;
    int32_t sprite = -1;
    if (!FontReplaceArguments(args, &index, &sprite)) return;
    const char* characters = Arg_GetString(args, 2);
    const bool proportional = Arg_GetBool(args, 3);
    const bool replaced = Font_ReplaceFromSpriteString(index, sprite, characters, proportional, Arg_GetInt32(args, 4));
    RValue_AssignReal(&result, replaced ? 1.0 : 0.0);
}

void F_FontDelete(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int32_t index = Arg_GetRefInRange(args, 0, REFTYPE_FONT, g_FontCount);
    // A missing font is an error and leaves result alone, while a Font_Delete that returns false
    // is answered quietly with 0.
    if (!Font_Exists(index)) {
        Error_Show("Trying to delete non-existing font.");
        return;
    }
    RValue_AssignReal(&result, Font_Delete(index) ? 1.0 : 0.0);
}
