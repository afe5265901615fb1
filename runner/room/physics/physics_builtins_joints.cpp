// The physics built-ins of joints. Every creation resolves its two
// instances first, then asks for their bodies, then for the world.
#include <cstdint>

#include "runner/core/error/error.h"
#include "runner/core/value/value.h"
#include "runner/physics/physics_joints.h"
#include "runner/physics/physics_world.h"
#include "runner/room/physics/physics_builtins.h"
#include "runner/room/physics/physics_builtins_internal.h"
#include "runner/script/argument_getters.h"

using namespace physics_builtins;

namespace {

// Turns an argument in degrees into radians: 180 gives PHYSICS_PI and 90 gives half of it.
float JointRadians(const RValue* args, int32_t index) { return Float(args, index) * PHYSICS_PI / 180.0f; }

// What a joint creation needs before it can call the world. The pointers are borrowed, and they
// may be read without a null check only after ResolveEnds has returned true.
struct JointEnds {
    CPhysicsWorld* world = nullptr;
    CPhysicsObject* a = nullptr;
    CPhysicsObject* b = nullptr;
};

// name: the function a missing body is reported under; null for the plain
// message. With checkJoints (gears), the joint ids of arguments 2 and 3 must
// be in the table before the bodies are asked for.
bool ResolveEnds(CInstance* self, CInstance* other, const RValue* args, const char* name, JointEnds* ends,
                 bool checkJoints = false)
{
    // Argument 0 is resolved before argument 1 and the first miss returns, so a call with two
    // unknown instances raises one message, for the first.
    CInstance* instances[2] = {nullptr, nullptr};
    for (int32_t i = 0; i < 2; ++i) {
        // Kept in a variable so that the message shows the number the script passed.
        const int32_t value = Arg_GetInt32(args, i);
        instances[i] = FindInstance(value, self, other);
        if (instances[i] == nullptr) {
            Error_Show(kNoInstance, value);
            return false;
        }
    }
    // Arguments 2 and 3 are read as joint ids only when the caller asks for it; for other joints
    // they hold plain numbers. This failure leaves all of ends null.
    if (checkJoints &&
        (PhysicsJoint_Find(Arg_GetInt32(args, 2)) == nullptr || PhysicsJoint_Find(Arg_GetInt32(args, 3)) == nullptr)) {
        Error_Show("%s", kNoJoint);
        return false;
    }
    // Fetched here but not yet reported, because the choice of message below depends on both the
    // world and the bodies.
    ends->world = CurrentWorld();
    ends->a = ObjectOf(instances[0]);
    ends->b = ObjectOf(instances[1]);
    // With a body missing, a missing world is the message that wins. The complaint about the body,
    // with or without the function name, is raised only when a world exists.
    if (ends->a == nullptr || ends->b == nullptr) {
        if (ends->world == nullptr)
            Error_Show("%s", kNoWorld);
        else if (name != nullptr)
            Error_Show("%s: %s", name, kNoObjectOfInstance);
        else
            Error_Show("%s", kNoObjectOfInstance);
        return false;
    }
    // Reached only when both instances have a physics object, so the world is the one thing that
    // can still be absent.
    if (ends->world == nullptr) {
        Error_Show("%s", kNoWorld);
        return false;
    }
    // From here all three pointers are set, which is why the creators below use the world without
    // testing it.
    return true;
}

// Looks up the joint named by argument 0 and raises the message itself, so callers only skip their
// work on null.
PhysicsJoint* JointArg(const RValue* args)
{
    PhysicsJoint* joint = PhysicsJoint_Find(Arg_GetInt32(args, 0));
    if (joint == nullptr) Error_Show("%s", kNoJoint);
    return joint;
}

}  // namespace

// Shows the pattern of the creators below: the result is -1 until the world returns a joint,
// arguments 0 and 1 name the instances, and the joint's own values start at argument 2. The
// argument count is not looked at, so args must hold every entry read, here 0 to 6.
void F_PhysicsJointDistanceCreate(RValue& result, CInstance* self, CInstance* other, int32_t, RValue* args)
{
    RValue_InitReal(&result, -1.0);
    JointEnds e;
    if (!ResolveEnds(self, other, args, "physics_joint_distance_create", &e)) return;
    RValue_InitReal(&result, e.world->CreateDistanceJoint(e.a, e.b, Float(args, 2), Float(args, 3), Float(args, 4),
                                                          Float(args, 5), Bool(args, 6)));
}

// Reads arguments 2 to 7, one float more than the distance joint.
void F_PhysicsJointRopeCreate(RValue& result, CInstance* self, CInstance* other, int32_t, RValue* args)
{
    RValue_InitReal(&result, -1.0);
    JointEnds e;
    if (!ResolveEnds(self, other, args, "physics_rope_distance_create", &e)) return;
    RValue_InitReal(&result, e.world->CreateRopeJoint(e.a, e.b, Float(args, 2), Float(args, 3), Float(args, 4),
                                                      Float(args, 5), Float(args, 6), Bool(args, 7)));
}

void F_PhysicsJointRevoluteCreate(RValue& result, CInstance* self, CInstance* other, int32_t, RValue* args)
{
    RValue_InitReal(&result, -1.0);
    JointEnds e;
    if (!ResolveEnds(self, other, args, "physics_joint_revolute_create", &e)) return;
    // Only arguments 4 and 5 are converted to radians; the remaining floats reach the world as the
    // script gave them.
    RValue_InitReal(&result, e.world->CreateRevoluteJoint(
                                 e.a, e.b, Float(args, 2), Float(args, 3), JointRadians(args, 4), JointRadians(args, 5),
                                 Bool(args, 6), Float(args, 7), Float(args, 8), Bool(args, 9), Bool(args, 10)));
}

