// The physics built-ins of particles and particle groups. Each one asks for
// the current room's world first.
#include <cstdint>
#include <cstring>

#include "runner/assets/sprite.h"
#include "runner/buffers/buffer_builtins_internal.h"
#include "runner/buffers/buffer_table.h"
#include "runner/collections/ds_list.h"
#include "runner/collections/ds_registry.h"
#include "runner/core/error/error.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/value.h"
#include "runner/gfx/gfx_builtins_internal.h"
#include "runner/physics/physics_world.h"
#include "runner/room/physics/physics_builtins.h"
#include "runner/room/physics/physics_builtins_internal.h"
#include "runner/script/argument_getters.h"

using namespace physics_builtins;

namespace {

using Query = CPhysicsWorld::GroupQuery;

// The buffer an argument names, or null after raising the message without the index.
IBuffer* ParticleBuffer(const RValue* args, int32_t index)
{
    // The argument is first turned into an index and then looked up, so the null test below covers
    // an index that has no buffer.
    IBuffer* buffer = Buffer_Get(BufferArg_Index(args, index));
    if (buffer == nullptr) Error_Show(kNoBuffer);
    return buffer;
}

// Common body of the group getters: the query picks the quantity and argument 0 the group. A null
// name selects the plain message for a missing world, and the result is then -1.
void GroupValue(RValue& result, const RValue* args, const char* name, Query query)
{
    RValue_InitReal(&result, -1.0);
    CPhysicsWorld* world = name != nullptr ? WorldOrReport(name) : WorldOrReportPlain();
    if (world != nullptr) RValue_InitReal(&result, world->ParticleGroupValue(Int(args, 0), query));
}

// A setting read from the world as a real.
template <typename Read>
void Setting(RValue& result, const char* name, Read&& read)
{
    // The -1 stands when there is no world. The reader is called only with a world that exists, so
    // the functions passed in need no null check of their own.
    RValue_InitReal(&result, -1.0);
    if (CPhysicsWorld* world = WorldOrReport(name)) RValue_InitReal(&result, read(world));
}

}  // namespace

// Hands eight arguments to the world, where 5 and 7 are integers and 0 is an unsigned set of
// flags. The result is what the world returns, or -1 without a world.
void F_PhysicsParticleCreate(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_InitReal(&result, -1.0);
    CPhysicsWorld* world = WorldOrReport("physics_particle_create");
    if (world == nullptr) return;
    RValue_InitReal(&result, world->CreateParticle(Flags(args, 0), Float(args, 1), Float(args, 2), Float(args, 3),
                                                   Float(args, 4), Int(args, 5), Float(args, 6), Int(args, 7)));
}

// The particle is named by its index, which goes to the world unchecked by this routine.
void F_PhysicsParticleDelete(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (CPhysicsWorld* world = WorldOrReport("physics_particle_delete")) world->DestroyParticle(Int(args, 0));
}

// The three floats are passed on as given; any change of units is left to the world.
void F_PhysicsParticleDeleteRegionCircle(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (CPhysicsWorld* world = WorldOrReport("physics_particle_delete_region_circle"))
        world->DestroyParticlesInCircle(Float(args, 0), Float(args, 1), Float(args, 2));
}

// The four floats keep the script's order, which has to match the parameter order of
// DestroyParticlesInBox.
void F_PhysicsParticleDeleteRegionBox(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (CPhysicsWorld* world = WorldOrReport("physics_particle_delete_region_box"))
        world->DestroyParticlesInBox(Float(args, 0), Float(args, 1), Float(args, 2), Float(args, 3));
}

// Takes a list of coordinates, x and y in turn, and passes at most eight points from it to the
// world.
void F_PhysicsParticleDeleteRegionPoly(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    CPhysicsWorld* world = WorldOrReport("physics_particle_delete_region_poly");
    if (world == nullptr) return;
    const auto index = static_cast<int32_t>(Arg_GetRef(args, 0, REFTYPE_DS_LIST, true));
    // A missing list raises a message and returns before any coordinate is read.
    const CDS_List* list = DsList_Slot(index);
    if (list == nullptr) {
        Error_Show("Data structure with index does not exist.");
        return;
    }
    // Fewer than 3 points fail the kit's polygon check.
    const int32_t points = list->Size() / 2;
    // Whole pairs only, at most eight of them. A list of 7 values gives 3 points and its last
    // value is ignored; a list of 20 gives 10 points, of which the first 8 are used.
    const int32_t used = points < 8 ? points : 8;
    // Sixteen floats hold exactly eight points, so the limit on used and this size must change
    // together.
    float xy[16];
    // The bound never passes the end of the list, because used is at most half its size. Floats
    // beyond the bound stay unset, which is why the count goes along with the array.
    for (int32_t i = 0; i < 2 * used; ++i) xy[i] = static_cast<float>(RValue_AsReal(list->Get(i)));
    world->DestroyParticlesInPolygon(xy, used);
}

