// The physics object: a body's fixtures by per-object id, its forces and
// velocities, and the body state the physics variables read and write.
#include "runner/physics/physics_object.h"

#include "runner/physics/physics_body.h"
#include "runner/physics/physics_joints.h"
#include "runner/physics/physics_kit.h"
#include "runner/physics/physics_world.h"

// Wraps one kit body for an instance, with its kit fixtures kept as id and pointer pairs in
// m_fixtures. A chain takes two entries under one id, so the setters and RemoveFixture walk the
// whole list while the getters read the first match. Calls that the kit refuses during a step, or
// with bad numbers, are checked first and then do nothing further. The fixture, force and motion
// methods mostly use m_body without testing it; the free functions at the end test the object and
// its body, so they also accept an object after ForgetBody.
CPhysicsObject::CPhysicsObject(CPhysicsWorld* world, b2Body* body, CInstance* instance)
    : m_world(world), m_body(body), m_instance(instance)
{}

CPhysicsObject::~CPhysicsObject()
{
    // After ForgetBody the body pointer is null and the world is not called, since by then the
    // world is taking its bodies down itself.
    if (m_world != nullptr && m_body != nullptr) m_world->DestroyBody(this);
}

int32_t CPhysicsObject::AddFixture(b2Fixture* fixture, b2Fixture* partner)
{
    // Taken before the test below, so a refused fixture still uses up an id: if it would have been
    // 3, the next fixture gets 4.
    const int32_t id = m_nextFixtureId++;
    // A null fixture is stored as well: its id then finds nothing, yet RemoveFixture still answers
    // true for it. A fixture of another body is not stored at all.
    if (fixture == nullptr || fixture->GetBody() == m_body) {
        m_fixtures.emplace_back(id, fixture);
        // The partner goes in after the main fixture, so FindFixture returns the main one.
        if (partner != nullptr && partner->GetBody() == m_body) m_fixtures.emplace_back(id, partner);
    }
    return id;
}

b2Fixture* CPhysicsObject::FindFixture(int32_t id) const
{
    // The first entry with the id wins. For a chain that is enough to read from, because the
    // setters write the same value to both halves.
    for (const auto& [key, fixture] : m_fixtures)
        if (key == id) return fixture;
    return nullptr;
}

bool CPhysicsObject::RemoveFixture(int32_t id)
{
    bool found = false;
    // The walk goes on after a match, because a chain's second half shares the id and must go too.
    for (auto it = m_fixtures.begin(); it != m_fixtures.end();) {
        if (it->first != id) {
            ++it;
            continue;
        }
        b2Fixture* fixture = it->second;
        // The pointer was copied out above because erase drops the entry; erase also gives the
        // next position, so the iterator is not advanced here.
        it = m_fixtures.erase(it);
        found = true;
        if (fixture != nullptr && m_body != nullptr && PhysicsKit_CheckUnlocked(m_body->GetWorld())) {
            // The contact records must let go of the fixture before the next line frees it.
            m_world->Contacts().ForgetFixture(fixture);
            m_body->DestroyFixture(fixture);
        }
    }
    return found;
}

float CPhysicsObject::GetDensity(int32_t id) const
{
    const b2Fixture* fixture = FindFixture(id);
    return fixture != nullptr ? fixture->GetDensity() : 0.0f;
}

float CPhysicsObject::GetFriction(int32_t id) const
{
    const b2Fixture* fixture = FindFixture(id);
    return fixture != nullptr ? fixture->GetFriction() : 0.0f;
}

float CPhysicsObject::GetRestitution(int32_t id) const
{
    const b2Fixture* fixture = FindFixture(id);
    return fixture != nullptr ? fixture->GetRestitution() : 0.0f;
}

void CPhysicsObject::SetDensity(int32_t id, float value)
{
    // The id is tested first, so an unknown id is ignored without raising an error. For a known
    // one, 0 passes while -1, NaN and infinity raise the failed check.
    if (FindFixture(id) == nullptr || !PhysicsKit_Check(PhysicsKit_Finite(value) && value >= 0.0f, L"density >= 0.0f"))
        return;
    if (!PhysicsKit_CheckUnlocked(m_body->GetWorld())) return;
    for (const auto& [key, fixture] : m_fixtures)
        if (key == id && fixture != nullptr) fixture->SetDensity(value);
    // The kit does not update the mass when a density changes. One reset after both halves of a
    // chain is enough; it recomputes mass, centre and inertia from the fixtures and so replaces
    // values given through SetMassData.
    m_body->ResetMassData();
}

void CPhysicsObject::SetFriction(int32_t id, float value)
{
    // Contacts that already exist keep the friction they were made with; the new value counts for
    // later ones.
    for (const auto& [key, fixture] : m_fixtures)
        if (key == id && fixture != nullptr) fixture->SetFriction(value);
}

