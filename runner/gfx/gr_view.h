// The 2-D view: a look-at view and an orthographic projection over a view
// area, with an optional rotation, and the rectangle drawing code culls by.
#pragma once

#include <cstdint>

struct RValue;

struct ViewState {
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f, angle = 0.0f;  // angle in degrees
    float cullLeft = 0.0f, cullTop = 0.0f, cullRight = 0.0f, cullBottom = 0.0f;
    float zNear = 1.0f, zFar = 32000.0f;
    bool planesSet = false;
    float frustum[6][4] = {};  // left, right, top, bottom, near, far
    bool frustumStale = true;
};
extern ViewState g_View;

void GR_SetViewArea(float x, float y, float width, float height, float angle);
void GR_SetViewExtents(float x, float y, float width, float height, float angle);
// From any view and projection; the inverses are computed when not given.
void GR_DeriveViewArea(const float view[16], const float projection[16], const float* inverseView,
                       const float* inverseViewProjection);
// Six planes (a, b, c, d): left, right, top, bottom, near, far.
const float (*GR_GetFrustumPlanes())[4];
// False, leaving the matrix as it was, when it has no inverse.
bool Matrix_Invert(float matrix[16]);
// The body of matrix_set: kind 0 view, 1 projection, 2 world.
void Matrix_SetFromArray(int32_t kind, const RValue* value);
