// Replaced by a later wave's vertex formats and buffers: until then there is
// nothing to free and the writers have one form.
#include "runner/gfx/vertex_formats.h"

void VertexFormat_FreeAll() {}
void Vertex_SetCheckedWriters(bool /*checked*/) {}
