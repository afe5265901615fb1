/*
 * Packs the local devices into a compact bit string and unpacks each player's string into named
 * values for scripts. A definition comes first: it fixes the entries, their order and the bytes
 * per player, and RollbackInput_SetPlayerCount then sizes the shared buffers from it. Each frame
 * the caller samples the local input, fills the frame buffer for all players and calls
 * RollbackInput_NextFrame, after which values and edges can be read. Packing and unpacking walk
 * the same sorted entries with the same widths, so neither side stores any offsets. Mock
 * definitions bypass the packing and read the devices directly.
 */
#include "runner/input/rollback_input/rollback_input.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <utility>

#include "runner/core/array/array_access.h"
#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/core/hash_map.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/plain_struct.h"
#include "runner/core/object/struct_building.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/value.h"
#include "runner/core/variable_names.h"
#include "runner/input/gamepad/gamepad_device.h"
#include "runner/input/gamepad/gamepad_slots.h"
#include "runner/input/io_state.h"
#include "runner/room/camera/view_regions.h"

namespace {

// The scales set the packed widths through RiBitLength: 250 needs 8 bits and 500 needs 9. Raising
// either past a power of two widens its entries and moves the bits of the entries after them.
constexpr int32_t kRiAnalogueScale = 250;
constexpr int32_t kRiAxisScale = 500;

std::vector<RollbackInputEntry> s_riEntries;
std::map<int32_t, std::vector<RollbackInputEntry>> s_riMocks;
int32_t s_riSize = 0;
int32_t s_riPlayers = 0;
std::vector<uint8_t> s_riLocal;
std::vector<uint8_t> s_riCurrent;   // per player, S bytes each
std::vector<uint8_t> s_riPrevious;  // per player
std::vector<uint8_t> s_riFrame;     // all players, frame being simulated
std::vector<uint8_t> s_riLastFrame; // all players, frame simulated before
std::vector<RollbackInputValue> s_riValues;

// Counts the shifts until nothing is left, which gives the bits needed for 0 up to the value: 500
// gives 9, 16000 gives 14 and 0 gives 0.
int32_t RiBitLength(uint32_t value)
{
    int32_t bits = 0;
    for (; value != 0; value >>= 1) bits++;
    return bits;
}

bool RiIsMouseButton(int32_t c) { return c >= 1 && c <= 5; }
bool RiIsAnalogue(int32_t c) { return c == ROLLBACK_INPUT_PAD_SHOULDER_LB || c == ROLLBACK_INPUT_PAD_SHOULDER_RB; }
bool RiIsAxis(int32_t c) { return c >= ROLLBACK_INPUT_PAD_AXIS_FIRST && c <= ROLLBACK_INPUT_PAD_AXIS_LAST; }
bool RiIsRoomMouse(int32_t c) { return c == ROLLBACK_INPUT_MOUSE_ROOM_X || c == ROLLBACK_INPUT_MOUSE_ROOM_Y; }
bool RiIsWindowMouse(int32_t c) { return c == ROLLBACK_INPUT_MOUSE_WINDOW_X || c == ROLLBACK_INPUT_MOUSE_WINDOW_Y; }

RollbackInputEntry RiMakeEntry(const char* label, int32_t constant)
{
    RollbackInputEntry entry;
    entry.label = label;
    entry.constant = constant;
    entry.pressed = entry.label + "_pressed";
    entry.released = entry.label + "_released";
    return entry;
}

// The first gamepad while one is connected.
const GamepadDevice* RiFirstPad()
{
    if (Gamepad_GetCount() < 1) return nullptr;
    const GamepadDevice* device = Gamepad_GetDevice(0);
    return device != nullptr && device->IsConnected() ? device : nullptr;
}

void RiMouseRoom(float* x, float* y) { Window_MouseToRoom(IO_GetWindowMouseX(), IO_GetWindowMouseY(), x, y); }

// Returns the raw bits to pack for one constant. Shoulder and axis constants lie inside the pad
// range, so they are tested before the plain button case. Without a connected pad the whole range
// reads 0, and a constant no test claims is taken as a key code.
uint32_t RiSampleOne(int32_t c)
{
    if (RiIsMouseButton(c)) return IO_MouseButtonDown(c, 0) ? 1u : 0u;
    if (c >= ROLLBACK_INPUT_PAD_FIRST && c <= ROLLBACK_INPUT_PAD_AXIS_LAST) {
        const GamepadDevice* pad = RiFirstPad();
        if (pad == nullptr) return 0;
        // Scales and truncates: a half-pressed button at 0.5 becomes 125, and
        // RollbackInput_ReadValues divides by 250 to get 0.5 back.
        if (RiIsAnalogue(c)) return static_cast<uint32_t>(pad->ButtonValue(Gamepad_MapButtonInput(0, c)) * kRiAnalogueScale);
        if (RiIsAxis(c)) return RollbackInput_AxisSample(pad->AxisValue(Gamepad_MapAxisInput(0, c)));
        return pad->ButtonDown(Gamepad_MapButtonInput(0, c)) ? 1u : 0u;
    }
    if (RiIsRoomMouse(c)) {
        float x = 0.0f, y = 0.0f;
        RiMouseRoom(&x, &y);
        // A room coordinate may be negative. The cast keeps its 32-bit pattern, and the reader
        // casts back to a signed number.
        return static_cast<uint32_t>(Real_TruncateToInt32(c == ROLLBACK_INPUT_MOUSE_ROOM_X ? x : y));
    }
    if (c == ROLLBACK_INPUT_MOUSE_WINDOW_X) return static_cast<uint32_t>(IO_GetWindowMouseX());
    if (c == ROLLBACK_INPUT_MOUSE_WINDOW_Y) return static_cast<uint32_t>(IO_GetWindowMouseY());
    if (c == ROLLBACK_INPUT_WHEEL_UP) return IO_MouseWheelUp(0) ? 1u : 0u;
    if (c == ROLLBACK_INPUT_WHEEL_DOWN) return IO_MouseWheelDown(0) ? 1u : 0u;
    return IO_KeyDown(c) ? 1u : 0u;
}

// A real, or the 32-bit integer the bytecode's integer constants push
// (push.i), so that {jump: 32} defines a key; a 64-bit integer is no real.
bool RiIsNumber(const RValue* value)
{
    const uint32_t kind = RValue_Kind(value);
    return kind == VALUE_REAL || kind == VALUE_INT32;
}

// Members in the order of the struct's member table.
template <typename Visit>
void RiForEachMember(OVObjectBase* object, Visit&& visit)
{
    if (object == nullptr || object->m_pVariables == nullptr) return;
    object->m_pVariables->ForEach([&](int32_t id, RValue* value) {
        const char* name = Variable_NameById(object, id);
        // Members without a name, or with one that starts with "<u", are passed over. They bind
        // nothing and do not make a definition count as filled.
        if (name == nullptr || (name[0] == '<' && name[1] == 'u')) return;
        visit(name, value);
    });
}

// The first-non-zero rule: a name keeps the first non-zero value it got.
void RiSetValue(std::vector<RollbackInputValue>* values, const char* name, double value)
{
    for (RollbackInputValue& v : *values) {
        if (strcmp(v.name, name) != 0) continue;
        // With one label on two inputs, the first at rest (0) and the second held (1), the 0 gives
        // way to the 1. Once a value is non-zero, later entries cannot change it.
        if (v.value == 0.0) v.value = value;
        return;
    }
    // Only the pointer is kept. The names belong to strings in s_riEntries, so a value list must
    // not outlive the definition it was read from.
    values->push_back({name, value});
}

void RiResize(std::vector<uint8_t>* buffer, size_t bytes)
{
    // A buffer that already has the right size keeps its bytes; any other size starts again from
    // zeros, with nothing carried over.
    if (buffer->size() == bytes) return;
    buffer->assign(bytes, 0);
}

}  // namespace

