/*
 * Turns a line of mapping text into a table with one entry per standard element, then uses that
 * table to rearrange a raw pad's values into the standard layout. Gamepad_ParseMappingString cuts
 * the line into fields, and ParseMappingValue fills the entry a known key names.
 * DInput_UpdateMapped asks getMappedPadValueForMappingInput for the standard elements, which tries
 * the candidate entries in turn through MappingSourceMagnitude, and then appends the raw inputs no
 * entry uses. No state is kept here between calls; the working arrays belong to the caller.
 */
#include "runner/input/gamepad/gamepad_mapping.h"

#include <cstring>
#include <string_view>
#include <strings.h>

#include "runner/core/console.h"
#include "runner/input/gamepad/gamepad_device.h"

namespace {

// The position in this table is the element number, for reading and for writing, so its order must
// follow GamepadElement.
constexpr const char* kGamepadElementKeys[GAMEPAD_ELEMENT_COUNT] = {
    "a",       "b",      "x",         "y",          "leftshoulder", "rightshoulder", "lefttrigger", "righttrigger",
    "guide",   "start",  "leftstick", "rightstick", "dpup",         "dpdown",        "dpleft",      "dpright",
    "leftx",   "+leftx", "-leftx",    "lefty",      "+lefty",       "-lefty",        "rightx",      "+rightx",
    "-rightx", "righty", "+righty",   "-righty",    "back",
};

bool IsMappedStickAxis(int32_t element)
{
    return element == GAMEPAD_ELEMENT_LEFT_X || element == GAMEPAD_ELEMENT_LEFT_Y ||
           element == GAMEPAD_ELEMENT_RIGHT_X || element == GAMEPAD_ELEMENT_RIGHT_Y;
}

// From LEFT_X on, elements come in threes of whole, positive half and negative half, so a
// remainder of 2 marks a negative half: 18 - 16 = 2, and 27 - 16 = 11 leaves 2 as well.
bool IsMappedNegativeHalf(int32_t element)
{
    return element >= GAMEPAD_ELEMENT_LEFT_X && element < GAMEPAD_ELEMENT_BACK &&
           (element - GAMEPAD_ELEMENT_LEFT_X) % 3 == 2;
}

// Decimal digits from p (none read as 0); p is left after them. Large
// numbers stop growing: such an index is past every count anyway.
int32_t ReadMappingNumber(std::string_view value, size_t* p)
{
    int32_t number = 0;
    while (*p < value.size() && value[*p] >= '0' && value[*p] <= '9') {
        // The last number allowed to grow is 99999999, which reaches at most 999999999 and so fits
        // in 32 bits. Further digits are still stepped over.
        if (number < 100000000) number = number * 10 + (value[*p] - '0');
        ++*p;
    }
    return number;
}

// A name not in the table gives Windows, while a line with no platform field keeps the mapping's
// default, kGamepadRunningPlatform.
int32_t MappingPlatformFromName(std::string_view value)
{
    struct Name {
        const char* text;
        int32_t platform;
    };
    static constexpr Name kNames[] = {{"windows", GAMEPAD_PLATFORM_WINDOWS},
                                      {"mac os x", GAMEPAD_PLATFORM_MAC},
                                      {"linux", GAMEPAD_PLATFORM_LINUX},
                                      {"android", GAMEPAD_PLATFORM_ANDROID}};
    for (const Name& name : kNames)
        if (value.size() == std::strlen(name.text) && strncasecmp(value.data(), name.text, value.size()) == 0)
            return name.platform;
    return GAMEPAD_PLATFORM_WINDOWS;
}

const char* MappingPlatformName(int32_t platform)
{
    switch (platform) {
    case GAMEPAD_PLATFORM_MAC: return "Mac OS X";
    case GAMEPAD_PLATFORM_ANDROID: return "android";
    case GAMEPAD_PLATFORM_LINUX: return "linux";
    default: return "Windows";
    }
}

// The value must not be empty, as its first character is read unchecked; the parser skips empty
// values before calling. "+a2" gives type axis, index 2 and the positive half flag.
void ParseMappingValue(GamepadMappingEntry* entry, std::string_view value)
{
    size_t p = 0;
    entry->flags = 0;
    if (value[0] == '+') {
        entry->flags = GAMEPAD_ENTRY_POSITIVE_HALF;
        p = 1;
    } else if (value[0] == '-') {
        entry->flags = GAMEPAD_ENTRY_NEGATIVE_HALF;
        p = 1;
    }
    const size_t at = p;  // the letter
    const char letter = at < value.size() ? value[at] : '\0';
    ++p;
    switch (letter) {
    case 'a':
        entry->type = GAMEPAD_ENTRY_AXIS;
        entry->index = ReadMappingNumber(value, &p);
        // The marker is looked for two places after the letter: only a
        // one-digit axis carries it.
        if (at + 2 < value.size() && value[at + 2] == '~') entry->flags |= GAMEPAD_ENTRY_INVERTED;
        break;
    case 'b':
        entry->type = GAMEPAD_ENTRY_BUTTON;
        entry->index = ReadMappingNumber(value, &p);
        break;
    case 'h': {
        entry->type = GAMEPAD_ENTRY_HAT;
        entry->index = ReadMappingNumber(value, &p);
        // The bits are read three places after the letter, past a one-digit
        // hat number and its '.'.
        size_t bits = at + 3;
        // For "h0.4" the 4 stands at position 3 and gives mask 4, down. A value that ends sooner
        // gives mask 0, which no hat position matches.
        entry->hatMask = ReadMappingNumber(value, &bits);
        break;
    }
    default:
        // The type is left alone, so a new entry stays NONE and is passed over by the lookup and
        // when the mapping is written out.
        g_OutputConsole->Output("Unable to parse gamepad mapping value - %.*s", static_cast<int>(value.size()),
                                value.data());
        break;
    }
}

// A value that fills 0 to 1, or nothing (false).
bool MappingSourceMagnitude(const GamepadMappingEntry& entry, const float* axes, int32_t axisCount,
                            const float* buttons, int32_t buttonCount, const int32_t* hats, int32_t hatCount,
                            float* magnitude)
{
    const int32_t i = entry.index;
    switch (entry.type) {
    case GAMEPAD_ENTRY_BUTTON: {
        // A released button leaves the element to the next candidate (the
        // other half of a stick made of buttons), else at rest.
        const float value = i >= 0 && i < buttonCount ? buttons[i] : 0.0f;
        *magnitude = value;
        return value != 0.0f;
    }
    // One shared bit is enough, so a hat at 3 (up and right) drives both an entry with mask 1 and
    // one with mask 2. The range test must come before the read, since a pad may have no hats.
    case GAMEPAD_ENTRY_HAT: *magnitude = 1.0f; return i >= 0 && i < hatCount && (hats[i] & entry.hatMask) != 0;
    case GAMEPAD_ENTRY_AXIS: {
        if (i < 0 || i >= axisCount) return false;
        float r = axes[i];
        if ((entry.flags & GAMEPAD_ENTRY_INVERTED) != 0) r = -r;
        if ((entry.flags & GAMEPAD_ENTRY_POSITIVE_HALF) != 0) {
            *magnitude = r;
            // Zero counts for either half, so a centred axis gives 0. A value on the other side
            // returns false, which lets the lookup try the opposite half.
            return r >= 0.0f;
        }
        if ((entry.flags & GAMEPAD_ENTRY_NEGATIVE_HALF) != 0) {
            *magnitude = -r;
            return r <= 0.0f;
        }
        *magnitude = (r + 1.0f) / 2.0f;
        // A whole axis is squeezed from -1..1 into 0..1: a trigger resting at -1 gives 0, and 0.5
        // gives 0.75.
        return true;
    }
    default:
        g_OutputConsole->Output("Unhandled pEntry->type (%d) in getMappedPadValueForMappingInput()\n", entry.type);
        return false;
    }
}

}  // namespace