void CPhysicsObject::SetRestitution(int32_t id, float value)
{
    for (const auto& [key, fixture] : m_fixtures)
        if (key == id && fixture != nullptr) fixture->SetRestitution(value);
}

void CPhysicsObject::ApplyForce(float px, float py, float fx, float fy)
{
    // The force adds up in the kit until forces are cleared, and a point away from the centre of
    // mass adds torque as well.
    if (m_body->GetType() == b2_dynamicBody) m_body->ApplyForce(b2Vec2(fx, fy), b2Vec2(px, py), true);
}

void CPhysicsObject::ApplyImpulse(float px, float py, float ix, float iy)
{
    // Unlike a force, an impulse changes the velocity at once, without waiting for a step.
    if (m_body->GetType() == b2_dynamicBody) m_body->ApplyLinearImpulse(b2Vec2(ix, iy), b2Vec2(px, py), true);
}

void CPhysicsObject::ApplyLocalForce(float px, float py, float fx, float fy)
{
    // The point is rotated and moved, the force only rotated. With the body at (10, 0) turned 90
    // degrees, local point (1, 0) becomes (10, 1) and local force (1, 0) becomes (0, 1).
    ApplyForce(m_body->GetWorldPoint(b2Vec2(px, py)).x, m_body->GetWorldPoint(b2Vec2(px, py)).y,
               m_body->GetWorldVector(b2Vec2(fx, fy)).x, m_body->GetWorldVector(b2Vec2(fx, fy)).y);
}

void CPhysicsObject::ApplyLocalImpulse(float px, float py, float ix, float iy)
{
    const b2Vec2 point = m_body->GetWorldPoint(b2Vec2(px, py));
    const b2Vec2 impulse = m_body->GetWorldVector(b2Vec2(ix, iy));
    ApplyImpulse(point.x, point.y, impulse.x, impulse.y);
}

void CPhysicsObject::ApplyTorque(float torque)
{
    if (m_body->GetType() == b2_dynamicBody) m_body->ApplyTorque(torque, true);
}

void CPhysicsObject::ApplyAngularImpulse(float impulse)
{
    if (m_body->GetType() == b2_dynamicBody) m_body->ApplyAngularImpulse(impulse, true);
}

void CPhysicsObject::SetLinearVelocity(float vx, float vy)
{
    const bool moving = vx != 0.0f || vy != 0.0f;
    // A zero velocity leaves a static body static. Once made kinematic, it is not turned back here
    // when the velocity returns to zero.
    if (moving && m_body->GetType() == b2_staticBody) {
        if (!PhysicsKit_CheckUnlocked(m_body->GetWorld())) return;
        m_body->SetType(b2_kinematicBody);
    }
    if (m_body->GetType() != b2_staticBody) m_body->SetLinearVelocity(b2Vec2(vx, vy));
    // The kit wakes a body by itself only for a non-zero velocity; this covers setting it to zero.
    m_body->SetAwake(true);
}

void CPhysicsObject::SetAngularVelocity(float degreesPerSecond)
{
    // The kit wants radians: 180 degrees per second is passed as pi. Unlike SetLinearVelocity,
    // this does not turn a static body kinematic.
    if (m_body->GetType() != b2_staticBody) m_body->SetAngularVelocity(degreesPerSecond * PHYSICS_PI / 180.0f);
    m_body->SetAwake(true);
}

void CPhysicsObject::SetPosition(float x, float y)
{
    if (!PhysicsKit_CheckUnlocked(m_body->GetWorld()) ||
        !PhysicsKit_Check(PhysicsKit_Finite(x) && PhysicsKit_Finite(y), L"position.IsValid()"))
        return;
    // The kit sets position and angle together, so the current angle is passed back unchanged.
    // Moving a body this way does not wake it, hence the next line.
    m_body->SetTransform(b2Vec2(x, y), m_body->GetAngle());
    m_body->SetAwake(true);
}

void CPhysicsObject::SetRotation(float degrees)
{
    // Converted before the check, so that the value tested is the one the kit receives.
    const float angle = degrees * PHYSICS_PI / 180.0f;
    if (!PhysicsKit_CheckUnlocked(m_body->GetWorld()) ||
        !PhysicsKit_Check(PhysicsKit_Finite(angle), L"b2IsValid(angle)"))
        return;
    m_body->SetTransform(m_body->GetPosition(), angle);
    m_body->SetAwake(true);
}

void CPhysicsObject::SetMassData(float mass, float centreX, float centreY, float inertia)
{
    if (!PhysicsKit_CheckUnlocked(m_body->GetWorld())) return;
    // The kit needs a positive inertia about the centre of mass.
    const float centred = inertia - mass * (centreX * centreX + centreY * centreY);
    // The inertia given is about the body's origin. With mass 2 and centre (1, 0), an inertia of 3
    // leaves 1 about the centre and passes, while 2 leaves 0 and fails. Zero inertia or fixed
    // rotation skips the check, as the kit then does not derive this value.
    if (inertia > 0.0f && !m_body->IsFixedRotation() && !PhysicsKit_Check(centred > 0.0f, L"m_I > 0.0f")) return;
    b2MassData data;
    data.mass = mass;
    data.center.Set(centreX, centreY);
    data.I = inertia;
    m_body->SetMassData(&data);
}

