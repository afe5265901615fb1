// The physics area: a ten-row pyramid of boxes on a static floor and a
// pendulum on a revolute joint, in the room's physics world. After 180 steps
// the control object prints every body's position and angle (the golden
// table), and how many collision events ran twice for one pair in one step
// (none should).
#include <cstdio>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "runner/compiled_code/compiled_code.h"
#include "runner/core/value/conversions.h"
#include "runner/instance/events/event_types.h"
#include "runner/instance/instance.h"
#include "tests/showcase/showcase_game.h"

namespace showcase {

namespace {

constexpr int32_t kRows = 10;
constexpr int32_t kBox = 24;  // pixels
constexpr int32_t kFloorTop = 640;
constexpr int32_t kPyramidCentre = 400;
constexpr int32_t kReportStep = 180;
constexpr int32_t kPivotX = 900, kPivotY = 120;
constexpr int32_t kBobX = 1100, kBobY = 120;

OVCVarRow& ref_physics_joint_revolute_create = ShowcaseBuiltin("physics_joint_revolute_create");

int32_t s_floorId = 0;
int32_t s_pivotId = 0;
int32_t s_bobId = 0;
std::vector<int32_t> s_bodies;  // ids of the bodies the table lists: the boxes, then the bob
int32_t s_steps = 0;
int32_t s_events = 0;
int32_t s_repeats = 0;
std::set<std::tuple<int32_t, int32_t, int32_t>> s_seen;  // (step, self, other)

// obj_phys_control, Create: physics_joint_revolute_create(pivot, bob, the
// pivot's centre, no limits, no motor, the two not colliding)
void Control_Create(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_obj_phys_control_Create_0");
    frame.line = 1;
    qwl::Value pivot(static_cast<double>(s_pivotId)), bob(static_cast<double>(s_bobId));
    qwl::Value anchorX(kPivotX + kBox / 2.0), anchorY(kPivotY + kBox / 2.0);
    qwl::Value zero(0.0), no(0.0);
    qwl::Value result;
    qwl::CallBuiltin(self, other, result.get(), ref_physics_joint_revolute_create, pivot, bob, anchorX, anchorY, zero,
                     zero, no, zero, zero, no, no);
    if (RValue_ToReal(result.get()) < 0) Say(self, other, "showcase: physics: no joint");
}

// obj_phys_control, Step: counts the steps. The pairs seen in the steps
// before are done with.
void Control_Step(CInstance*, CInstance*)
{
    qwl::ScriptFrame frame("qwl_Object_obj_phys_control_Step_0");
    frame.line = 1;
    s_seen.clear();
    ++s_steps;
}

// obj_phys_control, Draw: the table after the report step.
void Control_Draw(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_obj_phys_control_Draw_0");
    frame.line = 1;
    if (s_steps != kReportStep) return;
    char line[160];
    if (const CInstance* ground = Instance_FindById(s_floorId)) {
        std::snprintf(line, sizeof line, "showcase: physics: floor x %.3f y %.3f", ground->i_x, ground->i_y);
        Say(self, other, line);
    }
    for (size_t i = 0; i < s_bodies.size(); ++i) {
        const CInstance* body = Instance_FindById(s_bodies[i]);
        if (body == nullptr) {
            Say(self, other, "showcase: physics: body " + std::to_string(i) + " gone");
            continue;
        }
        std::snprintf(line, sizeof line, "showcase: physics: body %zu x %.3f y %.3f angle %.3f", i, body->i_x,
                      body->i_y, body->i_imageangle);
        Say(self, other, line);
    }
    std::snprintf(line, sizeof line, "showcase: physics: %d collision events, %d repeated in one step", s_events,
                  s_repeats);
    Say(self, other, line);
}

// obj_phys_box, Collision with a box or the floor: one event per instance of
// a touching pair per step.
void Box_Collision(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_obj_phys_box_Collision");
    frame.line = 1;
    ++s_events;
    if (!s_seen.emplace(s_steps, self->i_id, other->i_id).second) ++s_repeats;
}

gamedata::ObjectDescription PhysicsObject(const char* name, int32_t sprite, float density, int32_t width,
                                          int32_t height)
{
    gamedata::ObjectDescription object;
    object.name = name;
    object.sprite = sprite;
    object.physics.enabled = true;
    object.physics.shape = 1;  // a box from its points
    object.physics.density = density;
    object.physics.friction = 0.6f;
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    object.physics.points = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    return object;
}

}  // namespace

void AddPhysicsArea(ShowcaseBuilder& builder)
{
    gamedata::GameDescription& game = builder.Game();
    const int32_t sprite = static_cast<int32_t>(game.sprites.size());
    game.sprites.push_back(SolidSprite("spr_phys_box", kBox, 0xFF3080E0));

    const int32_t floor = builder.AddObject(PhysicsObject("obj_phys_floor", sprite, 0.0f, 1200, 20));
    const int32_t pivot = builder.AddObject(PhysicsObject("obj_phys_pivot", sprite, 0.0f, kBox, kBox));
    const int32_t bob = builder.AddObject(PhysicsObject("obj_phys_bob", sprite, 1.0f, kBox, kBox));
    gamedata::ObjectDescription boxObject = PhysicsObject("obj_phys_box", sprite, 1.0f, kBox, kBox);
    const int32_t box = static_cast<int32_t>(game.objects.size());
    const int32_t collision = builder.Code("Object_obj_phys_box_Collision", Box_Collision);
    boxObject.events = {{EVENT_COLLISION, box, collision}, {EVENT_COLLISION, floor, collision}};
    builder.AddObject(boxObject);
    gamedata::ObjectDescription control;
    control.name = "obj_phys_control";
    control.events = {{EVENT_CREATE, 0, builder.Code("Object_obj_phys_control_Create_0", Control_Create)},
                      {EVENT_STEP, 0, builder.Code("Object_obj_phys_control_Step_0", Control_Step)},
                      {EVENT_DRAW, 0, builder.Code("Object_obj_phys_control_Draw_0", Control_Draw)}};
    const int32_t controlObject = builder.AddObject(control);

    gamedata::RoomDescription room;
    room.physicsWorld = true;
    room.gravityY = 10.0f;
    room.pixelsToMetres = 0.1f;
    room.colour = 0x302020;
    s_floorId = builder.NextInstanceId();
    room.instances.push_back({40, kFloorTop, floor, s_floorId});
    s_bodies.clear();
    for (int32_t row = 0; row < kRows; ++row) {
        const int32_t count = kRows - row;
        const int32_t left = kPyramidCentre - count * kBox / 2;
        for (int32_t i = 0; i < count; ++i) {
            const int32_t id = builder.NextInstanceId();
            room.instances.push_back({left + i * kBox, kFloorTop - (row + 1) * kBox, box, id});
            s_bodies.push_back(id);
        }
    }
    s_pivotId = builder.NextInstanceId();
    room.instances.push_back({kPivotX, kPivotY, pivot, s_pivotId});
    s_bobId = builder.NextInstanceId();
    room.instances.push_back({kBobX, kBobY, bob, s_bobId});
    s_bodies.push_back(s_bobId);
    room.instances.push_back({0, 0, controlObject, builder.NextInstanceId()});
    builder.AddRoom("physics", room);
}

}  // namespace showcase
