// The JSON form of a game description. Unknown keys are errors, so that a
// misspelt field never silently becomes a default.
#include <json-c/json.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <string>

#include "tools/gamedata/game_description.h"

namespace gamedata {
namespace {

// Walks the parsed JSON tree and fills the description structs. The methods share one convention:
// true means carry on, false means a message has been recorded and the whole parse is to stop, so
// calls can be chained with && and ||. A key that is absent leaves its field as it was, so the
// defaults set in the structs survive. JSON values are only borrowed from the tree, and their
// texts are copied into std::string.
struct Reader {
    // Belongs to the caller. It must be empty at the start, since Fail takes any text in it for an
    // earlier error.
    std::string* error;

    // Returns false in every case, so that a check can be written as "return Fail(...)" or
    // "condition || Fail(...)".
    bool Fail(const std::string& message)
    {
        // Keeps the first message, which is the one closest to the cause; later ones do not
        // replace it.
        if (error->empty()) *error = message;
        return false;
    }

    // Compares each key of the object with the allowed names, letter case included, and stops at
    // the first stranger. A new field therefore has to be added in two places, in the list given
    // here and in the reading code, or a description that uses it is refused. The text in where
    // only serves the message.
    bool CheckKeys(json_object* object, const char* where, std::initializer_list<const char*> allowed)
    {
        // The json-c macro declares both key and value itself. Only the key is used, so the value
        // is cast to void to keep the compiler from warning.
        json_object_object_foreach(object, key, value)
        {
            (void)value;
            bool known = false;
            for (const char* name : allowed) known = known || std::strcmp(name, key) == 0;
            if (!known) return Fail(std::string(where) + ": unknown key \"" + key + "\"");
        }
        return true;
    }

    // Reads a whole number within low and high, both included. The target is written before the
    // range is tested, so after a false return its content must not be used; IntegerField reads
    // into a local for that reason.
    bool Integer(json_object* value, const char* what, int64_t low, int64_t high, int64_t* out)
    {
        // Accepts JSON integers only: 3.0, "3" and true are refused. A JSON null arrives as a null
        // pointer, has the type null for json-c, and is refused here too.
        if (!json_object_is_type(value, json_type_int)) return Fail(std::string(what) + " must be an integer");
        *out = json_object_get_int64(value);
        // For example, a charset of 300 against the limits 0 and 255 fails with "charset is out of
        // range".
        if (*out < low || *out > high) return Fail(std::string(what) + " is out of range");
        return true;
    }

    // Reads an optional integer into a field of any integer type. The range is tested in 64 bits
    // before the cast, so the narrowing loses nothing as long as the caller's limits fit the type
    // T; choosing them so is the caller's duty.
    template <typename T>
    bool IntegerField(json_object* object, const char* key, int64_t low, int64_t high, T* out)
    {
        json_object* value = nullptr;
        // An absent key is no error and keeps the default. A key that is present with null goes on
        // to Integer and fails there.
        if (!json_object_object_get_ex(object, key, &value)) return true;
        int64_t number = 0;
        if (!Integer(value, key, low, high, &number)) return false;
        *out = static_cast<T>(number);
        return true;
    }

    // An optional text has three cases: an absent key keeps the default, null takes the text away,
    // and a string replaces it. An empty string is a text and not the same as null.
    bool TextField(json_object* object, const char* key, std::optional<std::string>* out)
    {
        json_object* value = nullptr;
        if (!json_object_object_get_ex(object, key, &value)) return true;
        if (json_object_is_type(value, json_type_null)) {
            // Clears a default too, so null is the way to ask for no text where the struct starts
            // with one.
            out->reset();
            return true;
        }
        if (!json_object_is_type(value, json_type_string)) return Fail(std::string(key) + " must be a string");
        *out = json_object_get_string(value);
        return true;
    }

    // Only true and false count; 0 and 1 are refused, unlike in languages that treat them alike.
    bool BoolField(json_object* object, const char* key, bool* out)
    {
        json_object* value = nullptr;
        if (!json_object_object_get_ex(object, key, &value)) return true;
        if (!json_object_is_type(value, json_type_boolean)) return Fail(std::string(key) + " must be true or false");
        *out = json_object_get_boolean(value) != 0;
        return true;
    }

    // Takes integers as well as fractions, so 1 and 1.0 mean the same. The value is read as a
    // double and then rounded to float.
    bool Number(json_object* value, const char* what, float* out)
    {
        if (!json_object_is_type(value, json_type_int) && !json_object_is_type(value, json_type_double))
            return Fail(std::string(what) + " must be a number");
        *out = static_cast<float>(json_object_get_double(value));
        return true;
    }

    bool NumberField(json_object* object, const char* key, float* out)
    {
        json_object* value = nullptr;
        // An absent key makes the first half true, so Number is not called and the default stays.
        return !json_object_object_get_ex(object, key, &value) || Number(value, key, out);
    }

    // A list field: false unless absent or an array (then *out is it).
    bool ListField(json_object* object, const char* key, json_object** out)
    {
        *out = nullptr;
        // After a true return, a null pointer in out means that the key was absent; callers test
        // for it before asking for the list's length.
        if (!json_object_object_get_ex(object, key, out)) return true;
        // A key given as null also leaves a null pointer, but its type is not an array, so it
        // fails here instead of passing for an absent key.
        return json_object_is_type(*out, json_type_array) || Fail(std::string(key) + " must be a list");
    }

    // Reads the physics part of an object. All its keys are optional, so an empty object is valid
    // and leaves the defaults in place; the points are added to the list in the order given, which
    // keeps the outline of the shape.
    bool Physics(json_object* value, PhysicsDescription* physics)
    {
        if (!json_object_is_type(value, json_type_object)) return Fail("physics must be an object");
        if (!CheckKeys(value, "physics",
                       {"enabled", "sensor", "shape", "density", "restitution", "group", "linear_damping",
                        "angular_damping", "friction", "awake", "kinematic", "points"}))
            return false;
        json_object* points = nullptr;
        // The chain stops at the first field that fails, so the message recorded is that of the
        // first bad field in this order, not in the order of the JSON text.
        if (!BoolField(value, "enabled", &physics->enabled) || !BoolField(value, "sensor", &physics->sensor) ||
            !IntegerField(value, "shape", INT32_MIN, INT32_MAX, &physics->shape) ||
            !NumberField(value, "density", &physics->density) ||
            !NumberField(value, "restitution", &physics->restitution) ||
            !IntegerField(value, "group", INT32_MIN, INT32_MAX, &physics->group) ||
            !NumberField(value, "linear_damping", &physics->linearDamping) ||
            !NumberField(value, "angular_damping", &physics->angularDamping) ||
            !NumberField(value, "friction", &physics->friction) || !BoolField(value, "awake", &physics->awake) ||
            !BoolField(value, "kinematic", &physics->kinematic) || !ListField(value, "points", &points))
            return false;
        // The test for null comes first in the condition, so that without a "points" list the
        // length is never asked for.
        for (size_t i = 0; points != nullptr && i < json_object_array_length(points); ++i) {
            json_object* point = json_object_array_get_idx(points, i);
            // The length is tested together with the type, so the two reads below find both
            // elements: [3, 4.5] passes, while [3] and [3, 4, 5] do not.
            if (!json_object_is_type(point, json_type_array) || json_object_array_length(point) != 2)
                return Fail("every physics point is a list [x, y]");
            PhysicsPointDescription read;
            if (!Number(json_object_array_get_idx(point, 0), "a point's x", &read.x) ||
                !Number(json_object_array_get_idx(point, 1), "a point's y", &read.y))
                return false;
            physics->points.push_back(read);
        }
        return true;
    }