// --- the variables' entries ----------------------------------------------------

PhysicsBodyState PhysicsObject_GetState(const CPhysicsObject* object)
{
    // Without an object or body, the caller gets this all-zero state.
    PhysicsBodyState state{};
    const b2Body* body = object != nullptr ? object->m_body : nullptr;
    if (body == nullptr) return state;
    state.x = body->GetPosition().x;
    state.y = body->GetPosition().y;
    state.previousX = object->m_previousX;
    state.previousY = object->m_previousY;
    // Radians, although PhysicsObject_SetAngleDegrees takes degrees; the angular velocity below is
    // in radians per second too.
    state.angle = body->GetAngle();
    state.linearVelocityX = body->GetLinearVelocity().x;
    state.linearVelocityY = body->GetLinearVelocity().y;
    state.angularVelocity = body->GetAngularVelocity();
    state.linearDamping = body->GetLinearDamping();
    state.angularDamping = body->GetAngularDamping();
    state.mass = body->GetMass();
    // The kit reports inertia about the body's origin, so the centre's share is taken off: 3 with
    // mass 2 and centre (1, 0) gives 1.
    state.centreInertia = body->GetInertia() - body->GetMass() * body->GetLocalCenter().LengthSquared();
    state.localCentreX = body->GetLocalCenter().x;
    state.localCentreY = body->GetLocalCenter().y;
    state.worldCentreX = body->GetWorldCenter().x;
    state.worldCentreY = body->GetWorldCenter().y;
    state.type = static_cast<int32_t>(body->GetType());
    state.awake = body->IsAwake();
    state.bullet = body->IsBullet();
    state.fixedRotation = body->IsFixedRotation();
    state.active = body->IsEnabled();
    return state;
}

void PhysicsObject_SetPosition(CPhysicsObject* object, float x, float y)
{
    if (object != nullptr && object->m_body != nullptr) object->SetPosition(x, y);
}

void PhysicsObject_SetLinearVelocity(CPhysicsObject* object, float vx, float vy)
{
    if (object != nullptr && object->m_body != nullptr) object->SetLinearVelocity(vx, vy);
}

void PhysicsObject_SetAngleDegrees(CPhysicsObject* object, float degrees)
{
    if (object != nullptr && object->m_body != nullptr) object->SetRotation(degrees);
}

void PhysicsObject_SetAngularVelocityDegrees(CPhysicsObject* object, float degreesPerSecond)
{
    if (object != nullptr && object->m_body != nullptr) object->SetAngularVelocity(degreesPerSecond);
}

void PhysicsObject_SetLinearDamping(CPhysicsObject* object, float damping)
{
    if (object != nullptr && object->m_body != nullptr) object->m_body->SetLinearDamping(damping);
}

void PhysicsObject_SetAngularDamping(CPhysicsObject* object, float damping)
{
    if (object != nullptr && object->m_body != nullptr) object->m_body->SetAngularDamping(damping);
}

void PhysicsObject_SetBullet(CPhysicsObject* object, bool bullet)
{
    if (object != nullptr && object->m_body != nullptr) object->m_body->SetBullet(bullet);
}

void PhysicsObject_SetFixedRotation(CPhysicsObject* object, bool fixed)
{
    // When the flag changes, the kit stops the spin and recomputes the mass from the fixtures,
    // which drops values set through SetMassData.
    if (object != nullptr && object->m_body != nullptr) object->m_body->SetFixedRotation(fixed);
}

void PhysicsObject_SetActive(CPhysicsObject* object, bool active)
{
    // Enabling or disabling adds or removes the body's collision proxies, which the kit forbids
    // during a step.
    if (object == nullptr || object->m_body == nullptr || !PhysicsKit_CheckUnlocked(object->m_body->GetWorld())) return;
    object->m_body->SetEnabled(active);
}

int32_t PhysicsWorld_GetContactCount(CPhysicsWorld* world, const CInstance* instance)
{
    return world != nullptr ? world->GetCollisionPointCount(instance) : 0;
}

bool PhysicsWorld_GetCollisionPoint(CPhysicsWorld* world, const CInstance* instance, int32_t index, float* x, float* y)
{
    // With no world the answer is false and x and y are left unwritten.
    return world != nullptr && world->GetCollisionPoint(instance, index, x, y);
}

bool PhysicsWorld_GetCollisionNormal(CPhysicsWorld* world, const CInstance* instance, int32_t index, float* nx,
                                     float* ny)
{
    return world != nullptr && world->GetCollisionNormal(instance, index, nx, ny);
}
