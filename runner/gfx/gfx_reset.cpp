/*
 * Writes starting values over the graphics layer's globals so that nothing set in one run shows up
 * in the next. Plain records are replaced by default-constructed ones, modules go through their
 * own reset calls, and the remaining globals are set one by one. A global added to this layer
 * needs its starting value here too, or its last value carries over.
 */
#include "runner/gfx/gfx_reset.h"

#include "runner/gfx/batcher/batcher.h"
#include "runner/gfx/batcher/textured_quads.h"
#include "runner/gfx/batcher/vertex_buffers.h"
#include "runner/gfx/batcher/vertex_formats.h"
#include "runner/gfx/effects/fx_manager.h"
#include "runner/gfx/frame_copy.h"
#include "runner/gfx/gfx_builtins_internal.h"
#include "runner/gfx/gr_device.h"
#include "runner/gfx/gr_display_reset.h"
#include "runner/gfx/gr_frame.h"
#include "runner/gfx/gr_present.h"
#include "runner/gfx/gr_view.h"
#include "runner/gfx/record/draw_record.h"
#include "runner/gfx/shader/lights.h"
#include "runner/gfx/shader/shader.h"
#include "runner/gfx/state/state_block.h"
#include "runner/gfx/surface/surface_builtins.h"
#include "runner/gfx/surface/surfaces.h"

void Gfx_Reset()
{
    DrawRecord_Reset();
    FX_Reset();
    FrameCopy_Reset();
    g_TexturedQuadCornerIds = false;
    g_GraphicsDevice = GraphicsDeviceState{};
    GR_D3D_SetDeviceKind(RenderDeviceKind::OpenGL);
    GR_D3D_SetPixelsDiscarded(false);
    g_DisplayReset = DisplayResetState{};
    g_Frame = FrameState{};
    g_Present = PresentState{};
    g_View = ViewState{};
    g_BatcherStats = BatcherStats{};
    VertexBuffers_FreeAll();
    VertexFormat_Reset();
    Lights_Reset();
    g_LastClearColour = 0;
    g_DeviceStateBlock = DeviceStateBlock{};
    g_StateManager = StateManager{};
    // This switch starts as true, as does g_SurfaceDepthBuffers below, so clearing everything to
    // zero would not do.
    g_LightingEnabled = true;
    g_GR_Depth = 0.0f;
    g_PendingShader = nullptr;
    g_CurrentShader = nullptr;
    g_ShaderChanged = false;
    g_SurfaceDepthBuffers = true;
    g_ApplicationSurface = kNoApplicationSurface;
    g_ApplicationSurfaceWidth = -1;
    g_ApplicationSurfaceHeight = -1;
    // The waiting resize is dropped along with its requested size, so a request from the former
    // run is not carried into the next.
    g_ApplicationSurfaceResizePending = false;
    g_ApplicationSurfaceNewWidth = 0;
    g_ApplicationSurfaceNewHeight = 0;
}
