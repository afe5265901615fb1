// The world wrapper: construction and teardown, gravity, the frame's update
// (sub-steps, write-back, Collision events) and the collision categories.
#include "runner/physics/physics_world.h"

#include <cmath>
#include <memory>

#include "runner/core/error/error.h"
#include "runner/physics/physics_joints.h"
#include "runner/physics/physics_kit.h"
#include "runner/physics/physics_object.h"
#include "runner/physics/physics_particles.h"

// Moves kit bodies through a frame and turns the contacts this produces into paired Collision
// events, reaching instances only through the hook table defined here. A frame first drops the
// bodies of destroyed instances, then takes the sub-steps, copies body positions back to
// instances, and last pops the recorded contacts, so that event code sees instances already moved.
// During an event the popped record is the current contact, and the collision queries answer from
// it alone. Category assignment gives objects bits and masks, and the filter refresh carries these
// to fixtures of bodies that already exist.
PhysicsInstanceHooks g_PhysicsInstanceHooks;

namespace {

uint32_t FlagsOf(const CInstance* instance)
{
    return g_PhysicsInstanceHooks.flags != nullptr ? g_PhysicsInstanceHooks.flags(instance) : 0;
}

constexpr uint32_t kDestroyed = 0x1;
// Either bit on either instance stops a contact's events, but without a stepState hook only
// kDestroyed makes Update remove the body.
constexpr uint32_t kDestructionPending = 0x100000;

}  // namespace

void Physics_AssertHandler(bool ok, const wchar_t* expression)
{
    if (ok) return;
    Error_Show("%ls %s", expression, "");
}

void Physics_SetAssertHandler()
{
    // The kit's own checks would end the process; every one of them is made
    // before the kit is called (physics_kit.h), so there is nothing to install.
}

// The kit keeps plain pointers to the listener, filter and drawer and does not own them, so the
// destructor has to free them.
void CPhysicsWorld::Build(float gx, float gy)
{
    m_world = new b2World(b2Vec2(gx, gy));
    // With automatic clearing the first sub-step would use up the applied forces. Update clears
    // them itself after the last one, so a force acts for the whole frame.
    m_world->SetAutoClearForces(false);
    m_listener = new PhysicsKitListener(this);
    m_filter = new PhysicsKitFilter();
    m_drawer = new PhysicsKitDrawer(this);
    m_world->SetContactListener(m_listener);
    m_world->SetContactFilter(m_filter);
    m_world->SetDebugDraw(m_drawer);
    m_particles = std::make_unique<PhysicsParticleState>();
}

CPhysicsWorld::CPhysicsWorld(float scale, int32_t updateSpeed) : m_metresPerPixel(scale), m_updateSpeed(updateSpeed)
{
    Build(0.0f, 10.0f);
}

// The pause state is not copied: the new world runs even when other is paused.
CPhysicsWorld::CPhysicsWorld(const CPhysicsWorld& other)
    : m_metresPerPixel(other.m_metresPerPixel), m_updateSpeed(other.m_updateSpeed), m_iterations(other.m_iterations)
{
    const PhysicsVec gravity = other.Gravity();
    Build(gravity.x, gravity.y);
}

CPhysicsWorld::~CPhysicsWorld()
{
    // Destroying a body ends its contacts, which the kit reports to its listener. The listener is
    // therefore detached before it is freed and before any body goes.
    m_world->SetContactListener(nullptr);
    delete m_listener;
    m_listener = nullptr;
    // Done while the bodies still exist, because the kit destroys a body's joints along with it.
    PhysicsJoint_ForgetWorld(
        this, g_PhysicsInstanceHooks.currentWorld != nullptr && g_PhysicsInstanceHooks.currentWorld() == this);
    TearDownBodies();
    delete m_world;
    delete m_filter;
    delete m_drawer;
}

// Every body's instance loses its physics object, whichever room it is in:
// none keeps a pointer into the kit world that is going.
void CPhysicsWorld::TearDownBodies()
{
    for (b2Body* body = m_world->GetBodyList(); body != nullptr;) {
        // Read before the object is deleted, so the walk does not depend on what becomes of the
        // body.
        b2Body* next = body->GetNext();
        CPhysicsObject* object = PhysicsKit_Object(body);
        if (object != nullptr) {
            object->ForgetBody();
            if (object->m_instance != nullptr && g_PhysicsInstanceHooks.attach != nullptr)
                g_PhysicsInstanceHooks.attach(object->m_instance, nullptr);
            delete object;
        }
        body = next;
    }
}

bool CPhysicsWorld::Locked() const { return m_world->IsLocked(); }

