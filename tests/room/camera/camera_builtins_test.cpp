// The camera and view built-ins as game code calls them: defaults of the
// two ways of making a camera, matrices after a move, missing cameras, view
// numbers out of range, and the reports of misuse.
#include <cmath>
#include <string>

#include "runner/gfx/gfx_hooks.h"
#include "runner/lang/type_builtins.h"
#include "runner/script/script_builtins.h"
#include "tests/room/camera/camera_test_support.h"

namespace {

using CameraBuiltins = CameraFixture;

TEST_F(CameraBuiltins, MadeCamerasAndTheirDefaults)
{
    const double view = Num("camera_create_view", {0, 0, 640, 480});
    EXPECT_EQ(Num("camera_get_view_speed_x", {view}), -1);
    EXPECT_EQ(Num("camera_get_view_speed_y", {view}), -1);
    EXPECT_EQ(Num("camera_get_view_border_x", {view}), 0);
    EXPECT_EQ(Num("camera_get_view_target", {view}), -1);
    const double plain = Num("camera_create", {});
    EXPECT_EQ(Num("camera_get_view_speed_x", {plain}), 0);
    EXPECT_EQ(Num("camera_get_view_border_y", {plain}), 0);
    const double full = Num("camera_create_view", {10, 20, 300, 200, 15, 100005, 4, 5, 6, 7});
    EXPECT_EQ(Num("camera_get_view_angle", {full}), 15);
    EXPECT_EQ(Num("camera_get_view_speed_y", {full}), 5);
    EXPECT_EQ(Num("camera_get_view_border_y", {full}), 7);
    qwl::Value target = Call("camera_get_view_target", {full});
    EXPECT_EQ(RValue_Kind(target.get()), VALUE_REF);
    EXPECT_EQ(RValue_ToReal(target.get()), 100005);

    // The projection handed out flips y.
    const std::vector<double> projection = Reals("camera_get_proj_mat", {view});
    ASSERT_EQ(projection.size(), 16u);
    EXPECT_LT(projection[5], 0);

    Num("camera_destroy", {view});
    EXPECT_EQ(Num("camera_get_view_x", {view}), -1);
    EXPECT_EQ(Num("camera_get_view_width", {view}), -1);
}

TEST_F(CameraBuiltins, AMoveShowsInTheNextMatrixRead)
{
    const double camera = Num("camera_create_view", {0, 0, 200, 100});
    Call("camera_set_view_pos", {camera, 300, 50});
    const std::vector<double> view = Reals("camera_get_view_mat", {camera});
    ASSERT_EQ(view.size(), 16u);
    // The look-at from the new centre (400, 100) puts it at the origin.
    EXPECT_NEAR(400 * view[0] + 100 * view[4] + view[12], 0, 1e-3);
    EXPECT_NEAR(400 * view[1] + 100 * view[5] + view[13], 0, 1e-3);
    EXPECT_EQ(Num("camera_get_view_x", {camera}), 300);

    // A matrix set replaces the built one until the rectangle changes again.
    std::vector<double> identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    qwl::Value array = Call("camera_get_view_mat", {camera});
    for (int i = 0; i < 16; ++i) RValue_AssignReal(&array->arr->m_pItems[i], identity[static_cast<size_t>(i)]);
    Call("camera_set_view_mat", {camera, *array});
    EXPECT_EQ(Reals("camera_get_view_mat", {camera}), identity);
}

TEST_F(CameraBuiltins, ActiveAndDefaultCameras)
{
    EXPECT_EQ(Num("camera_get_active", {}), -1);
    const double camera = Num("camera_create", {});
    g_CameraManager.SetActiveCamera(static_cast<int32_t>(camera));
    EXPECT_EQ(Num("camera_get_active", {}), camera);
    Num("camera_destroy", {camera});
    EXPECT_EQ(Num("camera_get_active", {}), -1);

    EXPECT_EQ(Num("camera_get_default", {}), -1);
    const double other = Num("camera_create", {});
    Call("camera_set_default", {other});
    EXPECT_EQ(Num("camera_get_default", {}), other);
    Call("camera_set_default", {99});
    EXPECT_EQ(Num("camera_get_default", {}), other);
}

TEST_F(CameraBuiltins, ReportsOfMisuse)
{
    const double camera = Num("camera_create", {});
    const double array = 0;
    struct Case {
        const char* name;
        std::vector<test_support::BuiltinArg> args;
        const char* error;
    };
    const Case cases[] = {
        {"camera_get_view_x", {}, "camera_get_view_x() - wrong number of arguments"},
        {"camera_set_view_pos", {camera, 1}, "camera_set_view_pos() - wrong number of arguments"},
        {"camera_create", {1}, "camera_create() - doesn't take any arguments"},
        {"camera_create_view", {0, 0, 10}, "camera_create_view() - must have at least 4 arguments"},
        {"camera_copy_transforms",
         {camera, camera},
         "camera_copy_transforms() - source and destination cameras are the same"},
        {"camera_copy_transforms", {99, camera}, "camera_copy_transforms() - camera to copy to doesn't exist"},
        {"camera_copy_transforms", {camera, 99}, "camera_copy_transforms() - camera to copy from doesn't exist"},
        {"camera_set_view_mat",
         {camera, array},
         "camera_set_view_mat() - array invalid (has it been created properly?)"},
        {"camera_set_update_script",
         {camera, qwl::Value("nope")},
         "camera_set_update_script :: invalid script reference"},
    };
    for (const Case& c : cases) {
        const std::string error = ErrorOf(c.name, c.args);
        EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
    }
    qwl::Value shortArray = Call("camera_get_view_mat", {camera});
    RValue_AssignReal(&shortArray->arr->m_pItems[0], 1);
    shortArray->arr->m_length = 15;
    const std::string error = ErrorOf("camera_set_proj_mat", {camera, *shortArray});
    shortArray->arr->m_length = 16;
    EXPECT_NE(error.find("camera_set_proj_mat() - must be 16 entries in array"), std::string::npos) << error;
    // An id without a camera is no error.
    EXPECT_EQ(ErrorOf("camera_set_view_size", {99, 1, 1}), "");
}

TEST_F(CameraBuiltins, CopyTransformsCopiesTheRectangleAndMatrices)
{
    const double source = Num("camera_create_view", {40, 30, 320, 240, 0, -1, 3, 4, 5, 6});
    const double destination = Num("camera_create", {});
    Call("camera_copy_transforms", {destination, source});
    EXPECT_EQ(Num("camera_get_view_x", {destination}), 40);
    EXPECT_EQ(Num("camera_get_view_height", {destination}), 240);
    EXPECT_EQ(Num("camera_get_view_speed_x", {destination}), 3);
    EXPECT_EQ(Reals("camera_get_view_mat", {destination}), Reals("camera_get_view_mat", {source}));
}

// The surface stack keeps the active camera with each pushed target. When
// that camera is destroyed before the pop, the camera then active is set up
// from the saved rectangle and given the matrices saved with the push.
TEST_F(CameraBuiltins, APopAfterItsCameraWasDestroyedKeepsTheSavedMatrices)
{
    const double camera = Num("camera_create_view", {40, 30, 320, 240});
    // A quarter turn about z, moved by (5, 6): nothing the rectangle builds.
    const std::vector<double> turned = {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 5, 6, 0, 1};
    qwl::Value array = Call("camera_get_view_mat", {camera});
    for (int i = 0; i < 16; ++i) RValue_AssignReal(&array->arr->m_pItems[i], turned[static_cast<size_t>(i)]);
    Call("camera_set_view_mat", {camera, *array});
    g_CameraManager.SetActiveCamera(static_cast<int32_t>(camera));
    SurfaceCameraState entry;
    GfxHooks_SurfaceViewSave(&entry);
    GfxHooks_SurfaceViewSetupTarget(8, 8);
    Num("camera_destroy", {camera});
    entry.cameraId = -2;  // as the stack's entries are told of the destroyed camera
    GfxHooks_SurfaceViewRestore(entry);
    const double active = Num("camera_get_active", {});
    ASSERT_GE(active, 0);
    EXPECT_NE(active, camera);
    EXPECT_EQ(Num("camera_get_view_x", {active}), 40);
    EXPECT_EQ(Num("camera_get_view_height", {active}), 240);
    EXPECT_EQ(Reals("camera_get_view_mat", {active}), turned);
}

TEST_F(CameraBuiltins, ViewsOfTheCurrentRoom)
{
    m_room->m_Views[0].portX = 11;
    m_room->m_Views[3].portX = 33;
    EXPECT_EQ(Num("view_get_xport", {3}), 33);
    // Numbers outside 0-7 read view 0.
    EXPECT_EQ(Num("view_get_xport", {9}), 11);
    EXPECT_EQ(Num("view_get_xport", {-1}), 11);
    Call("view_set_wport", {2, 99.6});
    EXPECT_EQ(m_room->m_Views[2].portWidth, 100);
    Call("view_set_visible", {5, 0.7});
    EXPECT_TRUE(m_room->m_Views[5].visible);
    Call("view_set_camera", {4, 7});
    EXPECT_EQ(Num("view_get_camera", {4}), 7);
    EXPECT_EQ(Num("view_get_visible", {5}), 1);

    g_RunRoom = nullptr;
    EXPECT_EQ(Num("view_get_hport", {0}), -1);
    EXPECT_EQ(Num("view_get_camera", {0}), 0);
    EXPECT_EQ(ErrorOf("view_set_visible", {0, 1}), "");
    g_RunRoom = m_room.get();
}

// A port or camera number is the rounded value as the processor converts it:
// one past the int range, or no number, is the lowest int.
TEST_F(CameraBuiltins, ViewNumbersPastTheIntRangeAreTheLowestInt)
{
    const double inf = INFINITY;
    const struct {
        const char* name;
        double value;
        int32_t stored;
    } cases[] = {
        {"view_set_xport", 2147483647.4, INT32_MAX}, {"view_set_xport", -2147483648.4, INT32_MIN},
        {"view_set_xport", 2147483647.6, INT32_MIN}, {"view_set_xport", NAN, INT32_MIN},
        {"view_set_yport", -1.0e10, INT32_MIN},      {"view_set_wport", inf, INT32_MIN},
        {"view_set_hport", -inf, INT32_MIN},         {"view_set_camera", 3.0e9, INT32_MIN},
        {"view_set_camera", 6.5, 6},
    };
    for (const auto& c : cases) {
        m_room->m_Views[2] = RoomView{};
        Call(c.name, {2, c.value});
        const RoomView& view = m_room->m_Views[2];
        const std::string name = c.name;
        const int32_t stored = name == "view_set_xport"   ? view.portX
                               : name == "view_set_yport" ? view.portY
                               : name == "view_set_wport" ? view.portWidth
                               : name == "view_set_hport" ? view.portHeight
                                                          : view.cameraId;
        EXPECT_EQ(stored, c.stored) << c.name << " " << c.value;
    }
}

// A call that leaves out what a row declares reaches the handler with those
// arguments undefined, on every road a built-in is called by: the handler
// reads them through its getters, whose type error names what is missing.
TEST_F(CameraBuiltins, ArgumentsLeftOutMeetTheGettersTypeError)
{
    Builtin_Register("method_call", F_MethodCall, -1);
    Builtin_Register("script_execute", F_ScriptExecute, -1);
    int32_t viewGetCamera = -1;
    int32_t setDefault = -1;
    ASSERT_TRUE(Builtin_Find("view_get_camera", &viewGetCamera));
    ASSERT_TRUE(Builtin_Find("camera_set_default", &setDefault));
    const double viewGetCameraId = viewGetCamera;
    const double setDefaultId = setDefault;
    qwl::Value emptyArray = Call("camera_get_view_mat", {Num("camera_create", {})});
    emptyArray->arr->m_length = 0;
    struct Case {
        const char* name;
        std::vector<test_support::BuiltinArg> args;
        const char* error;
    };
    const Case cases[] = {
        {"view_get_camera", {}, "argument 1 incorrect type (undefined) expecting a Number (OVGI32)"},
        {"method_call", {viewGetCameraId, *emptyArray}, "argument 1 incorrect type (undefined) expecting a Number"},
        {"script_execute", {viewGetCameraId}, "view_get_camera argument 1 incorrect type (undefined) expecting a Number"},
        {"script_execute", {setDefaultId}, "camera_set_default argument 1 incorrect type (undefined) expecting a Number"},
    };
    for (const Case& c : cases) {
        const std::string error = ErrorOf(c.name, c.args);
        EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
    }
    emptyArray->arr->m_length = 16;
}

}  // namespace
