// The physics built-ins of the world, fixture definitions and binding, and
// the forces and body queries on the calling instance.
#include <cmath>
#include <cstdint>

#include "runner/core/error/error.h"
#include "runner/core/object/object_base.h"
#include "runner/core/timing.h"
#include "runner/core/value/value.h"
#include "runner/instance/instance.h"
#include "runner/instance/object/object_def.h"
#include "runner/physics/physics_object.h"
#include "runner/physics/physics_world.h"
#include "runner/room/physics/physics_builtins.h"
#include "runner/room/physics/physics_builtins_internal.h"
#include "runner/room/room.h"
#include "runner/script/argument_getters.h"

using namespace physics_builtins;

namespace {

// The definition the first argument names, or null after F.
CPhysicsFixture* FixtureArg(const RValue* args)
{
    // The lookup is by the id that F_PhysicsFixtureCreate handed to the script, so argument 0 is
    // the definition in every caller and setter values start at argument 1.
    CPhysicsFixture* fixture = PhysicsFixture_Find(Int(args, 0));
    if (fixture == nullptr) Error_Show("%s", kNoFixture);
    return fixture;
}

// The world that a shape setter scales by, after the fixture: F, then W.
CPhysicsFixture* FixtureAndWorld(const RValue* args, CPhysicsWorld** world)
{
    // The fixture is looked up first, so a call with neither a fixture nor a world reports the
    // missing fixture alone. In that case *world is left untouched, which is why callers start it
    // at null.
    CPhysicsFixture* fixture = FixtureArg(args);
    if (fixture == nullptr) return nullptr;
    *world = WorldOrReportPlain();
    // A non-null return promises that *world is set too, so callers test the fixture alone and
    // then read the scale.
    return *world != nullptr ? fixture : nullptr;
}

// Self's physics object and the world: I, then W.
CPhysicsObject* BodyAndWorld(CInstance* self, CPhysicsWorld** world)
{
    // ObjectOf gives null both for a self that is not an instance and for an instance without a
    // body, so the two cases share one message. A non-null return also promises a non-null *world.
    CPhysicsObject* object = ObjectOf(self);
    if (object == nullptr) {
        Error_Show("%s", kNoObject);
        return nullptr;
    }
    *world = WorldOrReportPlain();
    return *world != nullptr ? object : nullptr;
}

// For calls that need the body but no pixel scale: the world is neither looked up nor reported.
CPhysicsObject* BodyOrReport(CInstance* self)
{
    CPhysicsObject* object = ObjectOf(self);
    if (object == nullptr) Error_Show("%s", kNoObject);
    return object;
}

// Binds the definition to every live instance of target: the last
// instance's per-object id, -1 when none was bound.
int32_t Bind(CInstance* self, const RValue* args, float xoffset, float yoffset)
{
    CPhysicsFixture* fixture = FixtureArg(args);
    if (fixture == nullptr) return -1;
    // CurrentWorld is used in place of WorldOrReportPlain because binding has its own message for
    // a missing world.
    CPhysicsWorld* world = CurrentWorld();
    if (world == nullptr) {
        Error_Show("%s", kNoBindWorld);
        return -1;
    }
    // Each bind overwrites this, so if three instances return 4, 0 and 2 the script receives 2. It
    // stays at -1 when the target matches no live instance.
    int32_t last = -1;
    ObjectIterator iterator;
    ObjectIter_Begin(&iterator, Int(args, 1), self, self, false);
    // ObjectIter_Next yields the current entry and ObjectIter_Advance moves on. Keeping the
    // advance in the loop header means that a continue below still reaches it; otherwise a skipped
    // entry would be met again.
    for (OVObjectBase* found; (found = ObjectIter_Next(&iterator)) != nullptr; ObjectIter_Advance(&iterator)) {
        // The iterator deals in OVObjectBase, so the kind must be checked before the downcast to
        // CInstance.
        if (found->m_objectKind != OBJECT_KIND_INSTANCE) continue;
        auto* instance = static_cast<CInstance*>(found);
        if (!Instance_IsLive(instance)) continue;
        last = world->BindFixture(fixture, instance, xoffset, yoffset, false);
    }
    return last;
}

}  // namespace

