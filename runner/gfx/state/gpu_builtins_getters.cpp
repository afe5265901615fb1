// The gpu_get_* built-ins: render states, and the sampler states of stage 0
// or of a given stage. Each refuses arguments it should not have.
#include <iterator>
#include <utility>

#include "runner/core/error/error.h"
#include "runner/core/routines.h"
#include "runner/core/value/value.h"
#include "runner/gfx/gfx_builtins_internal.h"
#include "runner/gfx/graphics_builtins.h"
#include "runner/gfx/state/render_state_manager.h"
#include "runner/script/argument_getters.h"
#include "runner/script/builtin_table.h"

namespace {

// The kind decides both how the raw state is turned into a number and what the script receives:
// the flag, is-one and is-zero kinds give a boolean, the others a real.
enum class GpuGetterKind : uint8_t {
    RenderFlag,     // the render state != 0
    RenderValue,    // the render state as a number
    SamplerIsOne,   // the sampler state == 1
    SamplerIsZero,  // the sampler state == 0
    SamplerValue,   // the sampler state as a number
    SamplerFloat,   // the sampler state's float
};

// One row describes a whole built-in. The fallback is what the script gets when the argument count
// is wrong or the stage is out of range, and the error text is shown only for the wrong count.
struct GpuGetter {
    const char* name;
    int32_t argc;  // 0: stage 0; 1: the stage argument
    GpuGetterKind kind;
    int32_t state;  // render-state id or sampler kind
    double fallback;
    const char* error;
};

// The wrappers at the end refer to these rows by number, so a row added or moved in the middle
// shifts what every later wrapper answers. Rows 0-10 read render states, 11-20 sampler states of
// stage 0, and 21-30 repeat 11-20 in the same order with a stage argument.
constexpr GpuGetter kGpuGetters[] = {
    {"gpu_get_blendenable", 0, GpuGetterKind::RenderFlag, RS_BLENDENABLE, 0,
     "gpu_get_blendenable() - shouldn't take any arguments"},
    {"gpu_get_ztestenable", 0, GpuGetterKind::RenderFlag, RS_ZTESTENABLE, 0,
     "gpu_get_ztestenable() - shouldn't take any arguments"},
    {"gpu_get_zwriteenable", 0, GpuGetterKind::RenderFlag, RS_ZWRITEENABLE, 0,
     "gpu_get_zwriteenable() - shouldn't take any arguments"},
    {"gpu_get_zfunc", 0, GpuGetterKind::RenderValue, RS_ZFUNC, 0, "gpu_get_zfunc() - shouldn't take any arguments"},
    {"gpu_get_cullmode", 0, GpuGetterKind::RenderValue, RS_CULLMODE, 0,
     "gpu_get_cullmode() - shouldn't take any arguments"},
    {"gpu_get_alphatestenable", 0, GpuGetterKind::RenderFlag, RS_ALPHATESTENABLE, 0,
     "gpu_get_alphatestenable() - shouldn't take any arguments"},
    {"gpu_get_alphatestref", 0, GpuGetterKind::RenderValue, RS_ALPHATESTREF, 0,
     "gpu_get_alphatestref() - shouldn't take any arguments"},
    {"gpu_get_blendmode_src", 0, GpuGetterKind::RenderValue, RS_SRCBLEND, 0,
     "gpu_get_blendmode_src() - shouldn't take any arguments"},
    {"gpu_get_blendmode_dest", 0, GpuGetterKind::RenderValue, RS_DESTBLEND, 0,
     "gpu_get_blendmode_dest() - shouldn't take any arguments"},
    {"gpu_get_blendmode_srcalpha", 0, GpuGetterKind::RenderValue, RS_SRCBLENDALPHA, 0,
     "gpu_get_blendmode_srcalpha() - shouldn't take any arguments"},
    {"gpu_get_blendmode_destalpha", 0, GpuGetterKind::RenderValue, RS_DESTBLENDALPHA, 0,
     "gpu_get_blendmode_destalpha() - shouldn't take any arguments"},
    {"gpu_get_texfilter", 0, GpuGetterKind::SamplerIsOne, SS_MAGFILTER, 0,
     "gpu_get_texfilter() - shouldn't take any arguments"},
    {"gpu_get_tex_filter", 0, GpuGetterKind::SamplerIsOne, SS_MAGFILTER, 0,
     "gpu_get_texfilter() - shouldn't take any arguments"},
    {"gpu_get_texrepeat", 0, GpuGetterKind::SamplerIsZero, SS_ADDRESSU, 0,
     "gpu_get_texrepeat() - shouldn't take any arguments"},
    {"gpu_get_tex_repeat", 0, GpuGetterKind::SamplerIsZero, SS_ADDRESSU, 0,
     "gpu_get_texrepeat() - shouldn't take any arguments"},
    {"gpu_get_tex_mip_filter", 0, GpuGetterKind::SamplerValue, SS_MIPFILTER, -1,
     "gpu_get_texmipfilter() - shouldn't take any arguments"},
    {"gpu_get_tex_mip_enable", 0, GpuGetterKind::SamplerValue, SS_MIPENABLE, -1,
     "gpu_get_texmipenable() - shouldn't take any parameters"},
    {"gpu_get_tex_mip_bias", 0, GpuGetterKind::SamplerFloat, SS_MIPBIAS, -1,
     "gpu_get_texmipbias() - shouldn't take any parameters"},
    {"gpu_get_tex_min_mip", 0, GpuGetterKind::SamplerFloat, SS_MINMIP, -1,
     "gpu_get_texminmip() - shouldn't take any parameters"},
    {"gpu_get_tex_max_mip", 0, GpuGetterKind::SamplerFloat, SS_MAXMIP, -1,
     "gpu_get_texmaxmip() - shouldn't take any parameters"},
    {"gpu_get_tex_max_aniso", 0, GpuGetterKind::SamplerValue, SS_MAXANISO, -1,
     "gpu_get_texmaxaniso() - shouldn't take any parameters"},
    {"gpu_get_texfilter_ext", 1, GpuGetterKind::SamplerIsOne, SS_MAGFILTER, 0,
     "gpu_get_texfilter_ext() - wrong number of arguments - should take stage index"},
    {"gpu_get_tex_filter_ext", 1, GpuGetterKind::SamplerIsOne, SS_MAGFILTER, 0,
     "gpu_get_texfilter_ext() - wrong number of arguments - should take stage index"},
    {"gpu_get_texrepeat_ext", 1, GpuGetterKind::SamplerIsZero, SS_ADDRESSU, 0,
     "gpu_get_texrepeat_ext() - wrong number of arguments - should take stage index"},
    {"gpu_get_tex_repeat_ext", 1, GpuGetterKind::SamplerIsZero, SS_ADDRESSU, 0,
     "gpu_get_texrepeat_ext() - wrong number of arguments - should take stage index"},
    {"gpu_get_tex_mip_filter_ext", 1, GpuGetterKind::SamplerValue, SS_MIPFILTER, -1,
     "gpu_get_texmipfilter_ext() - incorrect number of parameters, should take stage index"},
    {"gpu_get_tex_mip_enable_ext", 1, GpuGetterKind::SamplerValue, SS_MIPENABLE, -1,
     "gpu_get_texmipenable_ext() - should take stage index"},
    {"gpu_get_tex_mip_bias_ext", 1, GpuGetterKind::SamplerFloat, SS_MIPBIAS, -1,
     "gpu_get_texmipbias_ext() - incorrect number of parameters, should take stage index"},
    {"gpu_get_tex_min_mip_ext", 1, GpuGetterKind::SamplerFloat, SS_MINMIP, -1,
     "gpu_get_texminmip_ext() - incorrect number of parameters, should take stage index"},
    {"gpu_get_tex_max_mip_ext", 1, GpuGetterKind::SamplerFloat, SS_MAXMIP, -1,
     "gpu_get_texmaxmip_ext() - should take stage index"},
    {"gpu_get_tex_max_aniso_ext", 1, GpuGetterKind::SamplerValue, SS_MAXANISO, -1,
     "gpu_get_texmaxaniso_ext() - should take stage index"},
};

// Reads the live state and converts it by kind. The stage matters only to the sampler kinds and
// must already be in range; F_GpuGetter checks that.
double GpuGetter_Read(const GpuGetter& getter, int32_t stage)
{
    const RenderStateManager& m = g_RenderStateManager;
    switch (getter.kind) {
    case GpuGetterKind::RenderFlag: return m.GetRenderState(getter.state) != 0 ? 1.0 : 0.0;
    // The raw word goes through a signed integer first, so 0xFFFFFFFF would come out as -1 rather
    // than 4294967295.
    case GpuGetterKind::RenderValue: return static_cast<int32_t>(m.GetRenderState(getter.state));
    // An exact comparison: a state of 2 or more reads as false, unlike a render flag, where any
    // non-zero value is true.
    case GpuGetterKind::SamplerIsOne: return m.GetSamplerState(stage, getter.state) == 1 ? 1.0 : 0.0;
    case GpuGetterKind::SamplerIsZero: return m.GetSamplerState(stage, getter.state) == 0 ? 1.0 : 0.0;
    case GpuGetterKind::SamplerValue: return static_cast<int32_t>(m.GetSamplerState(stage, getter.state));
    // Float states are stored as their bit pattern, so 0x3F800000 comes out as 1.0. A plain cast
    // would give 1065353216.
    case GpuGetterKind::SamplerFloat: return RenderState_BitsToFloat(m.GetSamplerState(stage, getter.state));
    }
    // Each listed kind returns above. This covers only a kind value outside the enum.
    return getter.fallback;
}

// The shared body of the table-driven getters. The row is a template argument because a built-in's
// signature has no room for it. Whatever goes wrong, the result is still assigned, from the
// fallback.
template <size_t N>
void F_GpuGetter(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const GpuGetter& getter = kGpuGetters[N];
    double value = getter.fallback;
    if (argc != getter.argc) {
        Error_ShowText(getter.error);
    } else {
        // The argument is read only after the count was checked, so it is known to be there. Rows
        // without arguments use stage 0.
        const int32_t stage = getter.argc == 1 ? Arg_GetInt32(args, 0) : 0;
        // A stage below 0 or at TEXTURE_STAGE_COUNT and above is not an error; the script silently
        // gets the fallback.
        if (stage >= 0 && stage < TEXTURE_STAGE_COUNT) value = GpuGetter_Read(getter, stage);
    }
    // The fallback passes through the same conversion, so the flag rows, whose fallback is 0,
    // answer false on misuse.
    const bool flag = getter.kind == GpuGetterKind::RenderFlag || getter.kind == GpuGetterKind::SamplerIsOne ||
                      getter.kind == GpuGetterKind::SamplerIsZero;
    if (flag)
        RValue_AssignBool(&result, value != 0.0);
    else
        RValue_AssignReal(&result, value);
}

// Shows the error and returns false when arguments were passed. It does not touch the result, so
// each caller decides what a refused call returns.
bool GpuGetter_NoArguments(int32_t argc, const char* error)
{
    if (argc == 0) return true;
    Error_ShowText(error);
    return false;
}

}  // namespace

