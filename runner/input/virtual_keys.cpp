// The virtual-key table, its step update from the pointer records and its
// saved-game block.
#include "runner/input/virtual_keys.h"

#include <cstring>

#include "runner/buffers/buffer.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/value.h"
#include "runner/input/io_state_internal.h"
#include "runner/room/room_draw.h"
#include "runner/window_base/window_record.h"

namespace {

VirtualKeyRecord s_keys[VIRTUAL_KEY_COUNT];
// Slots that searching, saving and touching consider. A loaded game can lower it, and
// VirtualKey_InitTable puts it back to 128.
int32_t s_count = VIRTUAL_KEY_COUNT;
// Bit i: slot i was touched in the previous step.
uint32_t s_touched = 0;
bool s_initialised = false;

// Sets the table up on first use, so callers need no start-up order.
void EnsureTable()
{
    if (!s_initialised) VirtualKey_InitTable();
}

// Sets the flags of a key or of a button of device 0 for one key this step.
void Drive(const VirtualKeyRecord& key, bool touched, bool changed)
{
    InputCurrentSet& c = g_InputState.current;
    if (key.keyCode != 0) {
        // A key code out of range drives nothing; it does not fall through to the mouse button.
        if (!InputKeyInRange(key.keyCode)) return;
        // While touched, down is written again each step but pressed only in the first. An
        // untouched key that did not change writes nothing, so the state of a real keyboard key
        // stands.
        if (touched) {
            c.keys.down[key.keyCode] = 1;
            if (changed) c.keys.pressed[key.keyCode] = 1;
        } else if (changed) {
            c.keys.down[key.keyCode] = 0;
            c.keys.released[key.keyCode] = 1;
        }
        return;
    }
    if (!InputButtonInRange(key.mouseButton)) return;
    InputDevice& mouse = c.devices[0];
    // Buttons count from 1 and the flag arrays from 0. A contact sets pressed in its first step,
    // down in the following ones and released when it ends.
    const int32_t b = key.mouseButton - 1;
    if (touched && changed)
        mouse.pressed[b] = 1;
    else if (touched)
        mouse.down[b] = 1;
    else if (changed)
        mouse.released[b] = 1;
}

void WriteS32(IBuffer* buffer, int32_t value)
{
    // The value travels as a real, which holds every 32-bit integer exactly.
    RValue v;
    RValue_InitReal(&v, value);
    buffer->Write(BUFFER_S32, &v);
}

void WriteS16(IBuffer* buffer, int16_t value)
{
    RValue v;
    RValue_InitReal(&v, value);
    buffer->Write(BUFFER_S16, &v);
}

// Fails on any result but BUFFER_OK and then leaves the output untouched.
bool ReadInt(IBuffer* buffer, int32_t dataType, int32_t* out)
{
    RValue v;
    RValue_InitReal(&v, 0.0);
    if (buffer->Read(dataType, &v) != BUFFER_OK) return false;
    *out = RValue_ToInt32(&v);
    RValue_Release(&v);
    return true;
}

}  // namespace

const VirtualKeyRecord* VirtualKey_Table()
{
    EnsureTable();
    return s_keys;
}

int32_t VirtualKey_Count() { return s_count; }

void VirtualKey_InitTable()
{
    std::memset(s_keys, 0, sizeof s_keys);
    // The memset also zeroed the slot numbers, so they are set again.
    for (int32_t i = 0; i < VIRTUAL_KEY_COUNT; ++i) s_keys[i].index = static_cast<int16_t>(i);
    s_count = VIRTUAL_KEY_COUNT;
    s_touched = 0;
    s_initialised = true;
}

int32_t VirtualKey_FindFree()
{
    EnsureTable();
    for (int32_t i = 0; i < s_count; ++i)
        if (s_keys[i].flags == 0) return i;
    return -1;
}

void VirtualKey_Clear(int32_t slot)
{
    // Zero flags are enough to free a slot. The rectangle and key code stay until VirtualKey_Add
    // overwrites them.
    if (slot >= 0 && slot < VIRTUAL_KEY_COUNT) s_keys[slot].flags = 0;
}

void VirtualKey_SetVisible(int32_t slot, bool visible)
{
    if (slot < 0 || slot >= VIRTUAL_KEY_COUNT) return;
    VirtualKeyRecord& key = s_keys[slot];
    // Changes the visible bit alone. VirtualKey_Update looks only at the in-use bit, so a hidden
    // key still answers touches.
    key.flags = static_cast<int16_t>(visible ? key.flags | VIRTUAL_KEY_VISIBLE : key.flags & ~VIRTUAL_KEY_VISIBLE);
}

void VirtualKey_ClearAll()
{
    for (VirtualKeyRecord& key : s_keys) key.flags = 0;
}

