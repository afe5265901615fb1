// A world over stand-in instances: each test instance is a small record the
// world reaches through PhysicsInstanceHooks, so the world's own behaviour
// (steps, write-back, categories, contacts, joints) is tested without rooms.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "runner/core/error/error.h"
#include "runner/core/error/error_exception.h"
#include "runner/physics/physics_object.h"
#include "runner/physics/physics_world.h"
#include "tests/support/runner_fixture.h"

namespace physics_test {

// Lets a test drive a real CPhysicsWorld with small records standing where game instances would
// be. The fixture's constructor swaps g_PhysicsInstanceHooks for lambdas that cast each CInstance
// pointer back to a Body, and that reach the running test through s_current for its pairs, parents
// and counters. A test makes a world, fills in pairs and parents where they matter, binds boxes,
// steps the world and then reads the records. The destructor deletes the physics objects before
// their worlds and puts the saved hooks back.
struct Body {
    float x = 0.0f, y = 0.0f, angle = 0.0f;  // pixels, image angle in degrees
    uint32_t flags = 0;
    int32_t object = 0;
    CPhysicsObject* physics = nullptr;
};

// The cast holds only because I() made the pointer from a Body; a real CInstance must not come
// through here.
inline Body* B(CInstance* instance) { return reinterpret_cast<Body*>(instance); }
inline CInstance* I(Body* body) { return reinterpret_cast<CInstance*>(body); }

class PhysicsTest : public test_support::RunnerTest {
protected:
    // The hooks are copied in the initialiser list, before the body overwrites them. g_ErrorsThrow
    // turns runtime errors into exceptions, which ErrorOf relies on.
    PhysicsTest() : m_savedHooks(g_PhysicsInstanceHooks)
    {
        s_current = this;
        g_ErrorsThrow = true;
        g_PhysicsInstanceHooks = PhysicsInstanceHooks{
            [](const CInstance* i) { return B(const_cast<CInstance*>(i))->flags; },
            [](const CInstance* i) { return B(const_cast<CInstance*>(i))->object; },
            [](const CInstance* i, float* x, float* y, float* angle) {
                const Body* body = B(const_cast<CInstance*>(i));
                *x = body->x;
                *y = body->y;
                *angle = body->angle;
            },
            [](CInstance* i, float x, float y, float angle) {
                B(i)->x = x;
                B(i)->y = y;
                B(i)->angle = angle;
            },
            [](const CInstance* i) { return B(const_cast<CInstance*>(i))->physics; },
            [](CInstance* i, CPhysicsObject* object) { B(i)->physics = object; },
            [](CInstance* self, CInstance* other) {
                // The event is recorded before the callback runs, so onCollision already finds its
                // own collision in the list.
                s_current->events.emplace_back(B(self), B(other));
                if (s_current->onCollision) s_current->onCollision(B(self), B(other));
            },
            [](CPhysicsWorld* /*world*/) { ++s_current->pathMoves; },
            [](int32_t object) {
                // The text lives in the fixture so that the returned pointer stays valid after the
                // lambda ends; the next call overwrites it.
                s_current->name = "obj_" + std::to_string(object);
                return s_current->name.c_str();
            },
            [](int32_t object) {
                for (const auto& [child, parent] : s_current->parents)
                    if (child == object) return parent;
                return -1;
            },
            [](void (*visit)(uint64_t, void*), void* context) {
                for (const auto& [a, b] : s_current->pairs) {
                    const int32_t high = a > b ? a : b;
                    const int32_t low = a > b ? b : a;
                    // The larger index fills the upper half, so {1, 2} and {2, 1} both give
                    // 0x0000000200000001.
                    visit((static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32) | static_cast<uint32_t>(low),
                          context);
                }
            },
            []() { return s_current->current; },
        };
    }
    ~PhysicsTest() override
    {
        // Body holds a raw pointer, so nothing else here frees these objects, and it is done while
        // their worlds still exist. The hooks stay in place until both are gone.
        for (auto& body : bodies)
            if (body->physics != nullptr) delete body->physics;
        worlds.clear();
        g_PhysicsInstanceHooks = m_savedHooks;
        g_ErrorsThrow = false;
        s_current = nullptr;
    }

    CPhysicsWorld* MakeWorld(float scale, int32_t updateSpeed, float gx = 0.0f, float gy = 10.0f)
    {
        // Earlier worlds live on until the destructor, but the hook for the current world returns
        // the newest one.
        worlds.push_back(std::make_unique<CPhysicsWorld>(scale, updateSpeed));
        worlds.back()->SetGravity(gx, gy);
        current = worlds.back().get();
        return current;
    }

    Body* Add(float x, float y, int32_t object = 0, float angle = 0.0f)
    {
        // Each record has its own allocation, so the pointers tests keep stay valid when the
        // vector grows.
        bodies.push_back(std::make_unique<Body>());
        Body* body = bodies.back().get();
        body->x = x;
        body->y = y;
        body->object = object;
        body->angle = angle;
        return body;
    }

    // A box of half extents (w, h) pixels bound to a new instance at (x, y).
    Body* Box(CPhysicsWorld* world, float x, float y, float w, float h, float density, int32_t object = 0,
              bool sensor = false)
    {
        Body* body = Add(x, y, object);
        CPhysicsFixture fixture;
        // Pixels become metres here: a half extent of 10 at 0.1 metres a pixel is 1 metre.
        fixture.SetBoxShape(w * world->m_metresPerPixel, h * world->m_metresPerPixel);
        fixture.density = density;
        fixture.sensor = sensor;
        world->BindFixture(&fixture, I(body), 0.0f, 0.0f, false);
        return body;
    }

    // The message of the runtime error the action raises, "" when none.
    template <typename Action>
    static std::string ErrorOf(Action&& action)
    {
        try {
            action();
        } catch (OVQWLException& exception) {
            // The message is copied into a string before the exception's value is released.
            std::string message = OVQWLException_GetMessage(exception);
            RValue_Release(&exception.value);
            return message;
        }
        return "";
    }

    std::vector<std::unique_ptr<Body>> bodies;
    std::vector<std::unique_ptr<CPhysicsWorld>> worlds;
    std::vector<std::pair<Body*, Body*>> events;
    std::function<void(Body*, Body*)> onCollision;
    std::vector<std::pair<int32_t, int32_t>> pairs;    // objects with a Collision event between them
    std::vector<std::pair<int32_t, int32_t>> parents;  // child, parent
    int32_t pathMoves = 0;
    std::string name;
    CPhysicsWorld* current = nullptr;

private:
    PhysicsInstanceHooks m_savedHooks;
    static inline PhysicsTest* s_current = nullptr;
};

}  // namespace physics_test
