// The shader table: reading the shader chunk, the records' programs and
// built-in slots, lookups by index and name, and device rebuilds.
#include <cstring>
#include <string>

#include "runner/core/console.h"
#include "runner/gamedata/chunk_view.h"
#include "runner/gamedata/game_data.h"
#include "runner/gfx/shader/shader.h"
#include "runner/gfx/shader/shader_program.h"
#include "runner/lang/ref_validity_hooks.h"

namespace {

// Owns every record through raw pointers. A record's index is its position here: Shader_Load takes
// it from the size just before appending, and records are only removed all together by
// Shader_FreeAll.
std::vector<ShaderRecord*> s_shaderRecords;

// The fixed part of an entry: name offset (4), type word (4), eight program fields (32) and
// attribute count (4). The attribute name offsets follow directly, then the optional extension
// block.
constexpr uint32_t kShaderEntryBytes = 44;
// The top bit of the type word announces an extension block and is masked off before the type is
// stored, so 0x80000001 reads as type 1 with an extension.
constexpr uint32_t kShaderExtensionBit = 0x80000000u;

constexpr const char* kShaderBuiltinUniformNames[SHADER_BUILTIN_UNIFORM_COUNT] = {
    "qw_Matrices",      "qw_Lights_Direction", "qw_Lights_PosRange",
    "qw_Lights_Colour", "qw_AmbientColour",    "qw_LightingEnabled"};

// Replaces a record's error. With copy set the record owns a duplicate, otherwise the text must
// outlive the record, as a literal does. The old text is released first, so the new text must not
// point into it. Stage 0 is the vertex shader, 1 the pixel shader.
void ShaderTable_SetError(ShaderRecord* record, const char* text, bool copy, int32_t stage)
{
    if (record->errorOwned) delete[] record->errorText;
    if (copy) {
        const size_t length = std::strlen(text);
        auto* owned = new char[length + 1];
        std::memcpy(owned, text, length + 1);
        record->errorText = owned;
    } else {
        record->errorText = text;
    }
    record->errorOwned = copy;
    record->errorStage = stage;
}

// Frees only what the record allocated. The program texts and extension pointers lead into the
// chunk's file bytes, so those bytes must stay in memory as long as the record does.
void ShaderTable_FreeRecord(ShaderRecord* record)
{
    if (record->errorOwned) delete[] record->errorText;
    delete[] record->attributes;
    delete record;
}

// Caches where the built-ins sit in the record's program, with -1 for one it does not declare. The
// results belong to one build of the program, so this runs again after each create or recreate.
void ShaderTable_FindBuiltinSlots(ShaderRecord* record)
{
    record->baseTextureSlot = Shader_GetSamplerIndex(record, "qw_BaseTexture");
    for (int32_t i = 0; i < SHADER_BUILTIN_UNIFORM_COUNT; ++i)
        record->builtinUniforms[i] = Shader_GetUniform(record, kShaderBuiltinUniformNames[i]);
}

// A compile that failed: the stage's fixed text, and the compiler's own
// message on the console, where a developer can read why.
void ShaderTable_CompileFailed(ShaderRecord* record, int32_t result, const std::string& log)
{
    if (!log.empty()) g_OutputConsole->Output("Shader \"%s\" did not compile: %s\n", record->name, log.c_str());
    if (result == -1)
        ShaderTable_SetError(record, "Vertex shader not compatible with this device", false, 0);
    else
        ShaderTable_SetError(record, "Pixel shader not compatible with this device", false, 1);
}

// An offset inside the file, or 0; the fields for other targets may hold
// anything, so only their place is checked.
bool ShaderTable_OffsetInFile(const ChunkView& chunk, uint32_t offset)
{
    return offset == 0 || offset < chunk.fileSize;
}

// One entry into a new record; false (after the failure report) for an entry
// that does not fit the file.
bool ShaderTable_ReadEntry(const ChunkView& chunk, uint32_t at, ShaderRecord* record)
{
    // The first test keeps the unsigned subtraction from wrapping. In a 100-byte file an entry at
    // 60 leaves 40 bytes, less than 44, and is refused.
    if (at > chunk.fileSize || chunk.fileSize - at < kShaderEntryBytes) {
        GameData_Fail("Shader entry at offset %u runs past the end of the file", at);
        return false;
    }
    uint32_t word = 0;
    chunk.FileWord(at, &word);
    const char* name = chunk.Text(word);
    // Offset 0 is a legal missing name and becomes an empty string, so later comparisons and
    // messages have a string to work with. Only a non-zero offset that yields no text is an error.
    if (word != 0 && name == nullptr) {
        GameData_Fail("Shader entry at offset %u has a name outside the file", at);
        return false;
    }
    record->name = name != nullptr ? name : "";
    chunk.FileWord(at + 4, &word);
    const bool extension = (word & kShaderExtensionBit) != 0;
    record->type = static_cast<int32_t>(word & ~kShaderExtensionBit);
    for (uint32_t i = 0; i < 8; ++i) {
        chunk.FileWord(at + 8 + 4 * i, &word);
        // The GLSL pair is text; the rest is only carried.
        const bool text = i == SHADER_TEXT_VERTEX || i == SHADER_TEXT_PIXEL;
        if (text ? (word != 0 && chunk.Text(word) == nullptr) : !ShaderTable_OffsetInFile(chunk, word)) {
            GameData_Fail("Shader \"%s\" has a program field outside the file", record->name);
            return false;
        }
        record->texts[i] = word != 0 ? reinterpret_cast<const char*>(chunk.file + word) : nullptr;
    }
    uint32_t count = 0;
    chunk.FileWord(at + 40, &count);
    const uint32_t namesAt = at + kShaderEntryBytes;
    // Dividing the space left avoids an overflow that multiplying a huge count by 4 could cause.
    // With a 100-byte file and an entry at 40, the names start at 84 and at most 4 offsets fit.
    if (count > (chunk.fileSize - namesAt) / 4) {
        GameData_Fail("Shader \"%s\" has an attribute count (%u) that does not fit the file", record->name, count);
        return false;
    }
    record->attributeCount = static_cast<int32_t>(count);
    record->attributes = new const char*[count > 0 ? count : 1];
    for (uint32_t i = 0; i < count; ++i) {
        chunk.FileWord(namesAt + 4 * i, &word);
        record->attributes[i] = chunk.Text(word);
        if (record->attributes[i] == nullptr) {
            GameData_Fail("Shader \"%s\" has an attribute name outside the file", record->name);
            return false;
        }
    }
    if (!extension) return true;
    const uint32_t extensionAt = namesAt + 4 * count;
    uint32_t version = 0;
    // The version word is read first, so the subtraction runs only once that word is known to fit.
    // Version 1 and up needs 32 more bytes: four pairs of offset and size.
    if (!chunk.FileWord(extensionAt, &version) || (version >= 1 && (chunk.fileSize - extensionAt - 4) / 8 < 4)) {
        GameData_Fail("Shader \"%s\" has an extension block past the end of the file", record->name);
        return false;
    }
    if (version < 1) return true;
    for (uint32_t i = 0; i < 4; ++i) {
        uint32_t offset = 0;
        uint32_t size = 0;
        chunk.FileWord(extensionAt + 4 + 8 * i, &offset);
        chunk.FileWord(extensionAt + 8 + 8 * i, &size);
        // The size is compared with what remains after the offset, because offset + size could
        // wrap around in 32 bits.
        if (offset > chunk.fileSize || size > chunk.fileSize - offset) {
            GameData_Fail("Shader \"%s\" has an extension program outside the file", record->name);
            return false;
        }
        record->extension[i] = offset != 0 ? chunk.file + offset : nullptr;
        record->extensionSizes[i] = size;
    }
    return true;
}

}  // namespace

