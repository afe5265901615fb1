// The device code's entry points to the render-target stack
// (render_targets.cpp); the stack itself is Graphics::PushRenderTargets and
// its neighbours in texture.h.
#pragma once

// Binds the frame render target as colour target 0 with its depth.
void FrameTarget_Bind();
void RenderTargets_Push();
void RenderTargets_Pop();
// Unbinds every colour target of the current level: the back buffer.
void RenderTargets_SetNone();
