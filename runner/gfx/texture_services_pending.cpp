// Stands in for the image decoders and the runner's resource pack until they
// are built: no encoded image decodes, and no data lies in the pack.
#include "runner/gfx/texture_services.h"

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
