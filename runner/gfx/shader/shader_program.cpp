// The program table: compiling the kept texts, the uniform, sampler and input
// tables built from what the device reflects, and rebuilding them.
#include "runner/gfx/shader/shader_program.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "runner/gfx/gr_device.h"

namespace {

// Owns the programs. A program's number is its position here and shader records keep that number,
// so programs are only appended, and removed all together; erasing one would renumber those after
// it.
std::vector<ShaderProgram*> s_shaderPrograms;

// Semantic names by usage code; codes 1 to 12 are the ones an input can have.
constexpr const char* kShaderSemanticNames[] = {"INVALID",     "POSITION",     "COLOR", "NORMAL",  "TEXCOORD",
                                                "BLENDWEIGHT", "BLENDINDICES", "PSIZE", "TANGENT", "BINORMAL",
                                                "TESSFACTOR",  "POSITIONT",    "FOG",   "DEPTH",   "SAMPLE"};

// Only a is upper-cased, so b must be in capitals already. The text in a need not end at length,
// which lets ShaderInput_FromName pass a name with its digits still attached.
bool ShaderProgram_SameText(const char* a, const char* b, size_t length)
{
    if (std::strlen(b) != length) return false;
    for (size_t i = 0; i < length; ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != b[i]) return false;
    return true;
}

// The uniform and sampler tables from the device's reflection; the shadow is
// laid out afresh, zero-filled, and every uniform is marked for sending.
void ShaderProgram_BuildTables(ShaderProgram* program)
{
    program->uniforms.clear();
    program->samplers.clear();
    program->layouts.clear();
    program->lastLayout = -1;
    RenderDevice* device = GR_D3D_Device;
    // The call with a null array asks for the count alone; the next one fills the list. A count of
    // 0 leaves both tables empty.
    const int32_t count = device != nullptr ? device->GetProgramUniforms(program->handle, nullptr, 0) : 0;
    std::vector<UniformInfo> reflected(static_cast<size_t>(count));
    if (count > 0) device->GetProgramUniforms(program->handle, reflected.data(), count);
    uint32_t offset = 0;
    uint32_t widestTight = 0;
    for (const UniformInfo& info : reflected) {
        // Samplers take no shadow space and no uniform number: a sampler followed by a float makes
        // that float uniform 0.
        if (info.kind == UniformKind::Sampler) {
            ShaderSampler sampler;
            std::memcpy(sampler.name, info.name, sizeof sampler.name);
            sampler.slot = info.stage;
            program->samplers.push_back(sampler);
            continue;
        }
        ShaderUniform uniform;
        uniform.device = info;
        uniform.columns = info.columns;
        uniform.rows = info.rows;
        uniform.elements = info.elements;
        uniform.type = info.kind == UniformKind::Bool  ? SHADER_TYPE_BOOL
                       : info.kind == UniformKind::Int ? SHADER_TYPE_INT
                       : info.rows > 1                 ? SHADER_TYPE_FLOAT_MATRIX
                                                       : SHADER_TYPE_FLOAT;
        const uint32_t elementBytes = static_cast<uint32_t>(info.columns) * info.rows * 4;
        const uint32_t elements = static_cast<uint32_t>(std::max(info.elements, 1));
        uniform.registers = info.elements > 0 && info.columns != 4 && info.rows == 1;
        // The last register is not padded: three vec3 take 2 * 16 + 12 = 44 bytes, and three vec4,
        // being packed, take 48.
        uniform.size = uniform.registers ? (elements - 1) * 16 + elementBytes : elements * elementBytes;
        uniform.offset = offset;
        // Rounds up to a multiple of 16, so 44 bytes advance the offset by 48 and each uniform
        // starts on a 16-byte boundary.
        offset += (uniform.size + 15) & ~15u;
        // The size without register padding, 36 bytes for three vec3. The scratch is made for the
        // widest uniform, so any one of them fits when packed.
        widestTight = std::max(widestTight, elements * elementBytes);
        program->uniforms.push_back(uniform);
    }
    program->shadow.assign(offset, 0);
    program->scratch.assign(widestTight, 0);
    program->dirty = !program->uniforms.empty();
}

// A result of 0 can also mean that compiling was put off for want of a device; program->handle
// tells the two apart.
int32_t ShaderProgram_Compile(ShaderProgram* program, std::string* log)
{
    RenderDevice* device = GR_D3D_Device;
    if (device == nullptr) return 0;  // compiled when a device is made
    std::vector<const char*> names;
    for (const std::string& attribute : program->attributes) names.push_back(attribute.c_str());
    ProgramSource source;
    source.vertex = program->vertexText.c_str();
    source.pixel = program->pixelText.c_str();
    // The source only borrows these pointers, so names and program->attributes must stay unchanged
    // until CreateProgram returns.
    source.attributes = names.data();
    source.attributeCount = static_cast<int32_t>(names.size());
    const char* errorText = nullptr;
    RenderResult result = RENDER_OK;
    program->handle = device->CreateProgram(source, &errorText, &result);
    if (!program->handle) {
        if (log != nullptr && errorText != nullptr) *log = errorText;
        // The prefix of the device's message, 16 characters long, marks a vertex failure. Any
        // other message, or none, counts as -2.
        const bool vertex = errorText != nullptr && std::strncmp(errorText, "vertex program: ", 16) == 0;
        return vertex ? -1 : -2;
    }
    ShaderProgram_BuildTables(program);
    return 0;
}

}  // namespace