// Writer and reader both take their widths from here, which keeps their offsets in step. It must
// give the same answer for a constant on both sides.
int32_t RollbackInput_Width(int32_t constant)
{
    if (RiIsAnalogue(constant)) return RiBitLength(kRiAnalogueScale);
    if (RiIsAxis(constant)) return RiBitLength(kRiAxisScale);
    if (RiIsWindowMouse(constant)) return RiBitLength(16000);
    if (RiIsRoomMouse(constant)) return 32;
    return 1;
}

namespace {

int32_t s_riBits = 0;
// The constants of the definition being built, used to report one that is bound twice, even under
// different labels.
std::set<int32_t> s_riSeen;

void RiBeginDefinition()
{
    s_riEntries.clear();
    s_riSeen.clear();
    s_riBits = 0;
}

// One entry of the definition. The size follows every entry at once: an error
// thrown part way through a definition leaves entries whose bits all fit.
void RiPush(const char* label, int32_t constant)
{
    if (!s_riSeen.insert(constant).second)
        Error_Show("Input definition contains constant %d twice which is not allowed.", constant);
    const int32_t width = RollbackInput_Width(constant);
    s_riBits += width;
    g_DebugConsole->Output("Pushing '%s' with keycode '%d' to input definition, size %d bits.\n", label, constant,
                           width);
    s_riEntries.push_back(RiMakeEntry(label, constant));
    // Rounds up to whole bytes: one key and one axis take 1 + 9 = 10 bits, and (10 + 7) / 8 = 2
    // bytes.
    s_riSize = (s_riBits + 7) / 8;
}

// Sorting makes the bit layout depend on the constants alone, so two structs that list the same
// constants in a different member order pack alike. The size does not change, since the widths add
// up to the same sum.
void RiEndDefinition()
{
    std::stable_sort(s_riEntries.begin(), s_riEntries.end(),
                     [](const RollbackInputEntry& a, const RollbackInputEntry& b) { return a.constant < b.constant; });
    s_riSize = (s_riBits + 7) / 8;
}

// Uses the same walk as the definition itself, so a null object or one with only skipped names
// counts as empty.
bool RiHasMembers(OVObjectBase* definition)
{
    bool any = false;
    RiForEachMember(definition, [&](const char*, RValue*) { any = true; });
    return any;
}

}  // namespace

