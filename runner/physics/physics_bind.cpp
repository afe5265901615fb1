// Binding fixture definitions to instances: the kit shape built from the
// definition, the body made on the first binding, the category filters.
#include <cfloat>
#include <cmath>
#include <memory>
#include <utility>

#include "runner/core/error/error.h"
#include "runner/physics/physics_joints.h"
#include "runner/physics/physics_kit.h"
#include "runner/physics/physics_object.h"
#include "runner/physics/physics_world.h"

namespace {

const char* NameOf(const CInstance* instance)
{
    // Without both hooks, or with a null name, the result is an empty string, so it can go
    // straight to a %s in the error messages.
    if (g_PhysicsInstanceHooks.objectName == nullptr || g_PhysicsInstanceHooks.objectIndex == nullptr) return "";
    const char* name = g_PhysicsInstanceHooks.objectName(g_PhysicsInstanceHooks.objectIndex(instance));
    return name != nullptr ? name : "";
}

// The kit's chain through the points in the order given: it collides on
// the right of that direction only.
std::unique_ptr<b2ChainShape> MakeChain(const b2Vec2* points, int32_t count, bool loop)
{
    auto chain = std::make_unique<b2ChainShape>();
    if (loop) {
        chain->CreateLoop(points, count);
    } else {
        // The kit's open chain wants ghost points past both ends: the ends themselves.
        chain->CreateChain(points, count, points[0], points[count - 1]);
    }
    chain->m_radius = 0.01f;
    return chain;
}

// The kit shape of the definition, moved by (dx, dy) metres; null after a
// reported error. A chain is two kit chains over the same points, one each
// way, so that its edges stop bodies from both sides: the second is given in
// back.
std::unique_ptr<b2Shape> BuildShape(const CPhysicsFixture* fixture, const CInstance* instance, float dx, float dy,
                                    std::unique_ptr<b2Shape>* back)
{
    const b2Vec2 d(dx, dy);
    switch (fixture->Shape()) {
    case PHYSICS_SHAPE_CIRCLE: {
        // A radius of 0 passes; a negative, infinite or NaN one is refused.
        if (!PhysicsKit_Check(PhysicsKit_Finite(fixture->radius) && fixture->radius >= 0.0f, L"radius >= 0"))
            return nullptr;
        auto circle = std::make_unique<b2CircleShape>();
        circle->m_radius = fixture->radius;
        circle->m_p = d;
        return circle;
    }
    case PHYSICS_SHAPE_BOX: {
        const float w = fixture->halfWidth;
        const float h = fixture->halfHeight;
        // The sizes are half extents, so the area is 4 * w * h: 0.5 and 0.25 give 0.5. The sign
        // tests are needed as well, since two negative sizes would give a positive area.
        if (!PhysicsKit_Check(PhysicsKit_Finite(w) && PhysicsKit_Finite(h) && w > 0.0f && h > 0.0f &&
                                  4.0f * w * h > 2.0f * FLT_EPSILON,
                              L"area > b2_epsilon"))
            return nullptr;
        auto box = std::make_unique<b2PolygonShape>();
        box->SetAsBox(w, h, d, 0.0f);
        return box;
    }
    case PHYSICS_SHAPE_EDGE: {
        const PhysicsVec* p = fixture->Points();
        if (!PhysicsKit_Check(PhysicsKit_Finite(p[0].x) && PhysicsKit_Finite(p[0].y) && PhysicsKit_Finite(p[1].x) &&
                                  PhysicsKit_Finite(p[1].y),
                              L"v.IsValid()"))
            return nullptr;
        auto edge = std::make_unique<b2EdgeShape>();
        edge->SetTwoSided(b2Vec2(p[0].x, p[0].y) + d, b2Vec2(p[1].x, p[1].y) + d);
        return edge;
    }
    case PHYSICS_SHAPE_POLYGON: {
        const int32_t count = fixture->PointCount();
        if (count < 3) {
            Error_Show("Too few vertices in polygon shape fixture for %s", NameOf(instance));
            return nullptr;
        }
        // The array below has b2_maxPolygonVertices places, so count must be within that once this
        // check has passed.
        if (!PhysicsKit_CheckPolygon(fixture->Points(), count)) return nullptr;
        b2Vec2 points[b2_maxPolygonVertices];
        for (int32_t i = 0; i < count; ++i) points[i] = b2Vec2(fixture->Points()[i].x, fixture->Points()[i].y) + d;
        auto polygon = std::make_unique<b2PolygonShape>();
        polygon->Set(points, count);
        polygon->m_radius = 0.01f;
        return polygon;
    }
    case PHYSICS_SHAPE_CHAIN: {
        const int32_t count = fixture->PointCount();
        if (!PhysicsKit_CheckChain(fixture->Points(), count, fixture->loop)) return nullptr;
        // The kit's chain copies its vertices, so both arrays can go when this case ends. With 4
        // points, points[1] lands in reversed[2].
        std::unique_ptr<b2Vec2[]> points(new b2Vec2[static_cast<size_t>(count)]);
        std::unique_ptr<b2Vec2[]> reversed(new b2Vec2[static_cast<size_t>(count)]);
        for (int32_t i = 0; i < count; ++i) {
            points[i] = b2Vec2(fixture->Points()[i].x, fixture->Points()[i].y) + d;
            reversed[count - 1 - i] = points[i];
        }
        *back = MakeChain(reversed.get(), count, fixture->loop);
        return MakeChain(points.get(), count, fixture->loop);
    }
    default: Error_Show("No fixture shape data present for %s\n", NameOf(instance)); return nullptr;
    }
}

b2BodyType TypeOf(const CPhysicsFixture* fixture)
{
    // Density decides first: a fixture with density above 0 makes a dynamic body even when it is
    // marked kinematic.
    if (fixture->density > 0.0f) return b2_dynamicBody;
    return fixture->kinematic ? b2_kinematicBody : b2_staticBody;
}

}  // namespace

