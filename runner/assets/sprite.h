// CSprite: the sprite asset: frames of one size with an origin, a bounding
// box, collision masks and playback settings; bitmap frames live on texture
// pages. The sprite table finds a sprite by index or name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "runner/assets/nineslice_data.h"
#include "runner/gamedata/chunk_view.h"

struct TexturePageEntry;
class CBitmap32;
class Sprite_GCProxy;
struct SpriteLoadSettings;
class CSkeletonSprite;
class SkelSkeleton;
struct VectorArt;

enum SpriteKind : int32_t {
    SPRITE_KIND_BITMAP = 0,
    SPRITE_KIND_VECTOR = 1,
    SPRITE_KIND_SKELETON = 2,
};

enum SpriteCollisionKind : int32_t {
    SPRITE_COLLISION_BOX = 0,
    SPRITE_COLLISION_PRECISE = 1,  // per-pixel masks
    SPRITE_COLLISION_ROTATED_BOX = 2,
    SPRITE_COLLISION_SKELETON = 3,  // the skeleton's bounding boxes
};

enum SpriteBBoxMode : int32_t {
    SPRITE_BBOX_AUTOMATIC = 0,  // the opaque pixels
    SPRITE_BBOX_FULL_IMAGE = 1,
    SPRITE_BBOX_MANUAL = 2,
};

// Shapes a rebuilt mask can take.
enum SpriteMaskKind : uint32_t {
    SPRITE_MASK_PRECISE = 0,
    SPRITE_MASK_RECTANGLE = 1,  // no mask: the box alone
    SPRITE_MASK_ELLIPSE = 2,
    SPRITE_MASK_DIAMOND = 3,
};

// One run-time mask: height rows of (width + 7) / 8 bytes, the most
// significant bit the leftmost pixel, a set bit solid.
struct SpriteMask {
    int32_t size;
    uint8_t* bits;
};

// Where a frame's mask (or a skeleton) stands for a collision test.
struct SpritePlacement {
    float frame;       // whole frames for masks; skeletons take the fraction too
    const float* box;  // the instance's bounding box: left, top, right, bottom
    float x;
    float y;
    float xscale;
    float yscale;
    float angle;  // degrees, counter-clockwise
};

class CSprite {
public:
    CSprite() = default;
    virtual ~CSprite();
    CSprite(const CSprite&) = delete;
    CSprite& operator=(const CSprite&) = delete;

    // Back to the empty state; playback speed, separate masks, the culling
    // radius and the game-data marks stay.
    void Clear();
    void FreeGeneratedMasks();
    // Releases the run-time textures; the array keeps its length, each slot -1.
    void ReleaseTextures();

    // The frame's entry (frame wrapped into range; -1 is the last frame), or
    // null for a sprite without entries, a vector sprite or no frames.
    const TexturePageEntry* GetFrameEntry(int32_t frame) const;
    // The frame's run-time texture page for a sprite without entries, else -1.
    int32_t GetFrameTexture(int32_t frame) const;

    // The bitmap-to-texture steps, in this order after a producer changed
    // the bitmaps (ComputeBoundingBox goes between the entries and the masks).
    void CreateTextures(bool fromPixels);
    void BuildFrameEntries();
    void CreateMasks();

    // The mask bits of the frame, or null when the sprite has none.
    const uint8_t* GetMask(int32_t frame) const;
    int32_t MaskStride() const { return static_cast<int32_t>((int64_t{width} + 7) / 8); }
    // The bytes of one mask, in 64 bits: a mask's own size is 32-bit, so a
    // producer checks this against it before it allocates.
    int64_t MaskBytes() const { return width > 0 && height > 0 ? int64_t{MaskStride()} * height : 0; }
    void ComputeBoundingBox();
    void ComputeCullRadius();
    // Rebuilds the box and the run-time masks (box: left, top, right, bottom;
    // tolerance: the alpha already in the top byte).
    void CollisionMask(bool separate, uint32_t mode, const float box[4], uint32_t maskKind, uint32_t tolerance);
    // The box of an unturned instance at this scale, relative to its position.
    float* ComputeInstanceBBox(float out[4], float xscale, float yscale) const;

    // Run-time producers (sprite_load.cpp). Image data: PNG, GIF or JPEG,
    // cut into a strip of frames; false for anything else.
    bool LoadFromImageData(const uint8_t* data, uint32_t size, const SpriteLoadSettings& settings);
    // RGBA pixels (bytes R, G, B, A) of an image cut into a strip of frames.
    bool LoadFromDecodedImage(const uint8_t* pixels, int32_t width, int32_t height, const SpriteLoadSettings& settings);
    // Cuts the image into frames of width / frames (right-hand columns that
    // fill no frame are dropped); no frames when the image is missing.
    void LoadStrip(const CBitmap32* image, bool removeBackground, bool smoothEdges, int32_t frames);
    // A one-frame sprite of the image; keeps the sprite's name and index.
    void LoadFromImage(const CBitmap32& image, const SpriteLoadSettings& settings);
    // Appends the image as a frame scaled to the sprite's size.
    void AddFrameFromImage(const CBitmap32& image, bool removeBackground, bool smoothEdges);

