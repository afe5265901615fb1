// The texture load manager: its request lists, the per-frame update, group
// loading and unloading, cancelling and finding requests, and the
// completions that worker threads call.
#include "runner/gfx/texture/texture_load_manager.h"

#include "runner/core/console.h"
#include "runner/gfx/batcher/batcher.h"
#include "runner/gfx/texture/image_load_request.h"
#include "runner/gfx/texture/texture_groups.h"
#include "runner/gfx/texture/texture_pages.h"
#include "runner/image/image_decode.h"

TextureLoadManager* g_pTextureLoadManager = nullptr;

// Adds at the tail, so the manager steps requests in the order they were made. The request must
// not be in a list already: its links are overwritten and the count would rise twice.
template <typename Request>
void RequestList<Request>::Append(Request* request)
{
    request->previous = tail;
    request->next = nullptr;
    if (tail != nullptr)
        tail->next = request;
    else
        head = request;
    tail = request;
    request->linked = true;
    ++count;
}

// Takes a request out from any position. With A, B, C linked, removing B joins A to C, while
// removing A moves the head to B. A request that never joined a list is left alone.
template <typename Request>
void RequestList<Request>::Unlink(Request* request)
{
    if (!request->linked) return;
    if (request->previous != nullptr)
        request->previous->next = request->next;
    else
        head = request->next;
    if (request->next != nullptr)
        request->next->previous = request->previous;
    else
        tail = request->previous;
    // The links are cleared here, so a loop that unlinks while walking has to read next
    // beforehand, as Update does.
    request->next = request->previous = nullptr;
    request->linked = false;
    --count;
}

// The member bodies live in this source file, so each request type needs its instantiation here
// for other source files to link against Append and Unlink.
template struct RequestList<PageLoadRequest>;
template struct RequestList<GroupLoadRequest>;
template struct RequestList<ImageLoadRequest>;

TextureLoadManager::~TextureLoadManager()
{
    // Requests go in whatever state they are in, with no further step and no result set. Pages and
    // images have their own free routines for what they hold; a group request owns no buffers and
    // is simply deleted.
    while (m_pages.head != nullptr) {
        PageLoadRequest* request = m_pages.head;
        m_pages.Unlink(request);
        FreePageRequest(request);
    }
    while (m_images.head != nullptr) {
        ImageLoadRequest* request = m_images.head;
        m_images.Unlink(request);
        ImageLoadRequest::Free(request);
    }
    while (m_groups.head != nullptr) {
        GroupLoadRequest* request = m_groups.head;
        m_groups.Unlink(request);
        delete request;
    }
}

void TextureLoadManager::Init() { m_initialised = true; }

int32_t TextureLoadManager::TakeImageRequestId() { return m_images.TakeId(); }

// Pages, images and groups each count their own ids, so an id identifies a request only within its
// kind. The id is used up even when the request is run at once and never joins the list.
PageLoadRequest* TextureLoadManager::NewPageRequest(int32_t textureId, bool upload)
{
    auto* request = new PageLoadRequest;
    request->id = m_pages.TakeId();
    request->textureId = textureId;
    request->upload = upload ? 1 : 0;
    return request;
}

GroupLoadRequest* TextureLoadManager::NewGroupRequest(int32_t group, bool prefetch)
{
    auto* request = new GroupLoadRequest;
    request->id = m_groups.TakeId();
    request->group = group;
    request->prefetch = prefetch ? 1 : 0;
    return request;
}

// Data and pixels still held are freed with the request: a request that
// failed or was cancelled after its file or decode arrived keeps them.
void TextureLoadManager::FreePageRequest(PageLoadRequest* request)
{
    delete[] request->fileName;
    delete[] request->data.exchange(nullptr);
    // Decoded pixels go back through the image code's own free routine, unlike the encoded data,
    // which is a new[] block.
    Image_FreePixels(request->pixels.exchange(nullptr));
    delete request;
}

