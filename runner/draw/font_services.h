// What fonts use of code built elsewhere: shaders, files of the save area
// and the game bundle, and sprite frames (font_sprite_frames.cpp). Until the
// file services land (W2.05), font_services_pending.cpp stands in for them.
#pragma once

#include <cstdint>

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
// A frame of the sprite with its origin at (x, y); angles in degrees.
void FontSprite_Draw(int32_t sprite, int32_t frame, float x, float y, float xscale, float yscale, float angle,
                     uint32_t colour, float alpha);
// A rectangle of the frame with its top-left at (x, y), the corners in the
// colours top-left, top-right, bottom-right, bottom-left.
void FontSprite_DrawGeneral(int32_t sprite, int32_t frame, float left, float top, float width, float height, float x,
                            float y, float xscale, float yscale, float angle, const uint32_t colours[4], float alpha);
