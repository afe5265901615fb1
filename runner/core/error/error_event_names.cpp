/*
 * Turns numeric event, key and mouse codes into readable names. Event_GetName picks the wording by
 * event type and lets the narrower functions name the subtype; these try a fixed table first, then
 * number ranges, then fall back to "<unknown>". A result is either a constant string or one of
 * three static buffers, so a caller that needs a name for longer must copy it before asking for
 * the next one.
 */
#include "runner/core/error/error_event_names.h"

#include <cstdio>

#include "runner/core/error/error_context.h"

namespace {

// Kept apart from the two buffers below because Composite formats a part that may lie in one of
// them; sharing one buffer would make snprintf read and write the same memory.
char s_eventName[512];
char s_keyName[64];
char s_subName[64];  // composite mouse and other event names

struct NamedCode {
    int32_t code;
    const char* name;
};

// Scans in order and returns null for a missing code, which lets callers go on to their number
// ranges before giving up.
const char* Lookup(const NamedCode* table, size_t count, int32_t code)
{
    for (size_t i = 0; i < count; ++i)
        if (table[i].code == code) return table[i].name;
    return nullptr;
}

// Takes the element count from the array type, so a table can gain rows without a count to update.
template <size_t N>
const char* Lookup(const NamedCode (&table)[N], int32_t code)
{
    return Lookup(table, N, code);
}

constexpr NamedCode kKeys[] = {
    {0, "<no key>"},   {1, "<any key>"},    {8, "<Backspace>"}, {9, "<Tab>"},      {13, "<Enter>"},
    {16, "<Shift>"},   {17, "<Ctrl>"},      {18, "<Alt>"},      {27, "<Escape>"},  {32, "<Space>"},
    {33, "<Page Up>"}, {34, "<Page Down>"}, {35, "<End>"},      {36, "<Home>"},    {37, "<Left>"},
    {38, "<Up>"},      {39, "<Right>"},     {40, "<Down>"},     {45, "<Insert>"},  {46, "<Delete>"},
    {106, "Keypad *"}, {107, "Keypad +"},   {109, "Keypad -"},  {110, "Keypad ."}, {111, "Keypad /"},
};

constexpr NamedCode kMouseEvents[] = {
    {0, "Left Button"},           {1, "Right Button"},         {2, "Middle Button"},       {3, "No Button"},
    {4, "Left Pressed"},          {5, "Right Pressed"},        {6, "Middle Pressed"},      {7, "Left Released"},
    {8, "Right Released"},        {9, "Middle Released"},      {10, "Mouse Enter"},        {11, "Mouse Leave"},
    {50, "Glob Left Button"},     {51, "Glob Right Button"},   {52, "Glob Middle Button"}, {53, "Glob Left Pressed"},
    {54, "Glob Right Pressed"},   {55, "Glob Middle Pressed"}, {56, "Glob Left Released"}, {57, "Glob Right Released"},
    {58, "Glob Middle Released"}, {60, "Mouse Wheel Up"},      {61, "Mouse Wheel Down"},
};

constexpr const char* kJoystickDirections[] = {"Left", "Right", "Up", "Down"};

constexpr NamedCode kOtherEvents[] = {
    {0, "Outside Room"}, {1, "Intersect Boundary"}, {2, "Game Start"},    {3, "Game End"},
    {4, "Room Start"},   {5, "Room End"},           {6, "No More Lives"}, {7, "Animation End"},
    {8, "End Of Path"},  {9, "No More Health"},     {30, "Close Button"}, {58, "Animation Update"},
};

constexpr NamedCode kAsyncEvents[] = {
    {60, "Image Loaded"},
    {61, "Sound Loaded"},
    {62, "HTTP"},
    {63, "Dialog"},
    {67, "Cloud"},
    {68, "Networking"},
    {69, "Steam"},
    {70, "Social"},
    {71, "Push"},
    {72, "Save-Load"},
    {73, "Audio Recording"},
    {74, "Audio Playback"},
    {75, "System Event"},
    {80, "Audio Playback Ended"},
};

// Joystick rows of the mouse events: 16 to 28 for joystick 1, 31 to 43 for joystick 2.
const char* JoystickName(int32_t subtype)
{
    for (int32_t joystick = 1; joystick <= 2; ++joystick) {
        // Each joystick has four directions from base, one unused code, then eight buttons from
        // base + 5. For joystick 2, code 33 is 33 - 31 = 2, "Joystick 2 Up", and code 38 is 38 -
        // 31 - 4 = 3, "Joystick 2 Button 3". Codes 20 and 35 fall in the gap and get null.
        const int32_t base = joystick == 1 ? 16 : 31;
        if (subtype >= base && subtype < base + 4) {
            std::snprintf(s_subName, sizeof s_subName, "Joystick %d %s", joystick, kJoystickDirections[subtype - base]);
            return s_subName;
        }
        if (subtype >= base + 5 && subtype < base + 13) {
            std::snprintf(s_subName, sizeof s_subName, "Joystick %d Button %d", joystick, subtype - base - 4);
            return s_subName;
        }
    }
    return nullptr;
}

const char* Numbered(const char* prefix, int32_t number)
{
    std::snprintf(s_subName, sizeof s_subName, "%s %d", prefix, number);
    return s_subName;
}

// The format must hold exactly one %s and no other conversion. A result longer than 511 characters
// is cut.
const char* Composite(const char* format, const char* part)
{
    std::snprintf(s_eventName, sizeof s_eventName, format, part);
    return s_eventName;
}

}  // namespace

