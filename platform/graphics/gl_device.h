// The OpenGL form of the render device. Private to platform/graphics.
//
// How the device's top-left conventions are kept on GL's bottom-left ones:
// everything drawn into a texture is drawn upside down in GL's terms (the
// programs negate clip y), so that GL's row 0, which is the first row in
// memory, holds the top of the picture. Viewports, scissors, read-back and
// texture rows then need no conversion, and sampling a target reads it the
// right way up. Only the window's back buffer is kept the right way up for
// GL, because GL shows its row 0 at the bottom: there viewports and read-back
// rows are turned around, and the copy onto it is a flipped blit. Where the
// driver can move the clip origin to the upper left, drawing on the back
// buffer negates clip y as drawing into a texture does and lets that origin
// turn the picture round: a flip in the programs would move the pixels that
// edges through pixel centres light to the other side of the edge, while the
// moved origin keeps them where a texture has them. Otherwise the programs
// leave y alone there. A flip turns the winding round, so the face GL calls
// front follows the target too.
#pragma once

#include <SDL.h>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/gl_functions.h"
#include "platform/graphics/handle_table.h"
#include "platform/graphics/render_device.h"

struct GLTexture {
    GLuint name;
    GLenum target;  // GL_TEXTURE_2D or GL_TEXTURE_2D_MULTISAMPLE
    TextureDesc desc;
    // A target whose storage waits for its first use (see MakeStorage).
    bool storagePending = false;
};
struct GLDepthStencil {
    GLuint renderbuffer;
    int32_t width, height, samples;
};
struct GLBuffer {
    GLuint name;
    GLenum target;
    BufferDesc desc;
    bool mapped;
    void* persistent;  // a persistent buffer's mapping, kept until it is deleted
};
// The text of a program compiled on first use.
struct GLProgramText {
    std::string vertex;
    std::string pixel;
    std::vector<std::string> attributes;
};
struct GLProgram {
    GLuint name;
    GLint clipAdjust;  // location of rd_ClipAdjust, -1 for none
    float clipAdjustSet[4];
    std::shared_ptr<const GLProgramText> pending;  // not compiled yet
    bool readsPosition;                            // the text names the pixel position or its derivatives
};
// A framebuffer object for one set of attachments.
struct GLFramebuffer {
    GLuint name;
    uint32_t colours[RENDER_MAX_TARGETS];
    int32_t count;
    uint32_t depth;
};

class GLRenderDevice final : public RenderDevice {
public:
    GLRenderDevice(SDL_Window* window, SDL_GLContext context, const GLFunctions& gl);
    ~GLRenderDevice() override;

    const RenderDeviceInfo& Info() const override { return m_info; }
    int32_t MultisampleQualityLevels(RenderFormat format, int32_t samples) override;

    RenderResult ResizeSwapChain(int32_t width, int32_t height) override;
    void GetSwapChainSize(int32_t* width, int32_t* height) const override;
    RenderResult Present(int32_t interval) override;
    void SetPixelsDiscarded(bool discarded) override;
    RenderResult WaitForVerticalBlank() override { return RENDER_ERROR_UNSUPPORTED; }
    void CopyToBackBuffer(TextureHandle source) override;
    bool StandInForTexture(TextureHandle texture) override;
    TextureHandle StandingInFor() const override { return TextureHandle{m_standIn}; }
    void EndStandIn() override;
    void DropStandInAtPresent() override { m_dropStandIn = true; }
    bool TakeDroppedPictureUse() override;
    void ExpectTarget(int32_t width, int32_t height, RenderFormat format) override;

    TextureHandle CreateTexture(const TextureDesc& desc, RenderResult* result) override;
    void UpdateTexture(TextureHandle texture, int32_t mip, int32_t x, int32_t y, int32_t width, int32_t height,
                       const void* pixels, int32_t pitch) override;
    void DestroyTexture(TextureHandle texture) override;
    DepthStencilHandle CreateDepthStencil(int32_t width, int32_t height, int32_t samples,
                                          RenderResult* result) override;
    void DestroyDepthStencil(DepthStencilHandle target) override;

    void SetRenderTargets(const TextureHandle* colours, int32_t count, DepthStencilHandle depth) override;
    void Clear(uint32_t flags, const float colour[4], float depth, uint8_t stencil) override;
    void ClearTexture(TextureHandle texture, const float colour[4]) override;
    void SetViewport(int32_t x, int32_t y, int32_t width, int32_t height, float minDepth, float maxDepth) override;
    void SetScissor(int32_t x, int32_t y, int32_t width, int32_t height) override;

