// Making joints: each kind's kit set-up from game units, checked first.
#include <initializer_list>

#include "runner/physics/physics_joints.h"
#include "runner/physics/physics_kit.h"
#include "runner/physics/physics_object.h"
#include "runner/physics/physics_world.h"

namespace {

// Makes kit joints between two bodies of one world and returns the id of the new joint's record,
// or -1 when a check refuses. Each Create method goes through CheckPair and its own checks before
// it fills a kit definition, because the kit's set-up reads the bodies and relies on sound values.
// World positions and lengths are turned from pixels into metres with m_metresPerPixel, while
// forces, torques and motor speeds pass unchanged. Make then creates the joint, files its record
// and applies the spring where the kind has one.
bool AllFinite(std::initializer_list<float> values)
{
    for (const float value : values)
        if (!PhysicsKit_Finite(value)) return false;
    return true;
}

// What every joint needs: an unlocked world, two distinct bodies in it, finite arguments.
bool CheckPair(const CPhysicsWorld* world, const CPhysicsObject* a, const CPhysicsObject* b,
               std::initializer_list<float> values)
{
    // Has to come first, as the checks below read both bodies.
    if (!PhysicsKit_Check(a != nullptr && b != nullptr && a->m_body != nullptr && b->m_body != nullptr,
                          L"def->bodyA != nullptr && def->bodyB != nullptr"))
        return false;
    if (!PhysicsKit_Check(a->m_body != b->m_body, L"def->bodyA != def->bodyB")) return false;
    if (!PhysicsKit_Check(a->m_body->GetWorld() == world->Kit() && b->m_body->GetWorld() == world->Kit(),
                          L"bodyA->GetWorld() == this"))
        return false;
    // Box2D does not allow joints to be created while a world is locked during its step, for
    // instance from a contact callback.
    if (!PhysicsKit_CheckUnlocked(world->Kit())) return false;
    if (!PhysicsKit_Check(AllFinite(values), L"b2IsValid(value)")) return false;
    // Box2D does not wake bodies when a joint is made, so sleeping ones would not react to it.
    // This happens before the caller's own checks, so a Create method may wake both bodies and
    // still return -1.
    a->m_body->SetAwake(true);
    b->m_body->SetAwake(true);
    return true;
}

bool CheckAxis(float x, float y)
{
    // Compares squares and so needs no root. An axis of (0, 0) has no direction and is refused,
    // while (0.001, 0) gives 0.000001 and passes.
    return PhysicsKit_Check(x * x + y * y > b2_epsilon * b2_epsilon, L"axis.Length() > 0");
}

int32_t Make(CPhysicsWorld* world, const b2JointDef& definition, int32_t kind, float frequency = 0.0f,
             float ratio = 0.0f)
{
    // Run this only after CheckPair has passed: Box2D returns no joint from a locked world, and
    // the spring step below reads the joint at once.
    b2Joint* joint = world->Kit()->CreateJoint(&definition);
    PhysicsJoint* record = PhysicsJoint_Add(world, joint, kind, frequency, ratio);
    // A distance joint comes here with frequency 0, and the call then fixes its limits at its
    // length. A rope is left out although the kit sees a distance joint, since that would take
    // away its slack range.
    if (kind == PHYSICS_JOINT_DISTANCE || kind == PHYSICS_JOINT_WHEEL || kind == PHYSICS_JOINT_WELD)
        PhysicsJoint_ApplySpring(record);
    return record->id;
}

}  // namespace

int32_t CPhysicsWorld::CreateDistanceJoint(CPhysicsObject* a, CPhysicsObject* b, float x1, float y1, float x2, float y2,
                                           bool collide)
{
    if (!CheckPair(this, a, b, {x1, y1, x2, y2})) return -1;
    const float s = m_metresPerPixel;
    b2DistanceJointDef definition;
    // Initialize takes the length from the two anchors: at 0.1 metres per pixel, (0, 0) and (30,
    // 40) become (0, 0) and (3, 4), a length of 5 metres.
    definition.Initialize(a->m_body, b->m_body, b2Vec2(x1 * s, y1 * s), b2Vec2(x2 * s, y2 * s));
    definition.collideConnected = collide;
    return Make(this, definition, PHYSICS_JOINT_DISTANCE);
}

