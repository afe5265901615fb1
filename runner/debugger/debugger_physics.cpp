// The physics fields of the debugger's instance record, read from the
// instance's body in room units as the physics variables give them.
#include <cstdint>
#include <numbers>

#include "runner/core/timing.h"
#include "runner/debugger/debugger_bytes.h"
#include "runner/debugger/debugger_records.h"
#include "runner/instance/instance.h"
#include "runner/instance/instance_world.h"
#include "runner/physics/physics_body.h"
#include "runner/physics/physics_world.h"

namespace {

constexpr float kDegreesPerRadian = static_cast<float>(180.0 / std::numbers::pi);

}  // namespace

void Debug_WritePhysics(DebugWriter& out, const CInstance* instance)
{
    Debug_WritePhysicsBody(out, instance != nullptr ? instance->m_pPhysicsObject : nullptr,
                           g_RunWorld != nullptr ? g_RunWorld->m_pPhysicsWorld : nullptr);
}

void Debug_WritePhysicsBody(DebugWriter& out, const CPhysicsObject* body, const CPhysicsWorld* world)
{
    // The scale is a divisor below, so it must be above zero. Written as a negated comparison, the
    // test also turns away a NaN, which a plain check for zero or less would let through.
    if (body == nullptr || world == nullptr || !(world->m_metresPerPixel > 0.0f)) {
        // Zeros in the body's shape.
        for (int32_t i = 0; i < 2; ++i) out.U32(0);
        // These groups repeat the order and width of the fields written further down. A field
        // added or moved there needs the same change here, or everything after the physics block
        // shifts for instances without a body.
        for (int32_t i = 0; i < 8; ++i) out.F32(0.0f);
        out.U32(0);
        for (int32_t i = 0; i < 2; ++i) out.F32(0.0f);
        for (int32_t i = 0; i < 2; ++i) out.U32(0);
        for (int32_t i = 0; i < 2; ++i) out.F32(0.0f);
        out.U32(0);
        return;
    }
    const PhysicsBodyState state = PhysicsObject_GetState(body);
    const float scale = world->m_metresPerPixel;
    const double speed = GameClock_GetFPS(&g_GameClock);
    // A game speed of 0 gives 0 rather than a division by zero.
    const float perStep = speed > 0.0 ? static_cast<float>(1.0 / speed) : 0.0f;
    out.U32(state.bullet ? 1 : 0);
    out.U32(state.fixedRotation ? 1 : 0);
    out.F32(state.angularVelocity * kDegreesPerRadian);
    out.F32(state.linearVelocityX / scale);
    out.F32(state.linearVelocityY / scale);
    // Dividing by metres per pixel turns metres into room units: 3 metres a second at 0.1 is 30
    // pixels a second, and at 60 steps a second that is 0.5 pixels a step.
    out.F32(state.linearVelocityX / scale * perStep);
    out.F32(state.linearVelocityY / scale * perStep);
    out.F32(state.x / scale);
    out.F32(state.y / scale);
    out.F32(state.angle * kDegreesPerRadian);
    out.U32(state.active ? 1 : 0);
    out.F32(state.worldCentreX / scale);
    out.F32(state.worldCentreY / scale);
    // Two separate marks, so a body that is neither dynamic nor kinematic shows as 0 in both.
    out.U32(state.type == PHYSICS_BODY_DYNAMIC ? 1 : 0);
    out.U32(state.type == PHYSICS_BODY_KINEMATIC ? 1 : 0);
    // About the body's origin: the inertia about the centre shifted by the centre's offset.
    const float cx = state.localCentreX;
    const float cy = state.localCentreY;
    // With mass 2, a centre at (3, 4) and 5 about the centre, this is 2 * (9 + 16) + 5 = 55.
    out.F32(state.mass * (cx * cx + cy * cy) + state.centreInertia);
    out.F32(state.mass);
    out.U32(state.awake ? 1 : 0);
}
