// Constraints posing skeletons read from JSON: the bones' world numbers after
// inverse kinematics on one and two bones (both bends, out of reach, y up
// and down), a transform constraint's offsets and mixes, bones laid along a
// path by each rotate mode, the order constraints are applied in, and the
// files that do not read.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "runner/skeleton/skeleton.h"
#include "tools/gamedata/skeleton_fixture.h"

namespace skeleton_constraint_test {

using skeleton_fixture::Loaded;

// Runs skeletons with one or two constraints through a single world update and compares the bones'
// world numbers with values worked out by hand. Most tests keep one JSON text with "$1"-style
// marks and a table of cases: Fill puts a case's values in, Loaded reads the result, SkelSkeleton
// poses it, and WorldAngle and WorldScaleX turn the bone matrices into degrees and lengths. A
// skeleton is built afresh for each case, so no pose carries over. The y direction is the
// exception: it is a global switch, which the test that changes it must put back. The last test
// stops at the read and compares error texts.
constexpr float kTolerance = 1e-3f;

// Puts the global back to y up when the test's scope ends, also when a failed ASSERT returns
// early. It sets false instead of an earlier value, so it suits tests that start with y up.
struct YDownGuard {
    ~YDownGuard() { g_SkelYDown = false; }
};

// The text with each "$1", "$2", ... replaced by the values given.
std::string Fill(std::string text, std::initializer_list<std::string> values)
{
    // Values are matched to marks by position: the first one replaces "$1", the second "$2".
    int32_t n = 1;
    for (const std::string& value : values) {
        // "$1" is also the start of "$10", so a text can hold nine different marks at most before
        // they get mixed up.
        const std::string mark = "$" + std::to_string(n++);
        // The search starts again from the beginning after each replacement, so a mark may occur
        // several times. A value must not contain its own mark, or the loop would never end.
        for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark))
            text.replace(at, mark.size(), value);
    }
    // Marks without a value stay in the text as they are, so the number of values has to match the
    // JSON.
    return text;
}

// The result lies between -180 and 180 degrees, so a bone pointing straight down reads -90, not
// 270; expected angles have to be written in that range.
float WorldAngle(const SkelBone& bone) { return std::atan2(bone.c, bone.a) * kSkelRadDeg; }
// Always zero or more: a mirrored axis would give the same length as a plain one.
float WorldScaleX(const SkelBone& bone) { return std::sqrt(bone.a * bone.a + bone.c * bone.c); }

