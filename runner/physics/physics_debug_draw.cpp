// The world's debug drawer: the kit's debug shapes drawn in pixels through
// the draw layer's hooks, each in the kit's colour, the draw colour put back.
#include <cstdint>

#include "runner/physics/physics_joints.h"
#include "runner/physics/physics_kit.h"
#include "runner/physics/physics_object.h"
#include "runner/physics/physics_world.h"

// Draws the physics kit's debug output through g_PhysicsDrawHooks, whose hooks are each tested for
// null before use, so a hook that is not set simply draws nothing. Drawing goes two ways.
// CPhysicsWorld::DrawDebug sets flags on the drawer and lets the kit call back into the
// PhysicsKitDrawer methods, which turn metres into pixels and set a colour for each shape.
// CPhysicsObject::DebugDraw walks one body's fixtures and joints itself, scales by the caller's
// factor and leaves the draw colour alone.
PhysicsDrawHooks g_PhysicsDrawHooks;

namespace {

// A kit component of 1.0 wraps to 0, as the byte of its integer part x 256.
uint32_t Byte(float component) { return static_cast<uint32_t>(static_cast<int32_t>(component * 256.0f)) & 0xFFu; }

// Red sits in the low byte and blue in the third: (0.5, 0.25, 0) gives 128 | 64 << 8, which is
// 0x004080.
uint32_t ColourOf(const b2Color& colour) { return Byte(colour.r) | (Byte(colour.g) << 8) | (Byte(colour.b) << 16); }

// Sets the draw colour for one shape and restores the saved one after it.
class ColourScope {
public:
    explicit ColourScope(uint32_t colour)
    {
        // The old colour must be read before the new one is set, or the destructor would put the
        // shape's own colour back.
        if (g_PhysicsDrawHooks.getColour != nullptr) m_saved = g_PhysicsDrawHooks.getColour();
        if (g_PhysicsDrawHooks.setColour != nullptr) g_PhysicsDrawHooks.setColour(colour);
    }
    ~ColourScope()
    {
        if (g_PhysicsDrawHooks.setColour != nullptr) g_PhysicsDrawHooks.setColour(m_saved);
    }
    // A copy would restore the saved colour a second time when it was destroyed, so copying is
    // ruled out.
    ColourScope(const ColourScope&) = delete;
    ColourScope& operator=(const ColourScope&) = delete;

private:
    uint32_t m_saved = 0;
};

void Line(float x1, float y1, float x2, float y2)
{
    if (g_PhysicsDrawHooks.line != nullptr) g_PhysicsDrawHooks.line(x1, y1, x2, y2);
}

void Ellipse(float cx, float cy, float r, bool outline)
{
    // The hook takes a bounding box, not a centre and radius: centre (50, 40) with radius 10
    // becomes (40, 30) to (60, 50).
    if (g_PhysicsDrawHooks.ellipse != nullptr) g_PhysicsDrawHooks.ellipse(cx - r, cy - r, cx + r, cy + r, outline);
}

}  // namespace

void PhysicsKitDrawer::DrawPolygon(const b2Vec2* vertices, int32 count, const b2Color& colour)
{
    // The inverse of metres per pixel: at 0.1 a vertex at 3.2 metres lands on pixel 32.
    const float k = 1.0f / m_world->m_metresPerPixel;
    ColourScope scope(ColourOf(colour));
    for (int32 i = 0; i < count; ++i) {
        const b2Vec2& a = vertices[i];
        // The remainder closes the outline: with four vertices the last line runs from 3 back to
        // 0.
        const b2Vec2& b = vertices[(i + 1) % count];
        Line(a.x * k, a.y * k, b.x * k, b.y * k);
    }
}

void PhysicsKitDrawer::DrawSolidPolygon(const b2Vec2* vertices, int32 count, const b2Color& colour)
{
    const float k = 1.0f / m_world->m_metresPerPixel;
    ColourScope scope(ColourOf(colour));
    if (g_PhysicsDrawHooks.triangle == nullptr) return;
    // A fan around vertex 0, which fills the shape properly only if it is convex. Five vertices
    // give (0,1,2), (0,2,3) and (0,3,4); fewer than three give nothing.
    for (int32 i = 1; i + 1 < count; ++i)
        g_PhysicsDrawHooks.triangle(vertices[0].x * k, vertices[0].y * k, vertices[i].x * k, vertices[i].y * k,
                                    vertices[i + 1].x * k, vertices[i + 1].y * k);
}

void PhysicsKitDrawer::DrawCircle(const b2Vec2& centre, float radius, const b2Color& colour)
{
    const float k = 1.0f / m_world->m_metresPerPixel;
    ColourScope scope(ColourOf(colour));
    Ellipse(centre.x * k, centre.y * k, radius * k, true);
}

// Differs from DrawCircle only in passing false for the outline; the axis is ignored, so the
// circle's rotation is not shown.
void PhysicsKitDrawer::DrawSolidCircle(const b2Vec2& centre, float radius, const b2Vec2& /*axis*/,
                                       const b2Color& colour)
{
    const float k = 1.0f / m_world->m_metresPerPixel;
    ColourScope scope(ColourOf(colour));
    Ellipse(centre.x * k, centre.y * k, radius * k, false);
}

void PhysicsKitDrawer::DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& colour)
{
    const float k = 1.0f / m_world->m_metresPerPixel;
    ColourScope scope(ColourOf(colour));
    Line(p1.x * k, p1.y * k, p2.x * k, p2.y * k);
}