// Returns an array of two, source factor then destination factor. On a refused call the result is
// left as it came in.
void F_GpuGetBlendModeExt(RValue& result, CInstance*, CInstance*, int32_t argc, RValue*)
{
    if (!GpuGetter_NoArguments(argc, "gpu_get_blendmode_ext() - shouldn't take any arguments")) return;
    const double values[2] = {static_cast<double>(g_RenderStateManager.GetRenderState(RS_SRCBLEND)),
                              static_cast<double>(g_RenderStateManager.GetRenderState(RS_DESTBLEND))};
    GfxBuiltin_ReturnReals(result, values, 2);
}

// Returns four factors: source, destination, then the same pair for alpha. The first two match
// what F_GpuGetBlendModeExt gives.
void F_GpuGetBlendModeExtSepAlpha(RValue& result, CInstance*, CInstance*, int32_t argc, RValue*)
{
    if (!GpuGetter_NoArguments(argc, "gpu_get_blendmode_ext_sepalpha() - shouldn't take any arguments")) return;
    const RenderStateManager& m = g_RenderStateManager;
    const double values[4] = {static_cast<double>(m.GetRenderState(RS_SRCBLEND)),
                              static_cast<double>(m.GetRenderState(RS_DESTBLEND)),
                              static_cast<double>(m.GetRenderState(RS_SRCBLENDALPHA)),
                              static_cast<double>(m.GetRenderState(RS_DESTBLENDALPHA))};
    GfxBuiltin_ReturnReals(result, values, 4);
}

