// The matrix built-ins against worked products, projections and transforms,
// the matrix stack's bounds, and the reports of misuse.
#include <cmath>

#include "runner/gfx/matrices.h"
#include "tests/gfx/state/gpu_test_support.h"

namespace {

// Matrix built-ins are called by name through the fixture and their results compared with products
// worked out by hand. A matrix is 16 numbers row by row and a point is a row vector multiplied
// from the left, so the translation sits in items 12 to 14 and the left factor of a product
// applies first. The current matrices and the matrix stack are state kept between calls: one test
// saves and restores the former, another clears the stack between its steps.
constexpr float kTranslate[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1};
constexpr float kScale2[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
const std::vector<double> kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The sizes are asserted first, because a failed ASSERT leaves this function before the loop could
// index past the shorter list. The tolerance absorbs float rounding, such as a cosine of 90
// degrees that is not quite 0.
void ExpectNear(const std::vector<double>& actual, const std::vector<double>& expected, const char* what)
{
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-5) << what << " [" << i << "]";
}

using MatrixBuiltinsTest = GfxBuiltinsTest;

// Without a w, matrix_transform_vertex takes w as 1 and answers three numbers. With w = 0.5 only
// half the translation is added, 1 + 0.5 * 10 = 6, and w comes back as a fourth number.
TEST_F(MatrixBuiltinsTest, BuildersAndProducts)
{
    struct Case {
        const char* what;
        std::vector<double> actual;
        std::vector<double> expected;
    };
    // The ortho case has 2 / 200 = 0.01, 2 / 100 = 0.02, 1 / (11 - 1) = 0.1 and -1 / (11 - 1) =
    // -0.1. The perspective case has 2 * 1 / 2 = 1, 2 * 1 / 4 = 0.5, 3 / (3 - 1) = 1.5 and -1 * 3
    // / (3 - 1) = -1.5. With a field of view of 90 the y scale is 1 / tan(45) = 1, and the aspect
    // of 2 halves it for x. Ortho sizes that would divide by zero give the identity.
    const Case cases[] = {
        {"identity", Reals("matrix_build_identity"), kIdentity},
        // Moves first, then scales: the translation is scaled too.
        {"translate x scale",
         Reals("matrix_multiply", {Matrix(kTranslate), Matrix(kScale2)}),
         {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 20, 40, 60, 1}},
        {"scale x translate",
         Reals("matrix_multiply", {Matrix(kScale2), Matrix(kTranslate)}),
         {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 10, 20, 30, 1}},
        {"build translate and scale",
         Reals("matrix_build", {R(1), R(2), R(3), R(0), R(0), R(0), R(2), R(3), R(4)}),
         {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 1, 2, 3, 1}},
        {"build 90 about z",
         Reals("matrix_build", {R(0), R(0), R(0), R(0), R(0), R(90), R(1), R(1), R(1)}),
         {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        {"ortho",
         Reals("matrix_build_projection_ortho", {R(200), R(100), R(1), R(11)}),
         {0.01, 0, 0, 0, 0, 0.02, 0, 0, 0, 0, 0.1, 0, 0, 0, -0.1, 1}},
        {"ortho of zero width", Reals("matrix_build_projection_ortho", {R(0), R(100), R(1), R(10)}), kIdentity},
        {"ortho with near = far", Reals("matrix_build_projection_ortho", {R(10), R(100), R(5), R(5)}), kIdentity},
        {"perspective",
         Reals("matrix_build_projection_perspective", {R(2), R(4), R(1), R(3)}),
         {1, 0, 0, 0, 0, 0.5, 0, 0, 0, 0, 1.5, 1, 0, 0, -1.5, 0}},
        {"perspective fov 90",
         Reals("matrix_build_projection_perspective_fov", {R(90), R(2), R(1), R(3)}),
         {0.5, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1.5, 1, 0, 0, -1.5, 0}},
        {"look along z from z=-5",
         Reals("matrix_build_lookat", {R(0), R(0), R(-5), R(0), R(0), R(0), R(0), R(1), R(0)}),
         {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 5, 1}},
        {"transform point", Reals("matrix_transform_vertex", {Matrix(kTranslate), R(1), R(2), R(3)}), {11, 22, 33}},
        {"transform with w",
         Reals("matrix_transform_vertex", {Matrix(kTranslate), R(1), R(2), R(3), R(0.5)}),
         {6, 12, 18, 0.5}},
    };
    for (const Case& c : cases) ExpectNear(c.actual, c.expected, c.what);

    // The x axis turned 90 degrees about z lands on -y.
    float rotation[16];
    Matrix_Build(rotation, 0, 0, 0, 0, 0, 90, 1, 1, 1);
    const std::vector<double> x = Reals("matrix_transform_vertex", {Matrix(rotation), R(1), R(0), R(0)});
    ExpectNear(x, {0, -1, 0}, "x axis");
}

TEST_F(MatrixBuiltinsTest, MisuseIsReportedWithoutAResult)
{
    // One item short of a matrix, so it passes as an array and fails on its length alone.
    const RValue short15 = Array(std::vector<double>(15, 0.0));
    struct Case {
        std::string error;
        const char* expected;
    };
    // Kinds 3 and -1 lie just outside the valid 0 to 2. The order of the checks shows in the text:
    // ortho with one argument complains of argument 4, not of 2, the first one missing, and
    // matrix_transform_vertex refuses a short matrix before it misses the coordinates.
    const Case cases[] = {
        {ErrorOf("matrix_get", {R(3)}), "Illegal matrix type"},
        {ErrorOf("matrix_get", {R(-1)}), "Illegal matrix type"},
        {ErrorOf("matrix_build", {R(0), R(0)}), "Illegal argument count or type"},
        {ErrorOf("matrix_build_projection_perspective", {R(0), R(1), R(1), R(2)}),
         "matrix_build_projection_perspective() - can't have width or height of zero"},
        {ErrorOf("matrix_build_projection_perspective_fov", {R(60), R(0), R(1), R(2)}),
         "matrix_build_projection_perspective_fov() - can't have fov or aspect of zero"},
        {ErrorOf("matrix_multiply", {Matrix(kScale2)}), "Illegal argument count expected 2 got 1"},
        {ErrorOf("matrix_multiply", {Matrix(kScale2), R(1)}), "Illegal argument type expected array"},
        {ErrorOf("matrix_multiply", {Matrix(kScale2), short15}), "Illegal matrix expected array with 16 elements"},
        {ErrorOf("matrix_transform_vertex", {R(1), R(0), R(0), R(0)}), "Illegal argument type"},
        {ErrorOf("matrix_transform_vertex", {short15, R(0), R(0), R(0)}), "Illegal matrix"},
        {ErrorOf("matrix_stack_set", {R(1)}), "matrix_stack_set() - expects matrix"},
        {ErrorOf("matrix_stack_set", {short15}), "matrix_stack_set() - Illegal matrix"},
        // Arguments left out read as undefined and meet the checks that follow.
        {ErrorOf("matrix_get"), "matrix_get argument 1 incorrect type (undefined) expecting a Number (OVGI32)"},
        {ErrorOf("matrix_set", {R(0)}), "Illegal argument type, expecting matrix"},
        {ErrorOf("matrix_build_lookat", {R(0), R(0), R(0)}),
         "matrix_build_lookat argument 4 incorrect type (undefined) expecting a Number (OVGF)"},
        {ErrorOf("matrix_build_projection_ortho", {R(1)}),
         "matrix_build_projection_ortho argument 4 incorrect type (undefined) expecting a Number (OVGF)"},
        {ErrorOf("matrix_transform_vertex", {short15}), "Illegal matrix"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.error, c.expected);
}

TEST_F(MatrixBuiltinsTest, MatrixGetReadsTheCurrentMatrices)
{
    // The row is the kind: 0 view, 1 projection, 2 world.
    float saved[3][16];
    for (int32_t kind = 0; kind < 3; ++kind) Graphics::GetMatrix(kind, saved[kind]);
    Graphics::SetMatrices(kScale2, kTranslate, kScale2);
    ExpectNear(Reals("matrix_get", {R(2)}), std::vector<double>(kScale2, kScale2 + 16), "world");
    ExpectNear(Reals("matrix_get", {R(0)}), std::vector<double>(kTranslate, kTranslate + 16), "view");
    // The products follow at once: world x view, then x projection.
    float product[16];
    Graphics::GetMatrix(MATRIX_WORLD_VIEW, product);
    // World scales by 2, then view moves by 10, so the move stays 10. The projection then doubles
    // both, giving 4 and 20.
    EXPECT_EQ(product[0], 2.0f);
    EXPECT_EQ(product[12], 10.0f);
    Graphics::GetMatrix(MATRIX_WORLD_VIEW_PROJECTION, product);
    EXPECT_EQ(product[0], 4.0f);
    EXPECT_EQ(product[12], 20.0f);
    // Setting the view alone must refresh the product as well: 2 * 2 = 4, and the old translation
    // is gone.
    Graphics::SetMatrix(MATRIX_VIEW, kScale2);
    Graphics::GetMatrix(MATRIX_WORLD_VIEW, product);
    EXPECT_EQ(product[0], 4.0f);
    EXPECT_EQ(product[12], 0.0f);
    // SetMatrices takes world, view, projection, which is not the order of the kinds.
    Graphics::SetMatrices(saved[2], saved[0], saved[1]);
}

TEST_F(MatrixBuiltinsTest, StackPushesProductsUpToFiftyLevels)
{
    EXPECT_EQ(Num("matrix_stack_is_empty"), 1.0);
    // A push without an argument repeats the top entry.
    Call("matrix_stack_push");
    ExpectNear(Reals("matrix_stack_top"), kIdentity, "a copy of the identity base");
    Call("matrix_stack_push", {Matrix(kScale2)});
    Call("matrix_stack_push", {Matrix(kTranslate)});
    // Each pushed matrix goes on the left of the one below.
    ExpectNear(Reals("matrix_stack_top"), {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 20, 40, 60, 1}, "translate x scale");
    EXPECT_EQ(Num("matrix_stack_is_empty"), 0.0);
    Call("matrix_stack_pop");
    ExpectNear(Reals("matrix_stack_top"), {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1}, "after a pop");

    Call("matrix_stack_clear");
    // The base is level 0, so fifty pushes end at level 50. The next one is refused and leaves the
    // level there, unlike a push refused for its argument, which has already raised it.
    for (int32_t i = 0; i < 50; ++i) ASSERT_EQ(ErrorOf("matrix_stack_push"), "") << i;
    EXPECT_EQ(ErrorOf("matrix_stack_push"), "matrix_stack_push() - stack is full");
    EXPECT_EQ(MatrixStack_Top(), 50);

    Call("matrix_stack_clear");
    EXPECT_EQ(ErrorOf("matrix_stack_push", {R(3)}), "matrix_stack_push() - argument must be matrix");
    EXPECT_EQ(MatrixStack_Top(), 1) << "the refused push stays raised";
    EXPECT_EQ(ErrorOf("matrix_stack_push", {Array({1, 2})}), "matrix_stack_push() - matrix not valid");
    EXPECT_EQ(MatrixStack_Top(), 2);

    Call("matrix_stack_clear");
    // This replaces the base entry itself, no push having been made.
    Call("matrix_stack_set", {Matrix(kScale2)});
    // At level 0 a pop goes no lower but puts the identity back, which drops the scale set above.
    EXPECT_EQ(ErrorOf("matrix_stack_pop"), "");
    EXPECT_EQ(ErrorOf("matrix_stack_pop"), "") << "popping the base reports nothing";
    ExpectNear(Reals("matrix_stack_top"), kIdentity, "the base is identity again");
    EXPECT_EQ(Num("matrix_stack_is_empty"), 1.0);
}

}  // namespace