    // Turns an event's type, given as a name or a number, into its number. A name's number is its
    // position in the table: "create" is 0, "step" is 3, "draw" is 8 and "pre_create" is 14. The
    // entries must therefore keep their places, including the gap at 11.
    bool EventType(json_object* value, int32_t* type)
    {
        // Type 11 has no name: no event uses it.
        static const char* const kNames[] = {"create", "destroy",   "alarm",       "step",    "collision",
                                             "keyboard", "mouse",   "other",       "draw",    "key_press",
                                             "key_release", nullptr, "clean_up",   "gesture", "pre_create"};
        if (!json_object_is_type(value, json_type_string)) {
            int64_t number = 0;
            // Numbers are not limited to the named types, so 11, which has no name, can still be
            // given as a number.
            if (!Integer(value, "event type", 0, INT32_MAX - 1, &number)) return false;
            *type = static_cast<int32_t>(number);
            return true;
        }
        const char* name = json_object_get_string(value);
        for (int32_t i = 0; i < static_cast<int32_t>(std::size(kNames)); ++i) {
            // The null test has to come before strcmp because of the gap at 11.
            if (kNames[i] != nullptr && std::strcmp(kNames[i], name) == 0) {
                *type = i;
                return true;
            }
        }
        return Fail(std::string("unknown event type \"") + name + "\"");
    }

    // Reads one event of an object. The type is required; the subtype and the code index fall back
    // to the struct's defaults when absent.
    bool Event(json_object* value, EventDescription* event)
    {
        if (!json_object_is_type(value, json_type_object)) return Fail("every event is an object");
        if (!CheckKeys(value, "event", {"type", "subtype", "code"})) return false;
        json_object* type = nullptr;
        if (!json_object_object_get_ex(value, "type", &type)) return Fail("every event has a type");
        // The chain runs from left to right, so a bad type is reported before a bad subtype or
        // code. The code index may be as low as -1.
        return EventType(type, &event->type) &&
               IntegerField(value, "subtype", INT32_MIN, INT32_MAX, &event->subtype) &&
               IntegerField(value, "code", -1, INT32_MAX, &event->codeIndex);
    }

    // Reads one object. Its fields are read first, then the physics part, then the events, and the
    // first failure ends it. All keys are optional, the name included.
    bool Object(json_object* value, ObjectDescription* object)
    {
        if (!json_object_is_type(value, json_type_object)) return Fail("every object is an object or null");
        if (!CheckKeys(value, "object",
                       {"name", "sprite", "visible", "managed", "solid", "depth", "persistent", "parent", "mask",
                        "physics", "events"}))
            return false;
        json_object* events = nullptr;
        // The parent and the mask are indexes that may go down to -1, the value the game's own
        // tables use for an object without a parent; the sprite takes the full 32-bit range.
        if (!TextField(value, "name", &object->name) ||
            !IntegerField(value, "sprite", INT32_MIN, INT32_MAX, &object->sprite) ||
            !BoolField(value, "visible", &object->visible) || !BoolField(value, "managed", &object->managed) ||
            !BoolField(value, "solid", &object->solid) || !BoolField(value, "persistent", &object->persistent) ||
            !IntegerField(value, "depth", INT32_MIN, INT32_MAX, &object->depth) ||
            !IntegerField(value, "parent", -1, INT32_MAX, &object->parent) ||
            !IntegerField(value, "mask", -1, INT32_MAX, &object->mask) || !ListField(value, "events", &events))
            return false;
        json_object* physics = nullptr;
        // Physics is called only when the key is there; without it the object keeps the physics
        // defaults.
        if (json_object_object_get_ex(value, "physics", &physics) && !Physics(physics, &object->physics))
            return false;
        for (size_t i = 0; events != nullptr && i < json_object_array_length(events); ++i) {
            // The event is added first and then filled in place, so fields it does not name hold
            // their defaults. If reading fails, the half-filled entry stays in the list, which
            // does no harm because the failure ends the whole parse.
            object->events.emplace_back();
            if (!Event(json_object_array_get_idx(events, i), &object->events.back())) return false;
        }
        return true;
    }

    // Reads one instance placed in a room. All keys are optional, so even {} is an instance made
    // of defaults.
    bool RoomInstance(json_object* value, RoomInstanceDescription* instance)
    {
        if (!json_object_is_type(value, json_type_object)) return Fail("every room instance is an object");
        if (!CheckKeys(value, "room instance",
                       {"x", "y", "object", "id", "creation_code", "pre_creation_code", "x_scale", "y_scale",
                        "image_speed", "image_index", "colour", "angle"}))
            return false;
        // Positions are whole numbers, while scales, speed and angle may have fractions. The
        // colour uses the full unsigned 32-bit range, and the two code indexes start at -1.
        return IntegerField(value, "x", INT32_MIN, INT32_MAX, &instance->x) &&
               IntegerField(value, "y", INT32_MIN, INT32_MAX, &instance->y) &&
               IntegerField(value, "object", INT32_MIN, INT32_MAX, &instance->objectIndex) &&
               IntegerField(value, "id", INT32_MIN, INT32_MAX, &instance->id) &&
               IntegerField(value, "creation_code", -1, INT32_MAX, &instance->creationCode) &&
               IntegerField(value, "pre_creation_code", -1, INT32_MAX, &instance->preCreationCode) &&
               NumberField(value, "x_scale", &instance->xScale) && NumberField(value, "y_scale", &instance->yScale) &&
               NumberField(value, "image_speed", &instance->imageSpeed) &&
               IntegerField(value, "image_index", INT32_MIN, INT32_MAX, &instance->imageIndex) &&
               IntegerField(value, "colour", 0, UINT32_MAX, &instance->colour) &&
               NumberField(value, "angle", &instance->angle);
    }

    // Reads one view of a room. Apart from "visible", the fields are whole numbers over the full
    // signed range, so negative positions and speeds are accepted; those not given keep their
    // defaults.
    bool RoomView(json_object* value, RoomViewDescription* view)
    {
        if (!json_object_is_type(value, json_type_object)) return Fail("every room view is an object");
        if (!CheckKeys(value, "room view",
                       {"visible", "view_x", "view_y", "view_width", "view_height", "port_x", "port_y", "port_width",
                        "port_height", "border_x", "border_y", "speed_x", "speed_y", "follow"}))
            return false;
        return BoolField(value, "visible", &view->visible) &&
               IntegerField(value, "view_x", INT32_MIN, INT32_MAX, &view->viewX) &&
               IntegerField(value, "view_y", INT32_MIN, INT32_MAX, &view->viewY) &&
               IntegerField(value, "view_width", INT32_MIN, INT32_MAX, &view->viewWidth) &&
               IntegerField(value, "view_height", INT32_MIN, INT32_MAX, &view->viewHeight) &&
               IntegerField(value, "port_x", INT32_MIN, INT32_MAX, &view->portX) &&
               IntegerField(value, "port_y", INT32_MIN, INT32_MAX, &view->portY) &&
               IntegerField(value, "port_width", INT32_MIN, INT32_MAX, &view->portWidth) &&
               IntegerField(value, "port_height", INT32_MIN, INT32_MAX, &view->portHeight) &&
               IntegerField(value, "border_x", INT32_MIN, INT32_MAX, &view->borderX) &&
               IntegerField(value, "border_y", INT32_MIN, INT32_MAX, &view->borderY) &&
               IntegerField(value, "speed_x", INT32_MIN, INT32_MAX, &view->speedX) &&
               IntegerField(value, "speed_y", INT32_MIN, INT32_MAX, &view->speedY) &&
               IntegerField(value, "follow", INT32_MIN, INT32_MAX, &view->followObject);
    }