namespace physics_builtins {

// Null means either that no room is being played or that the room has no physics world. Callers
// that report those cases separately test g_RunRoom first.
CPhysicsWorld* CurrentWorld()
{
    CRoom* room = g_RunRoom;
    return room != nullptr ? room->m_pPhysicsWorld : nullptr;
}

// The message starts with the built-in's name, as in "physics_pause_enable() " followed by the
// kNoWorld text.
CPhysicsWorld* WorldOrReport(const char* name)
{
    CPhysicsWorld* world = CurrentWorld();
    if (world == nullptr) Error_Show("%s() %s", name, kNoWorld);
    return world;
}

// The same lookup and message as WorldOrReport without the name in front. The caller must still
// stop on null, since reporting does not end the built-in.
CPhysicsWorld* WorldOrReportPlain()
{
    CPhysicsWorld* world = CurrentWorld();
    if (world == nullptr) Error_Show("%s", kNoWorld);
    return world;
}

// The instance check comes before the field read, so callers can pass self unchecked. Nothing is
// reported here, which lets F_PhysicsDrawDebug treat a missing body as nothing to draw.
CPhysicsObject* ObjectOf(CInstance* instance)
{
    return Instance_IsInstance(instance) ? instance->m_pPhysicsObject : nullptr;
}

// Resolves a script value by range: -1 is self, -2 is other, any other negative finds nothing, 0
// to 99999 is an object index, and 100000 upwards is an instance id. So 5 gives the first instance
// in object 5's own list, while 100005 is looked up by id.
CInstance* FindInstance(int32_t value, CInstance* self, CInstance* other)
{
    if (value == -1) return Instance_IsInstance(self) ? self : nullptr;
    if (value == -2) return Instance_IsInstance(other) ? other : nullptr;
    if (value < 0) return nullptr;
    if (value < 100000) {
        CObjectDef* object = Object_Get(value);
        // An object without instances has a null list head, so it must be tested before the
        // element is read.
        if (object == nullptr || object->m_ownInstances.head == nullptr) return nullptr;
        return object->m_ownInstances.head->element;
    }
    return Instance_FindById(value);
}

}  // namespace physics_builtins

// --- the world ----------------------------------------------------------------

void F_PhysicsWorldCreate(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    CRoom* room = g_RunRoom;
    if (room == nullptr) {
        Error_Show("%s", kNoRoom);
        return;
    }
    // The script's scale passes through PhysicsWorld_UsableScale before it is stored, because
    // every later pixel-to-metre conversion multiplies by it and debug drawing divides by it.
    const float scale = PhysicsWorld_UsableScale(Float(args, 0));
    // The step rate starts as the game clock's whole frames per second. F_PhysicsWorldUpdateSpeed
    // can replace it later, but creating the world again puts the clock's rate back.
    const int32_t speed = GameClock_GetWholeFPS(&g_GameClock);
    // A room keeps one world. A second call changes only the scale and speed of the existing one,
    // so pointers to it stay valid and its other settings remain. Lengths already converted with
    // the old scale are not converted again here.
    if (room->m_pPhysicsWorld == nullptr) {
        room->m_pPhysicsWorld = new CPhysicsWorld(scale, speed);
        return;
    }
    room->m_pPhysicsWorld->m_metresPerPixel = scale;
    room->m_pPhysicsWorld->m_updateSpeed = speed;
}

void F_PhysicsWorldGravity(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    // Tested apart from the world because CurrentWorld returns null for both cases; without this,
    // a missing room would be reported as a missing world.
    if (g_RunRoom == nullptr) {
        Error_Show("%s", kNoRoom);
        return;
    }
    // Gravity is passed on as given, without the metres-per-pixel factor that shape sizes and
    // positions get.
    if (CPhysicsWorld* world = WorldOrReportPlain()) world->SetGravity(Float(args, 0), Float(args, 1));
}

void F_PhysicsWorldUpdateSpeed(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (g_RunRoom == nullptr) {
        Error_Show("%s", kNoRoom);
        return;
    }
    // This replaces the rate taken from the game clock when the world was created.
    if (CPhysicsWorld* world = WorldOrReportPlain()) world->m_updateSpeed = Int(args, 0);
}

void F_PhysicsWorldUpdateIterations(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (g_RunRoom == nullptr) {
        Error_Show("%s", kNoRoom);
        return;
    }
    if (CPhysicsWorld* world = WorldOrReportPlain()) world->m_iterations = Int(args, 0);
}

void F_PhysicsWorldDrawDebug(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (CPhysicsWorld* world = WorldOrReportPlain()) world->DrawDebug(Arg_GetUInt32(args, 0));
}

void F_PhysicsPauseEnable(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (CPhysicsWorld* world = WorldOrReport("physics_pause_enable")) world->m_paused = Arg_GetBool(args, 0);
}

// --- fixture definitions -----------------------------------------------------------

void F_PhysicsFixtureCreate(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    // The script holds only this number, never the pointer; it is the handle that later fixture
    // calls look up.
    RValue_InitReal(&result, PhysicsFixture_Create()->id);
}

