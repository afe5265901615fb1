// Texture pages: the global table whose slot index is the texture id that
// sprites, fonts, backgrounds, surfaces and particles keep. A page holds a
// device texture (or none while it is not loaded), the size it stands for
// and its texel size. Pages come from the game-data file (TXTR), from raw
// pixels, encoded images and CPU bitmaps, and as surface targets. Images on
// a page are located by TexturePageEntry records (TPAG); the embedded-image
// table (EMBI) names some of them. Main thread only.
#pragma once

#include <cstdint>

#include "runner/gfx/texture/texture_page_entry.h"

struct Texture;
struct ChunkView;

struct TexturePage {
    Texture* texture = nullptr;  // null while not loaded
    uint16_t width = 0;          // the size the page stands for
    uint16_t height = 0;
    float texelWidth = 1.0f;  // 1 / the device texture's size
    float texelHeight = 1.0f;
    uint16_t textureWidth = 0;  // the device texture's size as made
    uint16_t textureHeight = 0;
    uint32_t mipLimit = 0;
    int32_t txtrIndex = -1;  // -1: made at run time
    uint32_t fileNumber = 0;
    int32_t group = -1;
    int32_t loadError = 0;
    uint8_t inUse = 0;
    uint8_t borrowed = 0;  // texture lent by the fallback image; never freed through this page
    uint8_t internal = 0;
};

// The number of slots; a texture id is valid below it.
extern int32_t g_TexturePageCount;

// The page of a texture id; null for an id outside the table or a free slot.
TexturePage* GR_Texture_GetPage(int32_t textureId);

// Slots: the lowest free one is handed out before the table grows.
int32_t GR_Texture_AllocSlot();
// Frees the page's own device texture and marks its group no longer loaded;
// a page made at run time frees its slot.
void GR_Texture_Release(int32_t textureId);
void GR_Texture_FreeAll();
// Game shut-down: every page and surface goes, so a game started again in
// the same process begins with none.
void Texture_FreeAll();
// Forgets every page record; device textures are left alone.
void GR_Texture_ClearTable();
// At graphics start-up: the table empty.
void TexturePages_Reset();

// Page creation; each answers the new texture id, -1 on failure.
// Pixels whose size is not width x height x bytes per pixel of the format are
// taken as an encoded image.
int32_t GR_Texture_Create(int32_t width, int32_t height, int32_t surfaceFormat, const void* pixels, int32_t size);
// Data inside the game-data file stays there; without data an external page of 1 x 1.
int32_t GR_Texture_CreateFromTXTR(const uint8_t* data, uint32_t size, bool scalable);
// White with the 8-bit coverage map as alpha.
int32_t GR_Texture_CreateFromAlphaMap(int32_t width, int32_t height, const uint8_t* coverage);
// A texture without CPU pixels; a render target when asked, with a depth
// buffer while surface depth buffers are on.
int32_t GR_Texture_CreateForSurface(int32_t width, int32_t height, bool renderTarget, uint32_t extraFlags,
                                    uint32_t surfaceFormat);

// GR_Texture_Get and GR_Texture_EnsureLoaded, which load pages on demand,
// are the texture load manager's (texture_load_manager.h).

// The page's own device texture, the page loaded on demand as for drawing
// (texture_load_access.cpp); null for an id that holds none and for a page
// that is still lent the fallback image's texture.
Texture* GR_Texture_GetDeviceTexture(int32_t textureId);

// Entries of the TPAG chunk, in chunk order.
int32_t TPAG_GetCount();
TexturePageEntry* TPAG_GetEntry(int32_t index);
// The entry that starts at a file offset of the game data; null for an
// offset that is no entry of the TPAG chunk, so readers of other chunks never
// follow a corrupt offset.
TexturePageEntry* TPAG_EntryAtFileOffset(uint32_t fileOffset);

// Entries given to game code are handles, never addresses: a handle is
// above any texture id and names a registered entry. Entries of the game
// data are registered when read; entries made at run time register here and
// unregister before they are freed.
int64_t TexturePageEntry_Register(TexturePageEntry* entry);
void TexturePageEntry_Unregister(TexturePageEntry* entry);
int64_t TexturePageEntry_ToHandle(const TexturePageEntry* entry);
// Null for a value that is no live handle.
TexturePageEntry* TexturePageEntry_FromHandle(int64_t handle);
bool TexturePageEntry_IsHandle(int64_t value);

// Chunk readers and the game data's pages and entries, forgotten (and the
// pages freed) before the game data is freed or read again.
bool TPAG_Load(const ChunkView& chunk);
bool TXTR_Load(const ChunkView& chunk);
bool EMBI_Load(const ChunkView& chunk);
// After the chunk walk: texture-page entries read with no TXTR chunk to name
// their pages fail the load (after a report).
bool TexturePageChunks_CheckComplete();
void TexturePages_ForgetGameData();
// The texture id made for a TXTR record; -1 for none.
int32_t TXTR_GetTextureId(int32_t txtrIndex);

struct EmbeddedImage {
    const char* name;
    TexturePageEntry* entry;
};
// With substring true, the first entry whose name contains the text.
const EmbeddedImage* EmbeddedImage_Find(const char* name, bool substring);
// The first embedded image whose name contains "fallbacktexture", or null.
void Texture_InitFallback();
const EmbeddedImage* Texture_GetFallback();

// A quad on a texture page as two triangles of the textured format:
// (corner 1, 2, 3) and (3, 4, 1), at the current drawing depth.
bool GR_Texture_DrawQuad(int32_t textureId, float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                         float y4, float tu0, float tv0, float tu1, float tv1, uint32_t c1, uint32_t c2, uint32_t c3,
                         uint32_t c4);
