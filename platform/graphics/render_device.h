// The render device: a small drawing interface shaped like the Direct3D 11
// device the graphics code was designed against (device limits, swap chain,
// textures and render targets with depth and stencil, viewports with equal
// scissors, dynamic vertex buffers, constant buffers, samplers, state
// objects, read-back, resolve, present with an interval). Two forms: OpenGL
// 3.3 core on the game window, and a null form that draws nothing.
//
// Conventions every form keeps, whatever the API underneath does:
// - Render targets, textures and read-back have their origin at the top left:
//   row 0 is the top row, viewport and scissor y count downwards, texture
//   coordinate v = 0 is row 0.
// - Clip space is Direct3D's: y = +1 is the top of the target, depth runs
//   from 0 (near) to 1 (far) and is clipped there.
// - Front faces are the ones wound clockwise as seen on the target.
// - Pixel centres are at +0.5 and, drawing into a texture, whatever lies
//   exactly on a pixel edge belongs to the pixel above or to the left of it:
//   a point on a pixel corner lights the pixel up and to the left, an outline
//   along pixel edges lights the pixels above and to the left of each edge,
//   and a line strip leaves its last pixel unlit. Drawing on the back buffer
//   lights the same pixels only where RenderDeviceInfo::exactBackBuffer says
//   so (the window's pixel centres still count from its bottom row for a
//   program that reads them).
#pragma once

#include <cstdint>

struct GameWindow;

// Results are shaped like the Windows result codes the graphics code reports:
// negative means failure, and the failure report prints the code.
using RenderResult = int32_t;
constexpr RenderResult RENDER_OK = 0;
constexpr RenderResult RENDER_STATUS_OCCLUDED = 0x087A0001;
constexpr RenderResult RENDER_ERROR_INVALID_CALL = static_cast<int32_t>(0x887A0001u);
constexpr RenderResult RENDER_ERROR_UNSUPPORTED = static_cast<int32_t>(0x887A0004u);
constexpr RenderResult RENDER_ERROR_DEVICE_REMOVED = static_cast<int32_t>(0x887A0005u);
constexpr RenderResult RENDER_ERROR_DEVICE_RESET = static_cast<int32_t>(0x887A0007u);
constexpr RenderResult RENDER_ERROR_NOT_CURRENTLY_AVAILABLE = static_cast<int32_t>(0x887A0022u);
constexpr RenderResult RENDER_ERROR_FAIL = static_cast<int32_t>(0x80004005u);
constexpr RenderResult RENDER_ERROR_OUT_OF_MEMORY = static_cast<int32_t>(0x8007000Eu);
constexpr RenderResult RENDER_ERROR_INVALID_ARG = static_cast<int32_t>(0x80070057u);

// Handles: 0 is none. A handle is only meaningful to the device that made it.
struct TextureHandle {
    uint32_t id = 0;
    explicit operator bool() const { return id != 0; }
};
struct DepthStencilHandle {
    uint32_t id = 0;
    explicit operator bool() const { return id != 0; }
};
struct BufferHandle {
    uint32_t id = 0;
    explicit operator bool() const { return id != 0; }
};
struct ProgramHandle {
    uint32_t id = 0;
    explicit operator bool() const { return id != 0; }
};
struct SamplerHandle {
    uint32_t id = 0;
    explicit operator bool() const { return id != 0; }
};
struct BlendStateHandle {
    uint32_t id = 0;
    explicit operator bool() const { return id != 0; }
};
struct DepthStencilStateHandle {
    uint32_t id = 0;
    explicit operator bool() const { return id != 0; }
};
struct RasterizerStateHandle {
    uint32_t id = 0;
    explicit operator bool() const { return id != 0; }
};
struct FenceHandle {
    uint32_t id = 0;
    explicit operator bool() const { return id != 0; }
};

