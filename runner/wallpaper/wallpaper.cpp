/*
 * Holds the live wallpaper's configuration and subscription data for the game and exchanges them
 * with the companion. The game's two set functions build a rooted holder, keep the texts to send
 * and send them. Updates arriving through NetworkManager replace the holder's "value" and perform
 * an event, in which the game can read the new data from the two global variables. Without a
 * holder, updates are ignored. The definition and subscription texts are kept so they can be sent
 * again when the companion reports that it is connected.
 */
#include "runner/wallpaper/wallpaper.h"

#include <json-c/json.h>

#include <memory>
#include <string>

#include "runner/core/array/array_access.h"
#include "runner/core/array/array_thing.h"
#include "runner/core/command_line.h"
#include "runner/core/error/error.h"
#include "runner/core/gc/gc.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/plain_struct.h"
#include "runner/core/object/struct_building.h"
#include "runner/core/value/value.h"
#include "runner/instance/events/event_dispatch.h"
#include "runner/instance/events/event_types.h"
#include "runner/json/json_convert.h"
#include "runner/wallpaper/network_manager.h"

namespace {

struct JsonRelease {
    void operator()(json_object* object) const { json_object_put(object); }
};
using JsonTree = std::unique_ptr<json_object, JsonRelease>;

// The holders, rooted while they exist, and the texts sent to the companion.
OVObjectBase* s_configHolder = nullptr;
OVObjectBase* s_subscriptionHolder = nullptr;
std::string s_definitionText;
// The bare settings without the holder around them, which is the form Wallpaper_ApplyConfigText
// takes.
std::string s_defaultConfigText;
std::string s_subscriptionsText;

// The returned characters belong to the tree, so they are copied into the string before the tree
// is released.
std::string Stringify(const RValue* value)
{
    const JsonTree tree(JSON_FromRValue(nullptr, value));
    return json_object_to_json_string_ext(tree.get(), JSON_C_TO_STRING_PLAIN);
}

// The pointer is the one held in value, for setting members; it is not a second hold on the
// struct.
OVObjectBase* NewStruct(RValue* value)
{
    RValue_SetNewStruct(value);
    Struct_InitObject(value);
    return value->obj;
}

bool IsObject(const RValue* value) { return RValue_Kind(value) == VALUE_OBJECT && value->obj != nullptr; }

// A new holder {"type": type, "value": value}, rooted.
OVObjectBase* NewHolder(const char* type, const RValue* value)
{
    RValue holder;
    OVObjectBase* object = NewStruct(&holder);
    OVObjectBase_SetMemberString(object, "type", type, 0);
    OVObjectBase_SetMemberValue(object, "value", value, 0);
    // Rooted before the local value lets go, so the struct stays reachable from then until
    // DropHolder.
    GC_AddRoot(object);
    RValue_Release(&holder);
    return object;
}

void DropHolder(OVObjectBase** holder)
{
    if (*holder != nullptr) GC_RemoveRoot(*holder);
    *holder = nullptr;
}

void Send(const std::string& text)
{
    NetworkManager* link = NetworkManager::GetInstance();
    // An empty text means the game has set nothing yet. A text that cannot go out is not queued
    // here; the "connected" packet has the current ones sent again.
    if (!g_RunnerOptions.wallpaper || link == nullptr || text.empty()) return;
    link->SendPacket(text.c_str(), static_cast<int64_t>(text.size()));
}

// The holder's "value" replaced by value, and the event performed.
void ApplyUpdate(OVObjectBase* holder, const RValue* value, int32_t event)
{
    // The new value replaces the old one whole, without merging: {"a": 1, "b": 2} updated with
    // {"a": 5} leaves only a. The event comes last, so its handlers already read the new value.
    if (holder == nullptr) return;
    if (!IsObject(value)) {
        Error_Show("Error in LiveWallpaper config update. Expected object as argument.");
        return;
    }
    const RValue* current = OVObjectBase_FindMember(holder, "value");
    if (current == nullptr || !IsObject(current)) return;
    OVObjectBase_SetMemberValue(holder, "value", value, 0);
    g_WallpaperPerformEvent(EVENT_OTHER, event);
}

// A copy of a setting's value: false for a kind the configuration cannot hold.
bool CopySetting(OVObjectBase* target, const char* name, const RValue* value)
{
    RValue copy;
    switch (RValue_Kind(value)) {
    case VALUE_REAL:
    case VALUE_STRING:
    case VALUE_INT32:
    case VALUE_INT64: OVObjectBase_SetMemberValue(target, name, value, 0); return true;
    // Booleans are stored as reals: true becomes 1.0 and false 0.0.
    case VALUE_BOOL:
        RValue_InitReal(&copy, value->real != 0.0 ? 1.0 : 0.0);
        OVObjectBase_SetMemberValue(target, name, &copy, 0);
        return true;
    default: return false;
    }
}

// An unset member counts as missing, so callers need only one test for null.
const RValue* Member(OVObjectBase* object, const char* name)
{
    const RValue* member = OVObjectBase_FindMember(object, name);
    if (member == nullptr) return nullptr;
    return RValue_Kind(member) == VALUE_UNSET ? nullptr : member;
}

// The characters belong to the string value and last only as long as it does.
const char* Text(const RValue* value)
{
    return value != nullptr && RValue_Kind(value) == VALUE_STRING && value->str != nullptr ? value->str->Text()
                                                                                            : nullptr;
}

// Gives the settings alone, not the holder with its type. Before the game has set any, the answer
// is false and out is left untouched.
bool ReadConfig(CInstance*, int32_t, RValue* out, OVObjectBase* holder)
{
    if (holder == nullptr) return false;
    const RValue* value = OVObjectBase_FindMember(holder, "value");
    if (value == nullptr) return false;
    RValue_CopyConstruct(out, value);
    return true;
}

bool ReadConfigVariable(CInstance* self, int32_t index, RValue* out)
{
    return ReadConfig(self, index, out, s_configHolder);
}

bool ReadSubscriptionVariable(CInstance* self, int32_t index, RValue* out)
{
    return ReadConfig(self, index, out, s_subscriptionHolder);
}

constexpr GlobalVariableRow kRows[] = {
    {"wallpaper_config", ReadConfigVariable, nullptr},
    {"wallpaper_subscription_data", ReadSubscriptionVariable, nullptr},
};

}  // namespace

