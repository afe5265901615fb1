// Surface built-ins: making, freeing, resizing and querying surfaces, and
// directing drawing into them.
#include "runner/gfx/surface/surface_builtins.h"

#include <cstdio>
#include <cstring>

#include "runner/core/routine_arguments.h"
#include "runner/core/error/error.h"
#include "runner/core/value/value.h"
#include "runner/debug/debugger_link.h"
#include "runner/gamedata/game_data.h"
#include "runner/gfx/gr_device.h"
#include "runner/gfx/surface/surfaces.h"
#include "runner/script/argument_getters.h"
#include "runner/script/builtin_table.h"

// Turns script arguments into GR_Surface calls and puts the outcome in the script's result.
// Surface arguments mostly pass through SurfaceBuiltin_Surface, and refused calls show an error
// and return early. Resizing the application surface is the one delayed operation: the size goes
// into these globals and the flag is raised, and the surface is remade later. Creating, freeing
// and directly resizing a surface also send a line to the debugger.
bool g_ApplicationSurfaceResizePending = false;
int32_t g_ApplicationSurfaceNewWidth = 0;
int32_t g_ApplicationSurfaceNewHeight = 0;

namespace {

constexpr int32_t kDebugEventGraphics = 4;

// A line for the debugger's event view, in a game built for debugging.
template <typename... Values>
void SurfaceDebugEvent(const char* format, Values... values)
{
    // Events go out only while debugByte is zero; the check comes first so that other games skip
    // the formatting too.
    if (g_GameHeader.debugByte != 0) return;
    char text[96];
    // Text past 95 characters is cut off, since the last byte holds the terminator.
    std::snprintf(text, sizeof text, format, values...);
    Debug_AddEvent(text, kDebugEventGraphics);
}

}  // namespace

int32_t SurfaceBuiltin_Surface(const RValue* args, int32_t index)
{
    return Arg_GetRefValidated(args, index, REFTYPE_SURFACE, nullptr);
}

bool SurfaceBuiltin_Exists(int32_t surface)
{
    if (GR_Surface_Exists(surface)) return true;
    Error_Show("Trying to use non-existing surface.");
    return false;
}

void F_SurfaceCreate(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* given)
{
    // The result starts at 0, so each refusal below can simply return and the script gets 0
    // instead of a surface.
    RValue_AssignReal(&result, 0.0);
    // The size is read, as undefined when the call leaves it out.
    const RoutineArguments read(given, argc, 2);
    RValue* const args = read.Values();
    const int32_t width = Arg_GetInt32(args, 0);
    const int32_t height = Arg_GetInt32(args, 1);
    if (width < 1 || height < 1) {
        Error_Show("Can't create a surface with either a width or height with a value less than or equal to zero");
        return;
    }
    // The third argument is read only when argc says it was passed. Otherwise the format is 6, the
    // one SurfaceRead_Save accepts.
    const uint32_t format = argc > 2 ? static_cast<uint32_t>(Arg_GetInt32(args, 2)) : 6;
    if (!GR_Surface_FormatIsKnown(format)) {
        Error_Show("Surface can't be created with format %d\n", static_cast<int32_t>(format));
        return;
    }
    // Tested after the known-format check, so a number that is no format at all gets its own
    // message and only real formats are put to this test.
    if (!GR_Surface_FormatSupported(format)) {
        Error_Show("Platform doesn't support surface created with format %d\n", static_cast<int32_t>(format));
        return;
    }
    const int32_t surface = GR_Surface_Create(width, height, -1, format);
    // The 0 assigned at the top is released before result is set up afresh as a surface reference.
    RValue_Release(&result);
    RValue_InitRefTyped(&result, REFTYPE_SURFACE, surface);
    SurfaceDebugEvent("Create %ix%i surface (id %i)", width, height, surface);
}

void F_SurfaceCreateExt(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    Error_Show("surface_create_ext() not supported");
    RValue_AssignReal(&result, -1.0);
}

void F_SurfaceFree(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int32_t surface = SurfaceBuiltin_Surface(args, 0);
    // A negative id is passed over without an error, so there is nothing to free and no debugger
    // line.
    if (surface < 0) return;
    // Refused while the surface is a drawing target, so the target stack isn't left naming a
    // surface that has been freed.
    if (GR_Surface_IsInUse(surface)) {
        Error_Show(
            "Surface in use via surface_set_target(). It can not be freed until it has been removed from the "
            "surface stack.");
        return;
    }
    GR_Surface_Free(surface, false);
    SurfaceDebugEvent("Free surface (id %i)", surface);
}

