// The shader built-ins: choosing a shader, its uniforms and samplers, and
// the texture stages and texel sizes of texture pages.
#include "runner/gfx/shader/shader_builtins.h"

#include <cstddef>
#include <cstring>
#include <vector>

#include "runner/buffers/buffer_table.h"
#include "runner/core/error/error.h"
#include "runner/core/routines.h"
#include "runner/core/value/value.h"
#include "runner/gfx/batcher/batcher.h"
#include "runner/gfx/gfx_builtins_internal.h"
#include "runner/gfx/matrices.h"
#include "runner/gfx/shader/shader.h"
#include "runner/gfx/shader/shader_texture_args.h"
#include "runner/gfx/texture/texture.h"
#include "runner/gfx/texture/texture_pages.h"
#include "runner/script/argument_getters.h"
#include "runner/script/builtin_table.h"

namespace {

// Scratch for array arguments: it grows to the largest array seen and is
// reused, so setting uniforms every frame allocates nothing.
std::vector<float> s_shaderFloatArgs;
// Kept apart from the float scratch because Shader_SetUniformI takes int32_t values, so nothing
// has to be converted a second time.
std::vector<int32_t> s_shaderIntArgs;

// The vector only grows: after a 64-item array a request for 4 leaves its size at 64, and the
// items past the fourth still hold old values. Callers must therefore pass their own count on to
// the writer. The pointer holds until a later request grows the same vector.
template <typename T>
T* ShaderBuiltin_Scratch(std::vector<T>& scratch, int32_t count)
{
    if (scratch.size() < static_cast<size_t>(count)) scratch.resize(static_cast<size_t>(count));
    return scratch.data();
}

// The shader a handle argument names; null after reporting a bad handle.
ShaderRecord* ShaderBuiltin_Handle(const RValue* args, int32_t index)
{
    const auto handle = static_cast<int32_t>(Arg_GetRef(args, index, REFTYPE_SHADER));
    ShaderRecord* record = Shader_Get(handle);
    if (record == nullptr) Error_ShowText("Illegal shader handle");
    return record;
}

// Values reach the shader a script has just chosen, after what was drawn before.
void ShaderBuiltin_PrepareWrite()
{
    Graphics::Flush();
    // The writers change the program of g_CurrentShader, not of the pending one, so without this
    // step the value would land in the previous shader's shadow.
    if (g_ShaderChanged) Shader_Apply();
}

}  // namespace

void F_ShaderSet(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    const auto handle = static_cast<int32_t>(Arg_GetRef(args, 0, REFTYPE_SHADER));
    // -1 chooses no shader; it is also what F_ShaderCurrent answers when none is pending.
    if (handle == -1) {
        Shader_SetPending(nullptr);
    } else {
        ShaderRecord* record = Shader_Get(handle);
        if (record == nullptr) {
            Error_ShowText("Illegal shader handle");
            // Returning before Shader_SetPending keeps the earlier choice of shader in force.
            return;
        }
        Shader_SetPending(record);
    }
    // Shader_SetPending compares the new record with the current one, so choosing the shader
    // already in use skips the flush and the refill of its built-in uniforms.
    if (g_ShaderChanged) Shader_Apply();
}

void F_ShaderGetName(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const auto handle = static_cast<int32_t>(Arg_GetRef(args, 0, REFTYPE_SHADER));
    // A bad index returns before result is assigned, so the caller's initial value stands.
    if (!Shader_Exists(handle)) {
        Error_Show("Illegal shader index %d", handle);
        return;
    }
    RValue_SetString(&result, Shader_GetName(handle));
}

void F_ShaderReset(RValue&, CInstance*, CInstance*, int32_t, RValue*)
{
    // F_ShaderSet flushes only through Shader_Apply; here the batch is flushed even when no shader
    // was chosen and Shader_Apply is not reached.
    Graphics::Flush();
    Shader_SetPending(nullptr);
    if (g_ShaderChanged) Shader_Apply();
}

void F_ShaderCurrent(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    // Reads the pending record rather than g_CurrentShader, so the answer is the latest choice
    // even if it has not been applied yet.
    RValue_AssignReal(&result, g_PendingShader != nullptr ? g_PendingShader->index : -1);
}

void F_ShaderGetUniform(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    // Assigned first, so a bad handle yields -1. The setters accept that number and write nothing,
    // since ShaderSelect_Target finds no program for a negative uniform.
    RValue_AssignReal(&result, -1.0);
    const ShaderRecord* record = ShaderBuiltin_Handle(args, 0);
    if (record != nullptr) RValue_AssignReal(&result, Shader_GetUniform(record, Arg_GetString(args, 1)));
}

void F_ShaderGetSamplerIndex(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    // The same default as for uniforms: -1 stands when the handle is bad.
    RValue_AssignReal(&result, -1.0);
    const ShaderRecord* record = ShaderBuiltin_Handle(args, 0);
    if (record != nullptr) RValue_AssignReal(&result, Shader_GetSamplerIndex(record, Arg_GetString(args, 1)));
}