// A mode is answered only while colour and alpha use the same factors.
void F_GpuGetBlendMode(RValue& result, CInstance*, CInstance*, int32_t argc, RValue*)
{
    // Set first so that both early returns below, the refused call and the differing alpha
    // factors, answer -1.
    RValue_AssignReal(&result, -1.0);
    if (!GpuGetter_NoArguments(argc, "gpu_get_blendmode() - shouldn't take any arguments")) return;
    const RenderStateManager& m = g_RenderStateManager;
    const uint32_t src = m.GetRenderState(RS_SRCBLEND);
    const uint32_t dest = m.GetRenderState(RS_DESTBLEND);
    if (src != m.GetRenderState(RS_SRCBLENDALPHA) || dest != m.GetRenderState(RS_DESTBLENDALPHA)) return;
    double mode = -1.0;
    // Only these four factor pairs have a mode number. Another pair, such as 5 and 5, keeps -1
    // even when colour and alpha agree.
    if (src == 5 && dest == 6)
        mode = 0;
    else if (src == 5 && dest == 2)
        mode = 1;
    else if (src == 5 && dest == 4)
        mode = 2;
    else if (src == 1 && dest == 4)
        mode = 3;
    RValue_AssignReal(&result, mode);
}

void F_GpuGetColourWriteEnable(RValue& result, CInstance*, CInstance*, int32_t argc, RValue*)
{
    if (!GpuGetter_NoArguments(argc, "gpu_get_colorwriteenable_r() - shouldn't take any arguments")) return;
    // Splits the mask into four numbers of 0 or 1, lowest bit first: a mask of 11 (binary 1011)
    // gives 1, 1, 0, 1.
    const uint32_t mask = g_RenderStateManager.GetRenderState(RS_COLORWRITEENABLE);
    const double values[4] = {static_cast<double>(mask & 1u), static_cast<double>(mask >> 1 & 1u),
                              static_cast<double>(mask >> 2 & 1u), static_cast<double>(mask >> 3 & 1u)};
    GfxBuiltin_ReturnReals(result, values, 4);
}

