// Stands in for the render-state manager's texture record and "mipenable"
// states, the image decoders and the runner's resource pack until they are
// built: "mipenable" keeps its default (mipmaps only for textures marked
// for them), no encoded image decodes, and no data lies in the pack.
#include "runner/gfx/texture_services.h"

void RenderStateManager_SetTexture(int32_t /*stage*/, Texture* /*texture*/) {}
void RenderStateManager_ForgetTexture(Texture* /*texture*/) {}
int32_t RenderStateManager_GetMipEnable(int32_t /*stage*/) { return 2; }
int32_t RenderStateManager_GetAppliedMipEnable(int32_t /*stage*/) { return 2; }
void StateManager_MarkSamplerDirty(int32_t /*stage*/) {}

bool ImageData_GetSize(uint32_t /*kind*/, const uint8_t* /*data*/, uint32_t /*size*/, int32_t* width, int32_t* height)
{
    *width = -1;
    *height = -1;
    return false;
}

uint8_t* ImageData_Decode(uint32_t /*kind*/, const uint8_t* /*data*/, uint32_t /*size*/, bool /*applyScale*/,
                          int32_t* width, int32_t* height)
{
    *width = -1;
    *height = -1;
    return nullptr;
}

void ImageData_Free(uint32_t /*kind*/, uint8_t* /*pixels*/) {}

bool RunnerResources_Contains(const void* /*data*/) { return false; }