    // Reads one room with its views and instances. The order of both lists is kept.
    bool Room(json_object* value, RoomDescription* room)
    {
        if (!json_object_is_type(value, json_type_object)) return Fail("every room is an object or null");
        // Layers are not among the keys, so a room read from JSON cannot name them and a "layers"
        // key is refused as unknown, although RoomDescription itself has a list of layers that
        // code can fill.
        if (!CheckKeys(value, "room",
                       {"name", "caption", "width", "height", "speed", "persistent", "colour", "show_colour",
                        "creation_code", "flags", "record_version", "views", "instances"}))
            return false;
        json_object* views = nullptr;
        json_object* instances = nullptr;
        // The flags are limited to 16 bits and the record version to 1, 2 or 3. The two lists are
        // only fetched here; their entries are read after all the plain fields have passed.
        if (!TextField(value, "name", &room->name) || !TextField(value, "caption", &room->caption) ||
            !IntegerField(value, "width", INT32_MIN, INT32_MAX, &room->width) ||
            !IntegerField(value, "height", INT32_MIN, INT32_MAX, &room->height) ||
            !IntegerField(value, "speed", INT32_MIN, INT32_MAX, &room->speed) ||
            !BoolField(value, "persistent", &room->persistent) ||
            !IntegerField(value, "colour", 0, UINT32_MAX, &room->colour) ||
            !BoolField(value, "show_colour", &room->showColour) ||
            !IntegerField(value, "creation_code", -1, INT32_MAX, &room->creationCode) ||
            !IntegerField(value, "flags", 0, 0xFFFF, &room->flags) ||
            !IntegerField(value, "record_version", 1, 3, &room->recordVersion) || !ListField(value, "views", &views) ||
            !ListField(value, "instances", &instances))
            return false;
        // The views are added in the order given, so a view's position in the list is its index in
        // the room.
        for (size_t i = 0; views != nullptr && i < json_object_array_length(views); ++i) {
            room->views.emplace_back();
            if (!RoomView(json_object_array_get_idx(views, i), &room->views.back())) return false;
        }
        // The instances come after the views, so a bad view is reported first when both lists hold
        // mistakes.
        for (size_t i = 0; instances != nullptr && i < json_object_array_length(instances); ++i) {
            room->instances.emplace_back();
            if (!RoomInstance(json_object_array_get_idx(instances, i), &room->instances.back())) return false;
        }
        return true;
    }

    // Reads the list of rooms, where the position is the room's index. A null entry still takes up
    // a slot: [null, {...}] gives an empty slot 0 and a room with index 1.
    bool Rooms(json_object* value, std::vector<std::optional<RoomDescription>>* rooms)
    {
        if (!json_object_is_type(value, json_type_array)) return Fail("rooms must be a list");
        for (size_t i = 0; i < json_object_array_length(value); ++i) {
            json_object* entry = json_object_array_get_idx(value, i);
            // The empty slot is added before the entry is looked at, so that skipping a null does
            // not shift the rooms after it.
            rooms->emplace_back();
            if (entry == nullptr) continue;  // null: an empty room slot
            // Puts a default room into the slot, which Room then fills in place.
            rooms->back().emplace();
            if (!Room(entry, &*rooms->back())) return false;
        }
        return true;
    }

    // Reads the list of objects by the same scheme as Rooms. The position is the object's index,
    // which parents and room instances refer to, so null entries must keep their slots.
    bool Objects(json_object* value, std::vector<std::optional<ObjectDescription>>* objects)
    {
        if (!json_object_is_type(value, json_type_array)) return Fail("objects must be a list");
        for (size_t i = 0; i < json_object_array_length(value); ++i) {
            json_object* entry = json_object_array_get_idx(value, i);
            objects->emplace_back();
            if (entry == nullptr) continue;  // null: no object with this index
            objects->back().emplace();
            if (!Object(entry, &*objects->back())) return false;
        }
        return true;
    }

    // Reads one script. The JSON form keeps the code index and the constructor mark apart, while
    // the description holds both in one field.
    bool Script(json_object* value, ScriptDescription* script)
    {
        if (!json_object_is_type(value, json_type_object)) return Fail("every script is an object or null");
        if (!CheckKeys(value, "script", {"name", "code", "constructor"})) return false;
        json_object* name = nullptr;
        // Asking for the type string also refuses a name given as null or as a number, with the
        // same message as a missing one.
        if (!json_object_object_get_ex(value, "name", &name) || !json_object_is_type(name, json_type_string))
            return Fail("every script has a name");
        script->name = json_object_get_string(name);
        bool constructor = false;
        if (!IntegerField(value, "code", 0, INT32_MAX, &script->codeIndex) ||
            !BoolField(value, "constructor", &constructor))
            return false;
        // This has to follow the reading of "code", which overwrites the whole field and would
        // wipe out the mark. When "code" is absent, the mark is added to the default.
        if (constructor) script->codeIndex |= kScriptConstructorBit;
        return true;
    }

    // Reads the list of scripts, with the position as the script's index and null for an empty
    // slot.
    bool Scripts(json_object* value, std::vector<std::optional<ScriptDescription>>* scripts)
    {
        if (!json_object_is_type(value, json_type_array)) return Fail("scripts must be a list");
        for (size_t i = 0; i < json_object_array_length(value); ++i) {
            json_object* entry = json_object_array_get_idx(value, i);
            scripts->emplace_back();
            if (entry == nullptr) continue;  // null: an empty slot
            scripts->back().emplace();
            if (!Script(entry, &*scripts->back())) return false;
        }
        return true;
    }

    // Reads the code indexes of the global inits in the order given. These are plain numbers, so a
    // null entry is an error here and not an empty slot.
    bool GlobalInits(json_object* value, std::vector<uint32_t>* codeIndexes)
    {
        if (!json_object_is_type(value, json_type_array)) return Fail("global_inits must be a list of code indexes");
        for (size_t i = 0; i < json_object_array_length(value); ++i) {
            int64_t code = 0;
            if (!Integer(json_object_array_get_idx(value, i), "global_inits entry", 0, INT32_MAX, &code)) return false;
            codeIndexes->push_back(static_cast<uint32_t>(code));
        }
        return true;
    }

    // Reads one font. The name and the font file are required; size, character range, style and
    // scales keep their defaults when absent.
    bool Font(json_object* value, FontDescription* font)
    {
        if (!json_object_is_type(value, json_type_object)) return Fail("every font is an object or null");
        if (!CheckKeys(value, "font",
                       {"name", "typeface", "file", "size", "first", "last", "extra", "bold", "italic", "antialias",
                        "charset", "sdf_spread", "x_scale", "y_scale"}))
            return false;
        json_object* text = nullptr;
        // The pointer text is used for both required keys in turn, so each text has to be copied
        // before the next lookup overwrites the pointer.
        if (!json_object_object_get_ex(value, "name", &text) || !json_object_is_type(text, json_type_string))
            return Fail("every font has a name");
        font->name = json_object_get_string(text);
        if (!json_object_object_get_ex(value, "file", &text) || !json_object_is_type(text, json_type_string))
            return Fail("every font names its font file");
        font->file = json_object_get_string(text);
        json_object* extra = nullptr;
        // First and last are limited to 16 bits each, and sdf_spread to 32. The order of first and
        // last is not compared here.
        if (!TextField(value, "typeface", &font->typeface) || !NumberField(value, "size", &font->size) ||
            !IntegerField(value, "first", 0, 0xFFFF, &font->first) ||
            !IntegerField(value, "last", 0, 0xFFFF, &font->last) || !BoolField(value, "bold", &font->bold) ||
            !BoolField(value, "italic", &font->italic) || !BoolField(value, "antialias", &font->antialias) ||
            !IntegerField(value, "charset", 0, 255, &font->charset) ||
            !IntegerField(value, "sdf_spread", 0, 32, &font->sdfSpread) ||
            !NumberField(value, "x_scale", &font->xScale) || !NumberField(value, "y_scale", &font->yScale) ||
            !ListField(value, "extra", &extra))
            return false;
        for (size_t i = 0; extra != nullptr && i < json_object_array_length(extra); ++i) {
            int64_t character = 0;
            // Extra characters are given as code numbers, not as text: 65 is accepted and "A" is
            // refused.
            if (!Integer(json_object_array_get_idx(extra, i), "an extra character", 0, 0xFFFF, &character)) return false;
            font->extraCharacters.push_back(static_cast<uint32_t>(character));
        }
        return true;
    }

