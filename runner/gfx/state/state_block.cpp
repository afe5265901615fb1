// The device-state block: numbered states in device terms, and what the
// device is given for them.
#include "runner/gfx/state/state_block.h"

#include <bit>

#include "runner/gfx/state/render_state_manager.h"
#include "runner/gfx/texture/texture.h"

DeviceStateBlock g_DeviceStateBlock;
// Has to agree with the block's lightingEnable, so RS_LIGHTING and StateManager_RestoreBlock write
// both.
bool g_LightingEnabled = true;
StateManager g_StateManager;

namespace {

// There is one slot, so saves don't nest: a second save replaces the first.
DeviceStateBlock s_savedBlock;

// Reinterprets the bits instead of converting the number: 0x3F800000 becomes 1.0f, not
// 1065353216.0f.
float StateBlockFloat(uint32_t bits) { return std::bit_cast<float>(bits); }

}  // namespace

// Stores one value in the block and marks the group it belongs to; the device sees it when
// StateManager_ApplyDirty rebuilds that group. Values are kept as given and are mapped to valid
// device values later, in the StateBlock_Describe functions. A new state needs a field, a case
// here and the dirty bit of whichever description or constant set reads it.
void RenderStateManager::ApplyRenderState(int32_t id, uint32_t v)
{
    DeviceStateBlock& b = g_DeviceStateBlock;
    uint32_t& dirty = g_StateManager.dirty;
    // Compared with zero rather than cast, since a cast to eight bits would turn 256 into 0.
    const uint8_t on = v != 0 ? 1 : 0;
    // clang-format off
    switch (id) {
    case RS_ZTESTENABLE: b.depthTestEnable = on; dirty |= STATE_DIRTY_DEPTH_STENCIL; break;
    case RS_FILLMODE: b.fillMode = v; dirty |= STATE_DIRTY_RASTERIZER; break;
    case RS_ZWRITEENABLE: b.depthWriteEnable = on; dirty |= STATE_DIRTY_DEPTH_STENCIL; break;
    // Alpha testing has no device state object here: its enable and reference travel in the pixel
    // constants.
    case RS_ALPHATESTENABLE: b.alphaTestEnable = on; dirty |= STATE_DIRTY_PIXEL_CONSTANTS; break;
    case RS_SRCBLEND: b.srcBlend = v; dirty |= STATE_DIRTY_BLEND; break;
    case RS_DESTBLEND: b.destBlend = v; dirty |= STATE_DIRTY_BLEND; break;
    case RS_CULLMODE: b.cullMode = v; dirty |= STATE_DIRTY_RASTERIZER; break;
    case RS_ZFUNC: b.depthFunc = v; dirty |= STATE_DIRTY_DEPTH_STENCIL; break;
    case RS_ALPHATESTREF: b.alphaRef = v; dirty |= STATE_DIRTY_PIXEL_CONSTANTS; break;
    case RS_BLENDENABLE: b.blendEnable = on; dirty |= STATE_DIRTY_BLEND; break;
    // Both constant sets carry the fog enable, so both must be uploaded again.
    case RS_FOGENABLE:
        b.fogEnable = on;
        dirty |= STATE_DIRTY_PIXEL_CONSTANTS | STATE_DIRTY_FOG_LIGHTING;
        break;
    case RS_FOGCOLOR: b.fogColour = v; dirty |= STATE_DIRTY_PIXEL_CONSTANTS; break;
    case RS_FOGSTART: b.fogStart = StateBlockFloat(v); dirty |= STATE_DIRTY_FOG_LIGHTING; break;
    case RS_FOGEND: b.fogEnd = StateBlockFloat(v); dirty |= STATE_DIRTY_FOG_LIGHTING; break;
    case RS_LIGHTING:
        b.lightingEnable = on;
        g_LightingEnabled = on != 0;
        dirty |= STATE_DIRTY_FOG_LIGHTING;
        break;
    // The write mask is part of the blend description, hence the blend group.
    case RS_COLORWRITEENABLE: b.colourWriteMask = v; dirty |= STATE_DIRTY_BLEND; break;
    case RS_STENCILENABLE: b.stencilEnable = on; dirty |= STATE_DIRTY_DEPTH_STENCIL; break;
    case RS_STENCILFAIL: b.stencilFail = v; dirty |= STATE_DIRTY_DEPTH_STENCIL; break;
    case RS_STENCILZFAIL: b.stencilDepthFail = v; dirty |= STATE_DIRTY_DEPTH_STENCIL; break;
    case RS_STENCILPASS: b.stencilPass = v; dirty |= STATE_DIRTY_DEPTH_STENCIL; break;
    case RS_STENCILFUNC: b.stencilFunc = v; dirty |= STATE_DIRTY_DEPTH_STENCIL; break;
    // The reference is not in the depth-stencil description but is passed along when that state is
    // set, so it shares the group's bit.
    case RS_STENCILREF: b.stencilRef = v; dirty |= STATE_DIRTY_DEPTH_STENCIL; break;
    case RS_STENCILREADMASK: b.stencilReadMask = v; dirty |= STATE_DIRTY_DEPTH_STENCIL; break;
    case RS_STENCILWRITEMASK: b.stencilWriteMask = v; dirty |= STATE_DIRTY_DEPTH_STENCIL; break;
    case RS_SRCBLENDALPHA: b.srcBlendAlpha = v; dirty |= STATE_DIRTY_BLEND; break;
    case RS_DESTBLENDALPHA: b.destBlendAlpha = v; dirty |= STATE_DIRTY_BLEND; break;
    // Ids without a field in the block, such as RS_ALPHATESTFUNC and RS_SEPALPHAENABLE, change
    // nothing and mark nothing.
    default: break;
    }
    // clang-format on
}

