// The routes of run-time sprite loading: sprite_add and sprite_replace of a
// local file (loaded at once) or an address (filled when the download
// completes), and sprite_add_ext, whose frames arrive through an image load
// request that the texture load manager steps and reports.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <strings.h>
#include <unordered_map>

#include "runner/assets/skeleton_sprite.h"
#include "runner/assets/sprite.h"
#include "runner/assets/sprite_runtime.h"
#include "runner/assets/sprite_url_load.h"
#include "runner/collections/async_queue.h"
#include "runner/collections/ds_entry_points.h"
#include "runner/core/console.h"
#include "runner/gfx/gfx_hooks.h"
#include "runner/gfx/texture/image_load_request.h"
#include "runner/gfx/texture/texture.h"
#include "runner/gfx/texture/texture_load_manager.h"
#include "runner/gfx/texture/texture_page_entry.h"
#include "runner/gfx/texture/texture_pages.h"
#include "runner/image/image_decode.h"

// Brings sprites in from names: a name is sorted into address, vector file, skeleton file or
// image, and each kind has its own path. The sprite_add and sprite_replace downloads leave a
// record in s_downloads under a number, which comes back with the completion and finds the sprite
// to fill. Sprite_AddExt instead hands an ImageLoadRequest to the manager, and
// Sprite_LoadFromImageRequest later turns it into frames, taking over the request's buffers.
// Failed loads of new sprites on the direct paths give their slot back.
SpriteHooks g_SpriteHooks;

// True means the request was accepted, not that data has arrived; the result comes through
// completion with the same user value. On false the caller must undo what it prepared.
bool Sprite_StartDownload(const char* address, HttpDownloadCompletion completion, int64_t user)
{
    if (GfxHooks_HttpDownload(address, completion, user)) return true;
    g_DebugConsole->Output("sprite_add: cannot download \"%s\"\n", address);
    return false;
}

