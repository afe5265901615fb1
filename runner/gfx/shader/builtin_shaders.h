// The batcher's four built-in shader sets, in GLSL, written against the
// fixed-function constant buffers of constant_buffers.h: matrices, fog and
// lighting, and lights for the vertex stage; fog colour and the alpha test
// for the pixel stage. Fog and the alpha test are switches of those buffers
// in every set.
#pragma once

#include <cstdint>
#include <string>

enum BuiltinShaderSet : int32_t {
    SHADER_SET_UNLIT = 1,     // format 36, lighting off: textured
    SHADER_SET_LIT = 2,       // format 36, lighting on: textured and lit
    SHADER_SET_COLOUR = 3,    // format 16 and the default: colour only
    SHADER_SET_TEXTURED = 4,  // format 24: textured
};
constexpr int32_t BUILTIN_SHADER_SET_COUNT = 4;

// Attribute locations shared by every built-in program, so one input layout
// per vertex format serves all of them.
enum BuiltinAttribute : uint32_t {
    BUILTIN_ATTRIBUTE_POSITION = 0,
    BUILTIN_ATTRIBUTE_COLOUR = 1,
    BUILTIN_ATTRIBUTE_TEXCOORD = 2,
    BUILTIN_ATTRIBUTE_NORMAL = 3,
};
constexpr int32_t BUILTIN_ATTRIBUTE_COUNT = 4;
// Attribute names in location order.
extern const char* const kBuiltinShaderAttributes[BUILTIN_ATTRIBUTE_COUNT];

struct BuiltinShaderText {
    std::string vertex;
    std::string pixel;
};
// The program text of a set (1..4); made only when the device is. The plain
// form leaves the alpha test and fog out, for draws with both switched off.
BuiltinShaderText BuiltinShaders_Text(int32_t set, bool plain = false);
// The textured set's plain form for batches whose vertices are all opaque
// white: the texel alone. Multiplying by white changes nothing, and a
// software rasteriser sets up, stores and interpolates every input of every
// triangle, so leaving the colour out makes each small triangle cheaper.
BuiltinShaderText BuiltinShaders_WhiteTexturedText();
