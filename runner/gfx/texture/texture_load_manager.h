// The texture load manager: brings texture pages in when they are first
// drawn, a texture group's pages when game code asks, and run-time images
// (image load requests). Work is kept as requests, small state machines
// stepped once a frame by Update, or run to the end at once when the
// caller needs the texture now. Requests are made and stepped on the main
// thread; worker threads only call the completion routines, which find
// their request by id under the manager's lock.
#pragma once

#include <atomic>
#include <cstdint>

#include "runner/core/mutex.h"

struct TexturePage;
struct ImageLoadRequest;

// Page request states.
enum PageLoadState : uint32_t {
    PAGE_LOAD_START = 0,
    PAGE_LOAD_FIND_FILE = 1,
    PAGE_LOAD_WAIT_FILE = 2,
    PAGE_LOAD_DECODE = 3,
    PAGE_LOAD_WAIT_DECODE = 4,
    PAGE_LOAD_MAKE_TEXTURE = 5,
    PAGE_LOAD_UPLOAD_DECODED = 6,
    PAGE_LOAD_PREFETCH = 7,
    PAGE_LOAD_DONE = 8,
    PAGE_LOAD_CANCELLED = 9,
    PAGE_LOAD_FINAL = 10,
    PAGE_LOAD_NO_PAGE = 11,
    PAGE_LOAD_NO_FILE = 12,
    PAGE_LOAD_DECODE_FAILED = 13,
    PAGE_LOAD_FAILED = 14,
};

struct PageLoadRequest {
    int32_t id = 0;
    int32_t textureId = -1;
    uint8_t upload = 0;  // put the texture on the device once loaded
    char* fileName = nullptr;
    std::atomic<uint8_t*> data{nullptr};  // encoded, a new[] block
    std::atomic<uint32_t> size{0};
    std::atomic<uint8_t*> pixels{nullptr};  // decoded
    std::atomic<int32_t> width{0};
    std::atomic<int32_t> height{0};
    int32_t decodeKind = -1;  // 1 PNG, 2 "fioq"/"2zoq", 3 GIF, 4 JPEG, 5 the kind not decoded
    std::atomic<uint32_t> state{PAGE_LOAD_START};
    uint8_t cancelled = 0;
    bool result = false;
    bool linked = false;
    TexturePage* page = nullptr;
    PageLoadRequest* next = nullptr;
    PageLoadRequest* previous = nullptr;
};

// Group request states: 0 start, 1 waiting for the pages, 2 and 3 done
// (loaded, cancelled), 4 final, 5 and 6 failed (no group, a page failed).
struct GroupLoadRequest {
    int32_t id = 0;
    int32_t group = -1;
    uint8_t prefetch = 0;  // also put the pages on the device
    uint32_t state = 0;
    uint8_t cancelled = 0;
    bool result = false;
    bool linked = false;
    GroupLoadRequest* next = nullptr;
    GroupLoadRequest* previous = nullptr;
};

template <typename Request>
struct RequestList {
    Request* head = nullptr;
    Request* tail = nullptr;
    int32_t count = 0;
    int32_t nextId = 0;

    int32_t TakeId()
    {
        const int32_t id = nextId;
        nextId = nextId == INT32_MAX ? 0 : nextId + 1;
        return id;
    }
    void Append(Request* request);
    void Unlink(Request* request);
};

class TextureLoadManager {
public:
    TextureLoadManager() = default;
    ~TextureLoadManager();
    TextureLoadManager(const TextureLoadManager&) = delete;
    TextureLoadManager& operator=(const TextureLoadManager&) = delete;

    void Init();
    // Steps every request once and frees the finished ones.
    void Update();

    bool LoadGroup(int32_t group, bool prefetch, bool asynchronous);
    bool UnloadGroup(int32_t group);

    // A new request, not yet in any list; the caller processes it.
    PageLoadRequest* NewPageRequest(int32_t textureId, bool upload);
    GroupLoadRequest* NewGroupRequest(int32_t group, bool prefetch);
    static void FreePageRequest(PageLoadRequest* request);

