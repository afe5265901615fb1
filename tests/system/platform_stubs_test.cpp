// The Windows 8 and UWP families answer 0 whatever their arguments and say,
// once a call, that this platform does not have them.
#include <gtest/gtest.h>

#include <string>

#include "runner/bindings/builtin_groups.h"
#include "runner/bindings/builtin_registry.h"
#include "tests/support/builtin_calls.h"
#include "tests/support/capturing_console.h"
#include "tests/support/runner_fixture.h"

namespace platform_stubs_test {

// Walks the whole stub group, calling each row with the same mixed arguments and matching its
// answer and console text against the family its name belongs to.
class PlatformStubs : public test_support::RunnerTest, protected test_support::BuiltinCalls {
protected:
    static void SetUpTestSuite() { BuiltinRegistry_RegisterGroups(); }
};

TEST_F(PlatformStubs, EveryWindows8AndUwpRowAnswersZeroAndSaysSo)
{
    test_support::CapturingConsole debug;
    tagIConsole* saved = g_DebugConsole;
    g_DebugConsole = &debug;
    for (const BuiltinRow& row : BuiltinGroup_WinStubs()) {
        const std::string name = row.name;
        // Searching backwards from position 0 can only match at the start, so this tests the
        // prefix.
        const bool win8 = name.rfind("win8_", 0) == 0;
        ASSERT_TRUE(win8 || name.rfind("uwp_", 0) == 0) << name;
        // Emptied before each call, so the exact comparison below allows one message and no more.
        debug.text.clear();
        EXPECT_EQ(Num(row.name, {qwl::Value("tile"), 3.0, qwl::Value()}), 0.0) << name;
        EXPECT_EQ(debug.text,
                  win8 ? "Windows8 functionality not supported\n" : "Windows UWP functionality not supported\n")
            << name;
    }
    g_DebugConsole = saved;
}

}  // namespace platform_stubs_test