// Sets the flags of the one particle named by argument 0; a missing world gives the message
// without a function name.
void F_PhysicsParticleSetFlags(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (CPhysicsWorld* world = WorldOrReportPlain()) world->SetParticleFlags(Int(args, 0), Flags(args, 1));
}

// Argument 0 is a category here, not a particle index, so one call can reach many particles.
void F_PhysicsParticleSetCategoryFlags(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (CPhysicsWorld* world = WorldOrReportPlain()) world->SetParticleFlagsByCategory(Int(args, 0), Flags(args, 1));
}

// The world is tested before the sprite, so a missing world raises its message even when the
// sprite is missing too. A missing sprite alone draws nothing and raises nothing.
void F_PhysicsParticleDraw(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    CPhysicsWorld* world = WorldOrReport("physics_particles_draw");
    if (world == nullptr) return;
    const CSprite* sprite = Sprite_Get(Int(args, 2));
    if (sprite == nullptr) return;
    // The frame comes from argument 3 and the origin from the sprite itself, so a script cannot
    // choose another origin. Drawing happens at the depth held in g_GR_Depth at the moment of the
    // call.
    world->DrawParticles(Flags(args, 0), Int(args, 1), sprite->GetFrameEntry(Int(args, 3)),
                         static_cast<float>(sprite->xOrigin), static_cast<float>(sprite->yOrigin), g_GR_Depth);
}

// Follows the same checks as the plain draw and reads five more arguments, 4 to 8.
void F_PhysicsParticleDrawExt(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    CPhysicsWorld* world = WorldOrReport("physics_particles_draw");
    if (world == nullptr) return;
    const CSprite* sprite = Sprite_Get(Int(args, 2));
    if (sprite == nullptr) return;
    // Argument 6 arrives in degrees and is turned into radians, so 90 becomes half of PHYSICS_PI.
    // The other added arguments are passed on as they are.
    world->DrawParticlesExt(Flags(args, 0), Int(args, 1), sprite->GetFrameEntry(Int(args, 3)),
                            static_cast<float>(sprite->xOrigin), static_cast<float>(sprite->yOrigin), g_GR_Depth,
                            Float(args, 4), Float(args, 5), Float(args, 6) * PHYSICS_PI / 180.0f, Int(args, 7),
                            Float(args, 8));
}

void F_PhysicsParticleCount(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    // The lambda captures nothing and gets the world from Setting, which has already ruled out
    // null.
    Setting(result, "physics_particle_count", [](CPhysicsWorld* w) { return w->ParticleCount(); });
}

// Writes the data of all particles into the buffer of argument 0. The result remains -1 even when
// data is written, so a script has to look in the buffer.
void F_PhysicsParticleGetData(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_InitReal(&result, -1.0);
    CPhysicsWorld* world = WorldOrReport("physics_particle_data");
    if (world == nullptr) return;
    // The range runs from its first index up to, but not including, its end, so 0 and the particle
    // count cover everything.
    if (IBuffer* buffer = ParticleBuffer(args, 0))
        world->WriteParticleData(buffer, Flags(args, 1), 0, world->ParticleCount());
}

