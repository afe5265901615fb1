/*
 * Answers game code's questions about the machine by asking the platform layer and turning each
 * answer into a script value. The display, identifier and version helpers put a fixed fallback in
 * place of a failed query, so their callers need no error path. F_OsGetInfo joins the identifier
 * to the graphics device's details in a new map and returns the map's number.
 */
#include "runner/system/os_info.h"

#include "platform/kernel/process.h"
#include "platform/net/network_state.h"
#include "platform/window/game_window.h"
#include "runner/collections/ds_entry_points.h"
#include "runner/collections/ds_registry.h"
#include "runner/core/string/string_helpers.h"
#include "runner/core/value/value.h"
#include "runner/gfx/gr_device.h"
#include "runner/script/argument_getters.h"

namespace {

constexpr float kDefaultDpi = 96.0f;

// One query fills both densities, and the flag picks which to return; a failed query gives the
// default for either.
float Dpi(bool vertical)
{
    float across = 0.0f;
    float down = 0.0f;
    if (!Desktop_GetDisplayDpi(Desktop_GetPrimaryDisplay(), &across, &down)) return kDefaultDpi;
    return vertical ? down : across;
}

// Builds the pointer value by hand, because the rows F_OsGetInfo passes to
// DsMap_CreateFromPairArray hold only a number and a text.
void AddPointer(int32_t map, const char* key, void* pointer)
{
    RValue value;
    value.ptr = pointer;
    value.flags = 0;
    value.kind = VALUE_PTR;
    DsMap_AddValue(map, key, &value);
}

}  // namespace

float Display_GetDpiX() { return Dpi(false); }
float Display_GetDpiY() { return Dpi(true); }

std::string Machine_GetId()
{
    std::string id = Process_MachineId();
    return id.empty() ? "NOT SUPPORTED" : id;
}

double OS_GetVersion()
{
    int major = 0;
    int minor = 0;
    if (!Process_KernelVersion(&major, &minor)) return -1.0;
    // Version 6.5 gives 6 * 65536 + 5 = 393221. The major number is widened before multiplying, so
    // the product cannot overflow an int.
    return static_cast<double>(major) * 65536.0 + minor;
}

void F_OsGetInfo(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    // The adapter as the driver describes it; this platform reports no
    // vendor, device or memory numbers.
    const char* adapter = GR_D3D_Device != nullptr ? GR_D3D_Device->Info().name : "";
    // Kept in a local because the "udid" row below points into it; it must live until the map has
    // been built.
    const std::string id = Machine_GetId();
    const DsMapPair pairs[] = {
        {"video_adapter_description", 0.0, adapter},
        {"video_adapter_vendorid", 0.0, nullptr},
        {"video_adapter_deviceid", 0.0, nullptr},
        {"video_adapter_subsysid", 0.0, nullptr},
        {"video_adapter_revision", 0.0, nullptr},
        {"video_adapter_dedicatedvideomemory", 0.0, nullptr},
        {"video_adapter_dedicatedsystemmemory", 0.0, nullptr},
        {"video_adapter_sharedsystemmemory", 0.0, nullptr},
        {"udid", 0.0, id.c_str()},
        {"is64bit", 1.0, nullptr},
    };
    // Held to the end of the function, so other code that takes this lock cannot meet the map
    // before its pointer entries are in.
    DsLockScope lock;
    const int32_t map = DsMap_CreateFromPairArray(pairs, static_cast<int32_t>(std::size(pairs)));
    // One device stands for the device, its context and its swap chain.
    for (const char* key : {"video_d3d11_device", "video_d3d11_context", "video_d3d11_swapchain"})
        AddPointer(map, key, GR_D3D_Device);
    RValue_InitReal(&result, map);
}

void F_DisplayGetDpiX(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue_InitReal(&result, Display_GetDpiX());
}

void F_DisplayGetDpiY(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue_InitReal(&result, Display_GetDpiY());
}

void F_OsIsNetworkConnected(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const int32_t mode = argc > 0 ? Arg_GetInt32(args, 0) : 1;
    // A mode outside the range answers false without asking about the network, so here false does
    // not mean offline.
    if (mode < 0 || mode > 3) {
        Debug_Printf("os_is_network_connected called with unsupported attempt_connection parameter (%d)\n", mode);
        RValue_InitBool(&result, false);
        return;
    }
    RValue_InitBool(&result, Network_IsConnected());
}

void F_OsPowersaveEnable(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // The argument is read and the outcome dropped; result is left untouched.
    if (argc > 0) Arg_GetBool(args, 0);
}