const char* Key_GetName(int32_t key)
{
    if (const char* name = Lookup(kKeys, key)) return name;
    // Digits and capital letters have key codes equal to their ASCII codes, so the code prints as
    // the character itself: 65 gives "A-key".
    if ((key >= 48 && key <= 57) || (key >= 65 && key <= 90)) {
        std::snprintf(s_keyName, sizeof s_keyName, "%c-key", static_cast<char>(key));
        return s_keyName;
    }
    if (key >= 96 && key <= 105) {
        std::snprintf(s_keyName, sizeof s_keyName, "Keypad-%d", key - 96);
        return s_keyName;
    }
    // F1 is 112 and F12 is 123, hence the offset of 111.
    if (key >= 112 && key <= 123) {
        std::snprintf(s_keyName, sizeof s_keyName, "F%d", key - 111);
        return s_keyName;
    }
    return "<unknown>";
}

const char* MouseEvent_GetName(int32_t subtype)
{
    if (const char* name = Lookup(kMouseEvents, subtype)) return name;
    if (const char* name = JoystickName(subtype)) return name;
    return "<unknown>";
}

const char* OtherEvent_GetName(int32_t subtype)
{
    // The table goes first, but its codes do not overlap the ranges below: 58 is "Animation
    // Update", while 57 is still "Boundary View 7".
    if (const char* name = Lookup(kOtherEvents, subtype)) return name;
    // Sixteen events numbered from 0: code 10 gives "User Defined 0" and 25 gives "User Defined
    // 15".
    if (subtype >= 10 && subtype <= 25) return Numbered("User Defined", subtype - 10);
    if (subtype >= 40 && subtype <= 47) return Numbered("Outside View", subtype - 40);
    if (subtype >= 50 && subtype <= 57) return Numbered("Boundary View", subtype - 50);
    return "<unknown>";
}

const char* AsyncEvent_GetName(int32_t subtype)
{
    const char* name = Lookup(kAsyncEvents, subtype);
    return name != nullptr ? name : "<unknown>";
}

const char* Event_GetName(int32_t type, int32_t subtype)
{
    switch (type) {
    case 0: return "Create Event";
    case 1: return "Destroy Event";
    case 2: std::snprintf(s_eventName, sizeof s_eventName, "Alarm Event for alarm %d", subtype); return s_eventName;
    case 3: std::snprintf(s_eventName, sizeof s_eventName, " Step Event%d", subtype); return s_eventName;
    case 4: return Composite(" Step Event%s", ErrorContext_ObjectName(subtype));
    case 5: return Composite("Keyboard Event for %s Key", Key_GetName(subtype));
    case 6: return Composite("Mouse Event for %s", MouseEvent_GetName(subtype));
    case 7:
        // Type 7 carries two families of events, split at 60. Subtype 58 is still named from the
        // other events, and 62 becomes "Async Event: HTTP". A subtype from 60 up that the table
        // lacks, such as 64, reads "Async Event: <unknown>".
        if (subtype >= 60) return Composite("Async Event: %s", AsyncEvent_GetName(subtype));
        return Composite("Other Event: %s", OtherEvent_GetName(subtype));
    case 8: return "Draw Event";
    case 9: return Composite("Key Press Event for %s Key", Key_GetName(subtype));
    case 10: return Composite("Key Release Event for %s Key", Key_GetName(subtype));
    case 14: return "PreCreate Event";
    default: return "<Unknown Event>";
    }
}
