// The paths, timelines and sequences area: a square follows a smooth closed
// path (drawn beneath it) at 4 pixels a step; a clock object's timeline
// changes its colour at steps 40 and 80 and reports where the square stood;
// and a sequence on the room's "Sequences" layer moves a tinted panel, an
// instance it makes, a caption and a striped band seen only through a clip
// mask. The room's frames 60 and 120 are golden images, the moments' lines
// golden text.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "runner/compiled_code/compiled_code.h"
#include "runner/instance/events/event_types.h"
#include "runner/instance/instance.h"
#include "tests/showcase/showcase_game.h"

namespace showcase {

namespace {

using gamedata::SequenceField;
using gamedata::SequenceKeyframeDescription;
using gamedata::SequenceTrackDescription;
using Fields = std::vector<SequenceField>;

constexpr double kPathSpeed = 4.0;
constexpr double kPathRestart = 1.0;       // path_action_restart
constexpr float kSequenceLength = 180.0f;  // frames 60 and 120 fall a third and two thirds in
// All bits set, where a real index would be. It is kept unsigned, like the 0u beside it in the key
// fields.
constexpr uint32_t kNoCurve = static_cast<uint32_t>(-1);
// The parameters a real or colour sub-track drives, by its sub type.
constexpr int32_t kBlendMultiply = 10;
constexpr int32_t kPosition = 14;
constexpr int32_t kScale = 15;

OVCVarRow& ref_path_start = ShowcaseBuiltin("path_start");
OVCVarRow& ref_draw_path = ShowcaseBuiltin("draw_path");
OVCVarRow& ref_draw_set_colour = ShowcaseBuiltin("draw_set_colour");
OVCVarRow& ref_variable_instance_set = ShowcaseBuiltin("variable_instance_set");

// These statics carry what AddPathsArea learns to the event functions, which receive only self and
// other. The indices stay -1 until the path and the timeline are registered, so the area must be
// built before its room runs.
int32_t s_path = -1;
int32_t s_timeline = -1;
int32_t s_runnerId = 0;
// Grey until the first moment. Moment writes it and Clock_Draw reads it, so a moment needs no
// drawing of its own.
uint32_t s_clockColour = 0x808080;

// obj_path_runner, Create: path_start(pth_showcase, 4, path_action_restart, true)
void Runner_Create(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_obj_path_runner_Create_0");
    // frame.line is set before the calls of each script line, so that the frame names the line
    // being run.
    frame.line = 1;
    Call(self, other, ref_path_start, static_cast<double>(s_path), kPathSpeed, kPathRestart, 1.0);
}

// obj_path_runner, Draw: the path in grey, and the runner as a square on it.
void Runner_Draw(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_obj_path_runner_Draw_0");
    frame.line = 1;
    // The colour is set first because draw_path takes none of its own.
    Call(self, other, ref_draw_set_colour, static_cast<double>(0x909090));
    // The closing 1.0 asks for the path's absolute coordinates, as path_start does in
    // Runner_Create, so the curve and the square's route coincide. The path is drawn before the
    // square, which therefore covers it.
    Call(self, other, ref_draw_path, static_cast<double>(s_path), 0.0, 0.0, 1.0);
    frame.line = 2;
    // The position is the square's centre: at the first path point (300, 140) the corners are
    // (288, 128) and (312, 152).
    FillRect(self, other, self->i_x - 12, self->i_y - 12, self->i_x + 12, self->i_y + 12, 0x30A0FF);
}

// obj_path_clock, Create: timeline_index = tl_showcase; timeline_running = true
void Clock_Create(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_obj_path_clock_Create_0");
    frame.line = 1;
    const qwl::Value me = qwl::Target(self);
    // The timeline is chosen before it is set running, so the clock never runs without one.
    Call(self, other, ref_variable_instance_set, me, "timeline_index", static_cast<double>(s_timeline));
    frame.line = 2;
    Call(self, other, ref_variable_instance_set, me, "timeline_running", 1.0);
}

// Here the position is the square's top left corner, not its centre: placed at (40, 620), the
// clock reaches to (103, 683).
void Clock_Draw(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_obj_path_clock_Draw_0");
    frame.line = 1;
    FillRect(self, other, self->i_x, self->i_y, self->i_x + 63, self->i_y + 63, s_clockColour);
}

// A moment: the clock's new colour, and where the runner stands on its path.
void Moment(CInstance* self, CInstance* other, int32_t step, uint32_t colour)
{
    // The colour is stored before the runner is looked up, so the clock changes even when there is
    // no runner to report.
    s_clockColour = colour;
    const CInstance* runner = Instance_FindById(s_runnerId);
    char line[128];
    // Both pointers are tested before the other branch reads through them: the instance may be
    // gone, or it may exist without a path.
    if (runner == nullptr || runner->pPath == nullptr)
        std::snprintf(line, sizeof line, "showcase: paths: moment %d, the runner is off its path", step);
    else
        std::snprintf(line, sizeof line, "showcase: paths: moment %d, runner at (%.1f, %.1f), path_position %.4f", step,
                      runner->i_x, runner->i_y, runner->pPath->i_pathposition);
    Say(self, other, line);
}

// A moment's code receives only self and other, so each moment has its own function that fixes the
// step and the colour. The step given here is only printed; the one that decides when it runs is
// in the timeline's moments in AddPathsArea, and the two must agree.
void Timeline_Moment40(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Timeline_tl_showcase_40");
    frame.line = 1;
    Moment(self, other, 40, 0x40C040);
}

void Timeline_Moment80(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Timeline_tl_showcase_80");
    frame.line = 1;
    Moment(self, other, 80, 0x4040E0);
}

// Starts from a one-pixel solid sprite to get the remaining settings, then replaces the frame and
// the size. The pixel count must stay width * height, as the rows are stored one after another.
gamedata::SpriteDescription StripedSprite(const char* name, int32_t width, int32_t height)
{
    gamedata::SpriteDescription sprite = SolidSprite(name, 1, 0);
    std::vector<uint32_t> pixels(static_cast<size_t>(width * height));
    // The sum x + y makes the stripes diagonal, and the integer division makes them 16 pixels wide
    // along a row. In row 0, pixels 0 to 15 give 0 and take the first colour, 16 to 31 give 1 and
    // take the second; in row 16 the second colour already starts at x = 0.
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            pixels[static_cast<size_t>(y * width + x)] = ((x + y) / 16) % 2 == 0 ? 0xFFF06020u : 0xFF40E0F0u;
    sprite.frames = {gamedata::SpriteFrameDescription{"", std::move(pixels)}};
    sprite.width = width;
    sprite.height = height;
    return sprite;
}

SequenceKeyframeDescription Key(float at, float length, std::vector<gamedata::SequenceChannelDescription> channels)
{
    SequenceKeyframeDescription keyframe;
    keyframe.key = at;
    keyframe.length = length;
    keyframe.channels = std::move(channels);
    return keyframe;
}

// Tracks nest: a parameter such as position is a sub-track of the track it drives. Keys may be
// empty, as in the clip mask's tracks, which only hold others.
SequenceTrackDescription Track(const char* type, const char* name, std::vector<SequenceKeyframeDescription> keys,
                               std::vector<SequenceTrackDescription> subTracks = {})
{
    SequenceTrackDescription track;
    track.typeName = type;
    track.name = name;
    track.keyframes = std::move(keys);
    track.subTracks = std::move(subTracks);
    return track;
}

// A two-channel real track (position, scale) from a to b over the sequence.
SequenceTrackDescription Pair(const char* name, int32_t parameter, float ax, float ay, float bx, float by)
{
    // One key carries both values, x in channel 0 and y in channel 1.
    const auto at = [](float key, float x, float y) {
        return Key(key, 1.0f, {{0, Fields{x, 0u, kNoCurve}}, {1, Fields{y, 0u, kNoCurve}}});
    };
    // Frames count from 0, so the end value sits on frame 179, the last of 180. Its key of length
    // 1 ends exactly where the sequence does.
    SequenceTrackDescription track = Track("GMRealTrack", name, {at(0.0f, ax, ay), at(kSequenceLength - 1.0f, bx, by)});
    track.subType = parameter;
    return track;
}
SequenceTrackDescription Position(float ax, float ay, float bx, float by)
{
    return Pair("position", kPosition, ax, ay, bx, by);
}
SequenceTrackDescription Scale(float ax, float ay, float bx, float by) { return Pair("scale", kScale, ax, ay, bx, by); }

// A graphic track showing the sprite for the whole sequence.
SequenceTrackDescription Graphic(const char* name, int32_t sprite, std::vector<SequenceTrackDescription> parameters)
{
    // The single key starts at 0 and lasts all 180 frames. The sprite index is cast to unsigned,
    // so it must be a valid one: -1 would turn into 4294967295.
    return Track("GMGraphicTrack", name, {Key(0.0f, kSequenceLength, {{0, Fields{static_cast<uint32_t>(sprite)}}})},
                 std::move(parameters));
}

// The arguments are indices into the game's sprites and objects, so those must be registered
// before the sequence is built.
gamedata::SequenceDescription ShowcaseSequence(int32_t panel, int32_t mask, int32_t stripes, int32_t actor)
{
    gamedata::SequenceDescription sequence;
    sequence.name = "seq_showcase";
    sequence.playbackMode = 1;  // loop
    sequence.playbackSpeed = 60.0f;
    sequence.length = kSequenceLength;
    // A panel that crosses the top, going from white to orange.
    SequenceTrackDescription tint =
        Track("GMColourTrack", "blend_multiply",
              {Key(0.0f, 1.0f, {{0, Fields{0xFFFFFFFFu, 0u, kNoCurve}}}),
               Key(kSequenceLength - 1.0f, 1.0f, {{0, Fields{0xFF2080FFu, 0u, kNoCurve}}})});
    // Red is in the lowest byte of these colours: 0xFF2080FF is opaque with red FF, green 80 and
    // blue 20, hence orange.
    tint.subType = kBlendMultiply;
    // Positions count from the sequence's place in the room, (640, 80), so the panel goes from x
    // 640 to 1040 while its 64 pixels stretch to 128.
    SequenceTrackDescription panelTrack = Graphic("panel", panel, {Position(0, 0, 400, 0), Scale(1, 1, 2, 1), tint});
    // An instance of obj_seq_actor, made and moved by the sequence.
    SequenceTrackDescription actorTrack =
        Track("GMInstanceTrack", "actor", {Key(0.0f, kSequenceLength, {{0, Fields{static_cast<uint32_t>(actor)}}})},
              {Position(0, 120, 360, 200)});
    // A caption in the default font, twice its size.
    SequenceTrackDescription caption =
        Track("GMTextTrack", "caption",
              {Key(0.0f, kSequenceLength,
                   {{0, Fields{std::optional<std::string>("Paths, timelines, sequences"), 0u, 0u, kNoCurve}}})},
              {Position(0, 240, 40, 240), Scale(2, 2, 2, 2)});
    // A striped band sliding under a square window: only the window's part shows.
    SequenceTrackDescription maskPart =
        Track("GMClipMask_Mask", "mask", {}, {Graphic("window", mask, {Position(120, 360, 120, 360)})});
    // If both sprites are placed by their top left corners, the window spans x 120 to 216 and the
    // band starts at 0 to 320, filling it. By the end the band begins at 160, so the window's left
    // 40 pixels are empty.
    SequenceTrackDescription subjectPart =
        Track("GMClipMask_Subject", "subject", {}, {Graphic("band", stripes, {Position(0, 340, 160, 340)})});
    SequenceTrackDescription clip = Track("GMClipMaskTrack", "clip", {}, {maskPart, subjectPart});
    sequence.tracks = {panelTrack, actorTrack, caption, clip};
    return sequence;
}

}  // namespace

// Works from the parts to the whole, since each step needs indices from the one before: sprites,
// then objects, then the sequence that names both, then the room.
void AddPathsArea(ShowcaseBuilder& builder)
{
    gamedata::GameDescription& game = builder.Game();

    gamedata::PathDescription path;
    path.name = "pth_showcase";
    path.kind = 1;  // smooth
    path.closed = true;
    path.precision = 4;
    path.points = {{300, 140, 100}, {480, 220, 100}, {500, 420, 100},
                   {320, 560, 100}, {120, 440, 100}, {110, 240, 100}};
    // The index is the table's size before the path is appended; taken afterwards, it would point
    // one past it.
    s_path = static_cast<int32_t>(game.paths.size());
    game.paths.emplace_back(path);

    gamedata::TimelineDescription timeline;
    timeline.name = "tl_showcase";
    timeline.moments = {{40, builder.Code("Timeline_tl_showcase_40", Timeline_Moment40)},
                        {80, builder.Code("Timeline_tl_showcase_80", Timeline_Moment80)}};
    s_timeline = static_cast<int32_t>(game.timelines.size());
    game.timelines.emplace_back(timeline);

    const auto addSprite = [&game](gamedata::SpriteDescription sprite) {
        // Here the sprite is appended first, so its index is the new size less one.
        game.sprites.emplace_back(std::move(sprite));
        return static_cast<int32_t>(game.sprites.size() - 1);
    };
    const int32_t panel = addSprite(SolidSprite("spr_seq_panel", 64, 0xFFFFFFFF));
    const int32_t window = addSprite(SolidSprite("spr_seq_window", 96, 0xFFFFFFFF));
    const int32_t stripes = addSprite(StripedSprite("spr_seq_band", 320, 128));
    const int32_t actorSprite = addSprite(SolidSprite("spr_seq_actor", 32, 0xFF40C040));

    gamedata::ObjectDescription runner;
    runner.name = "obj_path_runner";
    runner.events = {{EVENT_CREATE, 0, builder.Code("Object_obj_path_runner_Create_0", Runner_Create)},
                     {EVENT_DRAW, 0, builder.Code("Object_obj_path_runner_Draw_0", Runner_Draw)}};
    const int32_t runnerObject = builder.AddObject(runner);
    gamedata::ObjectDescription clock;
    clock.name = "obj_path_clock";
    clock.events = {{EVENT_CREATE, 0, builder.Code("Object_obj_path_clock_Create_0", Clock_Create)},
                    {EVENT_DRAW, 0, builder.Code("Object_obj_path_clock_Draw_0", Clock_Draw)}};
    const int32_t clockObject = builder.AddObject(clock);
    gamedata::ObjectDescription actor;
    actor.name = "obj_seq_actor";
    // The actor has no events and no place in the room's instances; only the sequence's instance
    // track brings it in.
    actor.sprite = actorSprite;
    const int32_t actorObject = builder.AddObject(actor);

    const int32_t sequence = static_cast<int32_t>(game.sequences.size());
    game.sequences.emplace_back(ShowcaseSequence(panel, window, stripes, actorObject));

    gamedata::RoomDescription room;
    room.colour = 0x302018;
    room.recordVersion = 2;
    gamedata::RoomLayerDescription instances;
    instances.name = "Instances";
    instances.id = 1;
    // Kept in a static so that Moment can find the runner later. The same id must appear in the
    // layer's list and in the instance's record.
    s_runnerId = builder.NextInstanceId();
    const int32_t clockId = builder.NextInstanceId();
    instances.instanceIds = {s_runnerId, clockId};
    gamedata::RoomLayerDescription sequences;
    sequences.name = "Sequences";
    sequences.id = 2;
    sequences.type = gamedata::ROOM_LAYER_ASSETS;
    sequences.depth = 100;
    gamedata::RoomLayerSpriteDescription element;
    element.name = "showcase_sequence";
    element.asset = sequence;
    element.x = 640;
    element.y = 80;
    sequences.sequences = {element};
    room.layers = {instances, sequences};
    // The runner is placed on the path's first point, (300, 140).
    room.instances = {{300, 140, runnerObject, s_runnerId}, {40, 620, clockObject, clockId}};
    builder.AddRoom("paths", room);
}

}  // namespace showcase