int32_t CPhysicsWorld::CreateRopeJoint(CPhysicsObject* a, CPhysicsObject* b, float x1, float y1, float x2, float y2,
                                       float maxLength, bool collide)
{
    if (!CheckPair(this, a, b, {x1, y1, x2, y2, maxLength})) return -1;
    const float s = m_metresPerPixel;
    // A rope: a distance joint held only by its limits, 0 to its length.
    b2DistanceJointDef definition;
    definition.bodyA = a->m_body;
    definition.bodyB = b->m_body;
    // The anchors are world points and are stored in each body's own space. The distance between
    // them plays no part, as the length comes from maxLength.
    definition.localAnchorA = a->m_body->GetLocalPoint(b2Vec2(x1 * s, y1 * s));
    definition.localAnchorB = b->m_body->GetLocalPoint(b2Vec2(x2 * s, y2 * s));
    definition.maxLength = maxLength * s;
    definition.minLength = 0.0f;
    definition.length = definition.maxLength;
    // Without stiffness the rest length pulls on nothing, so the bodies move freely until the
    // upper limit: 100 pixels at 0.1 is 10 metres.
    definition.stiffness = 0.0f;
    definition.damping = 0.0f;
    definition.collideConnected = collide;
    return Make(this, definition, PHYSICS_JOINT_ROPE);
}

int32_t CPhysicsWorld::CreateRevoluteJoint(CPhysicsObject* a, CPhysicsObject* b, float x, float y, float lower,
                                           float upper, bool limitOn, float maxMotorTorque, float motorSpeed,
                                           bool motorOn, bool collide)
{
    if (!CheckPair(this, a, b, {x, y, lower, upper, maxMotorTorque, motorSpeed})) return -1;
    // Equal limits are allowed and hold the joint at one angle when the limit is on.
    if (!PhysicsKit_Check(lower <= upper, L"def->lowerAngle <= def->upperAngle")) return -1;
    const float s = m_metresPerPixel;
    b2RevoluteJointDef definition;
    definition.Initialize(a->m_body, b->m_body, b2Vec2(x * s, y * s));
    // The limits reach the kit unconverted and so must arrive in radians, whereas codes 19 and 20
    // of PhysicsJoint_SetValue take degrees.
    definition.lowerAngle = lower;
    definition.upperAngle = upper;
    definition.enableLimit = limitOn;
    definition.maxMotorTorque = maxMotorTorque;
    definition.motorSpeed = motorSpeed;
    definition.enableMotor = motorOn;
    definition.collideConnected = collide;
    return Make(this, definition, PHYSICS_JOINT_REVOLUTE);
}

int32_t CPhysicsWorld::CreatePrismaticJoint(CPhysicsObject* a, CPhysicsObject* b, float x, float y, float axisX,
                                            float axisY, float lower, float upper, bool limitOn, float maxMotorForce,
                                            float motorSpeed, bool motorOn, bool collide)
{
    if (!CheckPair(this, a, b, {x, y, axisX, axisY, lower, upper, maxMotorForce, motorSpeed})) return -1;
    if (!CheckAxis(axisX, axisY) ||
        !PhysicsKit_Check(lower <= upper, L"def->lowerTranslation <= def->upperTranslation"))
        return -1;
    const float s = m_metresPerPixel;
    b2PrismaticJointDef definition;
    // The axis is a direction, so it is not scaled with the anchor.
    definition.Initialize(a->m_body, b->m_body, b2Vec2(x * s, y * s), b2Vec2(axisX, axisY));
    // These limits are distances along the axis and are scaled: -50 to 100 pixels at 0.1 become -5
    // to 10 metres.
    definition.lowerTranslation = lower * s;
    definition.upperTranslation = upper * s;
    definition.enableLimit = limitOn;
    definition.maxMotorForce = maxMotorForce;
    definition.motorSpeed = motorSpeed;
    definition.enableMotor = motorOn;
    definition.collideConnected = collide;
    return Make(this, definition, PHYSICS_JOINT_PRISMATIC);
}

int32_t CPhysicsWorld::CreatePulleyJoint(CPhysicsObject* a, CPhysicsObject* b, float gx1, float gy1, float gx2,
                                         float gy2, float lx1, float ly1, float lx2, float ly2, float ratio,
                                         bool collide)
{
    if (!CheckPair(this, a, b, {gx1, gy1, gx2, gy2, lx1, ly1, lx2, ly2, ratio})) return -1;
    // The kit keeps lengthA + ratio * lengthB constant. With ratio 2 and lengths 4 and 3 that is
    // 10, so when side B shortens by 1, side A lengthens by 2.
    if (!PhysicsKit_Check(ratio > b2_epsilon, L"ratio > b2_epsilon")) return -1;
    const float s = m_metresPerPixel;
    // Body anchors are given in each body's own space and go through its transform as they stand;
    // the ground points are world pixels and are scaled.
    const b2Vec2 anchorA = b2Mul(a->m_body->GetTransform(), b2Vec2(lx1, ly1));
    const b2Vec2 anchorB = b2Mul(b->m_body->GetTransform(), b2Vec2(lx2, ly2));
    const b2Vec2 groundA(gx1 * s, gy1 * s);
    const b2Vec2 groundB(gx2 * s, gy2 * s);
    // The kit divides by both sides' lengths.
    if (!PhysicsKit_Check(b2Distance(anchorA, groundA) > b2_linearSlop && b2Distance(anchorB, groundB) > b2_linearSlop,
                          L"lengthA > b2_linearSlop && lengthB > b2_linearSlop"))
        return -1;
    b2PulleyJointDef definition;
    definition.Initialize(a->m_body, b->m_body, groundA, groundB, anchorA, anchorB, ratio);
    definition.collideConnected = collide;
    return Make(this, definition, PHYSICS_JOINT_PULLEY);
}

