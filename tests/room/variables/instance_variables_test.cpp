// The built-in variables of instances, read and written the ways compiled
// code reaches them: by target value, by self, and through the rows directly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "runner/assets/sprite.h"
#include "runner/compiled_code/compiled_code.h"
#include "runner/core/error/error_exception.h"
#include "runner/core/error/error_settings.h"
#include "runner/core/gc/gc.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/object/struct_building.h"
#include "runner/core/variable_names.h"
#include "runner/events/async_events.h"
#include "runner/gamedata/game_data.h"
#include "runner/instance/collision/collision_tree.h"
#include "runner/instance/instance.h"
#include "runner/instance/motion/instance_motion.h"
#include "runner/instance/object/object_def.h"
#include "runner/physics/physics_world.h"
#include "runner/room/room.h"
#include "runner/room/variables/instance_variables.h"
#include "runner/room/variables/variable_access.h"
#include "runner/script/builtin_variables.h"
#include "runner/shell/game_data_load.h"
#include "tests/support/runner_fixture.h"
#include "tests/support/writer_game.h"
#include "tools/gamedata/game_description.h"

namespace instance_variables_test {

// The values are indexes into the loaded game's objects, so their order must match the order in
// which SetUp adds the names.
enum TestObject : int32_t { OBJ_PLAIN, OBJ_COLLIDING, OBJECT_COUNT };
constexpr int32_t NO_INDEX = ARRAY_INDEX_NO_INDEX;

// A missing name is recorded as a failure and printed, but its negative id is still returned and
// the test goes on.
int32_t IdOf(const char* name)
{
    const int32_t id = BuiltinVar_Find(name);
    EXPECT_GE(id, 0) << name;
    return id;
}

// NAN equals nothing, so a value of another kind fails every EXPECT_EQ against a number.
double RealOf(const RValue* value) { return RValue_Kind(value) == VALUE_REAL ? value->real : NAN; }

// Gives each test a small loaded game with two objects, an empty current room and a table holding
// the instance rows alone. The helpers reach a variable by two routes, by target value and on
// self, so a test can write by one and read by the other. Instances and structs made through the
// helpers are freed in TearDown.
class InstanceVariables : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        ErrorSettings_SetHeadless(true);
        gamedata::GameDescription game;
        for (const char* name : {"obj_plain", "obj_colliding"}) {
            gamedata::ObjectDescription object;
            object.name = name;
            game.objects.push_back(object);
        }
        ASSERT_TRUE(test_support::LoadWriterGame(game));
        // The described object has no events, so the flag that marks it as taking part in
        // collision events is set by hand. It is the one difference between the two objects that
        // the solid test relies on.
        Object_Get(OBJ_COLLIDING)->m_flags |= OBJECT_COLLISION_EVENTS;

