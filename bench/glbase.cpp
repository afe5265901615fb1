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
//     SDL_VIDEODRIVER=offscreen build/bench/glbase [OPTION...] [--size S] [N...]   one line per count and way:
//     glbase N=<n> size=<s> fps=<frames per second>
//     glbase_texture N=<n> size=<s> fps=<frames per second>
//
// Options try other ways of feeding the driver (the defaults are the lines
// above); a line drawn with any of them names them after the fps:
//     --way=window|texture     only one of the two ways
//     --corners=012132|012230  the index order of a quad's two triangles
//     --index16                16-bit indices (one list, read from a base vertex)
//     --vertex=24|20|16        the runner's vertex (u, v; colour; x, y, z), or
//                              x, y; u, v; colour, or x, y; u, v as 16-bit
//                              normalised; colour
//     --upload=orphan|subdata|invalidate|ring
//                              new storage each frame (glBufferData); one
//                              buffer kept at its size (glBufferSubData);
//                              mapped whole with the invalidate bit; a ring
//                              of three frames mapped unsynchronised, each
//                              range fenced before reuse
//     --vs=scale|matrix        the position scaled, or multiplied by a 4 x 4
//                              matrix and adjusted as the runner's programs do
//     --fs=modulate|plain      the texel times the vertex colour, or alone
//     --parts=Q                at most Q quads a draw call
//     --flush                  glFlush after each draw call
//     --target=rgba|bgra       the pixel order the frame texture is made with
//     --sampler=mipmap         the sprite read through a sampler object with a
//                              mipmap filter over its single level, as the
//                              runner's samplers are
//     --blend=alpha|premultiplied|off
//                              the runner's blending (source alpha, one minus
//                              source alpha), the colour taken as it is (one,
//                              one minus source alpha), or none
//     --scissor                the scissor test on, the scissor the whole frame
//     --sprite=rgba|bgra       the pixel order the sprite's texture is given in
//     --cpu                    also the CPU milliseconds a frame of this
//                              thread and of the whole process (the driver's
//                              threads too), steadier than fps on a busy machine
#include <GL/glcorearb.h>
#include <SDL.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/sprite_scene.h"

namespace {

#define GLBASE_FUNCTIONS(X)                                        \
    X(PFNGLVIEWPORTPROC, glViewport)                               \
    X(PFNGLCLEARCOLORPROC, glClearColor)                           \
    X(PFNGLCLEARPROC, glClear)                                     \
    X(PFNGLENABLEPROC, glEnable)                                   \
    X(PFNGLSCISSORPROC, glScissor)                                 \
    X(PFNGLGENSAMPLERSPROC, glGenSamplers)                         \
    X(PFNGLBINDSAMPLERPROC, glBindSampler)                         \
    X(PFNGLSAMPLERPARAMETERIPROC, glSamplerParameteri)             \
    X(PFNGLBLENDFUNCSEPARATEPROC, glBlendFuncSeparate)             \
    X(PFNGLGENTEXTURESPROC, glGenTextures)                         \
    X(PFNGLBINDTEXTUREPROC, glBindTexture)                         \
    X(PFNGLTEXIMAGE2DPROC, glTexImage2D)                           \
    X(PFNGLTEXPARAMETERIPROC, glTexParameteri)                     \
    X(PFNGLGENBUFFERSPROC, glGenBuffers)                           \
    X(PFNGLBINDBUFFERPROC, glBindBuffer)                           \
    X(PFNGLBUFFERDATAPROC, glBufferData)                           \
    X(PFNGLGENVERTEXARRAYSPROC, glGenVertexArrays)                 \
    X(PFNGLBINDVERTEXARRAYPROC, glBindVertexArray)                 \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, glEnableVertexAttribArray) \
    X(PFNGLVERTEXATTRIBPOINTERPROC, glVertexAttribPointer)         \
    X(PFNGLCREATESHADERPROC, glCreateShader)                       \
    X(PFNGLSHADERSOURCEPROC, glShaderSource)                       \
    X(PFNGLCOMPILESHADERPROC, glCompileShader)                     \
    X(PFNGLCREATEPROGRAMPROC, glCreateProgram)                     \
    X(PFNGLATTACHSHADERPROC, glAttachShader)                       \
    X(PFNGLBINDATTRIBLOCATIONPROC, glBindAttribLocation)           \
    X(PFNGLLINKPROGRAMPROC, glLinkProgram)                         \
    X(PFNGLGETPROGRAMIVPROC, glGetProgramiv)                       \
    X(PFNGLUSEPROGRAMPROC, glUseProgram)                           \
    X(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation)           \
    X(PFNGLUNIFORM1IPROC, glUniform1i)                             \
    X(PFNGLUNIFORM2FPROC, glUniform2f)                             \
    X(PFNGLDRAWARRAYSPROC, glDrawArrays)                           \
    X(PFNGLDRAWELEMENTSPROC, glDrawElements)                       \
    X(PFNGLFINISHPROC, glFinish)                                   \
    X(PFNGLGENFRAMEBUFFERSPROC, glGenFramebuffers)                 \
    X(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer)                 \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, glFramebufferTexture2D)       \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, glCheckFramebufferStatus)   \
    X(PFNGLBLITFRAMEBUFFERPROC, glBlitFramebuffer)                 \
    X(PFNGLBUFFERSUBDATAPROC, glBufferSubData)                     \
    X(PFNGLMAPBUFFERRANGEPROC, glMapBufferRange)                   \
    X(PFNGLUNMAPBUFFERPROC, glUnmapBuffer)                         \
    X(PFNGLFENCESYNCPROC, glFenceSync)                             \
    X(PFNGLCLIENTWAITSYNCPROC, glClientWaitSync)                   \
    X(PFNGLDELETESYNCPROC, glDeleteSync)                           \
    X(PFNGLFLUSHPROC, glFlush)                                     \
    X(PFNGLUNIFORMMATRIX4FVPROC, glUniformMatrix4fv)               \
    X(PFNGLUNIFORM4FPROC, glUniform4f)                             \
    X(PFNGLDRAWELEMENTSBASEVERTEXPROC, glDrawElementsBaseVertex)

