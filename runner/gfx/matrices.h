// The current matrices and the 4x4 math shared by cameras, room drawing,
// sprites and sequences. Matrices are 16 floats row by row for row vectors,
// (x, y, z, w) x M, the translation in elements 12, 13 and 14.
#pragma once

#include <cstdint>

enum MatrixKind : int32_t {
    MATRIX_VIEW = 0,
    MATRIX_PROJECTION = 1,
    MATRIX_WORLD = 2,
    MATRIX_WORLD_VIEW = 3,             // world x view, derived
    MATRIX_WORLD_VIEW_PROJECTION = 4,  // world x view x projection, derived
};

namespace Graphics {
// Kinds 0..2; the batch is drawn first so that no batch mixes transforms.
void SetMatrix(int32_t kind, const float matrix[16]);
// Each may be null to keep it.
void SetMatrices(const float* world, const float* view, const float* projection);
// Kinds 0..4.
void GetMatrix(int32_t kind, float out[16]);
// The current world matrix, read in place, and its largest scale (the
// longest of its first three columns), worked out once per change of the
// matrix: culling reads both for every sprite.
const float* WorldMatrix();
float WorldScale();
}  // namespace Graphics

// True once after the view or projection changed.
bool Graphics_TakeViewProjectionChanged();

// out = a x b; out may be a or b.
void Matrix_Multiply(float out[16], const float a[16], const float b[16]);
float* Matrix_MultiplyRet(float out[16], const float a[16], const float b[16]);
void Matrix_Identity(float out[16]);
// A left-handed view matrix.
void Matrix_BuildLookAt(float out[16], const float eye[3], const float target[3], const float up[3]);
// The projections give identity for a zero width (or fov), a zero height (or
// aspect), or equal near and far planes.
void Matrix_BuildOrtho(float out[16], float width, float height, float zNear, float zFar);
void Matrix_BuildPerspective(float out[16], float width, float height, float zNear, float zFar);
void Matrix_BuildPerspectiveFov(float out[16], float fovRadians, float aspect, float zNear, float zFar);
void Matrix_BuildRotationZ(float out[16], float degrees);
// matrix_build's matrix: translation, rotations in degrees, scales.
void Matrix_Build(float out[16], float x, float y, float z, float xRotation, float yRotation, float zRotation,
                  float xScale, float yScale, float zScale);