// Pixel formats. Byte order in memory is the name's order (RGBA8: red first).
enum class RenderFormat : uint8_t {
    RGBA8,
    R16F,
    R32F,
    RGBA4,
    R8,
    RG8,
    RGBA16F,
    RGBA32F,
    D24S8,  // depth-stencil targets only
    // Block-compressed, 4 x 4 pixels a block; sampled only, never drawn into,
    // and only where RenderDeviceInfo::compressedFormats says so.
    BC1,  // 8 bytes a block
    BC2,  // 16 bytes a block
    BC3,  // 16 bytes a block
    // ASTC (low dynamic range): 16 bytes a block of the size each name
    // gives; only where RenderDeviceInfo::astcFormats says so.
    ASTC_4x4,
    ASTC_5x4,
    ASTC_5x5,
    ASTC_6x5,
    ASTC_6x6,
    ASTC_8x5,
    ASTC_8x6,
    ASTC_8x8,
    ASTC_10x5,
    ASTC_10x6,
    ASTC_10x8,
    ASTC_10x10,
    ASTC_12x10,
    ASTC_12x12,
};
// For the compressed formats: the bytes of a block.
int32_t RenderFormat_BytesPerPixel(RenderFormat format);
bool RenderFormat_IsCompressed(RenderFormat format);
bool RenderFormat_IsAstc(RenderFormat format);
// The pixels a block covers across and down (1 x 1 for the plain formats).
void RenderFormat_BlockSize(RenderFormat format, int32_t* width, int32_t* height);
// The ASTC format of blocks of that size; false for a size ASTC does not have.
bool RenderFormat_FromAstcBlock(int32_t width, int32_t height, RenderFormat* out);
// Bytes of a width x height image, whole blocks for the compressed formats.
int64_t RenderFormat_ImageSize(RenderFormat format, int32_t width, int32_t height);

struct TextureDesc {
    int32_t width = 0;
    int32_t height = 0;
    RenderFormat format = RenderFormat::RGBA8;
    int32_t mipLevels = 1;
    int32_t samples = 1;  // above 1: a multisampled target, resolved before sampling
    bool renderTarget = false;
    const void* initialData = nullptr;  // mip 0, rows from the top
    int32_t initialPitch = 0;           // bytes per row; 0: tightly packed
};

// Numbering as Direct3D 11 has it, so the state code passes values through.
enum BlendFactor : uint8_t {
    BLEND_ZERO = 1,
    BLEND_ONE = 2,
    BLEND_SRC_COLOR = 3,
    BLEND_INV_SRC_COLOR = 4,
    BLEND_SRC_ALPHA = 5,
    BLEND_INV_SRC_ALPHA = 6,
    BLEND_DEST_ALPHA = 7,
    BLEND_INV_DEST_ALPHA = 8,
    BLEND_DEST_COLOR = 9,
    BLEND_INV_DEST_COLOR = 10,
    BLEND_SRC_ALPHA_SAT = 11,
    BLEND_BLEND_FACTOR = 14,
    BLEND_INV_BLEND_FACTOR = 15,
};
enum Comparison : uint8_t {
    COMPARISON_NEVER = 1,
    COMPARISON_LESS = 2,
    COMPARISON_EQUAL = 3,
    COMPARISON_LESS_EQUAL = 4,
    COMPARISON_GREATER = 5,
    COMPARISON_NOT_EQUAL = 6,
    COMPARISON_GREATER_EQUAL = 7,
    COMPARISON_ALWAYS = 8,
};
enum StencilOp : uint8_t {
    STENCIL_OP_KEEP = 1,
    STENCIL_OP_ZERO = 2,
    STENCIL_OP_REPLACE = 3,
    STENCIL_OP_INCR_SAT = 4,
    STENCIL_OP_DECR_SAT = 5,
    STENCIL_OP_INVERT = 6,
    STENCIL_OP_INCR = 7,
    STENCIL_OP_DECR = 8,
};
enum CullMode : uint8_t { CULL_NONE = 1, CULL_FRONT = 2, CULL_BACK = 3 };

