// The kit adapter: our contact filter, listener and debug drawer, and the
// checks made before the kit is called.
#include "runner/physics/physics_kit.h"

#include <cfloat>
#include <cmath>

#include "runner/physics/physics_contacts.h"
#include "runner/physics/physics_object.h"

void PhysicsKit_SetFilter(b2Fixture* fixture, uint32_t category, uint32_t mask)
{
    fixture->GetUserData().pointer = PhysicsKit_PackFilter(category, mask);
}

bool PhysicsKitFilter::ShouldCollide(b2Fixture* a, b2Fixture* b)
{
    const int16_t groupA = a->GetFilterData().groupIndex;
    if (groupA != 0 && groupA == b->GetFilterData().groupIndex) return groupA > 0;
    return (PhysicsKit_Category(a) & PhysicsKit_Mask(b)) != 0 && (PhysicsKit_Category(b) & PhysicsKit_Mask(a)) != 0;
}

namespace {

// Whether neither body's instance has a Collision event that can run code
// this frame: such a pair is only counted.
bool Quiet(const b2Fixture* a, const b2Fixture* b)
{
    const CPhysicsObject* objectA = PhysicsKit_Object(a->GetBody());
    if (objectA == nullptr || !objectA->m_quiet) return false;
    const CPhysicsObject* objectB = PhysicsKit_Object(b->GetBody());
    return objectB != nullptr && objectB->m_quiet;
}

}  // namespace

void PhysicsKitListener::BeginContact(b2Contact* contact)
{
    // Sensors are never solved, so they are recorded as they begin; the kit
    // gives a sensor's contact no points.
    b2Fixture* a = contact->GetFixtureA();
    b2Fixture* b = contact->GetFixtureB();
    if (!a->IsSensor() && !b->IsSensor()) return;
    if (Quiet(a, b))
        m_world->m_contacts.Tally(a, b);
    else
        m_world->m_contacts.Push(a, b, PhysicsContactManifold{});
}

void PhysicsKitListener::PostSolve(b2Contact* contact, const b2ContactImpulse* /*impulse*/)
{
    if (Quiet(contact->GetFixtureA(), contact->GetFixtureB()))
        m_world->m_contacts.Tally(contact->GetFixtureA(), contact->GetFixtureB());
    else
        m_world->m_contacts.Push(contact);
}

bool PhysicsKit_Check(bool ok, const wchar_t* expression)
{
    if (!ok) Physics_AssertHandler(false, expression);
    return ok;
}

bool PhysicsKit_Finite(float value) { return std::isfinite(value); }

namespace {

float Cross(PhysicsVec o, PhysicsVec a, PhysicsVec b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

float DistanceSquared(PhysicsVec a, PhysicsVec b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

}  // namespace

bool PhysicsKit_CheckPolygon(const PhysicsVec* points, int32_t count)
{
    if (!PhysicsKit_Check(count >= 3 && count <= b2_maxPolygonVertices,
                          L"3 <= count && count <= b2_maxPolygonVertices"))
        return false;
    for (int32_t i = 0; i < count; ++i)
        if (!PhysicsKit_Check(PhysicsKit_Finite(points[i].x) && PhysicsKit_Finite(points[i].y), L"v.IsValid()"))
            return false;
    // The kit welds points closer than half its slop; fewer than 3 left is a failed check.
    const float weld = 0.5f * b2_linearSlop;
    int32_t distinct = 0;
    for (int32_t i = 0; i < count; ++i) {
        bool unique = true;
        for (int32_t j = 0; j < i && unique; ++j) unique = DistanceSquared(points[i], points[j]) > weld * weld;
        if (unique) ++distinct;
    }
    if (!PhysicsKit_Check(distinct >= 3, L"n >= 3")) return false;
    // Twice the area of the fan from point 0: with no area there is no hull.
    float area = 0.0f;
    for (int32_t i = 1; i + 1 < count; ++i) area += Cross(points[0], points[i], points[i + 1]);
    return PhysicsKit_Check(std::fabs(area) * 0.5f > 2.0f * FLT_EPSILON, L"area > b2_epsilon");
}

bool PhysicsKit_CheckChain(const PhysicsVec* points, int32_t count, bool loop)
{
    if (loop ? !PhysicsKit_Check(count >= 3, L"count >= 3") : !PhysicsKit_Check(count >= 2, L"count >= 2"))
        return false;
    const float slop = b2_linearSlop * b2_linearSlop;
    for (int32_t i = 0; i < count; ++i) {
        if (!PhysicsKit_Check(PhysicsKit_Finite(points[i].x) && PhysicsKit_Finite(points[i].y), L"v.IsValid()"))
            return false;
        if (i > 0 && !PhysicsKit_Check(DistanceSquared(points[i - 1], points[i]) > slop,
                                       L"b2DistanceSquared(v1, v2) > b2_linearSlop * b2_linearSlop"))
            return false;
    }
    return !loop || PhysicsKit_Check(DistanceSquared(points[count - 1], points[0]) > slop,
                                     L"b2DistanceSquared(v1, v2) > b2_linearSlop * b2_linearSlop");
}

bool PhysicsKit_CheckUnlocked(const b2World* world)
{
    return PhysicsKit_Check(!world->IsLocked(), L"IsLocked() == false");
}
