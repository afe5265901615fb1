// What the device textures use of code built elsewhere: the render-state
// manager's record of stage textures and its "mipenable" states, the texture
// pages' group status and debug lines, the image decoders and where encoded
// data may live. The runner's resource pack (texture_services_pending.cpp) is
// stood in for until it lands.
#pragma once

#include <cstdint>

struct Texture;

// The render-state manager records the texture of each stage and forgets a
// freed one, also in its state stack.
void RenderStateManager_SetTexture(int32_t stage, Texture* texture);
void RenderStateManager_ForgetTexture(Texture* texture);
// The "mipenable" sampler state of a stage: as requested, and as last
// applied to the device.
int32_t RenderStateManager_GetMipEnable(int32_t stage);
int32_t RenderStateManager_GetAppliedMipEnable(int32_t stage);
// A stage that gets a texture after having none needs its sampler sent again.
void StateManager_MarkSamplerDirty(int32_t stage);

// Texture pages: the status of the page's group, and the debug lines of a
// texture put on or dropped from the device. The level is texture_debug_messages'
// argument: above 0 the lines of textures in a group print, above 1 all of them.
void GR_Texture_UpdateGroupStatus(int32_t textureId);
void TextureDebug_SetLevel(int32_t level);
bool TextureDebug_MessagesOn();
void TextureDebug_LogFlushed(const Texture* texture);
void TextureDebug_LogUnpacked(const Texture* texture);

// Image decoding by kind (the data's first four bytes as a little-endian
// word). GetSize reads the header only; Decode gives RGBA8 pixels, rows from
// the top, freed with ImageData_Free of the same kind.
bool ImageData_GetSize(uint32_t kind, const uint8_t* data, uint32_t size, int32_t* width, int32_t* height);
uint8_t* ImageData_Decode(uint32_t kind, const uint8_t* data, uint32_t size, bool applyScale, int32_t* width,
                          int32_t* height);
void ImageData_Free(uint32_t kind, uint8_t* pixels);

// Encoded data inside the runner's built-in resource pack is never freed.
bool RunnerResources_Contains(const void* data);
