// glbase: the sprite scene drawn by a bare OpenGL 3.3 program over SDL2, no
// runner: every frame the quads' vertices are written anew into one buffer
// and drawn with one call, in the runner's textured vertex layout, with the
// same blending. It shows what the machine's driver can do, for the runner's
// sprite benchmark to be measured against.
//
// Each count runs twice. "glbase" draws straight into the window.
// "glbase_texture" draws into a texture of the window's size and copies that
// into the window before the swap, which is the shape of the runner's frame
// (the room is drawn into the application surface, which is then put on the
// window). On a software rasteriser the difference between the two lines is
// what reading back a texture drawn in the same frame costs: the driver must
// finish rasterising the frame before the copy, so the next frame's vertex
// work no longer overlaps it.
//
//     SDL_VIDEODRIVER=offscreen build/bench/glbase [--size S] [N...]   one line per count and way:
//     glbase N=<n> size=<s> fps=<frames per second>
//     glbase_texture N=<n> size=<s> fps=<frames per second>
#include <SDL.h>
#include <GL/glcorearb.h>

#include <cstdio>
#include <vector>

#include "bench/sprite_scene.h"

namespace {

#define GLBASE_FUNCTIONS(X)                                                  \
    X(PFNGLVIEWPORTPROC, glViewport)                                         \
    X(PFNGLCLEARCOLORPROC, glClearColor)                                     \
    X(PFNGLCLEARPROC, glClear)                                               \
    X(PFNGLENABLEPROC, glEnable)                                             \
    X(PFNGLBLENDFUNCSEPARATEPROC, glBlendFuncSeparate)                       \
    X(PFNGLGENTEXTURESPROC, glGenTextures)                                   \
    X(PFNGLBINDTEXTUREPROC, glBindTexture)                                   \
    X(PFNGLTEXIMAGE2DPROC, glTexImage2D)                                     \
    X(PFNGLTEXPARAMETERIPROC, glTexParameteri)                               \
    X(PFNGLGENBUFFERSPROC, glGenBuffers)                                     \
    X(PFNGLBINDBUFFERPROC, glBindBuffer)                                     \
    X(PFNGLBUFFERDATAPROC, glBufferData)                                     \
    X(PFNGLGENVERTEXARRAYSPROC, glGenVertexArrays)                           \
    X(PFNGLBINDVERTEXARRAYPROC, glBindVertexArray)                           \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, glEnableVertexAttribArray)           \
    X(PFNGLVERTEXATTRIBPOINTERPROC, glVertexAttribPointer)                   \
    X(PFNGLCREATESHADERPROC, glCreateShader)                                 \
    X(PFNGLSHADERSOURCEPROC, glShaderSource)                                 \
    X(PFNGLCOMPILESHADERPROC, glCompileShader)                               \
    X(PFNGLCREATEPROGRAMPROC, glCreateProgram)                               \
    X(PFNGLATTACHSHADERPROC, glAttachShader)                                 \
    X(PFNGLBINDATTRIBLOCATIONPROC, glBindAttribLocation)                     \
    X(PFNGLLINKPROGRAMPROC, glLinkProgram)                                   \
    X(PFNGLGETPROGRAMIVPROC, glGetProgramiv)                                 \
    X(PFNGLUSEPROGRAMPROC, glUseProgram)                                     \
    X(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation)                     \
    X(PFNGLUNIFORM1IPROC, glUniform1i)                                       \
    X(PFNGLUNIFORM2FPROC, glUniform2f)                                       \
    X(PFNGLDRAWARRAYSPROC, glDrawArrays)                                     \
    X(PFNGLDRAWELEMENTSPROC, glDrawElements)                                 \
    X(PFNGLFINISHPROC, glFinish)                                             \
    X(PFNGLGENFRAMEBUFFERSPROC, glGenFramebuffers)                           \
    X(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer)                           \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, glFramebufferTexture2D)                 \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, glCheckFramebufferStatus)             \
    X(PFNGLBLITFRAMEBUFFERPROC, glBlitFramebuffer)

#define GLBASE_DECLARE(type, name) type name = nullptr;
GLBASE_FUNCTIONS(GLBASE_DECLARE)
#undef GLBASE_DECLARE

bool GlbaseLoad()
{
    bool ok = true;
#define GLBASE_LOAD(type, name)                                        \
    name = reinterpret_cast<type>(SDL_GL_GetProcAddress(#name));      \
    ok = ok && name != nullptr;
    GLBASE_FUNCTIONS(GLBASE_LOAD)
#undef GLBASE_LOAD
    return ok;
}

// The runner's textured vertex: u, v; colour; x, y, z.
struct GlbaseVertex {
    float u, v;
    uint32_t colour;
    float x, y, z;
};

constexpr const char* kGlbaseVertexShader = R"(#version 330 core
in vec2 in_TexCoord;
in vec4 in_Colour;
in vec3 in_Position;
uniform vec2 u_Scale;
out vec2 v_TexCoord;
out vec4 v_Colour;
void main()
{
    gl_Position = vec4(in_Position.x * u_Scale.x - 1.0, 1.0 - in_Position.y * u_Scale.y, 0.0, 1.0);
    v_TexCoord = in_TexCoord;
    v_Colour = in_Colour;
}
)";

constexpr const char* kGlbasePixelShader = R"(#version 330 core
in vec2 v_TexCoord;
in vec4 v_Colour;
uniform sampler2D u_Texture;
out vec4 out_Colour;
void main() { out_Colour = texture(u_Texture, v_TexCoord) * v_Colour; }
)";

