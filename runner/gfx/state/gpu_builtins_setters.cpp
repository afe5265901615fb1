// The gpu_set_* built-ins of render states. Every setter answers -1.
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

// Reads the values of a setter that takes n of them either as arguments or
// as one array of the values; false after reporting when neither fits.
class GpuSetterValues {
public:
    // Only keeps the pointer, so the object must not outlive the argument list of the call it was
    // built in.
    GpuSetterValues(int32_t argc, RValue* args) : m_argc(argc), m_args(args) {}

    // minimum: the least length an array may have; exact: it must be n long.
    bool Read(int32_t n, bool exact, const char* countError, const char* arrayError)
    {
        // A full argument list is tried first. The callers ask for 2 or 4 values, so a single
        // argument can only mean the array form and the two forms never clash.
        if (m_argc == n) {
            m_items = m_args;
            return true;
        }
        if (m_argc != 1) {
            Error_ShowText(countError);
            return false;
        }
        int32_t length = 0;
        m_items = GfxBuiltin_ArrayItems(&m_args[0], &length);
        // The null test comes first, so the length counts only when there are items. With n = 2
        // and exact false, an array of 3 passes and its first two values are used; with n = 4 and
        // exact true, an array of 5 is refused.
        if (m_items == nullptr || (exact ? length != n : length < n)) {
            Error_ShowText(arrayError);
            return false;
        }
        return true;
    }
    // The accessors read through m_items without a check, so they may be called only after Read
    // returned true and with i below the n it was given.
    double Real(int32_t i) const { return Arg_GetReal(m_items, i); }
    int32_t Int(int32_t i) const { return Arg_GetInt32(m_items, i); }
    uint32_t UInt(int32_t i) const { return Arg_GetUInt32(m_items, i); }
    float Float(int32_t i) const { return Arg_GetFloat(m_items, i); }

private:
    int32_t m_argc;
    RValue* m_args;
    // Points either at the arguments themselves or at the items of the script's array; nothing is
    // copied. It can be left non-null by a failed Read, so the return value is what counts.
    const RValue* m_items = nullptr;
};

// Flag reduces the argument to 1 or 0 through its truth value; Integer passes the number on.
enum class GpuSetterKind : uint8_t { Flag, Integer };

// Describes a built-in that takes one argument and writes one render state; setters with several
// values or side effects have functions of their own.
struct GpuRenderSetter {
    const char* name;
    int32_t state;
    GpuSetterKind kind;
    const char* error;
};

// Rows are selected by position from the wrappers at the end, 0 to 6, so a new row belongs at the
// end or the later indexes must be changed with it.
constexpr GpuRenderSetter kGpuRenderSetters[] = {
    {"gpu_set_blendenable", RS_BLENDENABLE, GpuSetterKind::Flag,
     "gpu_set_blendenable() - wrong number of parameters (takes a single true\false parameter)"},
    {"gpu_set_ztestenable", RS_ZTESTENABLE, GpuSetterKind::Flag,
     "gpu_set_ztestenable() - wrong number of parameters (takes a single true\false parameter)"},
    {"gpu_set_zwriteenable", RS_ZWRITEENABLE, GpuSetterKind::Flag,
     "gpu_set_zwriteenable() - wrong number of parameters (takes a single true\false parameter)"},
    {"gpu_set_alphatestenable", RS_ALPHATESTENABLE, GpuSetterKind::Flag,
     "gpu_set_alphatestenable() - wrong number of parameters (takes a single true\false parameter)"},
    {"gpu_set_alphatestref", RS_ALPHATESTREF, GpuSetterKind::Integer,
     "gpu_set_alphatestref() - wrong number of parameters (takes a single alpha value (0-255) parameter)"},
    {"gpu_set_zfunc", RS_ZFUNC, GpuSetterKind::Integer, "gpu_set_zfunc() - should be passed a single parameter"},
    {"gpu_set_cullmode", RS_CULLMODE, GpuSetterKind::Integer,
     "gpu_set_cullmode() - should be passed a single parameter"},
};

// Shared body of the seven one-value setters. Each instantiation reads its row, checks the count
// and makes a single request to the state manager, which ignores it if the value is already the
// requested one.
template <size_t N>
void F_GpuRenderSetter(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const GpuRenderSetter& setter = kGpuRenderSetters[N];
    RValue_AssignReal(&result, -1.0);
    if (argc != 1) {
        Error_ShowText(setter.error);
        return;
    }
    // For a Flag row any true value gives 1, so two different true arguments count as the same
    // request. For an Integer row the bits are kept, so a negative number becomes a large unsigned
    // one.
    const uint32_t value = setter.kind == GpuSetterKind::Flag ? (Arg_GetBool(args, 0) ? 1u : 0u)
                                                              : static_cast<uint32_t>(Arg_GetInt32(args, 0));
    g_RenderStateManager.SetRenderState(setter.state, value);
}

}  // namespace

void F_GpuSetDepth(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_AssignReal(&result, -1.0);
    if (argc != 1) {
        Error_ShowText("gpu_set_depth() - wrong number of parameters (takes a single numeric parameter)");
        return;
    }
    // The depth is a plain global, not a render state: the write takes effect at once, sets no
    // dirty bit and does not wait for a Flush.
    g_GR_Depth = Arg_GetFloat(args, 0);
}

