// Texture groups: named sets of texture pages from the TGIN chunk. A default
// group's pages are inside the game-data file and load with the game; a
// dynamic group's pages are files beside it, loaded on request or on first
// use. Main thread only.
#pragma once

#include <cstdint>

struct ChunkView;

enum TextureGroupLoadType : uint32_t {
    TEXTURE_GROUP_DEFAULT = 0,
    TEXTURE_GROUP_DYNAMIC = 1,
};

struct TextureGroup {
    const char* name;       // in the game-data file
    const char* directory;  // null or empty: beside the game
    const char* extension;  // null or empty: none
    uint32_t loadType;
    uint8_t loaded;   // every page has its own texture
    uint8_t fetched;  // every page is on the device
    uint8_t error;    // some page's file failed to load
    int32_t pageCount;
    int32_t spriteCount;
    int32_t fontCount;
    int32_t tilesetCount;
    int32_t* pages;  // owned; TXTR indices as read, texture ids once remapped
    const int32_t* sprites;
    const int32_t* fonts;
    const int32_t* tilesets;
};

// Status codes of TextureGroup_GetStatus.
enum TextureGroupStatus : int32_t {
    TEXTURE_GROUP_UNKNOWN = -1,
    TEXTURE_GROUP_UNLOADED = 0,
    TEXTURE_GROUP_LOADING = 1,
    TEXTURE_GROUP_LOADED = 2,
    TEXTURE_GROUP_FETCHED = 3,
};

bool TGIN_Load(const ChunkView& chunk);
// After TXTR: the page numbers below the chunk's record count become the
// texture ids made for those records, and every page knows its group.
void TextureGroup_RemapPages(uint32_t txtrCount);
void TextureGroup_MarkPages();
// Forgets the table (before the game data is freed or read again).
void TextureGroups_Forget();

int32_t TextureGroup_Count();
TextureGroup* TextureGroup_Get(int32_t index);
// The first group named so, ignoring case; index set when found.
TextureGroup* TextureGroup_FindByName(const char* name, int32_t* index);
TextureGroup* TextureGroup_FindByTexture(int32_t textureId);
void TextureGroup_UpdateStatus(int32_t index);
int32_t TextureGroup_GetStatus(int32_t index);
// Brings the status of the group holding the texture page up to date.
void GR_Texture_UpdateGroupStatus(int32_t textureId);