// The blend operation is always add; the blend factor constant is 0.
struct BlendDesc {
    bool enable = false;
    uint8_t srcColour = BLEND_ONE;
    uint8_t dstColour = BLEND_ZERO;
    uint8_t srcAlpha = BLEND_ONE;
    uint8_t dstAlpha = BLEND_ZERO;
    uint8_t writeMask = 15;  // bit 0 red .. bit 3 alpha
};
// Front and back faces share the stencil operations.
struct DepthStencilDesc {
    bool depthEnable = false;
    bool depthWrite = false;
    uint8_t depthFunc = COMPARISON_LESS;
    bool stencilEnable = false;
    uint8_t stencilReadMask = 0xFF;
    uint8_t stencilWriteMask = 0xFF;
    uint8_t stencilFunc = COMPARISON_ALWAYS;
    uint8_t stencilFail = STENCIL_OP_KEEP;
    uint8_t stencilDepthFail = STENCIL_OP_KEEP;
    uint8_t stencilPass = STENCIL_OP_KEEP;
};
// Front faces are clockwise, depth clip is on; scissoring can be switched,
// though the graphics code always keeps it on.
struct RasterizerDesc {
    bool wireframe = false;
    uint8_t cull = CULL_NONE;
    bool scissor = true;
};
struct SamplerDesc {
    bool minLinear = false;
    bool magLinear = false;
    bool mipLinear = false;
    bool anisotropic = false;  // overrides the three above
    bool clampU = false;       // else wrap
    bool clampV = false;
    float minLod = 0.0f;
    float maxLod = 3.402823466e+38f;
    float lodBias = 0.0f;
    int32_t maxAnisotropy = 1;
};

enum class BufferKind : uint8_t { Vertex, Constant };
struct BufferDesc {
    BufferKind kind = BufferKind::Vertex;
    uint32_t size = 0;
    bool dynamic = false;  // written through Map; else through UpdateBuffer
    // A dynamic buffer kept mapped while the device draws from it, where the
    // device can (RenderDevice::PersistentMemory). Its writer keeps off the
    // bytes a queued draw still reads, whichever way it writes: a Discard map
    // of it drops nothing and hands out the same memory.
    bool persistent = false;
    const void* initialData = nullptr;
};
enum class MapMode : uint8_t {
    Discard,     // the old contents are dropped; the GPU may still be reading them
    NoOverwrite  // the caller writes only where no queued draw reads
};

enum class Topology : uint8_t { PointList, LineList, LineStrip, TriangleList, TriangleStrip };

// UByte4: four unsigned bytes read as the numbers 0-255.
enum class VertexFormat : uint8_t { Float1, Float2, Float3, Float4, UByte4Norm, UByte4 };
// One attribute: its location in the program and where it sits in a vertex.
struct VertexElement {
    uint32_t location;
    VertexFormat format;
    uint32_t offset;
};
constexpr int32_t RENDER_MAX_VERTEX_ELEMENTS = 16;
struct VertexLayout {
    VertexElement elements[RENDER_MAX_VERTEX_ELEMENTS];
    int32_t count = 0;
};

enum class ShaderStage : uint8_t { Vertex, Pixel };

// Programs the device brings with it, written against the matrices buffer at
// vertex slot 0 (world, world-view, world-view-projection: 4x4 floats each,
// row by row, row vectors). Attributes: 0 position (Float3), 1 colour
// (UByte4Norm), 2 texture coordinates (Float2, textured program only, sampled
// from stage 0 and multiplied by the colour).
enum class BuiltinProgram : uint8_t { Colour, Textured };

// Program text in the device's own shading language. Uniform blocks named
// vs_cbN and ps_cbN read the constant buffers of vertex and pixel slot N;
// samplers named ps_textureN read texture stage N; attribute i of the list is
// location i. When CreateProgram fails, the error text begins with
// "vertex program: " when the vertex text did not compile (the pixel text or
// the link failed otherwise).
struct ProgramSource {
    const char* vertex = nullptr;
    const char* pixel = nullptr;
    const char* const* attributes = nullptr;
    int32_t attributeCount = 0;
    // Text known to compile (the runner's own programs): the device keeps a
    // copy and compiles it when the program is first set or asked about, so
    // programs a game never draws with cost nothing at start-up.
    bool onFirstUse = false;
};

