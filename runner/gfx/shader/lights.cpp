// The light tables and the draw_light_* built-ins.
#include "runner/gfx/shader/lights.h"

#include <cmath>

#include "runner/core/array/array_thing.h"
#include "runner/core/error/error.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/value/value.h"
#include "runner/gfx/state/render_state_manager.h"
#include "runner/gfx/state/state_block.h"
#include "runner/script/argument_getters.h"

namespace {

// The slight excess over 1 / 255 matters to F_DrawLightGet, which truncates after multiplying by
// 255: a factor just below could bring a byte of 128 back as 127.
constexpr float kByteToUnit = 0.003921569f;  // 1 / 255, rounded up

// The script's view of one light. Defining it as one type zeroes the other type's vector, so at
// most one of direction and position holds values.
struct ScriptLight {
    // A float because ShaderLights_Fill multiplies the colour by it; it is 0 or 1.
    float enabled = 0.0f;
    int32_t type = 0;  // 0 directional, 1 point
    // Points towards the light, the reverse of what the script passed in, with 1 in the fourth
    // place once defined.
    float direction[4] = {};
    float position[4] = {};
    float colour[4] = {};
};

// One vector serves both types, so type must be checked before reading it. The range has meaning
// for a point light only; Light_SetDirectional leaves an earlier range in place.
struct DeviceLight {
    uint32_t type = 0;
    float colour[4] = {};
    float vector[3] = {};  // a directional light's direction as given, a point light's position
    float range = 0.0f;
    bool enabled = false;
};

// The member defaults are the reset state. The two ambients start out different, white for the
// script and black for the device, until F_DrawLightDefineAmbient writes both.
struct LightTables {
    ScriptLight script[LIGHT_COUNT];
    uint32_t ambient = 0xFFFFFFFFu;
    bool lighting = false;
    DeviceLight device[LIGHT_COUNT];
    float deviceAmbient[4] = {0.0f, 0.0f, 0.0f, 1.0f};
};
LightTables s_lights;

// Red is the lowest byte: 0x000080FF gives red 1.0, green about 0.502 and blue 0. The top byte is
// ignored and the fourth value is always 1.
void Lights_ColourToUnits(uint32_t colour, float out[4])
{
    out[0] = static_cast<float>(colour & 0xFF) * kByteToUnit;
    out[1] = static_cast<float>((colour >> 8) & 0xFF) * kByteToUnit;
    out[2] = static_cast<float>((colour >> 16) & 0xFF) * kByteToUnit;
    out[3] = 1.0f;
}

void Lights_MarkDirty() { g_StateManager.dirty |= STATE_DIRTY_LIGHTS; }

// Shows the error itself, so callers just return, with both copies unchanged.
bool Lights_IndexInRange(int32_t index)
{
    if (index >= 0 && index < LIGHT_COUNT) return true;
    Error_Show("Light index out of range - must be between 0 and 7 (inclusive)");
    return false;
}

// An entry that adds nothing: black, and a direction that is not zero.
LightConstants Lights_UnusedEntry()
{
    // The same values serve either array: as a direction they are (0, 1, 0), as a point light they
    // have range 1. The zero colour is what cancels the entry.
    LightConstants entry{};
    entry.position[1] = 1.0f;
    entry.position[3] = 1.0f;
    return entry;
}

}  // namespace

// Does not switch the light on; the enabled flag keeps its value. The direction is stored
// unreversed, and the lit vertex program negates and normalises it.
void Light_SetDirectional(int32_t index, float dx, float dy, float dz, uint32_t colour)
{
    // Silent on a bad index, unlike the script functions, which have reported it before they get
    // here.
    if (index < 0 || index >= LIGHT_COUNT) return;
    DeviceLight& light = s_lights.device[index];
    light.type = 0;
    Lights_ColourToUnits(colour, light.colour);
    light.vector[0] = dx;
    light.vector[1] = dy;
    light.vector[2] = dz;
    Lights_MarkDirty();
}