// The list must not be the one RollbackInput_Entries returns, because that one is emptied before
// the loop reads it.
void RollbackInput_DefineEntries(const std::vector<RollbackInputEntry>& entries)
{
    RiBeginDefinition();
    for (const RollbackInputEntry& entry : entries) RiPush(entry.label.c_str(), entry.constant);
    RiEndDefinition();
}

void RollbackInput_Define(OVObjectBase* definition)
{
    // Tested before anything is cleared, so an empty struct leaves the former definition in place.
    if (!RiHasMembers(definition)) {
        Error_Show("Empty input definition.");
        return;
    }
    // From here the old definition is gone. The player buffers keep their old size until
    // RollbackInput_SetPlayerCount runs again.
    RiBeginDefinition();
    RiForEachMember(definition, [&](const char* label, RValue* value) {
        if (RiIsNumber(value)) {
            RiPush(label, Real_TruncateToInt32(RValue_ToReal(value)));
            return;
        }
        if (RValue_Kind(value) == VALUE_ARRAY && value->arr != nullptr) {
            // Each item becomes its own entry under the shared label: {jump: [32, 38]} packs two
            // bits, which RiSetValue later folds into one "jump". An empty array adds no entry and
            // reports nothing.
            for (int32_t i = 0; i < RefArray_Length(value->arr); i++) {
                const RValue* item = RefArray_Element(value->arr, i);
                if (RiIsNumber(item))
                    RiPush(label, Real_TruncateToInt32(RValue_ToReal(item)));
                else
                    Error_Show("Input definition with label %s is not a real value or array of reals.", label);
            }
            return;
        }
        Error_Show("Input definition with label %s is not a real value or array of reals.", label);
    });
    RiEndDefinition();
}

void RollbackInput_DefineMock(int32_t player, OVObjectBase* definition)
{
    if (!RiHasMembers(definition)) {
        Error_Show("Empty mock input definition for player_id %d.", player);
        return;
    }
    // Built aside and moved in at the end, so an error thrown on the way leaves the player's
    // former mock intact. Mock entries stay in member order, since they are never packed.
    std::vector<RollbackInputEntry> list;
    RiForEachMember(definition, [&](const char* label, RValue* value) {
        if (!RiIsNumber(value)) Error_Show("Mock definition contains non-real value.");
        const auto constant = Real_TruncateToInt32(RValue_ToReal(value));
        g_DebugConsole->Output("Pushing '%s' with keycode '%d' to mock input definition for player_id %d.\n", label,
                               constant, player);
        list.push_back(RiMakeEntry(label, constant));
    });
    s_riMocks[player] = std::move(list);
}