        // Whatever start-up registered, the instance rows must be the first.
        BuiltinVar_Clear();
        BuiltinVar_RegisterInstanceVariables();
        m_room = std::make_unique<CRoom>();
        g_RunRoom = m_room.get();
        // Errors stay exceptions for the whole test, which is what lets ReportOf catch them around
        // a single action.
        g_ErrorsThrow = true;
    }

    void TearDown() override
    {
        // The instances are linked through the room's list, so they are gathered before the room
        // goes. Only those on the active list are found; a test that takes one off it would have
        // to free it itself.
        std::vector<CInstance*> instances;
        for (CInstance* instance = m_room->m_Active.first; instance != nullptr; instance = instance->m_pNext)
            instances.push_back(instance);
        // A test's physics world lives on its own stack, so the room must not hold on to it while
        // being destroyed.
        m_room->m_pPhysicsWorld = nullptr;
        m_room.reset();
        g_RunRoom = nullptr;
        // Destroying the room does not free its instances; each is first told to let go of what it
        // holds and then freed as an object.
        for (CInstance* instance : instances) {
            instance->PreFree();
            OVObjectBase_Free(instance, false);
        }
        for (OVObjectBase* object : m_structs) OVObjectBase_Free(object, false);
        // The shared tables go after the objects that may refer to them, and the game data, loaded
        // first in SetUp, is released last.
        CollisionTree_Reset();
        Sprite_FreeAll();
        BuiltinVar_Clear();
        Variable_FreeTables();
        GameData_Release();
    }

    // Creation always uses depth 0, which the depth test relies on, and the room places the
    // instance on a layer for that depth.
    CInstance* Create(int32_t object = OBJ_PLAIN, float x = 0, float y = 0)
    {
        return m_room->CreateInstanceAtDepth(x, y, 0, object);
    }

    // The value is a plain RValue that is not released here, so the object outlives this call;
    // m_structs remembers it for TearDown.
    OVObjectBase* NewStruct()
    {
        RValue value;
        RValue_SetNewStruct(&value);
        m_structs.push_back(value.obj);
        return value.obj;
    }

    // The box edges are inclusive pixel positions: a width of 32 gives a right edge of 31. Each
    // sprite has 4 frames, the number image_number is later expected to read, and the index
    // returned is what sprite_index takes.
    static int32_t AddSprite(int32_t width, int32_t height, int32_t originX = 0, int32_t originY = 0)
    {
        auto* sprite = new CSprite();
        sprite->width = width;
        sprite->height = height;
        sprite->bboxRight = static_cast<float>(width - 1);
        sprite->bboxBottom = static_cast<float>(height - 1);
        sprite->xOrigin = originX;
        sprite->yOrigin = originY;
        sprite->frameCount = 4;
        sprite->collisionKind = SPRITE_COLLISION_BOX;
        return Sprite_Add(sprite);
    }

    // The paths compiled code takes: by target value...
    static qwl::Value Read(CInstance* instance, const char* name, int32_t index = NO_INDEX)
    {
        qwl::Value out;
        qwl::Value target = qwl::Target(instance);
        // The result of the call is not looked at; callers judge by the kind and content of the
        // value returned.
        Variable_GetOnValue(target.get(), IdOf(name), index, out.get(), false, false);
        return out;
    }
    static double ReadReal(CInstance* instance, const char* name, int32_t index = NO_INDEX)
    {
        return RealOf(Read(instance, name, index).get());
    }
    static void Write(CInstance* instance, const char* name, qwl::Value value, int32_t index = NO_INDEX)
    {
        qwl::Value target = qwl::Target(instance);
        Variable_SetOnValue(target.get(), IdOf(name), index, value.get());
    }
    // Whole numbers passed by the tests also come here, since the conversion from int to double is
    // preferred over building a qwl::Value.
    static void Write(CInstance* instance, const char* name, double value, int32_t index = NO_INDEX)
    {
        Write(instance, name, qwl::Value(value), index);
    }

    // ...and on self, through the rows.
    static double ReadSelf(CInstance* self, const char* name, int32_t index = NO_INDEX)
    {
        qwl::Value out;
        EXPECT_TRUE(BuiltinVar_Get(self, IdOf(name), index, out.get())) << name;
        return RealOf(out.get());
    }
    // Returns whether the row accepted the write, so tests can check success apart from the value
    // read back.
    static bool WriteSelf(CInstance* self, const char* name, double value, int32_t index = NO_INDEX)
    {
        qwl::Value number(value);
        return BuiltinVar_Set(self, IdOf(name), index, number.get());
    }

    // Returns the message of the error the action raised, or an empty string if it raised none.
    // The text is copied before the exception's value is released.
    template <typename Action>
    static std::string ReportOf(Action&& action)
    {
        try {
            action();
        } catch (OVQWLException& exception) {
            std::string message = OVQWLException_GetMessage(exception);
            RValue_Release(&exception.value);
            return message;
        }
        return "";
    }

    // Owns the room; g_RunRoom points to the same one without owning it, so both have to be
    // cleared together.
    std::unique_ptr<CRoom> m_room;
    std::vector<OVObjectBase*> m_structs;
};

