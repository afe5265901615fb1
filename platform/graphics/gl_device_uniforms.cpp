// Plain uniforms of a program: what the driver reports of them, the texture
// stages their samplers read, and setting their values.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/graphics/gl_device.h"

namespace {

// The slot number after a name's prefix, or -1.
int32_t UniformReflect_SlotAfter(const char* name, const char* prefix)
{
    // The prefix must match and the rest must be one whole decimal number: "ps_texture7" after
    // "ps_texture" gives 7, while "ps_texture" alone and "ps_texture7b" both give -1.
    const size_t length = std::strlen(prefix);
    if (std::strncmp(name, prefix, length) != 0) return -1;
    char* end = nullptr;
    const long slot = std::strtol(name + length, &end, 10);
    // strtol returns 0 when it reads no digits, so only the end pointer tells a missing number
    // from a real slot 0. A non-zero character at the end means the name merely begins like a slot
    // name.
    if (end == name + length || *end != '\0') return -1;
    // Checked while still a long, so a huge number, which strtol clamps to LONG_MAX, is turned
    // down before the cast can narrow it. The bound of 64 is looser than the device's own, so
    // ReflectUniforms still compares the result with RENDER_MAX_STAGES.
    return slot >= 0 && slot < 64 ? static_cast<int32_t>(slot) : -1;
}

// Kind, columns and rows of a GL type; false for types no uniform writer
// feeds (doubles, unsigned vectors, images).
bool UniformReflect_Shape(GLenum type, UniformInfo* info)
{
    struct Shape {
        GLenum type;
        UniformKind kind;
        uint8_t columns;
        uint8_t rows;
    };
    // GL names a matrix columns first, so GL_FLOAT_MAT2x3 is 2 columns of 3 rows. Vectors are held
    // as columns with a single row: a vec3 is 3, 1. SetProgramUniform picks its GL call from these
    // numbers, so a float shape added here also needs a case in its switch.
    static constexpr Shape kShapes[] = {
        {GL_FLOAT, UniformKind::Float, 1, 1},
        {GL_FLOAT_VEC2, UniformKind::Float, 2, 1},
        {GL_FLOAT_VEC3, UniformKind::Float, 3, 1},
        {GL_FLOAT_VEC4, UniformKind::Float, 4, 1},
        {GL_INT, UniformKind::Int, 1, 1},
        {GL_INT_VEC2, UniformKind::Int, 2, 1},
        {GL_INT_VEC3, UniformKind::Int, 3, 1},
        {GL_INT_VEC4, UniformKind::Int, 4, 1},
        {GL_UNSIGNED_INT, UniformKind::Int, 1, 1},
        {GL_BOOL, UniformKind::Bool, 1, 1},
        {GL_BOOL_VEC2, UniformKind::Bool, 2, 1},
        {GL_BOOL_VEC3, UniformKind::Bool, 3, 1},
        {GL_BOOL_VEC4, UniformKind::Bool, 4, 1},
        {GL_FLOAT_MAT2, UniformKind::Float, 2, 2},
        {GL_FLOAT_MAT3, UniformKind::Float, 3, 3},
        {GL_FLOAT_MAT4, UniformKind::Float, 4, 4},
        {GL_FLOAT_MAT2x3, UniformKind::Float, 2, 3},
        {GL_FLOAT_MAT2x4, UniformKind::Float, 2, 4},
        {GL_FLOAT_MAT3x2, UniformKind::Float, 3, 2},
        {GL_FLOAT_MAT3x4, UniformKind::Float, 3, 4},
        {GL_FLOAT_MAT4x2, UniformKind::Float, 4, 2},
        {GL_FLOAT_MAT4x3, UniformKind::Float, 4, 3},
        {GL_SAMPLER_2D, UniformKind::Sampler, 1, 1},
        {GL_SAMPLER_CUBE, UniformKind::Sampler, 1, 1},
        {GL_SAMPLER_3D, UniformKind::Sampler, 1, 1},
        {GL_SAMPLER_2D_SHADOW, UniformKind::Sampler, 1, 1},
    };
    // The info is written only on a match; on false the caller's copy is as it was.
    for (const Shape& shape : kShapes) {
        if (shape.type != type) continue;
        info->kind = shape.kind;
        info->columns = shape.columns;
        info->rows = shape.rows;
        return true;
    }
    return false;
}

}  // namespace