// A program's plain uniforms (those outside uniform blocks, and not the
// device's own), as the driver reports them. Every sampler reads a texture
// stage: one named ps_textureN reads stage N, the others take the stages left
// free, in the order the driver lists them. An array is listed once, by its
// name without "[0]".
enum class UniformKind : uint8_t { Float, Int, Bool, Sampler };
constexpr int32_t RENDER_UNIFORM_NAME_SIZE = 64;
struct UniformInfo {
    char name[RENDER_UNIFORM_NAME_SIZE];
    UniformKind kind = UniformKind::Float;
    uint8_t columns = 1;   // a matrix's columns, a vector's components
    uint8_t rows = 1;      // 1 unless a matrix
    int32_t elements = 0;  // 0: not an array
    int32_t location = -1;
    int32_t stage = -1;  // samplers only
};

constexpr int32_t RENDER_MAX_TARGETS = 4;
constexpr int32_t RENDER_MAX_STAGES = 8;
constexpr int32_t RENDER_MAX_CONSTANT_SLOTS = 4;

enum ClearFlags : uint32_t { CLEAR_COLOUR = 1, CLEAR_DEPTH = 2, CLEAR_STENCIL = 4 };

struct RenderDeviceInfo {
    const char* name = "";  // the driver's own description
    int32_t maxTextureSize = 0;
    bool nativeClipDepth = false;    // 0..1 depth without a remap in the programs
    bool compressedFormats = false;  // BC1 to BC3 can be made
    bool astcFormats = false;        // the ASTC formats can be made
    // Drawing on the back buffer lights exactly the pixels drawing the same
    // into a texture of its size lights.
    bool exactBackBuffer = false;
    // The back buffer keeps its picture from one present to the next.
    bool keptBackBuffer = false;
};

class RenderDevice {
public:
    virtual ~RenderDevice() = default;

    virtual const RenderDeviceInfo& Info() const = 0;
    // How many quality levels a multisample count has for the format; 0 when
    // the count cannot be used.
    virtual int32_t MultisampleQualityLevels(RenderFormat format, int32_t samples) = 0;

    // The swap chain is the window's own back buffer: the size it is drawn at.
    virtual RenderResult ResizeSwapChain(int32_t width, int32_t height) = 0;
    virtual void GetSwapChainSize(int32_t* width, int32_t* height) const = 0;
    // Shows the back buffer, waiting for `interval` vertical blanks (0: none).
    virtual RenderResult Present(int32_t interval) = 0;
    // Every draw and clear still goes through the device, but no pixel of a
    // target changes: for runs that check what a game does, not what it
    // shows, on a software rasteriser where the pixels are the frame's cost.
    // Copies between targets and reads of them still work.
    virtual void SetPixelsDiscarded(bool discarded) { (void)discarded; }
    // Waits for the display's next vertical blank; RENDER_ERROR_UNSUPPORTED
    // when the output cannot be waited on.
    virtual RenderResult WaitForVerticalBlank() = 0;
    // Copies a colour texture onto the whole back buffer, stretched.
    virtual void CopyToBackBuffer(TextureHandle source) = 0;