void F_PhysicsFixtureSetKinematic(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    // There is no value argument: the call can only turn the flag on.
    if (CPhysicsFixture* fixture = FixtureArg(args)) fixture->kinematic = true;
}

void F_PhysicsFixtureSetAwake(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (CPhysicsFixture* fixture = FixtureArg(args)) fixture->awake = Arg_GetBool(args, 1);
}

void F_PhysicsFixtureSetDensity(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (CPhysicsFixture* fixture = FixtureArg(args)) fixture->density = Float(args, 1);
}

void F_PhysicsFixtureSetRestitution(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (CPhysicsFixture* fixture = FixtureArg(args)) fixture->restitution = Float(args, 1);
}

void F_PhysicsFixtureSetFriction(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (CPhysicsFixture* fixture = FixtureArg(args)) {
        const float friction = Float(args, 1);
        // Negative friction becomes zero, so -0.5 is stored as 0 and 0.3 is kept.
        // F_PhysicsSetFriction applies the same floor to bound fixtures.
        fixture->friction = friction < 0.0f ? 0.0f : friction;
    }
}

void F_PhysicsFixtureSetCollisionGroup(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    // The group keeps the low 16 bits, read as signed: -1 stays -1, 65535 also becomes -1, and
    // 65537 wraps to 1.
    if (CPhysicsFixture* fixture = FixtureArg(args))
        fixture->collisionGroup = static_cast<int16_t>(static_cast<uint32_t>(Int(args, 1)) & 0xFFFFu);
}

void F_PhysicsFixtureSetSensor(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (CPhysicsFixture* fixture = FixtureArg(args)) fixture->sensor = Arg_GetBool(args, 1);
}

void F_PhysicsFixtureSetLinearDamping(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (CPhysicsFixture* fixture = FixtureArg(args)) fixture->linearDamping = Float(args, 1);
}

void F_PhysicsFixtureSetAngularDamping(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (CPhysicsFixture* fixture = FixtureArg(args)) fixture->angularDamping = Float(args, 1);
}

void F_PhysicsFixtureSetCircleShape(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    CPhysicsWorld* world = nullptr;
    // The radius arrives in pixels and is stored in metres: at 0.1 metres per pixel, 32 becomes
    // 3.2. The scale is applied now, so a world must exist before the shape is set.
    if (CPhysicsFixture* fixture = FixtureAndWorld(args, &world))
        fixture->SetCircleShape(Float(args, 1) * world->m_metresPerPixel);
}

void F_PhysicsFixtureSetBoxShape(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    CPhysicsWorld* world = nullptr;
    if (CPhysicsFixture* fixture = FixtureAndWorld(args, &world)) {
        const float s = world->m_metresPerPixel;
        fixture->SetBoxShape(Float(args, 1) * s, Float(args, 2) * s);
    }
}

void F_PhysicsFixtureSetEdgeShape(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    CPhysicsWorld* world = nullptr;
    if (CPhysicsFixture* fixture = FixtureAndWorld(args, &world)) {
        const float s = world->m_metresPerPixel;
        // Both end points, (1, 2) and (3, 4) by argument number, are converted to metres with the
        // same scale.
        fixture->SetEdgeShape(Float(args, 1) * s, Float(args, 2) * s, Float(args, 3) * s, Float(args, 4) * s);
    }
}

void F_PhysicsFixtureSetPolygonShape(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    // No size is given here, so no world is needed. The points follow through
    // F_PhysicsFixtureAddPoint, which does need one for its scale.
    if (CPhysicsFixture* fixture = FixtureArg(args)) fixture->SetPolygonShape();
}

void F_PhysicsFixtureSetChainShape(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (CPhysicsFixture* fixture = FixtureArg(args)) fixture->SetChainShape(Arg_GetBool(args, 1));
}

void F_PhysicsFixtureAddPoint(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    CPhysicsWorld* world = nullptr;
    CPhysicsFixture* fixture = FixtureAndWorld(args, &world);
    if (fixture == nullptr) return;
    const float s = world->m_metresPerPixel;
    // AddPoint decides whether the definition accepts the point; a false return is shown to the
    // user and the call ends there.
    if (!fixture->AddPoint(Float(args, 1) * s, Float(args, 2) * s)) Error_Show("%s", kBadPolygon);
}

void F_PhysicsFixtureBind(RValue& result, CInstance* self, CInstance*, int32_t, RValue* args)
{
    // Gives the result a number before any argument is read; Bind's return value then replaces it.
    RValue_InitReal(&result, -1.0);
    RValue_InitReal(&result, Bind(self, args, 0.0f, 0.0f));
}

