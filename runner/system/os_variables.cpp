// The read-only variables that describe the system: Windows as games have
// always been told (os_type 0), no device or browser, the system's version,
// and the drawing surface's size.
#include "runner/system/os_variables.h"

#include "runner/core/value/value.h"
#include "runner/gfx/gr_device.h"
#include "runner/system/os_info.h"

namespace {

bool Real(RValue* out, double value)
{
    RValue_AssignReal(out, value);
    return true;
}

}  // namespace

bool OSVariable_GetType(CInstance*, int32_t, RValue* out) { return Real(out, 0.0); }
bool OSVariable_GetDevice(CInstance*, int32_t, RValue* out) { return Real(out, -1.0); }
bool OSVariable_GetVersion(CInstance*, int32_t, RValue* out) { return Real(out, OS_GetVersion()); }
bool OSVariable_GetBrowser(CInstance*, int32_t, RValue* out) { return Real(out, -1.0); }
bool OSVariable_GetBrowserWidth(CInstance*, int32_t, RValue* out)
{
    return Real(out, g_GraphicsDevice.backBufferWidth);
}
bool OSVariable_GetBrowserHeight(CInstance*, int32_t, RValue* out)
{
    return Real(out, g_GraphicsDevice.backBufferHeight);
}
