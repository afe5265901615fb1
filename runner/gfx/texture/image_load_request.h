// Image load requests: images loaded while the game runs (a sprite added
// from an address, a skeleton's atlas pages), stepped by the texture load
// manager and reported to game code by the asynchronous image event.
#pragma once

#include <atomic>
#include <cstdint>

// Image request states.
enum ImageLoadState : uint32_t {
    IMAGE_LOAD_START = 0,
    IMAGE_LOAD_HELD = 1,  // moved on by the code that made it
    IMAGE_LOAD_READ_PAGES = 2,
    IMAGE_LOAD_WAIT_FILES = 3,
    IMAGE_LOAD_DECODE = 4,
    IMAGE_LOAD_WAIT_DECODES = 5,
    IMAGE_LOAD_BUILD = 6,
    IMAGE_LOAD_REPORT = 7,
    IMAGE_LOAD_ABORTED = 8,
    IMAGE_LOAD_CANCELLED = 9,
    IMAGE_LOAD_SILENT_END = 10,
    IMAGE_LOAD_FINAL = 11,
    IMAGE_LOAD_NO_PAGES = 12,
    IMAGE_LOAD_NOT_READ = 13,
    IMAGE_LOAD_NOT_QUEUED = 14,
    IMAGE_LOAD_BUILD_FAILED = 15,
};

struct ImageLoadRequest {
    int32_t id = 0;
    int32_t sprite = -1;
    int32_t frameCount = 0;
    int32_t value1 = 0;
    int32_t value2 = 0;
    uint8_t decode = 0;  // the frames need decoding
    char* fileName = nullptr;
    uint8_t* downloaded = nullptr;  // an address load's data
    uint32_t downloadedSize = 0;
    uint8_t* image = nullptr;  // an address load's decoded image
    int32_t imageWidth = 0;
    int32_t imageHeight = 0;
    int32_t httpStatus = 200;
    // Set: the built sprite's texture goes onto the device with the decoded
    // pixels at once; clear: the texture decodes its file bytes when first used.
    bool prefetch = true;
    void* skeleton = nullptr;  // the skeleton sprite's object; null for an address load
    // Atlas pages: file names (owned) and, per page, the encoded data and
    // the decoded pixels with their size.
    char** pageFiles = nullptr;
    int32_t pageCount = 0;
    uint8_t** pageData = nullptr;
    uint32_t* pageSize = nullptr;
    uint8_t** pagePixels = nullptr;
    int32_t* pageWidth = nullptr;
    int32_t* pageHeight = nullptr;
    void** pageObjects = nullptr;  // skeleton loads: the atlas page of each page file
    // Skeleton loads: the files' folder, the atlas and JSON texts as read
    // (new[] blocks; null until read, and when missing), the files that
    // could not be read, and how the skeleton goes when the request ends
    // without handing it to its sprite.
    char* skeletonFolder = nullptr;
    std::atomic<uint8_t*> atlasData{nullptr};
    std::atomic<uint32_t> atlasSize{0};
    std::atomic<uint8_t*> jsonData{nullptr};
    std::atomic<uint32_t> jsonSize{0};
    std::atomic<int32_t> filesMissing{0};
    void (*freeSkeleton)(void* skeleton) = nullptr;
    std::atomic<int32_t> pending{0};  // reads or decodes outstanding
    std::atomic<uint32_t> state{IMAGE_LOAD_START};
    uint8_t cancelled = 0;
    uint8_t aborted = 0;     // the sprite was deleted while loading
    uint8_t handedOver = 0;  // the frames now belong to the sprite
    bool linked = false;
    bool result = false;
    ImageLoadRequest* next = nullptr;
    ImageLoadRequest* previous = nullptr;

    void Init(const char* name, int32_t spriteIndex, int32_t frames, int32_t first, int32_t second, bool needsDecode);
    static void Free(ImageLoadRequest* request);
    // Adds an atlas page file to read (skeleton loads) and the page it is for.
    void AddPage(const char* name, void* object = nullptr);
};

// The address loads of sprite_add: the request waits in state 1 for the
// download; the download's completion queues the decode. False when the
// download could not start (the request then ends with status -4).
bool ImageRequest_StartAddressLoad(ImageLoadRequest* request);
// Hands a held request its image data (new[], taken over; null when none
// arrived) with the HTTP status, and queues the decode: a file read at once
// goes the way a download does.
void ImageRequest_DataArrived(int32_t requestId, uint8_t* data, uint32_t size, int32_t httpStatus);
// Completions, on job workers.
void ImageRequest_OnFrameLoaded(uint8_t* data, uint32_t size, int64_t cookie);
void ImageRequest_OnFrameDecoded(uint8_t* pixels, int32_t width, int32_t height, uint64_t cookie);
void ImageRequest_WaitForFiles(void* requestId);
void ImageRequest_OnDecodesDone(void* requestId);

// Building the sprite from the loaded images and the download of an address
// load are the sprite table's and HTTP's, reached through g_GfxHooks
// (gfx_hooks.h).