void F_GpuSetBlendMode(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_AssignReal(&result, -1.0);
    if (argc != 1) {
        Error_ShowText("gpu_set_blendmode() - should be passed a single parameter");
        return;
    }
    GR_SetBlendMode(Arg_GetInt32(args, 0));
    // GR_SetBlendMode sets the four blend factors but not this switch, so it is cleared here.
    // Otherwise separate alpha left on by gpu_set_blendmode_ext_sepalpha would outlast the change
    // of mode.
    g_RenderStateManager.SetRenderState(RS_SEPALPHAENABLE, 0);
}

// Takes the source and destination factor as two arguments or as an array of at least two values.
// The factors are not checked against a list of known ones.
void F_GpuSetBlendModeExt(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_AssignReal(&result, -1.0);
    GpuSetterValues values(argc, args);
    if (!values.Read(2, false, "gpu_set_blendmode_ext() - should be passed two parameters",
                     "gpu_set_blendmode_ext() - invalid array (must be 2 values)"))
        return;
    const auto src = static_cast<uint32_t>(values.Int(0));
    const auto dest = static_cast<uint32_t>(values.Int(1));
    RenderStateManager& m = g_RenderStateManager;
    // The alpha factors are set to the same pair although separate alpha is turned off below, so
    // the requested states never keep alpha factors from an earlier call.
    m.SetRenderState(RS_SRCBLEND, src);
    m.SetRenderState(RS_SRCBLENDALPHA, src);
    m.SetRenderState(RS_DESTBLEND, dest);
    m.SetRenderState(RS_DESTBLENDALPHA, dest);
    m.SetRenderState(RS_SEPALPHAENABLE, 0);
}

// The values come as colour source, colour destination, alpha source, alpha destination. Unlike
// the two-value form, an array must have exactly four.
void F_GpuSetBlendModeExtSepAlpha(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_AssignReal(&result, -1.0);
    GpuSetterValues values(argc, args);
    if (!values.Read(4, true, "gpu_set_blendmode_ext_sepalpha() - should be passed four parameters",
                     "gpu_set_blendmode_ext_sepalpha() - invalid array (must be 4 values)"))
        return;
    RenderStateManager& m = g_RenderStateManager;
    m.SetRenderState(RS_SRCBLEND, static_cast<uint32_t>(values.Int(0)));
    m.SetRenderState(RS_DESTBLEND, static_cast<uint32_t>(values.Int(1)));
    m.SetRenderState(RS_SRCBLENDALPHA, static_cast<uint32_t>(values.Int(2)));
    m.SetRenderState(RS_DESTBLENDALPHA, static_cast<uint32_t>(values.Int(3)));
    m.SetRenderState(RS_SEPALPHAENABLE, 1);
}

void F_GpuSetColourWriteEnable(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_AssignReal(&result, -1.0);
    GpuSetterValues values(argc, args);
    if (!values.Read(4, true, "gpu_set_colourwriteenable() - should be passed four parameters",
                     "gpu_set_colourwriteenable() - invalid array (must be 4 values)"))
        return;
    uint32_t mask = 0;
    // Argument position is bit position: the values (1, 0, 0, 1) give 1 | 8 = 9, four non-zero
    // values give 15 and four zeros give 0. Anything other than zero counts as on, negative
    // numbers included.
    for (int32_t channel = 0; channel < 4; ++channel)
        if (values.Real(channel) != 0.0) mask |= 1u << channel;
    g_RenderStateManager.SetRenderState(RS_COLORWRITEENABLE, mask);
}

// Turning fog off keeps its colour and distances for the next time.
void F_GpuSetFog(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_AssignReal(&result, -1.0);
    GpuSetterValues values(argc, args);
    if (!values.Read(4, true, "gpu_set_fog() - wrong number of parameters (parameters are (enable, color, start, end))",
                     "gpu_set_fog() - invalid array (must be 4 values)"))
        return;
    const auto enable = static_cast<uint32_t>(values.Int(0));
    RenderStateManager& m = g_RenderStateManager;
    m.SetRenderState(RS_FOGENABLE, enable);
    // The other three values are not even converted when fog is turned off, but all four still
    // have to be passed for Read to succeed.
    if (enable == 0) return;
    // Keeps the low 24 bits of the colour and forces the top byte to full: 0x0000FF becomes
    // 0xFF0000FF, and whatever the script had in the top byte is lost.
    m.SetRenderState(RS_FOGCOLOR, (values.UInt(1) & 0xFFFFFFu) | 0xFF000000u);
    // Both distances are stored as float bit patterns, for example 100.0 as 0x42C80000.
    // RenderState_IsFloat lists these same two states so that reading them back decodes the
    // pattern.
    m.SetRenderState(RS_FOGSTART, RenderState_FloatBits(values.Float(2)));
    m.SetRenderState(RS_FOGEND, RenderState_FloatBits(values.Float(3)));
}

// Row 0 of kGpuRenderSetters; this and the three wrappers after it use Flag rows, so they request
// 0 or 1.
void F_GpuSetBlendenable(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    F_GpuRenderSetter<0>(result, self, other, argc, args);
}

void F_GpuSetZtestenable(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    F_GpuRenderSetter<1>(result, self, other, argc, args);
}

void F_GpuSetZwriteenable(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    F_GpuRenderSetter<2>(result, self, other, argc, args);
}

void F_GpuSetAlphatestenable(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    F_GpuRenderSetter<3>(result, self, other, argc, args);
}

void F_GpuSetAlphatestref(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    F_GpuRenderSetter<4>(result, self, other, argc, args);
}

// From an Integer row, so the comparison number reaches the state manager unchanged and unchecked.
void F_GpuSetZfunc(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    F_GpuRenderSetter<5>(result, self, other, argc, args);
}

void F_GpuSetCullmode(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    F_GpuRenderSetter<6>(result, self, other, argc, args);
}
