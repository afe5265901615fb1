// The numbered render and sampler states of the render-state manager, and the
// fixed-function constant buffers the built-in programs read. The buffers are
// uploaded byte for byte, so each struct here is the std140 image of the GLSL
// block beside it; the static_asserts hold the two together.
#pragma once

#include <cstddef>
#include <cstdint>

// Render-state ids. States without a name of their own are kept and stacked
// but reach the device through nothing.
enum RenderStateId : int32_t {
    RS_NONE = 0,
    RS_ZTESTENABLE = 1,
    RS_FILLMODE = 2,  // 1 or 2 wireframe, anything else solid
    RS_STORED_3 = 3,
    RS_ZWRITEENABLE = 4,
    RS_ALPHATESTENABLE = 5,
    RS_SRCBLEND = 6,
    RS_DESTBLEND = 7,
    RS_CULLMODE = 8,  // 0 none, 1 clockwise faces culled, 2 counter-clockwise
    RS_ZFUNC = 9,
    RS_ALPHATESTREF = 10,   // 0..255
    RS_ALPHATESTFUNC = 11,  // stored only
    RS_BLENDENABLE = 12,
    RS_FOGENABLE = 13,
    RS_STORED_14 = 14,
    RS_FOGCOLOR = 15,  // 0xAABBGGRR
    RS_STORED_16 = 16,
    RS_FOGSTART = 17,  // float bits
    RS_FOGEND = 18,    // float bits
    RS_STORED_19 = 19,
    RS_STORED_20 = 20,
    RS_LIGHTING = 21,
    RS_STORED_22 = 22,
    RS_STORED_23 = 23,
    RS_COLORWRITEENABLE = 24,  // bit 0 red, 1 green, 2 blue, 3 alpha
    RS_STENCILENABLE = 25,
    RS_STENCILFAIL = 26,
    RS_STENCILZFAIL = 27,
    RS_STENCILPASS = 28,
    RS_STENCILFUNC = 29,
    RS_STENCILREF = 30,
    RS_STENCILREADMASK = 31,   // low byte used
    RS_STENCILWRITEMASK = 32,  // low byte used
    RS_SEPALPHAENABLE = 33,    // stored only
    RS_SRCBLENDALPHA = 34,
    RS_DESTBLENDALPHA = 35,
};
constexpr int32_t RENDER_STATE_COUNT = 36;

// Sampler kinds, the same for each of the eight texture stages.
enum SamplerStateKind : int32_t {
    SS_MAGFILTER = 0,  // 0 point, 1 linear
    SS_MINFILTER = 1,
    SS_ADDRESSU = 2,  // 0 wrap, non-zero clamp
    SS_ADDRESSV = 3,
    SS_MIPFILTER = 4,  // 0 point, 1 linear, 2 anisotropic
    SS_MINMIP = 5,     // float bits
    SS_MAXMIP = 6,     // float bits
    SS_MIPBIAS = 7,    // float bits
    SS_MAXANISO = 8,
    SS_MIPENABLE = 9,  // 0 off, 1 on, 2 textures marked for mipmaps; read by the texture code only
};
constexpr int32_t SAMPLER_STATE_KINDS = 10;
constexpr int32_t TEXTURE_STAGE_COUNT = 8;
constexpr int32_t SAMPLER_STATE_COUNT = SAMPLER_STATE_KINDS * TEXTURE_STAGE_COUNT;

// Constant-buffer slots: vertex 0 matrices, 1 fog and lighting, 2 lights;
// pixel 0 the pixel constants. In GLSL a block named vs_cbN or ps_cbN reads
// vertex or pixel slot N.
constexpr int32_t CB_SLOT_MATRICES = 0;
constexpr int32_t CB_SLOT_FOG_LIGHTING = 1;
constexpr int32_t CB_SLOT_LIGHTS = 2;
constexpr int32_t CB_SLOT_PIXEL = 0;

// Matrices are row by row for row vectors: a row_major block with the vector
// on the left, `vec4(p, 1.0) * qw_WorldViewProjection`.
struct MatricesConstants {
    float world[16];
    float worldView[16];
    float worldViewProjection[16];
};
constexpr const char* kGlslMatricesBlock =
    "layout(std140, row_major) uniform vs_cb0 {\n"
    "    mat4 qw_World;\n"
    "    mat4 qw_WorldView;\n"
    "    mat4 qw_WorldViewProjection;\n"
    "};\n";
static_assert(sizeof(MatricesConstants) == 192);
static_assert(offsetof(MatricesConstants, worldView) == 64);
static_assert(offsetof(MatricesConstants, worldViewProjection) == 128);

// fogScale is 1 / (fog end - fog start), or 1 when that is not positive.
struct FogLightingConstants {
    uint32_t lightingEnable;
    uint32_t fogEnable;
    float fogStart;
    float fogScale;
};
constexpr const char* kGlslFogLightingBlock =
    "layout(std140) uniform vs_cb1 {\n"
    "    uint qw_LightingEnable;\n"
    "    uint qw_FogEnable;\n"
    "    float qw_FogStart;\n"
    "    float qw_FogScale;\n"
    "};\n";
static_assert(sizeof(FogLightingConstants) == 16);
static_assert(offsetof(FogLightingConstants, fogScale) == 12);

// A directional light's xyz is its direction as given, a point light's its
// position with w its range. An unused entry is {0, 1, 0, 1, 0, 0, 0, 0}.
struct LightConstants {
    float position[4];
    float colour[4];
};
constexpr int32_t LIGHT_COUNT = 8;
struct LightsConstants {
    float ambient[4];
    LightConstants directional[LIGHT_COUNT];
    LightConstants point[LIGHT_COUNT];
};
constexpr const char* kGlslLightsBlock =
    "struct qw_Light { vec4 position; vec4 colour; };\n"
    "layout(std140) uniform vs_cb2 {\n"
    "    vec4 qw_Ambient;\n"
    "    qw_Light qw_Directional[8];\n"
    "    qw_Light qw_Point[8];\n"
    "};\n";
static_assert(sizeof(LightConstants) == 32);
static_assert(sizeof(LightsConstants) == 528);
static_assert(offsetof(LightsConstants, directional) == 16);
static_assert(offsetof(LightsConstants, point) == 272);

// The fog colour is three separate floats: a vec3 would start on a 16-byte
// boundary in std140 and move everything after it.
struct PixelConstants {
    uint32_t fogEnable;
    float fogColour[3];  // red, green, blue, each byte / 255
    uint32_t alphaTestEnable;
    float alphaRef;  // reference / 255
    uint32_t unused[2];
};
constexpr const char* kGlslPixelBlock =
    "layout(std140) uniform ps_cb0 {\n"
    "    uint qw_PsFogEnable;\n"
    "    float qw_FogColourR;\n"
    "    float qw_FogColourG;\n"
    "    float qw_FogColourB;\n"
    "    uint qw_AlphaTestEnable;\n"
    "    float qw_AlphaRef;\n"
    "};\n";
static_assert(sizeof(PixelConstants) == 32);
static_assert(offsetof(PixelConstants, fogColour) == 4);
static_assert(offsetof(PixelConstants, alphaTestEnable) == 16);
static_assert(offsetof(PixelConstants, alphaRef) == 20);
