// The body of the platform hooks that have nothing to do on this platform
// (the pause hook of each frame, the shut-down hook of the platform stubs).
#pragma once

void Runner_NoOp();
