// The texture-group table and the TGIN chunk. Every offset and count of the
// chunk is checked against the file; a group that does not fit fails the
// load.
#include "runner/gfx/texture/texture_groups.h"

#include <cstring>
#include <vector>

#include "platform/kernel/locale_text.h"
#include "runner/gamedata/chunk_view.h"
#include "runner/gamedata/game_data.h"
#include "runner/gfx/debug2d/debug_2d.h"
#include "runner/gfx/texture/texture.h"
#include "runner/gfx/texture/texture_load_manager.h"
#include "runner/gfx/texture/texture_pages.h"

namespace {

// In the chunk's order; a group's index here is the number pages and load requests know it by.
// Pointers handed out by the lookups point into this vector and end with TextureGroups_Forget.
std::vector<TextureGroup> s_textureGroups;

bool TextureGroupChunk_Word(const ChunkView& chunk, uint32_t fileOffset, uint32_t* value)
{
    // The first test keeps the subtraction from wrapping. Adding 4 to the offset instead could
    // overflow for an offset near the top of the 32-bit range and pass.
    if (fileOffset > chunk.fileSize || chunk.fileSize - fileOffset < 4) return false;
    std::memcpy(value, chunk.file + fileOffset, 4);
    return true;
}

// A text at a file offset must end inside the file.
bool TextureGroupChunk_Text(const ChunkView& chunk, uint32_t fileOffset, const char** text)
{
    *text = nullptr;
    // Offset 0 stands for no text and succeeds with null; TGIN_Load allows that for the directory
    // and extension but not for the name.
    if (fileOffset == 0) return true;
    if (fileOffset >= chunk.fileSize) return false;
    // The search stops at the end of the file, so a text without a closing zero is refused and
    // never read past the end.
    const void* end = std::memchr(chunk.file + fileOffset, 0, chunk.fileSize - fileOffset);
    if (end == nullptr) return false;
    *text = reinterpret_cast<const char*>(chunk.file + fileOffset);
    return true;
}

// A list: a count, then that many 32-bit values, all inside the file and
// 4-byte aligned so they can be read in place.
bool TextureGroupChunk_List(const ChunkView& chunk, uint32_t fileOffset, int32_t* count, const int32_t** values)
{
    uint32_t n = 0;
    if (!TextureGroupChunk_Word(chunk, fileOffset, &n) || (fileOffset & 3) != 0) return false;
    // The count word was just read, so at least 4 bytes remain and the subtraction can't wrap.
    // Dividing the room avoids multiplying an untested count: with 20 bytes from the offset on, at
    // most (20 - 4) / 4 = 4 values fit.
    if (n > (chunk.fileSize - fileOffset - 4) / 4) return false;
    *count = static_cast<int32_t>(n);
    *values = reinterpret_cast<const int32_t*>(chunk.file + fileOffset + 4);
    return true;
}

}  // namespace

// The overlay draws the groups' display (texture_group_info.cpp) while its
// texture-group bit is set.
[[maybe_unused]] static const bool s_groupInfoHooked =
    (g_Debug2DDisplays.textureGroups = TextureLoadManager::ShowGroupInfo, true);

void TextureGroups_Forget()
{
    // Only the page list is owned. The names and the other lists point into the game data, which
    // must outlive the table.
    for (TextureGroup& group : s_textureGroups) delete[] group.pages;
    s_textureGroups.clear();
}

bool TGIN_Load(const ChunkView& chunk)
{
    TextureGroups_Forget();
    uint32_t version = 0;
    uint32_t count = 0;
    if (!chunk.Word(0, &version) || !chunk.Word(4, &count)) {
        GameData_Fail("Chunk TGIN of %u bytes is too short for its version and count", chunk.length);
        return false;
    }
    if (version > 1) {
        GameData_Fail("Chunk TGIN is of version %u; only versions 0 and 1 can be loaded", version);
        return false;
    }
    // Both header words were read, so the length is at least 8. A chunk of 28 bytes has room for
    // (28 - 8) / 4 = 5 group offsets.
    if (count > (chunk.length - 8) / 4) {
        GameData_Fail("TGIN claims %u texture groups, more than the chunk holds", count);
        return false;
    }
    s_textureGroups.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t offset = 0;
        // The result needs no test, because the count was checked against the chunk's length
        // above.
        chunk.Word(8 + 4 * i, &offset);
        uint32_t words[8] = {};
        // Group offsets count from the start of the file, not of the chunk. The eight words are
        // the offsets of name, directory and extension, the load type, then the offsets of the
        // page, sprite, font and tileset lists.
        bool ok = offset != 0 && offset <= chunk.fileSize && chunk.fileSize - offset >= sizeof words;
        if (ok) std::memcpy(words, chunk.file + offset, sizeof words);
        TextureGroup group{};
        const int32_t* pages = nullptr;
        // The chain stops at the first part that does not fit, so later offsets are not followed
        // once one has failed.
        ok = ok && TextureGroupChunk_Text(chunk, words[0], &group.name) && group.name != nullptr &&
             TextureGroupChunk_Text(chunk, words[1], &group.directory) &&
             TextureGroupChunk_Text(chunk, words[2], &group.extension) &&
             TextureGroupChunk_List(chunk, words[4], &group.pageCount, &pages) &&
             TextureGroupChunk_List(chunk, words[5], &group.spriteCount, &group.sprites) &&
             TextureGroupChunk_List(chunk, words[6], &group.fontCount, &group.fonts) &&
             TextureGroupChunk_List(chunk, words[7], &group.tilesetCount, &group.tilesets);
        if (!ok) {
            GameData_Fail("Texture group %u does not fit in the file", i);
            // Groups read so far are dropped too, so a failed load leaves an empty table. The
            // failing group has not allocated its page list yet, so nothing of it is left behind.
            TextureGroups_Forget();
            return false;
        }
        group.loadType = words[3];
        // A default group counts as loaded from the start, while its fetched flag stays 0 until
        // TextureGroup_UpdateStatus finds the pages on the device.
        group.loaded = group.loadType == TEXTURE_GROUP_DEFAULT ? 1 : 0;
        // The pages are copied because TextureGroup_RemapPages rewrites them, while the other
        // lists are read in place. The extra element keeps the allocation from being empty for a
        // group without pages.
        group.pages = new int32_t[static_cast<size_t>(group.pageCount) + 1];
        if (group.pageCount > 0)
            std::memcpy(group.pages, pages, sizeof(int32_t) * static_cast<size_t>(group.pageCount));
        s_textureGroups.push_back(group);
    }
    return true;
}

