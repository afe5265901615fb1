// The gpu_set_tex_* built-ins: one sampler kind on every stage, or with _ext
// on one stage, where a stage outside 0..7 is ignored without a report.
#include <iterator>
#include <utility>

#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/core/routines.h"
#include "runner/core/value/value.h"
#include "runner/gfx/gfx_builtins_internal.h"
#include "runner/gfx/graphics_builtins.h"
#include "runner/gfx/state/render_state_manager.h"
#include "runner/script/argument_getters.h"
#include "runner/script/builtin_table.h"

namespace {

// Chooses how the script argument becomes the 32-bit word a sampler state holds, and for Filter
// and Repeat also that two states are written instead of one. A new enumerator needs its own case
// in the switch of F_GpuSamplerSetter, because without one the value would stay 0.
enum class GpuSamplerValue : uint8_t {
    Filter,  // a boolean: magnification and minification, 1 linear, 0 point
    Repeat,  // a boolean: u and v addressing, 0 wrap when true, 1 clamp
    Integer,
    Float,
    Aniso,  // an integer 1..16
};

// One row holds what sets one built-in apart, so a single template can serve them all. Adding a
// setter takes a row here plus a wrapper that passes the row's position.
struct GpuSamplerSetter {
    const char* name;
    // Also fixes the argument layout: true expects (stage, value), false expects the value alone.
    bool oneStage;
    GpuSamplerValue value;
    // Consulted only in the last branch of GpuSampler_SetStage. Filter and Repeat rows carry the
    // first state of their pair, but changing it there would not redirect the writes, which name
    // both states themselves.
    int32_t kind;
    // Shown for a wrong argument count only; an anisotropy out of range goes to the console with
    // its own text.
    const char* error;
};

// The wrappers at the end pick rows by position, 0 to 19, so the order matters: a row inserted in
// the middle would shift each later built-in onto its neighbour's row unless the template indexes
// move with it.
constexpr GpuSamplerSetter kGpuSamplerSetters[] = {
    {"gpu_set_texfilter", false, GpuSamplerValue::Filter, SS_MAGFILTER,
     "gpu_set_texfilter() - should be passed a single parameter"},
    {"gpu_set_tex_filter", false, GpuSamplerValue::Filter, SS_MAGFILTER,
     "gpu_set_texfilter() - should be passed a single parameter"},
    {"gpu_set_texfilter_ext", true, GpuSamplerValue::Filter, SS_MAGFILTER,
     "gpu_set_texfilter_ext() - incorrect number of parameters, should be (stage,linear)"},
    {"gpu_set_tex_filter_ext", true, GpuSamplerValue::Filter, SS_MAGFILTER,
     "gpu_set_texfilter_ext() - incorrect number of parameters, should be (stage,linear)"},
    {"gpu_set_texrepeat", false, GpuSamplerValue::Repeat, SS_ADDRESSU,
     "gpu_set_texrepeat() - should be passed a single parameter"},
    {"gpu_set_tex_repeat", false, GpuSamplerValue::Repeat, SS_ADDRESSU,
     "gpu_set_texrepeat() - should be passed a single parameter"},
    {"gpu_set_texrepeat_ext", true, GpuSamplerValue::Repeat, SS_ADDRESSU,
     "gpu_set_texrepeat_ext() - incorrect number of parameters, should be (stage,repeat)"},
    {"gpu_set_tex_repeat_ext", true, GpuSamplerValue::Repeat, SS_ADDRESSU,
     "gpu_set_texrepeat_ext() - incorrect number of parameters, should be (stage,repeat)"},
    {"gpu_set_tex_mip_filter", false, GpuSamplerValue::Integer, SS_MIPFILTER,
     "gpu_set_texmipfilter() - should be passed a single parameter"},
    {"gpu_set_tex_mip_filter_ext", true, GpuSamplerValue::Integer, SS_MIPFILTER,
     "gpu_set_texmipfilter_ext() - incorrect number of parameters, should be (stage,filter)"},
    {"gpu_set_tex_mip_enable", false, GpuSamplerValue::Integer, SS_MIPENABLE,
     "gpu_set_texmipenable() - should be passed a single parameter"},
    {"gpu_set_tex_mip_enable_ext", true, GpuSamplerValue::Integer, SS_MIPENABLE,
     "gpu_set_texmipenable_ext() - incorrect number of parameters, should be (stage,mipenable)"},
    {"gpu_set_tex_mip_bias", false, GpuSamplerValue::Float, SS_MIPBIAS,
     "gpu_set_texmipbias() - should be passed a single parameter"},
    {"gpu_set_tex_mip_bias_ext", true, GpuSamplerValue::Float, SS_MIPBIAS,
     "gpu_set_texmipbias_ext() - incorrect number of parameters, should be (stage,bias)"},
    {"gpu_set_tex_min_mip", false, GpuSamplerValue::Float, SS_MINMIP,
     "gpu_set_texminmip() - should be passed a single parameter"},
    {"gpu_set_tex_min_mip_ext", true, GpuSamplerValue::Float, SS_MINMIP,
     "gpu_set_texminmip_ext() - incorrect number of parameters, should be (stage,minmip)"},
    {"gpu_set_tex_max_mip", false, GpuSamplerValue::Float, SS_MAXMIP,
     "gpu_set_texmaxmip() - should be passed a single parameter"},
    {"gpu_set_tex_max_mip_ext", true, GpuSamplerValue::Float, SS_MAXMIP,
     "gpu_set_texmaxmip_ext() - incorrect number of parameters, should be (stage,maxmip)"},
    {"gpu_set_tex_max_aniso", false, GpuSamplerValue::Aniso, SS_MAXANISO,
     "gpu_set_texmaxaniso() - should be passed a single parameter"},
    {"gpu_set_tex_max_aniso_ext", true, GpuSamplerValue::Aniso, SS_MAXANISO,
     "gpu_set_texmaxaniso_ext() - incorrect number of parameters, should be (stage,maxaniso)"},
};

// Writes one already encoded value to one stage. Only the requested state changes here; it is
// applied at the manager's next Flush. The stage needs no check at this point because
// SetSamplerState drops one that is out of range.
void GpuSampler_SetStage(const GpuSamplerSetter& setter, int32_t stage, uint32_t value)
{
    RenderStateManager& m = g_RenderStateManager;
    if (setter.value == GpuSamplerValue::Filter) {
        // Both filters get the same word, which is what lets IsStage0Filtered judge the filtering
        // from the magnification state alone.
        m.SetSamplerState(stage, SS_MAGFILTER, value);
        m.SetSamplerState(stage, SS_MINFILTER, value);
    } else if (setter.value == GpuSamplerValue::Repeat) {
        m.SetSamplerState(stage, SS_ADDRESSU, value);
        m.SetSamplerState(stage, SS_ADDRESSV, value);
    } else {
        // The remaining kinds touch a single state, the one named in the row, for example
        // SS_MIPBIAS for row 12.
        m.SetSamplerState(stage, setter.kind, value);
    }
}

// Body shared by the twenty wrappers. N picks the row, the argument count is checked, the value is
// encoded once, and the result goes to one stage or to all of them. The instance parameters stay
// unnamed because the states are global and do not depend on who calls.
template <size_t N>
void F_GpuSamplerSetter(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const GpuSamplerSetter& setter = kGpuSamplerSetters[N];
    // Set before the checks so that the early returns leave -1 in the result as well.
    RValue_AssignReal(&result, -1.0);
    // The index of the value also gives the required count: index 0 means exactly one argument,
    // index 1 exactly two. The count is tested before args is read, so neither layout reads past
    // the arguments.
    const int32_t valueIndex = setter.oneStage ? 1 : 0;
    if (argc != valueIndex + 1) {
        Error_ShowText(setter.error);
        return;
    }
    uint32_t value = 0;
    switch (setter.value) {
    case GpuSamplerValue::Filter: value = Arg_GetBool(args, valueIndex) ? 1u : 0u; break;
    case GpuSamplerValue::Repeat: value = Arg_GetBool(args, valueIndex) ? 0u : 1u; break;
    // The integer is passed on without a range check, keeping its bits: -1 becomes 0xFFFFFFFF.
    case GpuSamplerValue::Integer: value = static_cast<uint32_t>(Arg_GetInt32(args, valueIndex)); break;
    // Stores the float's bit pattern, not a rounded number: 0.5 becomes 0x3F000000, where a plain
    // cast would give 0. SamplerState_IsFloat has to name the same kinds, or gpu_get_state would
    // hand the pattern back as an integer.
    case GpuSamplerValue::Float: value = RenderState_FloatBits(Arg_GetFloat(args, valueIndex)); break;
    case GpuSamplerValue::Aniso: {
        const int32_t aniso = Arg_GetInt32(args, valueIndex);
        // Returns before anything is written, so a refused value leaves the stages as they were. 0
        // and 17 are refused, 1 and 16 pass.
        if (aniso < 1 || aniso > 16) {
            g_OutputConsole->Output("gpu_set_tex_max_aniso() - value must be between 1 and 16");
            return;
        }
        value = static_cast<uint32_t>(aniso);
        break;
    }
    }
    if (setter.oneStage) {
        GpuSampler_SetStage(setter, Arg_GetInt32(args, 0), value);
        return;
    }
    // A stage that already holds the value is skipped by the manager, so repeating a call marks
    // nothing new as dirty.
    for (int32_t stage = 0; stage < TEXTURE_STAGE_COUNT; ++stage) GpuSampler_SetStage(setter, stage, value);
}

}  // namespace