void PhysicsKitDrawer::DrawTransform(const b2Transform& transform)
{
    const float k = 1.0f / m_world->m_metresPerPixel;
    // In metres, so the axes grow with the world's scale: at 0.1 metres per pixel each is 4 pixels
    // long.
    constexpr float kAxis = 0.4f;
    const b2Vec2 p = transform.p;
    const b2Vec2 x = p + kAxis * transform.q.GetXAxis();
    const b2Vec2 y = p + kAxis * transform.q.GetYAxis();
    {
        // The inner block ends the red scope before the blue one starts, so the blue scope saves
        // the caller's colour and not red.
        ColourScope red(0xFFu);
        Line(p.x * k, p.y * k, x.x * k, x.y * k);
    }
    // Blue, since red is the low byte in this colour layout.
    ColourScope blue(0xFF0000u);
    Line(p.x * k, p.y * k, y.x * k, y.y * k);
}

void PhysicsKitDrawer::DrawPoint(const b2Vec2& p, float size, const b2Color& colour)
{
    // Points (contact points) are drawn as small outlined circles, size in pixels.
    const float k = 1.0f / m_world->m_metresPerPixel;
    ColourScope scope(ColourOf(colour));
    // The size is a diameter already in pixels, so only the position is scaled: size 5 gives a
    // radius of 2.5.
    Ellipse(p.x * k, p.y * k, size * 0.5f, true);
}

void CPhysicsWorld::DrawDebug(uint32_t flags)
{
    // The caller's bits are translated one by one to the kit's. Bits with no counterpart here,
    // such as 0x10, are dropped, and if nothing is left the kit is not called.
    uint32_t kit = 0;
    if ((flags & 0x1) != 0) kit |= b2Draw::e_shapeBit;
    if ((flags & 0x2) != 0) kit |= b2Draw::e_jointBit;
    if ((flags & 0x4) != 0) kit |= b2Draw::e_centerOfMassBit;
    if ((flags & 0x8) != 0) kit |= b2Draw::e_aabbBit;
    if ((flags & 0x40) != 0) kit |= b2Draw::e_pairBit;
    if (kit == 0) return;
    m_drawer->SetFlags(kit);
    m_world->DebugDraw();
    m_drawer->SetFlags(0);
}

// The factor multiplies kit coordinates in metres, so it has to be pixels per metre for output in
// pixels.
void CPhysicsObject::DebugDraw(float factor) const
{
    DrawShapes(factor);
    DrawJoints(factor);
}

void CPhysicsObject::DrawShapes(float factor) const
{
    if (m_body == nullptr) return;
    const b2Transform& transform = m_body->GetTransform();
    for (const b2Fixture* fixture = m_body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext()) {
        const b2Shape* shape = fixture->GetShape();
        if (shape->GetType() == b2Shape::e_circle) {
            const auto* circle = static_cast<const b2CircleShape*>(shape);
            // Fixture shapes are stored in the body's own space; b2Mul turns and moves them into
            // the world.
            const b2Vec2 centre = b2Mul(transform, circle->m_p);
            Ellipse(centre.x * factor, centre.y * factor, circle->m_radius * factor, true);
        } else if (shape->GetType() == b2Shape::e_polygon) {
            const auto* polygon = static_cast<const b2PolygonShape*>(shape);
            for (int32 i = 0; i < polygon->m_count; ++i) {
                const b2Vec2 a = b2Mul(transform, polygon->m_vertices[i]);
                const b2Vec2 b = b2Mul(transform, polygon->m_vertices[(i + 1) % polygon->m_count]);
                Line(a.x * factor, a.y * factor, b.x * factor, b.y * factor);
            }
        }
    }
}

void CPhysicsObject::DrawJoints(float factor) const
{
    if (m_body == nullptr) return;
    for (const b2JointEdge* edge = m_body->GetJointList(); edge != nullptr; edge = edge->next) {
        // The record is needed for its kind: a rope is a distance joint to the kit, and only the
        // record tells them apart. Joints without a record are skipped.
        const PhysicsJoint* record = PhysicsJoint_FindByKitJoint(edge->joint);
        if (record == nullptr) continue;
        b2Joint* joint = edge->joint;
        const b2Vec2 a = joint->GetAnchorA();
        const b2Vec2 b = joint->GetAnchorB();
        switch (record->kind) {
        case PHYSICS_JOINT_REVOLUTE:
            // A cross reaching 2 units each way, added after scaling so that it keeps its size at
            // any factor.
            Line(a.x * factor - 2.0f, a.y * factor, a.x * factor + 2.0f, a.y * factor);
            Line(a.x * factor, a.y * factor - 2.0f, a.x * factor, a.y * factor + 2.0f);
            break;
        case PHYSICS_JOINT_PRISMATIC:
            Line(a.x * factor, a.y * factor, m_body->GetPosition().x * factor, m_body->GetPosition().y * factor);
            break;
        case PHYSICS_JOINT_DISTANCE: Line(a.x * factor, a.y * factor, b.x * factor, b.y * factor); break;
        case PHYSICS_JOINT_PULLEY: {
            const auto* pulley = static_cast<const b2PulleyJoint*>(joint);
            const b2Vec2 groundA = pulley->GetGroundAnchorA();
            const b2Vec2 groundB = pulley->GetGroundAnchorB();
            // Each body draws its own side of the pulley. The line between the ground points is
            // drawn from either body, so twice if both are drawn.
            if (joint->GetBodyA() == m_body)
                Line(a.x * factor, a.y * factor, groundA.x * factor, groundA.y * factor);
            else
                Line(b.x * factor, b.y * factor, groundB.x * factor, groundB.y * factor);
            Line(groundB.x * factor, groundB.y * factor, groundA.x * factor, groundA.y * factor);
            break;
        }
        default: break;
        }
    }
}
