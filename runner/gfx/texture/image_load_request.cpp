// Image load requests: their record, their state machine and the
// completions of the reads and decodes they start. Every completion finds
// its request by id under the manager's lock, so a request freed meanwhile
// is simply not found.
#include "runner/gfx/texture/image_load_request.h"

#include <cstring>

#include "runner/collections/async_queue.h"
#include "runner/collections/ds_entry_points.h"
#include "runner/core/console.h"
#include "runner/core/job_manager.h"
#include "runner/gfx/gfx_hooks.h"
#include "runner/gfx/texture/texture_load_manager.h"
#include "runner/image/image_decode.h"
#include "runner/storage/load_save.h"

namespace {

// Takes image loads from their first read to the event that reports them. An address load stays
// held while its download and decode completions fill it in, then goes to the build state; a
// skeleton load reads its pages, waits for them, decodes them if asked and then builds. The
// completions store their results and the next state under the manager's lock.
// TextureLoadManager::ProcessImageRequest takes the steps in between, has the sprite built, posts
// the event and brings the request to its final state.
constexpr int32_t kImageLoadedEvent = 60;

// Null is copied as an empty string, so the result can always be passed to delete[] and read as
// text.
char* ImageRequest_CopyText(const char* text)
{
    const char* source = text != nullptr ? text : "";
    auto* copy = new char[std::strlen(source) + 1];
    std::strcpy(copy, source);
    return copy;
}

// The cookie of one page's read or decode.
uint64_t ImageRequest_Cookie(int32_t requestId, int32_t page)
{
    // The id fills the high half and the page the low half: request 3, page 2 gives
    // 0x0000000300000002. The casts through uint32_t keep a sign from spreading into the other
    // half.
    return (static_cast<uint64_t>(static_cast<uint32_t>(requestId)) << 32) | static_cast<uint32_t>(page);
}

void ImageRequest_Post(const ImageLoadRequest* request, int32_t status)
{
    // Each of the 4 entries is a key, a number and a text; a null text marks a numeric entry, and
    // "filename" passes 0.0 beside its text.
    const int32_t map = DsMap_CreateFromPairs(
        4, "filename", 0.0, request->fileName, "id", static_cast<double>(request->sprite), nullptr, "http_status",
        static_cast<double>(request->httpStatus), nullptr, "status", static_cast<double>(status), nullptr);
    AsyncEvent_Post(map, kImageLoadedEvent);
}

// Jobs carry the id in the pointer argument, not the request's address, so a job that outlives its
// request has nothing stale to follow.
void* ImageRequest_IdArgument(int32_t id) { return reinterpret_cast<void*>(static_cast<intptr_t>(id)); }

// Call this with the manager's lock held, and keep it for as long as the returned request is used.
ImageLoadRequest* ImageRequest_Find(void* argument)
{
    if (g_pTextureLoadManager == nullptr) return nullptr;
    return g_pTextureLoadManager->FindRequest(static_cast<int32_t>(reinterpret_cast<intptr_t>(argument)));
}

// An address load's image arrives here from its decode job.
void ImageRequest_OnAddressDecoded(uint8_t* pixels, int32_t width, int32_t height, uint64_t requestId)
{
    // The pixels were handed to this completion, so each path that cannot store them has to free
    // them.
    if (g_pTextureLoadManager == nullptr) return Image_FreePixels(pixels);
    MutexLock lock(g_pTextureLoadManager->Lock());
    ImageLoadRequest* request = g_pTextureLoadManager->FindRequest(static_cast<int32_t>(requestId));
    if (request == nullptr) return Image_FreePixels(pixels);
    request->image = pixels;
    request->imageWidth = width;
    request->imageHeight = height;
    // The state goes last, once the image and its size are in place, because it is what lets the
    // build step go ahead.
    request->state.store(pixels != nullptr ? IMAGE_LOAD_BUILD : IMAGE_LOAD_BUILD_FAILED);
}

// The name of the image kind the first bytes show, as the decode failure
// line gives it; null for data no decoder takes.
const char* ImageRequest_KindName(const uint8_t* data, uint32_t size)
{
    // These tests mirror the ones in Image_QueueDecode; a format added to one needs adding to the
    // other, or its data is turned away before it is queued.
    if (size < 4) return nullptr;
    if (std::memcmp(data, "\x89PNG", 4) == 0) return "PNG";
    if (std::memcmp(data, "fioq", 4) == 0 || std::memcmp(data, "2zoq", 4) == 0) return "QIOF";
    if (std::memcmp(data, "GIF8", 4) == 0) return "GIF";
    if (data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return "JPEG";
    return nullptr;
}

// Owns data from the moment it is called: it is either freed here or attached to the request,
// which then frees it unless it is handed over.
void ImageRequest_OnDownloaded(uint8_t* data, uint32_t size, int32_t httpStatus, int64_t requestId)
{
    if (g_pTextureLoadManager == nullptr) {
        delete[] data;
        return;
    }
    MutexLock lock(g_pTextureLoadManager->Lock());
    ImageLoadRequest* request = g_pTextureLoadManager->FindRequest(static_cast<int32_t>(requestId));
    if (request == nullptr) {
        delete[] data;
        return;
    }
    // Stored before the checks, so that the event for a failed download carries the server's
    // status too.
    request->httpStatus = httpStatus;
    // A server's error page is no image, whatever it holds; nor is anything
    // for a sprite deleted while it was on its way.
    if (data == nullptr || size == 0 || httpStatus != 200 || request->aborted != 0) {
        delete[] data;
        request->state.store(IMAGE_LOAD_NOT_READ);
        return;
    }
    // Attached before the decode is queued, since the decode job only borrows the bytes. The
    // request stays held until ImageRequest_OnAddressDecoded moves it on.
    request->downloaded = data;
    request->downloadedSize = size;
    const char* kind = ImageRequest_KindName(data, size);
    if (kind == nullptr) {
        request->state.store(IMAGE_LOAD_NOT_QUEUED);
        return;
    }
    if (!Image_QueueDecode(data, size, ImageRequest_OnAddressDecoded, static_cast<uint64_t>(request->id), -1, true)) {
        g_DebugConsole->Output("sprite_add_ext() - couldn't decompress %s\n", kind);
        request->state.store(IMAGE_LOAD_NOT_QUEUED);
    }
}

}  // namespace

// Meant for a new request: fileName is overwritten without being freed. The status starts at 200,
// so a load that involves no download reports 200 in its event. The id comes from the manager and
// is 0 without one, so the manager should exist first.
void ImageLoadRequest::Init(const char* name, int32_t spriteIndex, int32_t frames, int32_t first, int32_t second,
                            bool needsDecode)
{
    fileName = ImageRequest_CopyText(name);
    sprite = spriteIndex;
    frameCount = frames < 0 ? 0 : frames;
    value1 = first;
    value2 = second;
    decode = needsDecode ? 1 : 0;
    httpStatus = 200;
    pending.store(0);
    state.store(IMAGE_LOAD_START);
    id = g_pTextureLoadManager != nullptr ? g_pTextureLoadManager->TakeImageRequestId() : 0;
}

// Grows both page arrays by one entry per call. All pages must be added before the read step,
// which sizes the data and pixel arrays by the pageCount it finds. The name is copied; object is
// only stored and never freed here.
void ImageLoadRequest::AddPage(const char* name, void* object)
{
    const auto count = static_cast<size_t>(pageCount);
    auto** files = new char*[count + 1];
    auto** objects = new void*[count + 1];
    if (count > 0) {
        std::memcpy(files, pageFiles, sizeof(char*) * count);
        if (pageObjects != nullptr)
            std::memcpy(objects, pageObjects, sizeof(void*) * count);
        else
            std::memset(objects, 0, sizeof(void*) * count);
    }
    files[count] = ImageRequest_CopyText(name);
    objects[count] = object;
    // Only the old arrays go; the name strings they pointed to now belong to the new one.
    delete[] pageFiles;
    delete[] pageObjects;
    pageFiles = files;
    pageObjects = objects;
    ++pageCount;
}

// Does not unlink the request, so it must be out of the manager's list before this is called.
void ImageLoadRequest::Free(ImageLoadRequest* request)
{
    if (request == nullptr) return;
    delete[] request->fileName;
    // Decoded pixels are freed even after a handover, unlike the encoded data below. Whatever
    // builds the sprite must be done with them by then or have cleared the pointer.
    Image_FreePixels(request->image);
    if (request->handedOver == 0) delete[] request->downloaded;
    for (int32_t i = 0; i < request->pageCount; ++i) {
        delete[] request->pageFiles[i];
        if (request->pageData != nullptr && request->handedOver == 0) delete[] request->pageData[i];
        if (request->pagePixels != nullptr) Image_FreePixels(request->pagePixels[i]);
    }
    delete[] request->pageFiles;
    delete[] request->pageObjects;
    delete[] request->skeletonFolder;
    delete[] request->atlasData.load();
    delete[] request->jsonData.load();
    // After a handover the skeleton is the sprite's, so it is freed only for a request that ended
    // without one.
    if (request->handedOver == 0 && request->freeSkeleton != nullptr && request->skeleton != nullptr)
        request->freeSkeleton(request->skeleton);
    delete[] request->pageData;
    delete[] request->pageSize;
    delete[] request->pagePixels;
    delete[] request->pageWidth;
    delete[] request->pageHeight;
    delete request;
}

// The request must already be in the manager's list, because it is looked up by id; if it is not
// found, the data is freed.
void ImageRequest_DataArrived(int32_t requestId, uint8_t* data, uint32_t size, int32_t httpStatus)
{
    ImageRequest_OnDownloaded(data, size, httpStatus, requestId);
}

bool ImageRequest_StartAddressLoad(ImageLoadRequest* request)
{
    if (GfxHooks_HttpDownload(request->fileName, ImageRequest_OnDownloaded, request->id)) return true;
    request->state.store(IMAGE_LOAD_NOT_READ);
    return false;
}

// Also called directly by ImageRequest_ReadPages while ProcessImageRequest holds its lock, so the
// lock taken here must allow the same thread to enter again.
void ImageRequest_OnFrameLoaded(uint8_t* data, uint32_t size, int64_t cookie)
{
    if (g_pTextureLoadManager == nullptr) {
        delete[] data;
        return;
    }
    MutexLock lock(g_pTextureLoadManager->Lock());
    ImageLoadRequest* request =
        g_pTextureLoadManager->FindRequest(static_cast<int32_t>(static_cast<uint64_t>(cookie) >> 32));
    const auto page = static_cast<int32_t>(static_cast<uint64_t>(cookie) & 0xFFFFFFFFu);
    // The page arrays exist only from the read step on, so data that arrives for a request without
    // them is dropped.
    if (request == nullptr || page >= request->pageCount || request->pageData == nullptr) {
        delete[] data;
        return;
    }
    // A failed or empty read leaves the page's entry null, and the decode step passes over it.
    if (data != nullptr && size >= 1) {
        request->pageData[page] = data;
        request->pageSize[page] = size;
    } else {
        delete[] data;
    }
    // Failed reads count down as well; otherwise ImageRequest_WaitForFiles would queue itself
    // again without end.
    request->pending.fetch_sub(1);
}

void ImageRequest_OnFrameDecoded(uint8_t* pixels, int32_t width, int32_t height, uint64_t cookie)
{
    if (g_pTextureLoadManager == nullptr) return Image_FreePixels(pixels);
    MutexLock lock(g_pTextureLoadManager->Lock());
    ImageLoadRequest* request = g_pTextureLoadManager->FindRequest(static_cast<int32_t>(cookie >> 32));
    const auto page = static_cast<int32_t>(cookie & 0xFFFFFFFFu);
    if (request == nullptr || page >= request->pageCount || request->pagePixels == nullptr)
        return Image_FreePixels(pixels);
    // A failed decode is stored as null with sizes of -1. The state is left alone, since other
    // pages may still be decoding; ImageRequest_OnDecodesDone changes it.
    request->pagePixels[page] = pixels;
    request->pageWidth[page] = width;
    request->pageHeight[page] = height;
}

void ImageRequest_WaitForFiles(void* requestId)
{
    if (g_pTextureLoadManager == nullptr) return;
    MutexLock lock(g_pTextureLoadManager->Lock());
    ImageLoadRequest* request = ImageRequest_Find(requestId);
    if (request == nullptr) return;
    // While reads are outstanding the job queues itself again and returns, which leaves the worker
    // free for other jobs. If it cannot be queued, nothing would look at the count again, so the
    // request fails as not read.
    if (request->pending.load() > 0) {
        if (g_pJobManager->SubmitJob(ImageRequest_WaitForFiles, requestId, -1, nullptr, 0, false) >= 0) return;
        request->state.store(IMAGE_LOAD_NOT_READ);
        return;
    }
    request->state.store(request->decode != 0 ? IMAGE_LOAD_DECODE : IMAGE_LOAD_BUILD);
}

// Moves on to the build even when some pages failed to decode; their pixels are then null, and the
// sprite builder has to cope with that.
void ImageRequest_OnDecodesDone(void* requestId)
{
    if (g_pTextureLoadManager == nullptr) return;
    MutexLock lock(g_pTextureLoadManager->Lock());
    if (ImageLoadRequest* request = ImageRequest_Find(requestId)) request->state.store(IMAGE_LOAD_BUILD);
}

namespace {

void ImageRequest_ReadPages(ImageLoadRequest* request)
{
    const auto count = static_cast<size_t>(request->pageCount);
    // The parentheses zero the arrays: a null entry is how later steps recognise a page that was
    // not read or not decoded.
    request->pageData = new uint8_t*[count]();
    request->pageSize = new uint32_t[count]();
    request->pagePixels = new uint8_t*[count]();
    request->pageWidth = new int32_t[count]();
    request->pageHeight = new int32_t[count]();
    // Set to the full count before the first read, because a page found in the save area counts
    // down within the loop.
    request->pending.store(request->pageCount);
    for (int32_t i = 0; i < request->pageCount; ++i) {
        const int64_t cookie = static_cast<int64_t>(ImageRequest_Cookie(request->id, i));
        uint8_t* data = nullptr;
        uint32_t size = 0;
        // The save area is tried first, so a file there takes the place of the bundled one of the
        // same name.
        if (SaveArea_ReadWholeFile(request->pageFiles[i], &data, &size)) {
            ImageRequest_OnFrameLoaded(data, size, cookie);
        } else if (!LoadSave_LoadBundleFileAsync(request->pageFiles[i], ImageRequest_OnFrameLoaded, cookie)) {
            // Without a job, the read happens here; a missing file reads nothing.
            Bundle_ReadWholeFile(request->pageFiles[i], &data, &size);
            // Called even when nothing was read: null data still takes this page off the pending
            // count.
            ImageRequest_OnFrameLoaded(data, size, cookie);
        }
    }
}

// Queues one decode per page under a shared task token, then a last job that depends on the token
// and so runs after them. Returns the state the request should go to.
uint32_t ImageRequest_Decode(ImageLoadRequest* request)
{
    if (g_pJobManager == nullptr) return IMAGE_LOAD_NOT_QUEUED;
    const int32_t token = g_pJobManager->CreateTaskToken();
    for (int32_t i = 0; i < request->pageCount; ++i) {
        if (request->pageData[i] == nullptr) continue;
        // The result is not checked: a page of unknown format simply keeps null pixels and does
        // not stop the others.
        Image_QueueDecode(request->pageData[i], request->pageSize[i], ImageRequest_OnFrameDecoded,
                          ImageRequest_Cookie(request->id, i), token, true);
    }
    g_pJobManager->ReleaseTaskToken(token);
    if (g_pJobManager->SubmitJob(ImageRequest_OnDecodesDone, ImageRequest_IdArgument(request->id), -1, &token, 1,
                                 false) < 0)
        return IMAGE_LOAD_NOT_QUEUED;
    return IMAGE_LOAD_WAIT_DECODES;
}

}  // namespace

// Carries out the step of the current state. With stepOnly it does one step per call; without it,
// it goes on until the request is final or has to wait. The result is true only once the sprite
// was built, so false can also mean that the load is still under way.
bool TextureLoadManager::ProcessImageRequest(ImageLoadRequest* request, bool stepOnly)
{
    MutexLock lock(m_mutex);
    // Completions find a request by id in the list, so it joins the list
    // however it is run; Update frees it once final.
    if (!request->linked && request->state.load() == IMAGE_LOAD_START) m_images.Append(request);
    do {
        const uint32_t state = request->state.load();
        // Looked at only in the read and decode states. An address load has no skeleton, but it
        // goes from held straight to build and never reaches them.
        const bool gone = request->skeleton == nullptr || request->pageCount == 0;
        switch (state) {
        case IMAGE_LOAD_START: request->state.store(IMAGE_LOAD_HELD); break;
        case IMAGE_LOAD_READ_PAGES:
            if (request->cancelled != 0)
                request->state.store(IMAGE_LOAD_CANCELLED);
            else if (request->aborted != 0)
                request->state.store(IMAGE_LOAD_ABORTED);
            else if (gone)
                request->state.store(IMAGE_LOAD_NO_PAGES);
            else {
                ImageRequest_ReadPages(request);
                // Stored before the waiting job is submitted, so that the state the job sets comes
                // after this one and is not overwritten.
                request->state.store(IMAGE_LOAD_WAIT_FILES);
                if (g_pJobManager == nullptr ||
                    g_pJobManager->SubmitJob(ImageRequest_WaitForFiles, ImageRequest_IdArgument(request->id), -1,
                                             nullptr, 0, false) < 0)
                    request->state.store(IMAGE_LOAD_NOT_READ);
            }
            break;
        // The state returned by ImageRequest_Decode is stored after its jobs are queued. The lock
        // held throughout this method keeps ImageRequest_OnDecodesDone from setting the build
        // state first and having it overwritten.
        case IMAGE_LOAD_DECODE:
            if (request->cancelled != 0)
                request->state.store(IMAGE_LOAD_CANCELLED);
            else if (request->aborted != 0)
                request->state.store(IMAGE_LOAD_ABORTED);
            else if (gone)
                request->state.store(IMAGE_LOAD_NO_PAGES);
            else
                request->state.store(ImageRequest_Decode(request));
            break;
        case IMAGE_LOAD_BUILD:
            // Checked again here because either flag may have been set while reads or decodes were
            // running. Cancelled is tested first, so a request with both flags ends without an
            // event.
            if (request->cancelled != 0)
                request->state.store(IMAGE_LOAD_CANCELLED);
            else if (request->aborted != 0)
                request->state.store(IMAGE_LOAD_ABORTED);
            else if (!GfxHooks_SpriteExists(request->sprite))
                request->state.store(IMAGE_LOAD_NO_PAGES);
            else
                request->state.store(GfxHooks_SpriteBuildFromImageRequest(request->sprite, request)
                                         ? IMAGE_LOAD_REPORT
                                         : IMAGE_LOAD_BUILD_FAILED);
            break;
        case IMAGE_LOAD_REPORT:
            ImageRequest_Post(request, 0);
            // From here on ImageLoadRequest::Free leaves the encoded data and the skeleton alone,
            // as the sprite now uses them.
            request->handedOver = 1;
            request->result = true;
            request->state.store(IMAGE_LOAD_FINAL);
            break;
        case IMAGE_LOAD_ABORTED:
            ImageRequest_Post(request, -2);
            request->state.store(IMAGE_LOAD_FINAL);
            break;
        case IMAGE_LOAD_CANCELLED:
        case IMAGE_LOAD_SILENT_END: request->state.store(IMAGE_LOAD_FINAL); break;
        case IMAGE_LOAD_NO_PAGES:
        case IMAGE_LOAD_NOT_READ:
        case IMAGE_LOAD_NOT_QUEUED:
        case IMAGE_LOAD_BUILD_FAILED:
            // Turns the state into a status counting down from -3: no pages (12) gives -3, not
            // read (13) gives -4, not queued (14) gives -5 and a failed build (15) gives -6.
            ImageRequest_Post(request, -3 - static_cast<int32_t>(state - IMAGE_LOAD_NO_PAGES));
            // Going through the silent end means that the failure is posted once and the next step
            // only makes the request final.
            request->state.store(IMAGE_LOAD_SILENT_END);
            break;
        default: break;  // held, or waiting for reads or decodes
        }
        // Run at once, a request only goes on while it does not wait for
        // work done elsewhere.
        const uint32_t now = request->state.load();
        // An unchanged state means waiting. A new request run at once goes from start to held,
        // finds held unchanged on the second pass and returns.
        if (stepOnly || now == state) break;
    } while (request->state.load() != IMAGE_LOAD_FINAL);
    return request->result;
}