// Rows 0 and 1 differ only in the spelling of the name, so this and the next wrapper behave alike
// and show the same error text.
void F_GpuSetTexfilter(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    F_GpuSamplerSetter<0>(result, self, other, argc, args);
}

void F_GpuSetTexFilter(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    F_GpuSamplerSetter<1>(result, self, other, argc, args);
}

void F_GpuSetTexfilterExt(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    F_GpuSamplerSetter<2>(result, self, other, argc, args);
}

void F_GpuSetTexFilterExt(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    F_GpuSamplerSetter<3>(result, self, other, argc, args);
}

void F_GpuSetTexrepeat(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    F_GpuSamplerSetter<4>(result, self, other, argc, args);
}

void F_GpuSetTexRepeat(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    F_GpuSamplerSetter<5>(result, self, other, argc, args);
}

// Takes (stage, repeat): the arguments (2, true) store 0 in both addressing states of stage 2 and
// leave the other stages alone.
void F_GpuSetTexrepeatExt(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    F_GpuSamplerSetter<6>(result, self, other, argc, args);
}

void F_GpuSetTexRepeatExt(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    F_GpuSamplerSetter<7>(result, self, other, argc, args);
}

void F_GpuSetTexMipFilter(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    F_GpuSamplerSetter<8>(result, self, other, argc, args);
}