    // Copies and edits (sprite_copy.cpp). Assign copies a bitmap sprite.
    void Assign(const CSprite& source);
    // Appends the source's frames; false (after an error or a debug line),
    // the sprite unchanged, when it cannot.
    bool AddFromSprite(const CSprite& source);
    // Alpha becomes at most the source's brightness; false (after an error
    // or a debug line), the sprite unchanged, when it cannot.
    bool SetAlphaFromSprite(const CSprite& source);
    // Only in manual mode.
    void SetBBox(float left, float top, float right, float bottom);
    // A mode below 3 that differs: stored and the box recomputed.
    void SetBBoxMode(int32_t mode);
    // Reads every frame back from its texture into `bitmaps`; false at the
    // first frame that cannot be read.
    bool GenerateBitmaps();
    // True when the entries belong to another sprite (the game data's).
    bool SharesFrameEntries() const { return frameEntries != nullptr && !ownsFrameEntries; }

    // The size of a skeleton sprite from the box of its posed attachments
    // (trying each skin when the pose shows none); false, the outputs left
    // alone, when no attachment gives a box.
    static bool ComputeSkeletonSize(SkelSkeleton& skeleton, int32_t* outWidth, int32_t* outHeight);
    // Makes the sprite a skeleton sprite of the (valid) skeleton, which it
    // now owns: the frame count of skeletons and the size of its setup pose.
    void AdoptSkeleton(CSkeletonSprite* data);

    // Vector frames (sprite_vector.cpp): reads the block, makes its textures
    // and sets the size, box, frame count and culling radius; false, with the
    // reason in `error` and the sprite unchanged, for a damaged block.
    bool LoadVectorFrames(const uint8_t* block, size_t size, int32_t xOrigin, int32_t yOrigin, std::string* error);
    // A whole vector file through LoadVectorFrames; the sprite becomes a vector sprite.
    bool LoadVectorFile(const char* name, int32_t xOrigin, int32_t yOrigin);

    // Fills the record from its SPRT record; false (after a load report)
    // when the record does not fit the file.
    bool LoadFromChunk(const ChunkView& file, uint32_t recordOffset);

    // Per-pixel tests of the frame's mask placed as given; each true on contact.
    bool PreciseCollision_Point(const SpritePlacement& at, float px, float py) const;
    bool PreciseCollision_Rect(const SpritePlacement& at, float x1, float y1, float x2, float y2) const;
    // The ellipse inscribed in the rectangle.
    bool PreciseCollision_Ellipse(const SpritePlacement& at, float x1, float y1, float x2, float y2) const;
    bool PreciseCollision_Line(const SpritePlacement& at, float x1, float y1, float x2, float y2) const;
    // Two placed masks sampled at pixel centres; the Int form works in whole
    // pixels (the integer bounding-box option).
    bool PreciseCollision_Instances(const SpritePlacement& at, const CSprite* other,
                                    const SpritePlacement& otherAt) const;
    bool PreciseCollision_InstancesInclusive(const SpritePlacement& at, const CSprite* other,
                                             const SpritePlacement& otherAt) const;