    // Reads the list of fonts; the position is the font's index, so a null entry keeps its slot.
    bool Fonts(json_object* value, std::vector<std::optional<FontDescription>>* fonts)
    {
        if (!json_object_is_type(value, json_type_array)) return Fail("fonts must be a list");
        for (size_t i = 0; i < json_object_array_length(value); ++i) {
            json_object* entry = json_object_array_get_idx(value, i);
            fonts->emplace_back();
            if (entry == nullptr) continue;  // null: no font with this index
            fonts->back().emplace();
            if (!Font(entry, &*fonts->back())) return false;
        }
        return true;
    }

    // Reads the list of texture images. Unlike objects or rooms it has no empty slots: a null
    // entry fails the test for an object.
    bool Images(json_object* value, std::vector<TextureImageDescription>* images)
    {
        if (!json_object_is_type(value, json_type_array)) return Fail("images must be a list");
        for (size_t i = 0; i < json_object_array_length(value); ++i) {
            json_object* entry = json_object_array_get_idx(value, i);
            if (!json_object_is_type(entry, json_type_object)) return Fail("every image is an object");
            if (!CheckKeys(entry, "image", {"name", "file", "embedded"})) return false;
            // The reference stays valid for the rest of the round, since the vector does not grow
            // again before the next entry.
            TextureImageDescription& image = images->emplace_back();
            json_object* text = nullptr;
            if (!json_object_object_get_ex(entry, "name", &text) || !json_object_is_type(text, json_type_string))
                return Fail("every image has a name");
            image.name = json_object_get_string(text);
            if (!json_object_object_get_ex(entry, "file", &text) || !json_object_is_type(text, json_type_string))
                return Fail("every image names its PNG file");
            image.file = json_object_get_string(text);
            if (!BoolField(entry, "embedded", &image.embedded)) return false;
        }
        return true;
    }

    // Reads one shader. Only the name is required; the vertex and pixel texts may be absent or
    // null.
    bool Shader(json_object* value, ShaderDescription* shader)
    {
        if (!json_object_is_type(value, json_type_object)) return Fail("every shader is an object or null");
        if (!CheckKeys(value, "shader", {"name", "type", "vertex", "pixel", "attributes"})) return false;
        json_object* text = nullptr;
        if (!json_object_object_get_ex(value, "name", &text) || !json_object_is_type(text, json_type_string))
            return Fail("every shader has a name");
        shader->name = json_object_get_string(text);
        json_object* attributes = nullptr;
        if (!IntegerField(value, "type", 0, 0x7FFFFFFF, &shader->type) || !TextField(value, "vertex", &shader->vertex) ||
            !TextField(value, "pixel", &shader->pixel) || !ListField(value, "attributes", &attributes))
            return false;
        for (size_t i = 0; attributes != nullptr && i < json_object_array_length(attributes); ++i) {
            // The attribute names are kept in the order given. A null among them is refused, since
            // its type is not a string.
            json_object* name = json_object_array_get_idx(attributes, i);
            if (!json_object_is_type(name, json_type_string)) return Fail("every shader attribute is a name");
            shader->attributes.emplace_back(json_object_get_string(name));
        }
        return true;
    }

    // Reads the list of shaders, with the position as the index and null for an empty slot.
    bool Shaders(json_object* value, std::vector<std::optional<ShaderDescription>>* shaders)
    {
        if (!json_object_is_type(value, json_type_array)) return Fail("shaders must be a list");
        for (size_t i = 0; i < json_object_array_length(value); ++i) {
            json_object* entry = json_object_array_get_idx(value, i);
            shaders->emplace_back();
            if (entry == nullptr) continue;  // null: no shader with this index
            shaders->back().emplace();
            if (!Shader(entry, &*shaders->back())) return false;
        }
        return true;
    }

    // A name from the list, or a number from 0 up to the list's length less one.
    bool NamedKind(json_object* object, const char* key, std::initializer_list<const char*> names, int32_t* out)
    {
        json_object* value = nullptr;
        // Leaving the target alone when the key is absent lets a caller preset a marker: Sprite
        // sets bboxMode to -1 beforehand and can tell afterwards whether a mode was given.
        if (!json_object_object_get_ex(object, key, &value)) return true;
        if (!json_object_is_type(value, json_type_string)) {
            int64_t number = 0;
            // With three names, the numbers 0, 1 and 2 are accepted.
            if (!Integer(value, key, 0, static_cast<int64_t>(names.size()) - 1, &number)) return false;
            *out = static_cast<int32_t>(number);
            return true;
        }
        // Counts along with the names, since the position in the list is the result: for
        // "collision", "rotated_box" gives 2.
        int32_t i = 0;
        for (const char* name : names) {
            if (std::strcmp(name, json_object_get_string(value)) == 0) {
                *out = i;
                return true;
            }
            ++i;
        }
        return Fail(std::string(key) + ": unknown value \"" + json_object_get_string(value) + "\"");
    }

    // [a, b] or [a, b, c, d] of integers, when the key is there.
    bool IntegerList(json_object* object, const char* key, size_t count, int32_t* out, bool* present)
    {
        // The caller's array must have room for count numbers. It is written entry by entry, so a
        // bad third number leaves the first two already changed; the false return tells the caller
        // not to use them.
        json_object* list = nullptr;
        *present = json_object_object_get_ex(object, key, &list);
        // An absent key is no error. The array keeps what the caller put into it, and present
        // tells the two cases apart.
        if (!*present) return true;
        // The length must be exact, so [1, 2, 3] fails both for an origin of two numbers and for a
        // box of four.
        if (!json_object_is_type(list, json_type_array) || json_object_array_length(list) != count)
            return Fail(std::string(key) + " must be a list of " + std::to_string(count) + " integers");
        for (size_t i = 0; i < count; ++i) {
            int64_t number = 0;
            if (!Integer(json_object_array_get_idx(list, i), key, INT32_MIN, INT32_MAX, &number)) return false;
            out[i] = static_cast<int32_t>(number);
        }
        return true;
    }

