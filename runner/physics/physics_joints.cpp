// The joint table and the joints' values by code.
#include "runner/physics/physics_joints.h"

#include <cfloat>
#include <map>
#include <vector>

#include "runner/physics/physics_kit.h"
#include "runner/physics/physics_world.h"

namespace {

// Keeps a record for each joint under a rising id, and reads or changes the kit joint behind it by
// numeric code. Deleting a joint destroys the kit joint and the record together, after any gears
// that depend on it. When a world goes, its records are erased or emptied without a kit call; an
// emptied record reads as 0 and ignores changes. The map keeps records at fixed addresses, so a
// pointer from Add or Find stays good until that record is erased.
std::map<int32_t, PhysicsJoint> s_joints;
int32_t s_lastJointId = 0;

// A gear holds on to the joints it couples: it goes before either of them.
void DestroyKit(PhysicsJoint& record);

void DestroyGearsOf(const b2Joint* joint)
{
    // Ids are gathered first because erasing a record inside the loop would break its iterator.
    std::vector<int32_t> gears;
    for (auto& [id, record] : s_joints) {
        if (record.kind != PHYSICS_JOINT_GEAR || record.joint == nullptr) continue;
        auto* gear = static_cast<b2GearJoint*>(record.joint);
        if (gear->GetJoint1() == joint || gear->GetJoint2() == joint) gears.push_back(id);
    }
    for (const int32_t id : gears) {
        // This calls back into DestroyGearsOf for the gear itself, which finds nothing: gears are
        // made only over revolute and prismatic joints, so the recursion stops there.
        DestroyKit(s_joints[id]);
        s_joints.erase(id);
    }
}

void DestroyKit(PhysicsJoint& record)
{
    // Nothing to destroy once the world has been forgotten; the caller still erases the record.
    if (record.world == nullptr || record.joint == nullptr) return;
    // Gears go first, as the kit's gear would otherwise hold a pointer to a destroyed joint.
    DestroyGearsOf(record.joint);
    record.world->Kit()->DestroyJoint(record.joint);
    record.joint = nullptr;
}

float TimeFactor(const PhysicsJoint* record)
{
    // An update speed of 0 or less gives 0, so the force and torque codes read 0 instead of
    // dividing by zero.
    return record->world->m_updateSpeed > 0 ? 1.0f / static_cast<float>(record->world->m_updateSpeed) : 0.0f;
}

void WakeBoth(b2Joint* joint)
{
    // The kit does not solve sleeping bodies, so a changed motor would have no effect until
    // something else woke them.
    joint->GetBodyA()->SetAwake(true);
    joint->GetBodyB()->SetAwake(true);
}

}  // namespace

