/*
 * Builds the whole description of the game from the tables here and the linked script table, then
 * turns it into bytes with gamedata::WriteGameData. Code indexes are row numbers of the script
 * table: the code entries, scripts, global inits and object events are all filled from the same
 * rows in the same order, which is what makes them agree. kRoomInstances is read twice, once for
 * the depths of the objects and once for the room's instances and layers. A total of bound events
 * other than the expected one ends the process before any data is written.
 */
#include "tools/gamedata/corvellan/corvellan_description.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "game/names/game_assets.h"
#include "game/link/script_table.h"
#include "runner/instance/events/event_types.h"
#include "tools/gamedata/corvellan/corvellan_sounds.h"
#include "tools/gamedata/corvellan/corvellan_sprites.h"

namespace corvellan {

using namespace game;

// The position in this table decides the ids that Description hands out: the first row becomes
// instance 100001 on layer 1, the eighth instance 100008 on layer 8. A ninth row would need the
// array size changed here and in the header, and lastInstanceId raised to 100009.
const RoomInstancePlan kRoomInstances[8] = {
    {OBJ_CON, "Controller", 256},
    {OBJ_BLOCKS_FRAME, "CodePane", 100},
    {OBJ_V_OPERATING_SYSTEM, "OSPane", 80},
    {OBJ_PROGRAM_FRAME, "SystemPane", 20},
    {OBJ_RUNTIME_SETTINGS, "RuntimePane", 90},
    {OBJ_PRELOADER, "Preloader", -100},
    {OBJ_GPU_FRIENDLY_DRAW, "GlowOverlay", -600},
    {OBJ_OUTGOING_LINKS, "Links", 85},
};

namespace {

// The index picks the slot in the object list, so the order of the rows in kObjects has no
// meaning. The parent is an object index too, or -1 for none.
struct ObjectPlan {
    GameObject index;
    const char* name;
    int32_t parent;
};

// Each name has to match the object part of the routine names in the script table, letter case
// included, because EventsOf builds its search prefix from it. A misspelt name finds no events.
constexpr ObjectPlan kObjects[] = {
    {OBJ_ARITHMETIC_UNIT, "arithmetic_unit", OBJ_COMPONENT},
    {OBJ_BLOCK_SUPER, "block_super", -1},
    {OBJ_BLOCK, "block", -1},
    {OBJ_BLOCKS_FRAME, "blocks_frame", -1},
    {OBJ_COMPONENT_CONTROL_UNIT, "component_control_unit", OBJ_COMPONENT},
    {OBJ_COMPONENT_HIGHLIGHT, "component_highlight", -1},
    {OBJ_COMPONENT_ISBQ, "component_ISBQ", OBJ_COMPONENT},
    {OBJ_COMPONENT_RAM, "component_ram", OBJ_COMPONENT},
    {OBJ_COMPONENT, "component", -1},
    {OBJ_CON, "con", -1},
    {OBJ_EFLAGS_REGISTER, "EFlags_register", OBJ_REGISTER},
    {OBJ_EXTENDED_REGISTER, "extended_register", OBJ_REGISTER},
    {OBJ_GPU_FRIENDLY_DRAW, "GpuFriendlyDraw", -1},
    {OBJ_INPUT_DEVICES, "input_devices", OBJ_COMPONENT},
    {OBJ_LABEL, "label", -1},
    {OBJ_LOGOLETTER, "Logoletter", -1},
    {OBJ_MOD_RM_BYTE_BLOCK, "mod_rm_byte_block", OBJ_BLOCK},
    {OBJ_PRELOADER, "obj_preloader", -1},
    {OBJ_OUTGOING_LINKS, "outgoing_links", -1},
    {OBJ_OUTPUT_DEVICE, "output_device", OBJ_COMPONENT},
    {OBJ_PROGRAM_FRAME, "program_frame", -1},
    {OBJ_MACRO_BLOCK, "macro_block", -1},
    {OBJ_PULSE_WIRE, "pulse_wire", -1},
    {OBJ_REGISTER, "register", OBJ_COMPONENT},
    {OBJ_RUNTIME_SETTINGS, "runtime_settings", -1},
    {OBJ_V_OPERATING_SYSTEM, "v_operating_system", -1},
};

struct EventName {
    const char* name;
    int32_t type;
};
// A routine whose event word is not listed here is passed over by EventsOf without a message; it
// shows only as a lower total in Description's event count.
constexpr EventName kEventNames[] = {
    {"Create", EVENT_CREATE},        {"Step", EVENT_STEP}, {"Draw", EVENT_DRAW}, {"Other", EVENT_OTHER},
    {"PreCreate", EVENT_PRE_CREATE},
};

// Ends the process with status 1, so callers need no path for going on after it.
[[noreturn]] void Fail(const std::string& message)
{
    std::fprintf(stderr, "corvellan data: %s\n", message.c_str());
    std::exit(1);
}

// The object's events: every script-table row named
// qwl_Object_<object>_<event>_<subtype>, bound to that row.
std::vector<gamedata::EventDescription> EventsOf(const char* object)
{
    std::vector<gamedata::EventDescription> events;
    const std::string prefix = std::string("qwl_Object_") + object + "_";
    const OVCScriptRow* rows = LinkRecord_Scripts();
    for (int32_t row = 0; row < LinkRecord_ScriptCount(); ++row) {
        const std::string name = rows[row].name;
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string rest = name.substr(prefix.size());
        // Splitting at the last underscore keeps underscores in the event part. For "component", a
        // row ending in "component_ram_Step_0" leaves "ram_Step_0", hence the event "ram_Step",
        // which matches nothing; for "component_ram" the same row leaves "Step_0", hence event
        // "Step" and subtype 0.
        const size_t split = rest.rfind('_');
        if (split == std::string::npos) continue;
        const std::string event = rest.substr(0, split);
        const EventName* match = nullptr;
        for (const EventName& candidate : kEventNames)
            if (event == candidate.name) match = &candidate;
        // Another object whose name starts with this one's ("component_ram" for "component").
        if (match == nullptr) continue;
        // The row number is stored as the event's code index, which holds because Description adds
        // one code entry for each row in the same order.
        events.push_back({match->type, std::atoi(rest.c_str() + split + 1), row});
    }
    return events;
}

gamedata::FontDescription Font(const char* name, float points)
{
    gamedata::FontDescription font;
    font.name = name;
    font.file = kFontFile;
    font.size = points;
    // Adds one code point to the range of characters, whose first and last stay at their defaults.
    font.extraCharacters = {0x25AF};
    return font;
}

}  // namespace

gamedata::GameDescription Description()
{
    gamedata::GameDescription game;
    gamedata::HeaderDescription& header = game.header;
    header.formatVersion = 17;
    header.name = "Corvellan";
    header.configName = "Default";
    header.gameName = "Corvellan";
    header.displayName = "Corvellan";
    header.windowWidth = 1366;
    header.windowHeight = 768;
    // Texel interpolation, keep aspect, cursor shown, sizeable; no vsync, so
    // fps_real and the 500 fps pacing hold on a 60 Hz display.
    header.windowFlags = 0x8 | 0x10 | 0x20 | 0x40;
    header.gameSpeed = 500.0f;
    header.roomOrder = {0};
    // The highest instance id given out below: 100001 for the first of eight instances, plus 7.
    header.lastInstanceId = 100008;

    gamedata::OptionsDescription options;  // cursor shown; the file sandbox stays on
    options.windowColour = 0x000000;
    game.options = options;

    const OVCScriptRow* rows = LinkRecord_Scripts();
    const int32_t rowCount = LinkRecord_ScriptCount();
    // One slot for each row, so that a script's index equals its row. Rows that are neither global
    // scripts nor scripts, such as the object events, leave their slot empty.
    game.scripts.resize(static_cast<size_t>(rowCount));
    for (int32_t row = 0; row < rowCount; ++row) {
        const char* name = rows[row].name;
        game.codeEntries.push_back(name);
        // The counts given to strncmp are the lengths of the prefixes (17, 11 and 23) and must
        // change together with the texts.
        if (std::strncmp(name, "qwl_GlobalScript_", 17) == 0) {
            game.globalInits.push_back(static_cast<uint32_t>(row));
            game.scripts[static_cast<size_t>(row)] = gamedata::ScriptDescription{name, static_cast<uint32_t>(row)};
        } else if (std::strncmp(name, "qwl_Script_", 11) == 0) {
            // Struct constructors also begin with "qwl_Script_", so they are told apart inside
            // this branch. The mark is combined with the row number in a single code value.
            const bool constructor = std::strncmp(name, "qwl_Script____struct___", 23) == 0;
            const uint32_t code = static_cast<uint32_t>(row) | (constructor ? gamedata::kScriptConstructorBit : 0u);
            game.scripts[static_cast<size_t>(row)] = gamedata::ScriptDescription{name, code};
        }
    }

    // Sized to the full range of object indexes, so an index without a row in kObjects stays an
    // empty slot and the others keep their numbers.
    game.objects.resize(GAME_OBJECT_SLOTS);
    int32_t eventCount = 0;
    for (const ObjectPlan& plan : kObjects) {
        gamedata::ObjectDescription object;
        object.name = plan.name;
        object.parent = plan.parent;
        object.events = EventsOf(plan.name);
        eventCount += static_cast<int32_t>(object.events.size());
        object.sprite = -1;  // no object has a sprite: those without a Draw event would show it
        // An object that is not placed in the room keeps the default depth.
        for (const RoomInstancePlan& placed : kRoomInstances)
            if (placed.object == plan.index) object.depth = placed.depth;
        game.objects[static_cast<size_t>(plan.index)] = object;
    }
    // Events are bound purely by name, so a renamed routine or object would otherwise just lose
    // its events in silence. When events are added or removed on purpose, this number has to
    // follow.
    if (eventCount != 78) Fail("the script table binds " + std::to_string(eventCount) + " object events, not 78");

    gamedata::RoomDescription room;
    room.name = "rm_computer";
    room.width = kRoomWidth;
    room.height = kRoomHeight;
    room.speed = 500;
    room.colour = 0x0F0F0F;
    room.showColour = true;
    room.flags = 0x2;  // views off: the controller makes its own; clear the viewport background
    room.recordVersion = 2;
    int32_t id = 100001;
    int32_t layerId = 1;
    for (const RoomInstancePlan& placed : kRoomInstances) {
        gamedata::RoomInstanceDescription instance;
        instance.objectIndex = placed.object;
        instance.id = id;
        room.instances.push_back(instance);
        // Each instance gets a layer of its own, at the depth its object was given above, and the
        // layer refers to the instance by the id just assigned.
        gamedata::RoomLayerDescription layer;
        layer.name = placed.layer;
        layer.id = layerId++;
        layer.type = gamedata::ROOM_LAYER_INSTANCES;
        layer.depth = placed.depth;
        layer.instanceIds = {id};
        room.layers.push_back(layer);
        ++id;
    }
    // The only room, at index 0, which is the index that roomOrder names.
    game.rooms = {room};

    // Sizes in points at 96 dpi; fonts 1 and 2 keep their line heights within
    // 50 and 45 GUI units.
    game.fonts = {Font("fnt_blocks", 24.0f), Font("fnt_titles", 27.0f), Font("fnt_text", 25.5f),
                  Font("fnt_register_parts", 19.5f)};
    game.sprites = Sprites();
    game.sounds = Sounds();
    return game;
}

// Builds the description anew on each call; nothing is kept between calls.
std::vector<uint8_t> GameData() { return gamedata::WriteGameData(Description()); }

}  // namespace corvellan