    // A frame: a PNG file's name, or {"pixels": [0xAABBGGRR, ...]} of the sprite's width x height.
    bool SpriteFrame(json_object* value, SpriteFrameDescription* frame)
    {
        if (json_object_is_type(value, json_type_string)) {
            frame->file = json_object_get_string(value);
            // An empty name is refused, since the frames drawn in code use the empty file name for
            // a frame that carries pixels.
            return !frame->file.empty() || Fail("a sprite frame's file name is empty");
        }
        if (!json_object_is_type(value, json_type_object))
            return Fail("every sprite frame is a PNG file name or an object with pixels");
        json_object* pixels = nullptr;
        // Checks the keys and the list's type in one go; a null pointer left after this means that
        // the object had no "pixels" at all, which the next test reports.
        if (!CheckKeys(value, "sprite frame", {"pixels"}) || !ListField(value, "pixels", &pixels)) return false;
        if (pixels == nullptr) return Fail("a sprite frame object lists its pixels");
        for (size_t i = 0; i < json_object_array_length(pixels); ++i) {
            int64_t pixel = 0;
            // A pixel with full alpha, such as 0xFFFFFFFF, does not fit a signed 32-bit number, so
            // it is read in 64 bits and cast afterwards.
            if (!Integer(json_object_array_get_idx(pixels, i), "a sprite pixel", 0, UINT32_MAX, &pixel)) return false;
            frame->pixels.push_back(static_cast<uint32_t>(pixel));
        }
        return true;
    }

    // Reads one sprite. The plain fields come first, then the bounding box mode is settled from
    // what was given, and the frames are read last because pixel frames depend on the width and
    // height.
    bool Sprite(json_object* value, SpriteDescription* sprite)
    {
        if (!json_object_is_type(value, json_type_object)) return Fail("every sprite is an object or null");
        if (!CheckKeys(value, "sprite",
                       {"name", "frames", "width", "height", "origin", "collision", "bbox_mode", "bbox",
                        "separate_masks", "trim", "playback_speed", "playback_speed_type"}))
            return false;
        json_object* text = nullptr;
        if (!json_object_object_get_ex(value, "name", &text) || !json_object_is_type(text, json_type_string))
            return Fail("every sprite has a name");
        sprite->name = json_object_get_string(text);
        int32_t origin[2] = {0, 0};
        int32_t box[4] = {0, 0, 0, 0};
        bool hasOrigin = false, hasBox = false;
        json_object* frames = nullptr;
        // A marker for "no mode given", outside the range that NamedKind accepts. It is replaced
        // by 0 or 2 further down, before the sprite can be returned as good.
        sprite->bboxMode = -1;
        // Zero is not accepted as a width or height, so a zero found later can only mean that the
        // key was left out.
        if (!IntegerField(value, "width", 1, 65535, &sprite->width) ||
            !IntegerField(value, "height", 1, 65535, &sprite->height) ||
            !IntegerList(value, "origin", 2, origin, &hasOrigin) || !IntegerList(value, "bbox", 4, box, &hasBox) ||
            !NamedKind(value, "collision", {"box", "precise", "rotated_box"}, &sprite->collisionKind) ||
            !NamedKind(value, "bbox_mode", {"automatic", "full_image", "manual"}, &sprite->bboxMode) ||
            !BoolField(value, "separate_masks", &sprite->separateMasks) || !BoolField(value, "trim", &sprite->trim) ||
            !NumberField(value, "playback_speed", &sprite->playbackSpeed) ||
            !NamedKind(value, "playback_speed_type", {"frames_per_second", "frames_per_game_frame"},
                       &sprite->playbackSpeedType) ||
            !ListField(value, "frames", &frames))
            return false;
        // A box given is a manual box; any other mode with one is a mistake.
        if (hasBox && sprite->bboxMode != -1 && sprite->bboxMode != 2)
            return Fail("sprite " + sprite->name + ": bbox is given only with bbox_mode \"manual\"");
        // The opposite mistake: a manual mode without a box would otherwise go through with a box
        // of zeros.
        if (!hasBox && sprite->bboxMode == 2) return Fail("sprite " + sprite->name + ": a manual box needs bbox");
        // Settles the mode that was left open: with a box it becomes 2, manual, and without one 0,
        // automatic. A mode that was given stays as it is.
        if (sprite->bboxMode == -1) sprite->bboxMode = hasBox ? 2 : 0;
        // The origin and the box are copied even when absent, so a sprite without them gets the
        // zeros that the local arrays start with.
        sprite->xOrigin = origin[0];
        sprite->yOrigin = origin[1];
        sprite->bboxLeft = box[0];
        sprite->bboxTop = box[1];
        sprite->bboxRight = box[2];
        sprite->bboxBottom = box[3];
        // A missing list and an empty one count as the same mistake, and the null test has to come
        // first.
        if (frames == nullptr || json_object_array_length(frames) == 0)
            return Fail("sprite " + sprite->name + " has no frames");
        for (size_t i = 0; i < json_object_array_length(frames); ++i) {
            sprite->frames.emplace_back();
            if (!SpriteFrame(json_object_array_get_idx(frames, i), &sprite->frames.back())) return false;
            // File frames can do without a size in the description, but a bare list of pixels says
            // nothing of its own shape. The test runs for each frame, since a sprite may mix both
            // kinds.
            if (!sprite->frames.back().pixels.empty() && (sprite->width == 0 || sprite->height == 0))
                return Fail("sprite " + sprite->name + ": frames given as pixels need width and height");
        }
        return true;
    }

    // Reads the list of sprites. Objects refer to sprites by position, so a null entry keeps its
    // slot empty.
    bool Sprites(json_object* value, std::vector<std::optional<SpriteDescription>>* sprites)
    {
        if (!json_object_is_type(value, json_type_array)) return Fail("sprites must be a list");
        for (size_t i = 0; i < json_object_array_length(value); ++i) {
            json_object* entry = json_object_array_get_idx(value, i);
            sprites->emplace_back();
            if (entry == nullptr) continue;  // null: no sprite with this index
            sprites->back().emplace();
            if (!Sprite(entry, &*sprites->back())) return false;
        }
        return true;
    }

    // Reads the window flags in one of two forms. A number is taken as it is, including bits
    // without a name in the table; a list of names is combined into one value.
    bool WindowFlags(json_object* value, uint32_t* flags)
    {
        if (json_object_is_type(value, json_type_int)) {
            int64_t number = 0;
            if (!Integer(value, "window.flags", 0, 0xffffffffLL, &number)) return false;
            *flags = static_cast<uint32_t>(number);
            return true;
        }
        if (!json_object_is_type(value, json_type_array))
            return Fail("window.flags must be a number or a list of names");
        // The names and bits have to stay in pairs. Some bits between them have no name here and
        // can be set only through the number form.
        static const struct {
            const char* name;
            uint32_t bit;
        } kNames[] = {{"fullscreen", 0x1},      {"vsync", 0x2},       {"interpolate", 0x8},
                      {"keep_aspect", 0x10},    {"show_cursor", 0x20}, {"sizeable", 0x40},
                      {"roaming_save_area", 0x2000}, {"borderless", 0x4000}, {"extension", 0x10000}};
        *flags = 0;
        // The flags start from 0, so a list replaces the default instead of adding to it, and an
        // empty list clears all flags. ["interpolate", "sizeable"] gives 0x8 | 0x40 = 0x48; naming
        // a flag twice changes nothing.
        for (size_t i = 0; i < json_object_array_length(value); ++i) {
            // json-c gives a null pointer for a null entry, hence the tests for null below. For a
            // number it gives the number's text, which then fails as an unknown flag.
            const char* name = json_object_get_string(json_object_array_get_idx(value, i));
            bool known = false;
            for (const auto& entry : kNames) {
                if (name != nullptr && std::strcmp(entry.name, name) == 0) {
                    *flags |= entry.bit;
                    known = true;
                }
            }
            if (!known) return Fail(std::string("window.flags: unknown flag \"") + (name ? name : "") + "\"");
        }
        return true;
    }