void CPhysicsWorld::SetGravity(float gx, float gy)
{
    m_world->SetGravity(b2Vec2(gx, gy));
    // The kit does not integrate sleeping bodies, so they would hang where they are under a new
    // gravity. Zero gravity gives them nothing to react to and leaves them asleep.
    if (gx == 0.0f && gy == 0.0f) return;
    for (b2Body* body = m_world->GetBodyList(); body != nullptr; body = body->GetNext())
        if (body->GetType() == b2_dynamicBody && !body->IsAwake()) body->SetAwake(true);
}

PhysicsVec CPhysicsWorld::Gravity() const
{
    const b2Vec2 gravity = m_world->GetGravity();
    return {gravity.x, gravity.y};
}

void CPhysicsWorld::Update(int32_t fps, bool anyPaths)
{
    // Guards the division by fps below; such a frame does not move path followers either.
    if (fps <= 0) return;
    // Comes before the pause check, so path followers advance in a paused world too.
    if (anyPaths && g_PhysicsInstanceHooks.movePathFollowers != nullptr) g_PhysicsInstanceHooks.movePathFollowers(this);
    if (m_paused) return;

    // Instances destroyed since the last frame give up their bodies before
    // the step; the others say whether their Collision events can run code.
    m_contacts.BeginFrame();
    const PhysicsInstanceHooks& hooks = g_PhysicsInstanceHooks;
    const bool quietAllowed = hooks.stepState != nullptr && hooks.collision == hooks.quietCollision;
    for (b2Body* body = m_world->GetBodyList(); body != nullptr;) {
        b2Body* next = body->GetNext();
        CPhysicsObject* object = PhysicsKit_Object(body);
        if (object != nullptr && object->m_instance != nullptr) {
            const uint32_t state = hooks.stepState != nullptr ? hooks.stepState(object->m_instance)
                                   : (FlagsOf(object->m_instance) & kDestroyed) != 0 ? PHYSICS_STEP_DESTROYED
                                                                                      : 0u;
            if ((state & PHYSICS_STEP_DESTROYED) != 0) {
                // The instance lets go of the object before it is freed, so it never holds a
                // dangling pointer.
                if (hooks.attach != nullptr) hooks.attach(object->m_instance, nullptr);
                delete object;
            } else {
                // Kept in metres, and taken once a frame before the first sub-step, not before
                // each one.
                object->m_previousX = body->GetPosition().x;
                object->m_previousY = body->GetPosition().y;
                object->m_quiet = quietAllowed && (state & PHYSICS_STEP_QUIET) != 0;
            }
        }
        body = next;
    }

    // A frame is 1 / fps seconds in sub-steps of at most 1 / updateSpeed.
    if (m_updateSpeed > 0) {
        // At an updateSpeed of 0 or less nothing is stepped, yet forces are still cleared,
        // positions written back and contacts dispatched.
        const float dt = 1.0f / static_cast<float>(m_updateSpeed);
        // Counted in double: a float past 2^24 would never come down by 1.
        double steps = static_cast<double>(static_cast<float>(m_updateSpeed) / static_cast<float>(fps));
        while (steps > 0.0) {
            // The last sub-step takes the fraction that is left. With updateSpeed 60 and fps 40,
            // steps is 1.5: one step of 1/60 and one of 0.5/60, together 1/40 of a second. With
            // updateSpeed 30 and fps 60, steps is 0.5 and the single step lasts 1/60.
            const float stepDt = steps <= 1.0 ? static_cast<float>(steps) * dt : dt;
            // The same count serves as both velocity and position iterations.
            m_world->Step(stepDt, m_iterations, m_iterations);
            m_particles->system.Step(m_world, stepDt);
            steps -= 1.0;
        }
    }
    m_world->ClearForces();

    for (b2Body* body = m_world->GetBodyList(); body != nullptr; body = body->GetNext()) {
        CPhysicsObject* object = PhysicsKit_Object(body);
        if (object == nullptr || object->m_instance == nullptr) continue;
        const float a = body->GetAngle();
        float ox = 0.0f;
        float oy = 0.0f;
        // The offset is in pixels and turns with the body: (10, 0) at a quarter turn becomes (0,
        // 10). It is added after the position has been divided by the scale.
        if (object->m_offsetX != 0.0f || object->m_offsetY != 0.0f) {
            const float c = std::cos(a);
            const float s = std::sin(a);
            ox = object->m_offsetX * c - object->m_offsetY * s;
            oy = object->m_offsetX * s + object->m_offsetY * c;
        }
        // At 0.1 metres per pixel a body at x = 5 is written back at pixel 50, and a kit angle of
        // pi / 2 becomes an image angle of -90. Sleeping and static bodies are written back as
        // well.
        const b2Vec2 p = body->GetPosition();
        if (g_PhysicsInstanceHooks.writeBack != nullptr)
            g_PhysicsInstanceHooks.writeBack(object->m_instance, p.x / m_metresPerPixel + ox,
                                             p.y / m_metresPerPixel + oy, -a * 180.0f / PHYSICS_PI);
    }
    DispatchContacts();
}