    int32_t generatedMaskCount = 0;
    SpriteMask* generatedMasks = nullptr;
    int32_t bitmapCount = 0;
    CBitmap32** bitmaps = nullptr;  // CPU frames of run-time sprites
    int32_t textureCount = 0;
    int32_t* textures = nullptr;                // run-time texture page per frame, -1 for none
    TexturePageEntry** frameEntries = nullptr;  // per frame; an entry may be null
    const uint8_t* fileMaskData = nullptr;      // masks inside the game-data file
    const char* name = nullptr;                 // the table owns the text
    float bboxLeft = 0.0f;                      // bounding box in frame pixels, right and bottom inclusive
    float bboxTop = 0.0f;
    float bboxRight = 0.0f;
    float bboxBottom = 0.0f;
    int32_t bboxMode = SPRITE_BBOX_AUTOMATIC;
    int32_t frameCount = 0;  // 0x7fffffff for a skeleton sprite
    int32_t width = 1;
    int32_t height = 1;
    int32_t xOrigin = 0;
    int32_t yOrigin = 0;
    int32_t cullRadius = 0;  // farthest frame corner from the origin, rounded up
    int32_t ownedEntryCount = 0;
    int32_t index = 0;  // its own slot in the sprite table
    int32_t fileMaskCount = 0;
    float playbackSpeed = 30.0f;
    int32_t playbackSpeedType = 0;  // 0: frames per second; 1: frames per game frame
    int32_t kind = SPRITE_KIND_BITMAP;
    int32_t collisionKind = SPRITE_COLLISION_PRECISE;
    bool fromGameData = false;
    bool ownsGeneratedMasks = false;
    bool transparent = true;
    bool smooth = false;
    bool preload = true;
    bool separateMasks = true;  // one mask per frame rather than one for all
    bool ownsFrameEntries = false;
    // Set once an owned entry went to game code as a handle (sprite_get_texture).
    bool entryHandlesGiven = false;
    // Set while the sprite has a sequence, which refuses negative frames.
    bool hasSequence = false;
    // The sequence the record carries (a CSequence kept alive for the
    // sprite); null for none.
    OVObjectBase* sequence = nullptr;
    // Nine-slice settings or null; the object belongs to the collector,
    // which keeps it alive through the proxy while the sprite holds it.
    CNineSliceData* nineSlice = nullptr;
    Sprite_GCProxy* gcProxy = nullptr;
    // A skeleton sprite's skeleton (owned); null for other kinds.
    CSkeletonSprite* skeleton = nullptr;
    // A vector sprite's items and timeline (owned); null for other kinds.
    VectorArt* vectorArt = nullptr;

    // Attaches the settings (null detaches them); see sprite_nineslice.cpp.
    void SetNineSlice(CNineSliceData* data);
    // Nine-slice drawing is on while the sprite has settings that are enabled.
    bool NineSliceOn() const { return nineSlice != nullptr && nineSlice->enabled; }

private:
    void FreeFrameEntries();
    // Frees the vector art and the textures it made.
    void FreeVectorArt();
    // Lets go of the nine-slice settings and the proxy (Clear).
    void DropNineSlice();
};

// Nine-slice tile modes; the corners always stretch.
enum NineSliceTileMode : int32_t {
    NINESLICE_STRETCH = 0,
    NINESLICE_REPEAT = 1,
    NINESLICE_MIRROR = 2,  // repeat, every other copy flipped
    NINESLICE_ONCE = 3,    // one copy at native size, the rest of the cell empty
    NINESLICE_HIDDEN = 4,
};
// Stores five tile modes; a value outside 0 to 4 is written to the debug
// output and stored as stretch.
void NineSlice_SetTileModes(int32_t modes[5], const int32_t values[5]);
// A new settings object with the source's borders, flag and modes.
CNineSliceData* NineSlice_Copy(const CNineSliceData* source);

// The game option that rounds boxes to whole pixels with inclusive right and
// bottom edges; without it boxes are exact and right and bottom exclusive.
extern bool g_OptionIntegerBoundingBoxes;

// A frame number wrapped into 0..count-1 (a negative remainder moved up).
inline int32_t Sprite_WrapFrame(int32_t frame, int32_t count)
{
    const int32_t wrapped = frame % count;
    return wrapped < 0 ? wrapped + count : wrapped;
}

// The sprite in the slot; null for an index outside the table or an empty slot.
CSprite* Sprite_Get(int32_t index);
bool Sprite_Exists(int32_t index);
// The slot's id, or -1 for a name no sprite has.
int32_t Sprite_Find(const char* name);
// The slot's name; "<undefined>" for an index outside the table or an empty slot.
const char* Sprite_GetName(int32_t index);
// Appends the sprite to the table, which owns it from now on; answers its index.
int32_t Sprite_Add(CSprite* sprite);
// Appends the sprite under a name (copied).
int32_t Sprite_AddNamed(CSprite* sprite, const char* name);
// Deletes the sprite in the slot (its image loads cancelled) and leaves the
// slot empty; indexes are never reused. False for no sprite there.
bool Sprite_Delete(int32_t index);
int32_t Sprite_Count();
int32_t Sprite_CountExisting();
// Calls visit(id) for every non-empty slot in ascending order.
void Sprite_CollectIds(void (*visit)(int32_t id, void* context), void* context);
// Empties the table before a SPRT chunk fills it.
void Sprite_Init();
// Reads the SPRT chunk into the table; false (after a load report) for a
// chunk or record that does not fit the file.
bool Sprite_Load(const ChunkView& chunk);
// Gives run-time sprites fresh textures and entries from their bitmaps.
void Sprite_InitTextures();
// Deletes every sprite and empties the table.
void Sprite_FreeAll();