void Light_SetPoint(int32_t index, float x, float y, float z, float range, uint32_t colour)
{
    if (index < 0 || index >= LIGHT_COUNT) return;
    DeviceLight& light = s_lights.device[index];
    light.type = 1;
    Lights_ColourToUnits(colour, light.colour);
    light.vector[0] = x;
    light.vector[1] = y;
    light.vector[2] = z;
    light.range = range;
    Lights_MarkDirty();
}

// Leaves the definition alone, so a light can be switched off and on again without being defined
// anew.
void Light_SetEnabled(int32_t index, bool on)
{
    if (index < 0 || index >= LIGHT_COUNT) return;
    s_lights.device[index].enabled = on;
    Lights_MarkDirty();
}

void Light_SetAmbient(uint32_t colour)
{
    Lights_ColourToUnits(colour, s_lights.deviceAmbient);
    Lights_MarkDirty();
}

// The lit programs keep directional and point lights apart: each light
// fills its own kind's entry, and the other kind's entry of its index adds
// nothing.
void Lights_FillConstants(LightsConstants* out)
{
    for (int32_t c = 0; c < 4; ++c) out->ambient[c] = s_lights.deviceAmbient[c];
    for (int32_t i = 0; i < LIGHT_COUNT; ++i) {
        out->directional[i] = Lights_UnusedEntry();
        out->point[i] = Lights_UnusedEntry();
        const DeviceLight& light = s_lights.device[i];
        // A disabled light leaves both entries of its index unused. An enabled point light at
        // index 3 fills point[3] while directional[3] stays black.
        if (!light.enabled) continue;
        LightConstants& entry = light.type == 0 ? out->directional[i] : out->point[i];
        for (int32_t c = 0; c < 3; ++c) entry.position[c] = light.vector[c];
        entry.position[3] = light.type == 0 ? 0.0f : light.range;
        for (int32_t c = 0; c < 4; ++c) entry.colour[c] = light.colour[c];
    }
}

void ShaderLights_Fill(ShaderLightUniforms* out)
{
    Lights_ColourToUnits(s_lights.ambient, out->ambient);
    // Must follow the conversion above, which has just set this value to 1: here the ambient's own
    // top byte counts, so 0x80 gives about 0.502.
    out->ambient[3] = static_cast<float>(s_lights.ambient >> 24) * kByteToUnit;
    for (int32_t i = 0; i < LIGHT_COUNT; ++i) {
        const ScriptLight& light = s_lights.script[i];
        for (int32_t c = 0; c < 4; ++c) {
            out->direction[i][c] = light.direction[c];
            // Switching a light off zeroes all four colour values, while its direction and
            // position are still passed on.
            out->colour[i][c] = light.colour[c] * light.enabled;
            out->positionRange[i][c] = light.position[c];
        }
    }
}

// Restores everything from the member defaults, so a field added to these structs needs a default
// to take part in the reset.
void Lights_Reset() { s_lights = LightTables{}; }

// Feeds both copies with opposite signs. A direction of (0, 3, 4) has length 5 and becomes (0,
// 0.6, 0.8); the script copy stores (0, -0.6, -0.8) and the device copy (0, 0.6, 0.8).
void F_DrawLightDefineDirection(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int32_t index = Arg_GetInt32(args, 0);
    if (!Lights_IndexInRange(index)) return;
    float x = Arg_GetFloat(args, 1);
    float y = Arg_GetFloat(args, 2);
    float z = Arg_GetFloat(args, 3);
    const uint32_t colour = static_cast<uint32_t>(Arg_GetInt64(args, 4));
    // A zero direction stays zero rather than becoming not-a-number.
    const float length = std::sqrt(x * x + y * y + z * z);
    if (length > 0.0f) {
        const float scale = 1.0f / length;
        x *= scale;
        y *= scale;
        z *= scale;
    }
    ScriptLight& light = s_lights.script[index];
    light.type = 0;
    light.direction[0] = -x;
    light.direction[1] = -y;
    light.direction[2] = -z;
    light.direction[3] = 1.0f;
    // Clears the position and range left from an earlier point definition, which ShaderLights_Fill
    // would otherwise still hand out.
    for (float& value : light.position) value = 0.0f;
    Lights_ColourToUnits(colour, light.colour);
    Light_SetDirectional(index, x, y, z, colour | 0xFF000000u);
}

