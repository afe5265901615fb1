// Vertex formats and the vertex writers.
#pragma once

void VertexFormat_FreeAll();
// Switches the vertex writers between checked and fast forms.
void Vertex_SetCheckedWriters(bool checked);
