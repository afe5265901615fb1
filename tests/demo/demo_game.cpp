/*
 * Plays the part of a compiled game for the tests: native event routines, the tables that link
 * them to the runner, and game descriptions that refer to them. The routines do their visible work
 * through built-in calls and keep their counters in two globals, which the global script sets to
 * zero before the Step events add to them. LinkGameCode hands the tables to the runner, while
 * RoomsDescription, ViewedDescription and Description build the data side. The two sides meet only
 * through positions in s_scripts: the code entry names are copied from it in order, and an event's
 * third number is an index into that list.
 */
#include "tests/demo/demo_game.h"

#include <iterator>

#include "runner/compiled_code/compiled_code.h"
#include "runner/core/error/stack_trace.h"
#include "runner/instance/events/event_types.h"
#include "runner/instance/instance.h"
#include "tests/demo/demo_scene.h"

namespace demo {

// These four rows stand outside the unnamed namespace, so they have external linkage and other
// demo code can use the same rows. The tables below hold their addresses, so a second copy of a
// row would not be the one that gets linked.
OVCVarRow row_ticks{"ticks", -1};
OVCVarRow row_frames{"frames", -1};
OVCVarRow ref_draw_set_colour{"draw_set_colour", 0};
OVCVarRow ref_draw_rectangle{"draw_rectangle", 0};

namespace {

OVCVarRow ref_show_debug_message{"show_debug_message", 0};
OVCVarRow ref_room_goto{"room_goto", 0};
OVCVarRow ref_game_end{"game_end", 0};
OVCVarRow ref_view_get_camera{"view_get_camera", 0};
OVCVarRow ref_camera_set_view_angle{"camera_set_view_angle", 0};

// The globals come first: the link takes the first globalVarCount rows as globals.
constexpr int32_t kDemoGlobalCount = 2;
// The closing nullptr is not a name, and LinkGameCode leaves it out of the count. A new global
// goes among the first rows, with kDemoGlobalCount raised to match; any other name goes after
// them.
OVCVarRow* s_varNames[] = {&row_ticks,   &row_frames, &row_x,      &row_keyboard_string,
                           &row_results, &row_side_a, &row_side_b, nullptr};
// No count for this table is put in the link record, so the nullptr is the only mark of its end
// and has to stay last. A built-in that a routine calls through a ref row needs that row listed
// here.
OVCVarRow* s_builtinRefs[] = {&ref_show_debug_message,
                              &ref_room_goto,
                              &ref_game_end,
                              &ref_view_get_camera,
                              &ref_camera_set_view_angle,
                              &ref_draw_set_colour,
                              &ref_draw_rectangle,
                              &ref_draw_text,
                              &ref_draw_set_font,
                              &ref_instance_destroy,
                              &ref_ds_map_create,
                              &ref_ds_map_add,
                              &ref_ds_map_find_value,
                              &ref_ds_map_size,
                              &ref_ds_map_destroy,
                              &ref_array_length,
                              nullptr};

// The call needs somewhere to write its result even though the message has none worth keeping, so
// a local takes it and is dropped on return.
void Say(CInstance* self, CInstance* other, const char* text)
{
    qwl::Value result;
    qwl::Value message(text);
    qwl::CallBuiltin(self, other, result.get(), ref_show_debug_message, message);
}

// draw_set_colour(colour); draw_rectangle(x1, y1, x2, y2, false)
void DemoRect(CInstance* self, CInstance* other, double x1, double y1, double x2, double y2, uint32_t colour)
{
    // One result serves both calls, as neither return value is read. The colour has to be set
    // first because draw_rectangle takes none of its own and uses the current one.
    qwl::Value result;
    // Script numbers are doubles, and a double holds every 32-bit unsigned value exactly, so no
    // colour bits are lost.
    qwl::Value colourArg(static_cast<double>(colour));
    qwl::CallBuiltin(self, other, result.get(), ref_draw_set_colour, colourArg);
    qwl::Value left(x1), top(y1), right(x2), bottom(y2), outline(0.0);
    qwl::CallBuiltin(self, other, result.get(), ref_draw_rectangle, left, top, right, bottom, outline);
}

// The global script file "demo": global.ticks = 0
RValue* qwl_GlobalScript_demo(CInstance* self, CInstance* other, RValue* result, int32_t, RValue**)
{
    // The frame is a named local so that it lasts until the routine returns; an unnamed temporary
    // would be gone at the end of this statement. Its line is set by hand before the statements it
    // stands for, as nothing else here moves it on.
    qwl::ScriptFrame frame("qwl_GlobalScript_demo");
    // The script returns no value of its own, so the caller's slot is made undefined before
    // anything else and the same pointer is handed back.
    RValue_InitUndefined(result);
    frame.line = 1;
    qwl::SetGlobal(row_ticks, qwl::Value(0.0));
    qwl::SetGlobal(row_frames, qwl::Value(0.0));
    frame.line = 2;
    Say(self, other, "demo: global scripts ran");
    return result;
}

// obj_ticker, Create: show_debug_message("demo: ticker created")
void qwl_Object_obj_ticker_Create_0(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_obj_ticker_Create_0");
    frame.line = 1;
    Say(self, other, "demo: ticker created");
}

// obj_ticker, Step: global.ticks += 1
void qwl_Object_obj_ticker_Step_0(CInstance*, CInstance*)
{
    qwl::ScriptFrame frame("qwl_Object_obj_ticker_Step_0");
    frame.line = 1;
    qwl::Value ticks = qwl::Global(row_ticks);
    // Anything but a real counts as 0, so the first step still gives 1 if the global holds no
    // number; reading the real field without checking the kind would take whatever the value
    // holds.
    const double count = RValue_Kind(ticks.get()) == VALUE_REAL ? ticks->real : 0;
    qwl::SetGlobal(row_ticks, qwl::Value(count + 1));
}

// obj_pointer, Mouse Global Left Pressed: show_debug_message("demo: mouse pressed")
void qwl_Object_obj_pointer_Mouse_53(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_obj_pointer_Mouse_53");
    frame.line = 1;
    Say(self, other, "demo: mouse pressed");
}

// obj_ticker and obj_traveller, Draw: a block at the instance, red under
// the traveller's blue (the traveller stands at a smaller depth).
void qwl_Object_obj_ticker_Draw_0(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_obj_ticker_Draw_0");
    frame.line = 1;
    // The corners follow the instance: the ticker placed at (64, 64) draws from (64, 64) to (159,
    // 127), and the traveller at (32, 32) from (32, 32) to (127, 95), so the two blocks overlap
    // and the image shows which is drawn last.
    DemoRect(self, other, self->i_x, self->i_y, self->i_x + 95, self->i_y + 63, kDemoTickerColour);
}

void qwl_Object_obj_traveller_Draw_0(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_obj_traveller_Draw_0");
    frame.line = 1;
    DemoRect(self, other, self->i_x, self->i_y, self->i_x + 95, self->i_y + 63, kDemoTravellerColour);
}

// obj_pointer, Draw GUI: a bar across the top left of the window, whatever the view.
void qwl_Object_obj_pointer_Draw_64(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_obj_pointer_Draw_64");
    frame.line = 1;
    // The corners are constants, not taken from self, so moving the pointer instance in the room
    // leaves the bar where it is.
    DemoRect(self, other, 8, 8, 207, 23, kDemoGuiColour);
}

// The creation code of a turned room: view_get_camera(0) turned by 30 degrees.
void qwl_Room_turned_Create(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Room_turned_Create");
    frame.line = 1;
    qwl::Value camera;
    qwl::Value view(0.0);
    // The camera that this call returns is passed on unchanged as the first argument of the next,
    // so the two calls cannot change places and need separate result values.
    qwl::CallBuiltin(self, other, camera.get(), ref_view_get_camera, view);
    qwl::Value result;
    qwl::Value angle(30.0);
    qwl::CallBuiltin(self, other, result.get(), ref_camera_set_view_angle, camera, angle);
}

// The events of Other type that only tell: show_debug_message("demo: <who> <what>")
#define DEMO_SAYING_EVENT(routine, text)            \
    void routine(CInstance* self, CInstance* other) \
    {                                               \
        qwl::ScriptFrame frame(#routine);           \
        frame.line = 1;                             \
        Say(self, other, text);                     \
    }
// Each use expands to a whole routine, with its own name turned into the text for its frame, so
// stack traces and s_scripts show the same name. The trailing number is the event's subtype: 4 is
// room start, 5 room end and 3 game end, as the event lists below pair them.
DEMO_SAYING_EVENT(qwl_Object_obj_ticker_Other_4, "demo: ticker room start")
DEMO_SAYING_EVENT(qwl_Object_obj_ticker_Other_5, "demo: ticker room end")
DEMO_SAYING_EVENT(qwl_Object_obj_traveller_Create_0, "demo: traveller created")
DEMO_SAYING_EVENT(qwl_Object_obj_traveller_Other_4, "demo: traveller room start")
DEMO_SAYING_EVENT(qwl_Object_obj_traveller_Other_5, "demo: traveller room end")
DEMO_SAYING_EVENT(qwl_Object_obj_traveller_Other_3, "demo: game end")
DEMO_SAYING_EVENT(qwl_Object_obj_keeper_Create_0, "demo: keeper created")
DEMO_SAYING_EVENT(qwl_Object_obj_keeper_Other_4, "demo: keeper room start")
DEMO_SAYING_EVENT(qwl_Object_obj_keeper_Other_5, "demo: keeper room end")
#undef DEMO_SAYING_EVENT

// obj_traveller, Step:
//   global.frames += 1
//   switch (global.frames) { case 20: room_goto(rm_keep); case 50: room_goto(rm_demo);
//                            case 80: room_goto(rm_keep); case 120: game_end(); }
void qwl_Object_obj_traveller_Step_0(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_obj_traveller_Step_0");
    frame.line = 1;
    qwl::Value frames = qwl::Global(row_frames);
    // The new count is kept in a local, so the tests below use the value just stored. They compare
    // for equality, which is exact for whole numbers of this size, and each change happens on one
    // count only.
    const double count = (RValue_Kind(frames.get()) == VALUE_REAL ? frames->real : 0) + 1;
    qwl::SetGlobal(row_frames, qwl::Value(count));
    frame.line = 2;
    qwl::Value result;
    // Even positions in the list lead to rm_keep and odd ones back to rm_demo: count 20 matches
    // position 0 and goes to rm_keep, 50 matches position 1 and returns, 80 matches position 2 and
    // goes to rm_keep again. A frame added to the list continues the alternation.
    for (size_t i = 0; i < std::size(kDemoRoomChangeFrames); ++i) {
        if (count != kDemoRoomChangeFrames[i]) continue;
        qwl::Value room(static_cast<double>(i % 2 == 0 ? RM_KEEP : RM_DEMO));
        qwl::CallBuiltin(self, other, result.get(), ref_room_goto, room);
    }
    if (count == kDemoEndFrame) qwl::CallBuiltin(self, other, result.get(), ref_game_end);
}

// Row n carries the id 100000 + n and belongs to row n of s_scripts, which points back to it. The
// names are written out in both tables, so a new routine has to be added to both at the same
// position.
OVCVarRow s_scriptIds[] = {{"qwl_GlobalScript_demo", 100000},
                           {"qwl_Object_obj_ticker_Create_0", 100001},
                           {"qwl_Object_obj_ticker_Step_0", 100002},
                           {"qwl_Object_obj_pointer_Mouse_53", 100003},
                           {"qwl_Object_obj_ticker_Other_4", 100004},
                           {"qwl_Object_obj_ticker_Other_5", 100005},
                           {"qwl_Object_obj_traveller_Create_0", 100006},
                           {"qwl_Object_obj_traveller_Other_4", 100007},
                           {"qwl_Object_obj_traveller_Other_5", 100008},
                           {"qwl_Object_obj_traveller_Other_3", 100009},
                           {"qwl_Object_obj_traveller_Step_0", 100010},
                           {"qwl_Object_obj_keeper_Create_0", 100011},
                           {"qwl_Object_obj_keeper_Other_4", 100012},
                           {"qwl_Object_obj_keeper_Other_5", 100013},
                           {"qwl_Object_obj_ticker_Draw_0", 100014},
                           {"qwl_Object_obj_traveller_Draw_0", 100015},
                           {"qwl_Object_obj_pointer_Draw_64", 100016},
                           {"qwl_Room_turned_Create", 100017},
                           {"qwl_Object_obj_scene_Create_0", 100018},
                           {"qwl_Object_obj_scene_Draw_0", 100019},
                           {"qwl_Object_obj_mover_Step_0", 100020},
                           {"qwl_Object_obj_target_Mouse_4", 100021},
                           {"qwl_Object_obj_typist_Draw_64", 100022}};

// Builds a row from the routine's name, its address and its id row. The index is typed by hand and
// not checked, so it has to equal the row's own position in the table.
#define DEMO_ROW(index, routine)                                          \
    {                                                                     \
#routine, reinterpret_cast < void*>(routine), &s_scriptIds[index] \
    }

// The order is part of the game data: event {EVENT_DRAW, 0, 14} runs row 14, the ticker's Draw.
// Add new rows at the end, since one put in the middle shifts every later index used by the
// descriptions. The casts also drop the signatures: row 0 takes five parameters and returns an
// RValue*, while an event routine such as row 1 takes two and returns nothing, so a row must be
// used only in its own role.
OVCScriptRow s_scripts[] = {
    {"qwl_GlobalScript_demo", reinterpret_cast<void*>(qwl_GlobalScript_demo), &s_scriptIds[0]},
    {"qwl_Object_obj_ticker_Create_0", reinterpret_cast<void*>(qwl_Object_obj_ticker_Create_0), &s_scriptIds[1]},
    {"qwl_Object_obj_ticker_Step_0", reinterpret_cast<void*>(qwl_Object_obj_ticker_Step_0), &s_scriptIds[2]},
    {"qwl_Object_obj_pointer_Mouse_53", reinterpret_cast<void*>(qwl_Object_obj_pointer_Mouse_53), &s_scriptIds[3]},
    DEMO_ROW(4, qwl_Object_obj_ticker_Other_4),
    DEMO_ROW(5, qwl_Object_obj_ticker_Other_5),
    DEMO_ROW(6, qwl_Object_obj_traveller_Create_0),
    DEMO_ROW(7, qwl_Object_obj_traveller_Other_4),
    DEMO_ROW(8, qwl_Object_obj_traveller_Other_5),
    DEMO_ROW(9, qwl_Object_obj_traveller_Other_3),
    DEMO_ROW(10, qwl_Object_obj_traveller_Step_0),
    DEMO_ROW(11, qwl_Object_obj_keeper_Create_0),
    DEMO_ROW(12, qwl_Object_obj_keeper_Other_4),
    DEMO_ROW(13, qwl_Object_obj_keeper_Other_5),
    DEMO_ROW(14, qwl_Object_obj_ticker_Draw_0),
    DEMO_ROW(15, qwl_Object_obj_traveller_Draw_0),
    DEMO_ROW(16, qwl_Object_obj_pointer_Draw_64),
    DEMO_ROW(17, qwl_Room_turned_Create),
    DEMO_ROW(18, qwl_Object_obj_scene_Create_0),
    DEMO_ROW(19, qwl_Object_obj_scene_Draw_0),
    DEMO_ROW(20, qwl_Object_obj_mover_Step_0),
    DEMO_ROW(21, qwl_Object_obj_target_Mouse_4),
    DEMO_ROW(22, qwl_Object_obj_typist_Draw_64),
};
#undef DEMO_ROW

}  // namespace

// Fills the record with pointers to the static tables above; nothing is copied or allocated, and
// the tables last as long as the program.
void LinkGameCode(OVCLinkRecord* record)
{
    record->image = nullptr;
    record->imageSize = 0;
    record->globalVarCount = kDemoGlobalCount;
    // The table has 8 entries, so this gives 7: the nullptr is left out, but the two globals are
    // counted along with the other names.
    record->instanceVarCount = static_cast<int32_t>(std::size(s_varNames)) - 1;
    // Unlike the two tables of names, s_scripts has no closing entry, so its full size of 23 is
    // the count.
    record->scriptCount = static_cast<int32_t>(std::size(s_scripts));
    record->varNames = s_varNames;
    record->builtinRefs = s_builtinRefs;
    record->scripts = s_scripts;
    // The address of the head is passed, not its present value, so later changes to the head are
    // seen through the record.
    record->stackTraceHead = &g_StackTraceHead;
}

// Describes the game of two rooms that the traveller moves between. It is returned by value, so a
// caller can rework its own copy, as ViewedDescription does with the first room and the bytecode
// test with the Draw events.
gamedata::GameDescription RoomsDescription()
{
    gamedata::GameDescription game;
    game.header.name = "demo";
    game.header.gameName = "corvellan-demo";
    game.header.displayName = "Corvellan demo";
    game.header.windowWidth = 640;
    game.header.windowHeight = 360;
    game.header.gameSpeed = 60.0f;
    // All the names go in, including those of routines this game has no object for, so that an
    // index means the same routine here and in Description.
    for (const OVCScriptRow& row : s_scripts) game.codeEntries.push_back(row.name);
    game.scripts = {gamedata::ScriptDescription{"qwl_GlobalScript_demo", 0}};
    // The zeros go with row 0 of s_scripts, the routine that sets both counters, so that row has
    // to stay first.
    game.globalInits = {0};
    // Every object number gets a slot, and those not assigned below stay empty. Objects are thus
    // stored by their constant, whatever the order of assignment.
    game.objects.resize(OBJECT_COUNT);
    gamedata::ObjectDescription ticker;
    ticker.name = "obj_ticker";
    ticker.events = {{EVENT_CREATE, 0, 1},
                     {EVENT_STEP, 0, 2},
                     {EVENT_DRAW, 0, 14},
                     {EVENT_OTHER, EVENT_OTHER_ROOM_START, 4},
                     {EVENT_OTHER, EVENT_OTHER_ROOM_END, 5}};
    game.objects[OBJ_TICKER] = ticker;
    gamedata::ObjectDescription pointer;
    pointer.name = "obj_pointer";
    pointer.events = {{EVENT_MOUSE, 53, 3}, {EVENT_DRAW, 64, 16}};  // the left button pressed, anywhere
    game.objects[OBJ_POINTER] = pointer;
    gamedata::ObjectDescription traveller;
    traveller.name = "obj_traveller";
    // Being persistent takes the traveller along into the next room. Its Step is the only code
    // that counts frames, so without this the count would stop at 20, on entering rm_keep, and the
    // game would never reach its end frame.
    traveller.persistent = true;
    traveller.depth = -10;
    traveller.events = {{EVENT_CREATE, 0, 6},
                        {EVENT_STEP, 0, 10},
                        {EVENT_DRAW, 0, 15},
                        {EVENT_OTHER, EVENT_OTHER_ROOM_START, 7},
                        {EVENT_OTHER, EVENT_OTHER_ROOM_END, 8},
                        {EVENT_OTHER, EVENT_OTHER_GAME_END, 9}};
    game.objects[OBJ_TRAVELLER] = traveller;
    gamedata::ObjectDescription keeper;
    keeper.name = "obj_keeper";
    keeper.events = {
        {EVENT_CREATE, 0, 11}, {EVENT_OTHER, EVENT_OTHER_ROOM_START, 12}, {EVENT_OTHER, EVENT_OTHER_ROOM_END, 13}};
    game.objects[OBJ_KEEPER] = keeper;

    gamedata::RoomDescription first;
    first.name = "rm_demo";
    first.width = 640;
    first.height = 360;
    first.colour = kDemoRoomColour;
    first.instances = {{64, 64, OBJ_TICKER, 100001}, {0, 0, OBJ_POINTER, 100002}, {32, 32, OBJ_TRAVELLER, 100003}};
    gamedata::RoomDescription keep;
    keep.name = "rm_keep";
    // A persistent room is kept as it was left, so the second visit, at frame 80, finds the keeper
    // from the first one and does not run its Create event again.
    keep.persistent = true;
    keep.instances = {{96, 96, OBJ_KEEPER, 100004}};
    // The positions have to agree with RM_DEMO and RM_KEEP, which the traveller's room_goto and
    // the room order below both use.
    game.rooms = {first, keep};
    game.header.roomOrder = {RM_DEMO, RM_KEEP};
    // The highest id given to an instance above; it has to rise when an instance with a higher id
    // is added to either room.
    game.header.lastInstanceId = 100004;
    return game;
}

// The rooms game with one view in its first room, at double size, and turned by the room's
// creation code if asked.
gamedata::GameDescription ViewedDescription(bool turned)
{
    gamedata::GameDescription game = RoomsDescription();
    // A reference, so the changes below land in the game that is returned; a copy of the room
    // would be lost.
    gamedata::RoomDescription& room = *game.rooms[RM_DEMO];
    room.flags |= 1;
    gamedata::RoomViewDescription view;
    view.visible = true;
    // A 320 by 180 part of the room fills a 640 by 360 port, so everything is doubled. Before any
    // turning, the ticker's corner at (64, 64) lies 48 from the view's corner and so appears 96
    // from the port's corner, both across and down.
    view.viewX = 16;
    view.viewY = 16;
    view.viewWidth = 320;
    view.viewHeight = 180;
    view.portWidth = 640;
    view.portHeight = 360;
    room.views = {view};
    if (turned) room.creationCode = kDemoTurnedRoomCode;
    return game;
}

namespace {

// A square sprite of one frame, every pixel the same colour; size 32 gives 1024 pixels. The
// product is worked out in 32 bits before the cast, so size has to stay below 46341.
gamedata::SpriteDescription SolidSprite(const char* name, int32_t size, uint32_t abgr)
{
    gamedata::SpriteDescription sprite;
    sprite.name = name;
    sprite.frames = {
        gamedata::SpriteFrameDescription{"", std::vector<uint32_t>(static_cast<size_t>(size * size), abgr)}};
    sprite.width = size;
    sprite.height = size;
    return sprite;
}

}  // namespace

// Describes the scene game: a single room with four objects of its own, sharing the code table and
// the global script with the rooms game.
gamedata::GameDescription Description()
{
    gamedata::GameDescription game;
    game.header.name = "demo";
    game.header.gameName = "corvellan-demo";
    game.header.displayName = "Corvellan demo";
    game.header.windowWidth = kSceneWidth;
    game.header.windowHeight = kSceneHeight;
    game.header.gameSpeed = 60.0f;
    for (const OVCScriptRow& row : s_scripts) game.codeEntries.push_back(row.name);
    game.scripts = {gamedata::ScriptDescription{"qwl_GlobalScript_demo", 0}};
    game.globalInits = {0};

    gamedata::SpriteDescription mover = SolidSprite("spr_mover", 32, 0xFF20D0F0);
    gamedata::SpriteDescription target = SolidSprite("spr_target", 64, 0xFF40C040);
    target.collisionKind = 0;  // a rectangle
    target.bboxMode = 1;       // the whole image
    // The objects below refer to sprites by position, so this order has to agree with SPR_MOVER
    // and SPR_TARGET.
    game.sprites = {mover, target};
    gamedata::FontDescription font;
    font.name = "fnt_demo";
    font.file = kSceneFontFile;
    font.size = 16;
    game.fonts = {font};

    game.objects.resize(OBJECT_COUNT);
    gamedata::ObjectDescription scene;
    scene.name = "obj_scene";
    scene.events = {{EVENT_CREATE, 0, 18}, {EVENT_DRAW, 0, 19}};
    game.objects[OBJ_SCENE] = scene;
    gamedata::ObjectDescription moverObject;
    moverObject.name = "obj_mover";
    moverObject.sprite = SPR_MOVER;
    moverObject.events = {{EVENT_STEP, 0, 20}};
    game.objects[OBJ_MOVER] = moverObject;
    gamedata::ObjectDescription targetObject;
    targetObject.name = "obj_target";
    targetObject.sprite = SPR_TARGET;
    targetObject.events = {{EVENT_MOUSE, 4, 21}};  // the left button pressed on the instance
    game.objects[OBJ_TARGET] = targetObject;
    gamedata::ObjectDescription typist;
    typist.name = "obj_typist";
    typist.events = {{EVENT_DRAW, 64, 22}};
    game.objects[OBJ_TYPIST] = typist;

    gamedata::RoomDescription room;
    room.name = "rm_scene";
    room.width = kSceneWidth;
    room.height = kSceneHeight;
    room.colour = kSceneRoomColour;
    room.showColour = true;
    room.flags |= 1;
    gamedata::RoomViewDescription view;
    view.visible = true;
    // View, port, room and window all have the same size, so one room unit is one window pixel and
    // mouse positions need no scaling.
    view.viewWidth = view.portWidth = kSceneWidth;
    view.viewHeight = view.portHeight = kSceneHeight;
    room.views = {view};
    room.instances = {{0, 0, OBJ_SCENE, 100001},
                      {kSceneMoverX, kSceneMoverY, OBJ_MOVER, 100002},
                      {kSceneTargetX, kSceneTargetY, OBJ_TARGET, 100003},
                      {0, 0, OBJ_TYPIST, 100004}};
    game.rooms = {room};
    game.header.roomOrder = {0};
    game.header.lastInstanceId = 100004;
    return game;
}

// The bytes carry the routines' names but not their code, so they are of use only to a runner
// linked through LinkGameCode from the same build of the tables. Each call builds and writes the
// data afresh.
std::vector<uint8_t> GameData() { return gamedata::WriteGameData(Description()); }
std::vector<uint8_t> RoomsGameData() { return gamedata::WriteGameData(RoomsDescription()); }

}  // namespace demo