// The position goes unchanged into both copies. The range is the fourth position value in the
// script copy and a field of its own in the device copy.
void F_DrawLightDefinePoint(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int32_t index = Arg_GetInt32(args, 0);
    if (!Lights_IndexInRange(index)) return;
    const float x = Arg_GetFloat(args, 1);
    const float y = Arg_GetFloat(args, 2);
    const float z = Arg_GetFloat(args, 3);
    const float range = Arg_GetFloat(args, 4);
    const uint32_t colour = static_cast<uint32_t>(Arg_GetInt64(args, 5));
    ScriptLight& light = s_lights.script[index];
    light.type = 1;
    for (float& value : light.direction) value = 0.0f;
    light.position[0] = x;
    light.position[1] = y;
    light.position[2] = z;
    light.position[3] = range;
    Lights_ColourToUnits(colour, light.colour);
    Light_SetPoint(index, x, y, z, range, colour | 0xFF000000u);
}

void F_DrawLightEnable(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int32_t index = Arg_GetInt32(args, 0);
    if (!Lights_IndexInRange(index)) return;
    const bool on = Arg_GetBool(args, 1);
    s_lights.script[index].enabled = on ? 1.0f : 0.0f;
    Light_SetEnabled(index, on);
}

// Gives an array of seven numbers: enabled, type, four vector values and the colour. After an
// error the result is left as it came in.
void F_DrawLightGet(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (argc != 1) {
        Error_Show("draw_light_get() - wrong number of arguments - should take light index");
        return;
    }
    const int32_t index = Arg_GetInt32(args, 0);
    if (index < 0 || index >= LIGHT_COUNT) {
        Error_Show("draw_light_get() - light index out of range");
        return;
    }
    const ScriptLight& light = s_lights.script[index];
    // A directional light therefore reads back reversed and normalised: defined with (0, 0, -2),
    // its third component comes back as 1. For a point light the fourth value is the range.
    const float* vector = light.type == 1 ? light.position : light.direction;
    uint32_t colour = 0;
    // Rebuilds the colour with red lowest. The stored alpha of 1 makes the top byte 0xFF, so a
    // light defined with 0x0000FF reads back as 0xFF0000FF; one never defined reads back as 0.
    for (int32_t c = 0; c < 4; ++c)
        colour |= (static_cast<uint32_t>(light.colour[c] * 255.0f) & 0xFFu) << (8 * c);
    const double values[7] = {light.enabled, static_cast<double>(light.type), vector[0], vector[1], vector[2],
                              vector[3],     static_cast<double>(colour)};
    RefArray* array = Array_Create();
    array->m_ownerTag = g_CurrentArrayOwner;
    // The 7 here, the length and the loop bound must all match the values array.
    array->m_pItems = static_cast<RValue*>(MM_AllocClear(sizeof(RValue) * 7));
    array->m_length = 7;
    for (int32_t i = 0; i < 7; ++i) RValue_InitReal(&array->m_pItems[i], values[i]);
    // Releases the old value before the array pointer is written over it, since afterwards what it
    // held could no longer be reached.
    RValue_Release(&result);
    result.arr = array;
    result.flags = 0;
    result.kind = VALUE_ARRAY;
}

// The script copy keeps all 32 bits, while the device copy drops the top byte and uses an alpha of
// 1.
void F_DrawLightDefineAmbient(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    s_lights.ambient = static_cast<uint32_t>(Arg_GetInt64(args, 0));
    Light_SetAmbient(s_lights.ambient);
}

// Returned as an unsigned number, so the starting white reads as 4294967295 and not as -1.
void F_DrawLightGetAmbient(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue_InitReal(&result, static_cast<double>(s_lights.ambient));
}

// Switches lighting as a whole; the enabled flags of the single lights are separate and stay as
// they are.
void F_DrawSetLighting(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    s_lights.lighting = Arg_GetBool(args, 0);
    GR_SetLightingEnabled(s_lights.lighting);
}

// Answers from the value F_DrawSetLighting stored, so a change made directly through
// GR_SetLightingEnabled does not show here.
void F_DrawGetLighting(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue_InitReal(&result, s_lights.lighting ? 1.0 : 0.0);
}