// The target sits straight above the arm's origin, so a full turn is 90 degrees and the target's
// height divided by the arm's length of 10 is the scale needed to reach it.
TEST(SkeletonConstraints, OneBoneIkTurnsStretchesAndSquashesTheBoneAndItsChildFollows)
{
    // "$3" stands for whole key and value pairs, not a single value, so a case can set one flag or
    // two and leave the others to the reader's defaults.
    const char* json = R"({
  "bones": [ { "name": "root" }, { "name": "arm", "parent": "root", "length": 10 },
             { "name": "hand", "parent": "arm", "x": 10 },
             { "name": "target", "parent": "root", "x": 0, "y": $1 } ],
  "ik": [ { "name": "aim", "bones": ["arm"], "target": "target", "mix": $2, $3 } ]
})";
    // The scales follow from the height: 20 / 10 = 2 when stretched, 5 / 10 = 0.5 when squashed.
    // "uniform" carries the 2 over to the y scale too. With only "compress" set, a target at 20 is
    // too far and the arm keeps its length.
    struct Case {
        const char* name;
        std::string targetY, mix, flags;
        float angle, scaleX, scaleY;
    } cases[] = {
        {"turned", "10", "1", R"("stretch": false)", 90, 1, 1},
        {"half the turn", "10", "0.5", R"("stretch": false)", 45, 1, 1},
        {"stretched to reach", "20", "1", R"("stretch": true)", 90, 2, 1},
        {"stretched uniformly", "20", "1", R"("stretch": true, "uniform": true)", 90, 2, 2},
        {"not stretched unless asked", "20", "1", R"("compress": true)", 90, 1, 1},
        {"squashed", "5", "1", R"("compress": true)", 90, 0.5f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The filled text is a temporary that is gone after this declaration, so the reading has
        // to happen within the constructor.
        Loaded loaded(Fill(json, {c.targetY, c.mix, c.flags}).c_str());
        // A failed ASSERT leaves the whole test, so the remaining cases do not run; it must come
        // before the data is dereferenced below.
        ASSERT_NE(loaded.data, nullptr) << loaded.error;
        SkelSkeleton skeleton(*loaded.data);
        skeleton.UpdateWorldTransform();
        const SkelBone& arm = *skeleton.FindBone("arm");
        EXPECT_NEAR(WorldAngle(arm), c.angle, kTolerance);
        // The root is not turned, so the arm's applied local rotation and its world angle are the
        // same number.
        EXPECT_NEAR(arm.appliedRotation, c.angle, kTolerance);
        EXPECT_NEAR(WorldScaleX(arm), c.scaleX, kTolerance);
        // The y scale is measured the same way as WorldScaleX, from the other two matrix entries;
        // 2 is expected only in the uniform case.
        EXPECT_NEAR(std::sqrt(arm.b * arm.b + arm.d * arm.d), c.scaleY, kTolerance);
        // The hand, 10 along the arm, goes where the arm now points.
        const SkelBone& hand = *skeleton.FindBone("hand");
        // The arm's x scale also stretches the hand's offset: at scale 2 the hand lies 20 away and
        // lands on the target at (0, 20).
        const float reach = 10.0f * c.scaleX, radians = c.angle * kSkelDegRad;
        EXPECT_NEAR(hand.worldX, reach * std::cos(radians), kTolerance);
        EXPECT_NEAR(hand.worldY, reach * std::sin(radians), kTolerance);
        EXPECT_FLOAT_EQ(arm.rotation, 0.0f) << "the local pose is left as it was";
    }
}

// Both bones are 10 long. For a target at (10, 10) the elbow can sit at (10, 0) or at (0, 10), and
// "bendPositive" picks between them.
TEST(SkeletonConstraints, TwoBoneIkBendsTheElbowTheWayAskedInEitherWorld)
{
    // Declared before the loop switches the global, so every way out of the test restores it.
    YDownGuard guard;
    const char* json = R"({
  "bones": [ { "name": "root" }, { "name": "upper", "parent": "root", "length": 10 },
             { "name": "lower", "parent": "upper", "x": 10, "length": 10 },
             { "name": "target", "parent": "root", "x": $1, "y": $2 } ],
  "ik": [ { "name": "limb", "bones": ["upper", "lower"], "target": "target", "bendPositive": $3 } ]
})";
    // The upper's world turn, the elbow, and the lower's world turn, with y up.
    struct Case {
        // In the first case the upper bone lies flat to (10, 0) and the lower one climbs 90
        // degrees to the target. A target 40 away is beyond the 20 both bones reach together, so
        // they line up at 90 degrees with the elbow at (0, 10).
        const char* name;
        std::string x, y, positive;
        float upper, elbowX, elbowY, lower;
    } cases[] = {
        {"bent counter-clockwise", "10", "10", "true", 0, 10, 0, 90},
        {"bent clockwise", "10", "10", "false", 90, 0, 10, 0},
        {"out of reach: straight at it", "0", "40", "true", 90, 0, 10, 90},
    };
    for (const bool down : {false, true}) {
        // Set before the skeleton is built and posed, as the world transforms depend on it.
        g_SkelYDown = down;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (down ? ", y down" : ", y up"));
            Loaded loaded(Fill(json, {c.x, c.y, c.positive}).c_str());
            ASSERT_NE(loaded.data, nullptr) << loaded.error;
            SkelSkeleton skeleton(*loaded.data);
            skeleton.UpdateWorldTransform();
            const SkelBone& upper = *skeleton.FindBone("upper");
            const SkelBone& lower = *skeleton.FindBone("lower");
            // With y down the pose is the same, seen mirrored.
            const float flip = down ? -1.0f : 1.0f;
            // Mirroring changes the sign of world angles and world y, while world x stays: an
            // upper turn of 90 is expected as -90 with y down.
            EXPECT_NEAR(WorldAngle(upper), flip * c.upper, kTolerance);
            EXPECT_NEAR(lower.worldX, c.elbowX, kTolerance);
            EXPECT_NEAR(lower.worldY, flip * c.elbowY, kTolerance);
            EXPECT_NEAR(WorldAngle(lower), flip * c.lower, kTolerance);
            // Applied rotations are local and carry no flip: the same values are expected in both
            // worlds.
            EXPECT_NEAR(upper.appliedRotation, c.upper, kTolerance);
            // The lower bone's rotation is relative to the upper one: 90 - 0 = 90 for the first
            // bend, 0 - 90 = -90 for the second, and 0 when the limb is straight.
            EXPECT_NEAR(lower.appliedRotation, c.lower - c.upper, kTolerance);
        }
    }
}

