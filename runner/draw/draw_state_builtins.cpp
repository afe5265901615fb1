// The built-ins that read and set the draw state, the text state and the
// drawing switches.
#include "runner/core/value/value.h"
#include "runner/debug/debug_overlay.h"
#include "runner/draw/draw_args.h"
#include "runner/draw/draw_builtins.h"
#include "runner/draw/font/font_table.h"
#include "runner/draw/text/text_state.h"
#include "runner/gfx/batcher/textured_quads.h"
#include "runner/gfx/draw_state.h"
#include "runner/script/argument_getters.h"

// Passes values between scripts and the draw, text and switch state that is kept elsewhere. The
// setters wrap the raw arguments in a DrawArgs with a count of 1, read slot 0 from it, and give
// the value to a GR_ function or write a global switch. The getters ignore their arguments and put
// the current value in result. Nothing is drawn and no state is held here.
void F_DrawSetColour(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const DrawArgs read(args, argc, 1);
    GR_Draw_SetColour(static_cast<uint32_t>(Arg_GetInt32(read, 0)));
}

void F_DrawGetColour(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    // Only the low 24 bits are answered: a stored 0xFF0000FF reads back as 255.
    RValue_AssignReal(&result, static_cast<double>(g_DrawState.colour & 0xFFFFFFu));
}

void F_DrawSetAlpha(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const DrawArgs read(args, argc, 1);
    GR_Draw_SetAlpha(Arg_GetFloat(read, 0));
}

void F_DrawGetAlpha(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue_AssignReal(&result, GR_Draw_GetAlpha());
}

void F_DrawSetCirclePrecision(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const DrawArgs read(args, argc, 1);
    GR_Draw_SetCirclePrecision(Arg_GetInt32(read, 0));
}

void F_DrawGetCirclePrecision(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue_AssignReal(&result, GR_Draw_GetCirclePrecision());
}

void F_DrawSetFont(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const DrawArgs read(args, argc, 1);
    // The range is not checked here: an index without a font selects the default font.
    GR_Text_SetFont(Arg_GetRefInRange(read, 0, REFTYPE_FONT, Font_Count(), nullptr, true, false));
}

void F_DrawGetFont(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue_Release(&result);
    // The answer is a typed font reference, not a plain real as for the alignments, so result is
    // released first and then initialised.
    RValue_InitRefTyped(&result, REFTYPE_FONT, GR_Text_GetFont());
}

void F_DrawSetHalign(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const DrawArgs read(args, argc, 1);
    GR_Text_SetHalign(Arg_GetInt32(read, 0));
}

void F_DrawGetHalign(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue_AssignReal(&result, GR_Text_GetHalign());
}

void F_DrawSetValign(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const DrawArgs read(args, argc, 1);
    GR_Text_SetValign(Arg_GetInt32(read, 0));
}

void F_DrawGetValign(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue_AssignReal(&result, GR_Text_GetValign());
}

void F_ShaderEnableCornerId(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const DrawArgs read(args, argc, 1);
    // Writes the flag of the textured-quad code directly, with no GR_ function in between; nothing
    // is flushed here.
    g_TexturedQuadCornerIds = Arg_GetBool(read, 0);
}

void F_DrawEnableDrawEvent(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const DrawArgs read(args, argc, 1);
    g_DrawSwitches.drawEvents = Arg_GetBool(read, 0);
}

void F_DrawEnableSwfAA(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const DrawArgs read(args, argc, 1);
    g_DrawSwitches.vectorAntialias = Arg_GetBool(read, 0);
}

void F_DrawSetSwfAALevel(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const DrawArgs read(args, argc, 1);
    const float level = Arg_GetFloat(read, 0);
    // Limits the level to 0 to 1: 1.5 is stored as 1, 0.25 as it is, -2 as 0. NaN fails both
    // comparisons and is stored as 0.
    g_DrawSwitches.vectorAntialiasLevel = level > 1.0f ? 1.0f : (level > 0.0f ? level : 0.0f);
}

void F_DrawGetSwfAALevel(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    // The level is kept as a float, so a script that set 0.1 reads back about 0.1000000015.
    RValue_AssignReal(&result, g_DrawSwitches.vectorAntialiasLevel);
}

void F_DrawEnableSkeletonBlendModes(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // The answer is -1 whether the switch goes on or off; it does not tell the previous state.
    RValue_AssignReal(&result, -1.0);
    const DrawArgs read(args, argc, 1);
    g_DrawSwitches.skeletonBlendModes = Arg_GetBool(read, 0);
}

void F_DrawGetEnableSkeletonBlendModes(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    // Answers a real 1 or 0, while the debug overlay queries below answer a boolean value.
    RValue_AssignReal(&result, g_DrawSwitches.skeletonBlendModes ? 1.0 : 0.0);
}

void F_DisplaySetWindowsAlternateSync(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    // The arguments are not read and no state changes; the answer is the constant 0.
    RValue_AssignReal(&result, 0.0);
}

void F_IsKeyboardUsedDebugOverlay(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue_AssignBool(&result, DebugOverlay_WantsKeyboard());
}

void F_IsMouseOverDebugOverlay(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue_AssignBool(&result, DebugOverlay_WantsMouse());
}
