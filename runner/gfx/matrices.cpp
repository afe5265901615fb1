// The five current matrices. The two products are recomputed whenever a
// matrix is set, so reading them costs nothing.
#include "runner/gfx/matrices.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "runner/gfx/batcher/batcher.h"
#include "runner/gfx/gr_device.h"
#include "runner/gfx/shader/shader.h"
#include "runner/gfx/state/state_block.h"

namespace {

// Keeps the view, projection and world matrices and the two products made from them, all starting
// as identity. A setter draws the pending batch, copies its input, rebuilds the products, then
// hands all five to the user shader and marks them dirty in the state manager. Two flags carry the
// rest: one delays measuring the world scale until it is read, the other tells a single reader
// that the view or projection was set.
float s_currentMatrices[5][16] = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
                                  {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
                                  {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
                                  {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
                                  {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
bool s_viewProjectionChanged = false;
float s_worldScale = 1.0f;
// Starts false because the initial scale of 1 already fits the identity matrix.
bool s_worldScaleStale = false;

// Without a device the matrices are still kept, for code that reads them
// back (views, culling, tests); only the device work is skipped.
void Matrices_Changed()
{
    if (GR_D3D_Device == nullptr) return;
    Shader_UploadMatrices(s_currentMatrices);
    g_StateManager.dirty |= STATE_DIRTY_MATRICES;
}

}  // namespace

namespace Graphics {

void SetMatrix(int32_t kind, const float matrix[16])
{
    // Kinds 3 and 4 are refused with the out-of-range ones: they are results, and the
    // multiplications below would overwrite them.
    if (kind < MATRIX_VIEW || kind > MATRIX_WORLD) return;
    // The flush must come before the copy, or geometry already batched would be drawn with the new
    // matrix.
    if (GR_D3D_Device != nullptr) Flush();
    std::memcpy(s_currentMatrices[kind], matrix, sizeof s_currentMatrices[kind]);
    if (kind == MATRIX_WORLD) s_worldScaleStale = true;
    // World-view comes first, because the second product is built from it.
    Matrix_Multiply(s_currentMatrices[MATRIX_WORLD_VIEW], s_currentMatrices[MATRIX_WORLD],
                    s_currentMatrices[MATRIX_VIEW]);
    Matrix_Multiply(s_currentMatrices[MATRIX_WORLD_VIEW_PROJECTION], s_currentMatrices[MATRIX_WORLD_VIEW],
                    s_currentMatrices[MATRIX_PROJECTION]);
    Matrices_Changed();
    if (kind != MATRIX_WORLD) s_viewProjectionChanged = true;
}

// Replaces up to three matrices for one flush and one upload, where separate SetMatrix calls would
// cost one of each per matrix.
void SetMatrices(const float* world, const float* view, const float* projection)
{
    if (GR_D3D_Device != nullptr) Flush();
    if (world != nullptr) {
        std::memcpy(s_currentMatrices[MATRIX_WORLD], world, sizeof(float[16]));
        s_worldScaleStale = true;
    }
    if (view != nullptr) std::memcpy(s_currentMatrices[MATRIX_VIEW], view, sizeof(float[16]));
    if (projection != nullptr) std::memcpy(s_currentMatrices[MATRIX_PROJECTION], projection, sizeof(float[16]));
    // A new projection alone leaves world x view unchanged, so only the second product is redone.
    if (world != nullptr || view != nullptr)
        Matrix_Multiply(s_currentMatrices[MATRIX_WORLD_VIEW], s_currentMatrices[MATRIX_WORLD],
                        s_currentMatrices[MATRIX_VIEW]);
    Matrix_Multiply(s_currentMatrices[MATRIX_WORLD_VIEW_PROJECTION], s_currentMatrices[MATRIX_WORLD_VIEW],
                    s_currentMatrices[MATRIX_PROJECTION]);
    Matrices_Changed();
    if (view != nullptr || projection != nullptr) s_viewProjectionChanged = true;
}

void GetMatrix(int32_t kind, float out[16])
{
    if (kind < MATRIX_VIEW || kind > MATRIX_WORLD_VIEW_PROJECTION) return;
    std::memcpy(out, s_currentMatrices[kind], sizeof s_currentMatrices[kind]);
}

const float* WorldMatrix() { return s_currentMatrices[MATRIX_WORLD]; }

float WorldScale()
{
    if (s_worldScaleStale) {
        const float* world = s_currentMatrices[MATRIX_WORLD];
        float scale = 0.0f;
        for (int column = 0; column < 3; ++column) {
            // Elements c, 4 + c and 8 + c form column c; the translation in row 3 stays out. With
            // 2, 3 and 1 on the diagonal the lengths are 2, 3 and 1, so the scale is 3.
            const float length = std::sqrt(world[column] * world[column] + world[4 + column] * world[4 + column] +
                                           world[8 + column] * world[8 + column]);
            scale = std::max(scale, length);
        }
        s_worldScale = scale;
        s_worldScaleStale = false;
    }
    return s_worldScale;
}

}  // namespace Graphics

// Reading clears the flag, so only the first of several callers sees a change. Setting the same
// values again raises it too.
bool Graphics_TakeViewProjectionChanged()
{
    const bool changed = s_viewProjectionChanged;
    s_viewProjectionChanged = false;
    return changed;
}