// Returns the id given by AddFixture, or -1 when refused. The refusals all come before a category
// is assigned or a body is made, so a refused binding adds nothing to the world.
int32_t CPhysicsWorld::BindFixture(CPhysicsFixture* fixture, CInstance* instance, float xoffset, float yoffset,
                                   bool offsetOnBody)
{
    if (fixture == nullptr || instance == nullptr) return -1;
    // The kit does not allow bodies or fixtures to be made while the world is in a step.
    if (!PhysicsKit_CheckUnlocked(m_world)) return -1;
    float x = 0.0f;
    float y = 0.0f;
    float imageAngle = 0.0f;
    // Without the hook the instance counts as being at (0, 0) with angle 0.
    if (g_PhysicsInstanceHooks.placement != nullptr) g_PhysicsInstanceHooks.placement(instance, &x, &y, &imageAngle);
    // Image angles are in degrees and turn the opposite way to the body's radians: 90 becomes -PI
    // / 2.
    const float theta = -imageAngle * PHYSICS_PI / 180.0f;
    const float c = std::cos(theta);
    const float s = std::sin(theta);
    const bool hasOffset = xoffset != 0.0f || yoffset != 0.0f;
    // The offset turned by the body's angle, still in pixels. At image angle 90, c is 0 and s is
    // -1, so the offset (10, 0) becomes (0, -10).
    const float rx = xoffset * c - yoffset * s;
    const float ry = xoffset * s + yoffset * c;

    CPhysicsObject* object =
        g_PhysicsInstanceHooks.objectOf != nullptr ? g_PhysicsInstanceHooks.objectOf(instance) : nullptr;
    // The shape moves by the offset unless a new body keeps the offset itself.
    const bool moveShape = hasOffset && (object != nullptr || !offsetOnBody);
    // With 0.1 metres per pixel, a turned offset of 20 pixels moves the shape by 2 metres.
    const float dx = moveShape ? rx * m_metresPerPixel : 0.0f;
    const float dy = moveShape ? ry * m_metresPerPixel : 0.0f;
    if (!PhysicsKit_Check(PhysicsKit_Finite(x) && PhysicsKit_Finite(y) && PhysicsKit_Finite(theta) &&
                              PhysicsKit_Finite(dx) && PhysicsKit_Finite(dy),
                          L"bd->position.IsValid()"))
        return -1;
    // CreateFixture clones the shape it is given, so these two only need to live until the
    // fixtures are made. The second stays null for shapes other than a chain.
    std::unique_ptr<b2Shape> back;
    std::unique_ptr<b2Shape> shape = BuildShape(fixture, instance, dx, dy, &back);
    if (shape == nullptr) return -1;

    // Comes after the shape has been accepted, so a bad definition assigns no category. A negative
    // slot leads to a filter packed from zeros below.
    const int32_t slot = AssignCollisionCategory(
        g_PhysicsInstanceHooks.objectIndex != nullptr ? g_PhysicsInstanceHooks.objectIndex(instance) : -1);
    b2FixtureDef definition;
    definition.shape = shape.get();
    definition.friction = fixture->friction;
    definition.restitution = fixture->restitution;
    definition.density = fixture->density;
    definition.isSensor = fixture->sensor;
    definition.filter.groupIndex = fixture->collisionGroup;
    // The category bit and mask travel in the fixture's user data; of the definition's own filter
    // only groupIndex is set.
    definition.userData.pointer = slot >= 0 ? PhysicsKit_PackFilter(m_categories[slot].bit, m_categories[slot].mask)
                                            : PhysicsKit_PackFilter(0, 0);

    // The kit fixtures of one binding: the shape's, and a chain's other way.
    const auto create = [&](b2Body* body) {
        b2Fixture* made = body->CreateFixture(&definition);
        b2Fixture* partner = nullptr;
        if (back != nullptr) {
            definition.shape = back.get();
            partner = body->CreateFixture(&definition);
            // Points the shared definition back at the main shape after the partner has borrowed
            // it.
            definition.shape = shape.get();
        }
        return std::pair{made, partner};
    };

    if (object != nullptr) {
        // An existing body takes its type from the first fixture it gets while it has none; later
        // ones leave the type alone. The test must come before create, which fills the list.
        if (object->m_body->GetFixtureList() == nullptr) object->m_body->SetType(TypeOf(fixture));
        const auto [made, partner] = create(object->m_body);
        // An existing body returns here, so the definition's damping and awake flag count only
        // when the binding makes the body.
        return object->AddFixture(made, partner);
    }

    b2BodyDef body;
    body.type = TypeOf(fixture);
    const bool keepOffset = offsetOnBody && hasOffset;
    // When the body keeps the offset, it is placed back by the turned offset. For an instance at
    // (100, 50), offset (10, 0), angle 0 and 0.1 metres per pixel, the body goes to (9, 5).
    body.position.Set((x - (keepOffset ? rx : 0.0f)) * m_metresPerPixel,
                      (y - (keepOffset ? ry : 0.0f)) * m_metresPerPixel);
    body.angle = theta;
    body.linearDamping = fixture->linearDamping;
    body.angularDamping = fixture->angularDamping;
    body.allowSleep = true;
    body.awake = fixture->awake;
    body.enabled = true;
    body.gravityScale = 1.0f;
    b2Body* made = m_world->CreateBody(&body);
    auto* physics = new CPhysicsObject(this, made, instance);
    // Links the kit's body back to its physics object before the first fixture is added.
    made->GetUserData().pointer = reinterpret_cast<uintptr_t>(physics);
    const auto [first, partner] = create(made);
    const int32_t id = physics->AddFixture(first, partner);
    if (keepOffset) {
        // The offset is kept as given, in pixels and not turned, unlike the rx and ry used for the
        // position.
        physics->m_offsetX = xoffset;
        physics->m_offsetY = yoffset;
    }
    // The previous position starts equal to the current one, so a new body shows no movement
    // before its first step.
    physics->m_previousX = made->GetPosition().x;
    physics->m_previousY = made->GetPosition().y;
    physics->m_category = slot;
    if (g_PhysicsInstanceHooks.attach != nullptr) g_PhysicsInstanceHooks.attach(instance, physics);
    // Runs last, when the new body has its fixture and category and has been handed to the
    // instance.
    RefreshFilters();
    return id;
}