// Frequency and damping ratio become the kit's stiffness and damping; a
// distance joint without a spring is a rigid rod (its limits at its length).
void PhysicsJoint_ApplySpring(PhysicsJoint* record)
{
    b2Joint* joint = record->joint;
    float stiffness = 0.0f;
    float damping = 0.0f;
    // A stored value that is not finite gives no spring rather than a world of NaNs.
    if (record->frequency > 0.0f && PhysicsKit_Finite(record->frequency) && PhysicsKit_Finite(record->dampingRatio)) {
        // A weld springs in rotation and uses the bodies' inertia; the others use their mass. Two
        // bodies of 2 kg act as 1 kg, so 2 Hz with ratio 0.5 gives a stiffness of about 158 and a
        // damping of about 12.6. The result is fixed at this moment: if a mass changes later, the
        // spring must be applied again.
        if (record->kind == PHYSICS_JOINT_WELD)
            b2AngularStiffness(stiffness, damping, record->frequency, record->dampingRatio, joint->GetBodyA(),
                               joint->GetBodyB());
        else
            b2LinearStiffness(stiffness, damping, record->frequency, record->dampingRatio, joint->GetBodyA(),
                              joint->GetBodyB());
    }
    switch (record->kind) {
    case PHYSICS_JOINT_DISTANCE: {
        auto* distance = static_cast<b2DistanceJoint*>(joint);
        distance->SetStiffness(stiffness);
        distance->SetDamping(damping);
        const float length = distance->GetLength();
        // With a spring the limits are opened wide, or they would hold the joint at its length and
        // the spring could not move.
        if (stiffness > 0.0f) {
            distance->SetMinLength(0.0f);
            distance->SetMaxLength(FLT_MAX);
        } else if (length > distance->GetMaxLength()) {
            // The kit keeps the lower limit from passing the upper one, so the order counts. Going
            // from 5 to 8, the upper limit must rise first, or the lower would be held at 5.
            distance->SetMaxLength(length);
            distance->SetMinLength(length);
        } else {
            // The other way round when shrinking: from 5 to 3 the lower limit has to drop first,
            // or the upper would be held at 5.
            distance->SetMinLength(length);
            distance->SetMaxLength(length);
        }
        break;
    }
    case PHYSICS_JOINT_WHEEL:
        static_cast<b2WheelJoint*>(joint)->SetStiffness(stiffness);
        static_cast<b2WheelJoint*>(joint)->SetDamping(damping);
        break;
    case PHYSICS_JOINT_WELD:
        // Zero stiffness makes a weld rigid in Box2D, so a frequency of 0 means no give at all.
        static_cast<b2WeldJoint*>(joint)->SetStiffness(stiffness);
        static_cast<b2WeldJoint*>(joint)->SetDamping(damping);
        break;
    default: break;
    }
}

PhysicsJoint* PhysicsJoint_Add(CPhysicsWorld* world, b2Joint* joint, int32_t kind, float frequency, float dampingRatio)
{
    PhysicsJoint record;
    record.world = world;
    record.joint = joint;
    // The first id is 1, and ids are not used again until PhysicsJoint_Reset.
    record.id = ++s_lastJointId;
    record.kind = kind;
    record.frequency = frequency;
    record.dampingRatio = dampingRatio;
    return &(s_joints[record.id] = record);
}

PhysicsJoint* PhysicsJoint_Find(int32_t id)
{
    const auto found = s_joints.find(id);
    return found != s_joints.end() ? &found->second : nullptr;
}

PhysicsJoint* PhysicsJoint_FindByKitJoint(const b2Joint* joint)
{
    // A search through the whole table, run once for each joint of a body when drawing or
    // destroying. Pass a real joint: null would match a record whose world has been forgotten.
    for (auto& [id, record] : s_joints)
        if (record.joint == joint) return &record;
    return nullptr;
}

bool PhysicsJoint_Delete(int32_t id)
{
    const auto found = s_joints.find(id);
    if (found == s_joints.end()) return false;
    // Checked before anything is touched, so a refusal during a step leaves joint and record as
    // they were. A record without a world skips the check and is just erased.
    if (found->second.world != nullptr && !PhysicsKit_CheckUnlocked(found->second.world->Kit())) return false;
    DestroyKit(found->second);
    s_joints.erase(id);
    return true;
}

// Call this before the body is destroyed, and with the world unlocked. Box2D destroys a body's
// joints along with it, which would leave these records pointing at freed joints.
void PhysicsJoint_DestroyAttached(b2Body* body)
{
    // Ids, not edges, are kept, since destroying a joint also frees its edge in the list being
    // walked.
    std::vector<int32_t> attached;
    for (b2JointEdge* edge = body->GetJointList(); edge != nullptr; edge = edge->next)
        if (const PhysicsJoint* record = PhysicsJoint_FindByKitJoint(edge->joint)) attached.push_back(record->id);
    for (const int32_t id : attached) {
        const auto found = s_joints.find(id);
        if (found == s_joints.end()) continue;  // a gear that went with an earlier joint
        DestroyKit(found->second);
        s_joints.erase(found);
    }
}

bool CPhysicsWorld::DestroyJoint(int32_t id) { return PhysicsJoint_Delete(id); }

