// The built-in shape textures and their replacements among the game's
// embedded images.
#include <cstdint>
#include <cstring>

#include "runner/gfx/runner_resources.h"
#include "runner/gfx/texture/texture.h"
#include "runner/gfx/texture/texture_pages.h"
#include "runner/particles/particle_assets.h"

namespace {

// Keeps a texture for each built-in shape, a plain white one in the last slot, and a table of
// embedded images found by name. Creation frees the old set first, so it can be repeated; the
// embedded images are looked up separately and freeing leaves them alone. The order of these names
// decides which shape number a replacement belongs to.
constexpr const char* kShapeNames[kParticleShapeCount] = {
    "pt_shape_pixel", "pt_shape_disk",  "pt_shape_square", "pt_shape_line",      "pt_shape_star",
    "pt_shape_circle", "pt_shape_ring", "pt_shape_sphere", "pt_shape_flare",     "pt_shape_spark",
    "pt_shape_explosion", "pt_shape_cloud", "pt_shape_smoke", "pt_shape_snow"};
constexpr int32_t kWhiteSize = 64;

Texture* s_textures[kParticleTextureCount] = {};
// Loaded with the shapes; nothing draws with it.
Texture* s_spareTexture = nullptr;
const EmbeddedImage* s_replacements[kParticleShapeCount] = {};

void PutWord(uint8_t* at, uint32_t value) { std::memcpy(at, &value, 4); }

}  // namespace

void Particle_CreateShapeTextures()
{
    Particle_FreeShapeTextures();
    // Image numbers start at 1 while shapes start at 0, so shape 0 loads image 1.
    for (int32_t s = 0; s < kParticleShapeCount; ++s) s_textures[s] = RunnerResources_LoadImage(s + 1);
    s_spareTexture = RunnerResources_LoadImage(16);
    // A plain white image in the raw format; the texture owns the block from here on.
    const uint32_t size = 16 + kWhiteSize * kWhiteSize * 4;
    // A 16-byte header and 64 * 64 pixels of 4 bytes: 16 + 16384 = 16400 bytes.
    auto* raw = new uint8_t[size];
    std::memcpy(raw, "RAW ", 4);
    PutWord(raw + 4, kWhiteSize);
    PutWord(raw + 8, kWhiteSize);
    PutWord(raw + 12, 0);
    std::memset(raw + 16, 0xff, size - 16);
    TextureInfo info;
    s_textures[kParticleTextureCount - 1] = Graphics::CreateTextureFromData(raw, size, &info, 0, false);
    // Ownership passes only on success, so a failed creation leaves the block to be freed here.
    if (s_textures[kParticleTextureCount - 1] == nullptr) delete[] raw;
}

void Particle_FreeShapeTextures()
{
    // Taken by reference so that the null lands in the table and a second call frees nothing
    // twice.
    for (Texture*& texture : s_textures) {
        if (texture != nullptr) Graphics::FreeTexture(texture);
        texture = nullptr;
    }
    if (s_spareTexture != nullptr) Graphics::FreeTexture(s_spareTexture);
    s_spareTexture = nullptr;
}

Texture* Particle_GetShapeTexture(int32_t slot)
{
    return slot >= 0 && slot < kParticleTextureCount ? s_textures[slot] : nullptr;
}

void Particle_FindShapeImages()
{
    for (int32_t s = 0; s < kParticleShapeCount; ++s) s_replacements[s] = EmbeddedImage_Find(kShapeNames[s], true);
}

const EmbeddedImage* Particle_GetShapeReplacement(int32_t shape)
{
    return shape >= 0 && shape < kParticleShapeCount ? s_replacements[shape] : nullptr;
}