// Stores one sampler value for a stage. The dirty bit is per stage, not per kind, so several
// changes to one stage cost a single new sampler.
void RenderStateManager::ApplySamplerState(int32_t stage, int32_t kind, uint32_t v)
{
    // The stage indexes the block's arrays directly, so it must be checked before the switch.
    if (stage < 0 || stage >= TEXTURE_STAGE_COUNT) return;
    DeviceStateBlock& b = g_DeviceStateBlock;
    switch (kind) {
    case SS_MAGFILTER: b.magFilter[stage] = v; break;
    case SS_MINFILTER: b.minFilter[stage] = v; break;
    case SS_ADDRESSU: b.addressU[stage] = v; break;
    case SS_ADDRESSV: b.addressV[stage] = v; break;
    case SS_MIPFILTER: b.mipFilter[stage] = v; break;
    case SS_MINMIP: b.minMip[stage] = StateBlockFloat(v); break;
    case SS_MAXMIP: b.maxMip[stage] = StateBlockFloat(v); break;
    case SS_MIPBIAS: b.mipBias[stage] = StateBlockFloat(v); break;
    case SS_MAXANISO: b.maxAniso[stage] = v; break;
    default: return;  // mipenable is read by the texture code, not the sampler
    }
    // A stage without a texture gets its sampler when a texture is bound.
    if (Graphics::GetAppliedTexture(stage) != nullptr) StateManager_MarkSamplerDirty(stage);
}

void StateManager_MarkSamplerDirty(int32_t stage)
{
    // Stage 3 gives 0x10 << 3 = 0x80. Without the range check stage 8 would set bit 12, which
    // belongs to the pixel constants.
    if (stage >= 0 && stage < TEXTURE_STAGE_COUNT) g_StateManager.dirty |= STATE_DIRTY_SAMPLER0 << stage;
}

// The render-state manager's ApplyAll overwrites these from the requested
// states straight after.
void StateManager_ResetBlock()
{
    DeviceStateBlock& b = g_DeviceStateBlock;
    // Bits 1 to 13: blend, depth-stencil, rasterizer, the eight samplers, pixel constants and fog
    // lighting. Matrices (bit 0) and lights (bit 14) stay as they are because they are not made
    // from the block. Fields not assigned below keep their values but are sent again all the same.
    g_StateManager.dirty |= 0x3FFEu;
    b.srcBlend = b.srcBlendAlpha = 2;
    b.destBlend = b.destBlendAlpha = 1;
    b.cullMode = 0;
    b.lightingEnable = 1;
    b.blendEnable = 0;
    b.depthTestEnable = 1;
    b.fillMode = 3;
}

