/*
 * Checks how an instance's speed, direction, components, position, image, alarms and path record
 * follow from one another, with exact float comparisons where the result is meant to be snapped.
 * The Motion fixture builds instances of no object and frees them with the sprites after a test; a
 * small model recomputes the movement rules as a second opinion. The Animation fixture adds a
 * loaded game, a current room and script functions that record their calls in globals, so tests
 * can see which events ran and with what data. Those globals and the game clock outlive a test, so
 * tests reset what they change.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "runner/assets/skeleton_instance.h"
#include "runner/assets/skeleton_sprite.h"
#include "runner/assets/sprite.h"
#include "runner/core/error/error.h"
#include "runner/core/error/error_settings.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/timing.h"
#include "runner/gamedata/game_data.h"
#include "runner/instance/events/event_dispatch.h"
#include "runner/instance/events/event_types.h"
#include "runner/instance/instance.h"
#include "runner/instance/motion/instance_motion.h"
#include "runner/instance/object/object_def.h"
#include "runner/physics/physics_world.h"
#include "runner/room/room.h"
#include "runner/script/builtin_table.h"
#include "runner/script/link_record.h"
#include "runner/shell/frame.h"
#include "runner/shell/game_data_load.h"
#include "tests/support/release_game.h"
#include "tests/support/runner_fixture.h"
#include "tests/support/writer_game.h"
#include "tools/gamedata/game_description.h"
#include "tools/gamedata/skeleton_fixture.h"

namespace motion_test {

// PreFree has to come before the object is released. The pointer is dead afterwards, so the two
// teardowns must not both be handed the same instance.
void Collect(CInstance* instance)
{
    instance->PreFree();
    OVObjectBase_Free(instance, false);
}

// Instances of no object, and the sprites they show.
class Motion : public test_support::RunnerTest {
protected:
    // Instances go before the sprites, so no instance is left holding the index of a freed sprite.
    void TearDown() override
    {
        for (CInstance* instance : m_instances) Collect(instance);
        Sprite_FreeAll();
    }

    // Ids count up from 200000 by list size: the first instance gets 200000, the second 200001.
    // The object index is -1, so no object events apply, and the instance is in no room unless the
    // test adds it to one.
    CInstance* Make(float x = 0.0f, float y = 0.0f)
    {
        m_instances.push_back(new CInstance(x, y, 200000 + static_cast<int32_t>(m_instances.size()), -1, false));
        return m_instances.back();
    }

    // Returns the index the sprite was given, counting from 0 when no sprites exist. The sprite is
    // not freed by the caller: Sprite_FreeAll in TearDown does that.
    static int32_t AddSprite(int32_t frames, int32_t kind = SPRITE_KIND_BITMAP)
    {
        auto* sprite = new CSprite();
        sprite->frameCount = frames;
        sprite->kind = kind;
        return Sprite_Add(sprite);
    }

    // Holds what TearDown must free. Its size also gives the next id, so taking an entry out
    // during a test would make Make repeat an id.
    std::vector<CInstance*> m_instances;
};

// Both component setters recompute direction and speed from the pair, so after the second call the
// result reflects both. Y grows downward, which is why vspeed 5 reads as 270 degrees. The snap
// reaches less than 0.0001: 3.00005 becomes 3, while 3.0002 stays.
TEST_F(Motion, ComponentsGiveDirectionAndSpeedSnappedToNearIntegers)
{
    struct Case {
        float hspeed, vspeed;
        float direction, speed;
    } cases[] = {
        {0.0f, 5.0f, 270.0f, 5.0f},
        {-3.0f, 0.0f, 180.0f, 3.0f},
        {3.0f, -3.0f, 45.0f, 4.2426405f},
        {0.0f, -2.0f, 90.0f, 2.0f},
        {3.0f, 0.0f, 0.0f, 3.0f},
        // Just below the axis: 359.99998 degrees snaps to 360, stored as 0.
        {3.0f, 0.000001f, 0.0f, 3.0f},
        {3.00005f, 0.0f, 0.0f, 3.0f},
        {3.0002f, 0.0f, 0.0f, 3.0002f},  // too far from 3 to snap
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hspeed << ", " << c.vspeed);
        CInstance* instance = Make();
        Instance_SetHSpeed(instance, c.hspeed);
        Instance_SetVSpeed(instance, c.vspeed);
        EXPECT_EQ(instance->i_direction, c.direction);
        // EXPECT_EQ takes -0.0 and 0.0 as equal, so the sign is checked separately. Negating the
        // atan2 of a motion straight to the right, which is 0, would give -0.0.
        EXPECT_FALSE(std::signbit(instance->i_direction));
        EXPECT_EQ(instance->i_speed, c.speed);
    }

    // motion_add adds components: up 2 onto right 2 is 45 degrees.
    CInstance* added = Make();
    Instance_SetHSpeed(added, 2.0f);
    Instance_AddMotion(added, 90.0f, 2.0f);
    // The components are sums, not snapped: cos(90 degrees) leaves hspeed a hair below 2.
    EXPECT_FLOAT_EQ(added->i_hspeed, 2.0f);
    EXPECT_EQ(added->i_vspeed, -2.0f);
    // The direction is exact although hspeed is not: the shortfall turns the angle by only a few
    // millionths of a degree, well within the snap.
    EXPECT_EQ(added->i_direction, 45.0f);
}

// The stored direction lies from 0 up to but not including 360: -90 becomes 270, 720 becomes 0 and
// 450 becomes 90.
TEST_F(Motion, DirectionIsWrappedAndGivesSnappedComponents)
{
    struct Case {
        float direction, speed;
        float stored, hspeed, vspeed;
    } cases[] = {
        {-90.0f, 3.0f, 270.0f, 0.0f, 3.0f}, {720.0f, 3.0f, 0.0f, 3.0f, 0.0f},    {450.0f, 3.0f, 90.0f, 0.0f, -3.0f},
        {90.0f, 3.0f, 90.0f, 0.0f, -3.0f},  {180.0f, 2.0f, 180.0f, -2.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction);
        CInstance* instance = Make();
        // With direction still 0 this puts the whole speed into hspeed, so the direction setter
        // has to replace both components, not just fill in vspeed.
        Instance_SetSpeed(instance, c.speed);
        Instance_SetDirection(instance, c.direction);
        EXPECT_EQ(instance->i_direction, c.stored);
        // cos(90 degrees) in single precision is -4.4e-8: only the snap makes it 0.
        EXPECT_EQ(instance->i_hspeed, c.hspeed);
        EXPECT_EQ(instance->i_vspeed, c.vspeed);
        // Only hspeed is checked for a negative zero. A vspeed of 0 may well carry the sign, as
        // sin(0) times a negated speed is -0.0.
        if (c.hspeed == 0.0f) {
            EXPECT_FALSE(std::signbit(instance->i_hspeed));
        }
    }

    // Speed skips an unchanged value; direction recomputes even then.
    CInstance* instance = Make();
    Instance_SetSpeed(instance, 2.0f);
    // A value that fits neither speed nor direction, written past the setters. It survives as long
    // as nothing recomputes the components, so it shows which setter returned early.
    instance->i_hspeed = 7.0f;
    Instance_SetSpeed(instance, 2.0f);
    EXPECT_EQ(instance->i_hspeed, 7.0f);
    Instance_SetDirection(instance, 0.0f);
    EXPECT_EQ(instance->i_hspeed, 2.0f);
}

// The motion rules written out step by step in single precision.
struct MotionModel {
    // Direction is in degrees, counterclockwise from the right, while y grows downward. Speed with
    // direction and hspeed with vspeed describe the same motion, so a change to one pair must be
    // followed by Components or SpeedDirection.
    float x = 0.0f, y = 0.0f, hspeed = 0.0f, vspeed = 0.0f, speed = 0.0f, direction = 0.0f;

    // Moves a value to the nearest whole number when it is less than 0.0001 away, which hides the
    // rounding left by sin, cos and atan2. Other values pass unchanged.
    static float Snap(float value)
    {
        const float nearest = std::round(value);
        return std::fabs(value - nearest) < 0.0001f ? nearest : value;
    }
    void Components()
    {
        // The order of the multiplication and the division matters, as does staying in float:
        // another order may round to a different last bit, and the test compares with exact
        // equality.
        const float r = direction * 3.1415927f / 180.0f;
        hspeed = Snap(std::cos(r) * speed);
        // Speed is negated because up is negative y: direction 90 at speed 3 gives vspeed -3.
        vspeed = Snap(std::sin(r) * -speed);
    }
    void SpeedDirection()
    {
        // The angle from atan2 runs from -180 to 180 with y downward, so it has to be mirrored:
        // vspeed 5 gives 90 and becomes 270, vspeed -2 gives -90 and becomes 90.
        const float a = std::atan2(vspeed, hspeed) * 180.0f / 3.1415927f;
        // The snap has to come before fmod. An angle of 359.99998 becomes 360 and then 0; the
        // other way round, 360 would be stored.
        direction = std::fmod(Snap(a <= 0.0f ? -a : 360.0f - a), 360.0f);
        speed = Snap(std::sqrt(hspeed * hspeed + vspeed * vspeed));
    }
    // The order is friction, gravity, recomputed speed and direction, then the move, so the
    // position changes by the components of this step and not by those of the last one.
    void Step(float friction, float gravity, float gravityDirection)
    {
        // Friction works toward zero from either side: 3 becomes 2.5 and -2 becomes -1.5 with
        // friction 0.5. At speed 0 the sum is not used, since neither branch below accepts a speed
        // of 0.
        const float slowed = speed > 0.0f ? speed - friction : speed + friction;
        // A change of sign means friction took more than was left, so the motion stops instead of
        // reversing: 0.3 less 0.5 would be -0.2 and becomes 0.
        if ((speed > 0.0f && slowed < 0.0f) || (speed < 0.0f && slowed > 0.0f)) {
            speed = 0.0f;
            Components();
        } else if (speed != 0.0f && slowed != speed) {
            speed = slowed;
            Components();
        }
        const float r = gravityDirection * 3.1415927f / 180.0f;
        // Gravity is added to the components without a snap. These unsnapped sums are what moves
        // the instance, while speed and direction are snapped when derived from them.
        hspeed += std::cos(r) * gravity;
        vspeed -= std::sin(r) * gravity;
        SpeedDirection();
        x += hspeed;
        y += vspeed;
    }
};

// Instance and model start from the same state and are compared after each step, so a first
// difference is reported with its step number and not hidden in the final position.
TEST_F(Motion, TenStepsOfFrictionAndGravityMatchSinglePrecisionToTheBit)
{
    CRoom room;
    CInstance* instance = Make(100.0f, 100.0f);
    room.AddInstance(instance);
    Instance_SetSpeed(instance, 3.0f);
    Instance_SetDirection(instance, 45.0f);
    instance->i_friction = 0.5f;
    instance->i_gravity = 0.2f;

    MotionModel model{100.0f, 100.0f, 0.0f, 0.0f, 3.0f, 45.0f};
    model.Components();
    // The serial is shared by the whole process, so only its growth is checked: one for each call
    // that moves the room's instances.
    const uint64_t serial = g_EventSerial;
    for (int32_t step = 1; step <= 10; ++step) {
        SCOPED_TRACE(step);
        Instance_HandleMovement(&room);
        // The instance is never given a gravity direction, so the 270 passed here also pins its
        // default, straight down.
        model.Step(0.5f, 0.2f, 270.0f);
        EXPECT_EQ(instance->i_hspeed, model.hspeed);
        EXPECT_EQ(instance->i_vspeed, model.vspeed);
        EXPECT_EQ(instance->i_speed, model.speed);
        EXPECT_EQ(instance->i_direction, model.direction);
        EXPECT_EQ(instance->i_x, model.x);
        EXPECT_EQ(instance->i_y, model.y);
    }
    EXPECT_EQ(g_EventSerial, serial + 10);
    // By now friction has stopped the first motion and gravity alone pulls down.
    EXPECT_EQ(instance->i_direction, 270.0f);

    // A room with a physics world moves its instances itself.
    CPhysicsWorld world;
    // The call below must now leave both the position and the event serial as the tenth step left
    // them.
    room.m_pPhysicsWorld = &world;
    Instance_HandleMovement(&room);
    EXPECT_EQ(instance->i_x, model.x);
    EXPECT_EQ(g_EventSerial, serial + 10);
    room.m_pPhysicsWorld = nullptr;  // the room would destroy a world it owned
}

// The speed of -1.5 shows that without gravity the speed is not derived again from the components:
// hspeed -1.5 would turn it into speed 1.5 at 180 degrees.
TEST_F(Motion, FrictionSlowsToAStopAndGravityPullsFromRest)
{
    struct Case {
        float speed, friction, gravity;
        float expectedSpeed, hspeed, vspeed, direction;
    } cases[] = {
        {0.3f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},  {-2.0f, 0.5f, 0.0f, -1.5f, -1.5f, 0.0f, 0.0f},
        {2.0f, -0.5f, 0.0f, 2.5f, 2.5f, 0.0f, 0.0f},  // negative friction speeds up
        {0.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},  {0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f, 270.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.speed << " " << c.friction << " " << c.gravity);
        CInstance* instance = Make();
        Instance_SetSpeed(instance, c.speed);
        instance->i_friction = c.friction;
        instance->i_gravity = c.gravity;
        Instance_ApplyFrictionGravity(instance);
        EXPECT_EQ(instance->i_speed, c.expectedSpeed);
        // Gravity straight down still adds cos(270 degrees), a few 1e-8, to hspeed.
        EXPECT_NEAR(instance->i_hspeed, c.hspeed, 1e-7);
        EXPECT_EQ(instance->i_vspeed, c.vspeed);
        EXPECT_EQ(instance->i_direction, c.direction);
    }
}

TEST_F(Motion, ChangesMarkTheBoxOutOfDateAndUnchangedValuesDoNot)
{
    // The cases are lambdas without captures, as plain function pointers require, so they can't
    // take the sprite's index from here. They use 0 directly, which this line makes sure of.
    ASSERT_EQ(AddSprite(1), 0);
    struct Case {
        const char* name;
        void (*change)(CInstance*);
        bool marks;
    } cases[] = {
        {"same position", [](CInstance* i) { Instance_SetPosition(i, 5.0f, 6.0f); }, false},
        {"new x", [](CInstance* i) { Instance_SetPosition(i, 5.5f, 6.0f); }, true},
        {"same x scale", [](CInstance* i) { Instance_SetImageXScale(i, 1.0f); }, false},
        {"new y scale", [](CInstance* i) { Instance_SetImageYScale(i, 2.0f); }, true},
        {"new angle", [](CInstance* i) { Instance_SetImageAngle(i, 30.0f); }, true},
        {"same mask", [](CInstance* i) { Instance_SetMaskIndex(i, -1); }, false},
        {"new mask", [](CInstance* i) { Instance_SetMaskIndex(i, 0); }, true},
        {"same sprite", [](CInstance* i) { Instance_SetSpriteIndex(i, 0); }, false},
        {"new sprite", [](CInstance* i) { Instance_SetSpriteIndex(i, -1); }, true},
        {"same hspeed", [](CInstance* i) { Instance_SetHSpeed(i, 0.0f); }, false},
        {"new vspeed", [](CInstance* i) { Instance_SetVSpeed(i, 1.0f); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CInstance* instance = Make(5.0f, 6.0f);
        Instance_SetSpriteIndex(instance, 0);
        // Building the instance and giving it a sprite may already have marked the box, so the
        // flag is cleared to let only the change under test set it.
        instance->m_Instflags &= ~INSTANCE_BBOX_DIRTY;
        c.change(instance);
        EXPECT_EQ((instance->m_Instflags & INSTANCE_BBOX_DIRTY) != 0, c.marks);
    }
}

// The flag needs the values as stored to be the plain ones: an angle of 360 looks like 0 but still
// loses it. Scaling to 3 and back to 1 regains it, so the flag follows the current values and not
// their history.
TEST_F(Motion, ImageSettingsKeepTheSimpleDrawingFlag)
{
    struct Case {
        const char* name;
        void (*change)(CInstance*);
        bool simple;
    } cases[] = {
        {"defaults", [](CInstance*) {}, true},
        {"x scale 2", [](CInstance* i) { Instance_SetImageXScale(i, 2.0f); }, false},
        {"mirrored", [](CInstance* i) { Instance_SetImageYScale(i, -1.0f); }, false},
        {"angle 360", [](CInstance* i) { Instance_SetImageAngle(i, 360.0f); }, false},
        {"alpha 2", [](CInstance* i) { i->i_imagealpha = 2.0f; }, false},
        {"blend", [](CInstance* i) { i->i_imageblend = 0xFFFFFE; }, false},
        {"scaled and back",
         [](CInstance* i) {
             Instance_SetImageXScale(i, 3.0f);
             Instance_SetImageXScale(i, 1.0f);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CInstance* instance = Make();
        c.change(instance);
        // The alpha and blend cases write the fields directly, with no setter to keep the flag up
        // to date, so it is worked out here.
        Instance_UpdateSimpleDrawFlag(instance);
        EXPECT_EQ((instance->m_Instflags & INSTANCE_SIMPLE_DRAWING) != 0, c.simple);
    }
    CInstance* bright = Make();
    bright->i_imagealpha = 2.0f;
    Instance_UpdateSimpleDrawFlag(bright);
    EXPECT_EQ(bright->i_imagealpha, 2.0f);  // never clamped
}

// The index is kept when its whole part is below the new sprite's frame count. From 3.5 the frame
// is 3: too high for two frames, so it becomes 0, but fine for eight, where the fraction is kept
// too.
TEST_F(Motion, ChangingSpriteKeepsOnlyFramesTheNewSpriteHas)
{
    const int32_t four = AddSprite(4);
    const int32_t two = AddSprite(2);
    const int32_t eight = AddSprite(8);
    struct Case {
        int32_t to;
        float imageIndex, expected;
    } cases[] = {
        {two, 3.5f, 0.0f}, {eight, 3.5f, 3.5f},
        {two, 1.9f, 1.9f}, {two, -1.5f, -1.5f},  // truncated to -1, a frame below the count
        {-1, 0.5f, 0.0f},                        // no sprite: no frames at all
        {99, 0.5f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.to << " at " << c.imageIndex);
        CInstance* instance = Make();
        Instance_SetSpriteIndex(instance, four);
        instance->i_imageindex = c.imageIndex;
        // These two differ from their reset values of 0 and -1, so the checks below fail if a
        // change of sprite leaves them alone, even when the index itself is kept.
        instance->i_framesWrapped = 8.0f;
        instance->i_lastImageNumber = 4.0f;
        Instance_SetSpriteIndex(instance, c.to);
        EXPECT_EQ(instance->i_spriteindex, c.to);
        EXPECT_EQ(instance->i_imageindex, c.expected);
        EXPECT_EQ(instance->i_framesWrapped, 0.0f);
        EXPECT_EQ(instance->i_lastImageNumber, -1.0f);
    }

    // The current sprite again changes nothing.
    CInstance* instance = Make();
    Instance_SetSpriteIndex(instance, two);
    // Beyond the sprite's two frames, so the index would fall back to 0 if setting the same sprite
    // were handled as a change.
    instance->i_imageindex = 5.0f;
    instance->i_framesWrapped = 2.0f;
    Instance_SetSpriteIndex(instance, two);
    EXPECT_EQ(instance->i_imageindex, 5.0f);
    EXPECT_EQ(instance->i_framesWrapped, 2.0f);
}

TEST_F(Motion, ImageNumberIsTheSpritesFrameCount)
{
    const int32_t four = AddSprite(4);
    // No skeleton data exists yet, so a skeleton sprite has no animation.
    const int32_t skeleton = AddSprite(0x7fffffff, SPRITE_KIND_SKELETON);
    CInstance* instance = Make();
    EXPECT_EQ(Instance_GetImageNumber(instance), 0.0f);
    Instance_SetSpriteIndex(instance, four);
    EXPECT_EQ(Instance_GetImageNumber(instance), 4.0f);
    Instance_SetSpriteIndex(instance, skeleton);
    // The sprite was added with a frame count of 0x7fffffff; reading 0 here shows that the count
    // is not used for the skeleton kind.
    EXPECT_EQ(Instance_GetImageNumber(instance), 0.0f);
    EXPECT_EQ(Instance_GetSkeleton(instance), nullptr);

    instance->i_imageindex = 2.5f;
    EXPECT_EQ(Instance_GetImageIndex(instance), 2.5f);
    EXPECT_EQ(Instance_GetImageIndex(nullptr), 0.0f);
}

// An alarm that was never set also reads -1, so that value alone doesn't tell an idle alarm from a
// bad number. Alarm 0 still reading -1 and alarm 11 still reading 5 show that the writes to -1 and
// 12 did not spill into their neighbours.
TEST_F(Motion, AlarmsOutsideZeroToElevenReadMinusOneAndIgnoreWrites)
{
    CInstance* instance = Make();
    Instance_SetAlarm(instance, 11, 5);
    Instance_SetAlarm(instance, 12, 7);
    Instance_SetAlarm(instance, -1, 7);
    struct Case {
        int32_t alarm, value;
    } cases[] = {{0, -1}, {11, 5}, {12, -1}, {-1, -1}, {INT32_MIN, -1}};
    for (const Case& c : cases) EXPECT_EQ(Instance_GetAlarm(instance, c.alarm), c.value) << c.alarm;
}

TEST_F(Motion, PathRecordSettersClampOnlyPositionsAndMissingPathsAreNotFollowed)
{
    CInstance* instance = Make(4.0f, 5.0f);
    EXPECT_FALSE(Instance_UpdatePath(instance));
    EXPECT_EQ(instance->pPath, nullptr);  // a step never makes the record

    // The first setter call makes the path record. The checks after it pin the state of a new
    // record: scale 0 and path index -1, which means no path is followed.
    Instance_SetPathSpeed(instance, -3.0f);
    ASSERT_NE(instance->pPath, nullptr);
    EXPECT_EQ(instance->pPath->i_pathscale, 0.0f);
    EXPECT_EQ(instance->pPath->i_pathindex, -1);
    struct Case {
        void (*set)(CInstance*, float);
        float value, stored;
        float InstancePathRecord::*field;
    } cases[] = {
        {Instance_SetPathPosition, 1.5f, 1.0f, &InstancePathRecord::i_pathposition},
        {Instance_SetPathPosition, -0.2f, 0.0f, &InstancePathRecord::i_pathposition},
        {Instance_SetPathPositionPrevious, 2.0f, 1.0f, &InstancePathRecord::i_pathpositionprevious},
        {Instance_SetPathScale, -2.0f, -2.0f, &InstancePathRecord::i_pathscale},
        {Instance_SetTimelinePosition, 40.0f, 40.0f, &InstancePathRecord::i_timelineposition},
    };
    // One record is used for all the cases, and the member pointer picks the field to read.
    // Positions are held between 0 and 1; scale and timeline position are stored as given.
    for (const Case& c : cases) {
        c.set(instance, c.value);
        EXPECT_EQ(instance->pPath->*c.field, c.stored) << c.value;
    }

    // No path exists until paths are loaded: starting one leaves none.
    Instance_StartPath(instance, 2, 4.0f, 1.0f, 0.0f, false, PATH_END_STOP);
    EXPECT_EQ(instance->pPath->i_pathindex, -1);
    EXPECT_FALSE(Instance_UpdatePath(instance));
    EXPECT_EQ(instance->i_x, 4.0f);
}

// One object whose Animation End event counts its runs.
int32_t g_animationEnds = 0;
// Set by a test: the game speed an Animation End event switches to.
double g_speedAtAnimationEnd = 0.0;
// Changes the clock from inside the event, so in the middle of the animation pass. A speed of 0
// leaves the clock alone and the event only counts.
void AnimationEnd(CInstance*, CInstance*)
{
    ++g_animationEnds;
    if (g_speedAtAnimationEnd > 0.0) GameClock_SetFPS(&g_GameClock, g_speedAtAnimationEnd);
}

// The event_data that Animation Update (58) and Animation Event (59) saw, in order.
std::vector<std::pair<int32_t, int32_t>> g_skeletonEvents;
void AnimationUpdate(CInstance*, CInstance*) { g_skeletonEvents.emplace_back(58, Event_GetCurrentDataMap()); }
void AnimationEvent(CInstance*, CInstance*) { g_skeletonEvents.emplace_back(59, Event_GetCurrentDataMap()); }

OVCVarRow g_idRow{"", -1};
// A list whose first entry is already null. It serves as both the variable names and the builtin
// references of the link record.
OVCVarRow* g_noRows[] = {nullptr};
// The order matters: SetUp gives the events of obj_anim the numbers 0, 1 and 2, matching these
// rows. The number ending each name is that of the event.
OVCScriptRow g_scripts[] = {
    {"qwl_Object_obj_anim_Other_7", reinterpret_cast<void*>(AnimationEnd), &g_idRow},
    {"qwl_Object_obj_anim_Other_58", reinterpret_cast<void*>(AnimationUpdate), &g_idRow},
    {"qwl_Object_obj_anim_Other_59", reinterpret_cast<void*>(AnimationEvent), &g_idRow},
};

// Adds a loaded game with three objects, numbered in the order they are added: 0 has the animation
// events, 1 inherits from it and 2 has none. Tests create instances in m_room, which is also the
// running room, so that Run_Update reaches them.
class Animation : public Motion {
protected:
    void SetUp() override
    {
        ErrorSettings_SetHeadless(true);
        m_record.scriptCount = static_cast<int32_t>(std::size(g_scripts));
        m_record.scripts = g_scripts;
        m_record.varNames = g_noRows;
        m_record.builtinRefs = g_noRows;
        // In place before the game is loaded, because the objects loaded below have events that
        // refer to its scripts. The record is a member so that it lasts as long as the test uses
        // it.
        g_pLinkRecord = &m_record;

        gamedata::GameDescription game;
        gamedata::ObjectDescription object;
        object.name = "obj_anim";
        object.events.push_back({EVENT_OTHER, EVENT_OTHER_ANIMATION_END, 0});
        object.events.push_back({EVENT_OTHER, EVENT_OTHER_ANIMATION_UPDATE, 1});
        object.events.push_back({EVENT_OTHER, EVENT_OTHER_ANIMATION_EVENT, 2});
        game.objects.push_back(object);
        gamedata::ObjectDescription child;  // inherits Animation End
        child.name = "obj_anim_child";
        child.parent = 0;
        game.objects.push_back(child);
        gamedata::ObjectDescription plain;  // has none
        plain.name = "obj_plain";
        game.objects.push_back(plain);
        ASSERT_TRUE(test_support::LoadWriterGame(game));

        m_room = std::make_unique<CRoom>();
        g_RunRoom = m_room.get();
        g_animationEnds = 0;
        // Tests change the speed of the one global clock, so TearDown puts this value back for the
        // tests that follow.
        m_savedFps = GameClock_GetFPS(&g_GameClock);
    }

    void TearDown() override
    {
        GameClock_SetFPS(&g_GameClock, m_savedFps);
        std::vector<CInstance*> instances;
        // The list is reached through the room, so the pointers are copied before the room goes.
        // The instances are freed only after that, when no room links to them any more.
        for (CInstance* instance = m_room->m_Active.first; instance != nullptr; instance = instance->m_pNext)
            instances.push_back(instance);
        m_room.reset();
        for (CInstance* instance : instances) Collect(instance);
        Motion::TearDown();
        Builtin_FreeTable();
        test_support::ReleaseGame();
    }

    OVCLinkRecord m_record{};
    std::unique_ptr<CRoom> m_room;
    double m_savedFps = 0.0;
};

TEST_F(Animation, TheIndexWrapsPastEitherEndWithAnimationEnd)
{
    auto* sprite = new CSprite();
    sprite->frameCount = 4;
    sprite->playbackSpeed = 1.0f;
    sprite->playbackSpeedType = 1;  // frames per game frame
    const int32_t perFrame = Sprite_Add(sprite);
    auto* timed = new CSprite();
    timed->frameCount = 4;
    timed->playbackSpeed = 15.0f;  // frames per second
    const int32_t perSecond = Sprite_Add(timed);

    struct Case {
        int32_t sprite;
        double fps;
        float index, speed;
        float expected, wrapped;
        int32_t ends;
    } cases[] = {
        {perFrame, 60.0, 3.5f, 1.0f, 0.5f, 4.0f, 1}, {perFrame, 60.0, 0.5f, -1.0f, 3.5f, -4.0f, 1},
        {perFrame, 60.0, 1.0f, 1.0f, 2.0f, 0.0f, 0}, {perSecond, 30.0, 3.75f, 1.0f, 0.25f, 4.0f, 1},
        {-1, 60.0, 7.0f, 2.0f, 9.0f, 0.0f, 0},  // no sprite: no end to reach
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sprite << " from " << c.index << " by " << c.speed);
        GameClock_SetFPS(&g_GameClock, c.fps);
        CInstance* instance = m_room->CreateInstanceAtDepth(0.0f, 0.0f, 0.0f, 0);
        Instance_SetSpriteIndex(instance, c.sprite);
        instance->i_imageindex = c.index;
        instance->i_imagespeed = c.speed;
        g_animationEnds = 0;
        // A new walk for each case, so nothing is carried over from a case that ran at another
        // game speed.
        SpriteAnimationWalk walk;
        Run_UpdateSpriteAnimation(instance, &walk);
        EXPECT_EQ(instance->i_imageindex, c.expected);
        EXPECT_EQ(instance->i_framesWrapped, c.wrapped);
        EXPECT_EQ(g_animationEnds, c.ends);
    }
}

// The step animates the room's instances one after another with the game
// speed looked up once; an Animation End event that changes the speed changes
// it for the instances after it in the same step.
TEST_F(Animation, AGameSpeedChangedByAnimationEndHoldsForTheNextInstancesOfTheStep)
{
    auto* timed = new CSprite();
    timed->frameCount = 4;
    timed->playbackSpeed = 15.0f;  // frames per second
    const int32_t perSecond = Sprite_Add(timed);
    GameClock_SetFPS(&g_GameClock, 30.0);
    float starts[] = {0.0f, 3.75f, 1.0f};  // the second wraps
    std::vector<CInstance*> instances;
    for (float start : starts) {
        CInstance* instance = m_room->CreateInstanceAtDepth(0.0f, 0.0f, 0.0f, 0);
        Instance_SetSpriteIndex(instance, perSecond);
        instance->i_imageindex = start;
        instances.push_back(instance);
    }
    std::vector<float> walked;
    // The expected values depend on who is animated before the wrap and who after it, so the
    // room's order is checked first to be the order of creation.
    for (CInstance* instance = m_room->m_Active.first; instance != nullptr; instance = instance->m_pNext)
        walked.push_back(instance->i_imageindex);
    ASSERT_EQ(walked, (std::vector<float>{0.0f, 3.75f, 1.0f}));
    g_speedAtAnimationEnd = 15.0;
    Run_Update();
    // Back to 0 so that Animation End events in later tests don't change the clock.
    g_speedAtAnimationEnd = 0.0;
    EXPECT_EQ(g_animationEnds, 1);
    EXPECT_EQ(instances[0]->i_imageindex, 0.5f);   // 15 / 30
    EXPECT_EQ(instances[1]->i_imageindex, 0.25f);  // wrapped, then the speed halves
    EXPECT_EQ(instances[2]->i_imageindex, 2.0f);   // 15 / 15
}

TEST_F(Animation, AnimationEndRunsForObjectsThatHaveItOwnOrInherited)
{
    auto* sprite = new CSprite();
    sprite->frameCount = 1;
    sprite->playbackSpeed = 1.0f;
    sprite->playbackSpeedType = 1;
    const int32_t single = Sprite_Add(sprite);
    const struct {
        int32_t object;
        int32_t ends;
    } cases[] = {{0, 1}, {1, 1}, {2, 0}};
    // The index moves from 0 to 1 and wraps to 0 for all three objects. For object 2 the wrap
    // still happens, but there is no event to run.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.object);
        CInstance* instance = m_room->CreateInstanceAtDepth(0.0f, 0.0f, 0.0f, c.object);
        Instance_SetSpriteIndex(instance, single);
        g_animationEnds = 0;
        SpriteAnimationWalk walk;
        Run_UpdateSpriteAnimation(instance, &walk);  // one frame: every step wraps
        EXPECT_EQ(instance->i_imageindex, 0.0f);
        EXPECT_EQ(g_animationEnds, c.ends);
    }
}

// Posing a skeleton runs Animation Update with event_data as the game left it;
// each animation event runs Animation Event with its own map, and event_data
// is -1 afterwards, whatever an enclosing event held.
TEST_F(Animation, SkeletonEventsSeeTheirOwnMapAndLeaveEventDataAtMinusOne)
{
    const SkelPageHooks saved = g_SkelPageHooks;
    // Empty hooks stand in while the atlas is parsed, and the saved ones return straight
    // afterwards.
    g_SkelPageHooks = SkelPageHooks{};
    auto* data = new CSkeletonSprite();
    // The sizes leave out the zero byte that ends the string literals, so the parser gets only the
    // text.
    ASSERT_TRUE(data->ParseLoaded(skeleton_fixture::kAtlas, sizeof skeleton_fixture::kAtlas - 1,
                                  skeleton_fixture::kJson, sizeof skeleton_fixture::kJson - 1, "", nullptr));
    g_SkelPageHooks = saved;
    auto* sprite = new CSprite();
    sprite->AdoptSkeleton(data);
    sprite->playbackSpeedType = 1;
    GameClock_SetFPS(&g_GameClock, 30.0);
    CInstance* instance = m_room->CreateInstanceAtDepth(0.0f, 0.0f, 0.0f, 0);
    Instance_SetSpriteIndex(instance, Sprite_Add(sprite));
    CSkeletonInstance* record = Instance_GetSkeleton(instance);
    ASSERT_NE(record, nullptr);
    // Poses the skeleton at frame 0, so that the later update to frame 20 passes over the event at
    // frame 15.
    record->Update(0, 0, 0, 1, 1, 0, instance, nullptr);

    // "swing" fires "hit" at frame 15; an enclosing event holds map 7.
    constexpr int32_t kOuter = 7;
    g_skeletonEvents.clear();
    Event_SetCurrentDataMap(kOuter);
    // Names the instance whose skeleton is being updated while animation events may run, and is
    // cleared right after the update.
    CurrentSkeletonInstance = instance;
    record->Update(20, 0, 0, 1, 1, 0, instance, nullptr);
    CurrentSkeletonInstance = nullptr;
    ASSERT_EQ(g_skeletonEvents.size(), 2u);
    EXPECT_EQ(g_skeletonEvents[0].first, 59);
    EXPECT_GE(g_skeletonEvents[0].second, 0);
    EXPECT_NE(g_skeletonEvents[0].second, kOuter);
    EXPECT_EQ(g_skeletonEvents[1], std::make_pair(58, -1)) << "the update after the event sees -1, not map 7";
    // The map number isn't put back to 7: once an animation event has run, the enclosing event
    // finds -1 as well.
    EXPECT_EQ(Event_GetCurrentDataMap(), -1);

    // Without an event the update leaves event_data alone.
    g_skeletonEvents.clear();
    Event_SetCurrentDataMap(kOuter);
    // From frame 20 to 22 no animation event is passed, so only Animation Update runs and it still
    // sees map 7.
    record->Update(22, 0, 0, 1, 1, 0, instance, nullptr);
    EXPECT_EQ(g_skeletonEvents, (std::vector<std::pair<int32_t, int32_t>>{{58, kOuter}}));
    Event_SetCurrentDataMap(-1);
}

}  // namespace motion_test
