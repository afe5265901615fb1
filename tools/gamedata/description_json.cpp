// The JSON form of a game description. Unknown keys are errors, so that a
// misspelt field never silently becomes a default.
#include <json-c/json.h>

#include <cstring>
#include <initializer_list>
#include <string>

#include "tools/gamedata/game_description.h"

namespace gamedata {
namespace {

struct Reader {
    std::string* error;

    bool Fail(const std::string& message)
    {
        if (error->empty()) *error = message;
        return false;
    }

    bool CheckKeys(json_object* object, const char* where, std::initializer_list<const char*> allowed)
    {
        json_object_object_foreach(object, key, value)
        {
            (void)value;
            bool known = false;
            for (const char* name : allowed) known = known || std::strcmp(name, key) == 0;
            if (!known) return Fail(std::string(where) + ": unknown key \"" + key + "\"");
        }
        return true;
    }

    bool Integer(json_object* value, const char* what, int64_t low, int64_t high, int64_t* out)
    {
        if (!json_object_is_type(value, json_type_int)) return Fail(std::string(what) + " must be an integer");
        *out = json_object_get_int64(value);
        if (*out < low || *out > high) return Fail(std::string(what) + " is out of range");
        return true;
    }

    template <typename T>
    bool IntegerField(json_object* object, const char* key, int64_t low, int64_t high, T* out)
    {
        json_object* value = nullptr;
        if (!json_object_object_get_ex(object, key, &value)) return true;
        int64_t number = 0;
        if (!Integer(value, key, low, high, &number)) return false;
        *out = static_cast<T>(number);
        return true;
    }

    bool TextField(json_object* object, const char* key, std::optional<std::string>* out)
    {
        json_object* value = nullptr;
        if (!json_object_object_get_ex(object, key, &value)) return true;
        if (json_object_is_type(value, json_type_null)) {
            out->reset();
            return true;
        }
        if (!json_object_is_type(value, json_type_string)) return Fail(std::string(key) + " must be a string");
        *out = json_object_get_string(value);
        return true;
    }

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
        static const struct {
            const char* name;
            uint32_t bit;
        } kNames[] = {{"fullscreen", 0x1},      {"vsync", 0x2},       {"interpolate", 0x8},
                      {"keep_aspect", 0x10},    {"show_cursor", 0x20}, {"sizeable", 0x40},
                      {"roaming_save_area", 0x2000}, {"borderless", 0x4000}, {"extension", 0x10000}};
        *flags = 0;
        for (size_t i = 0; i < json_object_array_length(value); ++i) {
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

    bool Header(json_object* game, HeaderDescription* header)
    {
        if (!CheckKeys(game, "game",
                       {"name", "config", "game_name", "display_name", "game_id", "last_instance_id", "last_tile_id",
                        "window", "speed", "room_order", "debug", "feature_mask"}))
            return false;
        if (!TextField(game, "name", &header->name) || !TextField(game, "config", &header->configName) ||
            !TextField(game, "game_name", &header->gameName) ||
            !TextField(game, "display_name", &header->displayName) ||
            !IntegerField(game, "game_id", 0, 0xffffffffLL, &header->gameId) ||
            !IntegerField(game, "last_instance_id", 0, 0xffffffffLL, &header->lastInstanceId) ||
            !IntegerField(game, "last_tile_id", 0, 0xffffffffLL, &header->lastTileId) ||
            !IntegerField(game, "feature_mask", 0, INT64_MAX, &header->featureMask))
            return false;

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
            if (!IntegerField(value, "width", 1, 65535, &header->windowWidth) ||
                !IntegerField(value, "height", 1, 65535, &header->windowHeight))
                return false;
            json_object* flags = nullptr;
            if (json_object_object_get_ex(value, "flags", &flags) && !WindowFlags(flags, &header->windowFlags))
                return false;
        }
        if (json_object_object_get_ex(game, "room_order", &value)) {
            if (!json_object_is_type(value, json_type_array)) return Fail("room_order must be a list of room indexes");
            for (size_t i = 0; i < json_object_array_length(value); ++i) {
                int64_t room = 0;
                if (!Integer(json_object_array_get_idx(value, i), "room_order entry", 0, INT32_MAX, &room)) return false;
                header->roomOrder.push_back(static_cast<int32_t>(room));
            }
        }
        return true;
    }
};

}  // namespace

bool ParseGameDescription(const std::string& json, GameDescription* description, std::string* error)
{
    error->clear();
    enum json_tokener_error parseError = json_tokener_success;
    json_object* root = json_tokener_parse_verbose(json.c_str(), &parseError);
    if (root == nullptr) {
        *error = std::string("the description is not valid JSON: ") + json_tokener_error_desc(parseError);
        return false;
    }
    Reader reader{error};
    bool ok = json_object_is_type(root, json_type_object) || reader.Fail("the description must be a JSON object");
    ok = ok && reader.CheckKeys(root, "description", {"format_version", "game", "strings"});
    ok = ok && reader.IntegerField(root, "format_version", 1, 255, &description->header.formatVersion);
    json_object* value = nullptr;
    if (ok && json_object_object_get_ex(root, "game", &value))
        ok = json_object_is_type(value, json_type_object) ? reader.Header(value, &description->header)
                                                          : reader.Fail("game must be an object");
    if (ok && json_object_object_get_ex(root, "strings", &value)) {
        ok = json_object_is_type(value, json_type_array) || reader.Fail("strings must be a list");
        for (size_t i = 0; ok && i < json_object_array_length(value); ++i) {
            json_object* text = json_object_array_get_idx(value, i);
            ok = json_object_is_type(text, json_type_string) || reader.Fail("every entry of strings is a string");
            if (ok) description->strings.emplace_back(json_object_get_string(text));
        }
    }
    json_object_put(root);
    return ok;
}

}  // namespace gamedata