// Makes no kit call, so the kit joints are left to the world that holds them. With current set the
// records vanish; otherwise their ids stay findable but empty.
void PhysicsJoint_ForgetWorld(const CPhysicsWorld* world, bool current)
{
    for (auto it = s_joints.begin(); it != s_joints.end();) {
        if (it->second.world != world) {
            ++it;
        } else if (current) {
            it = s_joints.erase(it);
        } else {
            it->second.world = nullptr;
            it->second.joint = nullptr;
            ++it;
        }
    }
}

void PhysicsJoint_Reset()
{
    // Only the records go, not the kit joints. Ids start again at 1, so an id kept from before may
    // then name a different joint.
    s_joints.clear();
    s_lastJointId = 0;
}

float PhysicsJoint_GetValue(const PhysicsJoint* record, int32_t code)
{
    // The same 0 comes back for a code that does not apply to the joint's kind, so a caller cannot
    // tell it from a real zero.
    if (record == nullptr || record->world == nullptr || record->joint == nullptr) return 0.0f;
    const b2Joint* joint = record->joint;
    const float scale = record->world->m_metresPerPixel;
    const int32_t kind = record->kind;
    switch (code) {
    // Positions and lengths are divided by the scale to give pixels: 3.2 metres at 0.1 metres per
    // pixel reads as 32.
    case 0: return joint->GetAnchorA().x / scale;
    case 1: return joint->GetAnchorA().y / scale;
    case 2: return joint->GetAnchorB().x / scale;
    case 3: return joint->GetAnchorB().y / scale;
    case 4: return joint->GetReactionForce(TimeFactor(record)).x;
    case 5: return joint->GetReactionForce(TimeFactor(record)).y;
    case 6: return joint->GetReactionTorque(TimeFactor(record));
    case 7:
        if (kind == PHYSICS_JOINT_REVOLUTE) return static_cast<const b2RevoluteJoint*>(joint)->GetMotorSpeed();
        if (kind == PHYSICS_JOINT_PRISMATIC) return static_cast<const b2PrismaticJoint*>(joint)->GetMotorSpeed();
        if (kind == PHYSICS_JOINT_WHEEL) return static_cast<const b2WheelJoint*>(joint)->GetMotorSpeed();
        return 0.0f;
    case 8:
        // The angle is returned in radians as the kit holds it, unlike the limits under codes 19
        // and 20.
        if (kind == PHYSICS_JOINT_REVOLUTE) return static_cast<const b2RevoluteJoint*>(joint)->GetJointAngle();
        if (kind == PHYSICS_JOINT_WELD) return static_cast<const b2WeldJoint*>(joint)->GetReferenceAngle();
        return 0.0f;
    case 9:
        if (kind == PHYSICS_JOINT_REVOLUTE)
            return static_cast<const b2RevoluteJoint*>(joint)->GetMotorTorque(TimeFactor(record));
        if (kind == PHYSICS_JOINT_WHEEL)
            return static_cast<const b2WheelJoint*>(joint)->GetMotorTorque(TimeFactor(record));
        return 0.0f;
    case 10:
        if (kind == PHYSICS_JOINT_REVOLUTE) return static_cast<const b2RevoluteJoint*>(joint)->GetMaxMotorTorque();
        if (kind == PHYSICS_JOINT_WHEEL) return static_cast<const b2WheelJoint*>(joint)->GetMaxMotorTorque();
        return 0.0f;
    case 11:
        if (kind == PHYSICS_JOINT_PRISMATIC)
            return static_cast<const b2PrismaticJoint*>(joint)->GetJointTranslation() / scale;
        if (kind == PHYSICS_JOINT_WHEEL) return static_cast<const b2WheelJoint*>(joint)->GetJointTranslation() / scale;
        return 0.0f;
    case 12:
        // The meaning depends on the kind: a prismatic joint gives its speed along the axis in
        // metres per second, a wheel its turning speed.
        if (kind == PHYSICS_JOINT_PRISMATIC) return static_cast<const b2PrismaticJoint*>(joint)->GetJointSpeed();
        if (kind == PHYSICS_JOINT_WHEEL) return static_cast<const b2WheelJoint*>(joint)->GetJointAngularSpeed();
        return 0.0f;
    case 13:
        if (kind == PHYSICS_JOINT_PRISMATIC)
            return static_cast<const b2PrismaticJoint*>(joint)->GetMotorForce(TimeFactor(record));
        return 0.0f;
    case 14:
        if (kind == PHYSICS_JOINT_PRISMATIC) return static_cast<const b2PrismaticJoint*>(joint)->GetMaxMotorForce();
        return 0.0f;
    case 15:
        if (kind == PHYSICS_JOINT_DISTANCE) return static_cast<const b2DistanceJoint*>(joint)->GetLength() / scale;
        // For a pulley this is the length of side A; code 16 gives side B.
        if (kind == PHYSICS_JOINT_PULLEY) return static_cast<const b2PulleyJoint*>(joint)->GetCurrentLengthA() / scale;
        return 0.0f;
    case 16:
        if (kind == PHYSICS_JOINT_PULLEY) return static_cast<const b2PulleyJoint*>(joint)->GetCurrentLengthB() / scale;
        return 0.0f;
    case 17:
    case 18:
        // Read from the record because the kit holds only the stiffness and damping worked out
        // from them.
        if (kind == PHYSICS_JOINT_DISTANCE || kind == PHYSICS_JOINT_WHEEL || kind == PHYSICS_JOINT_WELD)
            return code == 17 ? record->dampingRatio : record->frequency;
        return 0.0f;
    case 19:
    case 20:
        if (kind != PHYSICS_JOINT_REVOLUTE) return 0.0f;
        // Radians to degrees: a limit of about 1.571 reads as 90.
        return (code == 19 ? static_cast<const b2RevoluteJoint*>(joint)->GetLowerLimit()
                           : static_cast<const b2RevoluteJoint*>(joint)->GetUpperLimit()) *
               180.0f / PHYSICS_PI;
    case 21:
        if (kind == PHYSICS_JOINT_REVOLUTE)
            return static_cast<const b2RevoluteJoint*>(joint)->IsLimitEnabled() ? 1.0f : 0.0f;
        return 0.0f;
    case 22:
        // Only a rope answers here, although a plain distance joint also has a maximum length in
        // the kit.
        if (kind == PHYSICS_JOINT_ROPE) return static_cast<const b2DistanceJoint*>(joint)->GetMaxLength() / scale;
        return 0.0f;
    case 23:
        if (kind == PHYSICS_JOINT_FRICTION) return static_cast<const b2FrictionJoint*>(joint)->GetMaxTorque();
        return 0.0f;
    case 24:
        if (kind == PHYSICS_JOINT_FRICTION) return static_cast<const b2FrictionJoint*>(joint)->GetMaxForce();
        return 0.0f;
    default: return 0.0f;
    }
}