// Has the longest argument list of the joints, up to index 12. No value is converted from degrees
// here, unlike in the revolute joint.
void F_PhysicsJointPrismaticCreate(RValue& result, CInstance* self, CInstance* other, int32_t, RValue* args)
{
    RValue_InitReal(&result, -1.0);
    JointEnds e;
    if (!ResolveEnds(self, other, args, "physics_joint_prismatic_create", &e)) return;
    RValue_InitReal(
        &result, e.world->CreatePrismaticJoint(e.a, e.b, Float(args, 2), Float(args, 3), Float(args, 4), Float(args, 5),
                                               Float(args, 6), Float(args, 7), Bool(args, 8), Float(args, 9),
                                               Float(args, 10), Bool(args, 11), Bool(args, 12)));
}

// Nine floats, arguments 2 to 10, come before the closing flag, so their order is the only thing
// that tells them apart.
void F_PhysicsJointPulleyCreate(RValue& result, CInstance* self, CInstance* other, int32_t, RValue* args)
{
    RValue_InitReal(&result, -1.0);
    JointEnds e;
    if (!ResolveEnds(self, other, args, "physics_joint_pulley_create", &e)) return;
    RValue_InitReal(&result, e.world->CreatePulleyJoint(e.a, e.b, Float(args, 2), Float(args, 3), Float(args, 4),
                                                        Float(args, 5), Float(args, 6), Float(args, 7), Float(args, 8),
                                                        Float(args, 9), Float(args, 10), Bool(args, 11)));
}

void F_PhysicsJointWheelCreate(RValue& result, CInstance* self, CInstance* other, int32_t, RValue* args)
{
    RValue_InitReal(&result, -1.0);
    JointEnds e;
    // The null name selects the plain message for a missing body, without a function name in
    // front.
    if (!ResolveEnds(self, other, args, nullptr, &e)) return;
    RValue_InitReal(&result, e.world->CreateWheelJoint(e.a, e.b, Float(args, 2), Float(args, 3), Float(args, 4),
                                                       Float(args, 5), Bool(args, 6), Float(args, 7), Float(args, 8),
                                                       Float(args, 9), Float(args, 10), Bool(args, 11)));
}

// The extra flag makes ResolveEnds check that both joint ids exist before the bodies are looked
// at. They are then passed on as ids, not as joint pointers.
void F_PhysicsJointGearCreate(RValue& result, CInstance* self, CInstance* other, int32_t, RValue* args)
{
    RValue_InitReal(&result, -1.0);
    JointEnds e;
    if (!ResolveEnds(self, other, args, "physics_joint_gear_create", &e, true)) return;
    RValue_InitReal(&result,
                    e.world->CreateGearJoint(e.a, e.b, Arg_GetInt32(args, 2), Arg_GetInt32(args, 3), Float(args, 4)));
}

// Reports a missing body with the plain message, as the wheel and friction joints do.
void F_PhysicsJointWeldCreate(RValue& result, CInstance* self, CInstance* other, int32_t, RValue* args)
{
    RValue_InitReal(&result, -1.0);
    JointEnds e;
    if (!ResolveEnds(self, other, args, nullptr, &e)) return;
    RValue_InitReal(&result, e.world->CreateWeldJoint(e.a, e.b, Float(args, 2), Float(args, 3), Float(args, 4),
                                                      Float(args, 5), Float(args, 6), Bool(args, 7)));
}

// Takes four floats and a flag after the two instances, and answers -1 when either end or the
// world is missing.
void F_PhysicsJointFrictionCreate(RValue& result, CInstance* self, CInstance* other, int32_t, RValue* args)
{
    RValue_InitReal(&result, -1.0);
    JointEnds e;
    if (!ResolveEnds(self, other, args, nullptr, &e)) return;
    RValue_InitReal(&result, e.world->CreateFrictionJoint(e.a, e.b, Float(args, 2), Float(args, 3), Float(args, 4),
                                                          Float(args, 5), Bool(args, 6)));
}

// Leaves the result untouched, on success and on an unknown joint alike.
void F_PhysicsJointEnableMotor(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (PhysicsJoint* joint = JointArg(args)) PhysicsJoint_EnableMotor(joint, Bool(args, 1));
}

// An unknown joint raises the message and reads as 0, where the creators answer -1 on failure.
void F_PhysicsJointGetValue(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_InitReal(&result, 0.0);
    if (const PhysicsJoint* joint = JointArg(args))
        RValue_InitReal(&result, PhysicsJoint_GetValue(joint, Arg_GetInt32(args, 1)));
}

// Argument 1 chooses the value as an integer and argument 2 gives its new amount; neither is read
// when the joint is unknown.
void F_PhysicsJointSetValue(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (PhysicsJoint* joint = JointArg(args)) PhysicsJoint_SetValue(joint, Arg_GetInt32(args, 1), Float(args, 2));
}

// Checks only that a world exists and passes the id straight on, so the message for an unknown
// joint is not raised from here.
void F_PhysicsJointDelete(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (CPhysicsWorld* world = WorldOrReportPlain()) world->DestroyJoint(Arg_GetInt32(args, 0));
}
