// Page requests: one page's encoded data found (inside the game data, in
// the save area or beside the game), decoded and made into the page's
// texture, a state at a time or all at once.
#include <cstdio>
#include <cstring>

#include "runner/core/console.h"
#include "runner/gfx/texture/texture.h"
#include "runner/gfx/texture/texture_debug.h"
#include "runner/gfx/texture/texture_groups.h"
#include "runner/gfx/texture/texture_load_manager.h"
#include "runner/gfx/texture/texture_pages.h"
#include "runner/image/image_decode.h"
#include "runner/storage/load_save.h"

namespace {

// Includes the terminator, so the longest name that fits has 259 characters.
constexpr size_t kPageFileNameCapacity = 260;
constexpr uint32_t kPageKindUndecoded = 0x5CA1AB13u;

// A page borrowing the fallback's texture counts as not loaded, so its request goes on and
// replaces the borrowed pointer.
bool PageLoad_HasOwnTexture(const TexturePage* page) { return page->texture != nullptr && page->borrowed == 0; }

// Passes the file to the manager by request id, not by pointer, as the request may be gone by now.
// Without a manager nobody else would free the block, so it is freed here.
void PageLoad_OnFile(uint8_t* data, uint32_t size, int64_t requestId)
{
    if (g_pTextureLoadManager != nullptr)
        g_pTextureLoadManager->OnPageFileLoaded(data, size, static_cast<int32_t>(requestId));
    else
        delete[] data;
}

void PageLoad_OnDecoded(uint8_t* pixels, int32_t width, int32_t height, uint64_t requestId)
{
    if (g_pTextureLoadManager != nullptr)
        g_pTextureLoadManager->OnPageDecoded(pixels, width, height, static_cast<int32_t>(requestId));
    else
        Image_FreePixels(pixels);
}

// The decode kind by the data's first bytes and the job that decodes it;
// kind 5 and unknown data are not decoded.
int32_t PageLoad_QueueDecode(const uint8_t* data, uint32_t size, int32_t requestId, bool* queued)
{
    *queued = false;
    // Too short to hold the four bytes compared below.
    if (size < 4) return -1;
    uint32_t word = 0;
    std::memcpy(&word, data, 4);
    int32_t kind = -1;
    // The constants are the leading bytes read as a little-endian word: PNG data starts 89 50 4E
    // 47, which gives 0x474E5089. JPEG is matched on three bytes only, since its fourth varies.
    if (word == 0x474E5089u)
        kind = 1;
    else if (word == 0x716F6966u || word == 0x716F7A32u)
        kind = 2;
    else if (word == 0x38464947u)
        kind = 3;
    else if ((word & 0xFFFFFFu) == 0xFFD8FFu)
        kind = 4;
    else if (word == kPageKindUndecoded)
        return 5;
    // A recognised kind can still be refused by the queue. The caller goes by queued, not by the
    // kind, and falls back to making the texture without a decode.
    if (kind > 0)
        *queued = Image_QueueDecode(data, size, PageLoad_OnDecoded, static_cast<uint64_t>(requestId), -1, true);
    return kind;
}

// The data becomes the page's texture; false (data freed) when no texture
// could be made of it.
bool PageLoad_MakeTexture(PageLoadRequest* request)
{
    // Taken out of the request, so FreePageRequest will not free a block that the texture now
    // uses. It is freed here only when no texture came of it.
    uint8_t* data = request->data.exchange(nullptr);
    const uint32_t size = request->size.exchange(0);
    if (TextureDebug_MessagesOn())
        g_OutputConsole->Output("Loaded texture - %s - %d(%08x)\n",
                                request->fileName != nullptr ? request->fileName : "", static_cast<int32_t>(size),
                                size);
    Texture* texture = Graphics::CreateTextureFromData(data, size, nullptr, 6, false);
    if (texture == nullptr) {
        delete[] data;
        return false;
    }
    TexturePage* page = request->page;
    texture->page = request->textureId;
    page->texture = texture;
    // Together with the texture pointer this makes PageLoad_HasOwnTexture true, so later requests
    // for the page skip loading.
    page->borrowed = 0;
    page->width = page->textureWidth = static_cast<uint16_t>(texture->width);
    page->height = page->textureHeight = static_cast<uint16_t>(texture->height);
    // The size of one texel in texture coordinates: a 2048 wide texture gives 1/2048, about
    // 0.000488.
    page->texelWidth = 1.0f / static_cast<float>(texture->width);
    page->texelHeight = 1.0f / static_cast<float>(texture->height);
    return true;
}

// Leaves the states that all begin alike: cancelled, no page, or a page
// that has its own texture after all. True when one of them applied.
bool PageLoad_Settled(PageLoadRequest* request, uint32_t ownTextureState)
{
    // The order matters: a cancel wins over everything else, and the page is known to be there
    // before its texture is looked at.
    if (request->cancelled != 0) {
        request->state.store(PAGE_LOAD_CANCELLED);
    } else if (request->page == nullptr) {
        request->state.store(PAGE_LOAD_NO_PAGE);
    } else if (PageLoad_HasOwnTexture(request->page)) {
        request->state.store(ownTextureState);
    } else if (request->data.load() == nullptr) {
        request->page->loadError = -1;
        request->state.store(PAGE_LOAD_NO_FILE);
    } else {
        return false;
    }
    // Whichever case applied, no texture will be made by this request, so both buffers can go now.
    delete[] request->data.exchange(nullptr);
    Image_FreePixels(request->pixels.exchange(nullptr));
    return true;
}

}  // namespace

