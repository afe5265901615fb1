// Stands in for the matrices until they are built: the five current
// matrices, kept without a device, and the few builders the view needs.
#include <cmath>
#include <cstring>

#include "runner/gfx/gr_services.h"

namespace {

// Keeps the five current matrices in plain memory with no device work, and supplies the multiply,
// look-at and orthographic builders. Index 0 is the view, 1 the projection, 2 the world, 3 world x
// view and 4 the product of all three. The first set or get call fills the table with identity; a
// set then copies its input, rebuilds both products and, for a view or projection, raises a flag
// that one reader takes.
constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// All zeros until Initialise runs, so the functions that set or get a matrix call it before
// touching the table.
float s_matrices[5][16];
bool s_initialised = false;
bool s_viewProjectionChanged = false;

void Initialise()
{
    if (s_initialised) return;
    for (auto& matrix : s_matrices) std::memcpy(matrix, kIdentity, sizeof kIdentity);
    s_initialised = true;
}

void Derive()
{
    // The order matters: matrix 4 is built from the matrix 3 just made.
    Matrix_Multiply(s_matrices[3], s_matrices[2], s_matrices[0]);
    Matrix_Multiply(s_matrices[4], s_matrices[3], s_matrices[1]);
}

void Normalise(float v[3])
{
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // A zero vector is left as it is, avoiding a division by zero; this happens when the eye and
    // target coincide.
    if (length == 0.0f) return;
    for (int i = 0; i < 3; ++i) v[i] /= length;
}

void Cross(float out[3], const float a[3], const float b[3])
{
    // The output must not overlap an input, since components are written while others are still
    // being read.
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

}  // namespace

namespace Graphics {

void SetMatrix(int32_t kind, const float matrix[16])
{
    if (kind < 0 || kind > 2) return;
    Initialise();
    std::memcpy(s_matrices[kind], matrix, sizeof s_matrices[kind]);
    Derive();
    if (kind != 2) s_viewProjectionChanged = true;
}

void SetMatrices(const float* world, const float* view, const float* projection)
{
    Initialise();
    if (world != nullptr) std::memcpy(s_matrices[2], world, sizeof s_matrices[2]);
    if (view != nullptr) std::memcpy(s_matrices[0], view, sizeof s_matrices[0]);
    if (projection != nullptr) std::memcpy(s_matrices[1], projection, sizeof s_matrices[1]);
    // Both products are rebuilt whatever was passed, even when all three pointers are null.
    Derive();
    if (view != nullptr || projection != nullptr) s_viewProjectionChanged = true;
}

void GetMatrix(int32_t kind, float out[16])
{
    Initialise();
    // A bad kind leaves the caller's array untouched.
    if (kind < 0 || kind > 4) return;
    std::memcpy(out, s_matrices[kind], sizeof s_matrices[kind]);
}

}  // namespace Graphics

bool Graphics_TakeViewProjectionChanged()
{
    const bool changed = s_viewProjectionChanged;
    s_viewProjectionChanged = false;
    return changed;
}

void Matrix_Multiply(float out[16], const float a[16], const float b[16])
{
    // Sums gather in a local array, because writing straight to out would spoil later sums when
    // out is also a or b.
    float product[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += a[r * 4 + k] * b[k * 4 + c];
            product[r * 4 + c] = sum;
        }
    std::memcpy(out, product, sizeof product);
}

void Matrix_BuildLookAt(float out[16], const float eye[3], const float target[3], const float up[3])
{
    float z[3] = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
    Normalise(z);
    float u[3] = {up[0], up[1], up[2]};
    Normalise(u);
    float x[3];
    // Up x forward gives the right axis of a left-handed view: (0, 1, 0) x (0, 0, 1) is (1, 0, 0).
    // An up vector parallel to the view direction gives a zero x, and then a zero y.
    Cross(x, u, z);
    Normalise(x);
    float y[3];
    Cross(y, z, x);
    Normalise(y);
    // The axes fill the columns, and the last row moves the eye to the origin.
    const float rows[16] = {x[0], y[0], z[0], 0, x[1], y[1], z[1], 0, x[2], y[2], z[2], 0,
                            -(x[0] * eye[0] + x[1] * eye[1] + x[2] * eye[2]),
                            -(y[0] * eye[0] + y[1] * eye[1] + y[2] * eye[2]),
                            -(z[0] * eye[0] + z[1] * eye[1] + z[2] * eye[2]), 1};
    std::memcpy(out, rows, sizeof rows);
}

void Matrix_BuildOrtho(float out[16], float width, float height, float zNear, float zFar)
{
    std::memcpy(out, kIdentity, sizeof kIdentity);
    if (width == 0.0f || height == 0.0f || zNear == zFar) return;
    out[0] = 2.0f / width;
    out[5] = 2.0f / height;
    // Depth maps near to 0 and far to 1. With near 1 and far 101, element 10 is 0.01 and element
    // 14 is -0.01, so z = 1 gives 0 and z = 101 gives 1.
    out[10] = 1.0f / (zFar - zNear);
    out[14] = zNear / (zNear - zFar);
    out[15] = 1.0f;
}