void CPhysicsWorld::DispatchContacts()
{
    while (const PhysicsContactRecord* record = m_contacts.Pop()) {
        // An event run earlier in this loop may have destroyed a body that a later record names.
        if (record->fixtureA == nullptr || record->fixtureB == nullptr) continue;
        const CPhysicsObject* objectA = PhysicsKit_Object(record->fixtureA->GetBody());
        const CPhysicsObject* objectB = PhysicsKit_Object(record->fixtureB->GetBody());
        if (objectA == nullptr || objectB == nullptr) continue;
        // Both instances are fetched before any event runs, since the physics objects may be gone
        // by the second one.
        CInstance* a = objectA->m_instance;
        CInstance* b = objectB->m_instance;
        if (a == nullptr || b == nullptr || g_PhysicsInstanceHooks.collision == nullptr) continue;
        m_currentContact = record;
        // The first event may destroy either instance (or both bodies): the
        // record's fixtures are then cleared, but the second event still runs.
        if (((FlagsOf(a) | FlagsOf(b)) & (kDestroyed | kDestructionPending)) == 0) {
            // Holds a reference to the member, so the current contact is cleared even when an
            // event leaves by an exception.
            struct Clear {
                const PhysicsContactRecord*& current;
                ~Clear() { current = nullptr; }
            } clear{m_currentContact};
            g_PhysicsInstanceHooks.collision(a, b);
            g_PhysicsInstanceHooks.collision(b, a);
        }
        m_currentContact = nullptr;
    }
}

// Returns the category slot, or -1 when the object has no Collision events or no slot is free.
// Repeated calls find the same slot and only add mask bits. Existing fixtures do not change until
// RefreshFilters runs.
int32_t CPhysicsWorld::AssignCollisionCategory(int32_t objectIndex)
{
    // The objects with which objectIndex has a Collision event.
    struct Collect {
        int32_t object;
        std::vector<int32_t>* out;
    };
    const auto partnersOf = [](int32_t object, std::vector<int32_t>* out) {
        out->clear();
        if (g_PhysicsInstanceHooks.forEachCollisionPair == nullptr) return;
        Collect collect{object, out};
        // The hook takes a plain function pointer, so the lambda captures nothing and gets its
        // state through context.
        g_PhysicsInstanceHooks.forEachCollisionPair(
            [](uint64_t key, void* context) {
                auto* c = static_cast<Collect*>(context);
                const auto high = static_cast<int32_t>(static_cast<uint32_t>(key >> 32));
                const auto low = static_cast<int32_t>(static_cast<uint32_t>(key & 0xFFFFFFFFu));
                int32_t other = -1;
                // For object 3 the key (5 << 32) | 3 yields partner 5. An object that collides
                // with its own kind has both halves equal and becomes its own partner, so its mask
                // gains its own bit.
                if (high == c->object)
                    other = low;
                else if (low == c->object)
                    other = high;
                else
                    return;
                // -1 marks a free category entry; as a partner it would match every free slot in
                // the mask loop below.
                if (other != -1) c->out->push_back(other);
            },
            &collect);
    };
    partnersOf(objectIndex, &m_partners);
    if (m_partners.empty()) return -1;

    // Children whose Collision events are exactly their parent's share its category.
    int32_t owner = objectIndex;
    // A separate list, because m_partners must still hold objectIndex's partners when the masks
    // are filled.
    std::vector<int32_t> parentPartners;
    while (g_PhysicsInstanceHooks.objectParent != nullptr) {
        const int32_t parent = g_PhysicsInstanceHooks.objectParent(owner);
        if (parent < 0) break;
        partnersOf(parent, &parentPartners);
        if (parentPartners.size() != m_partners.size()) break;
        owner = parent;
    }

    int32_t slot = -1;
    for (int32_t i = 0; i < PHYSICS_CATEGORY_COUNT && slot < 0; ++i)
        if (m_categories[i].object == owner) slot = i;
    if (slot < 0) {
        for (int32_t i = 0; i < PHYSICS_CATEGORY_COUNT && slot < 0; ++i)
            if (m_categories[i].object == -1) slot = i;
        if (slot < 0) {
            const char* name =
                g_PhysicsInstanceHooks.objectName != nullptr ? g_PhysicsInstanceHooks.objectName(owner) : nullptr;
            Error_Show(
                "Unable to assign a collision category for object %s.\nConsider using parenting to reduce collision "
                "overheads where possible.",
                name != nullptr ? name : "");
            return -1;
        }
        // Slot 3 gets bit 8, and slot 31 still fits the unsigned word. The mask starts empty and
        // is filled below.
        m_categories[slot] = {owner, 1u << slot, 0u};
    }
    // Both sides are set together, so masks stay symmetric whichever object comes first. If object
    // 4 takes slot 0 while its partner 7 has none, nothing is set yet; when 7 takes slot 1, it
    // gains bit 1 and object 4 gains bit 2.
    for (const int32_t partner : m_partners) {
        for (PhysicsCategory& entry : m_categories) {
            if (entry.object != partner) continue;
            m_categories[slot].mask |= entry.bit;
            entry.mask |= m_categories[slot].bit;
        }
    }
    return slot;
}