bool GlbaseProgram()
{
    const GLuint program = glCreateProgram();
    for (const auto& [kind, text] : {std::pair{GL_VERTEX_SHADER, kGlbaseVertexShader},
                                     std::pair{GL_FRAGMENT_SHADER, kGlbasePixelShader}}) {
        const GLuint shader = glCreateShader(kind);
        glShaderSource(shader, 1, &text, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
    }
    glBindAttribLocation(program, 0, "in_TexCoord");
    glBindAttribLocation(program, 1, "in_Colour");
    glBindAttribLocation(program, 2, "in_Position");
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked == 0) return false;
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "u_Texture"), 0);
    glUniform2f(glGetUniformLocation(program, "u_Scale"), 2.0f / sprite_scene::kWidth, 2.0f / sprite_scene::kHeight);
    return true;
}

void GlbaseWriteQuads(const std::vector<sprite_scene::Place>& places, int32_t frame, GlbaseVertex* out)
{
    const auto size = static_cast<float>(sprite_scene::g_size);
    for (const sprite_scene::Place& place : places) {
        const float left = static_cast<float>(place.x + frame), top = static_cast<float>(place.y);
        const float right = left + size, bottom = top + size;
        out[0] = {0, 0, 0xFFFFFFFFu, left, top, 0};
        out[1] = {1, 0, 0xFFFFFFFFu, right, top, 0};
        out[2] = {0, 1, 0xFFFFFFFFu, left, bottom, 0};
        out[3] = {1, 1, 0xFFFFFFFFu, right, bottom, 0};
        out += 4;
    }
}

// The texture the scene is drawn into in the "glbase_texture" way, bound as
// the draw target; 0 when it cannot be made.
GLuint GlbaseFrameTexture()
{
    GLuint texture = 0, framebuffer = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, sprite_scene::kWidth, sprite_scene::kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE ? framebuffer : 0;
}

bool GlbaseRun(int32_t count, bool throughTexture)
{
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "glbase: %s\n", SDL_GetError());
        return false;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_Window* window = SDL_CreateWindow("glbase", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                          sprite_scene::kWidth, sprite_scene::kHeight, SDL_WINDOW_OPENGL);
    SDL_GLContext context = window != nullptr ? SDL_GL_CreateContext(window) : nullptr;
    if (context == nullptr || !GlbaseLoad() || !GlbaseProgram()) {
        std::fprintf(stderr, "glbase: no OpenGL 3.3 context: %s\n", SDL_GetError());
        return false;
    }
    SDL_GL_SetSwapInterval(0);

    GLuint texture = 0;
    glGenTextures(1, &texture);
    const GLuint frameBuffer = throughTexture ? GlbaseFrameTexture() : 0;
    if (throughTexture && frameBuffer == 0) {
        std::fprintf(stderr, "glbase: no texture to draw into\n");
        return false;
    }
    glBindTexture(GL_TEXTURE_2D, texture);
    const std::vector<uint32_t> image = sprite_scene::Image();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, sprite_scene::g_size, sprite_scene::g_size, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glViewport(0, 0, sprite_scene::kWidth, sprite_scene::kHeight);

    GLuint vertexArray = 0, buffer = 0;
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    const auto stride = static_cast<GLsizei>(sizeof(GlbaseVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GlbaseVertex, u)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<void*>(offsetof(GlbaseVertex, colour)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GlbaseVertex, x)));

    const std::vector<sprite_scene::Place> places = sprite_scene::Places(count);
    std::vector<GlbaseVertex> vertices(places.size() * 4);
    std::vector<uint32_t> indices;
    for (uint32_t q = 0; q < places.size(); ++q)
        for (uint32_t k : {0u, 1u, 2u, 1u, 3u, 2u}) indices.push_back(4 * q + k);
    GLuint indexBuffer = 0;
    glGenBuffers(1, &indexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 4), indices.data(), GL_STATIC_DRAW);
    const auto bytes = static_cast<GLsizeiptr>(vertices.size() * sizeof(GlbaseVertex));
    double start = 0.0;
    for (int32_t frame = 0; frame < sprite_scene::kWarmUpFrames + sprite_scene::kFrames; ++frame) {
        if (frame == sprite_scene::kWarmUpFrames) start = sprite_scene::Seconds();
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
        }
        GlbaseWriteQuads(places, frame, vertices.data());
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glBufferData(GL_ARRAY_BUFFER, bytes, vertices.data(), GL_STREAM_DRAW);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_INT, nullptr);
        if (throughTexture) {
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            glBlitFramebuffer(0, 0, sprite_scene::kWidth, sprite_scene::kHeight, 0, 0, sprite_scene::kWidth,
                              sprite_scene::kHeight, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
        }
        SDL_GL_SwapWindow(window);
    }
    glFinish();
    const double seconds = sprite_scene::Seconds() - start;
    std::printf("%s N=%d size=%d fps=%.1f\n", throughTexture ? "glbase_texture" : "glbase", count,
                sprite_scene::g_size, sprite_scene::kFrames / seconds);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    const bool window = sprite_scene::RunEachCount(argc, argv, [](int32_t n) { return GlbaseRun(n, false); });
    const bool texture = sprite_scene::RunEachCount(argc, argv, [](int32_t n) { return GlbaseRun(n, true); });
    return window && texture ? 0 : 1;
}
