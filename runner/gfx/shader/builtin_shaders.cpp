/*
 * Builds the GLSL 330 source of the batcher's built-in programs by joining string pieces; it only
 * returns text and compiles nothing. Each vertex text is a version line, the uniform blocks, the
 * shared functions and then one main, and that order matters because GLSL needs a name declared
 * before it is used. Pixel mains hand their colour to Finish, which comes in a full and a plain
 * form under one signature, so one main fits both. The stages meet through the v_ variables, whose
 * names and types must agree in both texts.
 */
#include "runner/gfx/shader/builtin_shaders.h"

#include "runner/gfx/shader/constant_buffers.h"

// The array index is the attribute location, so the order must follow BuiltinAttribute and the
// spelling must match the "in" declarations in the vertex texts below. A set declares just the
// inputs it needs: the colour set has neither in_TexCoord nor in_Normal.
const char* const kBuiltinShaderAttributes[BUILTIN_ATTRIBUTE_COUNT] = {"in_Position", "in_Colour", "in_TexCoord",
                                                                       "in_Normal"};

namespace {

// Needs the matrices and fog blocks placed before it, since both functions read qw_ names. With
// fog from 100 to 300 the scale is 1 / 200 = 0.005, so a depth of 200 gives (200 - 100) * 0.005 =
// 0.5, half fog; depths before the start clamp to 0.
constexpr const char* kBuiltinVertexCommon =
    "in vec3 in_Position;\n"
    "in vec4 in_Colour;\n"
    "out vec4 v_Colour;\n"
    "out vec2 v_TexCoord;\n"
    "out float v_Fog;\n"
    "vec4 Transform(vec3 position)\n"
    "{\n"
    "    return vec4(position, 1.0) * qw_WorldViewProjection;\n"
    "}\n"
    // Fog grows with the distance along the view direction.
    "float FogAmount(vec3 position)\n"
    "{\n"
    "    if (qw_FogEnable == 0u) return 0.0;\n"
    "    float depth = (vec4(position, 1.0) * qw_WorldView).z;\n"
    "    return clamp((depth - qw_FogStart) * qw_FogScale, 0.0, 1.0);\n"
    "}\n";

// Writes a zero v_TexCoord although nothing samples with it: the shared pixel text declares that
// input, and a varying the vertex stage leaves unwritten would be undefined.
constexpr const char* kBuiltinColourVertexMain =
    "void main()\n"
    "{\n"
    "    gl_Position = Transform(in_Position);\n"
    "    v_Colour = in_Colour;\n"
    "    v_TexCoord = vec2(0.0);\n"
    "    v_Fog = FogAmount(in_Position);\n"
    "}\n";

// in_TexCoord is declared here and not in the common text, so that the colour set does not ask for
// an input its vertices lack.
constexpr const char* kBuiltinTexturedVertexMain =
    "in vec2 in_TexCoord;\n"
    "void main()\n"
    "{\n"
    "    gl_Position = Transform(in_Position);\n"
    "    v_Colour = in_Colour;\n"
    "    v_TexCoord = in_TexCoord;\n"
    "    v_Fog = FogAmount(in_Position);\n"
    "}\n";

// Directional lights shine along their direction; point lights fade to
// nothing at their range. Unused entries are black, so they add nothing.
constexpr const char* kBuiltinLitVertexMain =
    "in vec2 in_TexCoord;\n"
    "in vec3 in_Normal;\n"
    "vec3 Lighting(vec3 position, vec3 normal)\n"
    "{\n"
    "    vec3 world = (vec4(position, 1.0) * qw_World).xyz;\n"
    "    vec3 n = (vec4(normal, 0.0) * qw_World).xyz;\n"
    "    n = dot(n, n) > 0.0 ? normalize(n) : n;\n"
    "    vec3 total = qw_Ambient.rgb;\n"
    "    for (int i = 0; i < 8; ++i) {\n"
    "        vec3 toLight = -qw_Directional[i].position.xyz;\n"
    "        if (dot(toLight, toLight) > 0.0) toLight = normalize(toLight);\n"
    "        total += max(dot(n, toLight), 0.0) * qw_Directional[i].colour.rgb;\n"
    "    }\n"
    "    for (int i = 0; i < 8; ++i) {\n"
    "        vec3 toLight = qw_Point[i].position.xyz - world;\n"
    "        float range = qw_Point[i].position.w;\n"
    "        float distance = length(toLight);\n"
    "        float fade = range > 0.0 ? clamp(1.0 - distance / range, 0.0, 1.0) : 0.0;\n"
    "        vec3 direction = distance > 0.0 ? toLight / distance : vec3(0.0);\n"
    "        total += max(dot(n, direction), 0.0) * fade * qw_Point[i].colour.rgb;\n"
    "    }\n"
    "    return clamp(total, 0.0, 1.0);\n"
    "}\n"
    "void main()\n"
    "{\n"
    "    gl_Position = Transform(in_Position);\n"
    "    v_Colour = in_Colour;\n"
    "    if (qw_LightingEnable != 0u) v_Colour.rgb *= Lighting(in_Position, in_Normal);\n"
    "    v_TexCoord = in_TexCoord;\n"
    "    v_Fog = FogAmount(in_Position);\n"
    "}\n";

// The alpha test keeps what lies above the reference; both sides are
// compared as the 0..255 values they were given as, so float rounding of
// n / 255 cannot decide it.
constexpr const char* kBuiltinPixelCommon =
    "in vec4 v_Colour;\n"
    "in vec2 v_TexCoord;\n"
    "in float v_Fog;\n"
    "out vec4 out_Colour;\n"
    "vec4 Finish(vec4 colour)\n"
    "{\n"
    "    if (qw_AlphaTestEnable != 0u && round(colour.a * 255.0) <= round(qw_AlphaRef * 255.0)) discard;\n"
    "    if (qw_PsFogEnable != 0u)\n"
    "        colour.rgb = mix(colour.rgb, vec3(qw_FogColourR, qw_FogColourG, qw_FogColourB), v_Fog);\n"
    "    return colour;\n"
    "}\n";

// With the alpha test and fog both off, every pixel skips their two
// branches: a software rasteriser pays for them on each pixel even then.
constexpr const char* kBuiltinPlainPixelCommon =
    "in vec4 v_Colour;\n"
    "in vec2 v_TexCoord;\n"
    "out vec4 out_Colour;\n"
    "vec4 Finish(vec4 colour) { return colour; }\n";

// Leaves v_Colour and v_Fog unwritten, which is allowed only because the pixel text paired with it
// declares neither.
constexpr const char* kBuiltinWhiteTexturedVertexMain =
    "in vec2 in_TexCoord;\n"
    "void main()\n"
    "{\n"
    "    gl_Position = Transform(in_Position);\n"
    "    v_TexCoord = in_TexCoord;\n"
    "}\n";

// Has no Finish, so neither fog nor the alpha test can act here whatever the constant buffers
// hold.
constexpr const char* kBuiltinWhiteTexturedPixel =
    "in vec2 v_TexCoord;\n"
    "out vec4 out_Colour;\n"
    "uniform sampler2D simpleTexture;\n"
    "void main() { out_Colour = texture(simpleTexture, v_TexCoord); }\n";

// Relies on the Finish of whichever pixel common text was joined before it.
constexpr const char* kBuiltinColourPixelMain = "void main() { out_Colour = Finish(v_Colour); }\n";

// A sampler left unset reads texture unit 0, the base-texture stage.
constexpr const char* kBuiltinTexturedPixelMain =
    "uniform sampler2D simpleTexture;\n"
    "void main() { out_Colour = Finish(texture(simpleTexture, v_TexCoord) * v_Colour); }\n";

}  // namespace

