// Programs: GLSL text compiled and linked, the device's conventions wrapped
// round every vertex program, and the built-in programs.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/graphics/gl_device.h"

namespace {

// Holds the text that CreateProgram's errorText points into. The next failure overwrites it, so a
// caller that wants to keep a message must copy it first.
std::string s_error;

// Every vertex program's main runs first; then its clip position is turned
// into GL's: y negated when drawing into a texture (see gl_device.h) and
// depth 0..1 remapped where the driver cannot take it as it is.
constexpr const char* kVertexPrologue =
    "uniform vec4 rd_ClipAdjust;\n"
    "#define main rd_program_main\n";
// The #undef has to come before this main, or the macro would rename it as well. The newline in
// front ends a last source line that has none. Depth becomes z * y + w * z of the uniform, so
// after the divide by w a scale of 2 and a bias of -1 take depth 0..1 to -1..1: 0.5 lands on 0.
constexpr const char* kVertexEpilogue =
    "\n#undef main\n"
    "void main()\n"
    "{\n"
    "    rd_program_main();\n"
    "    gl_Position.y *= rd_ClipAdjust.x;\n"
    "    gl_Position.z = gl_Position.z * rd_ClipAdjust.y + gl_Position.w * rd_ClipAdjust.z;\n"
    "}\n";

// The block's name puts it in vertex constant slot 0, by way of SlotOf. Under std140 each mat4
// takes 64 bytes, so the matrices lie at 0, 64 and 128 and the buffer needs 192 bytes in this
// order. With row_major the memory holds row after row, which suits the vector standing left of
// the matrix in the programs below.
constexpr const char* kMatrices =
    "layout(std140, row_major) uniform vs_cb0 {\n"
    "    mat4 rd_World;\n"
    "    mat4 rd_WorldView;\n"
    "    mat4 rd_WorldViewProjection;\n"
    "};\n";

const std::string kColourVertex = std::string("#version 330 core\n") + kMatrices +
                                  "in vec3 in_Position;\n"
                                  "in vec4 in_Colour;\n"
                                  "out vec4 v_Colour;\n"
                                  "void main()\n"
                                  "{\n"
                                  "    gl_Position = vec4(in_Position, 1.0) * rd_WorldViewProjection;\n"
                                  "    v_Colour = in_Colour;\n"
                                  "}\n";
constexpr const char* kColourPixel =
    "#version 330 core\n"
    "in vec4 v_Colour;\n"
    "out vec4 out_Colour;\n"
    "void main() { out_Colour = v_Colour; }\n";
const std::string kTexturedVertex = std::string("#version 330 core\n") + kMatrices +
                                    "in vec3 in_Position;\n"
                                    "in vec4 in_Colour;\n"
                                    "in vec2 in_TexCoord;\n"
                                    "out vec4 v_Colour;\n"
                                    "out vec2 v_TexCoord;\n"
                                    "void main()\n"
                                    "{\n"
                                    "    gl_Position = vec4(in_Position, 1.0) * rd_WorldViewProjection;\n"
                                    "    v_Colour = in_Colour;\n"
                                    "    v_TexCoord = in_TexCoord;\n"
                                    "}\n";
constexpr const char* kTexturedPixel =
    "#version 330 core\n"
    "uniform sampler2D ps_texture0;\n"
    "in vec4 v_Colour;\n"
    "in vec2 v_TexCoord;\n"
    "out vec4 out_Colour;\n"
    "void main() { out_Colour = texture(ps_texture0, v_TexCoord) * v_Colour; }\n";
// The place in this list is the attribute's location: position 0, colour 1, texture coordinate 2.
// Vertex layouts for the built-in programs have to use the same numbers.
const char* const kBuiltinAttributes[] = {"in_Position", "in_Colour", "in_TexCoord"};

// The wrapped text goes after the #version line, which must stay first.
std::string WrapVertexSource(const char* source)
{
    std::string text(source);
    size_t insertAt = 0;
    const size_t version = text.find("#version");
    if (version != std::string::npos) {
        const size_t end = text.find('\n', version);
        insertAt = end == std::string::npos ? text.size() : end + 1;
    } else {
        text.insert(0, "#version 330 core\n");
        insertAt = std::strlen("#version 330 core\n");
    }
    // A source that ends with its #version line has no newline there, and the prologue would
    // otherwise run on as part of the directive.
    if (insertAt == text.size() && text.back() != '\n') {
        text += '\n';
        insertAt = text.size();
    }
    // Compiler messages keep the caller's line numbers.
    const long nextLine = 1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(insertAt), '\n');
    text.insert(insertAt, std::string(kVertexPrologue) + "#line " + std::to_string(nextLine) + "\n");
    text += kVertexEpilogue;
    return text;
}

