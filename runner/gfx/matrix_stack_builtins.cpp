// The matrix stack of game code: 51 entries over a base entry, which popping
// below the base resets to identity.
#include <cstring>

#include "runner/core/error/error.h"
#include "runner/core/routines.h"
#include "runner/core/value/value.h"
#include "runner/gfx/gfx_builtins_internal.h"
#include "runner/gfx/graphics_builtins.h"
#include "runner/gfx/matrices.h"
#include "runner/script/builtin_table.h"

namespace {

// Keeps one stack of matrices for game code, with s_matrixStackTop as the index of the top entry.
// A push multiplies its argument by the entry below, so the top holds the whole chain of
// transforms; a pop only lowers the index, and a set replaces the top alone. Only the base starts
// as identity, since a push fills its entry before anything reads it. None of this changes the
// current world matrix.
float s_matrixStack[MATRIX_STACK_SIZE][16] = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
int32_t s_matrixStackTop = 0;

}  // namespace

void F_MatrixStackPush(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // The index may reach MATRIX_STACK_SIZE - 1 at most, so a full stack is refused before it is
    // raised.
    if (s_matrixStackTop >= MATRIX_STACK_SIZE - 1) {
        Error_Show("matrix_stack_push() - stack is full");
        return;
    }
    ++s_matrixStackTop;
    float* top = s_matrixStack[s_matrixStackTop];
    const float* below = s_matrixStack[s_matrixStackTop - 1];
    // A refused argument still leaves the stack raised, over a copy of the
    // entry below rather than whatever an earlier push left there.
    std::memcpy(top, below, sizeof(float[16]));
    // A push without an argument simply duplicates the top.
    if (argc < 1) return;
    int32_t length = 0;
    const RValue* items = GfxBuiltin_ArrayItems(&args[0], &length);
    if (items == nullptr) {
        Error_Show("matrix_stack_push() - argument must be matrix");
        return;
    }
    if (length != 16) {
        Error_Show("matrix_stack_push() - matrix not valid");
        return;
    }
    float matrix[16];
    GfxBuiltin_ReadMatrix(items, matrix);
    // The new matrix is on the left, so it acts before those below. Push a move of 10 in x, then a
    // scale of 2: the point x = 1 becomes 2, then 12.
    Matrix_Multiply(top, matrix, below);
}

void F_MatrixStackPop(RValue&, CInstance*, CInstance*, int32_t, RValue*)
{
    // Popping from the base takes the index to -1 for a moment; the clear brings it back to 0 and
    // discards any matrix set in the base.
    if (--s_matrixStackTop < 0) MatrixStack_Clear();
}

void F_MatrixStackSet(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    int32_t length = 0;
    const RValue* items = argc == 1 ? GfxBuiltin_ArrayItems(&args[0], &length) : nullptr;
    if (items == nullptr) {
        Error_Show("matrix_stack_set() - expects matrix");
        return;
    }
    if (length != 16) {
        Error_Show("matrix_stack_set() - Illegal matrix");
        return;
    }
    // Stored as given, without multiplying by the entry below. At index 0 this replaces the base
    // itself.
    GfxBuiltin_ReadMatrix(items, s_matrixStack[s_matrixStackTop]);
}

void F_MatrixStackClear(RValue&, CInstance*, CInstance*, int32_t, RValue*) { MatrixStack_Clear(); }

void F_MatrixStackTop(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    GfxBuiltin_ReturnMatrix(result, s_matrixStack[s_matrixStackTop]);
}

void F_MatrixStackIsEmpty(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    // Only the index counts, so a base changed by a set is still reported as empty.
    RValue_AssignReal(&result, s_matrixStackTop == 0 ? 1.0 : 0.0);
}

void MatrixStack_Clear()
{
    s_matrixStackTop = 0;
    Matrix_Identity(s_matrixStack[0]);
}

int32_t MatrixStack_Top() { return s_matrixStackTop; }