// The plain flag changes the pixel text alone. The vertex text still writes v_Fog, which the plain
// pixel text does not declare; GLSL permits an output that the next stage does not read.
BuiltinShaderText BuiltinShaders_Text(int32_t set, bool plain)
{
    BuiltinShaderText text;
    text.vertex = std::string("#version 330 core\n") + kGlslMatricesBlock + kGlslFogLightingBlock;
    // The lights block has to come before the lit main, which reads qw_Ambient and both light
    // arrays. Other sets leave it out and so need nothing bound for vs_cb2.
    if (set == SHADER_SET_LIT) text.vertex += kGlslLightsBlock;
    text.vertex += kBuiltinVertexCommon;
    text.pixel = std::string("#version 330 core\n") + (plain ? kBuiltinPlainPixelCommon : kGlslPixelBlock);
    // Completes the full form: the uniform block went in on the line before, and this Finish reads
    // its switches.
    if (!plain) text.pixel += kBuiltinPixelCommon;
    switch (set) {
    case SHADER_SET_UNLIT:
    case SHADER_SET_TEXTURED:
        text.vertex += kBuiltinTexturedVertexMain;
        text.pixel += kBuiltinTexturedPixelMain;
        break;
    case SHADER_SET_LIT:
        text.vertex += kBuiltinLitVertexMain;
        text.pixel += kBuiltinTexturedPixelMain;
        break;
    // Takes SHADER_SET_COLOUR and also any number that names no set, so an unexpected value still
    // yields a complete program.
    default:
        text.vertex += kBuiltinColourVertexMain;
        text.pixel += kBuiltinColourPixelMain;
        break;
    }
    return text;
}

// The fog block stays in although this main never calls FogAmount: the common vertex text still
// defines that function, and it would not compile without the qw_Fog names.
BuiltinShaderText BuiltinShaders_WhiteTexturedText()
{
    BuiltinShaderText text;
    text.vertex = std::string("#version 330 core\n") + kGlslMatricesBlock + kGlslFogLightingBlock +
                  kBuiltinVertexCommon + kBuiltinWhiteTexturedVertexMain;
    text.pixel = std::string("#version 330 core\n") + kBuiltinWhiteTexturedPixel;
    return text;
}