// The slot number after a name's prefix, or -1.
int32_t SlotOf(const char* name, const char* prefix)
{
    const size_t length = std::strlen(prefix);
    if (std::strncmp(name, prefix, length) != 0) return -1;
    char* end = nullptr;
    const long slot = std::strtol(name + length, &end, 10);
    // At least one digit must follow the prefix, and then the name's end or an array index:
    // "vs_cb3" gives 3, "vs_cb2[0]" gives 2, while "vs_cb" and "vs_cb1x" give -1.
    if (end == name + length || (*end != '\0' && *end != '[')) return -1;
    return slot >= 0 && slot < 64 ? static_cast<int32_t>(slot) : -1;
}

// Whether a program's text names what differs between the back buffer and
// a texture: the pixel position (its y counts from the window's bottom row),
// its derivatives, the point coordinate and the facing. A name found inside
// a comment only costs the program the back buffer's standing in.
bool ReadsPosition(const char* text)
{
    if (text == nullptr) return false;
    // This is a plain substring search, so longer names such as dFdxFine are found too.
    for (const char* name : {"gl_FragCoord", "gl_PointCoord", "gl_FrontFacing", "dFdx", "dFdy", "fwidth"})
        if (std::strstr(text, name) != nullptr) return true;
    return false;
}

}  // namespace