    // Reads the "game" object into the header. All keys are optional. The format version is not
    // among them: it stands at the top level and is read by ParseGameDescription.
    bool Header(json_object* game, HeaderDescription* header)
    {
        if (!CheckKeys(game, "game",
                       {"name", "config", "game_name", "display_name", "game_id", "last_instance_id", "last_tile_id",
                        "window", "speed", "room_order", "debug", "feature_mask"}))
            return false;
        // The ids are limited to unsigned 32 bits, while feature_mask may use the positive 64-bit
        // range.
        if (!TextField(game, "name", &header->name) || !TextField(game, "config", &header->configName) ||
            !TextField(game, "game_name", &header->gameName) ||
            !TextField(game, "display_name", &header->displayName) ||
            !IntegerField(game, "game_id", 0, 0xffffffffLL, &header->gameId) ||
            !IntegerField(game, "last_instance_id", 0, 0xffffffffLL, &header->lastInstanceId) ||
            !IntegerField(game, "last_tile_id", 0, 0xffffffffLL, &header->lastTileId) ||
            !IntegerField(game, "feature_mask", 0, INT64_MAX, &header->featureMask))
            return false;

        // Reused for each of the optional keys below; it is looked at only right after a lookup
        // that succeeded.
        json_object* value = nullptr;
        if (json_object_object_get_ex(game, "debug", &value)) {
            if (!json_object_is_type(value, json_type_boolean)) return Fail("debug must be true or false");
            header->debug = json_object_get_boolean(value) != 0;
        }
        if (json_object_object_get_ex(game, "speed", &value)) {
            if (!json_object_is_type(value, json_type_int) && !json_object_is_type(value, json_type_double))
                return Fail("speed must be a number");
            header->gameSpeed = static_cast<float>(json_object_get_double(value));
        }
        if (json_object_object_get_ex(game, "window", &value)) {
            if (!CheckKeys(value, "game.window", {"width", "height", "flags"})) return false;
            // Width and height are independent, so giving one of them keeps the default of the
            // other.
            if (!IntegerField(value, "width", 1, 65535, &header->windowWidth) ||
                !IntegerField(value, "height", 1, 65535, &header->windowHeight))
                return false;
            json_object* flags = nullptr;
            // The flags take a lookup of their own because they come in two forms, which
            // WindowFlags tells apart.
            if (json_object_object_get_ex(value, "flags", &flags) && !WindowFlags(flags, &header->windowFlags))
                return false;
        }
        if (json_object_object_get_ex(game, "room_order", &value)) {
            if (!json_object_is_type(value, json_type_array)) return Fail("room_order must be a list of room indexes");
            for (size_t i = 0; i < json_object_array_length(value); ++i) {
                int64_t room = 0;
                if (!Integer(json_object_array_get_idx(value, i), "room_order entry", 0, INT32_MAX, &room)) return false;
                // The order of the list is the order of the rooms. The entries are added to what
                // roomOrder already holds, so the header is expected to start with an empty list.
                header->roomOrder.push_back(static_cast<int32_t>(room));
            }
        }
        return true;
    }

    // {"old_format": bool, "flags": n, "percentage": n, "window_colour": n,
    //  "constants": [[name, value], ...]}
    bool Options(json_object* object, OptionsDescription* options)
    {
        if (!json_object_is_type(object, json_type_object)) return Fail("options must be an object");
        bool oldFormat = false;
        // The && chain skips the remaining fields after the first failure, and its result is kept
        // in ok for the early return below.
        bool ok = CheckKeys(object, "options", {"old_format", "flags", "percentage", "window_colour", "constants"}) &&
                  BoolField(object, "old_format", &oldFormat) &&
                  IntegerField(object, "flags", 0, UINT32_MAX, &options->flags) &&
                  IntegerField(object, "percentage", INT32_MIN, INT32_MAX, &options->percentage) &&
                  IntegerField(object, "window_colour", 0, UINT32_MAX, &options->windowColour);
        // The JSON key has the opposite sense of the field, so leaving out "old_format" selects
        // the new format, whatever the struct started with.
        options->newFormat = !oldFormat;
        json_object* list = nullptr;
        // Covers two cases with one return: a failure in the fields above gives false, and good
        // options without constants give true.
        if (!ok || !json_object_object_get_ex(object, "constants", &list)) return ok;
        if (!json_object_is_type(list, json_type_array)) return Fail("options constants must be a list of pairs");
        for (size_t i = 0; i < json_object_array_length(list); ++i) {
            json_object* pair = json_object_array_get_idx(list, i);
            // The type and length are tested before the two elements are fetched. Both must be
            // strings, so a numeric value has to be written as ["name", "5"].
            if (!json_object_is_type(pair, json_type_array) || json_object_array_length(pair) != 2 ||
                !json_object_is_type(json_object_array_get_idx(pair, 0), json_type_string) ||
                !json_object_is_type(json_object_array_get_idx(pair, 1), json_type_string))
                return Fail("every options constant is a pair of strings [name, value]");
            options->constants.emplace_back(json_object_get_string(json_object_array_get_idx(pair, 0)),
                                            json_object_get_string(json_object_array_get_idx(pair, 1)));
        }
        return true;
    }

    // Reads one background. The name and the PNG file are required; the tile fields are optional
    // and keep their defaults.
    bool Background(json_object* value, BackgroundDescription* background)
    {
        if (!json_object_is_type(value, json_type_object)) return Fail("every background is an object or null");
        if (!CheckKeys(value, "background",
                       {"name", "file", "trimmed", "transparent", "smooth", "preload", "version", "tile_width",
                        "tile_height", "tile_border_x", "tile_border_y", "tile_columns", "frames_per_tile",
                        "tile_count", "collision_sprite", "frame_length", "frames"}))
            return false;
        json_object* text = nullptr;
        if (!json_object_object_get_ex(value, "name", &text) || !json_object_is_type(text, json_type_string))
            return Fail("every background has a name");
        background->name = json_object_get_string(text);
        if (!json_object_object_get_ex(value, "file", &text) || !json_object_is_type(text, json_type_string))
            return Fail("every background names its PNG file");
        background->file = json_object_get_string(text);
        json_object* frames = nullptr;
        constexpr int64_t kMost = 0x7FFFFFFF;
        // The version and frames_per_tile start at 1, so a tile without any frame cannot be
        // described; the collision sprite may be as low as -1. Only frame_length may be larger
        // than 31 bits.
        if (!BoolField(value, "trimmed", &background->trimmed) ||
            !BoolField(value, "transparent", &background->transparent) ||
            !BoolField(value, "smooth", &background->smooth) || !BoolField(value, "preload", &background->preload) ||
            !IntegerField(value, "version", 1, kMost, &background->recordVersion) ||
            !IntegerField(value, "tile_width", 0, kMost, &background->tileWidth) ||
            !IntegerField(value, "tile_height", 0, kMost, &background->tileHeight) ||
            !IntegerField(value, "tile_border_x", 0, kMost, &background->tileBorderX) ||
            !IntegerField(value, "tile_border_y", 0, kMost, &background->tileBorderY) ||
            !IntegerField(value, "tile_columns", 0, kMost, &background->tileColumns) ||
            !IntegerField(value, "frames_per_tile", 1, kMost, &background->framesPerTile) ||
            !IntegerField(value, "tile_count", 0, kMost, &background->tileCount) ||
            !IntegerField(value, "collision_sprite", -1, kMost, &background->collisionSprite) ||
            !IntegerField(value, "frame_length", 0, INT64_MAX, &background->frameLength) ||
            !ListField(value, "frames", &frames))
            return false;
        // The entries are numbers in one flat list and are kept in the order given.
        for (size_t i = 0; frames != nullptr && i < json_object_array_length(frames); ++i) {
            int64_t tile = 0;
            if (!Integer(json_object_array_get_idx(frames, i), "every entry of frames", 0, kMost, &tile)) return false;
            background->frames.push_back(static_cast<int32_t>(tile));
        }
        return true;
    }