// The source stands at (5, 0), turned by 30 degrees and twice as long along x; the follower starts
// at (20, 0), unturned. Each mix says how far the follower goes from its own value to the source's
// value plus the offset.
TEST(SkeletonConstraints, ATransformConstraintTakesTheTargetsWorldValuesWithOffsetsByItsMixes)
{
    const char* json = R"({
  "bones": [ { "name": "root" },
             { "name": "source", "parent": "root", "x": 5, "rotation": 30, "scaleX": 2 },
             { "name": "follower", "parent": "root", "x": 20 } ],
  "transform": [ { "name": "copy", "bones": ["follower"], "target": "source", "rotation": 15, "x": 10,
                   "rotateMix": $1, "translateMix": $2, "scaleMix": 0.5, "shearMix": 0 } ]
})";
    // The offset is given in the source's own axes, so it needs the source's turn and scale: 10 *
    // 2 = 20 along 30 degrees, about (22.32, 10) in the world.
    const float c30 = std::cos(30.0f * kSkelDegRad), s30 = std::sin(30.0f * kSkelDegRad);
    // The offset point: 10 along the source's x axis, which is twice as long.
    const float placeX = 5.0f + 20.0f * c30, placeY = 20.0f * s30;
    // At full mix the angle is 30 + 15 = 45, at half 22.5. Half the translation is the midpoint
    // between (20, 0) and the offset point, about (21.16, 5); mixes of 0 leave the follower in
    // place.
    struct Case {
        std::string rotate, translate;
        float angle, x, y;
    } cases[] = {
        {"1", "1", 45, placeX, placeY},
        {"0.5", "0.5", 22.5f, (20.0f + placeX) / 2.0f, placeY / 2.0f},
        {"0", "0", 0, 20, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotate);
        Loaded loaded(Fill(json, {c.rotate, c.translate}).c_str());
        ASSERT_NE(loaded.data, nullptr) << loaded.error;
        SkelSkeleton skeleton(*loaded.data);
        skeleton.UpdateWorldTransform();
        const SkelBone& follower = *skeleton.FindBone("follower");
        EXPECT_NEAR(WorldAngle(follower), c.angle, kTolerance);
        EXPECT_NEAR(follower.worldX, c.x, kTolerance);
        EXPECT_NEAR(follower.worldY, c.y, kTolerance);
        // "scaleMix" is fixed at 0.5 in the JSON, so 1 + (2 - 1) * 0.5 = 1.5 holds in every case,
        // even with the other mixes at 0.
        EXPECT_NEAR(WorldScaleX(follower), 1.5f, kTolerance) << "half way from 1 to the source's 2";
        // No shear: the axes stay square.
        EXPECT_NEAR(follower.a * follower.b + follower.c * follower.d, 0.0f, kTolerance);
    }
}