    BufferHandle CreateBuffer(const BufferDesc& desc, RenderResult* result) override;
    void DestroyBuffer(BufferHandle buffer) override;
    void UpdateBuffer(BufferHandle buffer, const void* data, uint32_t size) override;
    void* MapBuffer(BufferHandle buffer, MapMode mode) override;
    void UnmapBuffer(BufferHandle buffer) override;
    void* PersistentMemory(BufferHandle buffer) override;
    void SetVertexBuffer(BufferHandle buffer, uint32_t stride, uint32_t offset) override;
    void SetVertexLayout(const VertexLayout& layout) override;
    void SetConstantBuffer(ShaderStage stage, int32_t slot, BufferHandle buffer) override;

    ProgramHandle CreateProgram(const ProgramSource& source, const char** errorText, RenderResult* result) override;
    ProgramHandle GetBuiltinProgram(BuiltinProgram which) override;
    void DestroyProgram(ProgramHandle program) override;
    void SetProgram(ProgramHandle program) override;
    int32_t GetProgramUniforms(ProgramHandle program, UniformInfo* out, int32_t capacity) override;
    void SetProgramUniform(ProgramHandle program, const UniformInfo& uniform, int32_t count,
                           const void* values) override;

    SamplerHandle CreateSampler(const SamplerDesc& desc) override;
    void DestroySampler(SamplerHandle sampler) override;
    void SetTexture(int32_t stage, TextureHandle texture) override;
    void SetSampler(int32_t stage, SamplerHandle sampler) override;

    BlendStateHandle CreateBlendState(const BlendDesc& desc) override;
    DepthStencilStateHandle CreateDepthStencilState(const DepthStencilDesc& desc) override;
    RasterizerStateHandle CreateRasterizerState(const RasterizerDesc& desc) override;
    void DestroyBlendState(BlendStateHandle state) override;
    void DestroyDepthStencilState(DepthStencilStateHandle state) override;
    void DestroyRasterizerState(RasterizerStateHandle state) override;
    void SetBlendState(BlendStateHandle state) override;
    void SetDepthStencilState(DepthStencilStateHandle state, uint8_t reference) override;
    void SetRasterizerState(RasterizerStateHandle state) override;

    void Draw(Topology topology, uint32_t vertexCount, uint32_t firstVertex) override;
    void DrawQuads(uint32_t quadCount, uint32_t firstVertex, float fillPixels) override;

    RenderResult ReadPixels(TextureHandle source, int32_t x, int32_t y, int32_t width, int32_t height, void* out,
                            int32_t pitch) override;
    void ResolveTexture(TextureHandle destination, TextureHandle source) override;
    void Flush() override;
    FenceHandle InsertFence() override;
    bool FenceSignalled(FenceHandle fence) override;
    void DestroyFence(FenceHandle fence) override;

    // Drawing into a texture is handed to the driver in parts of about this
    // many vertices, and quads in parts filling about this many pixels or of
    // at most this many quads, each part flushed (0: draws go whole, no
    // limit). Set at creation for software rasterisers; see DrawInParts.
    void SetDrawParts(uint32_t vertices, float pixels, uint32_t quads);
    uint32_t DrawPartVertices() const { return m_drawPartVertices; }
    float DrawPartPixels() const { return m_drawPartPixels; }

private:
    // gl_device_targets.cpp
    GLuint FramebufferFor(const uint32_t* colours, int32_t count, uint32_t depth);
    void ForgetFramebuffersUsing(uint32_t texture, uint32_t depth);
    void ApplyViewportAndScissor();
    // The clip origin and front face for what is bound.
    void ApplyTargetOrientation();
    int32_t BackBufferDrawableHeight() const;
    // gl_device_stand_in.cpp
    // Before drawing or clearing: ends the standing in where what is bound
    // and the states would not leave the texture's pixels.
    void StandInBeforeWrite(bool draw);
    // After a present: at most two frames wait for the driver.
    void StandInAfterPresent();
    bool BackBufferFitsStandIn();
    // Before the texture is used: reading a picture a present let go marks
    // it used; overwriting it whole forgets it.
    void DroppedBeforeUse(uint32_t id, bool whole);
    // Before drawing or clearing into what is bound.
    void DroppedBeforeWrite(bool clearColour);
    // Ends the standing in, copying the picture into the texture or not.
    void LeaveStandIn(bool copy);
    void RebindAfterStandIn(GLuint framebuffer);
    // gl_device_states.cpp
    void ApplyBlend(const BlendDesc& desc);
    void ApplyDepthStencil(const DepthStencilDesc& desc, uint8_t reference);
    void ApplyRasterizer(const RasterizerDesc& desc);
    // gl_device_programs.cpp
    void CreateBuiltinPrograms();
    // Compiles and links the text into a program; false with the message.
    bool CompileProgram(const ProgramSource& source, GLProgram* out, std::string* error);
    // The program of the id, compiled now if it waited for its first use.
    GLProgram* ProgramFor(uint32_t id);
    // gl_device_uniforms.cpp: the plain uniforms of a linked program, with
    // the stages its samplers read; false at the end of the list.
    int32_t ReflectUniforms(GLuint program, UniformInfo* out, int32_t capacity);
    // gl_device_buffers.cpp
    void ApplyVertexInput();
    bool MakePersistent(GLBuffer* buffer);
    // The program's clip adjustment and the vertex input; false without a program.
    bool PrepareDraw();
    // gl_device_targets.cpp: storage for a texture made before it is read,
    // written, drawn on or cleared (the bound targets', for a draw or clear).
    void MakeStorage(GLTexture* texture);
    void MakeStorage(uint32_t id) { MakeStorage(m_textures.Get(id)); }
    void MakeBoundStorage();
    void DrawInParts(GLenum mode, uint32_t verticesPerPrimitive, uint32_t first, uint32_t count);

