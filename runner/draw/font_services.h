// What fonts use of code built elsewhere: textures with a CPU copy of their
// pixels, shaders and sampler states, files of the save area and the game
// bundle, and sprite frames. Until each lands, font_services_pending.cpp and
// font_sprite_pending.cpp stand in for it.
#pragma once

#include <cstdint>

// The CPU copy of a texture's pixels: RGBA8, rows top to bottom, width * 4 bytes a row.
struct TexturePixels {
    int32_t format;
    int32_t width;
    int32_t height;
    uint8_t* bytes;
};

// A blank texture with a CPU copy; -1 when none can be made.
int32_t GR_Texture_CreateEmpty(int32_t width, int32_t height, int32_t format);
// A texture from encoded image bytes (a PNG); -1 when they cannot be decoded.
int32_t GR_Texture_CreateFromImageData(const uint8_t* data, int32_t size);
TexturePixels* GR_Texture_GetPixels(int32_t texture);
// Sends a rectangle of the CPU copy to the device.
void GR_Texture_UpdateRect(int32_t texture, int32_t x, int32_t y, int32_t width, int32_t height);
void GR_Texture_Release(int32_t texture);
// The page's size; false for a page that does not exist.
bool GR_Texture_GetSize(int32_t texture, int32_t* width, int32_t* height);

// Shaders of the game data, by index; null when there is none.
int32_t Shader_Find(const char* name);
void* Shader_GetByIndex(int32_t index);
// A uniform's handle, -1 when the shader lacks it.
int32_t Shader_GetUniform(void* shader, const char* name);
void Shader_SetUniformValues(void* shader, int32_t handle, const float* values, int32_t count);
void* Shader_GetCurrent();
void Shader_SetPending(void* shader);
void Shader_Apply();
int32_t Shader_GetTextureStage(void* shader);
int32_t RenderStateManager_GetSamplerState(int32_t stage, int32_t kind);
void RenderStateManager_SetSamplerState(int32_t stage, int32_t kind, int32_t value);

// Files by name in the save area and beside the game. A loaded file is owned
// by the caller (MM_Free); null when it cannot be read.
bool LoadSave_SaveFileExists(const char* name);
bool LoadSave_BundleFileExists(const char* name);
uint8_t* LoadSave_LoadSaveFile(const char* name, int32_t* size);
uint8_t* LoadSave_LoadBundleFile(const char* name, int32_t* size);
uint8_t* LoadSave_LoadFileToMemory(const char* path, int32_t* size);

// A sprite as a sprite font reads it.
struct FontSpriteFrameBounds {
    float left;
    float right;
};
const char* FontSprite_GetName(int32_t sprite);
int32_t FontSprite_GetFrameCount(int32_t sprite);
// False when the sprite has no frame entries or its first is missing.
bool FontSprite_HasFrameEntries(int32_t sprite);
// The frame's opaque horizontal extent; false when the frame has none.
bool FontSprite_GetFrameBounds(int32_t sprite, int32_t frame, FontSpriteFrameBounds* bounds);
