// Programs of the game shaders: the GLSL texts kept for device rebuilds, the
// uniforms, samplers and inputs the device reflected, the CPU copy of every
// uniform's value, and the input layouts made per vertex format.
//
// A program's uniform values live in one shadow. A uniform's place there is
// laid out the way the writers expect: an array of vectors narrower than
// four components gives each element a 16-byte register; everything else is
// packed as the device takes it. Writes touch only the shadow and a dirty
// flag; ShaderProgram_BindConstantBuffers sends the dirty uniforms.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics/render_device.h"

// Type codes of the uniform table: the writers give meaning only to
// SHADER_TYPE_FLOAT_MATRIX on a 4 x 4 uniform.
constexpr int32_t SHADER_TYPE_BOOL = 1;
constexpr int32_t SHADER_TYPE_INT = 2;
constexpr int32_t SHADER_TYPE_FLOAT = 3;
constexpr int32_t SHADER_TYPE_FLOAT_MATRIX = 5;

struct ShaderUniform {
    UniformInfo device;
    uint32_t offset = 0;  // in the shadow
    uint32_t size = 0;
    int32_t type = SHADER_TYPE_FLOAT;
    int32_t columns = 1;
    int32_t rows = 1;
    int32_t elements = 0;    // 0: not an array
    bool registers = false;  // one 16-byte register per element
    bool dirty = true;
};

struct ShaderSampler {
    char name[RENDER_UNIFORM_NAME_SIZE];
    int32_t slot = -1;
};

// Semantic usage codes of vertex inputs.
enum ShaderUsage : int32_t {
    SHADER_USAGE_POSITION = 1,
    SHADER_USAGE_COLOR = 2,
    SHADER_USAGE_NORMAL = 3,
    SHADER_USAGE_TEXCOORD = 4,
    SHADER_USAGE_FOG = 12,
};
struct ShaderInput {
    int32_t usage = SHADER_USAGE_TEXCOORD;
    int32_t semanticIndex = 0;
};

struct ShaderLayoutEntry {
    int32_t format = 0;
    bool made = false;  // false: the format cannot feed this program, and is not tried again
    VertexLayout layout;
};

struct ShaderProgram {
    std::string vertexText;
    std::string pixelText;
    std::vector<std::string> attributes;
    ProgramHandle handle;
    std::vector<uint8_t> shadow;
    std::vector<uint8_t> scratch;  // a register array packed for the device
    bool dirty = false;
    std::vector<ShaderUniform> uniforms;
    std::vector<ShaderSampler> samplers;
    std::vector<ShaderInput> inputs;
    std::vector<ShaderLayoutEntry> layouts;
    int32_t lastLayout = -1;
};

// Keeps the texts and, with a device, compiles them: the program's index, or
// -1 (the vertex text was refused) or -2 (the pixel text or the link). The
// device's compiler message, when there is one, goes to *log.
int32_t ShaderProgram_Create(const char* vertex, const char* pixel, const char* const* attributes,
                             int32_t attributeCount, std::string* log);
ShaderProgram* ShaderProgram_Get(int32_t index);
void ShaderProgram_FreeAll();
// Compiles a kept program again on the current device; the same results as
// ShaderProgram_Create. Its uniform and sampler tables come out the same.
int32_t ShaderProgram_Recreate(int32_t index, std::string* log);
void ShaderProgram_ReleaseAll();

// Usage code and semantic index from an attribute's name.
ShaderInput ShaderInput_FromName(const char* name);

// The writers' common path: `byteCount` bytes of data into the uniform's
// place in the shadow. `transposeMatrices`: whole 4 x 4 float matrices are
// written transposed.
void ShaderProgram_WriteUniform(ShaderProgram* program, int32_t uniform, const void* data, uint32_t byteCount,
                                bool transposeMatrices);
// Sends the dirty uniforms; the program must be the device's current one.
void ShaderProgram_BindConstantBuffers(ShaderProgram* program);
// The layout of a vertex format for the program's inputs; null when none fits.
const VertexLayout* ShaderProgram_GetInputLayout(ShaderProgram* program, int32_t format);
