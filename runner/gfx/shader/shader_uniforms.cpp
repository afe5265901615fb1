// Uniform values through the CPU shadow, sending the dirty ones before a
// draw, and the input layouts of the vertex formats.
#include <cstring>

#include "runner/core/console.h"
#include "runner/gfx/batcher/batcher.h"
#include "runner/gfx/batcher/vertex_formats.h"
#include "runner/gfx/gr_device.h"
#include "runner/gfx/shader/shader_program.h"

// Stores values in the CPU shadow only; ShaderProgram_BindConstantBuffers sends them later. The
// uniform must be a valid position in the program's list, so a lookup's -1 has to be filtered out
// before the call.
void ShaderProgram_WriteUniform(ShaderProgram* program, int32_t uniform, const void* data, uint32_t byteCount,
                                bool transposeMatrices)
{
    ShaderUniform& u = program->uniforms[static_cast<size_t>(uniform)];
    uint8_t* target = program->shadow.data() + u.offset;
    const auto* source = static_cast<const uint8_t*>(data);
    if (u.registers) {
        // In this layout each element starts on a 16-byte boundary but carries only columns * 4
        // bytes, 12 for three columns, while the source is tightly packed.
        const uint32_t elementBytes = static_cast<uint32_t>(u.columns) * 4;
        const uint32_t n = byteCount / elementBytes;
        if (n < 1) {
            g_OutputConsole->Output("Trying to set too little data for shader uniform %s...\n", u.device.name);
            return;
        }
        // The last element needs only its own bytes, not a full register. Two elements of three
        // columns need 2 * 16 - 16 + 12 = 28 bytes.
        if (n * 16 - 16 + elementBytes > u.size) {
            g_OutputConsole->Output("Trying to set too much data for shader uniform %s...\n", u.device.name);
            return;
        }
        for (uint32_t i = 0; i < n; ++i) std::memcpy(target + i * 16, source + i * elementBytes, elementBytes);
        // A part element goes into the next register when that is the uniform's.
        const uint32_t rest = byteCount - n * elementBytes;
        // With three columns and 20 bytes given, one element is whole and 8 bytes remain. They go
        // to offset 16 if the uniform is at least 24 bytes long, and are otherwise dropped without
        // a message.
        if (rest > 0 && n * 16 + rest <= u.size) std::memcpy(target + n * 16, source + n * elementBytes, rest);
    } else if (transposeMatrices && u.columns == 4 && u.rows == 4 && u.type == SHADER_TYPE_FLOAT_MATRIX) {
        // Only complete matrices that fit are written: 100 bytes give one matrix, and the other 36
        // bytes are ignored.
        const uint32_t whole = std::min(byteCount, u.size) / 64;
        for (uint32_t m = 0; m < whole; ++m) {
            float matrix[16];
            std::memcpy(matrix, source + m * 64, 64);
            float transposed[16];
            // Swaps rows and columns, so the value at position 3 (row 0, column 3) lands at
            // position 12.
            for (int32_t row = 0; row < 4; ++row)
                for (int32_t column = 0; column < 4; ++column) transposed[column * 4 + row] = matrix[row * 4 + column];
            std::memcpy(target + m * 64, transposed, 64);
        }
    } else {
        // Data beyond the uniform's size is cut off silently here, whereas the register layout
        // refuses it with a message.
        std::memcpy(target, source, std::min(byteCount, u.size));
    }
    // The uniform's flag picks what to send, and the program's flag lets a draw with no changes
    // skip the whole scan. The refusals above return before this and leave both as they were.
    u.dirty = true;
    program->dirty = true;
}

void ShaderProgram_BindConstantBuffers(ShaderProgram* program)
{
    // Without a device the flags stay set, so the values wait in the shadow and go out on a later
    // call.
    if (!program->dirty || GR_D3D_Device == nullptr) return;
    for (ShaderUniform& u : program->uniforms) {
        if (!u.dirty) continue;
        u.dirty = false;
        // A uniform with an element count of 0 is still sent as one value.
        const int32_t count = u.elements > 0 ? u.elements : 1;
        const uint8_t* values = program->shadow.data() + u.offset;
        if (u.registers) {
            const uint32_t elementBytes = static_cast<uint32_t>(u.columns) * 4;
            // Undoes the 16-byte spacing for the device call: the second element of three columns
            // moves from bytes 16-27 to bytes 12-23. The scratch buffer must hold all elements
            // packed this way.
            for (int32_t i = 0; i < count; ++i)
                std::memcpy(program->scratch.data() + i * elementBytes, values + i * 16, elementBytes);
            values = program->scratch.data();
        }
        GR_D3D_Device->SetProgramUniform(program->handle, u.device, count, values);
    }
    program->dirty = false;
}