// A variable's id is its position in this list. Code that uses fixed ids, such as INSTANCE_VAR_X,
// breaks if a row is added, dropped or moved without the rest following.
TEST_F(InstanceVariables, RowsAreRegisteredInIdOrderWithTheirReadOnlyOnes)
{
    // clang-format off
    const char* const names[] = {
        "x", "y", "xprevious", "yprevious", "xstart", "ystart", "hspeed", "vspeed", "direction", "speed", "friction",
        "gravity", "gravity_direction", "in_collision_tree", "object_index", "id", "alarm", "solid", "visible",
        "managed", "persistent", "depth", "bbox_left", "bbox_right", "bbox_top", "bbox_bottom", "sprite_index",
        "image_index", "image_single", "image_number", "sprite_width", "sprite_height", "sprite_xoffset",
        "sprite_yoffset", "image_xscale", "image_yscale", "image_angle", "image_alpha", "image_blend", "image_speed",
        "mask_index", "path_index", "path_position", "path_positionprevious", "path_speed", "path_scale",
        "path_orientation", "path_endaction", "timeline_index", "timeline_position", "timeline_speed",
        "timeline_running", "timeline_loop", "async_load", "event_data", "phy_rotation", "phy_position_x",
        "phy_position_y", "phy_angular_velocity", "phy_linear_velocity_x", "phy_linear_velocity_y", "phy_speed_x",
        "phy_speed_y", "phy_angular_damping", "phy_linear_damping", "phy_bullet", "phy_fixed_rotation", "phy_active",
        "phy_mass", "phy_inertia", "phy_com_x", "phy_com_y", "phy_speed", "phy_dynamic", "phy_kinematic",
        "phy_sleeping", "phy_position_xprevious", "phy_position_yprevious", "phy_collision_points", "phy_collision_x",
        "phy_collision_y", "phy_col_normal_x", "phy_col_normal_y", "display_aa", "delta_time", "webgl_enabled",
        "layer", "in_sequence", "sequence_instance", "drawn_by_sequence"};
    const std::vector<std::string> readOnly = {
        "in_collision_tree", "object_index", "id", "managed", "bbox_left", "bbox_right", "bbox_top", "bbox_bottom",
        "image_number", "sprite_width", "sprite_height", "sprite_xoffset", "sprite_yoffset", "path_index",
        "async_load", "event_data", "phy_mass", "phy_inertia", "phy_com_x", "phy_com_y", "phy_speed", "phy_dynamic",
        "phy_kinematic", "phy_sleeping", "phy_position_xprevious", "phy_position_yprevious", "phy_collision_points",
        "phy_collision_x", "phy_collision_y", "phy_col_normal_x", "phy_col_normal_y", "display_aa", "delta_time",
        "webgl_enabled", "in_sequence", "sequence_instance"};
    // clang-format on

    ASSERT_EQ(std::size(names), static_cast<size_t>(INSTANCE_VARIABLE_COUNT));
    EXPECT_EQ(BuiltinVar_Count(), INSTANCE_VARIABLE_COUNT);
    // The same number as the whole table here, because no global rows have been registered after
    // the instance rows.
    EXPECT_EQ(g_BuiltinInstanceVariableCount, INSTANCE_VARIABLE_COUNT);
    for (int32_t id = 0; id < INSTANCE_VARIABLE_COUNT; ++id) {
        SCOPED_TRACE(names[id]);
        EXPECT_STREQ(BuiltinVar_Name(id), names[id]);
        EXPECT_EQ(BuiltinVar_Find(names[id]), id);
        const bool isReadOnly = std::find(readOnly.begin(), readOnly.end(), names[id]) != readOnly.end();
        EXPECT_EQ(BuiltinVar_Row(id)->writable, !isReadOnly);
        // Each row can be read, whether or not it can be written.
        EXPECT_NE(BuiltinVar_Row(id)->getter, nullptr);
    }
    // Ties the named constant to the row itself, not just to a position in the list above.
    EXPECT_EQ(BuiltinVar_Find("layer"), INSTANCE_VAR_LAYER);
}

TEST_F(InstanceVariables, EveryPathReachesTheRowsOnInstancesOnly)
{
    CInstance* self = Create(OBJ_PLAIN, 3, 4);

    // Each value is written by one route and read by the other, which shows that both end in the
    // same field.
    EXPECT_TRUE(WriteSelf(self, "x", 10));
    EXPECT_EQ(self->i_x, 10);
    EXPECT_EQ(ReadReal(self, "x"), 10) << "by target value";
    Write(self, "y", 20);
    EXPECT_EQ(ReadSelf(self, "y"), 20);

    // -1 as compiled code's self.
    qwl::Value out;
    // The number -1 names no object by itself; it is resolved to the self passed in the call. No
    // other is needed for that, so null is given.
    qwl::Value selfTarget(-1.0);
    EXPECT_TRUE(Variable_GetOnValueSelfOther(selfTarget.get(), INSTANCE_VAR_X, NO_INDEX, out.get(), self, nullptr));
    EXPECT_EQ(RealOf(out.get()), 10);

    // By target value, a write to a read-only row is an error that names the variable, and the
    // message ends in a line break.
    EXPECT_EQ(ReportOf([&] { Write(self, "bbox_left", 5); }), "unable to set built in variable bbox_left\n");

    // On a struct the same id is a variable of its own.
    OVObjectBase* object = NewStruct();
    // Target takes an instance pointer, hence the cast, though the object is a plain struct.
    qwl::Value structTarget = qwl::Target(reinterpret_cast<CInstance*>(object));
    qwl::Value seven(7.0);
    // The same id that was refused on the instance just above is accepted here: the struct stores
    // 7 and gives it back.
    Variable_SetOnValue(structTarget.get(), INSTANCE_VAR_BBOX_LEFT, NO_INDEX, seven.get());
    EXPECT_TRUE(Variable_GetOnValue(structTarget.get(), INSTANCE_VAR_BBOX_LEFT, NO_INDEX, out.get(), false, false));
    EXPECT_EQ(RealOf(out.get()), 7);
}