void F_PhysicsFixtureBindExt(RValue& result, CInstance* self, CInstance*, int32_t, RValue* args)
{
    RValue_InitReal(&result, -1.0);
    // The offsets go to BindFixture as the script gave them, with no scaling in this file.
    RValue_InitReal(&result, Bind(self, args, Float(args, 2), Float(args, 3)));
}

void F_PhysicsFixtureDelete(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    // The id goes straight to the delete call and not through FixtureArg, so no missing-fixture
    // message is shown from here.
    PhysicsFixture_Delete(Int(args, 0));
}

// --- forces and bodies -------------------------------------------------------------

namespace {

// The four-argument forces: point (x, y) in pixels, vector unconverted.
template <void (CPhysicsObject::*Apply)(float, float, float, float)>
void ApplyAtPoint(CInstance* self, const RValue* args)
{
    // The member function is a template argument, so the four built-ins below share this body
    // check and scaling and differ only in the call they make.
    CPhysicsWorld* world = nullptr;
    CPhysicsObject* object = BodyAndWorld(self, &world);
    if (object == nullptr) return;
    // Only the point is scaled: at 0.1 metres per pixel, a point of (200, 50) becomes (20, 5),
    // while a vector of (0, 10) stays (0, 10).
    const float s = world->m_metresPerPixel;
    (object->*Apply)(Float(args, 0) * s, Float(args, 1) * s, Float(args, 2), Float(args, 3));
}

}  // namespace

void F_PhysicsApplyForce(RValue&, CInstance* self, CInstance*, int32_t, RValue* args)
{
    ApplyAtPoint<&CPhysicsObject::ApplyForce>(self, args);
}

void F_PhysicsApplyImpulse(RValue&, CInstance* self, CInstance*, int32_t, RValue* args)
{
    ApplyAtPoint<&CPhysicsObject::ApplyImpulse>(self, args);
}

void F_PhysicsApplyLocalForce(RValue&, CInstance* self, CInstance*, int32_t, RValue* args)
{
    ApplyAtPoint<&CPhysicsObject::ApplyLocalForce>(self, args);
}

void F_PhysicsApplyLocalImpulse(RValue&, CInstance* self, CInstance*, int32_t, RValue* args)
{
    ApplyAtPoint<&CPhysicsObject::ApplyLocalImpulse>(self, args);
}

void F_PhysicsApplyAngularImpulse(RValue&, CInstance* self, CInstance*, int32_t, RValue* args)
{
    CPhysicsWorld* world = nullptr;
    // The world is only required to exist here; the impulse itself is not scaled.
    if (CPhysicsObject* object = BodyAndWorld(self, &world)) object->ApplyAngularImpulse(Float(args, 0));
}

void F_PhysicsApplyTorque(RValue&, CInstance* self, CInstance*, int32_t, RValue* args)
{
    // Unlike the angular impulse, torque asks only for a body, so a missing world is not reported.
    if (CPhysicsObject* object = BodyOrReport(self)) object->ApplyTorque(Float(args, 0));
}

void F_PhysicsMassProperties(RValue&, CInstance* self, CInstance*, int32_t, RValue* args)
{
    CPhysicsWorld* world = nullptr;
    CPhysicsObject* object = BodyAndWorld(self, &world);
    if (object == nullptr) return;
    const float s = world->m_metresPerPixel;
    // Arguments 1 and 2 are lengths in pixels and become metres; arguments 0 and 3 pass through
    // unchanged.
    object->SetMassData(Float(args, 0), Float(args, 1) * s, Float(args, 2) * s, Float(args, 3));
}

void F_PhysicsDrawDebug(RValue&, CInstance* self, CInstance*, int32_t, RValue*)
{
    CPhysicsWorld* world = WorldOrReportPlain();
    if (world == nullptr) return;
    // The reciprocal turns metres back into pixels for drawing: 0.1 metres per pixel gives 10
    // pixels per metre. An instance without a body draws nothing and reports nothing.
    if (const CPhysicsObject* object = ObjectOf(self)) object->DebugDraw(1.0f / world->m_metresPerPixel);
}

