// The physics variables: the instance's body in the current room's physics
// world, in room units (pixels through the world's scale, degrees, steps
// through the game speed). Without a body, or for the rows that need the
// world without one, reads give undefined.
#include <cmath>
#include <numbers>

#include "runner/core/error/error.h"
#include "runner/core/timing.h"
#include "runner/instance/instance.h"
#include "runner/instance/object/object_def.h"
#include "runner/physics/physics_body.h"
#include "runner/physics/physics_world.h"
#include "runner/room/room.h"
#include "runner/room/variables/instance_variables.h"
#include "runner/room/variables/instance_variables_internal.h"

using namespace instance_variables;

namespace {

// About 57.2958; the body state holds angles in radians and the variables answer in degrees.
constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;

// Null both without a current room and in a room without a physics world, so readers need a single
// test for the two cases.
CPhysicsWorld* RoomWorld() { return g_RunRoom != nullptr ? g_RunRoom->m_pPhysicsWorld : nullptr; }

// Steps per second, the factor between the per-second velocities and the per-step speeds.
double GameSpeed() { return GameClock_GetFPS(&g_GameClock); }

// --- reads ----------------------------------------------------------------------

using BodyRead = double (*)(const PhysicsBodyState& body);
// Reads in room units also take the world's metres per pixel.
using RoomRead = double (*)(const PhysicsBodyState& body, double scale);

// Turns a plain function over the body state into a getter, chosen at compile time so that it fits
// a table row. It needs no world, so it serves the values that do not involve pixels.
template <BodyRead Read>
bool GetBody(CInstance* self, int32_t, RValue* out)
{
    if (self->m_pPhysicsObject == nullptr) return Undefined(out);
    return Real(out, Read(PhysicsObject_GetState(self->m_pPhysicsObject)));
}

// Like GetBody, but the reader also gets the world's scale, so a missing world gives undefined
// even when the instance has a body.
template <RoomRead Read>
bool GetInRoom(CInstance* self, int32_t, RValue* out)
{
    const CPhysicsWorld* world = RoomWorld();
    if (self->m_pPhysicsObject == nullptr || world == nullptr) return Undefined(out);
    return Real(out, Read(PhysicsObject_GetState(self->m_pPhysicsObject), world->m_metresPerPixel));
}

// An angle of pi / 2 radians reads as 90. Full turns are not taken off: 2.5 pi reads as 450.
double Rotation(const PhysicsBodyState& body) { return body.angle * kDegreesPerRadian; }
double AngularVelocity(const PhysicsBodyState& body) { return body.angularVelocity * kDegreesPerRadian; }
double AngularDamping(const PhysicsBodyState& body) { return body.angularDamping; }
double LinearDamping(const PhysicsBodyState& body) { return body.linearDamping; }
double Bullet(const PhysicsBodyState& body) { return body.bullet ? 1.0 : 0.0; }
double FixedRotation(const PhysicsBodyState& body) { return body.fixedRotation ? 1.0 : 0.0; }
double Active(const PhysicsBodyState& body) { return body.active ? 1.0 : 0.0; }
double Mass(const PhysicsBodyState& body) { return body.mass; }
// A body that is neither dynamic nor kinematic reads 0 from both this and Kinematic.
double Dynamic(const PhysicsBodyState& body) { return body.type == PHYSICS_BODY_DYNAMIC ? 1.0 : 0.0; }
double Kinematic(const PhysicsBodyState& body) { return body.type == PHYSICS_BODY_KINEMATIC ? 1.0 : 0.0; }
// The state holds awake, the variable asks for the opposite, hence the swapped results.
double Sleeping(const PhysicsBodyState& body) { return body.awake ? 0.0 : 1.0; }

// About the body's origin: the parallel-axis shift of the inertia about the centre.
double Inertia(const PhysicsBodyState& body)
{
    const double cx = body.localCentreX;
    const double cy = body.localCentreY;
    // With mass 2, a centre at (3, 4) and a centre inertia of 10 this gives 2 * 25 + 10 = 60. When
    // the centre lies on the origin, the first term is 0. The result stays in the physics world's
    // own units.
    return body.mass * (cx * cx + cy * cy) + body.centreInertia;
}

// Dividing by metres per pixel turns metres into pixels: 5 metres at 0.1 metres per pixel is 50
// pixels. The position, velocity and centre readers below rest on the same division.
double PositionX(const PhysicsBodyState& body, double scale) { return body.x / scale; }
double PositionY(const PhysicsBodyState& body, double scale) { return body.y / scale; }
double PreviousX(const PhysicsBodyState& body, double scale) { return body.previousX / scale; }
double PreviousY(const PhysicsBodyState& body, double scale) { return body.previousY / scale; }
double VelocityX(const PhysicsBodyState& body, double scale) { return body.linearVelocityX / scale; }
double VelocityY(const PhysicsBodyState& body, double scale) { return body.linearVelocityY / scale; }
// The centre of mass in the room, which differs from the position when the body's local centre is
// not at its origin.
double CentreX(const PhysicsBodyState& body, double scale) { return body.worldCentreX / scale; }
double CentreY(const PhysicsBodyState& body, double scale) { return body.worldCentreY / scale; }
// Per step rather than per second.
double SpeedX(const PhysicsBodyState& body, double scale) { return VelocityX(body, scale) / GameSpeed(); }
// A velocity of 120 pixels per second at 60 steps per second reads as 2. The game speed is asked
// for on each read, so the answer follows a change of it.
double SpeedY(const PhysicsBodyState& body, double scale) { return VelocityY(body, scale) / GameSpeed(); }
// The length of the per-step speed, so never negative: 3 across and 4 down give 5. It has no
// direction to apply a write to, and its row is read-only.
double Speed(const PhysicsBodyState& body, double scale)
{
    return std::hypot(SpeedX(body, scale), SpeedY(body, scale));
}

// --- contacts -------------------------------------------------------------------

enum ContactRead { CONTACT_POINT, CONTACT_NORMAL };

bool GetContactCount(CInstance* self, int32_t, RValue* out)
{
    CPhysicsWorld* world = RoomWorld();
    // An instance without a body answers undefined, not 0, so a script can tell it from a body
    // that touches nothing.
    if (world == nullptr || self->m_pPhysicsObject == nullptr) return Undefined(out);
    return Real(out, PhysicsWorld_GetContactCount(world, self));
}

// An access without an index counts as negative: these rows need one.
bool GetContact(CInstance* self, int32_t index, RValue* out, const char* name, ContactRead read, bool wantX)
{
    // The order of the tests decides the outcome: without a room even a negative index quietly
    // gives undefined, but in a room it is an error, whether or not the instance has a body.
    if (g_RunRoom == nullptr) return Undefined(out);
    if (index < 0) {
        Error_Show("Invalid index passed to %s %d", name, index);
        // The read fails here and out is left as it was; the undefined and unset answers count as
        // successful reads.
        return false;
    }
    CPhysicsWorld* world = g_RunRoom->m_pPhysicsWorld;
    if (world == nullptr || self->m_pPhysicsObject == nullptr) return Undefined(out);
    float x = 0.0f;
    float y = 0.0f;
    // Both queries fill x and y together, and the caller's wantX picks one, so reading both
    // coordinates of a contact runs the query twice.
    const bool found = read == CONTACT_POINT ? PhysicsWorld_GetCollisionPoint(world, self, index, &x, &y)
                                             : PhysicsWorld_GetCollisionNormal(world, self, index, &x, &y);
    // A contact that was not found answers unset, which differs from the undefined given for a
    // missing world or body.
    if (!found) return Unset(out);
    return Real(out, wantX ? x : y);
}

// The four contact getters differ only in the query, the component and the name, and the name is
// used for the error message alone. It must match the row's name in the table.
bool GetCollisionX(CInstance* self, int32_t index, RValue* out)
{
    return GetContact(self, index, out, "phy_collision_x", CONTACT_POINT, true);
}

bool GetCollisionY(CInstance* self, int32_t index, RValue* out)
{
    return GetContact(self, index, out, "phy_collision_y", CONTACT_POINT, false);
}

bool GetNormalX(CInstance* self, int32_t index, RValue* out)
{
    return GetContact(self, index, out, "phy_col_normal_x", CONTACT_NORMAL, true);
}

bool GetNormalY(CInstance* self, int32_t index, RValue* out)
{
    return GetContact(self, index, out, "phy_col_normal_y", CONTACT_NORMAL, false);
}

// --- writes ---------------------------------------------------------------------

CPhysicsObject* BodyForWrite(CInstance* self)
{
    // Shows the error itself and still returns null, so callers only have to stop and return false
    // without a message of their own.
    if (self->m_pPhysicsObject == nullptr)
        Error_Show(
            "Can not set the physics property for object \"%s\", as physics have not been enabled for this "
            "object.",
            Object_GetName(self->i_objectindex));
    return self->m_pPhysicsObject;
}

using BodyWrite = void (*)(CPhysicsObject* body, double number);
// Writes in room units also take the world's metres per pixel.
using RoomWrite = void (*)(CPhysicsObject* body, double number, double scale);

// The write counterpart of GetBody. A missing body is an error here, while reading the same
// variable gives undefined.
template <BodyWrite Write>
bool SetBody(CInstance* self, int32_t, RValue* value)
{
    CPhysicsObject* body = BodyForWrite(self);
    // Tested before the value is converted, so a failed write does not touch the value either.
    if (body == nullptr) return false;
    Write(body, Number(value));
    return true;
}

// Without a current room there is nothing to write to, which is no error.
template <RoomWrite Write>
bool SetInRoom(CInstance* self, int32_t, RValue* value)
{
    if (g_RunRoom == nullptr) return true;
    const CPhysicsWorld* world = g_RunRoom->m_pPhysicsWorld;
    // Tested before the body, so a room without physics gives this one message and not the one
    // about the object as well.
    if (world == nullptr) {
        Error_Show("Can not set any physics properties as physics has not been in this room.");
        return false;
    }
    CPhysicsObject* body = BodyForWrite(self);
    if (body == nullptr) return false;
    // The number is passed in room units and each writer multiplies by the scale, the reverse of
    // the division its reader does.
    Write(body, Number(value), world->m_metresPerPixel);
    return true;
}

void WriteRotation(CPhysicsObject* body, double degrees)
{
    // Degrees are handed on as they are, since this setter takes them; converting here with
    // kDegreesPerRadian would apply the factor twice. The angular velocity works the same way.
    PhysicsObject_SetAngleDegrees(body, static_cast<float>(degrees));
}
void WriteAngularVelocity(CPhysicsObject* body, double degrees)
{
    PhysicsObject_SetAngularVelocityDegrees(body, static_cast<float>(degrees));
}
void WriteAngularDamping(CPhysicsObject* body, double damping)
{
    PhysicsObject_SetAngularDamping(body, static_cast<float>(damping));
}
void WriteLinearDamping(CPhysicsObject* body, double damping)
{
    PhysicsObject_SetLinearDamping(body, static_cast<float>(damping));
}
// The three on/off writers compare without rounding: 0.5 is off, 0.6 is on, and negative numbers
// are off.
void WriteBullet(CPhysicsObject* body, double number) { PhysicsObject_SetBullet(body, number > 0.5); }
void WriteFixedRotation(CPhysicsObject* body, double number) { PhysicsObject_SetFixedRotation(body, number > 0.5); }
void WriteActive(CPhysicsObject* body, double number) { PhysicsObject_SetActive(body, number > 0.5); }

// The other coordinate or component is kept.
void WritePositionX(CPhysicsObject* body, double x, double scale)
{
    // y is taken from the body state, already in metres, so it goes back without a trip through
    // pixels and must not be scaled. 50 pixels at 0.1 metres per pixel store x as 5.
    PhysicsObject_SetPosition(body, static_cast<float>(x * scale), PhysicsObject_GetState(body).y);
}
void WritePositionY(CPhysicsObject* body, double y, double scale)
{
    PhysicsObject_SetPosition(body, PhysicsObject_GetState(body).x, static_cast<float>(y * scale));
}
void WriteVelocityX(CPhysicsObject* body, double vx, double scale)
{
    // The setter replaces both components, so the vertical one is read back first; passing 0 would
    // stop the body's fall whenever x is written.
    PhysicsObject_SetLinearVelocity(body, static_cast<float>(vx * scale), PhysicsObject_GetState(body).linearVelocityY);
}
void WriteVelocityY(CPhysicsObject* body, double vy, double scale)
{
    PhysicsObject_SetLinearVelocity(body, PhysicsObject_GetState(body).linearVelocityX, static_cast<float>(vy * scale));
}
// The reverse of SpeedX: 2 pixels per step at 60 steps per second is 120 pixels per second, which
// WriteVelocityX stores as 12 at a scale of 0.1.
void WriteSpeedX(CPhysicsObject* body, double speed, double scale) { WriteVelocityX(body, speed * GameSpeed(), scale); }
void WriteSpeedY(CPhysicsObject* body, double speed, double scale) { WriteVelocityY(body, speed * GameSpeed(), scale); }

// Getter and setter of a row must come from the same pair: GetBody with SetBody, or GetInRoom with
// SetInRoom, otherwise one side would apply the scale and the other not. Mass, inertia, centre,
// type, sleep, previous position and contacts can only be read.
constexpr InstanceVariableRow kPhysicsRows[] = {
    {INSTANCE_VAR_PHY_ROTATION, "phy_rotation", GetBody<Rotation>, SetBody<WriteRotation>},
    {INSTANCE_VAR_PHY_POSITION_X, "phy_position_x", GetInRoom<PositionX>, SetInRoom<WritePositionX>},
    {INSTANCE_VAR_PHY_POSITION_Y, "phy_position_y", GetInRoom<PositionY>, SetInRoom<WritePositionY>},
    {INSTANCE_VAR_PHY_ANGULAR_VELOCITY, "phy_angular_velocity", GetBody<AngularVelocity>,
     SetBody<WriteAngularVelocity>},
    {INSTANCE_VAR_PHY_LINEAR_VELOCITY_X, "phy_linear_velocity_x", GetInRoom<VelocityX>, SetInRoom<WriteVelocityX>},
    {INSTANCE_VAR_PHY_LINEAR_VELOCITY_Y, "phy_linear_velocity_y", GetInRoom<VelocityY>, SetInRoom<WriteVelocityY>},
    {INSTANCE_VAR_PHY_SPEED_X, "phy_speed_x", GetInRoom<SpeedX>, SetInRoom<WriteSpeedX>},
    {INSTANCE_VAR_PHY_SPEED_Y, "phy_speed_y", GetInRoom<SpeedY>, SetInRoom<WriteSpeedY>},
    {INSTANCE_VAR_PHY_ANGULAR_DAMPING, "phy_angular_damping", GetBody<AngularDamping>, SetBody<WriteAngularDamping>},
    {INSTANCE_VAR_PHY_LINEAR_DAMPING, "phy_linear_damping", GetBody<LinearDamping>, SetBody<WriteLinearDamping>},
    {INSTANCE_VAR_PHY_BULLET, "phy_bullet", GetBody<Bullet>, SetBody<WriteBullet>},
    {INSTANCE_VAR_PHY_FIXED_ROTATION, "phy_fixed_rotation", GetBody<FixedRotation>, SetBody<WriteFixedRotation>},
    {INSTANCE_VAR_PHY_ACTIVE, "phy_active", GetBody<Active>, SetBody<WriteActive>},
    {INSTANCE_VAR_PHY_MASS, "phy_mass", GetBody<Mass>, nullptr},
    {INSTANCE_VAR_PHY_INERTIA, "phy_inertia", GetBody<Inertia>, nullptr},
    {INSTANCE_VAR_PHY_COM_X, "phy_com_x", GetInRoom<CentreX>, nullptr},
    {INSTANCE_VAR_PHY_COM_Y, "phy_com_y", GetInRoom<CentreY>, nullptr},
    {INSTANCE_VAR_PHY_SPEED, "phy_speed", GetInRoom<Speed>, nullptr},
    {INSTANCE_VAR_PHY_DYNAMIC, "phy_dynamic", GetBody<Dynamic>, nullptr},
    {INSTANCE_VAR_PHY_KINEMATIC, "phy_kinematic", GetBody<Kinematic>, nullptr},
    {INSTANCE_VAR_PHY_SLEEPING, "phy_sleeping", GetBody<Sleeping>, nullptr},
    {INSTANCE_VAR_PHY_POSITION_XPREVIOUS, "phy_position_xprevious", GetInRoom<PreviousX>, nullptr},
    {INSTANCE_VAR_PHY_POSITION_YPREVIOUS, "phy_position_yprevious", GetInRoom<PreviousY>, nullptr},
    {INSTANCE_VAR_PHY_COLLISION_POINTS, "phy_collision_points", GetContactCount, nullptr},
    {INSTANCE_VAR_PHY_COLLISION_X, "phy_collision_x", GetCollisionX, nullptr},
    {INSTANCE_VAR_PHY_COLLISION_Y, "phy_collision_y", GetCollisionY, nullptr},
    {INSTANCE_VAR_PHY_COL_NORMAL_X, "phy_col_normal_x", GetNormalX, nullptr},
    {INSTANCE_VAR_PHY_COL_NORMAL_Y, "phy_col_normal_y", GetNormalY, nullptr},
};

}  // namespace

std::span<const InstanceVariableRow> InstanceVariables_PhysicsRows() { return kPhysicsRows; }