namespace {

// Where an input of the given usage sits in a built-in vertex format; false
// when the format does not carry it.
bool ShaderLayout_BuiltinElement(int32_t format, int32_t usage, VertexFormat* type, uint32_t* offset)
{
    struct Element {
        int32_t format;
        int32_t usage;
        VertexFormat type;
        uint32_t offset;
    };
    // The offsets follow from the field sizes. The textured format starts with 8 bytes of texture
    // coordinates and 4 of colour, putting the position at 12; the full one has its texture
    // coordinates at 12 + 12 + 4 = 28.
    static constexpr Element kElements[] = {
        {VERTEX_FORMAT_COLOUR, SHADER_USAGE_POSITION, VertexFormat::Float3, 0},
        {VERTEX_FORMAT_COLOUR, SHADER_USAGE_COLOR, VertexFormat::UByte4Norm, 12},
        {VERTEX_FORMAT_TEXTURED, SHADER_USAGE_POSITION, VertexFormat::Float3, 12},
        {VERTEX_FORMAT_TEXTURED, SHADER_USAGE_COLOR, VertexFormat::UByte4Norm, 8},
        {VERTEX_FORMAT_TEXTURED, SHADER_USAGE_TEXCOORD, VertexFormat::Float2, 0},
        {VERTEX_FORMAT_FULL, SHADER_USAGE_POSITION, VertexFormat::Float3, 0},
        {VERTEX_FORMAT_FULL, SHADER_USAGE_NORMAL, VertexFormat::Float3, 12},
        {VERTEX_FORMAT_FULL, SHADER_USAGE_COLOR, VertexFormat::UByte4Norm, 24},
        {VERTEX_FORMAT_FULL, SHADER_USAGE_TEXCOORD, VertexFormat::Float2, 28},
    };
    for (const Element& element : kElements) {
        if (element.format != format || element.usage != usage) continue;
        *type = element.type;
        *offset = element.offset;
        return true;
    }
    return false;
}

}  // namespace

// Finds or builds the layout that feeds this program from a vertex format, and returns null when
// none can be made. The result points into the program's own list, which may move when a later
// call adds a format.
const VertexLayout* ShaderProgram_GetInputLayout(ShaderProgram* program, int32_t format)
{
    auto& layouts = program->layouts;
    const int32_t last = program->lastLayout;
    // Consecutive draws with the same format end here, without a search.
    if (last >= 0 && layouts[static_cast<size_t>(last)].format == format) {
        const ShaderLayoutEntry& entry = layouts[static_cast<size_t>(last)];
        return entry.made ? &entry.layout : nullptr;
    }
    for (size_t i = 0; i < layouts.size(); ++i) {
        if (layouts[i].format != format) continue;
        program->lastLayout = static_cast<int32_t>(i);
        return layouts[i].made ? &layouts[i].layout : nullptr;
    }
    ShaderLayoutEntry entry;
    entry.format = format;
    const bool custom = (format & VERTEX_FORMAT_CUSTOM_BIT) != 0;
    int32_t fed = 0;
    for (size_t i = 0; i < program->inputs.size(); ++i) {
        const ShaderInput& input = program->inputs[i];
        VertexFormat type = VertexFormat::Float4;
        uint32_t offset = 0;
        // The built-in lookup ignores the semantic index, so two inputs of the same usage read the
        // same bytes. Custom formats are asked with it.
        const bool found = custom ? VertexFormats_FindElement(format, input.usage, input.semanticIndex, &type, &offset)
                                  : ShaderLayout_BuiltinElement(format, input.usage, &type, &offset);
        if (!found) continue;
        // The bound protects the fixed array, while the count runs on so that too many inputs can
        // be told apart from a full layout.
        if (fed < RENDER_MAX_VERTEX_ELEMENTS) entry.layout.elements[fed] = {static_cast<uint32_t>(i), type, offset};
        ++fed;
    }
    // An input the format does not feed is left out and reads the device's
    // constant default. A format that feeds none gets no layout, silently;
    // one that feeds more inputs than a device layout holds cannot be made,
    // and says so. Either failure is remembered like a made layout, so it is
    // not tried (nor told) again.
    entry.made = fed > 0 && fed <= RENDER_MAX_VERTEX_ELEMENTS;
    if (entry.made) entry.layout.count = fed;
    if (fed > RENDER_MAX_VERTEX_ELEMENTS)
        g_OutputConsole->Output(
            "Could not generate input layout (is there a mismatch between your shader and vertex format?)\n");
    layouts.push_back(entry);
    program->lastLayout = static_cast<int32_t>(layouts.size()) - 1;
    return entry.made ? &layouts.back().layout : nullptr;
}