    // Reads the list of backgrounds, where null keeps an empty slot. The test asks json-c for the
    // type null, which is also what it reports for a null pointer.
    bool Backgrounds(json_object* value, std::vector<std::optional<BackgroundDescription>>* backgrounds)
    {
        if (!json_object_is_type(value, json_type_array)) return Fail("backgrounds must be a list");
        for (size_t i = 0; i < json_object_array_length(value); ++i) {
            json_object* entry = json_object_array_get_idx(value, i);
            backgrounds->emplace_back();
            if (json_object_is_type(entry, json_type_null)) continue;
            if (!Background(entry, &backgrounds->back().emplace())) return false;
        }
        return true;
    }

    // Reads one channel of an animation curve: its optional settings and then its points, in the
    // order given.
    bool CurveChannel(json_object* value, CurveChannelDescription* channel)
    {
        if (!json_object_is_type(value, json_type_object)) return Fail("every curve channel is an object");
        if (!CheckKeys(value, "curve channel", {"name", "type", "iterations", "points"})) return false;
        std::optional<std::string> name;
        json_object* points = nullptr;
        if (!TextField(value, "name", &name) || !IntegerField(value, "type", 0, UINT32_MAX, &channel->type) ||
            !IntegerField(value, "iterations", 0, UINT32_MAX, &channel->iterations) ||
            !ListField(value, "points", &points))
            return false;
        // The channel's name is a plain string, so an absent key and a null both end up as the
        // empty string.
        channel->name = name.value_or("");
        for (size_t i = 0; points != nullptr && i < json_object_array_length(points); ++i) {
            json_object* point = json_object_array_get_idx(points, i);
            // Anything that is not a list counts as length 0, so one test below refuses wrong
            // types and wrong lengths alike.
            const size_t count = json_object_is_type(point, json_type_array) ? json_object_array_length(point) : 0;
            if (count != 2 && count != 6) return Fail("every curve point is [x, value] or six numbers");
            // Starts as zeros so that the short form can leave the last four out: [0.5, 2] becomes
            // 0.5, 2, 0, 0, 0, 0.
            float numbers[6] = {};
            for (size_t k = 0; k < count; ++k)
                if (!Number(json_object_array_get_idx(point, k), "curve point", &numbers[k])) return false;
            channel->points.push_back(
                CurvePointDescription{numbers[0], numbers[1], numbers[2], numbers[3], numbers[4], numbers[5]});
        }
        return true;
    }

    // A list of texts, null giving none.
    bool TextList(json_object* list, const char* what, std::vector<std::optional<std::string>>* out)
    {
        // Accepts the null pointer that ListField leaves for an absent key and then adds nothing,
        // so callers need no test of their own.
        for (size_t i = 0; list != nullptr && i < json_object_array_length(list); ++i) {
            json_object* text = json_object_array_get_idx(list, i);
            if (text == nullptr) {
                // A null becomes an entry without text instead of being dropped, so that the texts
                // after it keep their positions.
                out->emplace_back();
                continue;
            }
            if (!json_object_is_type(text, json_type_string))
                return Fail(std::string("every entry of ") + what + " is a string or null");
            out->emplace_back(json_object_get_string(text));
        }
        return true;
    }

    // A list in which null is not allowed. It reads through TextList and then refuses entries
    // without text, so the type check and its message exist only once.
    bool Texts(json_object* list, const char* what, std::vector<std::string>* out)
    {
        std::vector<std::optional<std::string>> texts;
        if (!TextList(list, what, &texts)) return false;
        for (const std::optional<std::string>& text : texts) {
            if (!text) return Fail(std::string("every entry of ") + what + " is a string");
            out->push_back(*text);
        }
        return true;
    }

    // Reads the tags: the list of tag names, and the assets with the tags each one carries.
    bool Tags(json_object* value, TagsDescription* tags)
    {
        if (!json_object_is_type(value, json_type_object)) return Fail("tags must be an object");
        if (!CheckKeys(value, "tags", {"version", "tags", "assets"})) return false;
        json_object* texts = nullptr;
        json_object* assets = nullptr;
        // The order matters: ListField has to set the pointer before Texts uses it, and && makes
        // sure that Texts does not run if that failed.
        if (!IntegerField(value, "version", 0, UINT32_MAX, &tags->version) || !ListField(value, "tags", &texts) ||
            !Texts(texts, "tags.tags", &tags->tags) || !ListField(value, "assets", &assets))
            return false;
        for (size_t i = 0; assets != nullptr && i < json_object_array_length(assets); ++i) {
            json_object* entry = json_object_array_get_idx(assets, i);
            if (!json_object_is_type(entry, json_type_object)) return Fail("every tagged asset is an object");
            if (!CheckKeys(entry, "tagged asset", {"kind", "index", "tags"})) return false;
            AssetTagsDescription& asset = tags->assets.emplace_back();
            json_object* list = nullptr;
            // The kind is limited to one byte and the index to three bytes, so the highest index
            // accepted is 16777215.
            if (!IntegerField(entry, "kind", 0, 255, &asset.kind) ||
                !IntegerField(entry, "index", 0, 0xFFFFFF, &asset.index) || !ListField(entry, "tags", &list) ||
                !Texts(list, "an asset's tags", &asset.tags))
                return false;
        }
        return true;
    }

    // Reads the language table: a shared list of entries, and for each language its name, region
    // and texts.
    bool Languages(json_object* value, LanguagesDescription* languages)
    {
        if (!json_object_is_type(value, json_type_object)) return Fail("languages must be an object");
        if (!CheckKeys(value, "languages", {"entries", "languages"})) return false;
        json_object* entries = nullptr;
        json_object* list = nullptr;
        // Null entries are allowed here, and each keeps its position in the list.
        if (!ListField(value, "entries", &entries) || !TextList(entries, "languages.entries", &languages->entries) ||
            !ListField(value, "languages", &list))
            return false;
        for (size_t i = 0; list != nullptr && i < json_object_array_length(list); ++i) {
            json_object* entry = json_object_array_get_idx(list, i);
            if (!json_object_is_type(entry, json_type_object)) return Fail("every language is an object");
            if (!CheckKeys(entry, "language", {"name", "region", "texts"})) return false;
            LanguageDescription& language = languages->languages.emplace_back();
            json_object* texts = nullptr;
            // A language's texts go through TextList as well, so a text that is missing in one
            // language is written as null and the ones after it do not move up.
            if (!TextField(entry, "name", &language.name) || !TextField(entry, "region", &language.region) ||
                !ListField(entry, "texts", &texts) || !TextList(texts, "a language's texts", &language.texts))
                return false;
        }
        return true;
    }

