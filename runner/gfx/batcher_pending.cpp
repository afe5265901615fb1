// Stands in for the render-state manager, texture binding, the render-target
// stack, user shaders and custom vertex formats until they are built: no
// state ever waits, only the matrices reach the device (fog, lighting and the
// alpha test stay off), textures are not bound, the targets are the screen,
// there is no user shader and no custom format.
#include "runner/gfx/batcher_services.h"

#include <initializer_list>

#include "runner/gfx/constant_buffers.h"
#include "runner/gfx/gr_device.h"
#include "runner/gfx/gr_services.h"

namespace {

BufferHandle s_pendingMatrices;
BufferHandle s_pendingFogLighting;
BufferHandle s_pendingPixel;
bool s_pendingMade = false;

BufferHandle BatcherPending_Buffer(uint32_t size)
{
    BufferDesc desc;
    desc.kind = BufferKind::Constant;
    desc.size = size;
    return GR_D3D_Device->CreateBuffer(desc, nullptr);
}

}  // namespace

bool BatcherStates_Pending() { return false; }
void BatcherStates_Flush() {}
void BatcherStates_Set(int32_t /*id*/, int32_t /*value*/) {}
void BatcherStates_Push() {}
void BatcherStates_Pop() {}
bool BatcherStates_LightingOn() { return false; }
void BatcherStates_MarkConstantsDirty() {}

void BatcherStates_ApplyDirty(bool builtInPrograms)
{
    if (!builtInPrograms || GR_D3D_Device == nullptr) return;
    if (!s_pendingMade) {
        s_pendingMade = true;
        s_pendingMatrices = BatcherPending_Buffer(sizeof(MatricesConstants));
        s_pendingFogLighting = BatcherPending_Buffer(sizeof(FogLightingConstants));
        s_pendingPixel = BatcherPending_Buffer(sizeof(PixelConstants));
        const FogLightingConstants fog{0, 0, 0.0f, 1.0f};
        const PixelConstants pixel{};
        GR_D3D_Device->UpdateBuffer(s_pendingFogLighting, &fog, sizeof fog);
        GR_D3D_Device->UpdateBuffer(s_pendingPixel, &pixel, sizeof pixel);
    }
    MatricesConstants matrices;
    Graphics::GetMatrix(2, matrices.world);
    Graphics::GetMatrix(3, matrices.worldView);
    Graphics::GetMatrix(4, matrices.worldViewProjection);
    GR_D3D_Device->UpdateBuffer(s_pendingMatrices, &matrices, sizeof matrices);
    GR_D3D_Device->SetConstantBuffer(ShaderStage::Vertex, CB_SLOT_MATRICES, s_pendingMatrices);
    GR_D3D_Device->SetConstantBuffer(ShaderStage::Vertex, CB_SLOT_FOG_LIGHTING, s_pendingFogLighting);
    GR_D3D_Device->SetConstantBuffer(ShaderStage::Pixel, CB_SLOT_PIXEL, s_pendingPixel);
}

void BatcherStates_ReleaseDeviceObjects()
{
    if (s_pendingMade && GR_D3D_Device != nullptr) {
        for (BufferHandle buffer : {s_pendingMatrices, s_pendingFogLighting, s_pendingPixel})
            GR_D3D_Device->DestroyBuffer(buffer);
    }
    s_pendingMade = false;
}

void BatcherTextures_BindBase(Texture* /*texture*/) {}

BatcherTargets BatcherTargets_Current()
{
    BatcherTargets targets;
    targets.width = g_GraphicsDevice.screenWidth;
    targets.height = g_GraphicsDevice.screenHeight;
    return targets;
}
void BatcherTargets_BindOnly(int32_t /*index*/) {}
void BatcherTargets_Restore() {}

bool BatcherShader_UserCurrent() { return false; }
bool BatcherShader_BindUser(int32_t /*format*/, uint32_t /*stride*/) { return false; }
void BatcherShader_Suspend() {}
void BatcherShader_Resume() {}

bool BatcherFormats_Find(int32_t /*code*/, BatcherCustomFormat* /*out*/) { return false; }
bool BatcherFormats_BuildLayout(int32_t /*code*/, VertexLayout* /*out*/) { return false; }
