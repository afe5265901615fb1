// Shaders made by the game-data writer and read by the shader chunk reader,
// on the OpenGL device with a frame open, and the shader built-ins called as
// game code calls them (errors thrown).
#pragma once

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "runner/bindings/builtin_registry.h"
#include "runner/core/array/array_thing.h"
#include "runner/core/error/error.h"
#include "runner/core/error/error_exception.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/value/value.h"
#include "runner/gamedata/chunk_view.h"
#include "runner/gfx/shader/shader.h"
#include "runner/gfx/shader/shader_program.h"
#include "runner/script/builtin_table.h"
#include "tests/gfx/batcher/batcher_test_support.h"
#include "tools/gamedata/chunk_builder.h"
#include "tools/gamedata/game_description.h"
#include "tools/gamedata/shaders_writer.h"

// Vertex and pixel texts drawing format-24 quads with the base texture.
constexpr const char* kShaderTexturedVertex =
    "#version 330 core\n"
    "uniform mat4 qw_Matrices[5];\n"
    "in vec3 in_Position;\n"
    "in vec4 in_Color;\n"
    "in vec2 in_TexCoord;\n"
    "out vec4 v_Colour;\n"
    "out vec2 v_TexCoord;\n"
    "void main()\n"
    "{\n"
    "    gl_Position = qw_Matrices[4] * vec4(in_Position, 1.0);\n"
    "    v_Colour = in_Color;\n"
    "    v_TexCoord = in_TexCoord;\n"
    "}\n";
// These are the names of the vertex text's three inputs, in the order it declares them. Renaming
// an input there means renaming it here too.
const std::vector<std::string> kShaderAttributes = {"in_Position", "in_Color", "in_TexCoord"};

// The file a chunk's bytes sit in, kept while the records point into it.
struct ShaderChunkFile {
    std::vector<uint8_t> bytes;
    // The view borrows a pointer into `bytes`, so growing, replacing or destroying the vector
    // leaves it dangling. When no chunk carries the tag, only the file pointer and size are filled
    // in.
    ChunkView View() const
    {
        ChunkView view;
        view.file = bytes.data();
        view.fileSize = static_cast<uint32_t>(bytes.size());
        // The walk starts after the 8-byte outer header. Each chunk is a 4-byte tag, a 4-byte
        // length and the body, so a chunk at 8 with length 20 has its body at 16 and the next
        // header at 36. The loop condition keeps both header fields inside the buffer.
        for (uint32_t at = 8; at + 8 <= bytes.size();) {
            uint32_t length = 0;
            std::memcpy(&length, &bytes[at + 4], 4);
            if (std::memcmp(&bytes[at], "SHDR", 4) == 0) {
                view.start = at + 8;
                view.length = length;
                view.tag = ChunkTag("SHDR");
                break;
            }
            at += 8 + length;
        }
        return view;
    }
};

inline ShaderChunkFile ShaderChunk_Write(const std::vector<std::optional<gamedata::ShaderDescription>>& shaders)
{
    gamedata::GameDataWriter writer;
    gamedata::WriteShaders(writer, shaders);
    writer.AddStringChunk();
    return ShaderChunkFile{writer.Finish()};
}

// The vertex text and attributes are fixed, so tests vary only the name, the pixel text and the
// type.
inline gamedata::ShaderDescription ShaderWith(const char* name, const std::string& pixel, uint32_t type = 2)
{
    gamedata::ShaderDescription shader;
    shader.name = name;
    shader.type = type;
    shader.vertex = kShaderTexturedVertex;
    shader.pixel = pixel;
    shader.attributes = kShaderAttributes;
    return shader;
}

// A field whose kind did not come back keeps its default, so a `number` of 0.0 can mean a real
// zero or a result of another kind.
struct ShaderOutcome {
    double number = 0.0;
    std::string text;
    std::string error;  // the message of a thrown report, else empty
    RValue reference{};  // a reference result as it came (references hold no count)
    RValue integer{};    // an integer or pointer result as it came
};