void TextureGroup_RemapPages(uint32_t txtrCount)
{
    // A number the chunk has no record for is kept as it is, and names no page.
    for (TextureGroup& group : s_textureGroups)
        for (int32_t i = 0; i < group.pageCount; ++i)
            if (static_cast<uint32_t>(group.pages[i]) < txtrCount) group.pages[i] = TXTR_GetTextureId(group.pages[i]);
}

void TextureGroup_MarkPages()
{
    for (size_t g = 0; g < s_textureGroups.size(); ++g) {
        const TextureGroup& group = s_textureGroups[g];
        for (int32_t i = 0; i < group.pageCount; ++i) {
            if (TexturePage* page = GR_Texture_GetPage(group.pages[i])) {
                // A page listed by several groups ends up with the last of them, since each group
                // overwrites the number.
                page->group = static_cast<int32_t>(g);
                // The runner's own groups load on demand even in explicit mode.
                if (std::strncmp(group.name, "__OV__", 6) == 0) page->internal = 1;
            }
        }
    }
}

int32_t TextureGroup_Count() { return static_cast<int32_t>(s_textureGroups.size()); }

TextureGroup* TextureGroup_Get(int32_t index)
{
    // Out-of-range numbers give null, so callers can pass a page's group number without checking
    // it first.
    if (index < 0 || index >= TextureGroup_Count()) return nullptr;
    return &s_textureGroups[static_cast<size_t>(index)];
}

TextureGroup* TextureGroup_FindByName(const char* name, int32_t* index)
{
    if (name == nullptr) return nullptr;
    for (size_t i = 0; i < s_textureGroups.size(); ++i) {
        if (LocaleText_CompareNoCase(s_textureGroups[i].name, name) == 0) {
            if (index != nullptr) *index = static_cast<int32_t>(i);
            return &s_textureGroups[i];
        }
    }
    return nullptr;
}

TextureGroup* TextureGroup_FindByTexture(int32_t textureId)
{
    // Matches texture ids only after the remap; before it the lists hold the chunk's indices. The
    // first group listing the page wins.
    for (TextureGroup& group : s_textureGroups)
        for (int32_t i = 0; i < group.pageCount; ++i)
            if (group.pages[i] == textureId) return &group;
    return nullptr;
}

void TextureGroup_UpdateStatus(int32_t index)
{
    TextureGroup* group = TextureGroup_Get(index);
    if (group == nullptr) return;
    // Starts from the best case and lets the pages take it back, so a group without pages ends as
    // loaded and fetched.
    group->loaded = 1;
    group->fetched = 1;
    group->error = 0;
    for (int32_t i = 0; i < group->pageCount; ++i) {
        const TexturePage* page = GR_Texture_GetPage(group->pages[i]);
        if (page == nullptr) {
            group->loaded = group->fetched = 0;
            return;
        }
        if (page->loadError != 0) group->error = 1;
        // A borrowed texture is another page's, so the page does not count as loaded. The walk
        // ends here, and a load error on a later page is not noted in this pass.
        if (page->texture == nullptr || page->borrowed != 0) {
            group->loaded = group->fetched = 0;
            return;
        }
        // A page off the device only clears the fetched flag and the walk goes on: three loaded
        // pages with one off the device give loaded 1 and fetched 0.
        if ((page->texture->flags & TEXTURE_ON_DEVICE) == 0) group->fetched = 0;
    }
}

int32_t TextureGroup_GetStatus(int32_t index)
{
    const TextureGroup* group = TextureGroup_Get(index);
    if (group == nullptr || g_pTextureLoadManager == nullptr) return TEXTURE_GROUP_UNKNOWN;
    // The flags are those left by the last TextureGroup_UpdateStatus; nothing is recomputed here.
    // Fetched wins over a pending request, and a request changes the answer only for a group not
    // yet loaded, from unloaded to loading.
    if (group->fetched != 0) return TEXTURE_GROUP_FETCHED;
    if (g_pTextureLoadManager->FindGroupRequest(index, false) >= 0)
        return group->loaded != 0 ? TEXTURE_GROUP_LOADED : TEXTURE_GROUP_LOADING;
    return group->loaded != 0 ? TEXTURE_GROUP_LOADED : TEXTURE_GROUP_UNLOADED;
}

void GR_Texture_UpdateGroupStatus(int32_t textureId)
{
    if (const TexturePage* page = GR_Texture_GetPage(textureId)) TextureGroup_UpdateStatus(page->group);
}