int32_t Gamepad_ElementForKey(const char* key, size_t length)
{
    for (int32_t element = 0; element < GAMEPAD_ELEMENT_COUNT; ++element)
        if (std::strlen(kGamepadElementKeys[element]) == length &&
            strncasecmp(key, kGamepadElementKeys[element], length) == 0)
            return element;
    return -1;
}

// The text must be a terminated string, not null. Both commas are looked for before the mapping is
// allocated, so the null returns leave nothing to free.
GamepadMapping* Gamepad_ParseMappingString(const char* text)
{
    const std::string_view line(text);
    const size_t first = line.find(',');
    if (first == std::string_view::npos) return nullptr;
    const size_t second = line.find(',', first + 1);
    if (second == std::string_view::npos) return nullptr;
    auto* mapping = new GamepadMapping;
    mapping->guid.assign(line.substr(0, first));
    mapping->name.assign(line.substr(first + 1, second - first - 1));
    size_t start = second + 1;
    while (start <= line.size()) {
        size_t end = line.find(',', start);
        if (end == std::string_view::npos) end = line.size();
        const std::string_view field = line.substr(start, end - start);
        start = end + 1;
        const size_t colon = field.find(':');
        // A field that is not key:value ends the line.
        if (colon == std::string_view::npos) break;
        const std::string_view key = field.substr(0, colon);
        const std::string_view value = field.substr(colon + 1);
        if (value.empty()) continue;
        if (key.size() == 8 && strncasecmp(key.data(), "platform", 8) == 0) {
            mapping->platform = MappingPlatformFromName(value);
            continue;
        }
        const int32_t element = Gamepad_ElementForKey(key.data(), key.size());
        if (element >= 0) ParseMappingValue(&mapping->entries[element], value);
    }
    return mapping;
}