int32_t CPhysicsWorld::CreateWheelJoint(CPhysicsObject* a, CPhysicsObject* b, float x, float y, float axisX,
                                        float axisY, bool motorOn, float maxMotorTorque, float motorSpeed,
                                        float frequency, float damping, bool collide)
{
    if (!CheckPair(this, a, b, {x, y, axisX, axisY, maxMotorTorque, motorSpeed, frequency, damping})) return -1;
    if (!CheckAxis(axisX, axisY)) return -1;
    const float s = m_metresPerPixel;
    b2WheelJointDef definition;
    definition.Initialize(a->m_body, b->m_body, b2Vec2(x * s, y * s), b2Vec2(axisX, axisY));
    definition.enableMotor = motorOn;
    definition.maxMotorTorque = maxMotorTorque;
    definition.motorSpeed = motorSpeed;
    definition.collideConnected = collide;
    // Frequency and damping are not set on the definition: Make stores them in the record and
    // PhysicsJoint_ApplySpring works out the kit's values from the bodies' masses.
    return Make(this, definition, PHYSICS_JOINT_WHEEL, frequency, damping);
}

int32_t CPhysicsWorld::CreateWeldJoint(CPhysicsObject* a, CPhysicsObject* b, float x, float y, float angle,
                                       float frequency, float damping, bool collide)
{
    if (!CheckPair(this, a, b, {x, y, angle, frequency, damping})) return -1;
    const float s = m_metresPerPixel;
    b2WeldJointDef definition;
    definition.Initialize(a->m_body, b->m_body, b2Vec2(x * s, y * s));
    // Has to follow Initialize, which sets the reference angle from the bodies' current angles.
    // Degrees become radians with the sign turned: 90 gives about -1.571.
    definition.referenceAngle = -angle * PHYSICS_PI / 180.0f;
    definition.collideConnected = collide;
    return Make(this, definition, PHYSICS_JOINT_WELD, frequency, damping);
}

int32_t CPhysicsWorld::CreateFrictionJoint(CPhysicsObject* a, CPhysicsObject* b, float x, float y, float maxForce,
                                           float maxTorque, bool collide)
{
    if (!CheckPair(this, a, b, {x, y, maxForce, maxTorque})) return -1;
    // Both are upper bounds on what the joint may apply, so 0 is accepted and a negative value is
    // not.
    if (!PhysicsKit_Check(maxForce >= 0.0f && maxTorque >= 0.0f, L"b2IsValid(force) && force >= 0.0f")) return -1;
    const float s = m_metresPerPixel;
    b2FrictionJointDef definition;
    definition.Initialize(a->m_body, b->m_body, b2Vec2(x * s, y * s));
    definition.maxForce = maxForce;
    definition.maxTorque = maxTorque;
    definition.collideConnected = collide;
    return Make(this, definition, PHYSICS_JOINT_FRICTION);
}

int32_t CPhysicsWorld::CreateGearJoint(CPhysicsObject* a, CPhysicsObject* b, int32_t joint1, int32_t joint2,
                                       float ratio)
{
    const PhysicsJoint* first = PhysicsJoint_Find(joint1);
    const PhysicsJoint* second = PhysicsJoint_Find(joint2);
    // Box2D gears couple only revolute and prismatic joints. The joint pointer is tested as well
    // because a record can outlive its world with the joint set to null.
    const auto couplable = [this](const PhysicsJoint* record) {
        return record != nullptr && record->world == this && record->joint != nullptr &&
               (record->kind == PHYSICS_JOINT_REVOLUTE || record->kind == PHYSICS_JOINT_PRISMATIC);
    };
    // Tested ahead of CheckPair, so an unsuitable joint id returns -1 before either body is woken.
    if (!couplable(first) || !couplable(second)) return -1;
    if (!CheckPair(this, a, b, {ratio})) return -1;
    b2GearJointDef definition;
    definition.bodyA = a->m_body;
    definition.bodyB = b->m_body;
    // The gear keeps pointers to both joints, which is why destroying either of them later takes
    // the gear away first.
    definition.joint1 = first->joint;
    definition.joint2 = second->joint;
    definition.ratio = ratio;
    definition.collideConnected = false;
    return Make(this, definition, PHYSICS_JOINT_GEAR);
}