// Returns how many uniforms were found, not how many were written, so a caller can pass capacity 0
// to learn the size, in which case out is never touched, and then call again with room for all.
// Nothing is cached: each call asks the driver afresh.
int32_t GLRenderDevice::ReflectUniforms(GLuint program, UniformInfo* out, int32_t capacity)
{
    GLint active = 0;
    // This count also covers uniforms that live in uniform blocks, which the loop has to sort out.
    m_gl.glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &active);
    std::vector<UniformInfo> found;
    for (GLint i = 0; i < active; ++i) {
        const auto index = static_cast<GLuint>(i);
        GLint block = -1;
        m_gl.glGetActiveUniformsiv(program, 1, &index, GL_UNIFORM_BLOCK_INDEX, &block);
        // -1 means the default block. Members of a named block have no location and take their
        // values from a buffer, so glUniform calls cannot set them.
        if (block != -1) continue;
        UniformInfo info;
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        m_gl.glGetActiveUniform(program, index, sizeof info.name, &length, &size, &type, info.name);
        // A length of 0 means the driver gave no name. The "gl_" prefix is reserved for GLSL
        // built-ins, and names with "rd_" are kept out of the report, so callers never see either.
        if (length <= 0 || std::strncmp(info.name, "rd_", 3) == 0 || std::strncmp(info.name, "gl_", 3) == 0) continue;
        if (!UniformReflect_Shape(type, &info)) continue;
        // GL reports an array once, under its first element: "weights[0]" of size 4 has length 10,
        // is cut at index 7 to "weights" and gets 4 elements. The length test keeps the
        // subtraction from reaching before the start of the name.
        if (length > 3 && std::strcmp(info.name + length - 3, "[0]") == 0) {
            info.name[length - 3] = '\0';
            info.elements = size;
        } else if (std::strchr(info.name, '[') != nullptr) {
            continue;  // a member of an array of structs: reached through its own name only
        }
        // The location is asked for by name because it need not equal the active index. For an
        // array the bare name gives the location of element 0, where a write of several elements
        // starts.
        info.location = m_gl.glGetUniformLocation(program, info.name);
        if (info.location < 0) continue;
        found.push_back(info);
    }
    // Samplers named for a stage keep it; the others share out what is left.
    bool taken[RENDER_MAX_STAGES] = {};
    // This pass must finish before the next one starts. With "shadow" listed ahead of
    // "ps_texture0", a single pass would give stage 0 to "shadow"; with two, "ps_texture0" gets 0
    // and "shadow" gets 1.
    for (UniformInfo& info : found) {
        if (info.kind != UniformKind::Sampler) continue;
        const int32_t stage = UniformReflect_SlotAfter(info.name, "ps_texture");
        // A sampler whose number is too high, or whose stage is already held, is not dropped: it
        // stays without a stage here and is treated as an unnamed one below. "ps_texture1" and
        // "ps_texture01" both parse to 1, and the first one found wins.
        if (stage >= 0 && stage < RENDER_MAX_STAGES && !taken[stage]) {
            info.stage = stage;
            taken[stage] = true;
        }
    }
    for (UniformInfo& info : found) {
        if (info.kind != UniformKind::Sampler || info.stage >= 0) continue;
        // The lowest free stage is taken, in the order the driver listed the uniforms. Once every
        // stage is held the loop ends without a choice and info.stage keeps its negative value, so
        // a reader must check for that.
        for (int32_t stage = 0; stage < RENDER_MAX_STAGES; ++stage) {
            if (taken[stage]) continue;
            info.stage = stage;
            taken[stage] = true;
            break;
        }
    }
    const auto count = static_cast<int32_t>(found.size());
    // Stops at the smaller of the two counts; entries of out past that are left alone.
    for (int32_t i = 0; i < count && i < capacity; ++i) out[i] = found[static_cast<size_t>(i)];
    return count;
}

