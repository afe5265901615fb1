// Posing the hand-made skeleton: world transforms from a rotate timeline,
// the y-down switch, region corners, skins and the other timelines.
#include <gtest/gtest.h>

#include <cmath>

#include "runner/skeleton/skeleton.h"
#include "runner/skeleton/skeleton_animation_state.h"
#include "runner/skeleton/skeleton_timeline.h"
#include "tools/gamedata/skeleton_fixture.h"

namespace skeleton_pose_test {

using skeleton_fixture::Loaded;

// Poses a small skeleton and checks the numbers that drawing would use: bone matrices, attachment
// corners, colours, skins and draw order. Timelines, applied directly or through an animation
// state, change local poses and slots; UpdateWorldTransform then turns the local poses into world
// matrices, and attachments compute their vertices from those. World checks therefore need that
// update after each change, while colour, skin and draw order checks read the slots straight away.
// All tests but the last pose the fixture's default skeleton; the last brings its own JSON for a
// mesh weighted to two bones.
constexpr float kTolerance = 1e-4f;

// Restores y up on every way out of a test, early returns from ASSERT included, so that later
// tests in the same process do not run turned over.
struct YDownGuard {
    ~YDownGuard() { g_SkelYDown = false; }
};

// The arm swings from 90 degrees at 0 s to 0 degrees at 1 s, so 0.5 s is expected at 45.
TEST(SkeletonPose, RotateTimelinePosesTheArmAtItsKeysAndBetween)
{
    Loaded loaded;
    ASSERT_NE(loaded.data, nullptr) << loaded.error;
    SkelSkeleton skeleton(*loaded.data);
    const SkelAnimation* swing = loaded.data->FindAnimation("swing");
    ASSERT_NE(swing, nullptr);
    EXPECT_FLOAT_EQ(swing->duration, 1.0f);
    // Sine and cosine of 45 degrees are both sqrt(0.5).
    const float h = std::sqrt(0.5f);
    // The corner is (8, -1) in the arm's space, with the arm at (15, 20). Unturned at 1 s it lands
    // at (23, 19); turned by 90 degrees at 0 s the offset becomes (1, 8), which gives (16, 28).
    struct Case {
        float time;
        float a, b, c, d;      // the arm's world matrix
        float blX, blY;        // the hand's bottom-left corner
    } cases[] = {
        {0.0f, 0.0f, -1.0f, 1.0f, 0.0f, 16.0f, 28.0f},
        {0.5f, h, -h, h, h, 15.0f + 8.0f * h + h, 20.0f + 8.0f * h - h},
        {1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 23.0f, 19.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        // One skeleton serves all the cases; mixing from the setup pose at full weight keeps a
        // case's angle from adding to the one before.
        for (const auto& timeline : swing->timelines)
            timeline->Apply(skeleton, -1.0f, c.time, nullptr, 1.0f, SKEL_MIX_SETUP);
        // The timelines change only the local pose; without this the matrices below would still be
        // those of the previous case.
        skeleton.UpdateWorldTransform();
        const SkelBone& root = *skeleton.FindBone("root");
        const SkelBone& arm = *skeleton.FindBone("arm");
        EXPECT_NEAR(root.worldX, 10.0f, kTolerance);
        EXPECT_NEAR(root.worldY, 20.0f, kTolerance);
        // Turning the arm does not move its own origin, so this holds at every time.
        EXPECT_NEAR(arm.worldX, 15.0f, kTolerance);
        EXPECT_NEAR(arm.worldY, 20.0f, kTolerance);
        EXPECT_NEAR(arm.a, c.a, kTolerance);
        EXPECT_NEAR(arm.b, c.b, kTolerance);
        EXPECT_NEAR(arm.c, c.c, kTolerance);
        EXPECT_NEAR(arm.d, c.d, kTolerance);
        const SkelSlot& hand = *skeleton.FindSlot("hand");
        ASSERT_NE(hand.GetAttachment(), nullptr);
        // The static_cast below checks nothing itself, so the kind has to be confirmed first.
        ASSERT_EQ(hand.GetAttachment()->kind, SKEL_ATTACHMENT_REGION);
        float corners[8];
        static_cast<const SkelRegionAttachment*>(hand.GetAttachment())->ComputeWorldVertices(arm, corners, 0, 2);
        EXPECT_NEAR(corners[0], c.blX, kTolerance);
        EXPECT_NEAR(corners[1], c.blY, kTolerance);
    }
    // All four corners at 1 s, and the region's UVs on the 64 x 32 page.
    float corners[8];
    // The skeleton still holds the last case's pose, with the arm unturned at (15, 20), so the
    // corners are plain sums.
    const auto* region = static_cast<const SkelRegionAttachment*>(skeleton.FindSlot("hand")->GetAttachment());
    region->ComputeWorldVertices(*skeleton.FindBone("arm"), corners, 0, 2);
    // Corners run bottom-left, top-left, top-right, bottom-right: 8 to 12 along the arm and 1 to
    // either side of it.
    const float expected[8] = {23, 19, 23, 21, 27, 21, 27, 19};
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(corners[i], expected[i], kTolerance) << i;
    // The region covers 4 x 2 pixels from the page's origin, and v grows downwards, so the bottom
    // corners carry the larger v of 2 / 32.
    const float uvs[8] = {0, 2.0f / 32, 0, 0, 4.0f / 64, 0, 4.0f / 64, 2.0f / 32};
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(region->uvs[i], uvs[i]) << i;
}

TEST(SkeletonPose, YDownTurnsTheWorldOverAndSkeletonPlacementMovesIt)
{
    YDownGuard guard;
    Loaded loaded;
    ASSERT_NE(loaded.data, nullptr) << loaded.error;
    SkelSkeleton skeleton(*loaded.data);
    // The placement is set before the update, which works it into the root's world position.
    skeleton.x = 100.0f;
    skeleton.y = 50.0f;
    g_SkelYDown = true;
    skeleton.UpdateWorldTransform();
    const SkelBone& arm = *skeleton.FindBone("arm");
    // The root's local (10, 20) lands 20 above the placement on screen.
    EXPECT_NEAR(skeleton.RootBone()->worldY, 30.0f, kTolerance);
    // 100 for the placement, 10 for the root and 5 for the arm: x is not mirrored.
    EXPECT_NEAR(arm.worldX, 115.0f, kTolerance);
    // No timeline is applied, so the arm has its setup turn of 90 degrees, which reads as -90 in
    // the mirrored world.
    EXPECT_NEAR(arm.WorldRotationX(), -90.0f, kTolerance);
    float localX, localY;
    // The arm's origin is at (115, 30) and it points up the screen, so a point 10 higher, at y 20,
    // is 10 along its x axis.
    arm.WorldToLocal(115.0f, 20.0f, &localX, &localY);
    EXPECT_NEAR(localX, 10.0f, kTolerance);
    EXPECT_NEAR(localY, 0.0f, kTolerance);
}

TEST(SkeletonPose, SkinsDefaultSkinAndAttachmentsByName)
{
    Loaded loaded;
    ASSERT_NE(loaded.data, nullptr) << loaded.error;
    ASSERT_NE(loaded.data->defaultSkin, nullptr);
    SkelSkeleton skeleton(*loaded.data);
    const int32_t hand = skeleton.FindSlotIndex("hand");
    // A reference to the live slot, so the checks after SetSkin see its new attachment.
    const SkelSlot& slot = *skeleton.slots[static_cast<size_t>(hand)];
    EXPECT_EQ(slot.data.blendMode, SKEL_BLEND_ADDITIVE);
    EXPECT_TRUE(slot.hasDarkColor);
    // Colour channels are bytes in the file and fractions in the slot: 128 becomes 128 / 255,
    // about 0.502.
    EXPECT_NEAR(slot.color.g, 128.0f / 255.0f, kTolerance);
    EXPECT_NEAR(slot.darkColor.b, 48.0f / 255.0f, kTolerance);
    // Kept from before the skin change, to compare with the attachment after it.
    SkelAttachment* plain = slot.GetAttachment();
    // An unknown skin name is reported by the return value.
    EXPECT_FALSE(skeleton.SetSkin("blue"));
    EXPECT_TRUE(skeleton.SetSkin("red"));
    // The skin's own "hand" replaces the default one; "blade" still comes from the default skin.
    EXPECT_NE(slot.GetAttachment(), plain);
    EXPECT_EQ(slot.GetAttachment(), skeleton.GetAttachment(hand, "hand"));
    EXPECT_EQ(skeleton.GetAttachment(hand, "blade"), loaded.data->defaultSkin->GetAttachment(hand, "blade"));

    // A copied skin shares regions and links meshes to the original's.
    SkelSkin copy("copy");
    copy.CopySkin(*loaded.data->defaultSkin);
    // The same pointer, not an equal copy, is expected for a region.
    EXPECT_EQ(copy.GetAttachment(hand, "hand"), loaded.data->defaultSkin->GetAttachment(hand, "hand"));
    const auto* blade = static_cast<const SkelMeshAttachment*>(copy.GetAttachment(hand, "blade"));
    ASSERT_NE(blade, nullptr);
    // The mesh in the copy names the original as its parent, and the original is also its deform
    // source, so deform keys made for the original fit the copy as well.
    EXPECT_EQ(blade->parentMesh, loaded.data->defaultSkin->GetAttachment(hand, "blade"));
    EXPECT_EQ(blade->DeformSource(), blade->parentMesh);
}

TEST(SkeletonPose, TranslateColourAttachmentDeformAndDrawOrderTimelines)
{
    Loaded loaded;
    ASSERT_NE(loaded.data, nullptr) << loaded.error;
    SkelSkeleton skeleton(*loaded.data);
    SkelAnimationStateData stateData(loaded.data.get());
    SkelAnimationState state(&stateData);
    // Track 0, not looped. "wave" drives every slot and bone value checked in this test.
    ASSERT_NE(state.SetAnimation(0, loaded.data->FindAnimation("wave"), false), nullptr);
    SkelSlot& hand = *skeleton.FindSlot("hand");

    // Update only moves the time on; the skeleton changes when Apply runs, so the two come in
    // pairs, in this order.
    state.Update(0.5f);
    state.Apply(skeleton);
    // The root's setup place is (10, 20), so the timeline adds (2.5, -1) at 0.5 s.
    EXPECT_NEAR(skeleton.RootBone()->x, 12.5f, kTolerance);
    EXPECT_NEAR(skeleton.RootBone()->y, 19.0f, kTolerance);
    EXPECT_NEAR(hand.color.a, 0.75f, kTolerance);
    EXPECT_EQ(hand.GetAttachment()->name, "hand");
    EXPECT_EQ(skeleton.drawOrder.front(), skeleton.slots.front().get());

    state.Update(0.75f);  // 1.25 s: the stepped key holds "blade"; deform halfway between its keys
    state.Apply(skeleton);
    ASSERT_NE(hand.GetAttachment(), nullptr);
    EXPECT_EQ(hand.GetAttachment()->name, "blade");
    // Three vertices with an x and a y offset each.
    ASSERT_EQ(hand.deform.size(), 6u);
    const float deform[6] = {0, 0, 1.5f, 1.5f, 1, 1};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(hand.deform[static_cast<size_t>(i)], deform[i], kTolerance) << i;
    EXPECT_EQ(skeleton.drawOrder.front(), &hand);
    // Apply has moved the root and left the matrices behind, so they need bringing up to date
    // before any vertex is computed.
    skeleton.UpdateWorldTransform();
    float world[6];
    // The slot is passed, not only the bone, because the deform offsets live in it.
    static_cast<const SkelMeshAttachment*>(hand.GetAttachment())->ComputeWorldVertices(hand, 0, 6, world, 0, 2);
    const SkelBone& arm = hand.bone;
    float x, y;
    // The expected point goes through the arm's own matrix, so the check does not depend on where
    // the animation has moved the root by now.
    arm.LocalToWorld(5.5f, 1.5f, &x, &y);  // vertex 1 (4, 0) moved by (1.5, 1.5)
    EXPECT_NEAR(world[2], x, kTolerance);
    EXPECT_NEAR(world[3], y, kTolerance);

    state.Update(0.5f);  // 1.75 s: no attachment, the setup draw order again
    state.Apply(skeleton);
    EXPECT_EQ(hand.GetAttachment(), nullptr);
    EXPECT_EQ(skeleton.drawOrder.front(), skeleton.slots.front().get());
}

// In "vertices" each vertex starts with its number of bones, then gives bone index, x, y and
// weight for each. The three vertices thus use one, two and one pairs.
TEST(SkeletonPose, WeightedMeshVerticesSumTheirBonesAndTakeDeformOffsetsPerBone)
{
    // The root at the origin; "tip" 10 along it, turned 90 degrees. Vertex 1
    // hangs half on each bone.
    const char json[] = R"({
      "bones": [ { "name": "root" }, { "name": "tip", "parent": "root", "x": 10, "rotation": 90 } ],
      "slots": [ { "name": "skin", "bone": "root", "attachment": "web" } ],
      "skins": [ { "name": "default", "attachments": { "skin": { "web": { "type": "mesh", "path": "hand",
          "uvs": [0, 0, 1, 0, 1, 1], "triangles": [0, 1, 2],
          "vertices": [1, 0, 0, 0, 1,   2, 0, 4, 0, 0.5, 1, 4, 0, 0.5,   1, 1, 0, 2, 1] } } } } ]
    })";
    Loaded loaded(json);
    ASSERT_NE(loaded.data, nullptr) << loaded.error;
    SkelSkeleton skeleton(*loaded.data);
    skeleton.UpdateWorldTransform();
    SkelSlot& slot = *skeleton.FindSlot("skin");
    const auto* mesh = static_cast<const SkelMeshAttachment*>(slot.GetAttachment());
    ASSERT_NE(mesh, nullptr);
    // Four (vertex, bone) pairs with two floats each make 8, where an unweighted mesh of three
    // vertices has 6.
    EXPECT_EQ(mesh->DeformLength(), 8u);
    float world[6];
    mesh->ComputeWorldVertices(slot, 0, 6, world, 0, 2);
    // Vertex 1 is (4, 0) seen from the root and (10, 4) from the turned tip; half of each gives
    // (7, 2). Vertex 2 is (0, 2) on the tip, which turns to (-2, 0) and lands at (8, 0).
    const float expected[6] = {0, 0, 7, 2, 8, 0};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(world[i], expected[i], kTolerance) << i;
    // Offsets go per (vertex, bone) pair: (0, 2) on vertex 1's tip pair moves it by half that, turned.
    slot.deform = {0, 0, 0, 0, 0, 2, 0, 0};
    // Starting at float 2 must skip vertex 0's pair in the weights and in the offsets alike. The
    // tip's share of vertex 1 is now (4, 2), in the world (8, 4), and its average with the root's
    // (4, 0) is (6, 2).
    mesh->ComputeWorldVertices(slot, 2, 4, world, 0, 2);  // vertices 1 and 2 only
    // The output is filled from index 0 although the range starts at vertex 1.
    EXPECT_NEAR(world[0], 6.0f, kTolerance);
    EXPECT_NEAR(world[1], 2.0f, kTolerance);
    EXPECT_NEAR(world[2], 8.0f, kTolerance);
    EXPECT_NEAR(world[3], 0.0f, kTolerance);
}

}  // namespace skeleton_pose_test
