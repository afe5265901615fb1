// The skeleton area: one skeleton sprite (a body and an arm that waves) on
// every road a game draws a sprite by. Top row, left to right: default
// drawing with the simple-draw flag on, default drawing turned and tinted
// (flag off), draw_self, and draw_sprite_ext of the instance's own sprite
// (posed by its own state). Bottom row: draw_sprite and draw_sprite_ext from
// an instance showing no sprite, the same sprite drawn into a surface bound
// through the compiled code's direct target entry, and a sprite element on
// an asset layer. The frames 30 and 75 are golden images; the caption set
// through the direct caption entry and the sprite's information are golden
// text.
#include <cstdint>
#include <string>

#include "runner/compiled_code/compiled_code.h"
#include "runner/core/object/object_base.h"
#include "runner/core/value/conversions.h"
#include "runner/draw/graphics_fast_entries.h"
#include "runner/instance/events/event_types.h"
#include "runner/instance/instance.h"
#include "runner/window/window_display_builtins.h"
#include "tests/showcase/showcase_game.h"

namespace showcase {

namespace {

OVCVarRow& ref_draw_self = ShowcaseBuiltin("draw_self");
OVCVarRow& ref_draw_sprite = ShowcaseBuiltin("draw_sprite");
OVCVarRow& ref_draw_sprite_ext = ShowcaseBuiltin("draw_sprite_ext");
OVCVarRow& ref_draw_surface = ShowcaseBuiltin("draw_surface");
OVCVarRow& ref_draw_clear_alpha = ShowcaseBuiltin("draw_clear_alpha");
OVCVarRow& ref_surface_create = ShowcaseBuiltin("surface_create");
OVCVarRow& ref_surface_exists = ShowcaseBuiltin("surface_exists");
OVCVarRow& ref_surface_reset_target = ShowcaseBuiltin("surface_reset_target");
OVCVarRow& ref_window_get_caption = ShowcaseBuiltin("window_get_caption");
OVCVarRow& ref_sprite_get_info = ShowcaseBuiltin("sprite_get_info");
OVCVarRow& ref_variable_instance_set = ShowcaseBuiltin("variable_instance_set");

int32_t s_skeleton = -1;
double s_surface = -1;

// The page: the body's region (orange, a dark band across its middle) and
// the arm's (pale blue, its far end white).
gamedata::SkeletonSpriteDescription SkeletonArt()
{
    gamedata::SkeletonSpriteDescription art;
    art.atlas =
        "page: figure.png\n"
        "size: 64, 32\n"
        "region: body\n"
        "xy: 0, 0\n"
        "size: 24, 12\n"
        "region: arm\n"
        "xy: 0, 16\n"
        "size: 16, 6\n";
    art.json = R"({
  "skeleton": { "name": "figure", "width": 140, "height": 80 },
  "bones": [
    { "name": "root" },
    { "name": "torso", "parent": "root", "y": 10 },
    { "name": "arm", "parent": "torso", "x": 40, "rotation": 30, "length": 64 }
  ],
  "slots": [
    { "name": "body", "bone": "torso", "attachment": "body" },
    { "name": "arm", "bone": "arm", "attachment": "arm", "color": "c0ffc0ff" }
  ],
  "skins": [ { "name": "default", "attachments": {
    "body": { "body": { "width": 96, "height": 48 } },
    "arm": { "arm": { "x": 32, "width": 64, "height": 24 } } } } ],
  "animations": {
    "wave": { "bones": { "arm": { "rotate": [
      { "time": 0, "angle": 0 }, { "time": 0.5, "angle": 70 }, { "time": 1, "angle": 0 } ] } } }
  }
})";
    gamedata::SkeletonSpriteDescription::Page page;
    page.width = 64;
    page.height = 32;
    page.pixels.assign(64 * 32, 0u);
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 24; ++x)
            page.pixels[static_cast<size_t>(y * 64 + x)] = y / 4 == 1 ? 0xFF104080u : 0xFF2090F0u;
    for (int32_t y = 16; y < 22; ++y)
        for (int32_t x = 0; x < 16; ++x)
            page.pixels[static_cast<size_t>(y * 64 + x)] = x >= 12 ? 0xFFFFFFFFu : 0xFFF0C080u;
    art.pages = {page};
    return art;
}

