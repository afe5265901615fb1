// A filter shader for writer-made games: the quad every filter draws, with
// colours turned round within their alpha (so premultiplied pixels stay so).
#pragma once

#include <string>

#include "tools/gamedata/game_description.h"

namespace test_support {

inline constexpr const char* kFilterVertex =
    "#version 330 core\n"
    "uniform mat4 qw_Matrices[5];\n"
    "in vec3 in_Position;\n"
    "in vec4 in_Color;\n"
    "in vec2 in_TexCoord;\n"
    "out vec2 v_TexCoord;\n"
    "void main()\n"
    "{\n"
    "    gl_Position = qw_Matrices[4] * vec4(in_Position, 1.0);\n"
    "    v_TexCoord = in_TexCoord;\n"
    "}\n";

inline constexpr const char* kInvertFilterPixel =
    "#version 330 core\n"
    "uniform sampler2D qw_BaseTexture;\n"
    "in vec2 v_TexCoord;\n"
    "out vec4 out_Colour;\n"
    "void main()\n"
    "{\n"
    "    vec4 c = texture(qw_BaseTexture, v_TexCoord);\n"
    "    out_Colour = vec4(c.a - c.rgb, c.a);\n"
    "}\n";

// The shader of the filter an effect of that name uses: name + "_shader".
inline gamedata::ShaderDescription InvertFilterShader(const char* effect)
{
    gamedata::ShaderDescription shader;
    shader.name = std::string(effect) + "_shader";
    shader.vertex = kFilterVertex;
    shader.pixel = kInvertFilterPixel;
    shader.attributes = {"in_Position", "in_Color", "in_TexCoord"};
    return shader;
}

}  // namespace test_support