#define GLBASE_DECLARE(type, name) type name = nullptr;
GLBASE_FUNCTIONS(GLBASE_DECLARE)
#undef GLBASE_DECLARE

bool GlbaseLoad()
{
    bool ok = true;
#define GLBASE_LOAD(type, name)                                  \
    name = reinterpret_cast<type>(SDL_GL_GetProcAddress(#name)); \
    ok = ok && name != nullptr;
    GLBASE_FUNCTIONS(GLBASE_LOAD)
#undef GLBASE_LOAD
    return ok;
}

// The ways a run may feed the driver; the defaults are glbase's own lines.
struct GlbaseOptions {
    int way = 0;  // 0 both, 1 window, 2 texture
    bool corners012230 = false;
    bool index16 = false;
    int vertex = 24;
    std::string upload = "orphan";
    bool matrix = false;
    bool plain = false;
    uint32_t parts = 0;
    bool flush = false;
    bool bgra = false;
    bool spriteBgra = false;
    bool scissor = false;
    bool mipmapSampler = false;
    std::string blend = "alpha";
    bool cpu = false;
    std::string names;  // the options given, for the result line
};
GlbaseOptions g_options;

// Takes the options out of argv; false for one it does not know.
bool GlbaseParseOptions(int* argc, char** argv)
{
    int kept = 1;
    for (int i = 1; i < *argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--", 0) != 0 || arg == "--size") {
            argv[kept++] = argv[i];
            if (arg == "--size" && i + 1 < *argc) argv[kept++] = argv[++i];
            continue;
        }
        const size_t equals = arg.find('=');
        const std::string name = arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
        const std::string value = equals == std::string::npos ? "" : arg.substr(equals + 1);
        bool ok = true;
        if (name == "way" && (value == "window" || value == "texture"))
            g_options.way = value == "window" ? 1 : 2;
        else if (name == "corners" && (value == "012132" || value == "012230"))
            g_options.corners012230 = value == "012230";
        else if (name == "index16" && value.empty())
            g_options.index16 = true;
        else if (name == "vertex" && (value == "24" || value == "20" || value == "16"))
            g_options.vertex = std::atoi(value.c_str());
        else if (name == "upload" &&
                 (value == "orphan" || value == "subdata" || value == "invalidate" || value == "ring"))
            g_options.upload = value;
        else if (name == "vs" && (value == "scale" || value == "matrix"))
            g_options.matrix = value == "matrix";
        else if (name == "fs" && (value == "modulate" || value == "plain"))
            g_options.plain = value == "plain";
        else if (name == "parts" && std::atoi(value.c_str()) > 0)
            g_options.parts = static_cast<uint32_t>(std::atoi(value.c_str()));
        else if (name == "flush" && value.empty())
            g_options.flush = true;
        else if (name == "target" && (value == "rgba" || value == "bgra"))
            g_options.bgra = value == "bgra";
        else if (name == "sprite" && (value == "rgba" || value == "bgra"))
            g_options.spriteBgra = value == "bgra";
        else if (name == "sampler" && value == "mipmap")
            g_options.mipmapSampler = true;
        else if (name == "blend" && (value == "alpha" || value == "premultiplied" || value == "off"))
            g_options.blend = value;
        else if (name == "scissor" && value.empty())
            g_options.scissor = true;
        else if (name == "cpu" && value.empty())
            g_options.cpu = true;
        else
            ok = false;
        if (!ok) {
            std::fprintf(stderr, "glbase: unknown option %s\n", arg.c_str());
            return false;
        }
        if (name != "way" && name != "cpu") g_options.names += " " + arg.substr(2);
    }
    *argc = kept;
    return true;
}

// The runner's textured vertex: u, v; colour; x, y, z.
struct GlbaseVertex {
    float u, v;
    uint32_t colour;
    float x, y, z;
};
struct GlbaseVertex20 {
    float x, y, u, v;
    uint32_t colour;
};
struct GlbaseVertex16 {
    float x, y;
    uint16_t u, v;
    uint32_t colour;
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

// As the runner's textured program: a row vector times the combined matrix,
// then the device's clip adjustment.
constexpr const char* kGlbaseMatrixVertexShader = R"(#version 330 core
in vec2 in_TexCoord;
in vec4 in_Colour;
in vec3 in_Position;
uniform mat4 u_Matrix;
uniform vec4 u_ClipAdjust;
out vec2 v_TexCoord;
out vec4 v_Colour;
void main()
{
    gl_Position = vec4(in_Position, 1.0) * u_Matrix;
    gl_Position.y *= u_ClipAdjust.x;
    gl_Position.z = gl_Position.z * u_ClipAdjust.y + gl_Position.w * u_ClipAdjust.z;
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

constexpr const char* kGlbasePlainPixelShader = R"(#version 330 core
in vec2 v_TexCoord;
in vec4 v_Colour;
uniform sampler2D u_Texture;
out vec4 out_Colour;
void main() { out_Colour = texture(u_Texture, v_TexCoord); }
)";

bool GlbaseProgram()
{
    const GLuint program = glCreateProgram();
    const char* vertex = g_options.matrix ? kGlbaseMatrixVertexShader : kGlbaseVertexShader;
    const char* pixel = g_options.plain ? kGlbasePlainPixelShader : kGlbasePixelShader;
    for (const auto& [kind, text] : {std::pair{GL_VERTEX_SHADER, vertex}, std::pair{GL_FRAGMENT_SHADER, pixel}}) {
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
    const float sx = 2.0f / sprite_scene::kWidth, sy = 2.0f / sprite_scene::kHeight;
    if (!g_options.matrix) {
        glUniform2f(glGetUniformLocation(program, "u_Scale"), sx, sy);
        return true;
    }
    // Row vector times matrix: column j of the matrix makes component j; the
    // rows are given in order (transposed), the last one adding the offsets.
    const float matrix[16] = {sx, 0, 0, 0, 0, -sy, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1};
    glUniformMatrix4fv(glGetUniformLocation(program, "u_Matrix"), 1, GL_TRUE, matrix);
    glUniform4f(glGetUniformLocation(program, "u_ClipAdjust"), 1.0f, 1.0f, 0.0f, 0.0f);
    return true;
}

// The quad's corners: top left, top right, bottom left, bottom right for the
// 0-1-2 1-3-2 order, round the quad for 0-1-2 2-3-0.
void GlbaseCorners(float left, float top, float right, float bottom, float corners[4][4])
{
    const float tl[4] = {left, top, 0, 0}, tr[4] = {right, top, 1, 0}, bl[4] = {left, bottom, 0, 1},
                br[4] = {right, bottom, 1, 1};
    const float* order[4] = {tl, tr, bl, br};
    if (g_options.corners012230) order[2] = br, order[3] = bl;
    for (int i = 0; i < 4; ++i) std::memcpy(corners[i], order[i], sizeof(corners[i]));
}

// Writes the frame's quads; the bytes written.
size_t GlbaseWriteQuads(const std::vector<sprite_scene::Place>& places, int32_t frame, void* memory)
{
    const auto size = static_cast<float>(sprite_scene::g_size);
    auto* bytes = static_cast<uint8_t*>(memory);
    for (const sprite_scene::Place& place : places) {
        const float left = static_cast<float>(place.x + frame), top = static_cast<float>(place.y);
        float c[4][4];
        GlbaseCorners(left, top, left + size, top + size, c);
        if (g_options.vertex == 24) {
            auto* out = reinterpret_cast<GlbaseVertex*>(bytes);
            for (int i = 0; i < 4; ++i) out[i] = {c[i][2], c[i][3], 0xFFFFFFFFu, c[i][0], c[i][1], 0};
        } else if (g_options.vertex == 20) {
            auto* out = reinterpret_cast<GlbaseVertex20*>(bytes);
            for (int i = 0; i < 4; ++i) out[i] = {c[i][0], c[i][1], c[i][2], c[i][3], 0xFFFFFFFFu};
        } else {
            auto* out = reinterpret_cast<GlbaseVertex16*>(bytes);
            for (int i = 0; i < 4; ++i)
                out[i] = {c[i][0], c[i][1], static_cast<uint16_t>(c[i][2] * 65535.0f),
                          static_cast<uint16_t>(c[i][3] * 65535.0f), 0xFFFFFFFFu};
        }
        bytes += 4 * static_cast<size_t>(g_options.vertex);
    }
    return static_cast<size_t>(bytes - static_cast<uint8_t*>(memory));
}

void GlbaseVertexLayout()
{
    const auto stride = static_cast<GLsizei>(g_options.vertex);
    const auto at = [](size_t offset) { return reinterpret_cast<void*>(offset); };
    for (GLuint i = 0; i < 3; ++i) glEnableVertexAttribArray(i);
    if (g_options.vertex == 24) {
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(GlbaseVertex, u)));
        glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(offsetof(GlbaseVertex, colour)));
        glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(GlbaseVertex, x)));
    } else if (g_options.vertex == 20) {
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(GlbaseVertex20, u)));
        glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(offsetof(GlbaseVertex20, colour)));
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(GlbaseVertex20, x)));
    } else {
        glVertexAttribPointer(0, 2, GL_UNSIGNED_SHORT, GL_TRUE, stride, at(offsetof(GlbaseVertex16, u)));
        glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(offsetof(GlbaseVertex16, colour)));
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(GlbaseVertex16, x)));
    }
}

