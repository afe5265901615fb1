// The collision event phase: once per update, the candidates (instances that
// changed since the last phase, or were in a collision) are searched for in
// the collision index, each pair of instances whose objects have collision
// events with each other is recorded once, and then every recorded pair that
// really collides gets its Collision events, self and other each way. When
// either instance is solid both are first moved back to where they were
// before this step's motion, and after the events each takes its step again
// only when that no longer collides.
#pragma once

#include <cstdint>

class CInstance;

struct CollisionPair {
    CInstance* self;
    CInstance* other;
};

// The pairs recorded by the running phase, in recording order; emptied at
// the start of each phase.
struct CollisionPairArray {
    CollisionPair* items = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;

    void Append(CInstance* self, CInstance* other);
};
extern CollisionPairArray g_CollisionPairs;

// Counts the phases; an instance handled as a candidate in a phase carries
// that phase's number (a new instance carries 0xFFFFFFFF).
extern uint32_t g_CollisionPass;

// The collision event phase.
void HandleCollision();
// The response to one recorded pair: the exact test, the solid rule and the events.
void CollisionPair_Respond(CInstance* self, CInstance* other);