// The extension has to bring its own dot: directory "tex", name "boss", file number 2 and
// extension ".png" give "tex/boss_2.png". An empty directory is treated as none, so the name gets
// no leading slash.
bool TexturePage_FileName(const TexturePage* page, char* name, size_t capacity)
{
    const TextureGroup* group = TextureGroup_Get(page->group);
    int written = 0;
    if (group != nullptr) {
        const char* extension = group->extension != nullptr ? group->extension : "";
        if (group->directory != nullptr && group->directory[0] != '\0')
            written =
                std::snprintf(name, capacity, "%s/%s_%u%s", group->directory, group->name, page->fileNumber, extension);
        else
            written = std::snprintf(name, capacity, "%s_%u%s", group->name, page->fileNumber, extension);
    } else {
        written = std::snprintf(name, capacity, "texture_%d.ovtex", page->txtrIndex);
    }
    // snprintf returns the length the whole name needs, so a result of capacity or more means it
    // was cut short and would name the wrong file.
    return written > 0 && static_cast<size_t>(written) < capacity;
}

bool TextureLoadManager::ProcessPageRequest(PageLoadRequest* request, bool stepOnly)
{
    MutexLock lock(m_mutex);
    if (stepOnly) {
        // The request has to be listed before its first step, because completions look it up by id
        // in m_pages.
        if (!request->linked && request->state.load() == PAGE_LOAD_START) m_pages.Append(request);
        StepPage(request, true);
        // False while the request is still under way as well as after a failure; the state tells
        // the two apart.
        return request->result;
    }
    while (request->state.load() != PAGE_LOAD_FINAL) StepPage(request, false);
    return request->result;
}