// The texture the scene is drawn into in the "glbase_texture" way, bound as
// the draw target; 0 when it cannot be made.
GLuint GlbaseFrameTexture()
{
    GLuint texture = 0, framebuffer = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, sprite_scene::kWidth, sprite_scene::kHeight, 0,
                 g_options.bgra ? GL_BGRA : GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE ? framebuffer : 0;
}

// The vertex buffer's storage and how each frame's vertices reach it.
class GlbaseUpload {
public:
    explicit GlbaseUpload(size_t frameBytes) : m_frameBytes(frameBytes), m_staging(frameBytes)
    {
        glGenBuffers(1, &m_buffer);
        glBindBuffer(GL_ARRAY_BUFFER, m_buffer);
        const size_t size = g_options.upload == "ring" ? 3 * frameBytes : frameBytes;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(size), nullptr, GL_STREAM_DRAW);
    }

    // Writes the frame's quads; the first vertex of the frame in the buffer.
    GLint Write(const std::vector<sprite_scene::Place>& places, int32_t frame)
    {
        const auto bytes = static_cast<GLsizeiptr>(m_frameBytes);
        if (g_options.upload == "orphan" || g_options.upload == "subdata") {
            GlbaseWriteQuads(places, frame, m_staging.data());
            if (g_options.upload == "orphan")
                glBufferData(GL_ARRAY_BUFFER, bytes, m_staging.data(), GL_STREAM_DRAW);
            else
                glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, m_staging.data());
            return 0;
        }
        if (g_options.upload == "invalidate") {
            void* memory = glMapBufferRange(GL_ARRAY_BUFFER, 0, bytes, GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT);
            GlbaseWriteQuads(places, frame, memory);
            glUnmapBuffer(GL_ARRAY_BUFFER);
            return 0;
        }
        const int slot = frame % 3;
        if (m_fences[slot] != nullptr) {
            glClientWaitSync(m_fences[slot], GL_SYNC_FLUSH_COMMANDS_BIT, ~GLuint64{0});
            glDeleteSync(m_fences[slot]);
            m_fences[slot] = nullptr;
        }
        void* memory = glMapBufferRange(GL_ARRAY_BUFFER, slot * bytes, bytes,
                                        GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
        GlbaseWriteQuads(places, frame, memory);
        glUnmapBuffer(GL_ARRAY_BUFFER);
        m_slot = slot;
        return static_cast<GLint>(static_cast<size_t>(slot) * m_frameBytes / static_cast<size_t>(g_options.vertex));
    }

    // After the frame's draws: the fence its ring range waits on.
    void Drawn()
    {
        if (g_options.upload == "ring") m_fences[m_slot] = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    }

