// Drawing a vertex range: the input layout and built-in program chosen by
// vertex format, and the topology by primitive kind.
#include <initializer_list>

#include "runner/core/console.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/gfx/batcher/batcher.h"
#include "runner/gfx/batcher/batcher_device.h"
#include "runner/gfx/batcher/batcher_internal.h"
#include "runner/gfx/batcher/vertex_formats.h"
#include "runner/gfx/frame_copy.h"
#include "runner/gfx/gr_device.h"
#include "runner/gfx/shader/builtin_shaders.h"
#include "runner/gfx/shader/shader.h"

namespace {

// Usage masks of custom formats that one of the built-in sets can draw.
constexpr uint32_t kUsageColour = 6;
// 22 is 6 with bit 16 added, and 30 adds bit 8 to that. DrawBatch compares whole masks for
// equality, so a format with one more usage bit does not match the smaller set.
constexpr uint32_t kUsageTextured = 22;
constexpr uint32_t kUsageFull = 30;

struct BatcherLayoutEntry {
    int32_t format;
    VertexLayout layout;
};

// Input layouts of custom formats for one set, made on first use.
struct BatcherLayoutCache {
    // The format and layout of the latest lookup, so a run of batches in one format skips the
    // search. `last` points into `entries`, so whatever moves that array has to set it again.
    int32_t lastFormat = -1;
    const VertexLayout* last = nullptr;
    BatcherLayoutEntry* entries = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
};

struct BatcherPrograms {
    // Indexed by set number less one, since set numbers start at 1.
    ProgramHandle sets[BUILTIN_SHADER_SET_COUNT];
    ProgramHandle plainSets[BUILTIN_SHADER_SET_COUNT];  // without the alpha test and fog
    ProgramHandle whiteTextured;                        // the plain textured set without the colour
    // One cache per set: a full custom format drawn both lit and unlit gets an entry in each.
    BatcherLayoutCache caches[BUILTIN_SHADER_SET_COUNT];
    VertexLayout full;      // format 36
    VertexLayout colour;    // format 16
    VertexLayout textured;  // format 24
    // While this is false DrawBatch takes a null layout for the built-in formats and drops the
    // draw.
    bool layoutsMade = false;
    // The built-in layout last given to the device: giving it again would
    // make the device redo its attribute set-up.
    const VertexLayout* lastLayout = nullptr;
};
BatcherPrograms s_batcherPrograms;

// Elements are appended with no check against the array's size, so the caller must keep the list
// within it; the longest one here has four.
VertexLayout BatcherLayout_Make(std::initializer_list<VertexElement> elements)
{
    VertexLayout layout;
    for (const VertexElement& element : elements) layout.elements[layout.count++] = element;
    return layout;
}

// Looks in the set's last result, then through its entries, and builds the layout only when both
// miss. The pointer returned is good until a later new format makes the array grow, so use it for
// the current draw and do not keep it.
const VertexLayout* BatcherLayout_Custom(int32_t set, int32_t format)
{
    BatcherLayoutCache& cache = s_batcherPrograms.caches[set - 1];
    // The null test matters before the first lookup, when lastFormat is -1 and there is no layout
    // behind it.
    if (cache.lastFormat == format && cache.last != nullptr) return cache.last;
    for (int32_t i = 0; i < cache.count; ++i) {
        if (cache.entries[i].format == format) {
            cache.lastFormat = format;
            cache.last = &cache.entries[i].layout;
            return cache.last;
        }
    }
    VertexLayout layout;
    // A failure is not remembered, so the next draw in this format tries again.
    if (!BatcherFormats_BuildLayout(format, &layout)) return nullptr;
    if (cache.count == cache.capacity) {
        // Room grows 4, 8, 16 and so on. The block may move, which is why `last` is taken from the
        // new array below.
        cache.capacity = cache.capacity == 0 ? 4 : cache.capacity * 2;
        cache.entries = static_cast<BatcherLayoutEntry*>(
            MM_ReAlloc(cache.entries, sizeof(BatcherLayoutEntry) * static_cast<uint64_t>(cache.capacity)));
    }
    cache.entries[cache.count] = {format, layout};
    cache.lastFormat = format;
    cache.last = &cache.entries[cache.count].layout;
    ++cache.count;
    return cache.last;
}

ProgramHandle BatcherProgram_Create(int32_t set, const BuiltinShaderText& text)
{
    ProgramSource source;
    source.vertex = text.vertex.c_str();
    source.pixel = text.pixel.c_str();
    source.attributes = kBuiltinShaderAttributes;
    source.attributeCount = BUILTIN_ATTRIBUTE_COUNT;
    source.onFirstUse = true;  // most games draw with few of the sets
    const char* errorText = nullptr;
    RenderResult result = RENDER_OK;
    const ProgramHandle program = GR_D3D_Device->CreateProgram(source, &errorText, &result);
    // The text and the result are handled apart: a message is printed even if the result is good,
    // and the handle is returned in either case. The full and plain versions of a set print the
    // same number.
    if (errorText != nullptr) g_OutputConsole->Output("Built-in shader set %d: %s\n", set, errorText);
    GR_D3D_CheckHResult(result, "GR_D3D_Device->CreateProgram", __FILE__, __LINE__);
    return program;
}

Topology BatcherTopology_Of(int32_t kind)
{
    switch (kind) {
    case PRIMITIVE_LINE_LIST: return Topology::LineList;
    case PRIMITIVE_LINE_STRIP: return Topology::LineStrip;
    case PRIMITIVE_TRIANGLE_LIST: return Topology::TriangleList;
    case PRIMITIVE_TRIANGLE_STRIP: return Topology::TriangleStrip;
    // Quad lists do not come through here, as DrawBatch sends them to DrawQuads; other kinds not
    // listed are drawn as points.
    default: return Topology::PointList;
    }
}

}  // namespace