void RollbackInput_SetDefault()
{
    // A definition already made by the game wins over the default keys.
    if (!s_riEntries.empty()) return;
    static const struct {
        const char* label;
        int32_t constant;
    } keys[] = {{"w", 87},  {"a", 65},  {"s", 83},    {"d", 68},    {"z", 90},    {"x", 88},
                {"c", 67},  {"space", 32}, {"up", 38}, {"left", 37}, {"down", 40}, {"right", 39}};
    std::vector<RollbackInputEntry> entries;
    // Twelve keys take 12 bits, so 2 bytes per player. After the sort, space (32) is bit 0 and w
    // (87) is bit 9, which is bit 1 of the second byte.
    for (const auto& key : keys) entries.push_back(RiMakeEntry(key.label, key.constant));
    RollbackInput_DefineEntries(entries);
}

const std::vector<RollbackInputEntry>& RollbackInput_Entries() { return s_riEntries; }
int32_t RollbackInput_GetSize() { return s_riSize; }
int32_t RollbackInput_PlayerCount() { return s_riPlayers; }

// Call it after the definition is set, because the buffer sizes come from the bytes per player: 2
// players at 2 bytes each need 4 bytes. A negative count is taken as 0.
void RollbackInput_SetPlayerCount(int32_t count)
{
    s_riPlayers = count < 0 ? 0 : count;
    const size_t bytes = static_cast<size_t>(s_riPlayers) * static_cast<size_t>(s_riSize);
    RiResize(&s_riLocal, static_cast<size_t>(s_riSize));
    RiResize(&s_riCurrent, bytes);
    RiResize(&s_riPrevious, bytes);
    RiResize(&s_riFrame, bytes);
    RiResize(&s_riLastFrame, bytes);
}

// The value goes out from its highest bit, while each byte fills from its lowest. Writing 5
// (binary 101) with width 3 at offset 7 sets bit 7 of byte 0, clears bit 0 of byte 1 and sets bit
// 1 of byte 1. Value bits above the width are dropped, and the caller must provide bytes up to the
// last bit.
void RollbackInput_WriteBits(uint8_t* bytes, int32_t bitOffset, uint32_t value, int32_t width)
{
    for (int32_t k = 0; k < width; k++) {
        const int32_t bit = bitOffset + k;
        const uint8_t mask = static_cast<uint8_t>(1u << (bit % 8));
        if (((value >> (width - 1 - k)) & 1u) != 0) {
            bytes[bit / 8] |= mask;
        } else {
            // Zeros are written too, so stale bits in a reused buffer do not survive.
            bytes[bit / 8] &= static_cast<uint8_t>(~mask);
        }
    }
}

// Mirrors RollbackInput_WriteBits: the first bit read ends up highest. The offset moves on by the
// full width, so successive calls must follow the order of the sorted entries.
uint32_t RollbackInput_ReadBits(const uint8_t* bytes, int32_t constant, int32_t* bitOffset)
{
    const int32_t width = RollbackInput_Width(constant);
    uint32_t value = 0;
    for (int32_t k = 0; k < width; k++) {
        const int32_t bit = *bitOffset + k;
        value = (value << 1) | ((bytes[bit / 8] >> (bit % 8)) & 1u);
    }
    *bitOffset += width;
    return value;
}

// Shifts -1..1 to 0..2 and scales it to 0..500: -1 gives 0, 0 gives 250 and 0.5 gives 375.
// Anything at or below -1 gives 0, which also keeps a negative float out of the unsigned
// conversion.
uint32_t RollbackInput_AxisSample(float axis)
{
    const float scaled = (axis + 1.0f) * static_cast<float>(kRiAxisScale) * 0.5f;
    return scaled <= 0.0f ? 0u : static_cast<uint32_t>(scaled);
}