// Both source texts and error must be non-null. On failure *out is left untouched and *error says
// which step failed; on success *out is replaced whole, with nothing pending. GL's current program
// changes on the way and is put back at the end.
bool GLRenderDevice::CompileProgram(const ProgramSource& source, GLProgram* out, std::string* error)
{
    const std::string vertexText = WrapVertexSource(source.vertex);
    const char* texts[2] = {vertexText.c_str(), source.pixel};
    const GLenum kinds[2] = {GL_VERTEX_SHADER, GL_FRAGMENT_SHADER};
    GLuint shaders[2] = {};
    for (int i = 0; i < 2; ++i) {
        shaders[i] = m_gl.glCreateShader(kinds[i]);
        m_gl.glShaderSource(shaders[i], 1, &texts[i], nullptr);
        m_gl.glCompileShader(shaders[i]);
        GLint compiled = GL_FALSE;
        m_gl.glGetShaderiv(shaders[i], GL_COMPILE_STATUS, &compiled);
        if (compiled != GL_TRUE) {
            char log[2048] = {};
            m_gl.glGetShaderInfoLog(shaders[i], sizeof log, nullptr, log);
            // Shaders up to and including the failed one exist by now; the later entry is still 0.
            for (int j = 0; j <= i; ++j) m_gl.glDeleteShader(shaders[j]);
            *error = std::string(i == 0 ? "vertex program: " : "pixel program: ") + log;
            return false;
        }
    }
    const GLuint name = m_gl.glCreateProgram();
    m_gl.glAttachShader(name, shaders[0]);
    m_gl.glAttachShader(name, shaders[1]);
    // Locations given here take effect only at the next link, so this must come before
    // glLinkProgram. Name i gets location i, the number a VertexElement then uses.
    for (int32_t i = 0; i < source.attributeCount; ++i)
        m_gl.glBindAttribLocation(name, static_cast<GLuint>(i), source.attributes[i]);
    m_gl.glLinkProgram(name);
    // GL only marks an attached shader for deletion, so these live on until the program itself is
    // deleted.
    m_gl.glDeleteShader(shaders[0]);
    m_gl.glDeleteShader(shaders[1]);
    GLint linked = GL_FALSE;
    m_gl.glGetProgramiv(name, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        char log[2048] = {};
        m_gl.glGetProgramInfoLog(name, sizeof log, nullptr, log);
        m_gl.glDeleteProgram(name);
        *error = std::string("link: ") + log;
        return false;
    }

    // Blocks are tied to binding points by name, with the numbering SetConstantBuffer uses: vertex
    // slots first, pixel slots RENDER_MAX_CONSTANT_SLOTS higher. So vs_cb1 goes to binding 1 and
    // ps_cb1 to RENDER_MAX_CONSTANT_SLOTS + 1. A block with another name keeps GL's default
    // binding, 0.
    GLint blocks = 0;
    m_gl.glGetProgramiv(name, GL_ACTIVE_UNIFORM_BLOCKS, &blocks);
    for (GLint i = 0; i < blocks; ++i) {
        char blockName[64] = {};
        m_gl.glGetActiveUniformBlockName(name, static_cast<GLuint>(i), sizeof blockName, nullptr, blockName);
        int32_t slot = SlotOf(blockName, "vs_cb");
        if (slot >= 0 && slot < RENDER_MAX_CONSTANT_SLOTS) {
            m_gl.glUniformBlockBinding(name, static_cast<GLuint>(i), static_cast<GLuint>(slot));
            continue;
        }
        slot = SlotOf(blockName, "ps_cb");
        if (slot >= 0 && slot < RENDER_MAX_CONSTANT_SLOTS)
            m_gl.glUniformBlockBinding(name, static_cast<GLuint>(i),
                                       static_cast<GLuint>(slot + RENDER_MAX_CONSTANT_SLOTS));
    }
    // glUniform1i writes to the program in use, so the new one must be current while its samplers
    // get their texture units.
    m_gl.glUseProgram(name);
    // The first call, without an array, only counts; the second fills an array of that size.
    const int32_t uniformCount = ReflectUniforms(name, nullptr, 0);
    if (uniformCount > 0) {
        std::vector<UniformInfo> uniforms(static_cast<size_t>(uniformCount));
        ReflectUniforms(name, uniforms.data(), uniformCount);
        for (const UniformInfo& uniform : uniforms)
            if (uniform.kind == UniformKind::Sampler && uniform.stage >= 0)
                m_gl.glUniform1i(uniform.location, uniform.stage);
    }
    *out = GLProgram{name,
                     m_gl.glGetUniformLocation(name, "rd_ClipAdjust"),
                     {0.0f, 0.0f, 0.0f, 0.0f},
                     nullptr,
                     ReadsPosition(source.vertex) || ReadsPosition(source.pixel)};
    // SetProgram skips a program whose id equals m_program, so GL must be left with the program
    // that m_program names, or later draws would run with the wrong one.
    const GLProgram* current = m_programs.Get(m_program);
    m_gl.glUseProgram(current != nullptr ? current->name : 0);
    return true;
}

// With onFirstUse set nothing is compiled here: RENDER_OK then means only that the text was
// stored, and a compile error shows up later, in ProgramFor's log.
ProgramHandle GLRenderDevice::CreateProgram(const ProgramSource& source, const char** errorText, RenderResult* result)
{
    if (errorText != nullptr) *errorText = nullptr;
    auto fail = [&](const std::string& message) {
        s_error = message;
        if (errorText != nullptr) *errorText = s_error.c_str();
        if (result != nullptr) *result = RENDER_ERROR_FAIL;
        return ProgramHandle{};
    };
    if (source.vertex == nullptr || source.pixel == nullptr) return fail("a program needs both stages");
    // A clipAdjust of -1 makes PrepareDraw skip the uniform. The zeros in clipAdjustSet never
    // equal a wanted set, whose first value is 1 or -1, so a freshly linked program gets its
    // values at its first draw.
    GLProgram program{0, -1, {0.0f, 0.0f, 0.0f, 0.0f}, nullptr};
    if (source.onFirstUse) {
        // The strings are copied because the caller's pointers need not outlast this call.
        auto text = std::make_shared<GLProgramText>();
        text->vertex = source.vertex;
        text->pixel = source.pixel;
        for (int32_t i = 0; i < source.attributeCount; ++i) text->attributes.emplace_back(source.attributes[i]);
        program.pending = std::move(text);
    } else {
        std::string error;
        if (!CompileProgram(source, &program, &error)) return fail(error);
    }
    const uint32_t id = m_programs.Add(program);
    if (id == 0) {
        if (program.name != 0) m_gl.glDeleteProgram(program.name);
        return fail("the device holds as many programs as it can");
    }
    if (result != nullptr) *result = RENDER_OK;
    return ProgramHandle{id};
}

