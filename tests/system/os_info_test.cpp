// What game code learns of the machine: the os variables, os_get_info, the
// display density, the network state and the raw device mouse positions.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "platform/net/network_state.h"
#include "runner/bindings/builtin_registry.h"
#include "runner/collections/ds_entry_points.h"
#include "runner/collections/ds_map.h"
#include "runner/gfx/gr_device.h"
#include "runner/input/io_window_handlers.h"
#include "runner/system/os_info.h"
#include "runner/system/os_variables.h"
#include "tests/support/builtin_calls.h"
#include "tests/support/capturing_console.h"
#include "tests/support/runner_fixture.h"

namespace os_info_test {

// Compares what scripts are told about the machine with facts the tests read or set themselves.
// Variables are read by calling their getters directly, functions by name through the registered
// groups. Some expected values come from the running Linux system, so they differ between
// machines; others come from global state, the graphics device and the pointer table, which a test
// fills just before it asks.
class OsInfo : public test_support::RunnerTest, protected test_support::BuiltinCalls {
protected:
    static void SetUpTestSuite() { BuiltinRegistry_RegisterGroups(); }
    // The map's value of a string key; null when it has none.
    static const RValue* Find(int32_t map, const char* key)
    {
        // The map is searched by value, so the key is wrapped first. The pointer returned refers
        // to the entry inside the map and must not be used once that entry is gone. The index must
        // name a live map.
        qwl::Value name(key);
        const DsMapEntry* entry = DsMap_Get(map)->Find(name.get());
        return entry != nullptr ? &entry->value : nullptr;
    }
    static double Variable(bool (*getter)(CInstance*, int32_t, RValue*))
    {
        // Starts as undefined so that the getter writes over a valid value and a real read
        // afterwards comes from it.
        RValue out;
        RValue_InitUndefined(&out);
        EXPECT_TRUE(getter(nullptr, 0, &out));
        return RValue_ToReal(&out);
    }
};

TEST_F(OsInfo, TheOsVariablesDescribeWindowsWithoutADeviceOrBrowser)
{
    EXPECT_EQ(Variable(OSVariable_GetType), 0.0);
    EXPECT_EQ(Variable(OSVariable_GetDevice), -1.0);
    EXPECT_EQ(Variable(OSVariable_GetBrowser), -1.0);
    // The browser's size is that of the back buffer, even though the browser itself is reported as
    // -1.
    g_GraphicsDevice.backBufferWidth = 800;
    g_GraphicsDevice.backBufferHeight = 450;
    EXPECT_EQ(Variable(OSVariable_GetBrowserWidth), 800.0);
    EXPECT_EQ(Variable(OSVariable_GetBrowserHeight), 450.0);

    // The running system's release, major and minor.
    int major = 0;
    int minor = 0;
    std::ifstream release("/proc/sys/kernel/osrelease");
    std::string text;
    std::getline(release, text);
    ASSERT_EQ(std::sscanf(text.c_str(), "%d.%d", &major, &minor), 2) << text;
    // The major number sits above the low 16 bits: a release of 6.8 gives 6 * 65536 + 8 = 393224.
    EXPECT_EQ(Variable(OSVariable_GetVersion), major * 65536.0 + minor);
}

TEST_F(OsInfo, InfoHoldsTheMachinesIdAndNoAdapterWithoutADevice)
{
    const int32_t map = static_cast<int32_t>(Num("os_get_info", {}));
    // Stops here if there is no map, as the lookups below use it unchecked.
    ASSERT_NE(DsMap_Get(map), nullptr);
    auto text = [map](const char* key) {
        const RValue* value = Find(map, key);
        return value != nullptr && RValue_Kind(value) == VALUE_STRING ? std::string(value->str->Text()) : "<none>";
    };
    auto number = [map](const char* key) {
        const RValue* value = Find(map, key);
        // A missing key reads as -99, so it cannot pass for the 0 expected of the vendor id.
        return value != nullptr ? RValue_ToReal(value) : -99.0;
    };
    EXPECT_EQ(text("video_adapter_description"), "");
    EXPECT_EQ(number("video_adapter_vendorid"), 0.0);
    EXPECT_EQ(number("is64bit"), 1.0);
    // Asserted because the next line reads through the pointer. Only the kind is compared, not the
    // address held.
    ASSERT_NE(Find(map, "video_d3d11_device"), nullptr);
    EXPECT_EQ(RValue_Kind(Find(map, "video_d3d11_device")), VALUE_PTR);
    std::string id;
    std::getline(std::ifstream("/etc/machine-id"), id);
    // The id stays empty when the file is missing or its first line is blank, and the fixed text
    // is expected then.
    EXPECT_EQ(text("udid"), id.empty() ? "NOT SUPPORTED" : id);
}

TEST_F(OsInfo, NetworkModesZeroToThreeAskTheNetworkOthersAreRefused)
{
    // Taken from the platform layer, so the test holds with and without a network.
    const double connected = Network_IsConnected() ? 1.0 : 0.0;
    EXPECT_EQ(Num("os_is_network_connected", {}), connected);
    for (double mode : {0.0, 1.0, 2.0, 3.0}) EXPECT_EQ(Num("os_is_network_connected", {mode}), connected) << mode;

    test_support::CapturingConsole debug;
    tagIConsole* saved = g_DebugConsole;
    g_DebugConsole = &debug;
    // An unsupported mode answers 0 even on a connected machine, and says so on the debug console.
    EXPECT_EQ(Num("os_is_network_connected", {4.0}), 0.0);
    EXPECT_EQ(Num("os_is_network_connected", {-1.0}), 0.0);
    g_DebugConsole = saved;
    EXPECT_THAT(debug.text, testing::HasSubstr(
                                "os_is_network_connected called with unsupported attempt_connection parameter (4)\n"));
}

TEST_F(OsInfo, RawDevicePositionsAndDisplayDensity)
{
    // The negative y must come back as it is, not clamped to the window.
    IO_SetDevicePointer(3, 120, -7, false);
    EXPECT_EQ(Num("device_mouse_raw_x", {3.0}), 120.0);
    EXPECT_EQ(Num("device_mouse_raw_y", {3.0}), -7.0);
    // Device numbers on either side of the valid range answer 0 and raise no error.
    for (double device : {10.0, -1.0}) {
        EXPECT_EQ(Num("device_mouse_raw_x", {device}), 0.0) << device;
        EXPECT_EQ(Num("device_mouse_raw_y", {device}), 0.0) << device;
    }
    // Without a room the room position is the window position.
    EXPECT_EQ(Num("device_mouse_x", {3.0}), 120.0);
    EXPECT_EQ(Num("device_mouse_y", {10.0}), 0.0);

    // The density depends on the display, so it only has to be positive.
    EXPECT_GT(Num("display_get_dpi_x", {}), 0.0);
    EXPECT_GT(Num("display_get_dpi_y", {}), 0.0);
    // No game window: never focused.
    EXPECT_EQ(Num("window_has_focus", {}), 0.0);
}

}  // namespace os_info_test