void Set(CInstance* self, CInstance* other, const char* name, double value)
{
    Call(self, other, ref_variable_instance_set, qwl::Target(self), name, value);
}

// obj_skel_simple, Create: image_alpha = 0.5; image_alpha = 1 (the simple-draw flag comes on)
void Simple_Create(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_obj_skel_simple_Create_0");
    frame.line = 1;
    Set(self, other, "image_alpha", 0.5);
    frame.line = 2;
    Set(self, other, "image_alpha", 1.0);
}

// obj_skel_turned, Create: image_angle = 25; image_blend = c_yellow; image_xscale = 1.25
void Turned_Create(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_obj_skel_turned_Create_0");
    frame.line = 1;
    Set(self, other, "image_angle", 25.0);
    Set(self, other, "image_blend", 0x00FFFF);
    Set(self, other, "image_xscale", 1.25);
}

// obj_skel_self, Draw: draw_self()
void Self_Draw(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_obj_skel_self_Draw_0");
    frame.line = 1;
    Call(self, other, ref_draw_self);
}

// obj_skel_own, Draw: draw_sprite_ext(sprite_index, image_index, x, y, 1.3, 0.8, -20, c_aqua, 0.8)
void Own_Draw(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_obj_skel_own_Draw_0");
    frame.line = 1;
    Call(self, other, ref_draw_sprite_ext, static_cast<double>(self->i_spriteindex), self->i_imageindex, self->i_x,
         self->i_y, 1.3, 0.8, -20.0, static_cast<double>(0xFFFF00), 0.8);
}

// obj_skel_drawer (no sprite), Create: window_set_caption (directly); the
// caption and the sprite's information reported.
void Drawer_Create(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_obj_skel_drawer_Create_0");
    frame.line = 1;
    GR_Window_SetCaptionFast("Skeletons on every road");
    frame.line = 2;
    const qwl::Value caption = Call(self, other, ref_window_get_caption);
    Say(self, other, std::string("showcase: skeleton: caption \"") + RValue_GetStringOrEmpty(caption.get()) + "\"");
    frame.line = 3;
    qwl::Value info = Call(self, other, ref_sprite_get_info, static_cast<double>(s_skeleton));
    OVObjectBase* object = info->obj;
    const auto number = [&](const char* key) {
        const RValue* member = OVObjectBase_FindMember(object, key);
        return member != nullptr ? std::to_string(static_cast<int64_t>(RValue_ToReal(member))) : std::string("none");
    };
    std::string line =
        "showcase: skeleton: type " + number("type") + ", num_atlas " + number("num_atlas") + ", animations";
    const RValue* names = OVObjectBase_FindMember(object, "animation_names");
    for (int32_t i = 0; names != nullptr && RValue_Kind(names) == VALUE_ARRAY && i < names->arr->m_length; ++i)
        line += std::string(" ") + RValue_GetStringOrEmpty(&names->arr->m_pItems[i]);
    Say(self, other, line);
}

