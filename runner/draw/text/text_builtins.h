// The text built-ins: draw_text and its forms, string_width and string_height.
#pragma once

#include "runner/core/routines.h"

// Script entry points for drawing and measuring text, sharing one signature so that they can be
// called alike. The draw forms take x, y and the text, then, where the form has them, separation
// and wrap width, the two scales and the angle, and last four colours and an alpha. They leave
// result alone; the measuring forms write a real to it. The argument count is not checked, so args
// must hold what the form reads.
void F_DrawText(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_DrawTextExt(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_DrawTextColour(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_DrawTextExtColour(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_DrawTextTransformed(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_DrawTextExtTransformed(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_DrawTextTransformedColour(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_DrawTextExtTransformedColour(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_StringWidth(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_StringHeight(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_StringWidthExt(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_StringHeightExt(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
