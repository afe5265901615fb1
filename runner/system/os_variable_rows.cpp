// The os family of the built-in variable table, all read-only.
#include "runner/system/os_variables.h"

namespace {

constexpr GlobalVariableRow kOSRows[] = {
    {"os_type", OSVariable_GetType, nullptr},
    {"os_device", OSVariable_GetDevice, nullptr},
    {"os_version", OSVariable_GetVersion, nullptr},
    {"os_browser", OSVariable_GetBrowser, nullptr},
    {"browser_width", OSVariable_GetBrowserWidth, nullptr},
    {"browser_height", OSVariable_GetBrowserHeight, nullptr},
};

}  // namespace

std::span<const GlobalVariableRow> OSVariable_Rows() { return kOSRows; }