void F_PhysicsTestOverlap(RValue& result, CInstance* self, CInstance* other, int32_t, RValue* args)
{
    // Zero is set first so that every early exit, and a search that finds no overlap, answers
    // false.
    RValue_InitReal(&result, 0.0);
    CPhysicsWorld* world = nullptr;
    // The returned body is not needed, only the proof that self is an instance with one. That
    // makes the read of self->i_id below valid.
    if (BodyAndWorld(self, &world) == nullptr) return;
    const float s = world->m_metresPerPixel;
    const float x = Float(args, 0) * s;
    const float y = Float(args, 1) * s;
    // Degrees become radians, so 90 gives about 1.571. The sign is kept as the script gave it.
    const float angle = Float(args, 2) * PHYSICS_PI / 180.0f;
    const int32_t target = Int(args, 3);
    ObjectIterator iterator;
    // A target of -1 is swapped for self's own id, so the search is for that single instance.
    // Other values go to the iterator unchanged.
    ObjectIter_Begin(&iterator, target == -1 ? self->i_id : target, self, other, false);
    for (OVObjectBase* found; (found = ObjectIter_Next(&iterator)) != nullptr; ObjectIter_Advance(&iterator)) {
        if (found->m_objectKind != OBJECT_KIND_INSTANCE) continue;
        auto* instance = static_cast<CInstance*>(found);
        if (!Instance_IsLive(instance)) continue;
        // Self is tried at the given position and angle against each candidate in turn, and the
        // first hit settles the answer.
        if (world->TestOverlap(self, instance, x, y, angle)) {
            RValue_InitReal(&result, 1.0);
            return;
        }
    }
}

void F_PhysicsRemoveFixture(RValue& result, CInstance* self, CInstance* other, int32_t, RValue* args)
{
    // This -1 survives when there is no world or when no live target has a body, which sets those
    // cases apart from 0, a failed removal.
    RValue_InitReal(&result, -1.0);
    if (CurrentWorld() == nullptr) {
        Error_Show("%s", kNoBindWorld);
        return;
    }
    // The same id is tried on every target, although ids are handed out per physics object and may
    // name different fixtures on different instances.
    const int32_t id = Int(args, 1);
    ObjectIterator iterator;
    ObjectIter_Begin(&iterator, Int(args, 0), self, other, false);
    for (OVObjectBase* found; (found = ObjectIter_Next(&iterator)) != nullptr; ObjectIter_Advance(&iterator)) {
        if (found->m_objectKind != OBJECT_KIND_INSTANCE) continue;
        auto* instance = static_cast<CInstance*>(found);
        if (!Instance_IsLive(instance) || instance->m_pPhysicsObject == nullptr) continue;
        // Each instance with a body overwrites the result, so removals that give true, true and
        // false return 0. The answer tells only about the last one.
        RValue_InitReal(&result, instance->m_pPhysicsObject->RemoveFixture(id) ? 1.0 : 0.0);
    }
}

void F_PhysicsGetFriction(RValue& result, CInstance* self, CInstance*, int32_t, RValue* args)
{
    // -1 is what the script sees when self has no body, after the report. The density and
    // restitution getters follow the same pattern.
    RValue_InitReal(&result, -1.0);
    if (const CPhysicsObject* object = BodyOrReport(self)) RValue_InitReal(&result, object->GetFriction(Int(args, 0)));
}

void F_PhysicsGetDensity(RValue& result, CInstance* self, CInstance*, int32_t, RValue* args)
{
    RValue_InitReal(&result, -1.0);
    if (const CPhysicsObject* object = BodyOrReport(self)) RValue_InitReal(&result, object->GetDensity(Int(args, 0)));
}

void F_PhysicsGetRestitution(RValue& result, CInstance* self, CInstance*, int32_t, RValue* args)
{
    RValue_InitReal(&result, -1.0);
    if (const CPhysicsObject* object = BodyOrReport(self))
        RValue_InitReal(&result, object->GetRestitution(Int(args, 0)));
}

void F_PhysicsSetFriction(RValue& result, CInstance* self, CInstance*, int32_t, RValue* args)
{
    // The setters return 0 whether or not a body was found; only the error message tells the cases
    // apart.
    RValue_InitReal(&result, 0.0);
    if (CPhysicsObject* object = BodyOrReport(self)) {
        const float friction = Float(args, 1);
        object->SetFriction(Int(args, 0), friction < 0.0f ? 0.0f : friction);
    }
}

void F_PhysicsSetDensity(RValue& result, CInstance* self, CInstance*, int32_t, RValue* args)
{
    RValue_InitReal(&result, 0.0);
    // Argument 0 is the id of a fixture bound to self's body, not the id of a definition, so this
    // changes that body's fixture and leaves the definition alone.
    if (CPhysicsObject* object = BodyOrReport(self)) object->SetDensity(Int(args, 0), Float(args, 1));
}

void F_PhysicsSetRestitution(RValue& result, CInstance* self, CInstance*, int32_t, RValue* args)
{
    RValue_InitReal(&result, 0.0);
    if (CPhysicsObject* object = BodyOrReport(self)) object->SetRestitution(Int(args, 0), Float(args, 1));
}