// Returns enabled, colour, start and end in one array. The argument count is not checked here. The
// colour is the raw state word as a number, while start and end are stored as float bits and
// converted back.
void F_GpuGetFog(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    const RenderStateManager& m = g_RenderStateManager;
    const double values[4] = {
        m.GetRenderState(RS_FOGENABLE) != 0 ? 1.0 : 0.0, static_cast<double>(m.GetRenderState(RS_FOGCOLOR)),
        RenderState_BitsToFloat(m.GetRenderState(RS_FOGSTART)), RenderState_BitsToFloat(m.GetRenderState(RS_FOGEND))};
    GfxBuiltin_ReturnReals(result, values, 4);
}

// The depth comes from a global and not from the render state manager. A refused call answers 0
// after the message.
void F_GpuGetDepth(RValue& result, CInstance*, CInstance*, int32_t argc, RValue*)
{
    if (!GpuGetter_NoArguments(argc, "gpu_get_depth() - shouldn't take any arguments")) {
        RValue_AssignReal(&result, 0.0);
        return;
    }
    RValue_AssignReal(&result, g_GR_Depth);
}

// From here on each wrapper gives one table row a plain function of its own, and its number must
// stay in step with the table. This one answers true for any non-zero blend-enable state.
void F_GpuGetBlendenable(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    F_GpuGetter<0>(result, self, other, argc, args);
}

void F_GpuGetZtestenable(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    F_GpuGetter<1>(result, self, other, argc, args);
}

void F_GpuGetZwriteenable(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    F_GpuGetter<2>(result, self, other, argc, args);
}

// Answers the comparison state as a number, not a boolean; a refused call gives 0.
void F_GpuGetZfunc(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    F_GpuGetter<3>(result, self, other, argc, args);
}

void F_GpuGetCullmode(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    F_GpuGetter<4>(result, self, other, argc, args);
}

void F_GpuGetAlphatestenable(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    F_GpuGetter<5>(result, self, other, argc, args);
}