void TextureLoadManager::Update()
{
    // Held for the whole pass, so a worker's completion waits until the lists are no longer being
    // walked or freed from. The Process calls below take it again, so the mutex has to be
    // recursive.
    MutexLock lock(m_mutex);
    for (PageLoadRequest* request = m_pages.head; request != nullptr;) {
        // Read before the step, because a request that reaches its final state is freed below.
        PageLoadRequest* next = request->next;
        ProcessPageRequest(request, true);
        if (request->state.load() == PAGE_LOAD_FINAL) {
            m_pages.Unlink(request);
            FreePageRequest(request);
        }
        request = next;
    }
    for (ImageLoadRequest* request = m_images.head; request != nullptr;) {
        ImageLoadRequest* next = request->next;
        ProcessImageRequest(request, true);
        if (request->state.load() == IMAGE_LOAD_FINAL) {
            m_images.Unlink(request);
            ImageLoadRequest::Free(request);
        }
        request = next;
    }
    // Groups come after pages, so a group sees in the same frame the status its pages have just
    // reported.
    for (GroupLoadRequest* request = m_groups.head; request != nullptr;) {
        GroupLoadRequest* next = request->next;
        ProcessGroupRequest(request, true);
        // From here the request is gone, so a pointer to a group request must not be kept across
        // Update.
        if (request->state == 4) {
            m_groups.Unlink(request);
            delete request;
        }
        request = next;
    }
}

bool TextureLoadManager::ProcessGroupRequest(GroupLoadRequest* request, bool stepOnly)
{
    MutexLock lock(m_mutex);
    if (stepOnly) {
        // Only an unstarted request joins the list; later calls from Update find it linked and
        // just step it.
        if (!request->linked && request->state == 0) m_groups.Append(request);
        StepGroup(request, true);
        // True also means still under way. The first step of a known group ends in state 1 and
        // gives true; an unknown group goes to state 5 and gives false.
        return request->result || request->state < 4;
    }
    // Run at once, the pages are finished inside state 0, so a group that loads goes 0, 1, 2, 4.
    // If state 1 does not move on its first look, nothing later in this loop could change it.
    while (request->state != 4) {
        const uint32_t before = request->state;
        StepGroup(request, false);
        // Run at once, a group whose pages could not all load (a failed
        // decode sets no error) would wait for ever.
        if (request->state == 1 && before == 1) {
            request->state = 5;
        }
    }
    return request->result;
}

bool TextureLoadManager::StepGroup(GroupLoadRequest* request, bool stepping)
{
    // Looked up again at each step rather than kept in the request, so state 1 can also fail when
    // the group is not found.
    TextureGroup* group = TextureGroup_Get(request->group);
    switch (request->state) {
    case 0:
        if (group == nullptr) {
            request->state = 5;
            break;
        }
        for (int32_t i = 0; i < group->pageCount; ++i) {
            if (GR_Texture_GetPage(group->pages[i]) == nullptr) continue;
            // The group's prefetch flag becomes the upload flag of each page request.
            PageLoadRequest* page = NewPageRequest(group->pages[i], request->prefetch != 0);
            ProcessPageRequest(page, stepping);
            // When stepping, the page request has joined m_pages and Update frees it. Run at once,
            // it is finished and in no list, so it has to be freed here.
            if (!stepping) FreePageRequest(page);
        }
        request->state = 1;
        break;
    case 1:
        // Cancelling is tested first and so wins over both an error and a finished load. A
        // prefetch request also waits for the group's fetched flag, not just for loaded.
        if (request->cancelled != 0)
            request->state = 3;
        else if (group == nullptr)
            request->state = 5;
        else if (group->error != 0)
            request->state = 6;
        else if (group->loaded != 0 && (request->prefetch == 0 || group->fetched != 0))
            request->state = 2;
        break;
    case 2:
    case 3:
        // A cancelled group ends with true like a loaded one, so the result alone does not prove
        // that the pages are there.
        request->result = true;
        request->state = 4;
        break;
    case 5:
    case 6:
        request->result = false;
        request->state = 4;
        break;
    default: break;
    }
    return request->result;
}

