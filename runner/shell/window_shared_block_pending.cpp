// Stands in for the shared mapping until the relaunch hand-over is built: the
// block lives in this process's own data, holding the defaults, and is never
// inherited.
#include "runner/shell/window_shared_block.h"

namespace {

constexpr SharedRunnerBlock kDefaults = {
    640, 480, 640, 480, 0, 0, -1, -1, 0, 0, 0, 0, -1, -1, -1, -1, 1, 0, 0, 0, {}, 0, 0, 0, {}, 0, {}};
SharedRunnerBlock s_block = kDefaults;

}  // namespace

SharedRunnerBlock* SharedRunnerBlock_Get() { return &s_block; }
bool SharedRunnerBlock_IsInherited() { return false; }
void SharedRunnerBlock_Reset() { s_block = kDefaults; }