// Advances the request by one state. With stepping false it never enters a waiting state: the file
// is read directly and the worker decode is skipped. The loop in ProcessPageRequest relies on this
// to end.
bool TextureLoadManager::StepPage(PageLoadRequest* request, bool stepping)
{
    const bool ownTextureUploads = request->upload != 0;
    // Where a request goes once its page has a texture of its own: on to the device, or straight
    // to done.
    const uint32_t ownTextureState = ownTextureUploads ? PAGE_LOAD_PREFETCH : PAGE_LOAD_DONE;
    // The two waiting states have no case here, so a cancel is noticed only after the completion
    // has moved the request on. Until then the request keeps its encoded data.
    switch (request->state.load()) {
    case PAGE_LOAD_START:
        request->page = GR_Texture_GetPage(request->textureId);
        request->state.store(request->page != nullptr ? PAGE_LOAD_FIND_FILE : PAGE_LOAD_NO_PAGE);
        break;
    case PAGE_LOAD_FIND_FILE: {
        if (request->cancelled != 0) {
            request->state.store(PAGE_LOAD_CANCELLED);
            break;
        }
        if (request->page == nullptr) {
            request->state.store(PAGE_LOAD_NO_PAGE);
            break;
        }
        // The page may have been loaded by another request since this one was made.
        if (PageLoad_HasOwnTexture(request->page)) {
            request->state.store(ownTextureState);
            break;
        }
        char name[kPageFileNameCapacity];
        if (!TexturePage_FileName(request->page, name, sizeof name)) {
            request->page->loadError = -1;
            request->state.store(PAGE_LOAD_NO_FILE);
            break;
        }
        delete[] request->fileName;
        request->fileName = new char[std::strlen(name) + 1];
        std::strcpy(request->fileName, name);
        uint8_t* data = nullptr;
        uint32_t size = 0;
        // The save area is tried first, so a file there takes precedence over one of the same name
        // in the bundle.
        if (!SaveArea_ReadWholeFile(name, &data, &size)) {
            if (stepping) {
                // Stored before the read is started, so that a completion's state is not
                // overwritten by the wait; only a refused read replaces it below.
                request->state.store(PAGE_LOAD_WAIT_FILE);
                if (!LoadSave_LoadBundleFileAsync(name, PageLoad_OnFile, request->id)) {
                    request->page->loadError = -1;
                    request->state.store(PAGE_LOAD_NO_FILE);
                }
                break;
            }
            Bundle_ReadWholeFile(name, &data, &size);
        }
        // Covers the bundle read as well, whose return value is not looked at.
        if (data == nullptr) {
            request->page->loadError = -1;
            request->state.store(PAGE_LOAD_NO_FILE);
            break;
        }
        request->data.store(data);
        request->size.store(size);
        // Decoded pixels serve only the upload, and a request run at once cannot wait for a
        // worker, so both of those cases go directly to the texture.
        request->state.store(stepping && ownTextureUploads ? PAGE_LOAD_DECODE : PAGE_LOAD_MAKE_TEXTURE);
        break;
    }
    case PAGE_LOAD_DECODE: {
        if (PageLoad_Settled(request, ownTextureState)) break;
        bool queued = false;
        request->decodeKind = PageLoad_QueueDecode(request->data.load(), request->size.load(), request->id, &queued);
        // The state is set after queuing. That works because the lock is held here: a worker that
        // finishes early waits in OnPageDecoded and then replaces the waiting state.
        request->state.store(queued ? PAGE_LOAD_WAIT_DECODE : PAGE_LOAD_MAKE_TEXTURE);
        break;
    }
    case PAGE_LOAD_MAKE_TEXTURE:
    case PAGE_LOAD_UPLOAD_DECODED: {
        // Read first, because PageLoad_Settled and the code below overwrite the state.
        const bool decoded = request->state.load() == PAGE_LOAD_UPLOAD_DECODED;
        // When pixels were decoded but the page has gained a texture meanwhile, they are dropped
        // and the request is done, with no prefetch.
        if (PageLoad_Settled(request, decoded ? PAGE_LOAD_DONE : ownTextureState)) break;
        if (!PageLoad_MakeTexture(request)) {
            // Data of no kind a texture can be made from (the undecoded kind among them).
            request->page->loadError = -1;
            request->state.store(PAGE_LOAD_NO_FILE);
            break;
        }
        // Taken out of the request, so that they are freed once, below, and not again with the
        // request.
        uint8_t* pixels = request->pixels.exchange(nullptr);
        if (decoded && pixels != nullptr) {
            Graphics::PrefetchTextureData(request->page->texture, pixels, request->width.load(),
                                          request->height.load());
            Image_FreePixels(pixels);
            request->state.store(PAGE_LOAD_DONE);
        } else {
            request->state.store(ownTextureState);
        }
        break;
    }
    case PAGE_LOAD_PREFETCH:
        // A cancel this late only skips the upload; the texture already made stays with the page.
        if (request->cancelled != 0) {
            request->state.store(PAGE_LOAD_CANCELLED);
            break;
        }
        if (request->page != nullptr && request->page->texture != nullptr)
            Graphics::PrefetchTexture(request->page->texture);
        request->state.store(PAGE_LOAD_DONE);
        break;
    case PAGE_LOAD_DONE:
    case PAGE_LOAD_CANCELLED:
        // A cancelled request also ends with true, so callers that need the texture must look at
        // the page.
        request->result = true;
        GR_Texture_UpdateGroupStatus(request->textureId);
        request->state.store(PAGE_LOAD_FINAL);
        break;
    case PAGE_LOAD_NO_PAGE:
    case PAGE_LOAD_NO_FILE:
    case PAGE_LOAD_DECODE_FAILED:
    case PAGE_LOAD_FAILED:
        request->result = false;
        // Without a page there is no group whose status could have changed.
        if (request->page != nullptr) GR_Texture_UpdateGroupStatus(request->textureId);
        request->state.store(PAGE_LOAD_FINAL);
        break;
    default: break;  // waiting for a file or a decode
    }
    return request->result;
}