    SDL_Window* m_window;
    SDL_GLContext m_context;
    GLFunctions m_gl;
    RenderDeviceInfo m_info;
    GLint m_maxSamples = 1;
    bool m_anisotropy = false;
    uint32_t m_drawPartVertices = 0;
    uint32_t m_verticesSinceFlush = 0;
    uint32_t m_drawsSinceFlush = 0;
    float m_drawPartPixels = 0.0f;
    float m_pixelsSinceFlush = 0.0f;
    uint32_t m_drawPartQuads = 0;
    uint32_t m_quadsSinceFlush = 0;
    GLuint m_quadIndices = 0;  // made at the first DrawQuads
    float m_zScale = 1.0f;     // clip z' = z * scale + w * bias
    float m_zBias = 0.0f;
    GLenum m_clipDepth = 0;   // the clip control's depth mode, 0 without clip control
    GLenum m_clipOrigin = 0;  // as last set
    int32_t m_swapWidth = 0;
    int32_t m_swapHeight = 0;
    int32_t m_swapInterval = -1;

    HandleTable<GLTexture> m_textures;
    HandleTable<GLDepthStencil> m_depthStencils;
    HandleTable<GLBuffer> m_buffers;
    HandleTable<GLProgram> m_programs;
    HandleTable<GLuint> m_samplers;
    HandleTable<BlendDesc> m_blendStates;
    HandleTable<DepthStencilDesc> m_depthStencilStates;
    HandleTable<RasterizerDesc> m_rasterizerStates;
    HandleTable<GLsync> m_fences;
    std::vector<GLFramebuffer> m_framebuffers;
    GLuint m_vertexArray = 0;
    uint32_t m_builtins[2] = {};

    // The texture the back buffer stands in for (0: none), whether that
    // texture is bound alone so that drawing goes on the back buffer, and
    // the fences behind the frames presented meanwhile.
    uint32_t m_standIn = 0;
    int32_t m_storagePending = 0;  // textures whose storage is not made yet
    bool m_throughStandIn = false;
    bool m_dropStandIn = false;  // at the next present, where it loses the picture
    uint32_t m_dropped = 0;  // the texture whose picture a present let go
    bool m_droppedUsed = false;  // something used it since last asked
    int8_t m_backBufferFits = -1;  // not asked yet
    GLsync m_presentFences[2] = {};
    int32_t m_presentFenceCount = 0;

    // What is bound.
    bool m_onBackBuffer = true;
    uint32_t m_boundColours[RENDER_MAX_TARGETS] = {};  // as asked for
    uint32_t m_boundDepth = 0;
    GLuint m_boundFramebuffer = 0;
    int32_t m_targetWidth = 0;
    int32_t m_targetHeight = 0;
    int32_t m_viewport[4] = {};
    int32_t m_scissor[4] = {};  // as last narrowed, from the top left
    bool m_scissorNarrowed = false;
    float m_depthRange[2] = {0.0f, 1.0f};
    uint32_t m_program = 0;
    uint32_t m_vertexBuffer = 0;
    uint32_t m_vertexStride = 0;
    uint32_t m_vertexOffset = 0;
    VertexLayout m_layout;
    bool m_vertexInputDirty = true;
    uint32_t m_enabledAttributes = 0;
    BlendDesc m_blend;
    DepthStencilDesc m_depthStencil;
    uint8_t m_stencilReference = 0;
    RasterizerDesc m_rasterizer;
};