    // The back buffer standing in for a texture of its size, for a picture
    // that is only ever put on the window: the caller is about to overwrite
    // the texture whole, and from then on its picture lives in the back
    // buffer, over presents too (see DropStandInAtPresent). Binding the texture alone draws on the back buffer, and copying
    // it onto the back buffer costs nothing. Any other use of the texture
    // (read back, sampled, copied, written, bound with other targets or a
    // depth target, drawn into by a program that reads pixel positions or
    // with depth or stencil tests on) and any drawing on the back buffer
    // itself first copy the picture into the texture and end the standing in,
    // so every read sees what drawing into the texture would have left. False,
    // changing nothing, where the texture does not fit the back buffer.
    virtual bool StandInForTexture(TextureHandle texture) = 0;
    // The texture the back buffer stands in for; none when it stands in for none.
    virtual TextureHandle StandingInFor() const = 0;
    // Copies the picture into the texture now and ends the standing in.
    virtual void EndStandIn() = 0;
    // The picture the back buffer holds for the texture it stands in for is
    // not needed after the next present: the texture is cleared whole before
    // anything else uses it. Where a present does not keep the back buffer's
    // picture, the standing in then ends at the present without the copy
    // into the texture, whose pixels are left undefined; otherwise such a
    // present copies the picture into the texture first. Holds for the next
    // present only.
    virtual void DropStandInAtPresent() {}
    // Whether anything used a picture a present let go since last asked:
    // the texture was read, sampled, copied from, put on the window, drawn
    // on or written in part before it was cleared or overwritten whole.
    virtual bool TakeDroppedPictureUse() { return false; }

    // Says that a render target of this size and format is about to be made,
    // before the next present: a device whose driver fills a large target's
    // storage on the CPU readies that memory while the caller goes on. What
    // was readied and not used by the present is let go there.
    virtual void ExpectTarget(int32_t /*width*/, int32_t /*height*/, RenderFormat /*format*/) {}

    virtual TextureHandle CreateTexture(const TextureDesc& desc, RenderResult* result) = 0;
    // For a compressed texture the rectangle is whole blocks (or reaches the
    // edge) and `pitch` is unused: the blocks lie row after row.
    virtual void UpdateTexture(TextureHandle texture, int32_t mip, int32_t x, int32_t y, int32_t width, int32_t height,
                               const void* pixels, int32_t pitch) = 0;
    virtual void DestroyTexture(TextureHandle texture) = 0;
    virtual DepthStencilHandle CreateDepthStencil(int32_t width, int32_t height, int32_t samples,
                                                  RenderResult* result) = 0;
    virtual void DestroyDepthStencil(DepthStencilHandle target) = 0;

    // Binds up to four colour targets and a depth-stencil target; no colour
    // target and no depth means the back buffer.
    virtual void SetRenderTargets(const TextureHandle* colours, int32_t count, DepthStencilHandle depth) = 0;
    // Clears what is bound, whole, whatever the viewport, scissor and masks.
    virtual void Clear(uint32_t flags, const float colour[4], float depth, uint8_t stencil) = 0;
    // Clears a single-sampled colour texture whole, whatever is bound: the
    // bound targets, viewport, scissor and write mask stay as they are.
    virtual void ClearTexture(TextureHandle texture, const float colour[4]) = 0;
    // The viewport in target pixels from the top left, and a scissor rectangle
    // of the same bounds.
    virtual void SetViewport(int32_t x, int32_t y, int32_t width, int32_t height, float minDepth, float maxDepth) = 0;
    // Narrows the scissor rectangle alone, in target pixels from the top left,
    // until the next viewport or target change.
    virtual void SetScissor(int32_t x, int32_t y, int32_t width, int32_t height) = 0;

    virtual BufferHandle CreateBuffer(const BufferDesc& desc, RenderResult* result) = 0;
    virtual void DestroyBuffer(BufferHandle buffer) = 0;
    virtual void UpdateBuffer(BufferHandle buffer, const void* data, uint32_t size) = 0;
    virtual void* MapBuffer(BufferHandle buffer, MapMode mode) = 0;
    virtual void UnmapBuffer(BufferHandle buffer) = 0;
    // The memory of a buffer made persistent, written at any time and read by
    // the draws that follow; null for any other buffer and on a device that
    // cannot keep a buffer mapped.
    virtual void* PersistentMemory(BufferHandle buffer)
    {
        (void)buffer;
        return nullptr;
    }
    virtual void SetVertexBuffer(BufferHandle buffer, uint32_t stride, uint32_t offset) = 0;
    virtual void SetVertexLayout(const VertexLayout& layout) = 0;
    virtual void SetConstantBuffer(ShaderStage stage, int32_t slot, BufferHandle buffer) = 0;