namespace {

// What a sprite_add download fills once it completes.
struct SpriteDownload {
    // A slot number, not a pointer, because the sprite may be gone when the download ends; it is
    // looked up again then.
    int32_t sprite;
    SpriteLoadSettings settings;
    // The record's own copy, since the caller's string need not outlive the call. Longer addresses
    // are cut to 1023 characters and a terminator.
    char address[1024];
};
// Downloads under way, keyed by the number given as user. A completion whose number is not here is
// dropped.
std::unordered_map<int64_t, SpriteDownload> s_downloads;
int64_t s_nextDownload = 1;

// Posts the image-loaded event with its map of four values. The status is 0 when data arrived, -1
// when a download brought none, -3 when a local file does not exist and -4 when a vector file did
// not load. Numeric pairs pass null in the string position.
void SpriteLoadPost(const char* name, int32_t id, int32_t httpStatus, int32_t status)
{
    const int32_t map =
        DsMap_CreateFromPairs(4, "filename", 0.0, name, "id", static_cast<double>(id), nullptr, "http_status",
                              static_cast<double>(httpStatus), nullptr, "status", static_cast<double>(status), nullptr);
    AsyncEvent_Post(map, kSpriteImageLoadedEvent);
}

bool SpriteLoadIsVectorFile(const char* name)
{
    const size_t length = std::strlen(name);
    // The length is tested first so that stepping back four characters cannot leave the string.
    // Case is ignored.
    return length >= 4 && strncasecmp(name + length - 4, ".ovs", 4) == 0;
}

// A skeleton's JSON file (its atlas beside it): any case of ".json".
bool SpriteLoadIsSkeletonFile(const char* name)
{
    const size_t length = std::strlen(name);
    return length >= 5 && strncasecmp(name + length - 5, ".json", 5) == 0;
}

// The request holds its skeleton as an untyped pointer, so it needs this function to delete it as
// the right type.
void SpriteLoadFreeSkeleton(void* skeleton) { delete static_cast<CSkeletonSprite*>(skeleton); }

// Makes the sprite a skeleton sprite from the file pair, read now; false
// (the sprite as it was) when they do not read. A sprite that had frames
// loses them first, keeping its name and slot.
bool SpriteLoadSkeletonFile(CSprite* sprite, const char* name)
{
    auto skeleton = std::make_unique<CSkeletonSprite>();
    // The -1 stands where Sprite_AddExt passes a request id: no request is involved, so the
    // skeleton must be usable as soon as this returns.
    if (!skeleton->LoadFromFile(name, -1) || !skeleton->IsValid()) return false;
    const char* keptName = sprite->name;
    const int32_t keptIndex = sprite->index;
    sprite->Clear();
    sprite->name = keptName;
    sprite->index = keptIndex;
    sprite->AdoptSkeleton(skeleton.release());
    return true;
}

// The completion of a sprite_add or sprite_replace download.
void SpriteLoadDownloaded(uint8_t* data, uint32_t size, int32_t httpStatus, int64_t user)
{
    // Takes ownership before the first return, so the bytes are freed on each path, including an
    // unknown number.
    const std::unique_ptr<uint8_t[]> bytes(data);
    const auto found = s_downloads.find(user);
    if (found == s_downloads.end()) return;
    // Copied out because erasing the entry ends the life of what found points at.
    const SpriteDownload record = found->second;
    s_downloads.erase(found);
    const bool arrived = data != nullptr && size > 0;
    // The event is posted before the sprite is filled, and its status tells just whether bytes
    // came. A 404 reply with a body posts status 0 and http_status 404, and the test below then
    // leaves the sprite alone.
    SpriteLoadPost(record.address, record.sprite, httpStatus, arrived ? 0 : -1);
    if (httpStatus != 200 || !arrived || Sprite_Get(record.sprite) == nullptr) return;
    // The bytes are freed when this function returns, so the callee must not keep the pointer.
    Sprite_FillFromDownload(record.sprite, data, size, record.settings, record.address);
}

bool SpriteLoadStartDownload(int32_t sprite, const char* address, const SpriteLoadSettings& settings)
{
    SpriteDownload record{sprite, settings, {}};
    std::snprintf(record.address, sizeof record.address, "%s", address);
    const int64_t key = s_nextDownload++;
    // Stored before the download starts, so that a completion arriving during the call already
    // finds its record. A refused start takes it out again.
    s_downloads[key] = record;
    if (Sprite_StartDownload(address, SpriteLoadDownloaded, key)) return true;
    s_downloads.erase(key);
    return false;
}

// The trimmed entry of one frame of a strip: the rectangle of its pixels
// with non-zero alpha; a frame without any keeps the whole frame and says so.
bool SpriteLoadTrimmedEntry(const uint8_t* pixels, int32_t imageWidth, int32_t frame, int32_t frameWidth,
                            int32_t height, TexturePageEntry* entry)
{
    const int32_t x0 = frame * frameWidth;
    // The starting values lie beyond any pixel, so the first visible one sets all four edges. maxX
    // still at -1 after the scan means the frame showed nothing.
    int32_t minX = INT32_MAX, minY = INT32_MAX, maxX = -1, maxY = -1;
    for (int32_t y = 0; y < height; ++y) {
        // The pixel offset is worked out in size_t, which on a 64-bit build keeps large images
        // from overflowing a 32-bit product.
        const uint8_t* row = pixels + (static_cast<size_t>(y) * static_cast<size_t>(imageWidth) + x0) * 4;
        for (int32_t x = 0; x < frameWidth; ++x) {
            if (row[x * 4 + 3] == 0) continue;
            minX = std::min(minX, x0 + x);
            maxX = std::max(maxX, x0 + x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    }
    const auto fw = static_cast<int16_t>(frameWidth), fh = static_cast<int16_t>(height);
    // The -1 at the end of either entry is a placeholder for the texture, which the caller fills
    // in.
    if (maxX < 0) {
        *entry = {static_cast<int16_t>(x0), 0, fw, fh, 0, 0, fw, fh, fw, fh, -1};
        return false;
    }
    // Both edges are inside the rectangle, hence the added 1. With 32-pixel frames, frame 2 starts
    // at 64; visible columns 70 to 79 give a width of 10 and an offset of 6 within the frame.
    const auto w = static_cast<int16_t>(maxX - minX + 1), h = static_cast<int16_t>(maxY - minY + 1);
    *entry = {static_cast<int16_t>(minX),
              static_cast<int16_t>(minY),
              w,
              h,
              static_cast<int16_t>(minX - x0),
              static_cast<int16_t>(minY),
              w,
              h,
              fw,
              fh,
              -1};
    return true;
}

}  // namespace

// Tells the instance code that boxes taken from this sprite are out of date. With no hook set it
// does nothing.
void Sprite_MarkInstancesBBoxDirty(int32_t sprite)
{
    if (g_SpriteHooks.instancesBBoxDirty != nullptr) g_SpriteHooks.instancesBBoxDirty(sprite);
}

// Adds a sprite and returns its id, or -1. Addresses are tested first, so one ending in ".json" is
// downloaded and not opened as a local skeleton. For an address the id comes back before there are
// frames.
int32_t Sprite_AddFile(const char* name, const SpriteLoadSettings& settings)
{
    if (name == nullptr) return -1;
    if (Sprite_NameIsAddress(name)) {
        const int32_t id = Sprite_AppendSlot(true);
        if (SpriteLoadStartDownload(id, name, settings)) return id;
        // No download will fill the slot, so it is given back. The local paths below do the same
        // when loading fails.
        Sprite_DropSlot(id);
        return -1;
    }
    if (SpriteLoadIsVectorFile(name)) {
        if (!Sprite_FileExists(name)) return -1;
        const int32_t id = Sprite_AppendSlot(false);
        if (!Sprite_Get(id)->LoadVectorFile(name, settings.xOrigin, settings.yOrigin)) {
            Sprite_DropSlot(id);
            return -1;
        }
        Sprite_EnterName(id);
        return id;
    }
    if (SpriteLoadIsSkeletonFile(name)) {
        if (!Sprite_FileExists(name)) return -1;
        const int32_t id = Sprite_AppendSlot(false);
        if (!SpriteLoadSkeletonFile(Sprite_Get(id), name)) {
            Sprite_DropSlot(id);
            return -1;
        }
        Sprite_EnterName(id);
        return id;
    }
    uint8_t* data = nullptr;
    uint32_t size = 0;
    // Reading comes before the slot is made, so a missing file leaves the sprite list as it was.
    if (!Sprite_ReadFile(name, &data, &size)) return -1;
    const std::unique_ptr<uint8_t[]> bytes(data);
    const int32_t id = Sprite_AppendSlot(false);
    if (!Sprite_Get(id)->LoadFromImageData(data, size, settings)) {
        Sprite_DropSlot(id);
        return -1;
    }
    Sprite_EnterName(id);
    return id;
}

// Loads new contents into an existing slot number, filling the slot first if it is empty. For an
// address the result is false whether or not the download started, since nothing has been replaced
// yet.
bool Sprite_Replace(int32_t id, const char* name, const SpriteLoadSettings& settings)
{
    if (id < 0 || id >= Sprite_Count() || name == nullptr) return false;
    if (Sprite_NameIsAddress(name)) {
        if (Sprite_Get(id) == nullptr) Sprite_FillEmptySlot(id);
        SpriteLoadStartDownload(id, name, settings);
        return false;
    }
    if (SpriteLoadIsSkeletonFile(name)) {
        if (!Sprite_FileExists(name)) return false;
        if (Sprite_Get(id) == nullptr) Sprite_FillEmptySlot(id);
        const bool loaded = SpriteLoadSkeletonFile(Sprite_Get(id), name);
        Sprite_EnterName(id);
        // Done even when loading failed, because a failed image load may already have emptied the
        // sprite and changed its box. The name is entered again for the same reason.
        Sprite_MarkInstancesBBoxDirty(id);
        return loaded;
    }
    uint8_t* data = nullptr;
    uint32_t size = 0;
    if (!Sprite_ReadFile(name, &data, &size)) return false;
    const std::unique_ptr<uint8_t[]> bytes(data);
    if (Sprite_Get(id) == nullptr) Sprite_FillEmptySlot(id);
    const bool loaded = Sprite_Get(id)->LoadFromImageData(data, size, settings);
    Sprite_EnterName(id);
    Sprite_MarkInstancesBBoxDirty(id);
    return loaded;
}

// Adds a sprite whose frames usually arrive later through the load manager, without which nothing
// is loaded. A vector file is the exception and is ready on return. A returned id shows that a
// slot exists, not that its image could be decoded.
int32_t Sprite_AddExt(const char* name, int32_t frames, int32_t xOrigin, int32_t yOrigin, bool prefetch)
{
    if (name == nullptr || g_pTextureLoadManager == nullptr) return -1;
    const bool address = Sprite_NameIsAddress(name);
    uint8_t* data = nullptr;
    uint32_t size = 0;
    if (!address && SpriteLoadIsVectorFile(name)) {
        if (!Sprite_FileExists(name)) {
            SpriteLoadPost(name, -1, 0, -3);
            return -1;
        }
        const int32_t id = Sprite_AppendSlot(false);
        if (Sprite_Get(id)->LoadVectorFile(name, xOrigin, yOrigin)) {
            Sprite_EnterName(id);
            return id;
        }
        SpriteLoadPost(name, -1, 0, -4);
        Sprite_DropSlot(id);
        return -1;
    }
    if (!address && SpriteLoadIsSkeletonFile(name)) {
        if (!Sprite_FileExists(name)) {
            SpriteLoadPost(name, -1, 0, -3);
            return -1;
        }
        // The manager reads the atlas pages and finishes the sprite; the
        // request owns the skeleton until the sprite takes it.
        const int32_t id = Sprite_AppendSlot(true);
        auto* request = new ImageLoadRequest();
        request->Init(name, id, 1, xOrigin, yOrigin, true);
        auto* skeleton = new CSkeletonSprite();
        request->skeleton = skeleton;
        request->freeSkeleton = SpriteLoadFreeSkeleton;
        // The request is with the manager before the skeleton is read, because LoadFromFile is
        // given its id and the atlas pages are later bound by that id.
        g_pTextureLoadManager->ProcessImageRequest(request, false);
        skeleton->LoadFromFile(name, request->id);
        return id;
    }
    if (!address) {
        if (!Sprite_FileExists(name)) {
            // No slot exists yet, so the event carries -1 as its id.
            SpriteLoadPost(name, -1, 0, -3);
            return -1;
        }
        // Contents that do not decode are the request's to report (as a
        // decoding failure, with the sprite's id), like a download's.
        if (!Sprite_ReadFile(name, &data, &size)) {
            data = nullptr;
            size = 0;
        }
    }
    const int32_t id = Sprite_AppendSlot(true);
    auto* request = new ImageLoadRequest();
    request->Init(name, id, frames < 1 ? 1 : frames, xOrigin, yOrigin, true);
    // Set before the request goes to the manager, which steps it from then on.
    request->prefetch = prefetch;
    const int32_t requestId = request->id;
    // The request waits, held, for its data.
    g_pTextureLoadManager->ProcessImageRequest(request, false);
    if (address)
        ImageRequest_StartAddressLoad(request);
    else
        ImageRequest_DataArrived(requestId, data, size, 200);
    return id;
}

// Turns a finished request into the sprite's contents. What the sprite or texture takes over is
// set to null in the request, so it has one owner. The sprite is cleared before the checks, so a
// false result leaves it empty, with its name and index kept.
bool Sprite_LoadFromImageRequest(CSprite* sprite, ImageLoadRequest* request)
{
    if (sprite == nullptr || request == nullptr) return false;
    const char* keptName = sprite->name;
    const int32_t keptIndex = sprite->index;
    sprite->Clear();
    sprite->name = keptName;
    sprite->index = keptIndex;
    if (request->skeleton != nullptr) {
        auto* skeleton = static_cast<CSkeletonSprite*>(request->skeleton);
        // On failure the skeleton stays with the request, which still has the function to free it.
        if (!skeleton->BindLoadedTextures(request->id) || !skeleton->IsValid()) return false;
        request->skeleton = nullptr;  // the sprite's now
        sprite->AdoptSkeleton(skeleton);
        Sprite_MarkInstancesBBoxDirty(keptIndex);
        return true;
    }
    const int32_t frames = request->frameCount < 1 ? 1 : request->frameCount;
    const int32_t imageWidth = request->imageWidth, imageHeight = request->imageHeight;
    // Both forms of the image are needed: the file's bytes for the texture and the decoded pixels
    // for trimming. Each frame must be at least one pixel wide, so 4 pixels in 5 frames are
    // refused.
    if (request->image == nullptr || request->downloaded == nullptr || imageWidth / frames < 1 || imageHeight < 1)
        return false;
    // The texture is made from the file's bytes, which the texture layer
    // decodes when the texture is first used; a prefetching request puts the
    // pixels it decoded on the device now instead.
    const int32_t texture = GR_Texture_CreateFromTXTR(request->downloaded, request->downloadedSize, false);
    // The file's bytes still belong to the request here; they change owner just after a texture
    // was made.
    if (texture < 0) return false;
    request->downloaded = nullptr;  // the texture's now
    request->downloadedSize = 0;
    if (request->prefetch)
        Graphics::PrefetchTextureData(GR_Texture_GetPage(texture)->texture, request->image, imageWidth, imageHeight);
    sprite->transparent = false;
    sprite->smooth = false;
    sprite->frameCount = frames;
    sprite->width = imageWidth / frames;
    sprite->height = imageHeight;
    sprite->bboxMode = SPRITE_BBOX_AUTOMATIC;
    sprite->preload = true;
    // Box collision goes with this route, which makes no masks.
    sprite->collisionKind = SPRITE_COLLISION_BOX;
    sprite->xOrigin = request->value1;
    sprite->yOrigin = request->value2;
    sprite->textureCount = 1;
    sprite->textures = new int32_t[1]{texture};
    sprite->frameEntries = new TexturePageEntry*[static_cast<size_t>(frames)];
    sprite->ownsFrameEntries = true;
    sprite->ownedEntryCount = frames;
    // The box covers the frames that show anything; frames with nothing keep
    // a whole-frame entry and stay out of it.
    int32_t left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;
    for (int32_t f = 0; f < frames; ++f) {
        auto* entry = new TexturePageEntry();
        const bool shows = SpriteLoadTrimmedEntry(request->image, imageWidth, f, sprite->width, imageHeight, entry);
        // The frames all lie on one texture and differ just in their rectangles. The id is cut to
        // the 16 bits an entry holds.
        entry->texture = static_cast<int16_t>(texture & 0xFFFF);
        sprite->frameEntries[f] = entry;
        if (!shows) continue;
        // Offsets are measured within the frame, not the strip, so boxes of different frames can
        // be joined. An offset of 6 and a width of 10 reach to column 15.
        left = std::min(left, static_cast<int32_t>(entry->xOffset));
        top = std::min(top, static_cast<int32_t>(entry->yOffset));
        right = std::max(right, entry->xOffset + entry->w - 1);
        bottom = std::max(bottom, entry->yOffset + entry->h - 1);
    }
    // None of the frames showed a pixel, so the starting values would make an inverted box; the
    // whole frame is used instead.
    if (right < 0) {
        left = top = 0;
        right = sprite->width - 1;
        bottom = sprite->height - 1;
    }
    sprite->bboxLeft = static_cast<float>(left);
    sprite->bboxTop = static_cast<float>(top);
    sprite->bboxRight = static_cast<float>(right);
    sprite->bboxBottom = static_cast<float>(bottom);
    sprite->ComputeCullRadius();
    // The pixels are finished with once the frames are trimmed and any prefetch is done. The null
    // tells the request they are gone.
    Image_FreePixels(request->image);
    request->image = nullptr;
    Sprite_MarkInstancesBBoxDirty(keptIndex);
    return true;
}

// For a sprite that is going away or being refilled, so that an older request does not write into
// its slot afterwards.
void Sprite_CancelImageRequests(int32_t id)
{
    if (g_pTextureLoadManager != nullptr) g_pTextureLoadManager->AbortImageRequestsOfSprite(id);
}

void SpriteLoad_Reset()
{
    // Forgets the records but does not stop the downloads themselves.
    s_downloads.clear();
    s_nextDownload = 1;
}