// Copies the block alone; the dirty bits and the render-state manager's own records are not part
// of it.
void StateManager_SaveBlock() { s_savedBlock = g_DeviceStateBlock; }

void StateManager_RestoreBlock()
{
    g_DeviceStateBlock = s_savedBlock;
    // The two blocks are not compared, so every group made from the block counts as changed.
    g_StateManager.dirty |= 0x3FFEu;
    g_LightingEnabled = g_DeviceStateBlock.lightingEnable != 0;
}

// Unlike the 0x3FFE mask, this includes matrices and lights. The bits that name no group do no
// harm, as StateManager_ApplyDirty masks them away.
void StateManager_MarkAllDirty() { g_StateManager.dirty = 0xFFFFFFFFu; }

uint32_t StateManager_MapColourBlend(uint32_t factor)
{
    // Passes 2 to 11, 14 and 15. The rest, including 0, 1, 12 and 13, becomes BLEND_ZERO, so a bad
    // number from a caller never reaches the device.
    return (factor >= 2 && factor <= 11) || factor == 14 || factor == 15 ? factor : uint32_t{BLEND_ZERO};
}

// Colour factors have no place in the alpha equation: each becomes its alpha
// counterpart.
uint32_t StateManager_MapAlphaBlend(uint32_t factor)
{
    switch (factor) {
    case BLEND_SRC_COLOR: return BLEND_SRC_ALPHA;
    case BLEND_INV_SRC_COLOR: return BLEND_INV_SRC_ALPHA;
    case BLEND_DEST_COLOR: return BLEND_DEST_ALPHA;
    case BLEND_INV_DEST_COLOR: return BLEND_INV_DEST_ALPHA;
    // These factors hold for alpha as they are and pass through unchanged.
    case 2:
    case 5:
    case 6:
    case 7:
    case 8:
    case 11:
    case 14:
    case 15: return factor;
    default: return BLEND_ZERO;
    }
}

uint32_t StateManager_MapComparison(uint32_t comparison)
{
    // Passes 1 to 7; 0 and anything from 8 up compare as always, which covers the block's starting
    // stencilFunc of 8.
    return comparison >= 1 && comparison <= 7 ? comparison : uint32_t{COMPARISON_ALWAYS};
}

// Passes 2 to 8; the rest keeps the stencil value, as with the block's starting value of 1.
uint32_t StateManager_MapStencilOp(uint32_t op) { return op >= 2 && op <= 8 ? op : uint32_t{STENCIL_OP_KEEP}; }

// The mapping leaves no factor the device would not know, and the alpha factors always come from
// their own fields.
BlendDesc StateBlock_DescribeBlend(const DeviceStateBlock& b)
{
    BlendDesc desc;
    desc.enable = b.blendEnable != 0;
    desc.srcColour = static_cast<uint8_t>(StateManager_MapColourBlend(b.srcBlend));
    desc.dstColour = static_cast<uint8_t>(StateManager_MapColourBlend(b.destBlend));
    desc.srcAlpha = static_cast<uint8_t>(StateManager_MapAlphaBlend(b.srcBlendAlpha));
    desc.dstAlpha = static_cast<uint8_t>(StateManager_MapAlphaBlend(b.destBlendAlpha));
    // Four channels, four bits: 0x1F is cut to 0x0F.
    desc.writeMask = static_cast<uint8_t>(b.colourWriteMask & 15u);
    return desc;
}

