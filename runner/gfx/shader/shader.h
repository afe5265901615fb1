// Game shaders: the shader table read from the game data's shader chunk, the
// programs made from its GLSL texts, uniform writes, and the pending and
// current shader that drawing uses.
//
// On this target the first source-text pair of a shader entry holds GLSL
// (vertex, pixel) and the attribute list names the vertex program's inputs:
// attribute i is input location i, and its semantic comes from its name (a
// leading "in_" dropped, trailing digits the semantic index: "in_TexCoord1" is
// texture coordinates 1). When only one text of the pair is present it is the
// build-time compiler message. The other fields are kept and not used.
#pragma once

#include <cstdint>
#include <vector>

struct ChunkView;

// The built-in uniforms a shader may declare, and which of them it has.
enum ShaderBuiltinUniform : int32_t {
    SHADER_UNIFORM_MATRICES,
    SHADER_UNIFORM_LIGHTS_DIRECTION,
    SHADER_UNIFORM_LIGHTS_POS_RANGE,
    SHADER_UNIFORM_LIGHTS_COLOUR,
    SHADER_UNIFORM_AMBIENT_COLOUR,
    SHADER_UNIFORM_LIGHTING_ENABLED,
    SHADER_BUILTIN_UNIFORM_COUNT
};

struct ShaderRecord {
    int32_t index = 0;
    const char* name = "";
    int32_t type = 0;
    // The entry's texts and programs for the targets (byte offsets 8 to 36),
    // then the extension's programs with their sizes; null where absent.
    const char* texts[8] = {};
    const uint8_t* extension[4] = {};
    uint32_t extensionSizes[4] = {};
    // Null while the shader is usable.
    const char* errorText = nullptr;
    bool errorOwned = false;
    int32_t errorStage = 0;  // 0 vertex, 1 pixel
    int32_t attributeCount = 0;
    const char** attributes = nullptr;
    int32_t program = -1;
    int32_t baseTextureSlot = -1;
    int32_t builtinUniforms[SHADER_BUILTIN_UNIFORM_COUNT] = {-1, -1, -1, -1, -1, -1};
};

// Where the first source-text pair sits among the texts.
constexpr int32_t SHADER_TEXT_VERTEX = 0;
constexpr int32_t SHADER_TEXT_PIXEL = 1;

// The table. Reading a chunk replaces it; every offset and count in the chunk
// is checked against the file, and a chunk that does not fit fails the load.
bool Shader_Load(const ChunkView& chunk);
void Shader_FreeAll();
int32_t Shader_Count();
ShaderRecord* Shader_Get(int32_t index);
bool Shader_Exists(int32_t index);
int32_t Shader_Find(const char* name);
const char* Shader_GetName(int32_t index);
void Shader_ListIndices(std::vector<int32_t>* out);

// Builds the record's program (the table's device objects are made again by
// Shader_CreateAllDeviceObjects when a device arrives) and its built-in slots.
bool Shader_CreateDeviceObjects(ShaderRecord* record);
// Every shader's program made again on a new device, and let go with it.
void Shader_CreateAllDeviceObjects();
void Shader_ReleaseAllDeviceObjects();
int32_t Shader_GetUniform(const ShaderRecord* record, const char* name);
int32_t Shader_GetSamplerIndex(const ShaderRecord* record, const char* name);

// Selection. Null means the batcher's built-in programs.
extern ShaderRecord* g_PendingShader;
extern ShaderRecord* g_CurrentShader;
extern bool g_ShaderChanged;
void Shader_SetPending(ShaderRecord* record);
void Shader_Apply();
// The device sets it to 0 when it first exists.
void Shader_SetBaseTextureStage(int32_t stage);

// Uniform writers on the current shader; false for a uniform that does not
// exist and without a current shader with a program.
bool Shader_SetUniformFloatValues(int32_t uniform, int32_t count, float a, float b, float c, float d);
bool Shader_SetUniformIntValues(int32_t uniform, int32_t count, float a, float b, float c, float d);
bool Shader_SetUniformF(int32_t uniform, int32_t count, const float* values);
bool Shader_SetUniformI(int32_t uniform, int32_t count, const int32_t* values);
bool Shader_SetUniformMatrix(int32_t uniform, int32_t count, const float* values);

// The current user shader, when there is one, gets the five current
// matrices (view, projection, world, world-view, world-view-projection).
void Shader_UploadMatrices(const float matrices[5][16]);

// What the batcher asks of shaders.
// The current user shader, if any: it brings its own program and input layout.
bool BatcherShader_UserCurrent();
bool BatcherShader_BindUser(int32_t format, uint32_t stride);
// Clears draw with the built-in programs: the user shader is set aside and put back.
void BatcherShader_Suspend();
void BatcherShader_Resume();
// The stage a batch's texture is bound to.
int32_t BatcherShader_BaseStage();