bool Shader_Load(const ChunkView& chunk)
{
    // The old table goes before anything is read, so a failed load does not bring it back.
    Shader_FreeAll();
    uint32_t count = 0;
    if (!chunk.Word(0, &count) || count > (chunk.length - 4) / 4) {
        GameData_Fail("The shader chunk's entry count does not fit the chunk");
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t at = 0;
        chunk.Word(4 + 4 * i, &at);
        // Empty slots are skipped and take no index. If the second of three slots is 0, the third
        // slot's shader gets index 1, not 2.
        if (at == 0) continue;
        auto* record = new ShaderRecord();
        if (!ShaderTable_ReadEntry(chunk, at, record)) {
            ShaderTable_FreeRecord(record);
            // Only the failing record is freed here. Those read before it stay in the table until
            // the next Shader_FreeAll.
            return false;
        }
        record->index = static_cast<int32_t>(s_shaderRecords.size());
        s_shaderRecords.push_back(record);
        // A shader that cannot be built does not fail the load; it keeps its index and carries an
        // error. The generic text is for a record with neither program text, the one failure for
        // which Shader_CreateDeviceObjects sets no error.
        if (!Shader_CreateDeviceObjects(record) && record->errorText == nullptr) {
            g_OutputConsole->Output("Invalid shader (is it marked as incompatible type for this target?) \"%s\":\n",
                                    record->name);
            ShaderTable_SetError(record, "Invalid shader", false, 0);
        }
    }
    return true;
}