void F_SurfaceExists(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    // A value of the wrong kind is no surface, not a mistake to report.
    const auto surface = static_cast<int32_t>(Arg_GetRef(args, 0, REFTYPE_SURFACE, true));
    RValue_AssignReal(&result, GR_Surface_Exists(surface) ? 1.0 : 0.0);
}

void F_SurfaceResize(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int32_t surface = SurfaceBuiltin_Surface(args, 0);
    const int32_t width = Arg_GetInt32(args, 1);
    const int32_t height = Arg_GetInt32(args, 2);
    // Both sides must lie in 1 to 8192, ends included: 8192 by 1 passes, 8193 by 1 doesn't. The
    // refusals in this function return without writing result.
    if (width < 1 || width > 8192 || height < 1 || height > 8192) {
        Error_Show("Invalid surface dimensions");
        return;
    }
    // Handled before the existence check below, because the application surface may be sized
    // before it is made. Only the request is stored, so a second call before it is served replaces
    // the first, and the 1 returned means accepted, not yet resized.
    if (surface == g_ApplicationSurface) {
        g_ApplicationSurfaceNewWidth = width;
        g_ApplicationSurfaceNewHeight = height;
        g_ApplicationSurfaceResizePending = true;
        // Not made yet (a game sizing it as it starts): it is made at this
        // size in the next frame, and the device readies its memory meanwhile.
        if (!GR_Surface_Exists(surface) && GR_D3D_Device != nullptr)
            GR_D3D_Device->ExpectTarget(width, height, RenderFormat::RGBA8);
        RValue_AssignReal(&result, 1.0);
        return;
    }
    if (!GR_Surface_Exists(surface)) {
        Error_Show("Surface does not exist");
        return;
    }
    if (!GR_Surface_Resize(surface, width, height)) return;
    RValue_AssignReal(&result, 1.0);
    SurfaceDebugEvent("Resize surface to %ix%i (id %i)", width, height, surface);
}

void F_SurfaceFormatIsSupported(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const auto format = static_cast<uint32_t>(Arg_GetInt32(args, 0));
    // An unknown format gives 0 without the support test being asked about it.
    RValue_AssignReal(&result, GR_Surface_FormatIsKnown(format) && GR_Surface_FormatSupported(format) ? 1.0 : 0.0);
}

void F_SurfaceGetFormat(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_AssignReal(&result, GR_Surface_GetFormat(SurfaceBuiltin_Surface(args, 0)));
}

void F_SurfaceGetWidth(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_AssignReal(&result, GR_Surface_GetWidth(SurfaceBuiltin_Surface(args, 0)));
}

void F_SurfaceGetHeight(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_AssignReal(&result, GR_Surface_GetHeight(SurfaceBuiltin_Surface(args, 0)));
}

void F_SurfaceGetTexture(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_AssignInt64(&result, GR_Surface_GetTexture(SurfaceBuiltin_Surface(args, 0)));
}

void F_SurfaceSetTarget(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    // Slot 0 is fixed here, while F_SurfaceSetTargetExt takes the slot from the script. The result
    // is 1 when the target was set and 0 when it was refused.
    RValue_AssignReal(&result, GR_Surface_SetTarget(0, SurfaceBuiltin_Surface(args, 0)) ? 1.0 : 0.0);
}

void F_SurfaceSetTargetExt(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int32_t slot = Arg_GetInt32(args, 0);
    RValue_AssignReal(&result, GR_Surface_SetTarget(slot, SurfaceBuiltin_Surface(args, 1)) ? 1.0 : 0.0);
}

void F_SurfaceGetTarget(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue_AssignReal(&result, GR_Surface_GetTarget());
}

void F_SurfaceGetTargetExt(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_AssignReal(&result, GR_Surface_GetTargetExt(Arg_GetInt32(args, 0)));
}

void F_SurfaceResetTarget(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue_AssignReal(&result, GR_Surface_ResetTarget() ? 1.0 : 0.0);
}

void F_SurfaceDepthDisable(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    // The script says whether to disable depth, but the flag says whether it is on, so the value
    // is turned round here and again in F_SurfaceGetDepthDisable: passing true stores false, which
    // reads back as 1.
    g_SurfaceDepthBuffers = !Arg_GetBool(args, 0);
}

void F_SurfaceGetDepthDisable(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue_AssignReal(&result, g_SurfaceDepthBuffers ? 0.0 : 1.0);
}