    // With stepOnly false, runs the request to a final state on this
    // thread (an image request only until it waits for work elsewhere);
    // with stepOnly true, a new request joins its list and each call
    // advances it one state. The result: true when it ended loaded. An
    // image request always joins its list and is freed by Update.
    bool ProcessPageRequest(PageLoadRequest* request, bool stepOnly);
    bool ProcessGroupRequest(GroupLoadRequest* request, bool stepOnly);
    bool ProcessImageRequest(ImageLoadRequest* request, bool stepOnly);

    void CancelPageLoads(int32_t textureId, bool alsoGroups);
    void CancelGroupLoads(int32_t group, bool alsoPages);
    void AbortImageRequest(int32_t requestId);
    // Every request filling the sprite: its result then says it was cancelled.
    void AbortImageRequestsOfSprite(int32_t sprite);
    ImageLoadRequest* FindRequest(int32_t requestId);
    PageLoadRequest* FindPageRequest(int32_t requestId);
    // The id of the first pending request for the group (with the prefetch
    // flag when prefetch is true); -1 for none.
    int32_t FindGroupRequest(int32_t group, bool prefetch);
    bool HasUploadRequestFor(int32_t textureId);

    // Completions from the worker threads.
    void OnPageFileLoaded(uint8_t* data, uint32_t size, int32_t requestId);
    void OnPageDecoded(uint8_t* pixels, int32_t width, int32_t height, int32_t requestId);

    // The overlay's texture-group display: each group's name and status
    // ("Unknown" for all without a manager); groups named "__OV__..." are
    // the runner's own and left out.
    static void ShowGroupInfo();

    Mutex& Lock() { return m_mutex; }
    int32_t PageRequestCount() const { return m_pages.count; }
    int32_t GroupRequestCount() const { return m_groups.count; }
    int32_t ImageRequestCount() const { return m_images.count; }
    int32_t TakeImageRequestId();

    uint8_t automaticLoading = 1;  // 0: pages load only when asked for
    uint8_t debugView = 0;
    uint8_t asynchronousLoading = 1;
    int32_t fallbackSprite = -1;

private:
    friend struct ImageRequestAccess;
    bool StepPage(PageLoadRequest* request, bool stepping);
    bool StepGroup(GroupLoadRequest* request, bool stepping);

    RequestList<PageLoadRequest> m_pages;
    RequestList<ImageLoadRequest> m_images;
    RequestList<GroupLoadRequest> m_groups;
    Mutex m_mutex{"TextureLoadMutex"};
    bool m_initialised = false;
};

extern TextureLoadManager* g_pTextureLoadManager;

// Page access for drawing: the page ready to draw (loaded on demand), the
// page lending the fallback image's texture while its own is not ready, or
// null. The usual arguments are (id, false, false, false, true).
bool GR_Texture_EnsureLoaded(int32_t textureId, bool trueWhenQueued, bool force, bool synchronous, bool throughGroup);
TexturePage* GR_Texture_Get(int32_t textureId, bool trueWhenQueued = false, bool force = false,
                            bool synchronous = false, bool throughGroup = true);
TexturePage* GR_Texture_GetRecordIfUsed(int32_t textureId);
void GR_Texture_Preload(int32_t textureId);
void GR_Texture_SetPriority(int32_t textureId, int32_t priority);

// The file of an external page: "dir/group_N.ext", "group_N.ext", or
// "texture_N.ovtex" without a group. False when the name does not fit.
bool TexturePage_FileName(const TexturePage* page, char* name, size_t capacity);

// Start-up: makes the manager when there is none, and initialises it.
void TextureLoadManager_Init();
// The run's end: the manager goes with every request it holds (they point
// at the run's pages), so the next start-up makes a new one.
void TextureLoadManager_Shutdown();

// The texture load manager's per-frame step.
void Shell_TextureLoadStep();