std::string GamepadMapping_ToString(const GamepadMapping& mapping)
{
    // The platform is written even when the text first read had none. The comma that ends the text
    // does not upset the parser, which stops at the empty field after it.
    std::string text = mapping.guid + "," + mapping.name + ",platform:" + MappingPlatformName(mapping.platform) + ",";
    for (int32_t element = 0; element < GAMEPAD_ELEMENT_COUNT; ++element) {
        const GamepadMappingEntry& entry = mapping.entries[element];
        if (entry.type == GAMEPAD_ENTRY_NONE) continue;
        text += kGamepadElementKeys[element];
        text += ':';
        // Signs and the marker are written too, so that the text reads back
        // as the same mapping.
        if ((entry.flags & GAMEPAD_ENTRY_POSITIVE_HALF) != 0) text += '+';
        if ((entry.flags & GAMEPAD_ENTRY_NEGATIVE_HALF) != 0) text += '-';
        switch (entry.type) {
        case GAMEPAD_ENTRY_AXIS: text += 'a' + std::to_string(entry.index); break;
        case GAMEPAD_ENTRY_BUTTON: text += 'b' + std::to_string(entry.index); break;
        default: text += 'h' + std::to_string(entry.index) + '.' + std::to_string(entry.hatMask); break;
        }
        if ((entry.flags & GAMEPAD_ENTRY_INVERTED) != 0) text += '~';
        text += ',';
    }
    return text;
}

float getMappedPadValueForMappingInput(const GamepadMapping& mapping, int32_t element, const float* axes,
                                       int32_t axisCount, const float* buttons, int32_t buttonCount,
                                       const int32_t* hats, int32_t hatCount)
{
    if (element < 0 || element >= GAMEPAD_ELEMENT_COUNT) return 0.0f;
    int32_t candidates[3] = {element, -1, -1};
    if (IsMappedStickAxis(element)) {
        // The halves go first, positive before negative, and the whole axis is the fallback. With
        // "+leftx:b1,-leftx:b2", holding b2 alone makes the first candidate fail and the second
        // return -1; holding both gives 1.
        candidates[0] = element + 1;
        candidates[1] = element + 2;
        candidates[2] = element;
    }
    for (int32_t candidate : candidates) {
        if (candidate < 0) break;
        const GamepadMappingEntry& entry = mapping.entries[candidate];
        if (entry.type == GAMEPAD_ENTRY_NONE) continue;
        float v = 0.0f;
        if (!MappingSourceMagnitude(entry, axes, axisCount, buttons, buttonCount, hats, hatCount, &v)) continue;
        if (IsMappedStickAxis(candidate)) {
            // A whole axis passes through as it is.
            const bool whole = entry.type == GAMEPAD_ENTRY_AXIS &&
                               (entry.flags & (GAMEPAD_ENTRY_POSITIVE_HALF | GAMEPAD_ENTRY_NEGATIVE_HALF)) == 0;
            // The array is read without a range test here: MappingSourceMagnitude returned true
            // for this axis entry, so its index is within the count.
            if (whole) return (entry.flags & GAMEPAD_ENTRY_INVERTED) != 0 ? -axes[entry.index] : axes[entry.index];
            // Other sources are spread over the full axis: "leftx:+a0" at 0.25 gives -0.5, and a
            // button at 1 gives 1.
            return -1.0f + 2.0f * v;
        }
        // The source gives a size and the element decides the sign: "-leftx:-a0" at -0.5 has
        // magnitude 0.5 and returns -0.5.
        return IsMappedNegativeHalf(candidate) ? -v : v;
    }
    return 0.0f;
}

