// The device-state block: the fixed-function state in device terms, written
// by the render-state manager's flush, and the state manager that turns its
// dirty groups into device state objects and constant-buffer uploads just
// before a draw.
#pragma once

#include <cstdint>

#include "platform/graphics/render_device.h"
#include "runner/gfx/shader/constant_buffers.h"

struct DeviceStateBlock {
    uint32_t srcBlend = 5, destBlend = 6, srcBlendAlpha = 5, destBlendAlpha = 6;
    uint32_t colourWriteMask = 15;
    uint8_t blendEnable = 1;
    uint8_t depthTestEnable = 0;
    uint32_t depthFunc = 4;
    uint8_t depthWriteEnable = 0;
    uint8_t lightingEnable = 1;
    uint32_t cullMode = 2;
    uint32_t fillMode = 3;
    uint32_t magFilter[TEXTURE_STAGE_COUNT] = {1, 1, 1, 1, 1, 1, 1, 1};
    uint32_t minFilter[TEXTURE_STAGE_COUNT] = {1, 1, 1, 1, 1, 1, 1, 1};
    uint32_t mipFilter[TEXTURE_STAGE_COUNT] = {1, 1, 1, 1, 1, 1, 1, 1};
    uint32_t addressU[TEXTURE_STAGE_COUNT] = {1, 1, 1, 1, 1, 1, 1, 1};
    uint32_t addressV[TEXTURE_STAGE_COUNT] = {1, 1, 1, 1, 1, 1, 1, 1};
    float minMip[TEXTURE_STAGE_COUNT] = {};
    float maxMip[TEXTURE_STAGE_COUNT] = {3.402823466e+38f, 3.402823466e+38f, 3.402823466e+38f, 3.402823466e+38f,
                                         3.402823466e+38f, 3.402823466e+38f, 3.402823466e+38f, 3.402823466e+38f};
    float mipBias[TEXTURE_STAGE_COUNT] = {};
    uint32_t maxAniso[TEXTURE_STAGE_COUNT] = {1, 1, 1, 1, 1, 1, 1, 1};
    uint8_t alphaTestEnable = 0;
    uint32_t alphaRef = 0;
    uint8_t fogEnable = 0;
    uint32_t fogColour = 0xFFFFFFFFu;
    float fogStart = 0.0f;
    float fogEnd = 1.0f;
    uint8_t stencilEnable = 0;
    uint32_t stencilRef = 0;
    uint32_t stencilReadMask = 0xFFFFFFFFu;
    uint32_t stencilWriteMask = 0xFFFFFFFFu;
    uint32_t stencilFunc = 8;
    uint32_t stencilFail = 1;
    uint32_t stencilDepthFail = 1;
    uint32_t stencilPass = 1;
};

extern DeviceStateBlock g_DeviceStateBlock;
// The batcher picks its lit programs by this copy of the lighting enable.
extern bool g_LightingEnabled;

enum StateDirtyBits : uint32_t {
    STATE_DIRTY_MATRICES = 1u << 0,
    STATE_DIRTY_BLEND = 1u << 1,
    STATE_DIRTY_DEPTH_STENCIL = 1u << 2,
    STATE_DIRTY_RASTERIZER = 1u << 3,
    STATE_DIRTY_SAMPLER0 = 1u << 4,  // stage n is bit 4 + n
    STATE_DIRTY_SAMPLERS = 0xFFu << 4,
    STATE_DIRTY_PIXEL_CONSTANTS = 1u << 12,
    STATE_DIRTY_FOG_LIGHTING = 1u << 13,
    STATE_DIRTY_LIGHTS = 1u << 14,
    STATE_DIRTY_BUILTIN_CONSTANTS =
        STATE_DIRTY_MATRICES | STATE_DIRTY_PIXEL_CONSTANTS | STATE_DIRTY_FOG_LIGHTING | STATE_DIRTY_LIGHTS,
};

struct StateManager {
    uint32_t dirty = 0xFFFFFFFFu;
    BlendStateHandle blend;
    RasterizerStateHandle rasterizer;
    DepthStencilStateHandle depthStencil;
    SamplerHandle samplers[TEXTURE_STAGE_COUNT];
    BufferHandle matrices, lights, pixelConstants, fogLighting;
};
extern StateManager g_StateManager;

void StateManager_ResetBlock();
void StateManager_SaveBlock();
void StateManager_RestoreBlock();
void StateManager_MarkAllDirty();
// A stage that gets a texture after having none needs its sampler sent again.
void StateManager_MarkSamplerDirty(int32_t stage);
void StateManager_ApplyDirty(StateManager* m, bool builtInShaders);
int32_t StateManager_CreateSamplers(StateManager* m);
void StateManager_Release(StateManager* m);
void StateManager_Release();

// Values that are not factors, comparisons or operations of the device.
uint32_t StateManager_MapColourBlend(uint32_t factor);
uint32_t StateManager_MapAlphaBlend(uint32_t factor);
uint32_t StateManager_MapComparison(uint32_t comparison);
uint32_t StateManager_MapStencilOp(uint32_t op);

// The descriptions and constants made from a block.
BlendDesc StateBlock_DescribeBlend(const DeviceStateBlock& block);
DepthStencilDesc StateBlock_DescribeDepthStencil(const DeviceStateBlock& block);
RasterizerDesc StateBlock_DescribeRasterizer(const DeviceStateBlock& block);
SamplerDesc StateBlock_DescribeSampler(const DeviceStateBlock& block, int32_t stage);
FogLightingConstants StateBlock_FogLighting(const DeviceStateBlock& block);
PixelConstants StateBlock_PixelConstants(const DeviceStateBlock& block);