bool TextureLoadManager::LoadGroup(int32_t index, bool prefetch, bool asynchronous)
{
    TextureGroup* group = TextureGroup_Get(index);
    if (group == nullptr) {
        g_ErrorConsole->Output("TextureLoadManager::LoadGroup(): Texture group with index %d not found\n", index);
        return false;
    }
    if (group->loadType == TEXTURE_GROUP_DEFAULT) {
        g_ErrorConsole->Output(
            "TextureLoadManager::LoadGroup(): Only dynamic groups can be loaded with texturegroup_load() - \"%s\" is "
            "of type Default\n",
            group->name);
        return true;
    }
    // A group that is loaded but not fetched still goes on when prefetch is asked for: its page
    // requests find their textures in place and skip straight to the prefetch state.
    if (group->loaded != 0 && (!prefetch || group->fetched != 0)) return true;
    // A pending request gives false instead of a second one, even for a synchronous call. A plain
    // pending request does not hold back a prefetch call, while a plain call is held back by
    // either kind.
    if (FindGroupRequest(index, prefetch) >= 0) return false;
    GroupLoadRequest* request = NewGroupRequest(index, prefetch);
    // The request now belongs to the list and Update frees it. True here means started, not
    // loaded.
    if (asynchronous) return ProcessGroupRequest(request, true);
    ProcessGroupRequest(request, false);
    delete request;
    // The answer comes from the group's own status, since the request's result is also true after
    // a cancel.
    return group->loaded != 0 && (!prefetch || group->fetched != 0);
}

bool TextureLoadManager::UnloadGroup(int32_t index)
{
    TextureGroup* group = TextureGroup_Get(index);
    if (group == nullptr) {
        g_ErrorConsole->Output("TextureLoadManager::UnloadGroup(): Texture group with index %d not found\n", index);
        return false;
    }
    if (group->loadType == TEXTURE_GROUP_DEFAULT) {
        g_ErrorConsole->Output("TextureLoadManager::UnloadGroup(): Texture group %s is in WAD and can't be unloaded\n",
                               group->name);
        return false;
    }
    // Pending loads are cancelled first; otherwise a later Update would bring the released pages
    // back.
    CancelGroupLoads(index, true);
    // Batched drawing may still refer to these textures, so it is sent off before they are
    // released.
    Graphics::Flush();
    for (int32_t i = 0; i < group->pageCount; ++i)
        if (GR_Texture_GetPage(group->pages[i]) != nullptr) GR_Texture_Release(group->pages[i]);
    // Done after the releases, so that the group's status reflects them.
    TextureGroup_UpdateStatus(index);
    return true;
}

// Only marks the requests; each one ends when a later step sees the flag. With alsoGroups,
// requests for the page's group are marked too, as they would otherwise wait for a page that is
// not coming.
void TextureLoadManager::CancelPageLoads(int32_t textureId, bool alsoGroups)
{
    MutexLock lock(m_mutex);
    for (PageLoadRequest* request = m_pages.head; request != nullptr; request = request->next)
        if (request->textureId == textureId) request->cancelled = 1;
    if (!alsoGroups) return;
    if (const TexturePage* page = GR_Texture_GetPage(textureId))
        for (GroupLoadRequest* request = m_groups.head; request != nullptr; request = request->next)
            if (request->group == page->group) request->cancelled = 1;
}

void TextureLoadManager::CancelGroupLoads(int32_t index, bool alsoPages)
{
    MutexLock lock(m_mutex);
    for (GroupLoadRequest* request = m_groups.head; request != nullptr; request = request->next)
        if (request->group == index) request->cancelled = 1;
    const TextureGroup* group = TextureGroup_Get(index);
    if (!alsoPages || group == nullptr) return;
    // The group requests were marked above, so the page calls need not go through them again.
    for (int32_t i = 0; i < group->pageCount; ++i) CancelPageLoads(group->pages[i], false);
}

void TextureLoadManager::AbortImageRequest(int32_t requestId)
{
    MutexLock lock(m_mutex);
    // An id that is no longer listed is ignored, so aborting a finished request does nothing.
    if (ImageLoadRequest* request = FindRequest(requestId)) request->aborted = 1;
}