void F_GpuSetTexMipFilterExt(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    F_GpuSamplerSetter<9>(result, self, other, argc, args);
}

// The row is of the Integer kind, so the number is stored as given and is not reduced to 0 or 1.
void F_GpuSetTexMipEnable(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    F_GpuSamplerSetter<10>(result, self, other, argc, args);
}

void F_GpuSetTexMipEnableExt(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    F_GpuSamplerSetter<11>(result, self, other, argc, args);
}

// A negative bias survives because the sign is part of the stored pattern: -1.0 becomes
// 0xBF800000.
void F_GpuSetTexMipBias(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    F_GpuSamplerSetter<12>(result, self, other, argc, args);
}

void F_GpuSetTexMipBiasExt(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    F_GpuSamplerSetter<13>(result, self, other, argc, args);
}

void F_GpuSetTexMinMip(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    F_GpuSamplerSetter<14>(result, self, other, argc, args);
}

void F_GpuSetTexMinMipExt(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    F_GpuSamplerSetter<15>(result, self, other, argc, args);
}

void F_GpuSetTexMaxMip(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    F_GpuSamplerSetter<16>(result, self, other, argc, args);
}

void F_GpuSetTexMaxMipExt(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    F_GpuSamplerSetter<17>(result, self, other, argc, args);
}

void F_GpuSetTexMaxAniso(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    F_GpuSamplerSetter<18>(result, self, other, argc, args);
}

// The value is checked before the stage is read, so a bad anisotropy is reported even when the
// stage would have been ignored.
void F_GpuSetTexMaxAnisoExt(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    F_GpuSamplerSetter<19>(result, self, other, argc, args);
}