// The flags need room for size bytes. An entry naming an axis the pad lacks fails the range test,
// so the writes stay inside.
void GamepadMapping_MarkUsedAxes(const GamepadMapping& mapping, uint8_t* flags, int32_t size)
{
    std::memset(flags, 0, static_cast<size_t>(size));
    for (const GamepadMappingEntry& entry : mapping.entries)
        if (entry.type == GAMEPAD_ENTRY_AXIS && entry.index >= 0 && entry.index < size) flags[entry.index] = 1;
}

void GamepadMapping_MarkUsedButtons(const GamepadMapping& mapping, uint8_t* flags, int32_t size)
{
    std::memset(flags, 0, static_cast<size_t>(size));
    for (const GamepadMappingEntry& entry : mapping.entries)
        if (entry.type == GAMEPAD_ENTRY_BUTTON && entry.index >= 0 && entry.index < size) flags[entry.index] = 1;
}

void DInput_UpdateMapped(GamepadDevice* device, const GamepadMapping& mapping, const RawPadValues& raw,
                         MappedPadScratch* scratch)
{
    constexpr int32_t kStandardButtons = 17;
    constexpr int32_t kStandardAxes = 4;
    auto value = [&](int32_t element) {
        return getMappedPadValueForMappingInput(mapping, element, raw.axes, raw.axisCount, raw.buttons, raw.buttonCount,
                                                raw.hats, raw.hatCount);
    };
    // Sized for a mapping that uses no raw input at all; the counts worked out below can be
    // smaller.
    scratch->buttons.assign(static_cast<size_t>(raw.buttonCount + kStandardButtons), 0.0f);
    scratch->axes.assign(static_cast<size_t>(raw.axisCount + kStandardAxes), 0.0f);
    for (int32_t element = 0; element < 16; ++element) scratch->buttons[static_cast<size_t>(element)] = value(element);
    // Elements 16 to 27 are the stick axes and their halves, so back, element 28, takes button 16
    // to leave no gap.
    scratch->buttons[16] = value(GAMEPAD_ELEMENT_BACK);
    constexpr int32_t kAxisElements[kStandardAxes] = {GAMEPAD_ELEMENT_LEFT_X, GAMEPAD_ELEMENT_LEFT_Y,
                                                      GAMEPAD_ELEMENT_RIGHT_X, GAMEPAD_ELEMENT_RIGHT_Y};
    for (int32_t axis = 0; axis < kStandardAxes; ++axis)
        scratch->axes[static_cast<size_t>(axis)] = value(kAxisElements[axis]);

    int32_t buttonCount = kStandardButtons;
    scratch->used.resize(static_cast<size_t>(raw.buttonCount > raw.axisCount ? raw.buttonCount : raw.axisCount));
    GamepadMapping_MarkUsedButtons(mapping, scratch->used.data(), raw.buttonCount);
    // Unused raw buttons keep their order: with 10 raw buttons and entries on 0 to 7, raw 8 and 9
    // become buttons 17 and 18, and the count ends at 19.
    for (int32_t i = 0; i < raw.buttonCount; ++i)
        if (scratch->used[static_cast<size_t>(i)] == 0)
            scratch->buttons[static_cast<size_t>(buttonCount++)] = raw.buttons[i];
    int32_t axisCount = kStandardAxes;
    GamepadMapping_MarkUsedAxes(mapping, scratch->used.data(), raw.axisCount);
    for (int32_t i = 0; i < raw.axisCount; ++i)
        if (scratch->used[static_cast<size_t>(i)] == 0) scratch->axes[static_cast<size_t>(axisCount++)] = raw.axes[i];

    // Update takes bare pointers and no counts, so the device must be given these sizes first.
    device->Resize(buttonCount, axisCount);
    device->Update(scratch->buttons.data(), scratch->axes.data());
}
