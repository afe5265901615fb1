// The base of every test fixture that touches the runner's global state: each
// test starts from the state a fresh process has and leaves it so for the
// next test of its program, however the test ends.
#pragma once

#include <gtest/gtest.h>

#include "runner/shell/shell_reset.h"
#include "runner/shell/shutdown.h"

namespace test_support {

// The reset runs in the constructor and the destructor, around the derived
// fixture's SetUp and TearDown, so a derived fixture need not chain up to
// them. A derived TearDown frees what the test made (rooms, instances,
// objects, the loaded game) and puts back pointers to its own buffers; the
// reset after it puts the rest back, and frees nothing a suite-level fixture
// keeps.
class RunnerTest : public ::testing::Test {
protected:
    RunnerTest() { Runner_ResetForTests(); }
    ~RunnerTest() override { Runner_ResetForTests(); }
};

// Frees everything a game loaded in the test process made (its tables and
// objects, the script and variable-name tables, the built-in variables, the
// global object and the link record), as the runner does when a run ends:
// the next load, in this process or a child forked from it, starts afresh.
inline void UnloadGame()
{
    Runner_Shutdown();
    Runner_FreeRunState();
}

}  // namespace test_support