// obj_skel_drawer, Draw: draw_sprite and draw_sprite_ext of the skeleton
// from an instance that does not show it; then the skeleton drawn into a
// surface (made on first use) and the surface drawn.
void Drawer_Draw(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_obj_skel_drawer_Draw_0");
    const auto sprite = static_cast<double>(s_skeleton);
    frame.line = 1;
    Call(self, other, ref_draw_sprite, sprite, 0.0, 160.0, 520.0);
    frame.line = 2;
    Call(self, other, ref_draw_sprite_ext, sprite, 20.0, 420.0, 520.0, 0.8, 1.4, 15.0, static_cast<double>(0xFF80FF),
         1.0);
    frame.line = 3;
    if (!RValue_ToBool(Call(self, other, ref_surface_exists, s_surface).get()))
        s_surface = RValue_ToReal(Call(self, other, ref_surface_create, 200.0, 160.0).get());
    frame.line = 4;
    GR_Surface_SetTargetSingle(static_cast<int32_t>(s_surface));
    Call(self, other, ref_draw_clear_alpha, static_cast<double>(0x402010), 1.0);
    Call(self, other, ref_draw_sprite, sprite, 10.0, 70.0, 80.0);
    Call(self, other, ref_surface_reset_target);
    frame.line = 5;
    Call(self, other, ref_draw_surface, s_surface, 600.0, 440.0);
}

}  // namespace

void AddSkeletonArea(ShowcaseBuilder& builder)
{
    gamedata::GameDescription& game = builder.Game();
    gamedata::SpriteDescription figure;
    figure.name = "spr_skel_figure";
    figure.width = 140;
    figure.height = 80;
    figure.collisionKind = 0;
    figure.bboxMode = 1;
    figure.skeleton = SkeletonArt();
    s_skeleton = static_cast<int32_t>(game.sprites.size());
    game.sprites.emplace_back(std::move(figure));

    const auto object = [&](const char* name, int32_t sprite, std::vector<gamedata::EventDescription> events) {
        gamedata::ObjectDescription described;
        described.name = name;
        described.sprite = sprite;
        described.events = std::move(events);
        return builder.AddObject(described);
    };
    const int32_t simple = object("obj_skel_simple", s_skeleton,
                                  {{EVENT_CREATE, 0, builder.Code("Object_obj_skel_simple_Create_0", Simple_Create)}});
    const int32_t turned = object("obj_skel_turned", s_skeleton,
                                  {{EVENT_CREATE, 0, builder.Code("Object_obj_skel_turned_Create_0", Turned_Create)}});
    const int32_t self =
        object("obj_skel_self", s_skeleton, {{EVENT_DRAW, 0, builder.Code("Object_obj_skel_self_Draw_0", Self_Draw)}});
    const int32_t own =
        object("obj_skel_own", s_skeleton, {{EVENT_DRAW, 0, builder.Code("Object_obj_skel_own_Draw_0", Own_Draw)}});
    const int32_t drawer = object("obj_skel_drawer", -1,
                                  {{EVENT_CREATE, 0, builder.Code("Object_obj_skel_drawer_Create_0", Drawer_Create)},
                                   {EVENT_DRAW, 0, builder.Code("Object_obj_skel_drawer_Draw_0", Drawer_Draw)}});

    gamedata::RoomDescription room;
    room.colour = 0x202020;
    room.recordVersion = 2;
    gamedata::RoomLayerDescription instances;
    instances.name = "Instances";
    instances.id = 1;
    const struct {
        int32_t object;
        int32_t x, y;
    } placed[] = {{simple, 160, 200}, {turned, 420, 200}, {self, 680, 200}, {own, 940, 200}, {drawer, 0, 0}};
    for (const auto& place : placed) {
        const int32_t id = builder.NextInstanceId();
        instances.instanceIds.push_back(id);
        room.instances.push_back({place.x, place.y, place.object, id});
    }
    gamedata::RoomLayerDescription assets;
    assets.name = "Assets";
    assets.id = 2;
    assets.type = gamedata::ROOM_LAYER_ASSETS;
    assets.depth = 100;
    gamedata::RoomLayerSpriteDescription element;
    element.name = "figure_element";
    element.asset = s_skeleton;
    element.x = 1000;
    element.y = 520;
    element.xScale = 1.2f;
    element.yScale = 1.2f;
    element.angle = -10.0f;
    assets.sprites = {element};
    room.layers = {instances, assets};
    builder.AddRoom("skeleton", room);
}

}  // namespace showcase