// The inverse mapping: 375 / 500 * 2 - 1 = 0.5. One packed step is 0.004 of the axis.
float RollbackInput_AxisValue(uint32_t packed)
{
    return static_cast<float>(packed) / static_cast<float>(kRiAxisScale) * 2.0f - 1.0f;
}

const uint8_t* RollbackInput_SampleLocal()
{
    RiResize(&s_riLocal, static_cast<size_t>(s_riSize));
    // Clears the padding after the last entry as well. With 12 bits in 2 bytes the upper 4 bits
    // stay 0, so equal input gives equal bytes.
    std::fill(s_riLocal.begin(), s_riLocal.end(), 0);
    int32_t offset = 0;
    for (const RollbackInputEntry& entry : s_riEntries) {
        const int32_t width = RollbackInput_Width(entry.constant);
        RollbackInput_WriteBits(s_riLocal.data(), offset, RiSampleOne(entry.constant), width);
        offset += width;
    }
    // Points into the shared local buffer, which the next call overwrites. Copy the bytes to keep
    // them.
    return s_riLocal.data();
}

// The caller writes the players' bytes through this pointer. Changing the player count or
// resetting can invalidate it, so fetch it again afterwards.
uint8_t* RollbackInput_FrameInputs() { return s_riFrame.data(); }
uint8_t* RollbackInput_PreviousFrameInputs() { return s_riLastFrame.data(); }

// Publishes the filled frame to the readers. The order matters: the older frame must reach
// s_riPrevious before s_riLastFrame is overwritten, or both would be equal and no edge would show.
// With A as the last frame and B as the new one, previous becomes A while current and last become
// B.
void RollbackInput_NextFrame()
{
    s_riPrevious = s_riLastFrame;
    s_riCurrent = s_riFrame;
    s_riLastFrame = s_riFrame;
}

bool RollbackInput_ReadValues(int32_t player, std::vector<RollbackInputValue>* values)
{
    // Cleared before the checks, so a false return leaves an empty list.
    values->clear();
    if (player < 0 || player >= s_riPlayers) return false;
    // A definition changed after the buffers were sized has no bytes to read.
    if (s_riCurrent.size() < static_cast<size_t>(player + 1) * static_cast<size_t>(s_riSize)) return false;
    // Players lie one after another: at 2 bytes per player, player 1 starts at byte 2. The
    // previous buffer has the same layout and size, so one offset serves both.
    const uint8_t* current = s_riCurrent.data() + static_cast<size_t>(player) * static_cast<size_t>(s_riSize);
    const uint8_t* previous = s_riPrevious.data() + static_cast<size_t>(player) * static_cast<size_t>(s_riSize);
    int32_t offset = 0;
    for (const RollbackInputEntry& entry : s_riEntries) {
        const int32_t c = entry.constant;
        const char* label = entry.label.c_str();
        if (RiIsRoomMouse(c)) {
            // The signed cast restores coordinates left of or above the origin, so -5 comes back
            // as -5.
            RiSetValue(values, label, static_cast<float>(static_cast<int32_t>(RollbackInput_ReadBits(current, c, &offset))));
        } else if (RiIsWindowMouse(c)) {
            RiSetValue(values, label, static_cast<float>(RollbackInput_ReadBits(current, c, &offset)));
        } else if (RiIsAnalogue(c)) {
            RiSetValue(values, label, static_cast<float>(RollbackInput_ReadBits(current, c, &offset)) / kRiAnalogueScale);
        } else if (RiIsAxis(c)) {
            RiSetValue(values, label, RollbackInput_AxisValue(RollbackInput_ReadBits(current, c, &offset)));
        } else {
            // Reads the bit directly, because the same offset is needed in both frames. The single
            // step of the offset matches the width of 1 for these constants.
            const bool now = ((current[offset / 8] >> (offset % 8)) & 1) != 0;
            const bool before = ((previous[offset / 8] >> (offset % 8)) & 1) != 0;
            offset++;
            RiSetValue(values, label, now ? 1.0 : 0.0);
            // Edges belong to the constant, not the label. With two keys on "jump", letting go of
            // one while the other is held gives jump 1 and jump_released 1 in the same frame.
            RiSetValue(values, entry.pressed.c_str(), now && !before ? 1.0 : 0.0);
            RiSetValue(values, entry.released.c_str(), before && !now ? 1.0 : 0.0);
        }
    }
    return true;
}

