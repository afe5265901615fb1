// CSkeletonSprite: the shared, read-only skeleton of a skeleton sprite (kind
// 2): its atlas, the skeleton data read from its JSON text and the reader
// that read it. Built from the skeleton block of the game data or from an
// atlas and JSON file pair at run time (at once, or through an image load
// request whose pages arrive later), and the hooks through which atlas
// pages get and give back their textures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CInstance;
class CSkeletonInstance;
class CSprite;
class SkelBounds;
class SkelJsonReader;
class SkelSkeletonData;
class SkelAtlas;
class SkelClipper;
class SkelSkeleton;
struct SkelAtlasPage;
struct TexturePageEntry;

// What an atlas page keeps as its renderer object.
struct SkeletonPageRecord {
    TexturePageEntry* entry;  // the page's image when it is a frame entry of the sprite
    int32_t texture;          // the texture when there is no entry; -1 none
    int32_t borrowed;         // 1: someone else's texture, never released here
};

class CSkeletonSprite {
public:
    CSkeletonSprite() = default;
    // Versions 0 and 1 of the block: `text` is the (scrambled) JSON text
    // followed by the atlas text; one page described by w1 (kept), w2
    // (width) and w3 (height).
    CSkeletonSprite(const uint8_t* text, int32_t jsonLength, int32_t atlasLength, uint32_t w1, uint32_t w2,
                    uint32_t w3);
    // Versions 2 and 3: `pages` records of three words (width, height, kept);
    // page i is the sprite record's page entry i (none past `entryCount`).
    CSkeletonSprite(const uint8_t* text, int32_t jsonLength, int32_t atlasLength, int32_t pageCount,
                    const uint8_t* pages, TexturePageEntry* const* entries, int32_t entryCount);
    ~CSkeletonSprite() { Free(); }
    CSkeletonSprite(const CSkeletonSprite&) = delete;
    CSkeletonSprite& operator=(const CSkeletonSprite&) = delete;

    // "<folder><base>.atlas" and "<folder><base>.json" from the path (a
    // path ending in ".json" in any case names the JSON file itself): a
    // negative request id loads them now (true when the data was read),
    // otherwise through that image load request.
    bool LoadFromFile(const char* path, int32_t requestId);
    // Gives the pages the images the request loaded; false when the request
    // is not this skeleton's.
    bool BindLoadedTextures(int32_t requestId);
    bool IsValid() const { return json != nullptr && data != nullptr && atlas != nullptr; }
    void Free();

    // The texture of page n (past the last: the first page); -1 without one.
    int32_t GetPageTexture(int32_t n) const;
    int32_t GetPageCount() const;
    uint8_t IsPremultiplied() const { return premultiplied; }
    // Every attachment name any skin holds for the slot, once each, in byte order.
    std::vector<std::string> GetSlotAttachmentNames(const char* slotName) const;
    // Why the last build or load failed ("" when it did not).
    const char* LastError() const { return m_error.c_str(); }

    SkelJsonReader* json = nullptr;
    SkelSkeletonData* data = nullptr;
    SkelAtlas* atlas = nullptr;
    SkelClipper* clipper = nullptr;
    uint8_t premultiplied = 0;

    // Drawing (the draw layer's): the sprite drawing's entry, draw_skeleton,
    // draw_skeleton_instance, draw_skeleton_time and draw_skeleton_collision;
    // the triangles of a posed skeleton and the lines of its bounds.
    void Draw(float frame, float x, float y, float xscale, float yscale, float angle, uint32_t colour, float alpha,
              const CSprite* sprite);
    void DrawWithAnimation(const char* animation, const char* skin, float frame, float x, float y, float xscale,
                           float yscale, float angle, uint32_t colour, float alpha, CInstance* instance,
                           const CSprite* sprite);
    void DrawInstanceCopy(const CSkeletonInstance& source, const char* animation, const char* skin, float frame,
                          float x, float y, float xscale, float yscale, float angle, uint32_t colour, float alpha);
    void DrawTime(const char* animation, const char* skin, float seconds, float x, float y, float xscale,
                  float yscale, float angle, uint32_t colour, float alpha);
    void DrawCollisionFrame(const char* animation, float frame, float x, float y, float xscale, float yscale,
                            float angle, const CSprite* sprite);
    void DrawSkeleton(const SkelSkeleton& skeleton, uint32_t colour, float alpha, float angle, float originX,
                      float originY);
    static void DrawBounds(const SkelBounds& bounds);
    // The names of the slots whose attachments hold the point, topmost first.
    void FindSlotsAt(CInstance* instance, const char* animation, const char* skin, float frame, float x, float y,
                     float xscale, float yscale, float angle, float px, float py, int32_t list);

    // Reads the atlas and skeleton data from a parse job, the request as the
    // atlas's renderer object; false (the reason kept) when either fails.
    bool ParseLoaded(const char* atlasText, uint32_t atlasSize, const char* jsonText, uint32_t jsonSize,
                     const char* folder, void* request);

private:
    std::string m_error;
    void BuildFromBlock(const uint8_t* text, int32_t jsonLength, int32_t atlasLength);
    bool LoadFiles(const std::string& atlasName, const std::string& jsonName, const std::string& folder);
    void LoadFilesAsync(const std::string& atlasName, const std::string& jsonName, const std::string& folder,
                        int32_t requestId);
};

// The atlas pages' hooks (installed in the runtime before each atlas is read).
void Skeleton_CreatePageTexture(SkelAtlasPage* page, const char* path);
void Skeleton_DisposePageTexture(SkelAtlasPage* page);

// The page descriptions of the skeleton block being read.
struct SkeletonEmbeddedPages {
    int32_t count = 0;
    int32_t next = 0;
    std::vector<int32_t> width, height, third;
    std::vector<TexturePageEntry*> entries;
};
extern SkeletonEmbeddedPages g_SkeletonEmbeddedPages;

// Skeleton sprites that failed to load: how many, and the last report.
int32_t Skeleton_LoadErrorCount();
const char* Skeleton_LastLoadError();
// Counts a failure and keeps its report: "Spine Error Detected: <sprite> - <reason>".
const char* Skeleton_RecordLoadError(const char* spriteName, const char* reason);
void Skeleton_ResetLoadErrors();

// The box of the posed skeleton's region corners and mesh vertices (min x,
// min y, max x, max y); false when no attachment gives any.
bool Skeleton_GetPoseBounds(const SkelSkeleton& skeleton, float out[4]);
