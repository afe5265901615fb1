// The matrix_* built-ins that read, set, build and combine matrices.
#include "runner/core/error/error.h"
#include "runner/core/routines.h"
#include "runner/core/value/value.h"
#include "runner/gfx/gfx_builtins_internal.h"
#include "runner/gfx/gr_view.h"
#include "runner/gfx/graphics_builtins.h"
#include "runner/gfx/matrices.h"
#include "runner/script/argument_getters.h"
#include "runner/script/builtin_table.h"

// Connects script calls to the 4x4 matrix code. The routines read their arguments into local
// floats, call the matching matrix function and return the outcome through a GfxBuiltin helper.
// Input that a routine refuses is reported with Error_Show, and it returns with the result
// untouched. Only the get and set routines deal with the current matrices; the builders, the
// multiply and the vertex transform depend on their arguments alone.
void F_MatrixGet(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // The unsigned cast lets one comparison catch both ends: -1 becomes 4294967295. The derived
    // products, kinds 3 and 4, are refused as well.
    const auto kind = static_cast<uint32_t>(Arg_GetInt32(args, 0));
    if (kind > MATRIX_WORLD) {
        Error_Show("Illegal matrix type");
        return;
    }
    float matrix[16];
    Graphics::GetMatrix(static_cast<int32_t>(kind), matrix);
    GfxBuiltin_ReturnMatrix(result, matrix);
}

void F_MatrixSet(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    Matrix_SetFromArray(Arg_GetInt32(args, 0), &args[1]);
}

void F_MatrixBuildIdentity(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    float matrix[16];
    Matrix_Identity(matrix);
    GfxBuiltin_ReturnMatrix(result, matrix);
}

void F_MatrixBuild(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // The loop below reads arguments 0 to 8, so the count must be exactly nine.
    if (argc != 9) {
        Error_Show("Illegal argument count or type");
        return;
    }
    float f[9];
    for (int32_t i = 0; i < 9; ++i) f[i] = Arg_GetFloat(args, i);
    float matrix[16];
    // Arguments 0 to 2 are the translation, 3 to 5 the rotations in degrees and 6 to 8 the scales.
    Matrix_Build(matrix, f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8]);
    GfxBuiltin_ReturnMatrix(result, matrix);
}

void F_MatrixBuildLookAt(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    float f[9];
    for (int32_t i = 0; i < 9; ++i) f[i] = Arg_GetFloat(args, i);
    float matrix[16];
    // The nine floats are three points in a row: eye at 0, target at 3 and up at 6.
    Matrix_BuildLookAt(matrix, &f[0], &f[3], &f[6]);
    GfxBuiltin_ReturnMatrix(result, matrix);
}

void F_MatrixBuildProjectionOrtho(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    float matrix[16];
    // Zero sizes raise no error here; the builder answers them with identity.
    Matrix_BuildOrtho(matrix, Arg_GetFloat(args, 0), Arg_GetFloat(args, 1), Arg_GetFloat(args, 2),
                      Arg_GetFloat(args, 3));
    GfxBuiltin_ReturnMatrix(result, matrix);
}

void F_MatrixBuildProjectionPerspective(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const float width = Arg_GetFloat(args, 0);
    const float height = Arg_GetFloat(args, 1);
    // Checked before the builder, which would quietly give identity for a zero size. Equal near
    // and far planes are not checked and still give identity.
    if (width == 0.0f || height == 0.0f) {
        Error_Show("matrix_build_projection_perspective() - can't have width or height of zero");
        return;
    }
    float matrix[16];
    Matrix_BuildPerspective(matrix, width, height, Arg_GetFloat(args, 2), Arg_GetFloat(args, 3));
    GfxBuiltin_ReturnMatrix(result, matrix);
}

void F_MatrixBuildProjectionPerspectiveFov(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const float fov = Arg_GetFloat(args, 0);
    const float aspect = Arg_GetFloat(args, 1);
    if (fov == 0.0f || aspect == 0.0f) {
        Error_Show("matrix_build_projection_perspective_fov() - can't have fov or aspect of zero");
        return;
    }
    float matrix[16];
    // Scripts pass degrees and the builder takes radians: 60 becomes about 1.0472.
    Matrix_BuildPerspectiveFov(matrix, fov * 0.017453292f, aspect, Arg_GetFloat(args, 2), Arg_GetFloat(args, 3));
    GfxBuiltin_ReturnMatrix(result, matrix);
}

void F_MatrixMultiply(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (argc != 2) {
        Error_Show("Illegal argument count expected 2 got %d", argc);
        return;
    }
    int32_t lengthA = 0, lengthB = 0;
    const RValue* a = GfxBuiltin_ArrayItems(&args[0], &lengthA);
    const RValue* b = GfxBuiltin_ArrayItems(&args[1], &lengthB);
    if (a == nullptr || b == nullptr) {
        Error_Show("Illegal argument type expected array");
        return;
    }
    // Both lengths must be exactly 16 before the items are read as matrices.
    if (lengthA != 16 || lengthB != 16) {
        Error_Show("Illegal matrix expected array with 16 elements");
        return;
    }
    float left[16], right[16], product[16];
    GfxBuiltin_ReadMatrix(a, left);
    GfxBuiltin_ReadMatrix(b, right);
    // With row vectors the first argument acts first: v x (a x b) is (v x a) x b.
    // Matrix_MultiplyRet returns its output array, which lets the call be nested.
    GfxBuiltin_ReturnMatrix(result, Matrix_MultiplyRet(product, left, right));
}

// No division by w: the caller gets the homogeneous result.
void F_MatrixTransformVertex(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    int32_t length = 0;
    const RValue* items = GfxBuiltin_ArrayItems(&args[0], &length);
    if (items == nullptr) {
        Error_Show("Illegal argument type");
        return;
    }
    if (length != 16) {
        Error_Show("Illegal matrix");
        return;
    }
    float m[16];
    GfxBuiltin_ReadMatrix(items, m);
    // The count includes the matrix, so five arguments mean that w was given. Without it w is 1
    // and the translation applies; a w of 0 leaves the translation out, as a direction needs.
    const float v[4] = {Arg_GetFloat(args, 1), Arg_GetFloat(args, 2), Arg_GetFloat(args, 3),
                        argc >= 5 ? Arg_GetFloat(args, 4) : 1.0f};
    double out[4];
    // Each output is the vertex row times one column. With identity plus 10 in element 12, the
    // vertex (1, 2, 3) becomes (11, 2, 3).
    for (int32_t c = 0; c < 4; ++c) out[c] = v[0] * m[c] + v[1] * m[4 + c] + v[2] * m[8 + c] + v[3] * m[12 + c];
    // The caller gets w back only if it passed one; otherwise the fourth sum is dropped.
    GfxBuiltin_ReturnReals(result, out, argc >= 5 ? 4 : 3);
}
