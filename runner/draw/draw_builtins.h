// The colour, draw-state and shape built-ins, for the graphics group's table.
#pragma once

#include "runner/core/routines.h"

// Gives the declarations below one shared signature, so a change to the handler type is made once.
// The use supplies the semicolon, and the macro is undefined at the end so that it does not reach
// including files.
#define DRAW_BUILTIN(name) void name(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)

// Colours.
DRAW_BUILTIN(F_MakeColourRGB);
DRAW_BUILTIN(F_MakeColourHSV);
DRAW_BUILTIN(F_ColourGetRed);
DRAW_BUILTIN(F_ColourGetGreen);
DRAW_BUILTIN(F_ColourGetBlue);
// Hue, saturation and value each run the whole RGB conversion again, so asking for all three
// converts the colour three times.
DRAW_BUILTIN(F_ColourGetHue);
DRAW_BUILTIN(F_ColourGetSaturation);
DRAW_BUILTIN(F_ColourGetValue);
// Two colours, then the amount.
DRAW_BUILTIN(F_MergeColour);

// Draw state and switches.
DRAW_BUILTIN(F_DrawSetColour);
DRAW_BUILTIN(F_DrawGetColour);
DRAW_BUILTIN(F_DrawSetAlpha);
DRAW_BUILTIN(F_DrawGetAlpha);
DRAW_BUILTIN(F_DrawSetCirclePrecision);
DRAW_BUILTIN(F_DrawGetCirclePrecision);
DRAW_BUILTIN(F_DrawSetFont);
DRAW_BUILTIN(F_DrawGetFont);
DRAW_BUILTIN(F_DrawSetHalign);
DRAW_BUILTIN(F_DrawGetHalign);
DRAW_BUILTIN(F_DrawSetValign);
DRAW_BUILTIN(F_DrawGetValign);
DRAW_BUILTIN(F_ShaderEnableCornerId);
DRAW_BUILTIN(F_DrawEnableDrawEvent);
DRAW_BUILTIN(F_DrawEnableSwfAA);
DRAW_BUILTIN(F_DrawSetSwfAALevel);
DRAW_BUILTIN(F_DrawGetSwfAALevel);
DRAW_BUILTIN(F_DrawEnableSkeletonBlendModes);
DRAW_BUILTIN(F_DrawGetEnableSkeletonBlendModes);
DRAW_BUILTIN(F_DisplaySetWindowsAlternateSync);
DRAW_BUILTIN(F_IsKeyboardUsedDebugOverlay);
DRAW_BUILTIN(F_IsMouseOverDebugOverlay);

// Shapes.
DRAW_BUILTIN(F_DrawClear);
DRAW_BUILTIN(F_DrawClearAlpha);
DRAW_BUILTIN(F_DrawPoint);
DRAW_BUILTIN(F_DrawPointColour);
DRAW_BUILTIN(F_DrawLine);
DRAW_BUILTIN(F_DrawLineColour);
DRAW_BUILTIN(F_DrawLineWidth);
DRAW_BUILTIN(F_DrawLineWidthColour);
DRAW_BUILTIN(F_DrawRectangle);
DRAW_BUILTIN(F_DrawRectangleColour);
DRAW_BUILTIN(F_DrawRoundRect);
DRAW_BUILTIN(F_DrawRoundRectColour);
DRAW_BUILTIN(F_DrawRoundRectExt);
DRAW_BUILTIN(F_DrawRoundRectColourExt);
DRAW_BUILTIN(F_DrawTriangle);
DRAW_BUILTIN(F_DrawTriangleColour);
DRAW_BUILTIN(F_DrawCircle);
DRAW_BUILTIN(F_DrawCircleColour);
DRAW_BUILTIN(F_DrawEllipse);
DRAW_BUILTIN(F_DrawEllipseColour);
DRAW_BUILTIN(F_DrawArrow);
DRAW_BUILTIN(F_DrawButton);
DRAW_BUILTIN(F_DrawHealthbar);
// Takes path, x, y and an absolute flag; with the flag set, x and y are not read.
DRAW_BUILTIN(F_DrawPath);
// Draws the calling instance and does nothing when self is null.
DRAW_BUILTIN(F_DrawSelf);
// A numeric pixel is cut to its low 24 bits and an array to three entries; F_DrawGetPixelExt keeps
// the whole value.
DRAW_BUILTIN(F_DrawGetPixel);
DRAW_BUILTIN(F_DrawGetPixelExt);

// Primitive lists.
DRAW_BUILTIN(F_DrawPrimitiveBegin);
DRAW_BUILTIN(F_DrawPrimitiveBeginTexture);
DRAW_BUILTIN(F_DrawPrimitiveEnd);
DRAW_BUILTIN(F_DrawVertex);
DRAW_BUILTIN(F_DrawVertexColour);
DRAW_BUILTIN(F_DrawVertexTexture);
DRAW_BUILTIN(F_DrawVertexTextureColour);

#undef DRAW_BUILTIN