void TextureLoadManager::AbortImageRequestsOfSprite(int32_t sprite)
{
    MutexLock lock(m_mutex);
    for (ImageLoadRequest* request = m_images.head; request != nullptr; request = request->next)
        if (request->sprite == sprite) request->aborted = 1;
}

ImageLoadRequest* TextureLoadManager::FindRequest(int32_t requestId)
{
    MutexLock lock(m_mutex);
    for (ImageLoadRequest* request = m_images.head; request != nullptr; request = request->next)
        if (request->id == requestId) return request;
    return nullptr;
}

// Finds listed requests only, so a page run at once is never found. The lock is released on
// return: a caller on another thread must hold it itself for as long as it uses the pointer, or
// Update may free the request.
PageLoadRequest* TextureLoadManager::FindPageRequest(int32_t requestId)
{
    MutexLock lock(m_mutex);
    for (PageLoadRequest* request = m_pages.head; request != nullptr; request = request->next)
        if (request->id == requestId) return request;
    return nullptr;
}

int32_t TextureLoadManager::FindGroupRequest(int32_t group, bool prefetch)
{
    MutexLock lock(m_mutex);
    // States 5 and 6 are above 4, so a request that has failed but not yet been freed does not
    // count as pending.
    for (GroupLoadRequest* request = m_groups.head; request != nullptr; request = request->next)
        if (request->group == group && (!prefetch || request->prefetch != 0) && request->state < 4) return request->id;
    return -1;
}

bool TextureLoadManager::HasUploadRequestFor(int32_t textureId)
{
    MutexLock lock(m_mutex);
    // Done and cancelled (8 and 9) lie below the final state and still count; the failed states,
    // 11 to 14, do not.
    for (PageLoadRequest* request = m_pages.head; request != nullptr; request = request->next)
        if (request->textureId == textureId && request->upload != 0 && request->state.load() < PAGE_LOAD_FINAL)
            return true;
    return false;
}

// Takes over the data on every path: it is stored in the request or freed here. The request is
// found by id because it may have been freed while the file was being read.
void TextureLoadManager::OnPageFileLoaded(uint8_t* data, uint32_t size, int32_t requestId)
{
    MutexLock lock(m_mutex);
    PageLoadRequest* request = FindPageRequest(requestId);
    if (request == nullptr) {
        delete[] data;
        return;
    }
    // An empty file is treated like a missing one.
    if (data != nullptr && size != 0) {
        request->data.store(data);
        request->size.store(size);
        // Only an upload needs decoded pixels, so other requests go straight to making the texture
        // from the encoded data.
        request->state.store(request->upload != 0 ? PAGE_LOAD_DECODE : PAGE_LOAD_MAKE_TEXTURE);
    } else {
        delete[] data;
        request->state.store(PAGE_LOAD_NO_FILE);
    }
}

void TextureLoadManager::OnPageDecoded(uint8_t* pixels, int32_t width, int32_t height, int32_t requestId)
{
    MutexLock lock(m_mutex);
    PageLoadRequest* request = FindPageRequest(requestId);
    if (request == nullptr) {
        Image_FreePixels(pixels);
        return;
    }
    if (pixels != nullptr) {
        request->pixels.store(pixels);
        request->width.store(width);
        request->height.store(height);
        // The encoded data stays in the request, because the next step makes the texture from it
        // and then uploads these pixels into it.
        request->state.store(PAGE_LOAD_UPLOAD_DECODED);
    } else {
        request->state.store(PAGE_LOAD_DECODE_FAILED);
    }
}

void TextureLoadManager_Init()
{
    if (g_pTextureLoadManager == nullptr) g_pTextureLoadManager = new TextureLoadManager;
    g_pTextureLoadManager->Init();
}

void TextureLoadManager_Shutdown()
{
    delete g_pTextureLoadManager;
    // With the pointer null, the per-frame step does nothing and the page callbacks free what they
    // are handed.
    g_pTextureLoadManager = nullptr;
}

void Shell_TextureLoadStep()
{
    if (g_pTextureLoadManager != nullptr) g_pTextureLoadManager->Update();
}
