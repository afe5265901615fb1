// Skeleton sprites' shared data: building it from the game data's skeleton
// block or from an atlas and JSON file pair read now, the pages' texture
// hooks, and the queries drawing and the built-ins make.
#include "runner/assets/skeleton_sprite.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <strings.h>

#include "runner/assets/skeleton_block.h"
#include "runner/assets/sprite.h"
#include "runner/core/console.h"
#include "runner/gfx/texture/image_load_request.h"
#include "runner/gfx/texture/texture_page_entry.h"
#include "runner/gfx/texture/texture_pages.h"
#include "runner/image/image_decode.h"
#include "runner/skeleton/skeleton_atlas.h"
#include "runner/skeleton/skeleton_clipper.h"
#include "runner/skeleton/skeleton_data.h"
#include "runner/skeleton/skeleton_json.h"
#include "runner/storage/load_save.h"

SkeletonEmbeddedPages g_SkeletonEmbeddedPages;

namespace {

constexpr int32_t kPageFormatRgba8 = 6;

// Set while CSkeletonSprite::Free disposes an atlas: only then do pages
// give their textures back (a custom attachment's atlas borrows them).
bool s_releaseTextures = false;

int32_t s_loadErrors = 0;
char s_lastLoadError[1024] = "";

// Written on the main thread, and only when they differ, so a parse job
// reading them on a worker never meets a write.
void SkeletonSprite_InstallHooks()
{
    if (g_SkelPageHooks.createTexture != Skeleton_CreatePageTexture ||
        g_SkelPageHooks.disposeTexture != Skeleton_DisposePageTexture)
        g_SkelPageHooks = {Skeleton_CreatePageTexture, Skeleton_DisposePageTexture};
}

// A page image read whole: its pixels, decoded by its first bytes, or null.
uint8_t* SkeletonSprite_DecodePage(const uint8_t* bytes, uint32_t size, int32_t* width, int32_t* height)
{
    if (bytes == nullptr || size < 4) return nullptr;
    if (std::memcmp(bytes, "RAW ", 4) == 0) {
        // Undecoded: the width and height words, then the pixels from byte 16.
        uint32_t w = 0, h = 0;
        if (size < 16) return nullptr;
        std::memcpy(&w, bytes + 4, 4);
        std::memcpy(&h, bytes + 8, 4);
        if (w == 0 || h == 0 || !Image_SizeAllowed(w, h) || (size - 16) / 4 / w < h) return nullptr;
        uint8_t* pixels = Image_AllocPixels(static_cast<int32_t>(w), static_cast<int32_t>(h), false);
        if (pixels == nullptr) return nullptr;
        std::memcpy(pixels, bytes + 16, static_cast<size_t>(w) * h * 4);
        *width = static_cast<int32_t>(w);
        *height = static_cast<int32_t>(h);
        return pixels;
    }
    if (std::memcmp(bytes, "\x89PNG", 4) == 0) return Image_DecodePNG(bytes, size, width, height, false);
    if (std::memcmp(bytes, "fioq", 4) == 0 || std::memcmp(bytes, "2zoq", 4) == 0)
        return Image_DecodeQOI(bytes, size, width, height, false);
    if (std::memcmp(bytes, "GIF8", 4) == 0) return ReadGIF(bytes, size, width, height, false, false);
    if (bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return ReadJPEG(bytes, size, width, height, false);
    return nullptr;
}

// A compressed texture file, which the texture layer takes as it is.
bool SkeletonSprite_IsCompressedTexture(const uint8_t* bytes, uint32_t size)
{
    constexpr uint8_t kTag[4] = {0x13, 0xAB, 0xA1, 0x5C};
    return bytes != nullptr && size >= 4 && std::memcmp(bytes, kTag, 4) == 0;
}

// A page whose image comes from its own file, read now.
void SkeletonSprite_ReadPageImage(SkelAtlasPage* page, const char* path)
{
    uint8_t* bytes = nullptr;
    uint32_t size = 0;
    if (!SaveArea_ReadWholeFile(path, &bytes, &size) && !Bundle_ReadWholeFile(path, &bytes, &size)) return;
    std::unique_ptr<uint8_t[]> file(bytes);
    if (SkeletonSprite_IsCompressedTexture(bytes, size)) {
        // The blocks go to the texture undecoded; the image has no size of
        // its own here, so the page keeps the atlas text's.
        const int32_t texture = GR_Texture_CreateFromTXTR(bytes, size, false);
        if (texture < 0) return;
        (void)file.release();  // the texture owns the bytes now
        page->rendererObject = new SkeletonPageRecord{nullptr, texture, 0};
        return;
    }
    int32_t w = 0, h = 0;
    uint8_t* pixels = SkeletonSprite_DecodePage(bytes, size, &w, &h);
    if (pixels == nullptr) return;
    // The texture takes the image's own size: the atlas text's could differ,
    // and the pixels are only width x height of the image.
    const int32_t texture = GR_Texture_Create(w, h, kPageFormatRgba8, pixels, w * h * 4);
    Image_FreePixels(pixels);
    if (texture < 0) return;
    page->width = w;
    page->height = h;
    page->rendererObject = new SkeletonPageRecord{nullptr, texture, 0};
}

}  // namespace

void Skeleton_CreatePageTexture(SkelAtlasPage* page, const char* path)
{
    if (page == nullptr || page->atlas == nullptr) return;
    if (page->atlas->rendererObject != nullptr) {
        // A load through an image request: the request reads the image later.
        static_cast<ImageLoadRequest*>(page->atlas->rendererObject)->AddPage(path, page);
        return;
    }
    SkeletonEmbeddedPages& table = g_SkeletonEmbeddedPages;
    if (table.count == 0) {
        SkeletonSprite_ReadPageImage(page, path);
        return;
    }
    // Pages past the last description take the last one.
    const auto at = static_cast<size_t>(table.next);
    page->rendererObject = new SkeletonPageRecord{table.entries[at], -1, 0};
    page->width = table.width[at];
    page->height = table.height[at];
    if (table.next < table.count - 1) ++table.next;
}

void Skeleton_DisposePageTexture(SkelAtlasPage* page)
{
    if (!s_releaseTextures || page == nullptr || page->rendererObject == nullptr) return;
    auto* record = static_cast<SkeletonPageRecord*>(page->rendererObject);
    if (record->texture != -1 && record->borrowed == 0) GR_Texture_Release(record->texture);
    delete record;
    page->rendererObject = nullptr;
}

CSkeletonSprite::CSkeletonSprite(const uint8_t* text, int32_t jsonLength, int32_t atlasLength, uint32_t w1,
                                 uint32_t w2, uint32_t w3)
{
    SkeletonEmbeddedPages& table = g_SkeletonEmbeddedPages;
    table.count = 1;
    table.next = 0;
    if (table.entries.empty()) {
        table.width.resize(1);
        table.height.resize(1);
        table.third.resize(1);
        table.entries.resize(1);
    }
    table.width[0] = static_cast<int32_t>(w2);
    table.height[0] = static_cast<int32_t>(w3);
    table.third[0] = static_cast<int32_t>(w1);
    // These blocks name no frame entry for their page: rather than one a
    // block read earlier left in the table, the page gets none, and its
    // attachments are not drawn.
    table.entries[0] = nullptr;
    BuildFromBlock(text, jsonLength, atlasLength);
}

CSkeletonSprite::CSkeletonSprite(const uint8_t* text, int32_t jsonLength, int32_t atlasLength, int32_t pageCount,
                                 const uint8_t* pages, TexturePageEntry* const* entries, int32_t entryCount)
{
    SkeletonEmbeddedPages& table = g_SkeletonEmbeddedPages;
    const auto count = static_cast<size_t>(pageCount > 0 ? pageCount : 0);
    if (table.entries.size() < count) {
        table.width.resize(count);
        table.height.resize(count);
        table.third.resize(count);
        table.entries.resize(count);
    }
    table.count = static_cast<int32_t>(count);
    table.next = 0;
    for (size_t i = 0; i < count; ++i) {
        uint32_t words[3];
        std::memcpy(words, pages + i * 12, sizeof words);
        table.width[i] = static_cast<int32_t>(words[0]);
        table.height[i] = static_cast<int32_t>(words[1]);
        table.third[i] = static_cast<int32_t>(words[2]);
        // A page with no entry of its own (more pages than entries) gets none.
        table.entries[i] = entries != nullptr && static_cast<int32_t>(i) < entryCount ? entries[i] : nullptr;
    }
    BuildFromBlock(text, jsonLength, atlasLength);
}

void CSkeletonSprite::BuildFromBlock(const uint8_t* text, int32_t jsonLength, int32_t atlasLength)
{
    // The texts are unscrambled into a copy, so the game data keeps its
    // bytes and a record read twice reads the same skeleton.
    const auto jsonBytes = static_cast<size_t>(jsonLength), atlasBytes = static_cast<size_t>(atlasLength);
    std::unique_ptr<uint8_t[]> plain(new uint8_t[jsonBytes + atlasBytes + 1]);
    std::memcpy(plain.get(), text, jsonBytes + atlasBytes);
    Skeleton_UnscrambleText(plain.get(), jsonBytes);
    Skeleton_UnscrambleText(plain.get() + jsonBytes, atlasBytes);
    SkeletonSprite_InstallHooks();
    std::string error;
    atlas = SkelAtlas::Create(reinterpret_cast<const char*>(plain.get()) + jsonBytes, atlasLength, "", nullptr, &error);
    json = new SkelJsonReader(atlas);
    if (atlas != nullptr) data = json->ReadSkeletonData(reinterpret_cast<const char*>(plain.get()), jsonLength);
    m_error = atlas == nullptr ? error : data == nullptr ? json->Error() : std::string();
    premultiplied = 0;
}

void CSkeletonSprite::Free()
{
    delete data;
    data = nullptr;
    delete json;
    json = nullptr;
    delete clipper;
    clipper = nullptr;
    if (atlas != nullptr) {
        SkeletonSprite_InstallHooks();
        s_releaseTextures = true;
        SkelAtlas::Dispose(atlas);
        s_releaseTextures = false;
        atlas = nullptr;
    }
}

int32_t CSkeletonSprite::GetPageTexture(int32_t n) const
{
    if (atlas == nullptr || atlas->PageCount() == 0) return -1;
    const SkelAtlasPage* page = n >= 0 && n < atlas->PageCount() ? atlas->Page(n) : atlas->FirstPage();
    const auto* record = static_cast<const SkeletonPageRecord*>(page->rendererObject);
    // While a request is under way the pages hold no records yet.
    if (record == nullptr || atlas->rendererObject != nullptr) return -1;
    return record->entry != nullptr ? record->entry->texture : record->texture;
}

int32_t CSkeletonSprite::GetPageCount() const { return atlas != nullptr ? atlas->PageCount() : 0; }

std::vector<std::string> CSkeletonSprite::GetSlotAttachmentNames(const char* slotName) const
{
    std::vector<std::string> names;
    const SkelSlotData* slot = data != nullptr && slotName != nullptr ? data->FindSlot(slotName) : nullptr;
    if (slot == nullptr) return names;
    std::set<std::string> found;
    for (const auto& skin : data->skins)
        for (const auto& [key, attachment] : skin->GetEntries())
            if (key.slot == slot->index) found.insert(key.name);
    names.assign(found.begin(), found.end());
    return names;
}

bool CSkeletonSprite::LoadFromFile(const char* path, int32_t requestId)
{
    if (path == nullptr) return false;
    const std::string whole = path;
    // Names are read from the top of the save area and of the game's folder:
    // a name without a folder separator lies there, its folder empty.
    const size_t found = whole.find_last_of("/\\");
    const size_t start = found == std::string::npos ? 0 : found + 1;
    const size_t dot = whole.find_last_of('.');
    const bool dotted = dot != std::string::npos && dot >= start;
    const std::string folder = whole.substr(0, start);
    const std::string base = dotted ? whole.substr(start, dot - start) : whole.substr(start);
    // A JSON name keeps its own extension's case: file names here are case-sensitive.
    const bool named = dotted && whole.size() - dot == 5 && strncasecmp(whole.c_str() + dot, ".json", 5) == 0;
    const std::string jsonName = named ? whole : folder + base + ".json";
    g_SkeletonEmbeddedPages.count = 0;
    SkeletonSprite_InstallHooks();
    if (requestId < 0) return LoadFiles(folder + base + ".atlas", jsonName, folder);
    LoadFilesAsync(folder + base + ".atlas", jsonName, folder, requestId);
    return true;
}

bool CSkeletonSprite::LoadFiles(const std::string& atlasName, const std::string& jsonName, const std::string& folder)
{
    uint8_t *atlasBytes = nullptr, *jsonBytes = nullptr;
    uint32_t atlasSize = 0, jsonSize = 0;
    const bool atlasRead = SaveArea_ReadWholeFile(atlasName.c_str(), &atlasBytes, &atlasSize) ||
                           Bundle_ReadWholeFile(atlasName.c_str(), &atlasBytes, &atlasSize);
    const bool jsonRead = SaveArea_ReadWholeFile(jsonName.c_str(), &jsonBytes, &jsonSize) ||
                          Bundle_ReadWholeFile(jsonName.c_str(), &jsonBytes, &jsonSize);
    const std::unique_ptr<uint8_t[]> atlasFile(atlasBytes), jsonFile(jsonBytes);
    if (!atlasRead || !jsonRead) return false;
    Free();
    SkeletonSprite_InstallHooks();
    std::string error;
    atlas = SkelAtlas::Create(reinterpret_cast<const char*>(atlasBytes), static_cast<int32_t>(atlasSize),
                              folder.c_str(), nullptr, &error);
    if (atlas == nullptr) {
        m_error = error;
        g_DebugConsole->Output("Error: %s\n", error.c_str());
        return false;
    }
    if (!atlas->Regions().empty()) {
        const SkelAtlasRegion& first = *atlas->Regions().front();
        g_DebugConsole->Output("First region name: %s, x: %d, y: %d\n", first.name.c_str(), first.x, first.y);
    }
    if (const SkelAtlasPage* page = atlas->FirstPage())
        g_DebugConsole->Output("First page name: %s, size: %d, %d\n", page->name.c_str(), page->width, page->height);
    json = new SkelJsonReader(atlas);
    data = json->ReadSkeletonData(reinterpret_cast<const char*>(jsonBytes), static_cast<int32_t>(jsonSize));
    if (data == nullptr) {
        m_error = json->Error();
        g_DebugConsole->Output("Error: %s\n", json->Error().c_str());
        return false;
    }
    m_error.clear();
    if (data->defaultSkin != nullptr) g_DebugConsole->Output("Default skin name: %s\n", data->defaultSkin->name.c_str());
    return true;
}

int32_t Skeleton_LoadErrorCount() { return s_loadErrors; }
const char* Skeleton_LastLoadError() { return s_lastLoadError; }

const char* Skeleton_RecordLoadError(const char* spriteName, const char* reason)
{
    ++s_loadErrors;
    std::snprintf(s_lastLoadError, sizeof s_lastLoadError, "Spine Error Detected: %s - %s\n",
                  spriteName != nullptr ? spriteName : "", reason != nullptr ? reason : "");
    return s_lastLoadError;
}

void Skeleton_ResetLoadErrors()
{
    s_loadErrors = 0;
    s_lastLoadError[0] = '\0';
}