private:
    size_t m_frameBytes;
    std::vector<uint8_t> m_staging;
    GLuint m_buffer = 0;
    GLsync m_fences[3] = {};
    int m_slot = 0;
};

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
    std::vector<uint32_t> image = sprite_scene::Image();
    if (g_options.spriteBgra)
        for (uint32_t& pixel : image) pixel = (pixel & 0xFF00FF00u) | (pixel >> 16 & 0xFFu) | (pixel & 0xFFu) << 16;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, sprite_scene::g_size, sprite_scene::g_size, 0,
                 g_options.spriteBgra ? GL_BGRA : GL_RGBA, GL_UNSIGNED_BYTE, image.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    if (g_options.mipmapSampler) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        GLuint sampler = 0;
        glGenSamplers(1, &sampler);
        glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_NEAREST);
        glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glBindSampler(0, sampler);
    }
    if (g_options.blend != "off") glEnable(GL_BLEND);
    if (g_options.blend == "premultiplied")
        glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    else
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glViewport(0, 0, sprite_scene::kWidth, sprite_scene::kHeight);
    if (g_options.scissor) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, sprite_scene::kWidth, sprite_scene::kHeight);
    }

    GLuint vertexArray = 0;
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    const std::vector<sprite_scene::Place> places = sprite_scene::Places(count);
    GlbaseUpload upload(places.size() * 4 * static_cast<size_t>(g_options.vertex));
    GlbaseVertexLayout();

    // 16-bit indices cover 16,384 quads; longer draws go in several from a base vertex.
    const uint32_t indexQuads = g_options.index16 ? 16384 : static_cast<uint32_t>(places.size());
    std::vector<uint32_t> indices;
    const uint32_t k012132[6] = {0, 1, 2, 1, 3, 2}, k012230[6] = {0, 1, 2, 2, 3, 0};
    for (uint32_t q = 0; q < indexQuads; ++q)
        for (uint32_t k : g_options.corners012230 ? k012230 : k012132) indices.push_back(4 * q + k);
    std::vector<uint16_t> shortIndices(indices.begin(), indices.end());
    GLuint indexBuffer = 0;
    glGenBuffers(1, &indexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    if (g_options.index16)
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(shortIndices.size() * 2), shortIndices.data(),
                     GL_STATIC_DRAW);
    else
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 4), indices.data(),
                     GL_STATIC_DRAW);
    uint32_t partQuads = g_options.parts != 0 ? g_options.parts : static_cast<uint32_t>(places.size());
    if (partQuads > indexQuads) partQuads = indexQuads;
    double start = 0.0, threadStart = 0.0, processStart = 0.0;
    for (int32_t frame = 0; frame < sprite_scene::kWarmUpFrames + sprite_scene::kFrames; ++frame) {
        if (frame == sprite_scene::kWarmUpFrames) {
            start = sprite_scene::Seconds();
            threadStart = sprite_scene::CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
            processStart = sprite_scene::CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        }
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
        }
        const GLint first = upload.Write(places, frame);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        for (uint32_t done = 0; done < places.size(); done += partQuads) {
            const uint32_t quads = std::min(partQuads, static_cast<uint32_t>(places.size()) - done);
            const auto elements = static_cast<GLsizei>(quads * 6);
            if (g_options.index16)
                glDrawElementsBaseVertex(GL_TRIANGLES, elements, GL_UNSIGNED_SHORT, nullptr,
                                         first + static_cast<GLint>(done * 4));
            else
                glDrawElementsBaseVertex(GL_TRIANGLES, elements, GL_UNSIGNED_INT,
                                         reinterpret_cast<void*>(static_cast<size_t>(done) * 24), first);
            if (g_options.flush) glFlush();
        }
        upload.Drawn();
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
    std::string cpu;
    if (g_options.cpu) {
        const double perFrame = 1000.0 / sprite_scene::kFrames;
        char text[96];
        std::snprintf(text, sizeof(text), " main_ms=%.2f all_ms=%.2f",
                      (sprite_scene::CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - threadStart) * perFrame,
                      (sprite_scene::CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - processStart) * perFrame);
        cpu = text;
    }
    std::printf("%s N=%d size=%d fps=%.1f%s%s\n", throughTexture ? "glbase_texture" : "glbase", count,
                sprite_scene::g_size, sprite_scene::kFrames / seconds, g_options.names.c_str(), cpu.c_str());
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (!GlbaseParseOptions(&argc, argv)) return 2;
    const bool window =
        g_options.way == 2 || sprite_scene::RunEachCount(argc, argv, [](int32_t n) { return GlbaseRun(n, false); });
    const bool texture =
        g_options.way == 1 || sprite_scene::RunEachCount(argc, argv, [](int32_t n) { return GlbaseRun(n, true); });
    return window && texture ? 0 : 1;
}
