// Skeleton files loaded through an image load request: the atlas and JSON
// files are read (the save area's at once, the bundle's on a worker), a
// parse job waits for both and reads the skeleton with the request as the
// atlas's renderer object, so the pages join the request's files; once the
// manager has read and decoded them, BindLoadedTextures gives them textures.
// Every file read ends in a count-off, found or not, so a request whose file
// exists nowhere ends (status -4) rather than waiting for ever.
#include <cstring>
#include <memory>
#include <string>

#include "runner/assets/skeleton_sprite.h"
#include "runner/core/console.h"
#include "runner/core/job_manager.h"
#include "runner/gfx/texture/image_load_request.h"
#include "runner/gfx/texture/texture_load_manager.h"
#include "runner/gfx/texture/texture_pages.h"
#include "runner/skeleton/skeleton_atlas.h"
#include "runner/skeleton/skeleton_data.h"
#include "runner/skeleton/skeleton_json.h"
#include "runner/storage/load_save.h"

namespace {

constexpr int32_t kAsyncFormatRgba8 = 6;

// Which file of the request a read is for: the id shifted up, bit 0 set for the JSON file.
int64_t SkeletonAsync_Cookie(int32_t requestId, bool jsonFile)
{
    return (static_cast<int64_t>(requestId) << 1) | (jsonFile ? 1 : 0);
}

// Stores one file's bytes in the request (or counts it missing) and counts it off.
void SkeletonAsync_Store(uint8_t* data, uint32_t size, int64_t cookie)
{
    if (g_pTextureLoadManager == nullptr) {
        delete[] data;
        return;
    }
    MutexLock lock(g_pTextureLoadManager->Lock());
    ImageLoadRequest* request = g_pTextureLoadManager->FindRequest(static_cast<int32_t>(cookie >> 1));
    if (request == nullptr) {
        delete[] data;
        return;
    }
    if (data != nullptr && size >= 1) {
        const bool jsonFile = (cookie & 1) != 0;
        delete[] (jsonFile ? request->jsonData : request->atlasData).exchange(data);
        (jsonFile ? request->jsonSize : request->atlasSize).exchange(size);
    } else {
        delete[] data;
        request->filesMissing.fetch_add(1);
    }
    request->pending.fetch_sub(1);
}

void SkeletonAsync_Parse(void* argument)
{
    if (g_pTextureLoadManager == nullptr) return;
    MutexLock lock(g_pTextureLoadManager->Lock());
    ImageLoadRequest* request =
        g_pTextureLoadManager->FindRequest(static_cast<int32_t>(reinterpret_cast<intptr_t>(argument)));
    if (request == nullptr) return;
    if (request->skeleton == nullptr) {
        request->state.store(IMAGE_LOAD_NO_PAGES);
        return;
    }
    if (request->pending.load() > 0) {
        if (g_pJobManager->SubmitJob(SkeletonAsync_Parse, argument, -1, nullptr, 0, false) < 0)
            request->state.store(IMAGE_LOAD_NOT_READ);
        return;
    }
    if (request->filesMissing.load() > 0 || request->atlasData.load() == nullptr ||
        request->jsonData.load() == nullptr) {
        request->state.store(IMAGE_LOAD_NOT_READ);
        return;
    }
    auto* skeleton = static_cast<CSkeletonSprite*>(request->skeleton);
    const bool read = skeleton->ParseLoaded(reinterpret_cast<const char*>(request->atlasData.load()),
                                            request->atlasSize.load(),
                                            reinterpret_cast<const char*>(request->jsonData.load()),
                                            request->jsonSize.load(), request->skeletonFolder, request);
    // Files that do not parse end the request as files that are missing do.
    if (!read) g_ErrorConsole->Output("Error: %s\n", skeleton->LastError());
    request->state.store(read ? IMAGE_LOAD_READ_PAGES : IMAGE_LOAD_NOT_READ);
}

char* SkeletonAsync_CopyText(const std::string& text)
{
    auto* copy = new char[text.size() + 1];
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

}  // namespace

void CSkeletonSprite::LoadFilesAsync(const std::string& atlasName, const std::string& jsonName,
                                     const std::string& folder, int32_t requestId)
{
    if (g_pTextureLoadManager == nullptr) return;
    ImageLoadRequest* request = g_pTextureLoadManager->FindRequest(requestId);
    if (request == nullptr) return;
    delete[] request->skeletonFolder;
    request->skeletonFolder = SkeletonAsync_CopyText(folder);
    request->pending.exchange(2);
    request->filesMissing.store(0);
    const std::string names[2] = {atlasName, jsonName};
    for (int32_t i = 0; i < 2; ++i) {
        const char* name = names[i].c_str();
        const int64_t cookie = SkeletonAsync_Cookie(requestId, i == 1);
        uint8_t* data = nullptr;
        uint32_t size = 0;
        if (SaveArea_ReadWholeFile(name, &data, &size)) {
            SkeletonAsync_Store(data, size, cookie);
        } else if (!LoadSave_BundleFileExists(name) || !LoadSave_LoadBundleFileAsync(name, SkeletonAsync_Store, cookie)) {
            // Found nowhere (or no worker to read it): counted off as missing.
            SkeletonAsync_Store(nullptr, 0, cookie);
        }
    }
    void* argument = reinterpret_cast<void*>(static_cast<intptr_t>(requestId));
    if (g_pJobManager == nullptr || g_pJobManager->SubmitJob(SkeletonAsync_Parse, argument, -1, nullptr, 0, false) < 0)
        request->state.store(IMAGE_LOAD_NOT_READ);
}

bool CSkeletonSprite::ParseLoaded(const char* atlasText, uint32_t atlasSize, const char* jsonText, uint32_t jsonSize,
                                  const char* folder, void* request)
{
    Free();
    std::string error;
    atlas = SkelAtlas::Create(atlasText, static_cast<int32_t>(atlasSize), folder, request, &error);
    if (atlas == nullptr) {
        m_error = error;
        return false;
    }
    json = new SkelJsonReader(atlas);
    data = json->ReadSkeletonData(jsonText, static_cast<int32_t>(jsonSize));
    m_error = data == nullptr ? json->Error() : std::string();
    return data != nullptr;
}

bool CSkeletonSprite::BindLoadedTextures(int32_t requestId)
{
    ImageLoadRequest* request = g_pTextureLoadManager != nullptr ? g_pTextureLoadManager->FindRequest(requestId)
                                                                  : nullptr;
    if (request == nullptr || request->skeleton != this || atlas == nullptr || atlas->rendererObject != request)
        return false;
    for (int32_t i = 0; i < request->pageCount; ++i) {
        auto* page = request->pageObjects != nullptr ? static_cast<SkelAtlasPage*>(request->pageObjects[i]) : nullptr;
        if (page == nullptr) continue;
        int32_t texture = -1;
        if (request->pagePixels != nullptr && request->pagePixels[i] != nullptr) {
            const int32_t w = request->pageWidth[i], h = request->pageHeight[i];
            texture = GR_Texture_Create(w, h, kAsyncFormatRgba8, request->pagePixels[i], w * h * 4);
            if (texture >= 0) {
                page->width = w;
                page->height = h;
            }
        } else if (request->pageData != nullptr && request->pageData[i] != nullptr) {
            texture = GR_Texture_Create(0, 0, kAsyncFormatRgba8, request->pageData[i],
                                        static_cast<int32_t>(request->pageSize[i]));
        }
        // The texture keeps its own copy of the file's bytes.
        if (request->pageData != nullptr) {
            delete[] request->pageData[i];
            request->pageData[i] = nullptr;
        }
        if (texture >= 0) page->rendererObject = new SkeletonPageRecord{nullptr, texture, 0};
    }
    atlas->rendererObject = nullptr;
    return true;
}