    virtual ProgramHandle CreateProgram(const ProgramSource& source, const char** errorText, RenderResult* result) = 0;
    virtual ProgramHandle GetBuiltinProgram(BuiltinProgram which) = 0;
    virtual void DestroyProgram(ProgramHandle program) = 0;
    virtual void SetProgram(ProgramHandle program) = 0;
    // The program's plain uniforms: up to `capacity` of them written to `out`;
    // the result is how many the program has.
    virtual int32_t GetProgramUniforms(ProgramHandle program, UniformInfo* out, int32_t capacity) = 0;
    // Sets `count` elements of a uniform the program reported, their values
    // packed one after another (floats, or 32-bit integers for Int and Bool;
    // matrices column by column). Makes the program the current one.
    virtual void SetProgramUniform(ProgramHandle program, const UniformInfo& uniform, int32_t count,
                                   const void* values) = 0;

    virtual SamplerHandle CreateSampler(const SamplerDesc& desc) = 0;
    virtual void DestroySampler(SamplerHandle sampler) = 0;
    virtual void SetTexture(int32_t stage, TextureHandle texture) = 0;
    virtual void SetSampler(int32_t stage, SamplerHandle sampler) = 0;

    virtual BlendStateHandle CreateBlendState(const BlendDesc& desc) = 0;
    virtual DepthStencilStateHandle CreateDepthStencilState(const DepthStencilDesc& desc) = 0;
    virtual RasterizerStateHandle CreateRasterizerState(const RasterizerDesc& desc) = 0;
    virtual void DestroyBlendState(BlendStateHandle state) = 0;
    virtual void DestroyDepthStencilState(DepthStencilStateHandle state) = 0;
    virtual void DestroyRasterizerState(RasterizerStateHandle state) = 0;
    // None puts the defaults of the descriptions above back.
    virtual void SetBlendState(BlendStateHandle state) = 0;
    virtual void SetDepthStencilState(DepthStencilStateHandle state, uint8_t reference) = 0;
    virtual void SetRasterizerState(RasterizerStateHandle state) = 0;

    virtual void Draw(Topology topology, uint32_t vertexCount, uint32_t firstVertex) = 0;
    // Quads of four vertices each, corners in order round the quad, drawn as
    // the triangles 0-1-2 and 2-3-0 from vertex `firstVertex` on. `fillPixels`
    // is about how many target pixels they cover together: it tells a device
    // whether handing the work on in parts is worth its cost.
    virtual void DrawQuads(uint32_t quadCount, uint32_t firstVertex, float fillPixels) = 0;

    // Copies a rectangle of a single-sampled colour texture, or of the back
    // buffer when the handle is none, into memory: rows from the top, in the
    // texture's format (RGBA8 for the back buffer), `pitch` bytes apart. A
    // compressed texture is read whole, as its blocks, and `pitch` is unused.
    virtual RenderResult ReadPixels(TextureHandle source, int32_t x, int32_t y, int32_t width, int32_t height,
                                    void* out, int32_t pitch) = 0;
    // Resolves a multisampled colour texture into a single-sampled one of the same size.
    virtual void ResolveTexture(TextureHandle destination, TextureHandle source) = 0;
    // Hands queued work to the driver.
    virtual void Flush() = 0;

    // A marker behind the work queued so far. It is signalled once the device
    // has finished that work, so memory it read can be written again without
    // waiting. Asking does not wait; none counts as signalled.
    virtual FenceHandle InsertFence() = 0;
    virtual bool FenceSignalled(FenceHandle fence) = 0;
    virtual void DestroyFence(FenceHandle fence) = 0;
};

enum class RenderDeviceKind : uint8_t { OpenGL, Null };

// The OpenGL form on a window made for graphics. Null with a reason (kept
// until the next call) when the context cannot be had.
RenderDevice* RenderDevice_CreateOpenGL(GameWindow* window, const char** reason);
RenderDevice* RenderDevice_CreateNull();
void RenderDevice_Destroy(RenderDevice* device);