// A handle that ProgramFor finds no program for gives 0, the same answer as a program with no
// uniforms to report.
int32_t GLRenderDevice::GetProgramUniforms(ProgramHandle handle, UniformInfo* out, int32_t capacity)
{
    const GLProgram* program = ProgramFor(handle.id);
    return program != nullptr ? ReflectUniforms(program->name, out, capacity) : 0;
}

// The count is in array elements, not in numbers: 2 elements of a vec3 read 6 floats. So values
// must hold count * columns * rows numbers of 4 bytes, floats for the Float kind and ints for the
// others.
void GLRenderDevice::SetProgramUniform(ProgramHandle handle, const UniformInfo& uniform, int32_t count,
                                       const void* values)
{
    if (count <= 0 || uniform.location < 0) return;
    // glUniform calls write to the program in use and take no program argument, so the switch has
    // to come first. The program is still the current one when this returns.
    SetProgram(handle);
    // Confirms that the switch took effect; otherwise the values would land in whatever program is
    // current. The test for 0 catches an empty handle, whose id would equal an m_program of 0.
    if (m_program != handle.id || m_program == 0) return;
    const GLint at = uniform.location;
    // Two views of the same memory; uniform.kind decides which one is read.
    const auto* f = static_cast<const GLfloat*>(values);
    const auto* n = static_cast<const GLint*>(values);
    if (uniform.kind == UniformKind::Sampler) return;  // their stages are fixed at link time
    // Bools go the same way as ints, as GL lets the integer calls set them and takes any non-zero
    // value as true.
    if (uniform.kind != UniformKind::Float) {
        switch (uniform.columns) {
        case 1: m_gl.glUniform1iv(at, count, n); break;
        case 2: m_gl.glUniform2iv(at, count, n); break;
        case 3: m_gl.glUniform3iv(at, count, n); break;
        default: m_gl.glUniform4iv(at, count, n); break;
        }
        return;
    }
    // Packs the shape into one decimal key: a vec3 is 31 and a 4 by 3 matrix is 43. Both numbers
    // stay below 10 in the shape table, so no two shapes share a key.
    switch (uniform.columns * 10 + uniform.rows) {
    case 11: m_gl.glUniform1fv(at, count, f); break;
    case 21: m_gl.glUniform2fv(at, count, f); break;
    case 31: m_gl.glUniform3fv(at, count, f); break;
    case 41: m_gl.glUniform4fv(at, count, f); break;
    // GL_FALSE means no transpose, so every matrix is read column by column: a 2x3 takes 3 floats
    // for its first column, then 3 for its second.
    case 22: m_gl.glUniformMatrix2fv(at, count, GL_FALSE, f); break;
    case 33: m_gl.glUniformMatrix3fv(at, count, GL_FALSE, f); break;
    case 44: m_gl.glUniformMatrix4fv(at, count, GL_FALSE, f); break;
    case 23: m_gl.glUniformMatrix2x3fv(at, count, GL_FALSE, f); break;
    case 24: m_gl.glUniformMatrix2x4fv(at, count, GL_FALSE, f); break;
    case 32: m_gl.glUniformMatrix3x2fv(at, count, GL_FALSE, f); break;
    case 34: m_gl.glUniformMatrix3x4fv(at, count, GL_FALSE, f); break;
    case 42: m_gl.glUniformMatrix4x2fv(at, count, GL_FALSE, f); break;
    case 43: m_gl.glUniformMatrix4x3fv(at, count, GL_FALSE, f); break;
    // A shape without a case sets nothing, though the program has been switched by then.
    default: break;
    }
}