// Leaves out stencilRef, which StateManager_ApplyDirty hands over separately when it sets the
// state.
DepthStencilDesc StateBlock_DescribeDepthStencil(const DeviceStateBlock& b)
{
    DepthStencilDesc desc;
    desc.depthEnable = b.depthTestEnable != 0;
    desc.depthWrite = b.depthWriteEnable != 0;
    desc.depthFunc = static_cast<uint8_t>(StateManager_MapComparison(b.depthFunc));
    desc.stencilEnable = b.stencilEnable != 0;
    // The masks are eight bits wide on the device side, so the starting value 0xFFFFFFFF becomes
    // 0xFF.
    desc.stencilReadMask = static_cast<uint8_t>(b.stencilReadMask & 0xFFu);
    desc.stencilWriteMask = static_cast<uint8_t>(b.stencilWriteMask & 0xFFu);
    desc.stencilFunc = static_cast<uint8_t>(StateManager_MapComparison(b.stencilFunc));
    desc.stencilFail = static_cast<uint8_t>(StateManager_MapStencilOp(b.stencilFail));
    desc.stencilDepthFail = static_cast<uint8_t>(StateManager_MapStencilOp(b.stencilDepthFail));
    desc.stencilPass = static_cast<uint8_t>(StateManager_MapStencilOp(b.stencilPass));
    return desc;
}

RasterizerDesc StateBlock_DescribeRasterizer(const DeviceStateBlock& b)
{
    RasterizerDesc desc;
    // Fill modes 1 and 2 both draw as wireframe; every other value is solid.
    desc.wireframe = b.fillMode == 1 || b.fillMode == 2;
    desc.cull = b.cullMode == 1 ? CULL_FRONT : b.cullMode == 2 ? CULL_BACK : CULL_NONE;
    // Fixed on; no render state controls it.
    desc.scissor = true;
    return desc;
}

// The stage is not checked here, so callers must keep it within the block's arrays.
SamplerDesc StateBlock_DescribeSampler(const DeviceStateBlock& b, int32_t stage)
{
    SamplerDesc desc;
    // The mip filter value makes two choices: 2 asks for anisotropic filtering, 1 for linear mips,
    // and any other value for neither.
    desc.anisotropic = b.mipFilter[stage] == 2;
    desc.minLinear = b.minFilter[stage] == 1;
    desc.magLinear = b.magFilter[stage] == 1;
    desc.mipLinear = b.mipFilter[stage] == 1;
    // Any nonzero address mode clamps; only 0 does not.
    desc.clampU = b.addressU[stage] != 0;
    desc.clampV = b.addressV[stage] != 0;
    desc.minLod = b.minMip[stage];
    desc.maxLod = b.maxMip[stage];
    desc.lodBias = b.mipBias[stage];
    desc.maxAnisotropy = static_cast<int32_t>(b.maxAniso[stage]);
    return desc;
}

FogLightingConstants StateBlock_FogLighting(const DeviceStateBlock& b)
{
    FogLightingConstants constants{};
    constants.lightingEnable = b.lightingEnable;
    constants.fogEnable = b.fogEnable;
    constants.fogStart = b.fogStart;
    const float range = b.fogEnd - b.fogStart;
    // The scale is the reciprocal of the fog range, worked out once here: start 100 and end 300
    // give 1/200 = 0.005. An empty or reversed range falls back to 1, which avoids dividing by
    // zero.
    constants.fogScale = range > 0.0f ? 1.0f / range : 1.0f;
    return constants;
}

PixelConstants StateBlock_PixelConstants(const DeviceStateBlock& b)
{
    PixelConstants constants{};
    constants.fogEnable = b.fogEnable;
    // Red sits in the lowest byte: 0x00FF8000 gives 0, 128/255 (about 0.502) and 1. The top byte
    // is not read.
    for (int32_t c = 0; c < 3; ++c)
        constants.fogColour[c] = static_cast<float>(b.fogColour >> (8 * c) & 0xFFu) / 255.0f;
    constants.alphaTestEnable = b.alphaTestEnable;
    // Scales a 0..255 reference to 0..1, so 128 becomes about 0.502; larger values are not
    // clamped.
    constants.alphaRef = static_cast<float>(b.alphaRef) / 255.0f;
    return constants;
}