// "in_Color1" loses its prefix, then its digits give semantic index 1 and "Color" matches COLOR,
// usage 2. A name that matches nothing, such as "in_TextureCoord", keeps the default TEXCOORD.
ShaderInput ShaderInput_FromName(const char* name)
{
    if (std::strncmp(name, "in_", 3) == 0) name += 3;
    size_t length = std::strlen(name);
    size_t digits = length;
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(name[digits - 1])) != 0) --digits;
    ShaderInput input;
    if (digits < length) input.semanticIndex = std::atoi(name + digits);
    length = digits;
    for (int32_t usage = 1; usage <= SHADER_USAGE_FOG; ++usage)
        if (ShaderProgram_SameText(name, kShaderSemanticNames[usage], length)) input.usage = usage;
    return input;
}

int32_t ShaderProgram_Create(const char* vertex, const char* pixel, const char* const* attributes,
                             int32_t attributeCount, std::string* log)
{
    auto* program = new ShaderProgram();
    program->vertexText = vertex;
    program->pixelText = pixel;
    for (int32_t i = 0; i < attributeCount; ++i) {
        // A null name becomes an empty string instead of being skipped, so attributes and inputs
        // keep the same positions.
        program->attributes.emplace_back(attributes[i] != nullptr ? attributes[i] : "");
        program->inputs.push_back(ShaderInput_FromName(program->attributes.back().c_str()));
    }
    const int32_t result = ShaderProgram_Compile(program, log);
    // A refused program is deleted before it enters the table and so uses up no number.
    if (result < 0) {
        delete program;
        return result;
    }
    s_shaderPrograms.push_back(program);
    return static_cast<int32_t>(s_shaderPrograms.size()) - 1;
}

ShaderProgram* ShaderProgram_Get(int32_t index)
{
    // This also turns the negative results of ShaderProgram_Create into null.
    if (index < 0 || index >= static_cast<int32_t>(s_shaderPrograms.size())) return nullptr;
    return s_shaderPrograms[static_cast<size_t>(index)];
}

void ShaderProgram_FreeAll()
{
    // The device programs must go first, because their handles are lost with the structs.
    ShaderProgram_ReleaseAll();
    for (ShaderProgram* program : s_shaderPrograms) delete program;
    s_shaderPrograms.clear();
}

int32_t ShaderProgram_Recreate(int32_t index, std::string* log)
{
    ShaderProgram* program = ShaderProgram_Get(index);
    if (program == nullptr) return -2;
    // A program still on the device is left alone, uniform values included. If compiling fails,
    // the program stays in the table without a handle and can be tried again.
    if (program->handle) return 0;
    return ShaderProgram_Compile(program, log);
}

void ShaderProgram_ReleaseAll()
{
    for (ShaderProgram* program : s_shaderPrograms) {
        if (program->handle && GR_D3D_Device != nullptr) GR_D3D_Device->DestroyProgram(program->handle);
        // Cleared even without a device, so that ShaderProgram_Recreate will compile again. The
        // texts, attributes and inputs stay for that purpose.
        program->handle = ProgramHandle{};
        program->uniforms.clear();
        program->samplers.clear();
        program->layouts.clear();
        program->lastLayout = -1;
    }
}