// The fields are floats, so 0.1 comes back as the nearest float, slightly off the double written,
// and 1e40 comes back as infinity because it is beyond the largest float, about 3.4e38.
TEST_F(InstanceVariables, PlainFieldsReadBackWhatWasWrittenAsFloats)
{
    struct Case {
        const char* name;
        double written;
        double read;
    };
    const Case cases[] = {
        {"x", 0.1, static_cast<float>(0.1)},
        {"y", -3, -3},
        {"xprevious", -7.5, -7.5},
        {"yprevious", 8, 8},
        {"xstart", 1e40, INFINITY},
        {"ystart", 2, 2},
        {"friction", 0.25, 0.25},
        {"gravity", 0.5, 0.5},
        {"gravity_direction", 180, 180},
        {"depth", -100, -100},
        {"image_speed", 0.5, 0.5},
        {"image_alpha", 2, 2},  // not clamped
        {"image_xscale", -2, -2},
        {"image_yscale", 0.5, 0.5},
        {"image_angle", 45, 45},
        {"image_blend", 0x00FF00, 0x00FF00},
        {"image_index", 1.5, 1.5},
        {"path_position", 1.5, 1},  // clamped to [0, 1]
        {"path_positionprevious", -0.5, 0},
        {"path_speed", 4, 4},
        {"path_scale", 0.5, 0.5},
        {"path_orientation", 90, 90},
        {"timeline_position", 12, 12},
        {"timeline_speed", 0.5, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CInstance* byValue = Create();
        Write(byValue, c.name, c.written);
        EXPECT_EQ(ReadReal(byValue, c.name), c.read) << "by target value";
        // A second new instance, so that the value read cannot be one left behind by the write
        // through the other route.
        CInstance* bySelf = Create();
        EXPECT_TRUE(WriteSelf(bySelf, c.name, c.written));
        EXPECT_EQ(ReadSelf(bySelf, c.name), c.read) << "on self";
    }
}

// Horizontal and vertical speed on one side, direction and speed on the other, describe the same
// motion, and a write to either side must recompute the other.
TEST_F(InstanceVariables, TheTwoFormsOfMotionFollowEachOther)
{
    CInstance* instance = Create();
    // The y axis points down, so 3 across and -3 down is up and to the right: direction 45, speed
    // the square root of 18, about 4.24.
    Write(instance, "hspeed", 3);
    Write(instance, "vspeed", -3);
    EXPECT_EQ(ReadReal(instance, "direction"), 45);
    EXPECT_EQ(ReadReal(instance, "speed"), static_cast<float>(4.2426405));

    Write(instance, "speed", 3);
    // The speed of 3 now points straight up. The cosine of 90 degrees is not exactly 0 in floating
    // point, so the tiny remainder has to be snapped for hspeed to read as 0.
    Write(instance, "direction", 90);
    EXPECT_EQ(ReadReal(instance, "hspeed"), 0) << "snapped";
    EXPECT_EQ(ReadReal(instance, "vspeed"), -3);

    // Directions are brought into a full turn: -90 becomes 270, which points down, so vspeed is 3.
    Write(instance, "direction", -90);
    EXPECT_EQ(ReadReal(instance, "direction"), 270);
    EXPECT_EQ(ReadReal(instance, "vspeed"), 3);
}

TEST_F(InstanceVariables, TheBoxAndSpriteMetricsFollowPositionAndScale)
{
    CInstance* instance = Create(OBJ_PLAIN, 10, 20);
    Write(instance, "sprite_index", AddSprite(32, 16, 4, 2));
    // Only the difference is kept, to show that a move leaves the width alone without fixing where
    // the right edge lies.
    const double width = ReadReal(instance, "bbox_right") - ReadReal(instance, "bbox_left");
    // The position less the sprite's origin: 10 - 4 is 6 across and 20 - 2 is 18 down.
    EXPECT_EQ(ReadReal(instance, "bbox_left"), 6);
    EXPECT_EQ(ReadReal(instance, "bbox_top"), 18);

    Write(instance, "x", 50);
    EXPECT_EQ(ReadReal(instance, "bbox_left"), 46) << "no other call needed";
    EXPECT_EQ(ReadReal(instance, "bbox_right") - ReadReal(instance, "bbox_left"), width);
    // Reading an edge brings the box up to date and clears the mark that the move had set.
    EXPECT_EQ(instance->m_Instflags & INSTANCE_BBOX_DIRTY, 0u);

    Write(instance, "image_xscale", -2);
    Write(instance, "image_yscale", 0.5);
    struct Case {
        const char* name;
        double read;
    };
    // Size and offset are multiplied by the scale with its sign kept: 32 * -2 is -64 and 4 * -2 is
    // -8, while 16 * 0.5 is 8 and 2 * 0.5 is 1.
    const Case cases[] = {
        {"sprite_width", -64}, {"sprite_height", 8}, {"sprite_xoffset", -8}, {"sprite_yoffset", 1}, {"image_number", 4},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadReal(instance, c.name), c.read) << c.name;

    Write(instance, "sprite_index", -1);
    EXPECT_EQ(ReadReal(instance, "sprite_width"), 0) << "no sprite";
    EXPECT_EQ(ReadReal(instance, "bbox_left"), 50) << "a point without a sprite";
}

TEST_F(InstanceVariables, ReferencesNameTheirAssetKind)
{
    CInstance* instance = Create(OBJ_COLLIDING);
    const int32_t sprite = AddSprite(8, 8);
    // The mask is written as a typed reference and the sprite as a plain number; both must read
    // back as sprite references.
    qwl::Value spriteRef;
    RValue_InitRefTyped(spriteRef.get(), REFTYPE_SPRITE, sprite);
    Write(instance, "mask_index", spriteRef);
    Write(instance, "sprite_index", sprite + 0.7);  // a number is truncated

    struct Case {
        const char* name;
        uint32_t type;
        int32_t index;
    };
    // An unset path is still a reference of the path kind, with index -1, not a plain number.
    const Case cases[] = {
        {"object_index", REFTYPE_OBJECT, OBJ_COLLIDING},
        {"id", REFTYPE_INSTANCE, instance->i_id},
        {"sprite_index", REFTYPE_SPRITE, sprite},
        {"mask_index", REFTYPE_SPRITE, sprite},
        {"path_index", REFTYPE_PATH, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qwl::Value value = Read(instance, c.name);
        // The type and index below have a meaning only for a reference, so any other kind ends the
        // test here.
        ASSERT_EQ(RValue_Kind(value.get()), VALUE_REF);
        EXPECT_EQ(RValue_RefType(value.get()), c.type);
        EXPECT_EQ(RValue_RefIndex(value.get()), c.index);
    }

    // Global code runs with the global object as self.
    OVObjectBase* global = NewStruct();
    global->m_pClassName = "Object";
    // On this object the id is the plain number -1 and not an instance reference, so it can be
    // read as a real.
    EXPECT_EQ(ReadSelf(reinterpret_cast<CInstance*>(global), "id"), -1);
}

// The number is rounded first, with ties going to even, so 0.5 becomes 0 and 2.5 becomes 2. The
// two groups then part on negative numbers: -1 is not 0, so it turns a flag on, but it is not
// above 0.5, so it turns a switch off.
TEST_F(InstanceVariables, FlagsRoundAsFloatsAndSwitchesAboveAHalf)
{
    struct Case {
        double written;
        double flag;     // visible, persistent: the rounded number is not 0
        double switch_;  // timeline_running, timeline_loop: the rounded number is above 0.5
    };
    const Case cases[] = {
        {0.5, 0, 0}, {0.6, 1, 1}, {-1, 1, 0}, {1.5, 1, 1}, {2.5, 1, 1}, {-0.4, 0, 0}, {0, 0, 0}, {1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        CInstance* instance = Create();
        // Both timeline bits start on, so the cases that expect 0 pass only if the write really
        // clears them.
        instance->m_Instflags |= INSTANCE_TIMELINE_RUNNING | INSTANCE_TIMELINE_LOOPS;
        for (const char* name : {"visible", "persistent"}) {
            Write(instance, name, c.written);
            EXPECT_EQ(ReadReal(instance, name), c.flag) << name;
        }
        for (const char* name : {"timeline_running", "timeline_loop"}) {
            Write(instance, name, c.written);
            EXPECT_EQ(ReadReal(instance, name), c.switch_) << name;
        }
    }

    CInstance* instance = Create();
    EXPECT_EQ(ReadReal(instance, "drawn_by_sequence"), 1);
    Write(instance, "drawn_by_sequence", 0);
    EXPECT_EQ(instance->m_Instflags & INSTANCE_DRAWN_BY_SEQUENCE, 0u);
    // Neither row can be written, so the bits behind them are set directly.
    instance->m_Instflags |= INSTANCE_MANAGED | INSTANCE_IN_SEQUENCE;
    EXPECT_EQ(ReadReal(instance, "managed"), 1);
    EXPECT_EQ(ReadReal(instance, "in_sequence"), 1);
    // Being in a sequence is not enough: the row stays undefined until the instance points to a
    // sequence object.
    EXPECT_EQ(RValue_Kind(Read(instance, "sequence_instance").get()), VALUE_UNDEFINED);
    instance->m_pSequenceInstance = NewStruct();
    qwl::Value sequence = Read(instance, "sequence_instance");
    ASSERT_EQ(RValue_Kind(sequence.get()), VALUE_OBJECT);
    EXPECT_EQ(sequence->obj, instance->m_pSequenceInstance);
    // The struct is freed through m_structs, so the instance drops its pointer before TearDown
    // frees the two separately.
    instance->m_pSequenceInstance = nullptr;
}

// There are twelve alarms, and any index outside them, or none at all, falls back to alarm 0 for
// reads as well as writes. Values are cut toward zero: 2.9 is stored as 2 and -2.9 as -2.
TEST_F(InstanceVariables, AlarmsOutsideZeroToElevenMeanAlarmZero)
{
    CInstance* instance = Create();
    struct Case {
        int32_t index;
        double written;
        int32_t alarm;  // the alarm that changed
        int32_t value;
    };
    const Case cases[] = {
        {3, 2.9, 3, 2}, {11, -2.9, 11, -2}, {20, 5, 0, 5}, {-1, 6, 0, 6}, {NO_INDEX, 7, 0, 7},
    };
    // One instance serves all the cases, and the last three write 5, 6 and 7 in turn, so each
    // fallback to alarm 0 shows as a new value.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        Write(instance, "alarm", c.written, c.index);
        EXPECT_EQ(instance->timer[c.alarm], c.value);
        EXPECT_EQ(ReadReal(instance, "alarm", c.index), c.value);
    }
    // No case has touched alarm 5, so it still holds the value a new instance starts with.
    EXPECT_EQ(ReadReal(instance, "alarm", 5), -1) << "an unset alarm";
}

// The row has no field of its own: it reads the frame index while image_speed is 0 and -1 while
// the image is animating, and writes change the index and the speed.
TEST_F(InstanceVariables, ImageSingleStopsOrRestartsTheAnimation)
{
    CInstance* instance = Create();
    Write(instance, "sprite_index", AddSprite(8, 8));
    Write(instance, "image_index", 1);
    EXPECT_EQ(ReadReal(instance, "image_single"), -1) << "animating";

    // A speed other than 1 first, so that the reset made by writing -1 can be seen. The frame
    // index stays at 1.
    Write(instance, "image_speed", 0.25);
    Write(instance, "image_single", -1);
    EXPECT_EQ(ReadReal(instance, "image_speed"), 1);
    EXPECT_EQ(ReadReal(instance, "image_index"), 1);

    // Choosing a frame also stops the animation and clears the count of wraps, which is set here
    // so that the clearing shows.
    instance->i_framesWrapped = 3;
    Write(instance, "image_single", 2);
    EXPECT_EQ(ReadReal(instance, "image_index"), 2);
    EXPECT_EQ(ReadReal(instance, "image_speed"), 0);
    EXPECT_EQ(instance->i_framesWrapped, 0);
    EXPECT_EQ(ReadReal(instance, "image_single"), 2);
}

TEST_F(InstanceVariables, AlphaAndBlendKeepTheSimpleDrawingFlagCurrent)
{
    CInstance* instance = Create();
    // Brings the flag up to date once as a starting point. It is not called again below, so the
    // setters themselves have to keep the flag right.
    Instance_UpdateSimpleDrawFlag(instance);
    ASSERT_NE(instance->m_Instflags & INSTANCE_SIMPLE_DRAWING, 0u);
    struct Case {
        const char* name;
        double written;
        bool simple;
    };
    // Each property is first moved off its plain value and then back, alpha 1 and blend 0xFFFFFF,
    // so the flag is seen to drop and return for both.
    const Case cases[] = {
        {"image_alpha", 2, false},
        {"image_alpha", 1, true},
        {"image_blend", 0xFF, false},
        {"image_blend", 0xFFFFFF, true},
    };
    for (const Case& c : cases) {
        Write(instance, c.name, c.written);
        EXPECT_EQ((instance->m_Instflags & INSTANCE_SIMPLE_DRAWING) != 0, c.simple) << c.name << " " << c.written;
    }
}

// Path and timeline fields live in a record made on the first write. Until then reads give fixed
// defaults, and some of these differ from what a new record holds: path_scale goes from 1 to 0 and
// timeline_speed from -1 to 1.
TEST_F(InstanceVariables, ThePathRecordReadsItsDefaultsUntilWritten)
{
    CInstance* instance = Create();
    struct Case {
        const char* name;
        double absent;   // before the record exists
        double created;  // after a write to another of its fields made it
    };
    const Case cases[] =
        {
            {"path_position", 0, 0},    {"path_speed", 0, 0},
            {"path_scale", 1, 0},
            {"path_orientation", 0, 0}, {"path_endaction", 0, 0},
            {"timeline_index", -1, -1}, {"timeline_position", -1, 0},
            {"timeline_speed", -1, 1},
        };
    for (const Case& c : cases) EXPECT_EQ(ReadReal(instance, c.name), c.absent) << c.name;
    EXPECT_EQ(instance->pPath, nullptr) << "reads create nothing";

    // This field is not among the cases, so any change in them comes from the record being made
    // and not from the value written.
    Write(instance, "path_positionprevious", 0.5);
    ASSERT_NE(instance->pPath, nullptr);
    for (const Case& c : cases) EXPECT_EQ(ReadReal(instance, c.name), c.created) << c.name;

    // Whole numbers by rounding, ties to even.
    const std::pair<double, double> rounded[] = {{2.5, 2}, {3.5, 4}, {1.6, 2}, {-0.5, 0}};
    for (const auto& [written, read] : rounded) {
        Write(instance, "path_endaction", written);
        EXPECT_EQ(ReadReal(instance, "path_endaction"), read) << written;
        Write(instance, "timeline_index", written);
        EXPECT_EQ(ReadReal(instance, "timeline_index"), read) << written;
    }
}

TEST_F(InstanceVariables, OnlyAChangeOfDepthQueuesTheInstanceForSorting)
{
    CInstance* instance = Create();
    // The instance was created at depth 0, so this write changes nothing and must not queue it.
    Write(instance, "depth", 0);
    EXPECT_FALSE(g_DepthChangeList.Contains(instance));
    Write(instance, "depth", 10);
    Write(instance, "depth", 20);
    // Two changes leave one entry, so an instance waiting to be sorted is not queued twice. The
    // new depth can be read at once, before any sorting.
    EXPECT_EQ(g_DepthChangeList.count, 1);
    EXPECT_EQ(ReadReal(instance, "depth"), 20);
}

// Being solid puts an instance into the collision index. Once it is no longer solid it leaves,
// unless its object takes part in collision events or all instances are kept there.
TEST_F(InstanceVariables, SolidLeavesTheIndexUnlessTheObjectKeepsItThere)
{
    CInstance* plain = Create(OBJ_PLAIN);
    CInstance* colliding = Create(OBJ_COLLIDING);
    const int32_t sprite = AddSprite(8, 8);  // without one there is no box to index
    for (CInstance* instance : {plain, colliding}) {
        Write(instance, "sprite_index", sprite);
        Write(instance, "solid", 1);
        EXPECT_NE(instance->m_Instflags & INSTANCE_BBOX_DIRTY, 0u);
    }
    // The writes only marked the boxes as out of date; the flush is what enters the instances in
    // the index.
    CollisionTree_FlushUpdates();
    EXPECT_EQ(ReadReal(plain, "in_collision_tree"), 1);
    EXPECT_EQ(ReadReal(colliding, "in_collision_tree"), 1);

    for (CInstance* instance : {plain, colliding}) Write(instance, "solid", 0.5);
    EXPECT_EQ(ReadReal(plain, "solid"), 0);
    // No flush comes between the write and this read: the instance leaves the index during the
    // write itself.
    EXPECT_EQ(ReadReal(plain, "in_collision_tree"), 0);
    EXPECT_EQ(ReadReal(colliding, "in_collision_tree"), 1) << "its object takes part in collision events";

    // In the all-instances mode every instance stays.
    Write(plain, "solid", 1);
    CollisionTree_FlushUpdates();
    g_CollisionAllObjects = true;
    Write(plain, "solid", 0);
    // The mode is shared by the whole runner, so it is on for just the one write and off again
    // before the check.
    g_CollisionAllObjects = false;
    EXPECT_EQ(ReadReal(plain, "in_collision_tree"), 1);
}

TEST_F(InstanceVariables, LayerIsMinusOneOffALayer)
{
    CInstance* instance = Create();
    EXPECT_EQ(ReadReal(instance, "layer"), instance->m_layerId) << "placed on the layer of its depth";
    EXPECT_NE(instance->m_layerId, -1);
    // The number is cut to 5 and stored even though no such layer exists; reading looks the layer
    // up and so can differ from the stored id.
    Write(instance, "layer", 5.9);
    EXPECT_EQ(instance->m_layerId, 5);
    // The room has no layer 5: the instance is on none.
    EXPECT_EQ(ReadReal(instance, "layer"), -1);
    instance->m_Instflags |= INSTANCE_ON_LAYER;
    EXPECT_EQ(ReadReal(instance, "layer"), -1) << "a layer the room does not have";
}

TEST_F(InstanceVariables, AsyncLoadNamesTheMapOfTheRunningEvent)
{
    CInstance* instance = Create();
    EXPECT_EQ(ReadReal(instance, "async_load"), -1) << "outside an asynchronous event";
    g_AsyncEventCurrentMap = 4;
    const qwl::Value map = Read(instance, "async_load");
    // Put back before the assertion, which could leave the test early with the map still set.
    g_AsyncEventCurrentMap = -1;
    ASSERT_EQ(RValue_Kind(map.get()), VALUE_REF);
    EXPECT_EQ(RValue_RefType(map.get()), static_cast<uint32_t>(REFTYPE_DS_MAP));
    EXPECT_EQ(RValue_RefIndex(map.get()), 4);

    // Outside every event that carries data; self is not used.
    EXPECT_EQ(ReadSelf(nullptr, "event_data"), -1);
    EXPECT_EQ(ReadSelf(nullptr, "webgl_enabled"), 1);
}

// The tests go down the chain of requirements: a room without a world, a world without a body for
// the instance, then no room at all. Reads give undefined where something is missing, while writes
// report the first requirement that fails.
TEST_F(InstanceVariables, PhysicsNeedsARoomAWorldAndABody)
{
    CInstance* instance = Create();
    const std::string noWorld = "Can not set any physics properties as physics has not been in this room.";
    // The message names the instance's object, so it depends on the name given to the first object
    // in SetUp.
    const std::string noBody =
        "Can not set the physics property for object \"obj_plain\", as physics have not "
        "been enabled for this object.";

    // A room without a world: reads give undefined; writes of room units report the room first.
    EXPECT_EQ(RValue_Kind(Read(instance, "phy_position_x").get()), VALUE_UNDEFINED);
    EXPECT_EQ(ReportOf([&] { Write(instance, "phy_position_x", 1); }), noWorld);
    EXPECT_EQ(ReportOf([&] { Write(instance, "phy_speed_y", 1); }), noWorld);
    // With neither a world nor a body, rotation reports the body, because it has no room units to
    // convert and does not ask for the world first.
    EXPECT_EQ(ReportOf([&] { Write(instance, "phy_rotation", 1); }), noBody) << "needs no room";
    EXPECT_EQ(RValue_Kind(Read(instance, "phy_rotation").get()), VALUE_UNDEFINED);
    EXPECT_EQ(RValue_Kind(Read(instance, "phy_collision_points").get()), VALUE_UNDEFINED);

    // The contact rows need an index while there is a room, before the world is looked at.
    EXPECT_EQ(ReportOf([&] { Read(instance, "phy_collision_x"); }),
              "Invalid index passed to phy_collision_x -2147483648");
    EXPECT_EQ(ReportOf([&] { Read(instance, "phy_col_normal_y", -1); }), "Invalid index passed to phy_col_normal_y -1");
    // Index 0 passes the index check, and the missing world then gives undefined without an error.
    EXPECT_EQ(RValue_Kind(Read(instance, "phy_collision_y", 0).get()), VALUE_UNDEFINED);

    CPhysicsWorld world;
    m_room->m_pPhysicsWorld = &world;
    // With a world present the same write gets one step further and now reports the missing body.
    EXPECT_EQ(ReportOf([&] { Write(instance, "phy_position_x", 1); }), noBody);
    EXPECT_EQ(RValue_Kind(Read(instance, "phy_speed").get()), VALUE_UNDEFINED);
    // The room holds a bare pointer to the local world, so it is taken away before the world goes
    // out of scope.
    m_room->m_pPhysicsWorld = nullptr;

    // Without a current room, room-unit writes do nothing and succeed.
    g_RunRoom = nullptr;
    EXPECT_TRUE(WriteSelf(instance, "phy_linear_velocity_x", 1));
    EXPECT_EQ(ReportOf([&] { Read(instance, "phy_collision_x"); }), "") << "no room: undefined, no report";
    // The other tests' state is restored: the fixture's room becomes the current one again, as
    // TearDown finds it elsewhere.
    g_RunRoom = m_room.get();
}

}  // namespace instance_variables_test