TEST(SkeletonConstraints, APathConstraintLaysTheBonesAlongThePathByEachRotateMode)
{
    // A path from (0, 0) right to (30, 0), then up to (30, 30): 60 long, its
    // handles at thirds so that distance runs evenly along each leg.
    const char* json = R"({
  "bones": [ { "name": "root" }, { "name": "b1", "parent": "root", "length": 10 },
             { "name": "b2", "parent": "b1", "x": 10, "length": 10 },
             { "name": "b3", "parent": "b2", "x": 10, "length": 10 } ],
  "slots": [ { "name": "rail", "bone": "root", "attachment": "rail" } ],
  "skins": [ { "name": "default", "attachments": { "rail": { "rail": { "type": "path", "vertexCount": 9,
      "vertices": [-10, 0, 0, 0, 10, 0, 20, 0, 30, 0, 30, 10, 30, 20, 30, 30, 30, 40] } } } } ],
  "path": [ { "name": "follow", "bones": ["b1", "b2", "b3"], "target": "rail",
              "positionMode": "$1", "position": $2, "rotateMode": "$3" } ]
})";
    // World values expected for one bone: its origin, its angle in degrees and its x scale.
    struct Bone {
        float x, y, angle, scale;
    };
    // From distance 15 the origins fall at 15, 25 and 35, the last being 5 up the second leg at
    // (30, 5); 0.25 of 60 is the same 15. Tangent takes the path's direction at each origin. Chain
    // points b2 at b3's origin instead, from (25, 0) to (30, 5), hence 45 degrees, and chainScale
    // shrinks it to that distance, sqrt(50) of its 10. From 45 the third origin is at 65, 5 beyond
    // the end, and goes straight on to (30, 35).
    struct Case {
        const char* name;
        std::string positionMode, position, rotateMode;
        Bone bones[3];
    } cases[] = {
        {"tangent", "fixed", "15", "tangent", {{15, 0, 0, 1}, {25, 0, 0, 1}, {30, 5, 90, 1}}},
        {"a share of the length", "percent", "0.25", "tangent", {{15, 0, 0, 1}, {25, 0, 0, 1}, {30, 5, 90, 1}}},
        {"chain", "fixed", "15", "chain", {{15, 0, 0, 1}, {25, 0, 45, 1}, {30, 5, 90, 1}}},
        {"chain scaled",
         "fixed",
         "15",
         "chainScale",
         {{15, 0, 0, 1}, {25, 0, 45, std::sqrt(50.0f) / 10.0f}, {30, 5, 90, 1}}},
        {"on past the end", "fixed", "45", "tangent", {{30, 15, 90, 1}, {30, 25, 90, 1}, {30, 35, 90, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Loaded loaded(Fill(json, {c.positionMode, c.position, c.rotateMode}).c_str());
        ASSERT_NE(loaded.data, nullptr) << loaded.error;
        SkelSkeleton skeleton(*loaded.data);
        skeleton.UpdateWorldTransform();
        for (int32_t i = 0; i < 3; ++i) {
            const SkelBone& bone = *skeleton.FindBone("b" + std::to_string(i + 1));
            // Origins come from the path, not from the parent: in chain mode b2 is 10 long but b3
            // begins only about 7.07 away.
            EXPECT_NEAR(bone.worldX, c.bones[i].x, kTolerance) << i;
            EXPECT_NEAR(bone.worldY, c.bones[i].y, kTolerance) << i;
            EXPECT_NEAR(WorldAngle(bone), c.bones[i].angle, kTolerance) << i;
            EXPECT_NEAR(WorldScaleX(bone), c.bones[i].scale, kTolerance) << i;
        }
    }
}

// A closed path takes a position past the doubles (the file's 1e400) round
// its length, which leaves no number: its share of the curves converts to
// the lowest int, and the bones are laid on the first curve, not outside
// the curves.
TEST(SkeletonConstraints, APositionThatIsNoNumberLaysTheBonesOnTheFirstCurve)
{
    // One bone is enough here; "constantSpeed" is off so that the position is turned into a share
    // of the curves, the conversion at stake.
    Loaded loaded(R"({
  "bones": [ { "name": "root" }, { "name": "b1", "parent": "root", "length": 10 } ],
  "slots": [ { "name": "rail", "bone": "root", "attachment": "rail" } ],
  "skins": [ { "name": "default", "attachments": { "rail": { "rail": { "type": "path", "vertexCount": 6,
      "closed": true, "constantSpeed": false, "vertices": [-10, 0, 0, 0, 10, 0, 20, 0, 30, 0, 40, 0] } } } } ],
  "path": [ { "name": "follow", "bones": ["b1"], "target": "rail", "position": 1e400 } ]
})");
    ASSERT_NE(loaded.data, nullptr) << loaded.error;
    SkelSkeleton skeleton(*loaded.data);
    skeleton.UpdateWorldTransform();
    // NaN compares unequal to everything, itself included, so EXPECT_NEAR could not check this.
    EXPECT_TRUE(std::isnan(skeleton.FindBone("b1")->worldX));
}

// Both constraints set the arm's angle at full strength, so whichever is applied last decides it;
// the zero mixes keep the transform to rotation alone.
TEST(SkeletonConstraints, ConstraintsApplyInTheirOrderEachSeeingTheOnesBefore)
{
    // The IK turns the arm up; the transform turns it down like "down".
    const char* json = R"({
  "bones": [ { "name": "root" }, { "name": "arm", "parent": "root", "length": 10 },
             { "name": "up", "parent": "root", "y": 10 }, { "name": "down", "parent": "root", "x": 10, "rotation": -90 } ],
  "ik": [ { "name": "aim", "order": $1, "bones": ["arm"], "target": "up" } ],
  "transform": [ { "name": "copy", "order": $2, "bones": ["arm"], "target": "down", "translateMix": 0,
                   "scaleMix": 0, "shearMix": 0 } ]
})";
    // Orders 0 and 1 put the transform last, giving -90; swapping them puts the IK last, giving
    // 90.
    struct Case {
        std::string ik, transform;
        float angle;
    } cases[] = {{"0", "1", -90}, {"1", "0", 90}, {"0", "0", -90}};  // ties: IK first
    for (const Case& c : cases) {
        Loaded loaded(Fill(json, {c.ik, c.transform}).c_str());
        ASSERT_NE(loaded.data, nullptr) << loaded.error;
        SkelSkeleton skeleton(*loaded.data);
        skeleton.UpdateWorldTransform();
        EXPECT_NEAR(WorldAngle(*skeleton.FindBone("arm")), c.angle, kTolerance) << c.ik << " " << c.transform;
    }
}

