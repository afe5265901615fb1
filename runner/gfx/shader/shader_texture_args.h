// Texture arguments of the shader built-ins: a page index or a page-entry
// handle, resolved to a page that is on the device. An index comes as a real
// or an integer (surface_get_texture gives a 64-bit one), a handle as the
// pointer sprite_get_texture gives or as a number.
#pragma once

#include <cstdint>

struct RValue;

// A texture argument's page, loaded through the texture load manager as any
// drawing of it would be; false when the value names no page or the page is
// not resident (yet, when it loads in the background).
bool TextureArg_MakeResident(const RValue* value, int32_t* page);
// The page a page-entry handle names, resident or not; false for other values.
bool TextureArg_PageOfEntry(const RValue* value, int32_t* page);
// The number a texture argument carries; false for a value of no number kind.
bool TextureArg_Number(const RValue* value, int64_t* number);
int32_t TexturePages_Count();
// A resident page's texel size (1 / its width and height); false when it is not resident.
bool TexturePage_GetTexelSize(int32_t page, float* width, float* height);