    // Reads the list of paths, with the position as the index and null for an empty slot. Path and
    // points are read in this one method, with no separate method for a single path.
    bool Paths(json_object* value, std::vector<std::optional<PathDescription>>* paths)
    {
        if (!json_object_is_type(value, json_type_array)) return Fail("paths must be a list");
        for (size_t i = 0; i < json_object_array_length(value); ++i) {
            json_object* entry = json_object_array_get_idx(value, i);
            paths->emplace_back();
            if (entry == nullptr) continue;  // null: an empty slot
            if (!json_object_is_type(entry, json_type_object)) return Fail("every path is an object or null");
            if (!CheckKeys(entry, "path", {"name", "kind", "closed", "precision", "points"})) return false;
            // Fills the slot and keeps a reference to the new path, which stays valid because the
            // outer list does not grow until the next round.
            PathDescription& path = paths->back().emplace();
            std::optional<std::string> name;
            json_object* points = nullptr;
            if (!TextField(entry, "name", &name) || !IntegerField(entry, "kind", 0, UINT32_MAX, &path.kind) ||
                !BoolField(entry, "closed", &path.closed) ||
                !IntegerField(entry, "precision", 0, UINT32_MAX, &path.precision) || !ListField(entry, "points", &points))
                return false;
            // An absent or null name becomes the empty string, as for curve channels.
            path.name = name.value_or("");
            for (size_t k = 0; points != nullptr && k < json_object_array_length(points); ++k) {
                json_object* point = json_object_array_get_idx(points, k);
                if (!json_object_is_type(point, json_type_object)) return Fail("every path point is an object");
                if (!CheckKeys(point, "path point", {"x", "y", "speed"})) return false;
                // The point starts with its defaults, so a point that gives only x and y keeps the
                // default speed.
                PathPointDescription& out = path.points.emplace_back();
                if (!NumberField(point, "x", &out.x) || !NumberField(point, "y", &out.y) ||
                    !NumberField(point, "speed", &out.speed))
                    return false;
            }
        }
        return true;
    }

    // Reads the list of animation curves, with null for an empty slot, and leaves the channels of
    // each curve to CurveChannel.
    bool AnimCurves(json_object* value, std::vector<std::optional<AnimCurveDescription>>* curves)
    {
        if (!json_object_is_type(value, json_type_array)) return Fail("animcurves must be a list");
        for (size_t i = 0; i < json_object_array_length(value); ++i) {
            json_object* entry = json_object_array_get_idx(value, i);
            curves->emplace_back();
            if (entry == nullptr) continue;  // null: an empty slot
            if (!json_object_is_type(entry, json_type_object)) return Fail("every curve is an object or null");
            if (!CheckKeys(entry, "curve", {"name", "channels"})) return false;
            AnimCurveDescription& curve = curves->back().emplace();
            std::optional<std::string> name;
            json_object* channels = nullptr;
            if (!TextField(entry, "name", &name) || !ListField(entry, "channels", &channels)) return false;
            curve.name = name.value_or("");
            // The channel is added to the curve while the call's arguments are made, and
            // CurveChannel fills it in place.
            for (size_t k = 0; channels != nullptr && k < json_object_array_length(channels); ++k)
                if (!CurveChannel(json_object_array_get_idx(channels, k), &curve.channels.emplace_back())) return false;
        }
        return true;
    }
};

}  // namespace

// Parses the JSON text into the description and returns whether it succeeded; on failure the error
// holds the first message. The description should be a fresh one: lists are added to, not
// replaced, and after a failure it keeps whatever was read up to that point, so the caller should
// drop it.
bool ParseGameDescription(const std::string& json, GameDescription* description, std::string* error)
{
    // Needed before any reading, because Fail does not replace a message that is already there.
    error->clear();
    enum json_tokener_error parseError = json_tokener_success;
    // Gives a null pointer when the text cannot be parsed. There is no tree to release then, so
    // the early return below leaks nothing.
    json_object* root = json_tokener_parse_verbose(json.c_str(), &parseError);
    if (root == nullptr) {
        *error = std::string("the description is not valid JSON: ") + json_tokener_error_desc(parseError);
        return false;
    }
    Reader reader{error};
    // From here on there is no early return: ok carries the result through each step, and the
    // steps after a failure are skipped, so that the release of the tree at the end is reached on
    // every path.
    bool ok = json_object_is_type(root, json_type_object) || reader.Fail("the description must be a JSON object");
    ok = ok && reader.CheckKeys(root, "description", {"format_version", "game", "strings", "objects", "scripts", "global_inits", "rooms",
                                                      "fonts", "options", "images", "texture_page_size", "shaders",
                                                      "sprites", "backgrounds", "animcurves", "paths", "tags", "languages"});
    // The format version stands outside "game" in the JSON, although it ends up in the same
    // header.
    ok = ok && reader.IntegerField(root, "format_version", 1, 255, &description->header.formatVersion);
    json_object* value = nullptr;
    // As with the other keys, a missing "game" is no error and leaves the header's defaults.
    if (ok && json_object_object_get_ex(root, "game", &value))
        ok = json_object_is_type(value, json_type_object) ? reader.Header(value, &description->header)
                                                          : reader.Fail("game must be an object");
    if (ok && json_object_object_get_ex(root, "strings", &value)) {
        ok = json_object_is_type(value, json_type_array) || reader.Fail("strings must be a list");
        // The loop condition includes ok, so it does not start when the value is not a list and
        // stops at the first entry that is not a string.
        for (size_t i = 0; ok && i < json_object_array_length(value); ++i) {
            json_object* text = json_object_array_get_idx(value, i);
            ok = json_object_is_type(text, json_type_string) || reader.Fail("every entry of strings is a string");
            if (ok) description->strings.emplace_back(json_object_get_string(text));
        }
    }
    // The keys are looked up in this fixed order, so when several parts hold mistakes the one read
    // first here is reported, wherever it stands in the text.
    if (ok && json_object_object_get_ex(root, "objects", &value)) ok = reader.Objects(value, &description->objects);
    if (ok && json_object_object_get_ex(root, "rooms", &value)) ok = reader.Rooms(value, &description->rooms);
    if (ok && json_object_object_get_ex(root, "scripts", &value)) ok = reader.Scripts(value, &description->scripts);
    if (ok && json_object_object_get_ex(root, "global_inits", &value))
        ok = reader.GlobalInits(value, &description->globalInits);
    if (ok && json_object_object_get_ex(root, "fonts", &value)) ok = reader.Fonts(value, &description->fonts);
    if (ok && json_object_object_get_ex(root, "options", &value)) {
        // The options exist only if the key was given, so later code can tell "no options" from
        // options left at their defaults. The tags and languages below are treated the same way.
        description->options.emplace();
        ok = reader.Options(value, &*description->options);
    }
    if (ok && json_object_object_get_ex(root, "images", &value)) ok = reader.Images(value, &description->images);
    // A plain field between the lists; IntegerField does its own lookup, and an absent key keeps
    // the default size.
    ok = ok && reader.IntegerField(root, "texture_page_size", 16, 16384, &description->texturePageSize);
    if (ok && json_object_object_get_ex(root, "shaders", &value)) ok = reader.Shaders(value, &description->shaders);
    if (ok && json_object_object_get_ex(root, "sprites", &value)) ok = reader.Sprites(value, &description->sprites);
    if (ok && json_object_object_get_ex(root, "backgrounds", &value))
        ok = reader.Backgrounds(value, &description->backgrounds);
    if (ok && json_object_object_get_ex(root, "animcurves", &value))
        ok = reader.AnimCurves(value, &description->animCurves);
    if (ok && json_object_object_get_ex(root, "paths", &value)) ok = reader.Paths(value, &description->paths);
    if (ok && json_object_object_get_ex(root, "tags", &value)) ok = reader.Tags(value, &description->tags.emplace());
    if (ok && json_object_object_get_ex(root, "languages", &value))
        ok = reader.Languages(value, &description->languages.emplace());
    // Releases the whole tree, including the values that were only borrowed from it. Nothing in
    // the description points into it, since texts were copied and numbers converted.
    json_object_put(root);
    return ok;
}

}  // namespace gamedata