void CPhysicsWorld::DestroyBody(CPhysicsObject* object)
{
    if (object == nullptr || object->m_body == nullptr) return;
    if (!PhysicsKit_CheckUnlocked(m_world)) return;
    // The kit destroys any joints still on a body along with it, so attached joints are dealt with
    // while their pointers are still good.
    PhysicsJoint_DestroyAttached(object->m_body);
    // The body's fixtures are freed with it. Contact records, even popped ones, may still point at
    // them, so those pointers are cleared first.
    for (b2Fixture* fixture = object->m_body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
        m_contacts.ForgetFixture(fixture);
    m_world->DestroyBody(object->m_body);
    // The kit's body is gone by now, so the object must drop its pointer. The object itself is not
    // deleted here.
    object->ForgetBody();
}

// Asks whether a would touch b if a stood at (x, y) with the given angle, in metres and radians.
// Neither body is moved: a's shapes are tested under a temporary transform and b's under its real
// one. The answer is false when either has no body, and the search ends at the first pair that
// touches.
bool CPhysicsWorld::TestOverlap(const CInstance* a, const CInstance* b, float x, float y, float angle) const
{
    if (g_PhysicsInstanceHooks.objectOf == nullptr) return false;
    const CPhysicsObject* first = g_PhysicsInstanceHooks.objectOf(a);
    const CPhysicsObject* second = g_PhysicsInstanceHooks.objectOf(b);
    if (first == nullptr || second == nullptr || first->m_body == nullptr || second->m_body == nullptr) return false;
    const b2Transform transformA(b2Vec2(x, y), b2Rot(angle));
    const b2Transform& transformB = second->m_body->GetTransform();
    for (const b2Fixture* fa = first->m_body->GetFixtureList(); fa != nullptr; fa = fa->GetNext())
        for (const b2Fixture* fb = second->m_body->GetFixtureList(); fb != nullptr; fb = fb->GetNext())
            if (b2TestOverlap(fa->GetShape(), 0, fb->GetShape(), 0, transformA, transformB)) return true;
    return false;
}