// Writes one particle's data into a buffer, with the particle index as argument 0, the buffer as
// argument 1 and the flags as argument 2.
void F_PhysicsParticleGetDataParticle(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_InitReal(&result, -1.0);
    CPhysicsWorld* world = WorldOrReport("physics_particle_get_data_particle");
    if (world == nullptr) return;
    // Three arguments are read where two are declared: one a call leaves out
    // reads as undefined, never as whatever lies past the ones it brought.
    RValue read[3];
    // Fills all three entries whatever the count. With argc 2, entries 0 and 1 are copied and
    // entry 2 becomes undefined, so the reads below always find a set value. The copies are raw
    // bytes and bypass any copying RValue does itself, so they are borrowed for this call and args
    // must outlive them.
    for (int32_t i = 0; i < 3; ++i) {
        if (i < argc)
            std::memcpy(static_cast<void*>(&read[i]), &args[i], sizeof read[i]);
        else
            RValue_InitUndefined(&read[i]);
    }
    const int32_t index = Int(read, 0);
    // Index 5 gives the range from 5 to 6, which holds just that particle.
    if (IBuffer* buffer = ParticleBuffer(read, 1)) world->WriteParticleData(buffer, Flags(read, 2), index, index + 1);
}

// Starts a group from twelve arguments. The shape, point and end built-ins that follow take no
// group id, so they depend on the world to know which group is being built.
void F_PhysicsParticleGroupBegin(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (CPhysicsWorld* world = WorldOrReport("physics_particle_group_begin"))
        world->BeginParticleGroup(Flags(args, 0), Flags(args, 1), Float(args, 2), Float(args, 3), Float(args, 4),
                                  Float(args, 5), Float(args, 6), Float(args, 7), Int(args, 8), Float(args, 9),
                                  Float(args, 10), Int(args, 11));
}

// Gives the group being built a circular shape from one float; the group's other settings were
// given at its start.
void F_PhysicsParticleGroupCircle(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (CPhysicsWorld* world = WorldOrReport("physics_particle_group_circle"))
        world->SetParticleGroupCircle(Float(args, 0));
}

// Takes two floats for the box and, like the circle, names no group.
void F_PhysicsParticleGroupBox(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (CPhysicsWorld* world = WorldOrReport("physics_particle_group_box"))
        world->SetParticleGroupBox(Float(args, 0), Float(args, 1));
}

// Takes no arguments, because the corners arrive one at a time through
// physics_particle_group_add_point.
void F_PhysicsParticleGroupPolygon(RValue&, CInstance*, CInstance*, int32_t, RValue*)
{
    if (CPhysicsWorld* world = WorldOrReport("physics_particle_group_polygon")) world->SetParticleGroupPolygon();
}

// Adds a single point per call, so the order of the calls is the order in which the world receives
// the corners.
void F_PhysicsParticleGroupAddPoint(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (CPhysicsWorld* world = WorldOrReport("physics_particle_group_add_point"))
        world->AddParticleGroupPoint(Float(args, 0), Float(args, 1));
}

// Closes the sequence opened by physics_particle_group_begin. Its result is the only value the
// building calls return, so a script that wants to address the group later must keep it.
void F_PhysicsParticleGroupEnd(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue_InitReal(&result, -1.0);
    if (CPhysicsWorld* world = WorldOrReport("physics_particle_group_end"))
        RValue_InitReal(&result, world->EndParticleGroup());
}

// Passes both group ids in the script's order and returns nothing, so the result is left as it
// was.
void F_PhysicsParticleGroupJoin(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (CPhysicsWorld* world = WorldOrReport("physics_particle_group_join"))
        world->JoinParticleGroups(Int(args, 0), Int(args, 1));
}

// Deletes by group id; whether that group exists is left for the world to settle.
void F_PhysicsParticleGroupDelete(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (CPhysicsWorld* world = WorldOrReport("physics_particle_group_delete")) world->DeleteParticleGroup(Int(args, 0));
}

// Like the getters that follow, this differs from its neighbours only in the query and in the name
// used for the message.
void F_PhysicsParticleGroupCount(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    GroupValue(result, args, "physics_particle_group_count", Query::Count);
}

// Writes the data of one group, named by argument 0, into the buffer of argument 1, using the
// flags of argument 2. The result stays -1 throughout.
void F_PhysicsParticleGroupGetData(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_InitReal(&result, -1.0);
    CPhysicsWorld* world = WorldOrReport("physics_particle_group_get_data");
    if (world == nullptr) return;
    // Looked up before the group, so a missing buffer is reported whatever the group is; a group
    // without a range is passed over silently.
    IBuffer* buffer = ParticleBuffer(args, 1);
    int32_t first = 0, count = 0;
    // The group's particles form one run of indices. A first of 10 and a count of 4 give the range
    // from 10 to 14, which covers particles 10 to 13.
    if (buffer != nullptr && world->ParticleGroupRange(Int(args, 0), &first, &count))
        world->WriteParticleData(buffer, Flags(args, 2), first, first + count);
}

