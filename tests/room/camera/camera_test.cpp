// Cameras: following a target within borders, speeds and the room; the
// manager's lookups and destruction; the matrices handed to the graphics layer.
#include <cmath>

#include "runner/gfx/matrices.h"
#include "runner/instance/instance.h"
#include "tests/room/camera/camera_test_support.h"

namespace {

using CameraFollow = CameraFixture;

TEST_F(CameraFollow, BordersSpeedsAndTheRoomEdge)
{
    struct Case {
        const char* what;
        float viewX, viewWidth, borderX, speedX;
        int32_t roomWidth;
        float targetX;
        float expectedX;
    };
    const Case cases[] = {
        // The target may come exactly to the border distance without a move.
        {"on the border", 100, 200, 32, -1, 1000, 132, 100},
        {"one pixel past the border", 100, 200, 32, -1, 1000, 131, 99},
        {"past the right border", 100, 200, 32, -1, 1000, 269, 101},
        {"border half the view or more centres", 100, 640, 400, -1, 2000, 1000, 680},
        {"speed 0 never moves", 100, 200, 32, 0, 1000, 500, 100},
        {"unlimited speed jumps", 100, 200, 32, -1, 1000, 500, 332},
        {"speed 5 moves by 5", 100, 200, 32, 5, 1000, 500, 105},
        {"kept at the room's left", 10, 200, 32, -1, 1000, 5, 0},
        // A view wider than the room ends at a negative position.
        {"view wider than the room", 0, 640, 32, -1, 300, 150, -340},
        {"fraction of the target floored", 100, 200, 32, -1, 1000, 131.9f, 99},
    };
    for (const Case& c : cases) {
        m_room->m_width = c.roomWidth;
        m_room->m_height = 1000;
        CInstance* target = m_room->CreateInstanceAtDepth(c.targetX, 200, 0, 0);
        CCamera* camera = g_CameraManager.CreateCamera();
        camera->SetViewX(c.viewX);
        camera->SetViewY(100);
        camera->SetViewWidth(c.viewWidth);
        camera->SetViewHeight(200);
        camera->m_borderX = c.borderX;
        camera->m_borderY = 32;
        camera->m_speedX = c.speedX;
        camera->m_speedY = -1;
        camera->m_target = target->i_id;
        camera->Update();
        EXPECT_FLOAT_EQ(camera->GetViewX(), c.expectedX) << c.what;
        EXPECT_FLOAT_EQ(camera->GetViewY(), 100) << c.what;
        // The matrices follow the rectangle: its centre lands in the middle of clip space.
        float m[16];
        camera->GetViewProjMatrix(m);
        const float cx = c.expectedX + c.viewWidth / 2;
        EXPECT_NEAR(cx * m[0] + 200 * m[4] + m[12], 0.0f, 1e-4f) << c.what;
        g_CameraManager.DestroyCamera(camera->GetId());
        target->m_Instflags |= INSTANCE_DESTROYED;
    }
}

TEST_F(CameraFollow, AnObjectTargetMeansItsFirstLiveInstance)
{
    CInstance* gone = m_room->CreateInstanceAtDepth(900, 900, 0, 0);
    m_room->CreateInstanceAtDepth(500, 300, 0, 0);
    gone->m_Instflags |= INSTANCE_DEACTIVATED;
    CCamera* camera = g_CameraManager.CreateCamera();
    camera->SetViewWidth(200);
    camera->SetViewHeight(100);
    camera->m_speedX = camera->m_speedY = -1;
    camera->m_target = 0;  // the object's index
    camera->Update();
    EXPECT_FLOAT_EQ(camera->GetViewX(), 300);
    EXPECT_FLOAT_EQ(camera->GetViewY(), 200);
}

TEST_F(CameraFollow, AnUpdateScriptReplacesFollowing)
{
    CInstance* target = m_room->CreateInstanceAtDepth(500, 500, 0, 0);
    CCamera* camera = g_CameraManager.CreateCamera();
    camera->SetViewWidth(100);
    camera->SetViewHeight(100);
    camera->m_speedX = camera->m_speedY = -1;
    camera->m_target = target->i_id;
    // Any number names a script hook; with no such script nothing runs, yet
    // the hook counts as set.
    qwl::Value script(0.0);
    camera->SetUpdateScript(script.get());
    camera->Update();
    EXPECT_FLOAT_EQ(camera->GetViewX(), 0);
    // A camera made with camera_create has speeds 0 and does not move either.
    CCamera* still = g_CameraManager.GetCamera(static_cast<int32_t>(Num("camera_create", {})));
    still->m_target = target->i_id;
    still->SetViewWidth(100);
    still->SetViewHeight(100);
    still->Update();
    EXPECT_FLOAT_EQ(still->GetViewX(), 0);
}

TEST_F(CameraFixture, ManagerSlotsLookupsAndDestruction)
{
    CCamera* first = g_CameraManager.CreateCamera();
    CCamera* second = g_CameraManager.CreateCamera();
    CCamera* third = g_CameraManager.CreateCamera();
    EXPECT_EQ(first->GetId(), 0);
    EXPECT_EQ(second->GetId(), 1);
    EXPECT_EQ(third->GetId(), 2);
    EXPECT_EQ(g_CameraManager.Capacity(), CCameraManager::kInitialSlots);
    // Views without cameras leave empty room-view entries: -1 still finds nothing.
    g_CameraManager.RefreshRoomViews();
    EXPECT_EQ(g_CameraManager.GetCamera(-1), nullptr);
    EXPECT_EQ(g_CameraManager.GetCamera(2), third);
    EXPECT_EQ(g_CameraManager.GetCamera(7), nullptr);

    g_CameraManager.SetActiveCamera(1);
    EXPECT_EQ(g_CameraManager.GetActiveCamera(), second);
    g_CameraManager.DestroyCamera(1);
    EXPECT_EQ(g_CameraManager.GetActiveCamera(), nullptr);
    EXPECT_EQ(g_CameraManager.GetCamera(1), nullptr);
    // The freed slot is taken again first.
    EXPECT_EQ(g_CameraManager.CreateCamera()->GetId(), 1);

    // A camera put at an id far beyond the table grows it to the id + 16.
    auto* far = new CCamera();
    g_CameraManager.AddCamera(far, 40);
    EXPECT_EQ(g_CameraManager.Capacity(), 56);
    EXPECT_EQ(g_CameraManager.GetCamera(40), far);
    // No slot has another negative id: the camera given is freed, the table unchanged.
    const int32_t count = g_CameraManager.Count();
    g_CameraManager.AddCamera(new CCamera(), -5);
    EXPECT_EQ(g_CameraManager.Count(), count);
    EXPECT_EQ(g_CameraManager.Capacity(), 56);
}

TEST_F(CameraFixture, RoomCamerasEndWithTheRoomUnlessItIsPersistent)
{
    RoomView view;
    view.viewX = 10;
    view.viewWidth = 320;
    view.viewHeight = 240;
    CCamera* asset = g_CameraManager.CreateCameraFromView(view);
    g_CameraManager.MarkLoadComplete();
    CCamera* clone = g_CameraManager.CloneCamera(asset->GetId());
    ASSERT_NE(clone, nullptr);
    EXPECT_FLOAT_EQ(clone->GetViewX(), 10);
    const int32_t cloneId = clone->GetId();
    CCamera* kept = g_CameraManager.CloneCamera(asset->GetId());
    kept->m_ofPersistentRoom = true;
    g_CameraManager.EndRoom();
    EXPECT_EQ(g_CameraManager.GetCamera(cloneId), nullptr);
    EXPECT_EQ(g_CameraManager.GetCamera(kept->GetId()), kept);
    EXPECT_EQ(g_CameraManager.GetCamera(asset->GetId()), asset);
}

TEST_F(CameraFixture, ApplyFlipsYForTheTargetButTheCameraKeepsItsOwn)
{
    CCamera* camera = g_CameraManager.CreateCamera();
    camera->SetViewWidth(640);
    camera->SetViewHeight(480);
    camera->Rebuild();
    float own[16];
    camera->GetProjMatrix(own);
    EXPECT_GT(own[5], 0.0f);
    camera->Apply();
    float handed[16];
    Graphics::GetMatrix(MATRIX_PROJECTION, handed);
    EXPECT_FLOAT_EQ(handed[5], -own[5]);
    EXPECT_FLOAT_EQ(handed[0], own[0]);
    camera->GetProjMatrix(own);
    EXPECT_GT(own[5], 0.0f);
    EXPECT_TRUE(camera->Is2D());
    float perspective[16];
    Matrix_BuildPerspective(perspective, 1.0f, -0.75f, 1.0f, 32000.0f);
    camera->SetProjMatrix(perspective);
    EXPECT_FALSE(camera->Is2D());
}

TEST(CameraHelpers, DepthIsClamped)
{
    EXPECT_FLOAT_EQ(Depth_Clamp(20000.0f), 16000.0f);
    EXPECT_FLOAT_EQ(Depth_Clamp(-20000.0f), -16000.0f);
    EXPECT_FLOAT_EQ(Depth_Clamp(-12.5f), -12.5f);
}

}  // namespace
