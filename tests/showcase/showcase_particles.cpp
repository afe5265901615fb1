// The particles area: a system made from a particle-system asset, three of
// the engine's effects made again every 20 steps, and a system on the room's
// "Particles" layer whose type and emitter the code sets up, all from a
// seeded random stream. Its frames 30 and 90 are golden images. Leaving the
// room destroys the two systems and the type, so that a run can come back.
// A second room, rm_particles_kept, runs the same code but keeps what it
// made: every entry adds two systems and a type that live to the run's end,
// which the driver's soak check is shown to find.
#include "runner/compiled_code/compiled_code.h"
#include "runner/instance/events/event_types.h"
#include "runner/instance/instance.h"
#include "tests/showcase/showcase_game.h"

namespace showcase {

namespace {

constexpr int32_t kSeed = 20260517;
constexpr int32_t kEffectPeriod = 20;

OVCVarRow& ref_random_set_seed = ShowcaseBuiltin("random_set_seed");
OVCVarRow& ref_part_system_create = ShowcaseBuiltin("part_system_create");
OVCVarRow& ref_part_system_create_layer = ShowcaseBuiltin("part_system_create_layer");
OVCVarRow& ref_part_system_position = ShowcaseBuiltin("part_system_position");
OVCVarRow& ref_part_type_create = ShowcaseBuiltin("part_type_create");
OVCVarRow& ref_part_type_shape = ShowcaseBuiltin("part_type_shape");
OVCVarRow& ref_part_type_size = ShowcaseBuiltin("part_type_size");
OVCVarRow& ref_part_type_colour2 = ShowcaseBuiltin("part_type_colour2");
OVCVarRow& ref_part_type_speed = ShowcaseBuiltin("part_type_speed");
OVCVarRow& ref_part_type_direction = ShowcaseBuiltin("part_type_direction");
OVCVarRow& ref_part_type_life = ShowcaseBuiltin("part_type_life");
OVCVarRow& ref_part_emitter_create = ShowcaseBuiltin("part_emitter_create");
OVCVarRow& ref_part_emitter_region = ShowcaseBuiltin("part_emitter_region");
OVCVarRow& ref_part_emitter_stream = ShowcaseBuiltin("part_emitter_stream");
OVCVarRow& ref_effect_create_above = ShowcaseBuiltin("effect_create_above");
OVCVarRow& ref_effect_create_below = ShowcaseBuiltin("effect_create_below");
OVCVarRow& ref_part_system_destroy = ShowcaseBuiltin("part_system_destroy");
OVCVarRow& ref_part_type_destroy = ShowcaseBuiltin("part_type_destroy");

int32_t s_steps = 0;
// What Create made, for Room End to destroy.
struct Made {
    qwl::Value asset, system, disk;
};
Made s_made;

// obj_part_control, Create:
//   random_set_seed(kSeed)
//   var asset = part_system_create(ps_showcase); part_system_position(asset, 320, 360)
//   var layered = part_system_create_layer("Particles", false)
//   var disk = part_type_create(); part_type_shape(disk, pt_shape_disk); ...
//   var emitter = part_emitter_create(layered); part_emitter_region(...); part_emitter_stream(layered, emitter, disk, 3)
void Control_Create(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_obj_part_control_Create_0");
    frame.line = 1;
    s_steps = 0;
    Call(self, other, ref_random_set_seed, static_cast<double>(kSeed));
    frame.line = 2;
    const qwl::Value& asset = s_made.asset = Call(self, other, ref_part_system_create, 0.0);
    Call(self, other, ref_part_system_position, asset, 320.0, 360.0);
    frame.line = 3;
    const qwl::Value& system = s_made.system =
        Call(self, other, ref_part_system_create_layer, qwl::Value("Particles"), 0.0);
    frame.line = 4;
    const qwl::Value& disk = s_made.disk = Call(self, other, ref_part_type_create);
    Call(self, other, ref_part_type_shape, disk, 1.0);  // pt_shape_disk
    Call(self, other, ref_part_type_size, disk, 0.1, 0.3, 0.0, 0.0);
    Call(self, other, ref_part_type_colour2, disk, static_cast<double>(0x40F0F0), static_cast<double>(0xF04080));
    Call(self, other, ref_part_type_speed, disk, 1.0, 4.0, 0.0, 0.0);
    Call(self, other, ref_part_type_direction, disk, 0.0, 360.0, 0.0, 0.0);
    Call(self, other, ref_part_type_life, disk, 30.0, 60.0);
    frame.line = 5;
    const qwl::Value emitter = Call(self, other, ref_part_emitter_create, system);
    Call(self, other, ref_part_emitter_region, system, emitter, 560.0, 720.0, 420.0, 580.0, 0.0, 0.0);
    Call(self, other, ref_part_emitter_stream, system, emitter, disk, 3.0);
}

// obj_part_control, Step: every kEffectPeriod steps an explosion and a ring
// above the instances and a firework below them.
void Control_Step(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_obj_part_control_Step_0");
    frame.line = 1;
    if (s_steps++ % kEffectPeriod != 0) return;
    frame.line = 2;
    Call(self, other, ref_effect_create_above, 0.0, 960.0, 160.0, 2.0, static_cast<double>(0x2080FF));  // ef_explosion
    Call(self, other, ref_effect_create_above, 1.0, 1100.0, 400.0, 1.0, static_cast<double>(0xFFC040));  // ef_ring
    Call(self, other, ref_effect_create_below, 3.0, 960.0, 560.0, 1.0, static_cast<double>(0x60FF60));  // ef_firework
}

// obj_part_control, Room End:
//   part_system_destroy(asset); part_system_destroy(layered); part_type_destroy(disk)
// (the layered system's emitter goes with it).
void Control_RoomEnd(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_obj_part_control_Other_5");
    frame.line = 1;
    Call(self, other, ref_part_system_destroy, s_made.asset);
    Call(self, other, ref_part_system_destroy, s_made.system);
    frame.line = 2;
    Call(self, other, ref_part_type_destroy, s_made.disk);
    s_made = Made{};
}

gamedata::ParticleEmitterDescription StarEmitter()
{
    gamedata::ParticleEmitterDescription e;
    e.name = "pe_stars";
    e.mode = 0;  // a stream
    e.number = 2.0f;
    e.regionShape = 0;
    e.centreX = 0.0f;
    e.centreY = 0.0f;
    e.width = 160.0f;
    e.height = 80.0f;
    e.shape = 4;  // pt_shape_star
    e.colour[0] = 0xFF40E0FFu;
    e.colour[1] = 0xFF4080FFu;
    e.colour[2] = 0x40FF4040u;
    e.lifeMin = 40.0f;
    e.lifeMax = 70.0f;
    e.sizeXMin = e.sizeYMin = 0.2f;
    e.sizeXMax = e.sizeYMax = 0.5f;
    e.speedMin = 1.0f;
    e.speedMax = 2.5f;
    e.dirMin = 60.0f;
    e.dirMax = 120.0f;
    e.gravAmount = 0.05f;
    return e;
}

}  // namespace

namespace {

// rm_<area>: the instance of the object on its "Instances" layer and the
// "Particles" layer the code puts a system on.
void AddRoom(ShowcaseBuilder& builder, const char* area, int32_t object)
{
    gamedata::RoomDescription room;
    room.colour = 0x201810;
    room.recordVersion = 2;
    gamedata::RoomLayerDescription instances;
    instances.name = "Instances";
    instances.id = 1;
    const int32_t id = builder.NextInstanceId();
    instances.instanceIds = {id};
    gamedata::RoomLayerDescription particles;
    particles.name = "Particles";
    particles.id = 2;
    particles.type = gamedata::ROOM_LAYER_ASSETS;
    particles.depth = 100;
    room.layers = {instances, particles};
    room.instances = {{0, 0, object, id}};
    builder.AddRoom(area, room);
}

}  // namespace

void AddParticlesArea(ShowcaseBuilder& builder)
{
    gamedata::GameDescription& game = builder.Game();
    const int32_t emitter = static_cast<int32_t>(game.particleEmitters.size());
    game.particleEmitters.push_back(StarEmitter());
    gamedata::ParticleSystemDescription system;
    system.name = "ps_showcase";
    system.emitters = {emitter};
    game.particleSystems.push_back(system);

    gamedata::ObjectDescription control;
    control.name = "obj_part_control";
    control.events = {{EVENT_CREATE, 0, builder.Code("Object_obj_part_control_Create_0", Control_Create)},
                      {EVENT_STEP, 0, builder.Code("Object_obj_part_control_Step_0", Control_Step)},
                      {EVENT_OTHER, EVENT_OTHER_ROOM_END,
                       builder.Code("Object_obj_part_control_Other_5", Control_RoomEnd)}};
    AddRoom(builder, "particles", builder.AddObject(control));
}

void AddParticlesKeptArea(ShowcaseBuilder& builder)
{
    gamedata::ObjectDescription keeper;
    keeper.name = "obj_part_keeper";
    keeper.events = {{EVENT_CREATE, 0, builder.Code("Object_obj_part_control_Create_0", Control_Create)},
                     {EVENT_STEP, 0, builder.Code("Object_obj_part_control_Step_0", Control_Step)}};
    AddRoom(builder, "particles_kept", builder.AddObject(keeper));
}

}  // namespace showcase
