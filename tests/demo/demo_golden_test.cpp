// What the demo shows: its room's colour, its instances' Draw events in
// depth order and its GUI bar on top, with views off, through one view
// scaled into a larger port, and through a turned camera. Each run is a
// child process that saves its last frame; the frame is compared with the
// golden image beside this test.
#include <gtest/gtest.h>

#include "tests/demo/demo_game.h"
#include "tests/support/runner_frame.h"

namespace demo_golden_test {

TEST(DemoGolden, ViewsOff)
{
    test_support::ExpectGoldenFrame(demo::RoomsDescription(), demo::LinkGameCode, "demo_views_off");
}

TEST(DemoGolden, OneViewScaledIntoALargerPort)
{
    test_support::ExpectGoldenFrame(demo::ViewedDescription(false), demo::LinkGameCode, "demo_view_scaled");
}

TEST(DemoGolden, ATurnedCamera)
{
    test_support::ExpectGoldenFrame(demo::ViewedDescription(true), demo::LinkGameCode, "demo_camera_turned");
}

}  // namespace demo_golden_test