void (*g_WallpaperPerformEvent)(int32_t type, int32_t subtype) = PerformEventAll;
// Called when a subscription list names "desktop_mouse"; while null, that name is only passed on
// to the companion.
void (*g_WallpaperHookMouse)() = nullptr;

std::span<const GlobalVariableRow> Wallpaper_VariableRows() { return kRows; }

// The definition must already be known to be an array, as its arr is read unchecked; both callers
// here test the kind. Sections become nested structs: a setting "speed" of 2 and a section "look"
// with a child "dark" of true give {"speed": 2, "look": {"dark": 1.0}}. On false, target may hold
// the settings read before the bad one.
bool Wallpaper_BuildConfig(OVObjectBase* target, const RValue* definition)
{
    RefArray* array = definition->arr;
    const int32_t count = array != nullptr ? RefArray_Length(array) : 0;
    for (int32_t i = 0; i < count; ++i) {
        const RValue* element = RefArray_Element(array, i);
        if (!IsObject(element)) {
            Error_Show("Error in LiveWallpaper config definition. Array members should be objects.");
            return false;
        }
        OVObjectBase* object = element->obj;
        const char* type = Text(Member(object, "type"));
        const bool section = type != nullptr && std::string(type) == "section";
        const char* name = Text(Member(object, "name"));
        const RValue* value = Member(object, "value");
        const RValue* children = Member(object, "children");
        if (section && children != nullptr) {
            if (RValue_Kind(children) != VALUE_ARRAY) {
                Error_Show(
                    "Error in LiveWallpaper config definition. Expected array in children property in section.");
                return false;
            }
            RValue nested;
            OVObjectBase* inner = NewStruct(&nested);
            GC_AddRoot(inner);
            const bool built = Wallpaper_BuildConfig(inner, children);
            // Attached to target before the root is removed, so inner stays reachable throughout.
            // The children of a section without a name are still checked, but their settings go
            // nowhere.
            if (built && name != nullptr) OVObjectBase_SetMemberValue(target, name, &nested, 0);
            GC_RemoveRoot(inner);
            RValue_Release(&nested);
            if (!built) return false;
            continue;
        }
        // An entry lacking a name or a value adds nothing and is no error. A section without
        // children also comes here and is treated like a plain setting.
        if (name == nullptr || value == nullptr) continue;
        if (!CopySetting(target, name, value)) {
            Error_Show("Error in LiveWallpaper config definition. Unsupported value of property '%s' of kind '%i'.",
                       name, static_cast<int32_t>(RValue_Kind(value)));
            return false;
        }
    }
    return true;
}

void F_WallpaperSetConfig(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (RValue_Kind(&args[0]) != VALUE_ARRAY) {
        Error_Show("Error in LiveWallpaper config definition. Expected array.");
        return;
    }
    RValue config;
    OVObjectBase* built = NewStruct(&config);
    GC_AddRoot(built);
    bool ok = false;
    // Error_Show can throw out of the build; the root must then be removed before the error
    // travels on, or the half-built struct would stay rooted.
    try {
        ok = Wallpaper_BuildConfig(built, &args[0]);
    } catch (...) {
        GC_RemoveRoot(built);
        RValue_Release(&config);
        throw;
    }
    GC_RemoveRoot(built);
    if (!ok) {
        RValue_Release(&config);
        Error_Show("Error parsing LiveWallpaper initial config.");
        return;
    }
    // The old holder goes only once the new configuration is built, so a bad definition leaves the
    // earlier configuration and its texts in place.
    DropHolder(&s_configHolder);
    RValue message;
    OVObjectBase* object = NewStruct(&message);
    OVObjectBase_SetMemberString(object, "type", "config_definition", 0);
    // The companion gets the definition as the game gave it, with its types and sections, not the
    // settings built from it.
    OVObjectBase_SetMemberValue(object, "value", &args[0], 0);
    s_definitionText = Stringify(&message);
    RValue_Release(&message);
    s_configHolder = NewHolder("config", &config);
    // Taken as text before the event runs game code, so later changes to the struct cannot alter
    // the defaults.
    s_defaultConfigText = Stringify(&config);
    RValue_Release(&config);
    g_WallpaperPerformEvent(EVENT_OTHER, kWallpaperConfigEvent);
    Wallpaper_SendDefinition();
    Wallpaper_SendConfig();
}