int32_t VirtualKey_Add(int32_t x, int32_t y, int32_t width, int32_t height, int32_t keyCode)
{
    const int32_t slot = VirtualKey_FindFree();
    if (slot < 0) return -1;
    VirtualKeyRecord& key = s_keys[slot];
    key.left = x;
    key.top = y;
    key.width = width;
    key.height = height;
    // Wrapping sums, as the 32-bit fields hold them.
    key.right = static_cast<int32_t>(static_cast<uint32_t>(x) + static_cast<uint32_t>(width));
    key.bottom = static_cast<int32_t>(static_cast<uint32_t>(y) + static_cast<uint32_t>(height));
    key.keyCode = keyCode;
    // A new key is in use but not visible until it is shown.
    key.flags = VIRTUAL_KEY_IN_USE;
    key.spare[0] = 0;
    key.mouseButton = 0;
    // Slot 0 becomes handle 1, and the built-ins subtract the 1 again.
    return slot + 1;
}

void VirtualKey_Update(PointerRecord* records, int32_t count)
{
    // A table that was never set up holds no keys, and the records stay unmarked.
    if (!s_initialised) return;
    const float* m = Gui_GetWindowToGuiMatrix();
    // Touches are kept in a 32-bit mask, so the slot must stay below 32 for the shift.
    const int32_t touchable = s_count < VIRTUAL_KEY_TOUCHABLE ? s_count : VIRTUAL_KEY_TOUCHABLE;
    uint32_t touched = 0;
    for (int32_t r = 0; r < count; ++r) {
        PointerRecord& record = records[r];
        // Only records with the top bit of their state set are tested.
        if (static_cast<int32_t>(record.state) >= 0) continue;
        const auto fx = static_cast<float>(record.x);
        const auto fy = static_cast<float>(record.y);
        // Window to GUI coordinates: m[12] and m[13] hold the shift. With a scale of 0.5 and no
        // shift, window x 200 becomes 100.
        const auto gx = Real_TruncateToInt32(fx * m[0] + fy * m[4] + m[12]);
        const auto gy = Real_TruncateToInt32(fx * m[1] + fy * m[5] + m[13]);
        for (int32_t i = 0; i < touchable; ++i) {
            const VirtualKeyRecord& key = s_keys[i];
            if ((key.flags & VIRTUAL_KEY_IN_USE) == 0) continue;
            // A key with left 10 and width 50 covers 10 to 59, so a neighbour at 60 does not share
            // an edge. Overlapping keys are all touched by one pointer.
            if (key.left <= gx && gx < key.right && key.top <= gy && gy < key.bottom) touched |= 1u << i;
        }
        record.state = 0;
    }
    // Differing bits are the edges: previous 11 and now 01 gives 10, so slot 1 was let go and slot
    // 0 is still held.
    const uint32_t changed = touched ^ s_touched;
    for (int32_t i = 0; i < touchable; ++i) {
        const VirtualKeyRecord& key = s_keys[i];
        if ((key.flags & VIRTUAL_KEY_IN_USE) == 0) continue;
        Drive(key, (touched >> i & 1u) != 0, (changed >> i & 1u) != 0);
    }
    s_touched = touched;
}

void IO_WriteVirtualKeys(IBuffer* buffer)
{
    EnsureTable();
    WriteS32(buffer, VIRTUAL_KEY_SAVE_TAG);
    WriteS32(buffer, s_count);
    for (int32_t i = 0; i < s_count; ++i) {
        const VirtualKeyRecord& key = s_keys[i];
        WriteS16(buffer, key.flags);
        WriteS16(buffer, key.index);
        // This order is the saved format, and IO_ReadVirtualKeys picks the fields by the same
        // positions.
        const int32_t words[10] = {key.left,     key.top,      key.right,   key.bottom,  key.width,
                                   key.height,   key.spare[0], key.spare[1], key.keyCode, key.mouseButton};
        for (const int32_t word : words) WriteS32(buffer, word);
    }
}

bool IO_ReadVirtualKeys(IBuffer* buffer)
{
    EnsureTable();
    int32_t tag = 0;
    if (!ReadInt(buffer, BUFFER_S32, &tag) || tag != VIRTUAL_KEY_SAVE_TAG) return false;
    int32_t count = 0;
    // A count the table cannot hold would have the records run past it.
    if (!ReadInt(buffer, BUFFER_S32, &count) || count < 0 || count > VIRTUAL_KEY_COUNT) return false;
    // Records are read into a copy, so a block that ends early leaves the live table unchanged.
    // Slots past the loaded count keep their present contents.
    VirtualKeyRecord loaded[VIRTUAL_KEY_COUNT];
    std::memcpy(loaded, s_keys, sizeof loaded);
    for (int32_t i = 0; i < count; ++i) {
        int32_t fields[12];
        for (int32_t f = 0; f < 12; ++f)
            if (!ReadInt(buffer, f < 2 ? BUFFER_S16 : BUFFER_S32, &fields[f])) return false;
        VirtualKeyRecord& key = loaded[i];
        key.flags = static_cast<int16_t>(fields[0]);
        key.index = static_cast<int16_t>(fields[1]);
        key.left = fields[2];
        key.top = fields[3];
        key.right = fields[4];
        key.bottom = fields[5];
        key.width = fields[6];
        key.height = fields[7];
        key.spare[0] = fields[8];
        key.spare[1] = fields[9];
        key.keyCode = fields[10];
        key.mouseButton = fields[11];
    }
    std::memcpy(s_keys, loaded, sizeof s_keys);
    // The count now limits the free-slot search too: after loading a count of 0, VirtualKey_Add
    // returns -1.
    s_count = count;
    return true;
}