void F_ShaderIsCompiled(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_AssignReal(&result, 0.0);
    const ShaderRecord* record = ShaderBuiltin_Handle(args, 0);
    // The test is the errorText that Shader_Apply would raise as an error, so a script can ask
    // here before choosing the shader. A bad handle keeps the 0 set above.
    if (record != nullptr) RValue_AssignReal(&result, record->errorText == nullptr ? 1.0 : 0.0);
}

void F_ShadersAreSupported(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue_AssignReal(&result, 1.0);
}

namespace {

// Up to four values after the uniform.
template <bool Integers>
void F_ShaderSetUniformValues(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // Without a first argument there is no uniform to name, so nothing is flushed or written.
    if (argc < 1) return;
    const int32_t uniform = Arg_GetInt32(args, 0);
    float values[4] = {};
    // argc counts the uniform too: argc 3 gives count 2, and argc 7 is cut to 4. Unfilled entries
    // stay 0 but are not written, because the writers send only count * 4 bytes.
    const int32_t count = argc - 1 < 4 ? argc - 1 : 4;
    // Integers also travel as float here and become int32_t in Shader_SetUniformIntValues, so
    // whole numbers above 16777216 may lose their lowest digits.
    for (int32_t i = 0; i < count; ++i) values[i] = Arg_GetFloat(args, i + 1);
    ShaderBuiltin_PrepareWrite();
    if (Integers)
        Shader_SetUniformIntValues(uniform, count, values[0], values[1], values[2], values[3]);
    else
        Shader_SetUniformFloatValues(uniform, count, values[0], values[1], values[2], values[3]);
}

// The array argument's items; null after reporting a non-array or an empty one.
const RValue* ShaderBuiltin_ArrayArgument(const RValue* args, int32_t* length)
{
    // Argument 0 is the uniform in both callers, so the array is taken from argument 1.
    const RValue* items = GfxBuiltin_ArrayItems(&args[1], length);
    if (items == nullptr) {
        Error_ShowText("Illegal argument type");
        return nullptr;
    }
    if (*length <= 0) {
        Error_ShowText("Illegal array count");
        return nullptr;
    }
    return items;
}

}  // namespace

void F_ShaderSetUniformFArray(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int32_t uniform = Arg_GetInt32(args, 0);
    int32_t length = 0;
    const RValue* items = ShaderBuiltin_ArrayArgument(args, &length);
    if (items == nullptr) return;
    float* values = ShaderBuiltin_Scratch(s_shaderFloatArgs, length);
    // The items are indexed like an argument list, so array items get the same conversion as
    // values passed directly.
    for (int32_t i = 0; i < length; ++i) values[i] = Arg_GetFloat(items, i);
    ShaderBuiltin_PrepareWrite();
    // The length counts components, not vectors. An array of three vec4 takes up to 12; with 13
    // the writer reports an error and leaves the uniform as it was.
    Shader_SetUniformF(uniform, length, values);
}

void F_ShaderSetUniformIArray(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int32_t uniform = Arg_GetInt32(args, 0);
    int32_t length = 0;
    const RValue* items = ShaderBuiltin_ArrayArgument(args, &length);
    if (items == nullptr) return;
    int32_t* values = ShaderBuiltin_Scratch(s_shaderIntArgs, length);
    // Items are read straight as int32_t, without the detour through float that
    // F_ShaderSetUniformValues takes.
    for (int32_t i = 0; i < length; ++i) values[i] = Arg_GetInt32(items, i);
    ShaderBuiltin_PrepareWrite();
    Shader_SetUniformI(uniform, length, values);
}

void F_ShaderSetUniformFBuffer(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int32_t uniform = Arg_GetInt32(args, 0);
    const auto buffer = static_cast<int32_t>(Arg_GetRef(args, 1, REFTYPE_BUFFER));
    const int32_t offset = Arg_GetInt32(args, 2);
    const int32_t count = Arg_GetInt32(args, 3);
    const uint8_t* bytes = nullptr;
    int32_t size = 0;
    if (!Buffer_GetBytes(buffer, &bytes, &size)) {
        Error_Show("Illegal Buffer Index %d", buffer);
        return;
    }
    if (offset < 0) {
        Error_Show("Illegal Buffer Offset %d", offset);
        return;
    }
    // The offset is in bytes but the count is in floats: offset 8 with count 4 needs a buffer of
    // at least 24 bytes. The sum is made in 64 bits because 4 * count leaves the int32_t range for
    // large counts, and an overflowed sum could pass the test.
    if (count <= 0 || static_cast<int64_t>(offset) + 4 * static_cast<int64_t>(count) > size) {
        Error_Show("Illegal Buffer Count %d. Trying to read outside of the buffer.", count);
        return;
    }
    // The buffer's bytes need not be aligned for floats.
    float* values = ShaderBuiltin_Scratch(s_shaderFloatArgs, count);
    // The bytes are taken as float bit patterns, with no conversion of numbers.
    std::memcpy(values, bytes + offset, 4 * static_cast<size_t>(count));
    ShaderBuiltin_PrepareWrite();
    Shader_SetUniformF(uniform, count, values);
}