// Compiles a waiting program the first time it is asked for. SetProgram comes through here, which
// is why PrepareDraw can look the program up directly.
GLProgram* GLRenderDevice::ProgramFor(uint32_t id)
{
    GLProgram* program = m_programs.Get(id);
    if (program == nullptr || program->pending == nullptr) return program;
    // Taking the text out before compiling means a failed compile is not tried again at each use.
    // The local pointer also keeps alive the strings that source and attributes point into.
    const std::shared_ptr<const GLProgramText> text = std::move(program->pending);
    program->pending = nullptr;
    std::vector<const char*> attributes;
    for (const std::string& attribute : text->attributes) attributes.push_back(attribute.c_str());
    const ProgramSource source{text->vertex.c_str(), text->pixel.c_str(), attributes.data(),
                               static_cast<int32_t>(attributes.size())};
    GLProgram compiled{};
    std::string error;
    // Only text known to compile waits, so a failure here is the driver's:
    // the program stays empty and draws nothing.
    if (!CompileProgram(source, &compiled, &error)) {
        SDL_Log("OpenGL: a built-in program failed to compile: %s", error.c_str());
        return program;
    }
    *program = compiled;
    return program;
}

void GLRenderDevice::CreateBuiltinPrograms()
{
    // The colour program takes only the first two attribute names, as it has no texture
    // coordinate. Both wait for their first use, so creating them compiles nothing.
    const ProgramSource colour{kColourVertex.c_str(), kColourPixel, kBuiltinAttributes, 2, true};
    const ProgramSource textured{kTexturedVertex.c_str(), kTexturedPixel, kBuiltinAttributes, 3, true};
    m_builtins[0] = CreateProgram(colour, nullptr, nullptr).id;
    m_builtins[1] = CreateProgram(textured, nullptr, nullptr).id;
}

ProgramHandle GLRenderDevice::GetBuiltinProgram(BuiltinProgram which)
{
    return ProgramHandle{m_builtins[which == BuiltinProgram::Colour ? 0 : 1]};
}

void GLRenderDevice::DestroyProgram(ProgramHandle handle)
{
    // GetBuiltinProgram gives every caller the same two handles, so one caller must not destroy
    // them for the others.
    if (handle.id == m_builtins[0] || handle.id == m_builtins[1]) return;
    GLProgram* program = m_programs.Get(handle.id);
    if (program == nullptr) return;
    // GL puts off deleting a program that is in use, so it is released first. Clearing m_program
    // also keeps SetProgram from taking a later program with the same id for one already set.
    if (m_program == handle.id) {
        m_gl.glUseProgram(0);
        m_program = 0;
    }
    if (program->name != 0) m_gl.glDeleteProgram(program->name);
    m_programs.Remove(handle.id);
}

void GLRenderDevice::SetProgram(ProgramHandle handle)
{
    if (handle.id == m_program) return;
    // This may compile, and CompileProgram restores the program m_program names, so glUseProgram
    // and the new m_program must come after it. An unknown handle sets both to 0, and draws are
    // then skipped by PrepareDraw.
    const GLProgram* program = ProgramFor(handle.id);
    m_gl.glUseProgram(program != nullptr ? program->name : 0);
    m_program = program != nullptr ? handle.id : 0;
}