// Answers the reference value as stored, without scaling.
void F_GpuGetAlphatestref(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    F_GpuGetter<6>(result, self, other, argc, args);
}

// The same state as the first number of F_GpuGetBlendModeExt, here as a single real.
void F_GpuGetBlendmodeSrc(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    F_GpuGetter<7>(result, self, other, argc, args);
}

void F_GpuGetBlendmodeDest(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    F_GpuGetter<8>(result, self, other, argc, args);
}

// The alpha factor is a state of its own and can differ from the colour one; F_GpuGetBlendMode
// answers -1 when it does.
void F_GpuGetBlendmodeSrcalpha(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    F_GpuGetter<9>(result, self, other, argc, args);
}

void F_GpuGetBlendmodeDestalpha(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    F_GpuGetter<10>(result, self, other, argc, args);
}

// Stage 0 only. The magnification filter alone decides the answer, so a different minification
// filter does not show.
void F_GpuGetTexfilter(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    F_GpuGetter<11>(result, self, other, argc, args);
}

// A second spelling of the getter above. It has its own row, so a change to row 11 has to be made
// in row 12 as well.
void F_GpuGetTexFilter(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    F_GpuGetter<12>(result, self, other, argc, args);
}

// True when the horizontal address state of stage 0 is 0. The vertical one is not looked at.
void F_GpuGetTexrepeat(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    F_GpuGetter<13>(result, self, other, argc, args);
}

void F_GpuGetTexRepeat(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    F_GpuGetter<14>(result, self, other, argc, args);
}

// From this row on the stage 0 getters fall back to -1 instead of 0, so a call with arguments
// answers -1 after its message.
void F_GpuGetTexMipFilter(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    F_GpuGetter<15>(result, self, other, argc, args);
}

// Gives the state as a number, not a boolean, although it is about enabling: a stored 2 is
// answered as 2.
void F_GpuGetTexMipEnable(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    F_GpuGetter<16>(result, self, other, argc, args);
}

// The bias is a float state and may be negative, so an answer of -1 can be a real bias as well as
// the fallback.
void F_GpuGetTexMipBias(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    F_GpuGetter<17>(result, self, other, argc, args);
}

// The minimum level is also a float state, so a fraction such as 0.5 comes back intact.
void F_GpuGetTexMinMip(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    F_GpuGetter<18>(result, self, other, argc, args);
}

void F_GpuGetTexMaxMip(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    F_GpuGetter<19>(result, self, other, argc, args);
}

// Unlike the level limits before it, this is an integer state and is answered through the signed
// cast.
void F_GpuGetTexMaxAniso(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    F_GpuGetter<20>(result, self, other, argc, args);
}

// The first of the getters that take a stage. Calling it without one shows the error; a stage out
// of range answers false with no message.
void F_GpuGetTexfilterExt(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    F_GpuGetter<21>(result, self, other, argc, args);
}

void F_GpuGetTexFilterExt(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    F_GpuGetter<22>(result, self, other, argc, args);
}

// Reads the same state as row 13 but for the given stage. False can mean either no repeat or a
// stage that does not exist.
void F_GpuGetTexrepeatExt(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    F_GpuGetter<23>(result, self, other, argc, args);
}

void F_GpuGetTexRepeatExt(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    F_GpuGetter<24>(result, self, other, argc, args);
}

// For a stage out of range this and the wrappers after it answer -1, without a message.
void F_GpuGetTexMipFilterExt(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    F_GpuGetter<25>(result, self, other, argc, args);
}

void F_GpuGetTexMipEnableExt(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    F_GpuGetter<26>(result, self, other, argc, args);
}

// Converted from float bits like row 17, so a script cannot tell a bias of -1 from a stage out of
// range.
void F_GpuGetTexMipBiasExt(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    F_GpuGetter<27>(result, self, other, argc, args);
}

void F_GpuGetTexMinMipExt(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    F_GpuGetter<28>(result, self, other, argc, args);
}

void F_GpuGetTexMaxMipExt(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    F_GpuGetter<29>(result, self, other, argc, args);
}

// The last row, 30. A wrapper for a number past the table's end would index outside it, so a new
// getter needs its row first.
void F_GpuGetTexMaxAnisoExt(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    F_GpuGetter<30>(result, self, other, argc, args);
}
