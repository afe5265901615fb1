// Replaced by the later work on vertex formats and buffers: until then there is
// nothing to free, the writers have one form, and no custom format exists.
#include "runner/gfx/batcher/vertex_formats.h"

void VertexFormat_FreeAll() {}
void Vertex_SetCheckedWriters(bool /*checked*/) {}
bool BatcherFormats_Find(int32_t /*code*/, BatcherCustomFormat* /*out*/) { return false; }
bool BatcherFormats_BuildLayout(int32_t /*code*/, VertexLayout* /*out*/) { return false; }
bool VertexFormats_FindElement(int32_t /*format*/, int32_t /*usage*/, int32_t /*semanticIndex*/, VertexFormat* /*type*/,
                               uint32_t* /*offset*/)
{
    return false;
}