// Only a fixture whose words change is refiltered: a refilter queues the
// fixture's proxy for the next step's pair search, and one for every fixture
// at every new body would have that search go over the whole world once for
// each body made since the last step (n squared queries after a room's start).
// The words alone decide the filter, so an unchanged fixture keeps its pairs.
void CPhysicsWorld::RefreshFilters()
{
    for (b2Body* body = m_world->GetBodyList(); body != nullptr; body = body->GetNext()) {
        const CPhysicsObject* object = PhysicsKit_Object(body);
        // A negative category has no entry in the table, so such a body's fixtures keep the filter
        // they have.
        if (object == nullptr || object->m_category < 0) continue;
        const PhysicsCategory& entry = m_categories[object->m_category];
        const uintptr_t words = PhysicsKit_PackFilter(entry.bit, entry.mask);
        for (b2Fixture* fixture = body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext()) {
            if (fixture->GetUserData().pointer == words) continue;
            PhysicsKit_SetFilter(fixture, entry.bit, entry.mask);
            // Also flags the fixture's current contacts, so the next step checks them against the
            // new words.
            fixture->Refilter();
        }
    }
}

// Null outside an event and for an instance that is not part of the contact. If the first event
// destroyed one body, its cleared fixture is skipped and the other instance can still be found.
const PhysicsContactRecord* CPhysicsWorld::ContactOf(const CInstance* instance) const
{
    const PhysicsContactRecord* record = m_currentContact;
    if (record == nullptr || instance == nullptr) return nullptr;
    for (const b2Fixture* fixture : {record->fixtureA, record->fixtureB}) {
        if (fixture == nullptr) continue;
        const CPhysicsObject* object = PhysicsKit_Object(fixture->GetBody());
        if (object != nullptr && object->m_instance == instance) return record;
    }
    return nullptr;
}

int32_t CPhysicsWorld::GetCollisionPointCount(const CInstance* instance) const
{
    const PhysicsContactRecord* record = ContactOf(instance);
    return record != nullptr ? record->PointCount() : 0;
}

// The index runs over the points of all the record's manifolds, and Locate splits it into manifold
// and point. On failure x and y are left untouched.
bool CPhysicsWorld::GetCollisionPoint(const CInstance* instance, int32_t index, float* x, float* y) const
{
    const PhysicsContactRecord* record = ContactOf(instance);
    int32_t manifold = 0;
    int32_t point = 0;
    if (record == nullptr || !record->Locate(index, &manifold, &point)) return false;
    const PhysicsContactManifold& world = m_contacts.World(*record, manifold);
    *x = world.pointX[point] / m_metresPerPixel;
    *y = world.pointY[point] / m_metresPerPixel;
    return true;
}

// Takes a point index like GetCollisionPoint, but the normal belongs to the manifold, so points of
// one manifold give the same answer. It is a direction and is not scaled to pixels.
bool CPhysicsWorld::GetCollisionNormal(const CInstance* instance, int32_t index, float* nx, float* ny) const
{
    const PhysicsContactRecord* record = ContactOf(instance);
    int32_t manifold = 0;
    int32_t point = 0;
    if (record == nullptr || !record->Locate(index, &manifold, &point)) return false;
    const PhysicsContactManifold& world = m_contacts.World(*record, manifold);
    *nx = world.normalX;
    *ny = world.normalY;
    return true;
}
