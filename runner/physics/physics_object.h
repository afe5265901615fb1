// An instance's physics object: its kit body and the kit fixtures bound to
// it under per-object fixture ids (from 0). Positions, vectors and
// velocities are kit units (metres, radians, seconds) unless stated.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

class CInstance;
class CPhysicsWorld;
class b2Body;
class b2Fixture;

class CPhysicsObject {
public:
    CPhysicsObject(CPhysicsWorld* world, b2Body* body, CInstance* instance);
    CPhysicsObject(const CPhysicsObject&) = delete;
    CPhysicsObject& operator=(const CPhysicsObject&) = delete;
    // Removes the body's joints and the body while its world lives.
    ~CPhysicsObject();

    // Takes the next id (which advances even when nothing is stored). A
    // chain's second kit fixture, its points the other way round, shares the
    // id: the pair is found, changed and removed as one.
    int32_t AddFixture(b2Fixture* fixture, b2Fixture* partner = nullptr);
    bool RemoveFixture(int32_t id);
    b2Fixture* FindFixture(int32_t id) const;
    float GetDensity(int32_t id) const;
    float GetFriction(int32_t id) const;
    float GetRestitution(int32_t id) const;
    void SetDensity(int32_t id, float value);
    void SetFriction(int32_t id, float value);
    void SetRestitution(int32_t id, float value);

    // Dynamic bodies only; each wakes the body.
    void ApplyForce(float px, float py, float fx, float fy);
    void ApplyImpulse(float px, float py, float ix, float iy);
    void ApplyLocalForce(float px, float py, float fx, float fy);
    void ApplyLocalImpulse(float px, float py, float ix, float iy);
    void ApplyTorque(float torque);
    void ApplyAngularImpulse(float impulse);

    // A non-zero velocity makes a static body kinematic first.
    void SetLinearVelocity(float vx, float vy);
    void SetAngularVelocity(float degreesPerSecond);
    void SetPosition(float x, float y);
    void SetRotation(float degrees);
    void SetMassData(float mass, float centreX, float centreY, float inertia);

    // Draws the body's circles and polygons, then its joints, in the current
    // draw colour; factor turns metres into pixels.
    void DebugDraw(float factor) const;
    void DrawShapes(float factor) const;
    void DrawJoints(float factor) const;

    // Drops the body without touching the kit (its world is being destroyed).
    void ForgetBody() { m_body = nullptr; }

    CPhysicsWorld* m_world;
    b2Body* m_body;
    CInstance* m_instance;
    float m_offsetX = 0.0f, m_offsetY = 0.0f;      // pixels, kept on the body
    float m_previousX = 0.0f, m_previousY = 0.0f;  // metres, before the last step
    int32_t m_category = -1;
    // Its instance's Collision events can run no code this frame (settled
    // before the frame's steps); its contacts with another such body are
    // only counted.
    bool m_quiet = false;
    int32_t m_nextFixtureId = 0;
    std::vector<std::pair<int32_t, b2Fixture*>> m_fixtures;
};