void PhysicsJoint_SetValue(PhysicsJoint* record, int32_t code, float value)
{
    if (record == nullptr || record->world == nullptr || record->joint == nullptr) return;
    b2Joint* joint = record->joint;
    const int32_t kind = record->kind;
    // A value that reaches the kit must be finite; codes that do not apply,
    // and the spring values the record stores, take any value silently.
    const auto finite = [value] { return PhysicsKit_Check(PhysicsKit_Finite(value), L"b2IsValid(value)"); };
    switch (code) {
    case 7:
        if (kind != PHYSICS_JOINT_REVOLUTE && kind != PHYSICS_JOINT_PRISMATIC && kind != PHYSICS_JOINT_WHEEL) return;
        if (!finite()) return;
        if (kind == PHYSICS_JOINT_REVOLUTE)
            static_cast<b2RevoluteJoint*>(joint)->SetMotorSpeed(value);
        else if (kind == PHYSICS_JOINT_PRISMATIC)
            static_cast<b2PrismaticJoint*>(joint)->SetMotorSpeed(value);
        else
            static_cast<b2WheelJoint*>(joint)->SetMotorSpeed(value);
        WakeBoth(joint);
        return;
    case 10:
        if ((kind != PHYSICS_JOINT_REVOLUTE && kind != PHYSICS_JOINT_WHEEL) || !finite()) return;
        if (kind == PHYSICS_JOINT_REVOLUTE)
            static_cast<b2RevoluteJoint*>(joint)->SetMaxMotorTorque(value);
        else
            static_cast<b2WheelJoint*>(joint)->SetMaxMotorTorque(value);
        WakeBoth(joint);
        return;
    case 14:
        if (kind != PHYSICS_JOINT_PRISMATIC || !finite()) return;
        static_cast<b2PrismaticJoint*>(joint)->SetMaxMotorForce(value);
        WakeBoth(joint);
        return;
    case 15: {
        if (kind != PHYSICS_JOINT_DISTANCE || !finite()) return;
        static_cast<b2DistanceJoint*>(joint)->SetLength(value);
        // SetLength changes the rest length alone. This moves the limits to it, without which a
        // rigid rod would keep its old length.
        PhysicsJoint_ApplySpring(record);
        return;
    }
    case 17:
    case 18:
        if (kind != PHYSICS_JOINT_DISTANCE && kind != PHYSICS_JOINT_WHEEL && kind != PHYSICS_JOINT_WELD) return;
        (code == 17 ? record->dampingRatio : record->frequency) = value;
        // Either value changes the whole spring, so stiffness and damping are worked out again
        // from the stored pair. Setting the frequency to 0 turns a distance joint back into a
        // rigid rod.
        PhysicsJoint_ApplySpring(record);
        return;
    case 19:
    case 20: {
        if (kind != PHYSICS_JOINT_REVOLUTE || !finite()) return;
        auto* revolute = static_cast<b2RevoluteJoint*>(joint);
        const float angle = value * PHYSICS_PI / 180.0f;
        // The limit not being set keeps its present value, already in radians.
        const float lower = code == 19 ? angle : revolute->GetLowerLimit();
        const float upper = code == 20 ? angle : revolute->GetUpperLimit();
        // Since one limit changes at a time, order matters to callers: going from 0..45 to
        // 90..120, the upper limit must be set first, as a lower limit of 90 above 45 is refused.
        if (!PhysicsKit_Check(lower <= upper, L"lower <= upper")) return;
        revolute->SetLimits(lower, upper);
        return;
    }
    case 21:
        // Any value above 0.5 switches the limit on; one that is not a number compares false and
        // switches it off.
        if (kind == PHYSICS_JOINT_REVOLUTE) static_cast<b2RevoluteJoint*>(joint)->EnableLimit(value > 0.5f);
        return;
    case 22:
        if (kind == PHYSICS_JOINT_ROPE && finite()) static_cast<b2DistanceJoint*>(joint)->SetMaxLength(value);
        return;
    case 23:
    case 24:
        // The kind is tested first, so other joints ignore these codes without a message; a
        // friction joint refuses negative values.
        if (kind != PHYSICS_JOINT_FRICTION ||
            !PhysicsKit_Check(PhysicsKit_Finite(value) && value >= 0.0f, L"b2IsValid(force) && force >= 0.0f"))
            return;
        if (code == 23)
            static_cast<b2FrictionJoint*>(joint)->SetMaxTorque(value);
        else
            static_cast<b2FrictionJoint*>(joint)->SetMaxForce(value);
        return;
    default: return;
    }
}

void PhysicsJoint_EnableMotor(PhysicsJoint* record, bool on)
{
    if (record == nullptr || record->world == nullptr || record->joint == nullptr) return;
    b2Joint* joint = record->joint;
    switch (record->kind) {
    case PHYSICS_JOINT_REVOLUTE: static_cast<b2RevoluteJoint*>(joint)->EnableMotor(on); break;
    case PHYSICS_JOINT_PRISMATIC: static_cast<b2PrismaticJoint*>(joint)->EnableMotor(on); break;
    case PHYSICS_JOINT_WHEEL: static_cast<b2WheelJoint*>(joint)->EnableMotor(on); break;
    // Kinds without a motor return here, so their bodies are not woken.
    default: return;
    }
    WakeBoth(joint);
}
