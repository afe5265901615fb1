// Puts the graphics layer's run-time state back as a fresh process has it.
#pragma once

// The device, display-reset, frame, present and view records, the batcher's
// counts, the render-state block and its dirty bits, the depth, the shader
// selection and the application surface's size, and the device kind back to
// OpenGL. For after the device is shut down: it frees nothing, so textures,
// surfaces and the texture load manager are left to their own frees.
void Gfx_Reset();