class ShaderTest : public BatcherTest {
protected:
    void SetUp() override
    {
        BatcherTest::SetUp();
        Builtin_FreeTable();
        BuiltinRegistry_RegisterGroups();
        // Errors have to arrive as exceptions, because `Call` reads the message from what it
        // catches.
        g_ErrorsThrow = true;
    }
    // Undoes `SetUp` from the inside out: shaders are freed before the base class tears down what
    // it set up beneath them.
    void TearDown() override
    {
        for (RValue& value : m_values) RValue_Release(&value);
        Builtin_FreeTable();
        Shader_FreeAll();
        BatcherTest::TearDown();
    }

    bool Load(const std::vector<std::optional<gamedata::ShaderDescription>>& shaders)
    {
        // The bytes go into the member before the view is taken, so the loaded records point at
        // storage that outlives this call. Another `Load` in the same test replaces those bytes.
        m_file = ShaderChunk_Write(shaders);
        return Shader_Load(m_file.View());
    }

    RValue R(double real)
    {
        RValue value;
        RValue_InitReal(&value, real);
        return value;
    }
    // The returned value and the copy in `m_values` share one string reference, which `TearDown`
    // releases. A test that released it as well would drop it twice.
    RValue S(const char* text)
    {
        RValue value;
        RValue_InitUndefined(&value);
        RValue_SetString(&value, text);
        m_values.push_back(value);
        return value;
    }
    RValue Array(const std::vector<double>& reals)
    {
        RValue value;
        value.arr = Array_Create();
        value.flags = 0;
        value.kind = VALUE_ARRAY;
        // One slot more than needed is allocated, so an empty list still asks for a nonzero size.
        // Three reals give four slots and a length of 3.
        value.arr->m_pItems = static_cast<RValue*>(MM_AllocClear(sizeof(RValue) * (reals.size() + 1)));
        value.arr->m_length = static_cast<int32_t>(reals.size());
        for (size_t i = 0; i < reals.size(); ++i) RValue_InitReal(&value.arr->m_pItems[i], reals[i]);
        m_values.push_back(value);
        return value;
    }

    ShaderOutcome Call(const char* name, std::vector<RValue> args = {})
    {
        int32_t id = -1;
        EXPECT_TRUE(Builtin_Find(name, &id)) << name;
        ShaderOutcome outcome;
        // `EXPECT_TRUE` records a failure but carries on, so this return keeps an unknown name
        // from indexing the table with -1.
        if (id < 0) return outcome;
        RValue result;
        // A routine that throws or writes nothing leaves this undefined value, which matches none
        // of the kinds tested below.
        RValue_InitUndefined(&result);
        CurrentBuiltinScope running(Builtin_Row(id));
        try {
            Builtin_Row(id)->routine(result, nullptr, nullptr, static_cast<int32_t>(args.size()), args.data());
        } catch (OVQWLException& exception) {
            outcome.error = OVQWLException_GetMessage(exception);
            RValue_Release(&exception.value);
        }
        if (RValue_Kind(&result) == VALUE_REAL) outcome.number = result.real;
        // The text is copied into the outcome here because the release below may free the string
        // it comes from.
        if (RValue_Kind(&result) == VALUE_STRING) outcome.text = result.str->Text();
        if (RValue_Kind(&result) == VALUE_REF) outcome.reference = result;
        const int32_t kind = RValue_Kind(&result);
        if (kind == VALUE_INT32 || kind == VALUE_INT64 || kind == VALUE_PTR) outcome.integer = result;
        RValue_Release(&result);
        return outcome;
    }

    // The current shader's program, for looking into its uniform copy.
    static ShaderProgram* CurrentProgram()
    {
        return g_CurrentShader != nullptr ? ShaderProgram_Get(g_CurrentShader->program) : nullptr;
    }
    static std::vector<float> Shadow(int32_t uniform, int32_t floats)
    {
        const ShaderProgram* program = CurrentProgram();
        // The -99 filler makes a missing program show up as a mismatch instead of passing for
        // zeroed uniforms.
        std::vector<float> out(static_cast<size_t>(floats), -99.0f);
        if (program == nullptr) return out;
        // Neither the index nor the length is checked: `uniform` must be a valid position in the
        // program's list, and `floats` must not run past the copy's end. A mat4 takes 16.
        const ShaderUniform& u = program->uniforms[static_cast<size_t>(uniform)];
        std::memcpy(out.data(), program->shadow.data() + u.offset, 4 * static_cast<size_t>(floats));
        return out;
    }

private:
    ShaderChunkFile m_file;
    std::vector<RValue> m_values;
};
