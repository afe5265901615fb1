/*
 * Keeps the view area, the culling rectangle and the frustum planes in g_View in step with the
 * view and projection matrices. Data runs both ways: GR_SetViewArea starts from an area and builds
 * the matrices, while Matrix_SetFromArray takes a view or projection matrix and has
 * GR_DeriveViewArea work the area back out. Both routes pass through GR_SetViewExtents for the
 * culling rectangle. The planes are computed lazily, on the first request after a change. Points
 * are row vectors multiplied from the left, so translation sits in elements 12 to 14.
 */
#include "runner/gfx/gr_view.h"

#include <cmath>
#include <cstring>

#include "runner/core/error/error.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/value.h"
#include "runner/gfx/gfx_hooks.h"
#include "runner/gfx/matrices.h"

ViewState g_View;

namespace {

constexpr float kDegreesToRadians = 6.2831855f / 360.0f;

// (x, y, z, 1) x m, divided by w.
void Unproject(const float m[16], float x, float y, float z, float out[3])
{
    const float w = x * m[3] + y * m[7] + z * m[11] + m[15];
    // A w of 0 is divided as 1, which keeps the division defined for a point that has no finite
    // image.
    for (int c = 0; c < 3; ++c) out[c] = (x * m[c] + y * m[4 + c] + z * m[8 + c] + m[12 + c]) / (w != 0.0f ? w : 1.0f);
}

float Distance(const float a[3], const float b[3])
{
    const float dx = a[0] - b[0];
    const float dy = a[1] - b[1];
    const float dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

void GR_SetViewArea(float x, float y, float width, float height, float angle)
{
    g_View.x = x;
    g_View.y = y;
    g_View.width = width;
    g_View.height = height;
    g_View.angle = angle;
    GR_SetViewExtents(x, y, width, height, angle);
    // The up vector turns against the angle: 0 degrees gives (0, 1), 90 degrees gives (-1, 0).
    const float radians = -angle * kDegreesToRadians;
    // The eye stands 16000 in front of the z = 0 plane, over the area's centre. With planes at 1
    // and 32000 the visible depths run from z = -15999 to z = 16000.
    const float eye[3] = {x + width / 2.0f, y + height / 2.0f, -16000.0f};
    const float target[3] = {x + width / 2.0f, y + height / 2.0f, 0.0f};
    const float up[3] = {std::sin(radians), std::cos(radians), 0.0f};
    float view[16];
    float projection[16];
    Matrix_BuildLookAt(view, eye, target, up);
    // A negative height turns y down the screen.
    Matrix_BuildOrtho(projection, width, -height, 1.0f, 32000.0f);
    // These must match the planes given to Matrix_BuildOrtho above, since nothing reads them back
    // from the matrix.
    g_View.zNear = 1.0f;
    g_View.zFar = 32000.0f;
    g_View.planesSet = true;
    Graphics::SetMatrices(nullptr, view, projection);
    g_View.frustumStale = true;
}

void GR_SetViewExtents(float x, float y, float width, float height, float angle)
{
    // An unrotated area is only widened by just under a pixel on each side, so that things
    // touching the edge are not culled.
    if (std::fabs(angle) < 0.001f) {
        g_View.cullLeft = x - 0.999f;
        g_View.cullTop = y - 0.999f;
        g_View.cullRight = x + width + 0.999f;
        g_View.cullBottom = y + height + 0.999f;
        return;
    }
    // A rotated area is culled by the upright box around it, sharing its centre. For 200 by 100 at
    // (0, 0) turned 90 degrees, s is 1 and c is 0, so the box is 100 by 200 and runs from x 50 to
    // 150 and y -50 to 150. The absolute values make the box the same size in all four quadrants.
    const float s = std::fabs(std::sin(angle * kDegreesToRadians));
    const float c = std::fabs(std::cos(angle * kDegreesToRadians));
    const float extentWidth = c * width + s * height;
    const float extentHeight = s * width + c * height;
    g_View.cullLeft = x + (width - extentWidth) / 2.0f;
    g_View.cullRight = x + (width + extentWidth) / 2.0f;
    g_View.cullTop = y + (height - extentHeight) / 2.0f;
    g_View.cullBottom = y + (height + extentHeight) / 2.0f;
}

void GR_DeriveViewArea(const float view[16], const float projection[16], const float* inverseView,
                       const float* inverseViewProjection)
{
    // Element 11 feeds z into clip w, which marks a perspective projection. Its visible width
    // changes with depth, so no one area fits; the whole room is used instead, unrotated, or 1 by
    // 1 when the room size is not available.
    if (projection[11] != 0.0f) {
        int32_t width = 1;
        int32_t height = 1;
        if (!GfxHooks_RoomSize(&width, &height)) width = height = 1;
        g_View.x = 0.0f;
        g_View.y = 0.0f;
        g_View.width = static_cast<float>(width);
        g_View.height = static_cast<float>(height);
        g_View.angle = 0.0f;
    } else {
        float invView[16];
        float invViewProjection[16];
        if (inverseView != nullptr) {
            std::memcpy(invView, inverseView, sizeof invView);
        } else {
            std::memcpy(invView, view, sizeof invView);
            Matrix_Invert(invView);
        }
        if (inverseViewProjection != nullptr) {
            std::memcpy(invViewProjection, inverseViewProjection, sizeof invViewProjection);
        } else {
            Matrix_Multiply(invViewProjection, view, projection);
            Matrix_Invert(invViewProjection);
        }
        // The middles of the four clip edges are taken back into the world. Distances between
        // opposite middles give the true width and height even when the view is rotated.
        float left[3], right[3], top[3], bottom[3];
        Unproject(invViewProjection, -1.0f, 0.0f, 0.0f, left);
        Unproject(invViewProjection, 1.0f, 0.0f, 0.0f, right);
        Unproject(invViewProjection, 0.0f, 1.0f, 0.0f, top);
        Unproject(invViewProjection, 0.0f, -1.0f, 0.0f, bottom);
        g_View.width = Distance(left, right);
        g_View.height = Distance(top, bottom);
        // The inverse view's translation is the eye position, which lies over the area's centre;
        // half the size steps back to the corner. An eye at x 160 with a width of 320 gives x 0.
        g_View.x = invView[12] - g_View.width / 2.0f;
        g_View.y = invView[13] - g_View.height / 2.0f;
        float dx = top[0] - bottom[0];
        float dy = top[1] - bottom[1];
        const float length = std::sqrt(dx * dx + dy * dy);
        if (length != 0.0f) {
            dx /= length;
            dy /= length;
        }
        // Rounding can push dy slightly past 1, where acos answers NaN, hence the clamp. acos
        // covers only 0 to 180 degrees, so the sign of dx picks the other half: dx -1 with dy 0
        // gives 90, then 270.
        float angle = std::acos(dy < -1.0f ? -1.0f : (dy > 1.0f ? 1.0f : dy));
        if (dx < 0.0f) angle = 6.2831855f - angle;
        g_View.angle = angle * 360.0f / 6.2831855f;
    }
    GR_SetViewExtents(g_View.x, g_View.y, g_View.width, g_View.height, g_View.angle);
}

// The answer points into g_View, so a later call that recomputes the planes overwrites what the
// caller holds. A point is inside a plane when a*x + b*y + c*z + d is not negative.
const float (*GR_GetFrustumPlanes())[4]
{
    // Matrices can also change without passing through GR_SetViewArea, so the change reported by
    // the graphics side is folded into the stale flag before the cached planes are trusted.
    if (Graphics_TakeViewProjectionChanged()) g_View.frustumStale = true;
    if (!g_View.frustumStale) return g_View.frustum;
    float view[16];
    float projection[16];
    float m[16];
    Graphics::GetMatrix(0, view);
    Graphics::GetMatrix(1, projection);
    Matrix_Multiply(m, view, projection);
    auto column = [&m](int k, int row) { return m[row * 4 + k]; };
    // Clip x is the point times column 0 and clip w the point times column 3, so the test -w <= x
    // <= w becomes the planes column 3 plus and minus column 0. The y pair follows the same
    // pattern.
    for (int row = 0; row < 4; ++row) {
        g_View.frustum[0][row] = column(3, row) + column(0, row);
        g_View.frustum[1][row] = column(3, row) - column(0, row);
        g_View.frustum[2][row] = column(3, row) - column(1, row);
        g_View.frustum[3][row] = column(3, row) + column(1, row);
        // Clip depth runs from 0 to w rather than from -w, so the near plane is column 2 alone.
        g_View.frustum[4][row] = column(2, row);
        g_View.frustum[5][row] = column(3, row) - column(2, row);
    }
    for (auto& plane : g_View.frustum) {
        // Dividing all four values, d included, by the normal's length makes the plane equation
        // answer a distance in world units.
        const float length = std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
        if (length == 0.0f) continue;
        for (float& value : plane) value /= length;
    }
    g_View.frustumStale = false;
    return g_View.frustum;
}

// Builds the matrix of cofactors, already transposed, then divides it by the determinant. For a
// diagonal of 2, 2, 2, 1 the first cofactor is 4 and the determinant 8, giving 0.5.
bool Matrix_Invert(float m[16])
{
    // A separate array is needed because each cofactor reads the original elements; m is written
    // only once the determinant is known not to be 0.
    float inverse[16];
    inverse[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
                 m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inverse[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
                 m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inverse[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
                 m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inverse[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
                  m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inverse[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
                 m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inverse[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
                 m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inverse[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
                 m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inverse[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
                  m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inverse[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
                 m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inverse[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
                 m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inverse[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
                  m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inverse[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
                  m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inverse[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
                 m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inverse[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
                 m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inverse[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
                  m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inverse[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
                  m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
    const float determinant = m[0] * inverse[0] + m[1] * inverse[4] + m[2] * inverse[8] + m[3] * inverse[12];
    if (determinant == 0.0f) return false;
    for (int i = 0; i < 16; ++i) m[i] = inverse[i] / determinant;
    return true;
}

// All checks come before the first change, so a rejected value leaves the matrices and the view
// area untouched. A world matrix is set without deriving anything, as it does not move the view.
void Matrix_SetFromArray(int32_t kind, const RValue* value)
{
    if (kind < 0 || kind > 2) {
        Error_Show("Illegal matrix type");
        return;
    }
    if (RValue_Kind(value) != VALUE_ARRAY || value->arr == nullptr) {
        Error_Show("Illegal argument type, expecting matrix");
        return;
    }
    if (value->arr->m_length != 16) {
        Error_Show("Illegal matrix");
        return;
    }
    float matrix[16];
    for (int i = 0; i < 16; ++i) matrix[i] = static_cast<float>(RValue_ToReal(&value->arr->m_pItems[i]));
    Graphics::SetMatrix(kind, matrix);
    float view[16];
    float projection[16];
    if (kind == 1) {
        // The new matrix is paired with the current other one, because the area depends on both.
        Graphics::GetMatrix(0, view);
        GR_DeriveViewArea(view, matrix, nullptr, nullptr);
    } else if (kind == 0) {
        Graphics::GetMatrix(1, projection);
        // The derivation wants y down the screen; the projection keeps y up.
        for (int row = 0; row < 4; ++row) projection[row * 4 + 1] = -projection[row * 4 + 1];
        GR_DeriveViewArea(matrix, projection, nullptr, nullptr);
    }
}