void F_WallpaperSetSubscriptions(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // Anything but an array subscribes to nothing.
    RValue names;
    names.arr = Array_Create();
    names.arr->m_ownerTag = g_CurrentArrayOwner;
    names.flags = 0;
    names.kind = VALUE_ARRAY;
    RefArray* given = argc > 0 && RValue_Kind(&args[0]) == VALUE_ARRAY ? args[0].arr : nullptr;
    const int32_t count = given != nullptr ? RefArray_Length(given) : 0;
    for (int32_t i = 0; i < count; ++i) {
        const RValue* element = RefArray_Element(given, i);
        const char* name = Text(element);
        // One element that is not a string rejects the whole list; the earlier text and holder
        // stay as they were.
        if (name == nullptr) {
            RValue_Release(&names);
            Error_Show("Error in LiveWallpaper subscriptions definition. Array members should be strings.");
            return;
        }
        if (std::string(name) == "desktop_mouse" && g_WallpaperHookMouse != nullptr) g_WallpaperHookMouse();
        Array_SetElement(names.arr, element, nullptr, i);
    }
    // For the single name "desktop_mouse" the message is {"type": "subscriptions", "value":
    // {"subscriber": "win_runner", "subscriptions": ["desktop_mouse"]}}.
    RValue message;
    OVObjectBase* object = NewStruct(&message);
    OVObjectBase_SetMemberString(object, "type", "subscriptions", 0);
    RValue value;
    OVObjectBase* inner = NewStruct(&value);
    OVObjectBase_SetMemberString(inner, "subscriber", "win_runner", 0);
    OVObjectBase_SetMemberValue(inner, "subscriptions", &names, 0);
    OVObjectBase_SetMemberValue(object, "value", &value, 0);
    s_subscriptionsText = Stringify(&message);
    RValue_Release(&value);
    RValue_Release(&message);
    RValue_Release(&names);

    DropHolder(&s_subscriptionHolder);
    RValue empty;
    // An empty struct rather than nothing, because ApplyUpdate takes data only when the holder's
    // present value is an object. No event is performed here; the first comes with the first data.
    NewStruct(&empty);
    s_subscriptionHolder = NewHolder("subscription_data", &empty);
    RValue_Release(&empty);
    Send(s_subscriptionsText);
}

void Wallpaper_OnConfigUpdate(const RValue* value) { ApplyUpdate(s_configHolder, value, kWallpaperConfigEvent); }

void Wallpaper_OnSubscriptionData(const RValue* value)
{
    ApplyUpdate(s_subscriptionHolder, value, kWallpaperSubscriptionEvent);
}

// Goes through the same path as an update, so the event is performed as well. Parsing the text
// again gives a fresh struct each time, and the result is then sent to the companion, which a
// plain update does not do.
void Wallpaper_ResetConfig()
{
    if (s_configHolder == nullptr) return;
    Wallpaper_ApplyConfigText(s_defaultConfigText.c_str());
    Wallpaper_SendConfig();
}

void Wallpaper_ApplyConfigText(const char* text)
{
    const JsonTree tree(JSON_ParseText(text));
    if (tree == nullptr) {
        Error_Show("JSON parse error of LiveWallpaper config update.");
        return;
    }
    RValue value;
    JSON_ToRValue(&value, nullptr, tree.get());
    Wallpaper_OnConfigUpdate(&value);
    RValue_Release(&value);
}

void Wallpaper_SendConfig()
{
    if (s_configHolder == nullptr) return;
    RValue holder;
    // The whole holder is written out, type included, and anew on each call, so the companion gets
    // the values as they stand now.
    RValue_InitObject(&holder, s_configHolder);
    const std::string text = Stringify(&holder);
    RValue_Release(&holder);
    Send(text);
}

void Wallpaper_SendDefinition() { Send(s_definitionText); }
void Wallpaper_SendSubscriptions() { Send(s_subscriptionsText); }

// Returns to the state before the game set anything: with the holders null and the texts empty,
// updates and sends do nothing until a set function runs again. The event function goes back to
// its default and the link is closed.
void Wallpaper_Reset()
{
    DropHolder(&s_configHolder);
    DropHolder(&s_subscriptionHolder);
    s_definitionText.clear();
    s_defaultConfigText.clear();
    s_subscriptionsText.clear();
    g_WallpaperPerformEvent = PerformEventAll;
    NetworkManager::Release();
}