void F_PhysicsParticleGroupGetMass(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    GroupValue(result, args, "physics_particle_group_get_mass", Query::Mass);
}

void F_PhysicsParticleGroupGetInertia(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    GroupValue(result, args, "physics_particle_group_get_inertia", Query::Inertia);
}

void F_PhysicsParticleGroupGetCentreX(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    GroupValue(result, args, "physics_particle_group_get_centre_x", Query::CentreX);
}

void F_PhysicsParticleGroupGetCentreY(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    GroupValue(result, args, "physics_particle_group_get_centre_y", Query::CentreY);
}

void F_PhysicsParticleGroupGetVelX(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    GroupValue(result, args, "physics_particle_group_get_vel_x", Query::VelX);
}

void F_PhysicsParticleGroupGetVelY(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    GroupValue(result, args, "physics_particle_group_get_vel_y", Query::VelY);
}

// The null name makes GroupValue raise the world message without a function name; the flags getter
// does the same.
void F_PhysicsParticleGroupGetAngVel(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    GroupValue(result, args, nullptr, Query::AngularVelocity);
}

void F_PhysicsParticleGroupGetX(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    GroupValue(result, args, "physics_particle_group_get_x", Query::X);
}

void F_PhysicsParticleGroupGetY(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    GroupValue(result, args, "physics_particle_group_get_y", Query::Y);
}

void F_PhysicsParticleGroupGetAngle(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    GroupValue(result, args, "physics_particle_group_get_angle", Query::Angle);
}

// Changes the flags of the group itself, through a different call from the one that sets the flags
// of a single particle.
void F_PhysicsParticleSetGroupFlags(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (CPhysicsWorld* world = WorldOrReportPlain()) world->SetParticleGroupFlags(Int(args, 0), Flags(args, 1));
}

// The flags come back as a real through the same path as mass or position, so a script receives
// them as a number.
void F_PhysicsParticleGetGroupFlags(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    GroupValue(result, args, nullptr, Query::Flags);
}

// Like the four getters after it, this reads one setting of the whole particle system and answers
// -1 when the room has no world.
void F_PhysicsParticleGetMaxCount(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    Setting(result, "physics_particle_max_count", [](CPhysicsWorld* w) { return w->ParticleMaxCount(); });
}

void F_PhysicsParticleGetRadius(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    Setting(result, "physics_particle_radius", [](CPhysicsWorld* w) { return w->ParticleRadius(); });
}

void F_PhysicsParticleGetDensity(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    Setting(result, "physics_particle_density", [](CPhysicsWorld* w) { return w->ParticleDensity(); });
}

void F_PhysicsParticleGetDamping(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    Setting(result, "physics_particle_damping", [](CPhysicsWorld* w) { return w->ParticleDamping(); });
}

void F_PhysicsParticleGetGravityScale(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    Setting(result, "physics_particle_gravity_scale", [](CPhysicsWorld* w) { return w->ParticleGravityScale(); });
}

// Reads its argument as an integer, while the other four setters below take a float.
void F_PhysicsParticleSetMaxCount(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (CPhysicsWorld* world = WorldOrReport("physics_particle_set_max_count"))
        world->SetParticleMaxCount(Int(args, 0));
}

// Applies to the current room's world as a whole, since no particle or group is named.
void F_PhysicsParticleSetRadius(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (CPhysicsWorld* world = WorldOrReport("physics_particle_set_radius")) world->SetParticleRadius(Float(args, 0));
}

// Raises the plain message when there is no world, where the setters around it include their
// function name.
void F_PhysicsParticleSetDensity(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (CPhysicsWorld* world = WorldOrReportPlain()) world->SetParticleDensity(Float(args, 0));
}

void F_PhysicsParticleSetDamping(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (CPhysicsWorld* world = WorldOrReport("physics_particle_set_damping")) world->SetParticleDamping(Float(args, 0));
}

// The value is passed on without a range check here, so zero and negative scales reach the world
// as given.
void F_PhysicsParticleSetGravityScale(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (CPhysicsWorld* world = WorldOrReport("physics_particle_set_gravity_scale"))
        world->SetParticleGravityScale(Float(args, 0));
}