void F_ShaderSetUniformMatrix(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int32_t uniform = Arg_GetInt32(args, 0);
    ShaderBuiltin_PrepareWrite();
    float world[16];
    // This copies the world matrix as it is now; changing the matrix later does not by itself
    // alter the uniform.
    Graphics::GetMatrix(MATRIX_WORLD, world);
    Shader_SetUniformMatrix(uniform, 1, world);
}

void F_ShaderSetUniformMatrixArray(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int32_t uniform = Arg_GetInt32(args, 0);
    int32_t length = 0;
    const RValue* items = GfxBuiltin_ArrayItems(&args[1], &length);
    if (items == nullptr) {
        Error_ShowText("Illegal argument type");
        return;
    }
    // The minimum is one whole matrix rather than one item, which is why
    // ShaderBuiltin_ArrayArgument is not used.
    if (length < 16) {
        Error_ShowText("Illegal array count");
        return;
    }
    // The division drops an incomplete last matrix: 40 items give 2 matrices, and the final 8
    // items are ignored.
    const int32_t matrices = length / 16;
    float* values = ShaderBuiltin_Scratch(s_shaderFloatArgs, matrices * 16);
    for (int32_t i = 0; i < matrices * 16; ++i) values[i] = Arg_GetFloat(items, i);
    ShaderBuiltin_PrepareWrite();
    // The count passed here is in matrices of 64 bytes, whereas Shader_SetUniformF counts
    // components.
    Shader_SetUniformMatrix(uniform, matrices, values);
}

namespace {

// How a texture argument resolves: to a resident page, to nothing (-1, or a
// page index that is not resident), or to neither (a page-entry's page not
// yet resident, or a value that names no page), which changes nothing.
enum class ShaderTextureArg { Page, Nothing, Neither };

// The order of the tests matters: a page is first made resident if possible, so an index that is
// in range further down is one for which that failed. Callers may use *page only when the result
// is Page.
ShaderTextureArg ShaderBuiltin_Texture(const RValue* value, int32_t* page)
{
    if (TextureArg_MakeResident(value, page)) return ShaderTextureArg::Page;
    int32_t entryPage = -1;
    // Page entries leave here, before the value could be tried as a plain page index.
    if (TextureArg_PageOfEntry(value, &entryPage)) return ShaderTextureArg::Neither;
    int64_t number = 0;
    // -2 stands for a value that is no number; it fails both tests below and ends as Neither. With
    // 10 pages, -1 and a non-resident 7 give Nothing, while 10 and -3 give Neither.
    const double index = RValue_Kind(value) == VALUE_REAL      ? value->real
                         : TextureArg_Number(value, &number) ? static_cast<double>(number)
                                                               : -2.0;
    return index == -1.0 || (index >= 0.0 && index < TexturePages_Count()) ? ShaderTextureArg::Nothing
                                                                           : ShaderTextureArg::Neither;
}

}  // namespace

void F_TextureSetStage(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int32_t stage = Arg_GetInt32(args, 0);
    // What is batched so far must be drawn with the texture the stage holds now, so the flush
    // precedes the change.
    Graphics::Flush();
    int32_t page = -1;
    switch (ShaderBuiltin_Texture(&args[1], &page)) {
    case ShaderTextureArg::Page: Graphics::SetTexture(stage, GR_Texture_GetDeviceTexture(page)); break;
    case ShaderTextureArg::Nothing: Graphics::SetTexture(stage, nullptr); break;
    case ShaderTextureArg::Neither: break;
    }
}

namespace {

template <bool Height>
void F_TextureGetTexelSize(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    // 1 remains the answer when the argument is no resident page or the page's texel size cannot
    // be had. Asking for the size may itself make the page resident.
    RValue_AssignReal(&result, 1.0);
    int32_t page = -1;
    float width = 1.0f;
    float height = 1.0f;
    if (ShaderBuiltin_Texture(&args[0], &page) == ShaderTextureArg::Page &&
        TexturePage_GetTexelSize(page, &width, &height))
        RValue_AssignReal(&result, Height ? height : width);
}

}  // namespace

// The templates are local to this file, so these plain functions give the registry names it can
// link to.
void F_ShaderSetUniformI(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    F_ShaderSetUniformValues<true>(result, self, other, argc, args);
}

void F_ShaderSetUniformF(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    F_ShaderSetUniformValues<false>(result, self, other, argc, args);
}

void F_TextureGetTexelWidth(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    F_TextureGetTexelSize<false>(result, self, other, argc, args);
}

void F_TextureGetTexelHeight(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    F_TextureGetTexelSize<true>(result, self, other, argc, args);
}
