// The 2-D view: cull extents, the view derived back from matrices, matrix
// inversion and matrix_set's errors.
#include <cmath>

#include "runner/core/array/array_access.h"
#include "runner/core/array/array_thing.h"
#include "runner/core/error/error.h"
#include "runner/core/error/error_exception.h"
#include "runner/core/value/value.h"
#include "runner/gfx/matrices.h"
#include "runner/room/camera/camera.h"
#include "runner/room/camera/camera_manager.h"
#include "runner/room/room.h"
#include "tests/support/gfx_test_support.h"

namespace {

// Views are set by area, extents or screen size, or derived back from matrices, and the results
// are read from the global g_View or from the matrices in force. GetMatrix and Matrix_SetFromArray
// number the matrices alike: 0 is the view and 1 the projection. Where a test checks a derivation,
// it resets g_View first, so values left by the earlier setter cannot pass for derived ones. SetUp
// starts graphics at 640 x 480 for each test; if that fails, the test body does not run.
class ViewTest : public GraphicsTest {
protected:
    void SetUp() override
    {
        GraphicsTest::SetUp();
        ASSERT_TRUE(GR_D3D_Init(nullptr, 640, 480, 0));
    }
};

// Unrotated, the extents are widened by 0.999 on each side: 10 - 0.999 = 9.001 and 10 + 200 +
// 0.999 = 210.999. Turned by 90 degrees about the centre (110, 70), the half sizes 100 and 50
// swap, giving 60 to 160 across and -30 to 170 down, with no margin.
TEST_F(ViewTest, CullExtentsCoverTheViewWithAMarginOrItsRotatedBox)
{
    struct Case {
        float angle;
        float left, top, right, bottom;
    };
    const Case cases[] = {
        {0.0f, 9.001f, 19.001f, 210.999f, 120.999f},
        {0.0005f, 9.001f, 19.001f, 210.999f, 120.999f},  // too small to count as a rotation
        {90.0f, 60.0f, -30.0f, 160.0f, 170.0f},
        {-90.0f, 60.0f, -30.0f, 160.0f, 170.0f},
    };
    for (const Case& c : cases) {
        GR_SetViewExtents(10, 20, 200, 100, c.angle);
        // The tolerance is far smaller than the 0.999 margin, so a margin missing or added by
        // mistake still fails.
        EXPECT_NEAR(g_View.cullLeft, c.left, 0.01f) << c.angle;
        EXPECT_NEAR(g_View.cullTop, c.top, 0.01f) << c.angle;
        EXPECT_NEAR(g_View.cullRight, c.right, 0.01f) << c.angle;
        EXPECT_NEAR(g_View.cullBottom, c.bottom, 0.01f) << c.angle;
    }
}

TEST_F(ViewTest, ScreenSizeChangesResetTheViewOnlyWhenTheSizeChanges)
{
    // A position and angle unlike the defaults, so that a reset can be seen. The next call repeats
    // the size from SetUp and must leave them alone.
    GR_SetViewArea(5, 6, 100, 50, 30);
    GR_SetScreenSize(640, 480);
    EXPECT_EQ(g_View.x, 5.0f);
    EXPECT_EQ(g_View.angle, 30.0f);
    GR_SetScreenSize(320, 240);
    EXPECT_EQ(g_View.x, 0.0f);
    EXPECT_EQ(g_View.width, 320.0f);
    EXPECT_EQ(g_View.angle, 0.0f);
    // The device's viewport width has to follow the new size too. The null check turns a missing
    // device into a failed comparison instead of a crash.
    EXPECT_EQ(GR_D3D_Device == nullptr ? 0 : Null()->viewport[2], 320);
}

TEST_F(ViewTest, TheViewAreaIsDerivedBackFromItsOwnMatrices)
{
    struct Case {
        float x, y, width, height, angle;
    };
    // The derived angle and the one set must add up to a multiple of 360: for 30 that means -30 or
    // 330, for 270 it means 90 or -270.
    for (const Case& c : {Case{0, 0, 640, 480, 0}, Case{100, 50, 320, 200, 0}, Case{-40, 12, 256, 128, 30},
                          Case{10, 10, 100, 100, 270}}) {
        GR_SetViewArea(c.x, c.y, c.width, c.height, c.angle);
        float view[16];
        float projection[16];
        Graphics::GetMatrix(0, view);
        Graphics::GetMatrix(1, projection);
        // The derivation takes a projection with y up, as cameras keep it.
        for (int row = 0; row < 4; ++row) projection[row * 4 + 1] = -projection[row * 4 + 1];
        // The matrices were copied out above, so clearing the view loses nothing the derivation
        // needs.
        g_View = ViewState{};
        GR_DeriveViewArea(view, projection, nullptr, nullptr);
        EXPECT_NEAR(g_View.x, c.x, 0.01f);
        EXPECT_NEAR(g_View.y, c.y, 0.01f);
        EXPECT_NEAR(g_View.width, c.width, 0.01f);
        EXPECT_NEAR(g_View.height, c.height, 0.01f);
        // The angle comes back measured the way cameras count it, the other
        // way round from the view area's.
        EXPECT_NEAR(std::fmod(g_View.angle + c.angle + 360.0f, 360.0f), 0.0f, 0.01f) << c.angle;
    }
    // A perspective projection has no view area of its own: the room's, or 1 x 1.
    float perspective[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, -1, 0};
    // With this view only the projection matters. Its element 11 is 1 and element 15 is 0, so w
    // comes from z, which marks it as perspective.
    float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    GR_DeriveViewArea(identity, perspective, nullptr, nullptr);
    EXPECT_EQ(g_View.width, 1.0f);
    EXPECT_EQ(g_View.height, 1.0f);
    CRoom room;
    room.m_width = 800;
    room.m_height = 600;
    g_RunRoom = &room;
    GR_DeriveViewArea(identity, perspective, nullptr, nullptr);
    // The room is a local variable, so the global pointer to it has to be cleared before the test
    // returns.
    g_RunRoom = nullptr;
    EXPECT_EQ(g_View.x, 0.0f);
    EXPECT_EQ(g_View.width, 800.0f);
    EXPECT_EQ(g_View.height, 600.0f);
    // 0 + 800 + 0.999: the derived area gets the same cull margin as an unrotated view that was
    // set directly.
    EXPECT_NEAR(g_View.cullRight, 800.999f, 0.001f) << "what tiled drawing covers";
}

TEST_F(ViewTest, FrustumPlanesOfTheTwoDViewBoundIt)
{
    GR_SetViewArea(100, 50, 200, 100, 0);
    const float(*planes)[4] = GR_GetFrustumPlanes();
    // Signed distance from a plane stored as a, b, c, d: positive inside the view, zero on the
    // edge, negative outside.
    auto distance = [&](int plane, float x, float y, float z) {
        return planes[plane][0] * x + planes[plane][1] * y + planes[plane][2] * z + planes[plane][3];
    };
    // The area runs from 100 to 300 across and from 50 to 150 down, so (200, 100) is its centre
    // and lies inside the four side planes.
    for (int plane = 0; plane < 4; ++plane) EXPECT_GT(distance(plane, 200, 100, 0), 0.0f) << plane;
    EXPECT_NEAR(distance(0, 100, 100, 0), 0.0f, 0.001f);  // left edge
    EXPECT_NEAR(distance(1, 300, 100, 0), 0.0f, 0.001f);  // right edge
    EXPECT_LT(distance(0, 99, 100, 0), 0.0f);
    EXPECT_LT(distance(3, 200, 151, 0), 0.0f);  // below the bottom
}

// The second row of the first matrix is twice the first, so it has no inverse. Inversion works in
// place, which is why a refusal must leave the input as it was.
TEST_F(ViewTest, SingularMatricesAreLeftAsTheyWere)
{
    float singular[16] = {1, 2, 3, 4, 2, 4, 6, 8, 0, 0, 1, 0, 0, 0, 0, 1};
    const float copy0 = singular[0];
    EXPECT_FALSE(Matrix_Invert(singular));
    EXPECT_EQ(singular[0], copy0);
    float scale[16] = {2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 8, 0, 3, 5, 7, 1};
    ASSERT_TRUE(Matrix_Invert(scale));
    EXPECT_FLOAT_EQ(scale[0], 0.5f);
    EXPECT_FLOAT_EQ(scale[5], 0.25f);
    // The translation is undone after scaling: -3 x 0.5 = -1.5.
    EXPECT_FLOAT_EQ(scale[12], -1.5f);
}

// A view set with matrix_set gives its area back from the projection in
// force, which has y down the screen whether the 2-D view set it or a camera
// applied its own flipped: the derivation flips it back either way, or the
// area would come out turned half round.
TEST_F(ViewTest, MatrixSetOfTheViewGivesItsAreaBackWithOrWithoutACamera)
{
    GR_SetViewArea(100, 50, 320, 200, 0);
    // Just the view matrix is passed on. The projection that GR_SetViewArea put in force stays
    // there, and the derivation pairs the two.
    float view[16];
    Graphics::GetMatrix(0, view);
    RValue value;
    value.arr = Array_Create();
    value.flags = 0;
    value.kind = VALUE_ARRAY;
    for (int32_t i = 0; i < 16; ++i) {
        RValue element;
        RValue_InitReal(&element, view[i]);
        Array_SetElement(value.arr, &element, nullptr, i);
    }
    const auto expectArea = [](const char* when) {
        EXPECT_NEAR(g_View.x, 100.0f, 0.01f) << when;
        EXPECT_NEAR(g_View.y, 50.0f, 0.01f) << when;
        EXPECT_NEAR(g_View.width, 320.0f, 0.01f) << when;
        EXPECT_NEAR(g_View.height, 200.0f, 0.01f) << when;
        EXPECT_NEAR(std::fmod(g_View.angle + 360.0f, 360.0f), 0.0f, 0.01f) << when;
    };

    // The first round is meant to run without a camera, so one left active would make it test the
    // wrong path.
    ASSERT_EQ(g_CameraManager.GetActiveCamera(), nullptr);
    g_View = ViewState{};
    Matrix_SetFromArray(0, &value);
    expectArea("no camera");

    CCamera* camera = g_CameraManager.CreateCamera();
    g_CameraManager.SetActiveCamera(camera->GetId());
    g_View = ViewState{};
    Matrix_SetFromArray(0, &value);
    expectArea("through a camera");
    // The camera manager is global, so the camera is removed before it can affect another test.
    g_CameraManager.DestroyCamera(camera->GetId());
    // Matrix_SetFromArray leaves the array with the caller, which is why one value serves both
    // rounds and is released once here.
    RValue_Release(&value);
}

TEST_F(ViewTest, MatrixSetRefusesWhatIsNotAMatrixAndChangesNothing)
{
    struct Case {
        int32_t kind;
        int32_t length;  // -1: not an array
        const char* error;
    };
    // The accepted row comes last for a reason. Once matrix 2 holds the diagonal of 2, a wrongly
    // accepted array with the same diagonal would no longer show as a change.
    const Case cases[] = {
        {3, 16, "Illegal matrix type"},
        {-1, 16, "Illegal matrix type"},
        {0, -1, "Illegal argument type, expecting matrix"},
        {2, 15, "Illegal matrix"},
        {2, 16, nullptr},
    };
    // Errors then arrive as exceptions, which lets the loop catch the message and carry on with
    // the next row.
    g_ErrorsThrow = true;
    for (const Case& c : cases) {
        RValue value;
        if (c.length < 0) {
            RValue_InitReal(&value, 1.0);
        } else {
            value.arr = Array_Create();
            value.flags = 0;
            value.kind = VALUE_ARRAY;
            for (int32_t i = 0; i < c.length; ++i) {
                RValue element;
                // Indices 0, 5, 10 and 15 are the diagonal of a 4 x 4 matrix. The value 2 sets it
                // apart from an identity matrix.
                RValue_InitReal(&element, i % 5 == 0 ? 2.0 : 0.0);  // a diagonal of 2
                Array_SetElement(value.arr, &element, nullptr, i);
            }
        }
        float before[16];
        Graphics::GetMatrix(2, before);
        std::string message;
        try {
            Matrix_SetFromArray(c.kind, &value);
        } catch (OVQWLException& exception) {
            message = OVQWLException_GetMessage(exception);
            // The exception carries a value of its own, which whoever catches it has to release.
            RValue_Release(&exception.value);
        }
        float after[16];
        Graphics::GetMatrix(2, after);
        if (c.error != nullptr) {
            // Searched for rather than compared whole, so the message may have other text around
            // it.
            EXPECT_NE(message.find(c.error), std::string::npos) << message;
            EXPECT_EQ(after[0], before[0]);
        } else {
            EXPECT_EQ(message, "");
            EXPECT_EQ(after[0], 2.0f);
            EXPECT_EQ(after[15], 2.0f);
        }
        RValue_Release(&value);
    }
}

}  // namespace
