// Replaced by W2.11's operating-system services: until then every variable
// reads as "unknown", the real -1.
#include "runner/core/value/value.h"
#include "runner/system/os_variables.h"

namespace {

bool Unknown(RValue* out)
{
    RValue_AssignReal(out, -1.0);
    return true;
}

}  // namespace

bool OSVariable_GetType(CInstance* /*self*/, int32_t /*index*/, RValue* out) { return Unknown(out); }
bool OSVariable_GetDevice(CInstance* /*self*/, int32_t /*index*/, RValue* out) { return Unknown(out); }
bool OSVariable_GetVersion(CInstance* /*self*/, int32_t /*index*/, RValue* out) { return Unknown(out); }
bool OSVariable_GetBrowser(CInstance* /*self*/, int32_t /*index*/, RValue* out) { return Unknown(out); }
bool OSVariable_GetBrowserWidth(CInstance* /*self*/, int32_t /*index*/, RValue* out) { return Unknown(out); }
bool OSVariable_GetBrowserHeight(CInstance* /*self*/, int32_t /*index*/, RValue* out) { return Unknown(out); }