void Shader_FreeAll()
{
    // Nothing may go on pointing at a freed record.
    g_PendingShader = nullptr;
    g_CurrentShader = nullptr;
    g_ShaderChanged = false;
    for (ShaderRecord* record : s_shaderRecords) ShaderTable_FreeRecord(record);
    s_shaderRecords.clear();
    ShaderProgram_FreeAll();
}

int32_t Shader_Count() { return static_cast<int32_t>(s_shaderRecords.size()); }

ShaderRecord* Shader_Get(int32_t index)
{
    if (index < 0 || index >= Shader_Count()) return nullptr;
    return s_shaderRecords[static_cast<size_t>(index)];
}

bool Shader_Exists(int32_t index) { return Shader_Get(index) != nullptr; }

// Compares case-sensitively in index order, so the first of several shaders with the same name
// wins.
int32_t Shader_Find(const char* name)
{
    if (name == nullptr) return -1;
    for (const ShaderRecord* record : s_shaderRecords)
        if (std::strcmp(record->name, name) == 0) return record->index;
    return -1;
}

const char* Shader_GetName(int32_t index)
{
    const ShaderRecord* record = Shader_Get(index);
    return record != nullptr ? record->name : "<undefined>";
}

// Appends to the list without clearing it, so what the caller already had stays in front.
void Shader_ListIndices(std::vector<int32_t>* out)
{
    for (const ShaderRecord* record : s_shaderRecords) out->push_back(record->index);
}

// Builds the program from the GLSL pair and needs both texts. It returns false with the record's
// program at -1 when either is missing or the build fails.
bool Shader_CreateDeviceObjects(ShaderRecord* record)
{
    const char* vertex = record->texts[SHADER_TEXT_VERTEX];
    const char* pixel = record->texts[SHADER_TEXT_PIXEL];
    record->program = -1;
    if (vertex != nullptr && pixel != nullptr) {
        std::string log;
        const int32_t result = ShaderProgram_Create(vertex, pixel, record->attributes, record->attributeCount, &log);
        if (result < 0) {
            ShaderTable_CompileFailed(record, result, log);
            return false;
        }
        record->program = result;
        ShaderTable_FindBuiltinSlots(record);
        return true;
    }
    // A lone text is not compiled but becomes the record's error message, copied, with the stage
    // it was found in.
    if (vertex != nullptr || pixel != nullptr)
        ShaderTable_SetError(record, vertex != nullptr ? vertex : pixel, true, vertex != nullptr ? 0 : 1);
    return false;
}

// Gives a position in the program's uniform list, or -1. A declared name with one leading
// underscore also answers to the name without it, so "_tint" is found as "tint".
int32_t Shader_GetUniform(const ShaderRecord* record, const char* name)
{
    const ShaderProgram* program = record != nullptr ? ShaderProgram_Get(record->program) : nullptr;
    if (program == nullptr || name == nullptr) return -1;
    for (size_t i = 0; i < program->uniforms.size(); ++i) {
        const char* declared = program->uniforms[i].device.name;
        if (std::strcmp(declared, name) == 0 || (declared[0] == '_' && std::strcmp(declared + 1, name) == 0))
            return static_cast<int32_t>(i);
    }
    return -1;
}

// Gives the sampler's slot, not its position in the list. A declared "sampler__mask" is also found
// as "mask".
int32_t Shader_GetSamplerIndex(const ShaderRecord* record, const char* name)
{
    const ShaderProgram* program = record != nullptr ? ShaderProgram_Get(record->program) : nullptr;
    if (program == nullptr || name == nullptr) return -1;
    constexpr size_t kPrefix = 9;  // "sampler__"
    for (const ShaderSampler& sampler : program->samplers) {
        if (std::strcmp(sampler.name, name) == 0 ||
            (std::strncmp(sampler.name, "sampler__", kPrefix) == 0 && std::strcmp(sampler.name + kPrefix, name) == 0))
            return sampler.slot;
    }
    return -1;
}

// Rebuilds under the same program numbers, so the records stay valid. Shaders that never got a
// program are skipped, and an error already recorded is kept over a new one. The slots are looked
// up again because a rebuild may place them differently.
void Shader_CreateAllDeviceObjects()
{
    for (ShaderRecord* record : s_shaderRecords) {
        if (record->program < 0) continue;
        std::string log;
        const int32_t result = ShaderProgram_Recreate(record->program, &log);
        if (result < 0 && record->errorText == nullptr) ShaderTable_CompileFailed(record, result, log);
        ShaderTable_FindBuiltinSlots(record);
    }
}

void Shader_ReleaseAllDeviceObjects() { ShaderProgram_ReleaseAll(); }

// Reference checks learn of shaders once the table is linked.
[[maybe_unused]] static const bool s_shaderRefsHooked = (g_RefValidityHooks.assetExists[10] = Shader_Exists, true);