// Each case breaks one rule, and the read has to give no data at all instead of a skeleton without
// the bad constraint.
TEST(SkeletonConstraints, ConstraintsThatDoNotHoldTogetherFailTheRead)
{
    // Bones "a" and "b" are siblings, which the two-bone IK case relies on. "$1" stands for a
    // whole member of the JSON object and must not be empty, as a comma precedes it.
    const char* json = R"({
  "bones": [ { "name": "root" }, { "name": "a", "parent": "root" }, { "name": "b", "parent": "root" } ],
  "slots": [ { "name": "s", "bone": "root" } ],
  $1
})";
    // Most messages end with the constraint's name, so the short names "k", "t" and "p" show up in
    // the expected texts.
    struct Case {
        std::string constraint, error;
    } cases[] = {
        {R"("ik": [ { "name": "k", "bones": ["a"], "target": "nowhere" } ])", "Target bone not found for constraint k"},
        {R"("ik": [ { "name": "k", "bones": ["a", "b"], "target": "root" } ])",
         "The second bone of IK constraint k must be the first one's child"},
        {R"("ik": [ { "name": "k", "bones": ["ghost"], "target": "root" } ])", "Constraint bone not found in k"},
        {R"("transform": [ { "name": "t", "bones": ["a"], "target": "b", "local": true } ])",
         "Local and relative transform constraints are not supported: t"},
        {R"("path": [ { "name": "p", "bones": ["a"], "target": "s", "rotateMode": "spin" } ])",
         "Unknown mode in path constraint p"},
        {R"("path": [ { "name": "p", "bones": ["a"], "target": "nowhere" } ])",
         "Target slot not found for constraint p"},
        {R"("ik": { "name": "k" })", "\"ik\" is not a list"},
    };
    // Only EXPECT is used in this loop, so one failing case does not hide the others.
    for (const Case& c : cases) {
        Loaded loaded(Fill(json, {c.constraint}).c_str());
        EXPECT_EQ(loaded.data, nullptr) << c.constraint;
        // The text is compared in full, so rewording a reader message means changing it here too.
        EXPECT_EQ(loaded.error, c.error) << c.constraint;
    }
}

}  // namespace skeleton_constraint_test
