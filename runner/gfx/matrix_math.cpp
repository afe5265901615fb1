// 4x4 matrix math in single precision, row vectors.
#include <cmath>
#include <cstring>

#include "runner/gfx/matrices.h"

namespace {

// Builds and multiplies matrices whose element r * 4 + c is row r, column c. The functions share
// no state, and each builder writes all 16 elements of its output. Points multiply from the left
// as rows, so in a x b the matrix a acts first. The view looks along +z, and the projections map
// depth to 0 at the near plane and 1 at the far plane.
constexpr float kMatrixDegToRad = 0.017453292f;

void MatrixMath_Normalise(float v[3])
{
    // A zero vector stays zero rather than filling the matrix with NaNs.
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length == 0.0f) return;
    const float inverse = 1.0f / length;
    for (int i = 0; i < 3; ++i) v[i] *= inverse;
}

void MatrixMath_Cross(float out[3], const float a[3], const float b[3])
{
    // The output must be a separate array, since each line still reads inputs that an earlier
    // write would have changed.
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

float MatrixMath_Dot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

}  // namespace

void Matrix_Identity(float out[16])
{
    std::memset(out, 0, sizeof(float[16]));
    out[0] = out[5] = out[10] = out[15] = 1.0f;
}

void Matrix_Multiply(float out[16], const float a[16], const float b[16])
{
    float product[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += a[r * 4 + k] * b[k * 4 + c];
            product[r * 4 + c] = sum;
        }
    // Copied only once all 16 sums are done, which is what allows out to be one of the inputs.
    std::memcpy(out, product, sizeof product);
}

// Returns its output so that a product can be passed straight on as an argument.
float* Matrix_MultiplyRet(float out[16], const float a[16], const float b[16])
{
    Matrix_Multiply(out, a, b);
    return out;
}

void Matrix_BuildLookAt(float out[16], const float eye[3], const float target[3], const float up[3])
{
    float z[3] = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
    MatrixMath_Normalise(z);
    float u[3] = {up[0], up[1], up[2]};
    MatrixMath_Normalise(u);
    float x[3];
    // Crossing up with forward gives the left-handed right axis. If the two are parallel, x stays
    // zero and so does y, leaving the first two columns of the matrix zero.
    MatrixMath_Cross(x, u, z);
    MatrixMath_Normalise(x);
    float y[3];
    MatrixMath_Cross(y, z, x);
    MatrixMath_Normalise(y);
    // The negated dot products are the translation: the eye itself lands on (0, 0, 0, 1).
    const float rows[16] = {x[0], y[0], z[0], 0, x[1], y[1], z[1], 0, x[2], y[2], z[2], 0,
                            -MatrixMath_Dot(x, eye), -MatrixMath_Dot(y, eye), -MatrixMath_Dot(z, eye), 1};
    std::memcpy(out, rows, sizeof rows);
}

void Matrix_BuildOrtho(float out[16], float width, float height, float zNear, float zFar)
{
    // Identity is written before the checks, so degenerate input still leaves a usable matrix, and
    // elements not set below already hold their values.
    Matrix_Identity(out);
    if (width == 0.0f || height == 0.0f || zNear == zFar) return;
    out[0] = 2.0f / width;
    out[5] = 2.0f / height;
    out[10] = 1.0f / (zFar - zNear);
    out[14] = zNear / (zNear - zFar);
    out[15] = 1.0f;
}

void Matrix_BuildPerspective(float out[16], float width, float height, float zNear, float zFar)
{
    Matrix_Identity(out);
    if (width == 0.0f || height == 0.0f || zNear == zFar) return;
    // The identity must go, because element 15 has to be 0: with 1 in element 11 the output w is
    // then the view depth z.
    std::memset(out, 0, sizeof(float[16]));
    // Width and height are measured at the near plane: there x = width / 2 gives zNear, and
    // dividing by w = zNear gives 1.
    out[0] = 2.0f * zNear / width;
    out[5] = 2.0f * zNear / height;
    out[10] = zFar / (zFar - zNear);
    out[11] = 1.0f;
    // With near 1 and far 101, z = 101 gives 102.01 - 1.01 = 101, which divided by w = 101 is 1; z
    // = 1 gives 0.
    out[14] = -zNear * zFar / (zFar - zNear);
}

void Matrix_BuildPerspectiveFov(float out[16], float fovRadians, float aspect, float zNear, float zFar)
{
    Matrix_Identity(out);
    if (fovRadians == 0.0f || aspect == 0.0f || zNear == zFar) return;
    std::memset(out, 0, sizeof(float[16]));
    // The angle is the vertical field of view. At 90 degrees s is 1, and an aspect of 2 makes the
    // x factor 0.5.
    const float s = 1.0f / std::tan(fovRadians / 2.0f);
    out[0] = s / aspect;
    out[5] = s;
    out[10] = zFar / (zFar - zNear);
    out[11] = 1.0f;
    out[14] = -zNear * zFar / (zFar - zNear);
}

void Matrix_BuildRotationZ(float out[16], float degrees)
{
    const float a = degrees * kMatrixDegToRad;
    std::memset(out, 0, sizeof(float[16]));
    out[0] = std::cos(a);
    // The minus sign sits in row 0, so 90 degrees takes (1, 0) to (0, -1), which is upwards where
    // y runs down the screen.
    out[1] = -std::sin(a);
    out[4] = std::sin(a);
    out[5] = std::cos(a);
    out[10] = 1.0f;
    out[15] = 1.0f;
}

void Matrix_Build(float out[16], float x, float y, float z, float xRotation, float yRotation, float zRotation,
                  float xScale, float yScale, float zScale)
{
    // Negating the angles gives the same turning direction as Matrix_BuildRotationZ: a z rotation
    // of 90 also takes (1, 0, 0) to (0, -1, 0).
    const float a = -xRotation * kMatrixDegToRad;
    const float b = -yRotation * kMatrixDegToRad;
    const float c = -zRotation * kMatrixDegToRad;
    const float sA = std::sin(a), cA = std::cos(a);
    const float sB = std::sin(b), cB = std::cos(b);
    const float sC = std::sin(c), cC = std::cos(c);
    // A point is turned about y, then x, then z, then scaled, then moved. Each scale multiplies a
    // whole column, so it acts along the axes after turning: with z rotation 90 and x scale 2, (0,
    // 1, 0) lands on (2, 0, 0) before the translation.
    const float rows[16] = {
        (cC * cB - sA * sC * sB) * xScale, (sC * cB + sA * cC * sB) * yScale, -sB * cA * zScale, 0,
        -sC * cA * xScale,                 cC * cA * yScale,                  sA * zScale,       0,
        (sA * sC * cB + cC * sB) * xScale, (sC * sB - sA * cC * cB) * yScale, cB * cA * zScale,  0,
        x,                                 y,                                 z,                 1};
    std::memcpy(out, rows, sizeof rows);
}