// Programs are destroyed only while there is a device, but the layout arrays are freed regardless.
// The final reset also clears layoutsMade and lastLayout, so built-in formats are refused until
// CreateInputLayouts has run again and no old layout passes for the bound one.
void BatcherPrograms_Release()
{
    for (int32_t set = 0; set < BUILTIN_SHADER_SET_COUNT; ++set) {
        if (GR_D3D_Device != nullptr) {
            GR_D3D_Device->DestroyProgram(s_batcherPrograms.sets[set]);
            GR_D3D_Device->DestroyProgram(s_batcherPrograms.plainSets[set]);
        }
        BatcherLayoutCache& cache = s_batcherPrograms.caches[set];
        MM_Free(cache.entries);
        cache = BatcherLayoutCache{};
    }
    if (GR_D3D_Device != nullptr) GR_D3D_Device->DestroyProgram(s_batcherPrograms.whiteTextured);
    s_batcherPrograms = BatcherPrograms{};
}

namespace Graphics {

void CreateInputLayouts()
{
    // This comes before the device check, so the vertex buffers are released even when there is no
    // device to make programs on.
    ReleaseVertexBuffers();
    if (GR_D3D_Device == nullptr) return;
    for (int32_t set = 1; set <= BUILTIN_SHADER_SET_COUNT; ++set) {
        // Two programs per set: the full one, then the one without alpha test and fog.
        for (const bool plain : {false, true})
            (plain ? s_batcherPrograms.plainSets : s_batcherPrograms.sets)[set - 1] =
                BatcherProgram_Create(set, BuiltinShaders_Text(set, plain));
    }
    s_batcherPrograms.whiteTextured = BatcherProgram_Create(SHADER_SET_TEXTURED, BuiltinShaders_WhiteTexturedText());
    // The offsets are those of a packed vertex: 12 bytes of position, 12 of normal, 4 of colour
    // and 8 of texture coordinates end at 36.
    s_batcherPrograms.full = BatcherLayout_Make({{BUILTIN_ATTRIBUTE_POSITION, VertexFormat::Float3, 0},
                                                 {BUILTIN_ATTRIBUTE_NORMAL, VertexFormat::Float3, 12},
                                                 {BUILTIN_ATTRIBUTE_COLOUR, VertexFormat::UByte4Norm, 24},
                                                 {BUILTIN_ATTRIBUTE_TEXCOORD, VertexFormat::Float2, 28}});
    s_batcherPrograms.colour = BatcherLayout_Make({{BUILTIN_ATTRIBUTE_POSITION, VertexFormat::Float3, 0},
                                                   {BUILTIN_ATTRIBUTE_COLOUR, VertexFormat::UByte4Norm, 12}});
    // Here the position comes last, after 8 bytes of texture coordinates and 4 of colour. This is
    // the order in which VertexTextured is filled, so the two must change together.
    s_batcherPrograms.textured = BatcherLayout_Make({{BUILTIN_ATTRIBUTE_TEXCOORD, VertexFormat::Float2, 0},
                                                     {BUILTIN_ATTRIBUTE_COLOUR, VertexFormat::UByte4Norm, 8},
                                                     {BUILTIN_ATTRIBUTE_POSITION, VertexFormat::Float3, 12}});
    s_batcherPrograms.layoutsMade = true;
}

// The format, or the user shader if one is current, decides layout and program; then buffer,
// layout, program, waiting state and depth buffer are put in place before the draw. quadArea
// matters only for quad lists. allWhite is the caller's word that all vertex colours in the range
// are white.
void DrawBatch(int32_t kind, uint32_t count, uint32_t byteOffset, int32_t format, BufferHandle buffer, float quadArea,
               bool allWhite)
{
    if (GR_D3D_Device == nullptr) return;
    const uint32_t stride = Batcher_StrideOf(format);
    const VertexLayout* layout = s_batcherPrograms.layoutsMade ? &s_batcherPrograms.full : nullptr;
    int32_t set = SHADER_SET_COLOUR;
    const bool user = BatcherShader_UserCurrent();
    bool userBound = false;
    if (user) {
        userBound = BatcherShader_BindUser(format, stride);
        BatcherStates_MarkConstantsDirty();
    } else if (format == VERTEX_FORMAT_COLOUR) {
        layout = s_batcherPrograms.layoutsMade ? &s_batcherPrograms.colour : nullptr;
    } else if (format == VERTEX_FORMAT_TEXTURED) {
        layout = s_batcherPrograms.layoutsMade ? &s_batcherPrograms.textured : nullptr;
        set = SHADER_SET_TEXTURED;
    } else if (format == VERTEX_FORMAT_FULL) {
        set = BatcherStates_LightingOn() ? SHADER_SET_LIT : SHADER_SET_UNLIT;
    } else if ((format & VERTEX_FORMAT_CUSTOM_BIT) != 0) {
        BatcherCustomFormat custom;
        const uint32_t mask = BatcherFormats_Find(format, &custom) ? custom.usageMask : 0;
        if (mask == kUsageColour) {
            layout = BatcherLayout_Custom(SHADER_SET_COLOUR, format);
        } else if (mask == kUsageTextured) {
            set = SHADER_SET_TEXTURED;
            layout = BatcherLayout_Custom(set, format);
        } else if (mask == kUsageFull) {
            set = BatcherStates_LightingOn() ? SHADER_SET_LIT : SHADER_SET_UNLIT;
            layout = BatcherLayout_Custom(set, format);
        }
    }
    // A user shader is judged by whether it could be bound, since `layout` then still holds its
    // starting value. Otherwise a null layout means that the built-in ones are not made yet or
    // that a custom one could not be built.
    if (user ? !userBound : layout == nullptr) {
        g_OutputConsole->Output("Draw failed due to invalid input layout\n");
        return;
    }
    // The buffer is bound at offset 0 and the range picked by its first
    // vertex (batches start on a multiple of their stride), so the attribute
    // set-up is not redone for every batch in the same buffer.
    GR_D3D_Device->SetVertexBuffer(buffer, stride, byteOffset % stride);
    // Only the three built-in layouts keep a fixed address. A custom one sits in an array that may
    // move, so its address cannot show that the device already has it.
    const bool builtInLayout = layout == &s_batcherPrograms.full || layout == &s_batcherPrograms.colour ||
                               layout == &s_batcherPrograms.textured;
    if (user) {
        // The user shader's binding replaces the layout, so the next built-in draw has to give its
        // own again even if it is the same as before.
        s_batcherPrograms.lastLayout = nullptr;
    } else {
        if (!builtInLayout || layout != s_batcherPrograms.lastLayout) GR_D3D_Device->SetVertexLayout(*layout);
        s_batcherPrograms.lastLayout = builtInLayout ? layout : nullptr;
        const bool plain = !BatcherStates_PixelTestsOn();
        // The white variant leaves the vertex colour out, so it fits only when the colours would
        // change nothing. Custom textured formats use the ordinary set.
        if (plain && allWhite && format == VERTEX_FORMAT_TEXTURED)
            GR_D3D_Device->SetProgram(s_batcherPrograms.whiteTextured);
        else
            GR_D3D_Device->SetProgram((plain ? s_batcherPrograms.plainSets : s_batcherPrograms.sets)[set - 1]);
    }
    BatcherStates_ApplyDirty(!user);
    FrameCopy_BeforeDraw();
    // Done before the draw because making the buffer rebinds the targets. A draw that uses neither
    // depth nor stencil leaves the buffer unmade.
    if (BatcherStates_DepthOrStencilOn()) BatcherTargets_EnsureDepth();
    // For 12 vertices at byte 4800 in the 24-byte textured format, this draws 3 quads from vertex
    // 200.
    if (kind == PRIMITIVE_QUAD_LIST)
        GR_D3D_Device->DrawQuads(count / 4, byteOffset / stride, BatcherTargets_PixelArea(quadArea));
    else
        GR_D3D_Device->Draw(BatcherTopology_Of(kind), count, byteOffset / stride);
    ++g_BatcherStats.drawCalls;
}

}  // namespace Graphics
