// Stands in for user shaders and custom vertex formats until they are
// built: there is no user shader, the base-texture stage is 0, and no custom
// format exists.
#include "runner/gfx/batcher_services.h"

bool BatcherShader_UserCurrent() { return false; }
bool BatcherShader_BindUser(int32_t /*format*/, uint32_t /*stride*/) { return false; }
void BatcherShader_Suspend() {}
void BatcherShader_Resume() {}
int32_t BatcherShader_BaseStage() { return 0; }

bool BatcherFormats_Find(int32_t /*code*/, BatcherCustomFormat* /*out*/) { return false; }
bool BatcherFormats_BuildLayout(int32_t /*code*/, VertexLayout* /*out*/) { return false; }