void RollbackInput_GetPlayerInput(RValue* result, int32_t player, bool syncTest)
{
    // The struct is made before the player is checked, so a bad player_id still yields an empty
    // struct beside the error.
    RValue_SetNewStruct(result);
    Struct_InitObject(result);
    OVObjectBase* object = result->obj;
    if (!RollbackInput_ReadValues(player, &s_riValues)) {
        Error_Show("Input player_id %d is out of range.", player);
        return;
    }
    for (const RollbackInputValue& value : s_riValues) OVObjectBase_SetMemberReal(object, value.name, value.value, 0);
    if (!syncTest) return;
    const auto mock = s_riMocks.find(player);
    if (mock == s_riMocks.end()) return;
    const GamepadDevice* pad = RiFirstPad();
    // Mock members are written after the packed ones and replace them without the first-non-zero
    // rule, so a mock key at rest turns a packed 1 into 0.
    for (const RollbackInputEntry& entry : mock->second) {
        const int32_t c = entry.constant;
        const char* label = entry.label.c_str();
        bool held = false, pressed = false, released = false;
        if (RiIsRoomMouse(c)) {
            float x = 0.0f, y = 0.0f;
            RiMouseRoom(&x, &y);
            OVObjectBase_SetMemberReal(object, label, c == ROLLBACK_INPUT_MOUSE_ROOM_X ? x : y, 0);
            continue;
        }
        if (RiIsWindowMouse(c)) {
            OVObjectBase_SetMemberReal(object, label,
                                       c == ROLLBACK_INPUT_MOUSE_WINDOW_X ? IO_GetWindowMouseX() : IO_GetWindowMouseY(), 0);
            continue;
        }
        if (c >= ROLLBACK_INPUT_PAD_FIRST && c <= ROLLBACK_INPUT_PAD_AXIS_LAST) {
            // Without a pad the member keeps what the packed input gave it, if it was there.
            if (pad == nullptr) continue;
            if (RiIsAnalogue(c)) {
                // The live value is not rounded to the packed steps: 0.333 stays as it is, where
                // packing would give 83 / 250 = 0.332.
                OVObjectBase_SetMemberReal(object, label, pad->ButtonValue(Gamepad_MapButtonInput(0, c)), 0);
                continue;
            }
            if (RiIsAxis(c)) {
                OVObjectBase_SetMemberReal(object, label, pad->AxisValue(Gamepad_MapAxisInput(0, c)), 0);
                continue;
            }
            const int32_t code = Gamepad_MapButtonInput(0, c);
            held = pad->ButtonDown(code);
            pressed = pad->ButtonPressed(code);
            released = pad->ButtonReleased(code);
        } else if (RiIsMouseButton(c)) {
            held = IO_MouseButtonDown(c, 0);
            pressed = IO_MouseButtonPressed(c, 0);
            released = IO_MouseButtonReleased(c, 0);
        } else {
            held = IO_KeyDown(c);
            pressed = IO_KeyPressed(c);
            released = IO_KeyReleased(c);
        }
        OVObjectBase_SetMemberBool(object, label, held, 0);
        OVObjectBase_SetMemberBool(object, entry.pressed.c_str(), pressed, 0);
        OVObjectBase_SetMemberBool(object, entry.released.c_str(), released, 0);
    }
}

// With the player count at 0, RollbackInput_ReadValues refuses every player until
// RollbackInput_SetPlayerCount is called again.
void RollbackInput_Reset()
{
    s_riMocks.clear();
    s_riPlayers = 0;
    s_riCurrent.clear();
    s_riPrevious.clear();
    s_riFrame.clear();
    s_riLastFrame.clear();
}

void RollbackInput_Clear()
{
    RollbackInput_Reset();
    RiBeginDefinition();
    // RiBeginDefinition resets the bit count but not the byte size, so the size is cleared here.
    s_riSize = 0;
    s_riLocal.clear();
}
