// Sprites made and changed while the game runs: new slots, loading image
// files (at once or through an image load request), one-frame sprites from
// grabbed images, copies, merges, the alpha transfer, deleting and saving.
// Everything here runs on the main thread.
#pragma once

#include <cstdint>

#include "runner/gfx/gfx_hooks.h"

class CBitmap32;
class CSprite;
class OVObjectBase;
struct ChunkView;
struct ImageLoadRequest;

// What a loader makes of an image: the strip cut into `frames` frames (at
// least 1) and the sprite's settings. Without `transparent` the frames keep
// the decoded pixels; with it the background is removed (and the edges
// softened when `smooth`).
struct SpriteLoadSettings {
    int32_t frames = 1;
    int32_t collisionKind = 1;
    bool transparent = false;
    bool smooth = false;
    bool preload = true;
    int32_t xOrigin = 0;
    int32_t yOrigin = 0;
};

// Contents recognised by their first bytes.
enum SpriteImageKind : int32_t {
    SPRITE_IMAGE_UNKNOWN = 0,
    SPRITE_IMAGE_PNG = 1,
    SPRITE_IMAGE_GIF = 2,
    SPRITE_IMAGE_JPEG = 3,
    SPRITE_IMAGE_QOI = 4,   // "fioq" or "2zoq"
    SPRITE_IMAGE_ASTC = 5,  // compressed texture file: sprite_add and sprite_replace only
};
SpriteImageKind Sprite_ImageKind(const uint8_t* data, uint32_t size);
// "http://" or "https://" (case as given).
bool Sprite_NameIsAddress(const char* name);
// The file from the save area, else the bundle, as a new[] block; false when neither has it.
bool Sprite_ReadFile(const char* name, uint8_t** data, uint32_t* size);
bool Sprite_FileExists(const char* name);

// Slots: a new slot named "__newsprite<id>" holding a new empty sprite, its
// name in the map at once or only with Sprite_EnterName; dropping a slot
// deletes its sprite and gives the id back when it is the last.
int32_t Sprite_AppendSlot(bool enterName);
void Sprite_EnterName(int32_t id);
void Sprite_DropSlot(int32_t id);
// An empty sprite in a new named slot.
int32_t Sprite_CreateEmpty();
// A new empty sprite in an existing empty slot (which keeps its name, if any).
void Sprite_FillEmptySlot(int32_t id);

// What sprite loading asks of the layers above: instances showing a sprite
// whose frames changed get their boxes worked out again (filled by the
// sprite built-ins); a sprite record's sequence is read into a sequence the
// sprite holds, and let go with the sprite (filled by the sequences).
// Null-safe: without a reader the sprite keeps no sequence.
struct SpriteHooks {
    void (*instancesBBoxDirty)(int32_t sprite) = nullptr;
    // A new sequence read from the record at the file offset, kept alive
    // until released, with its origin; null when none could be made.
    OVObjectBase* (*readSequence)(const ChunkView& file, uint32_t record, int32_t* xOrigin, int32_t* yOrigin) = nullptr;
    void (*releaseSequence)(OVObjectBase* sequence) = nullptr;
};
extern SpriteHooks g_SpriteHooks;
void Sprite_MarkInstancesBBoxDirty(int32_t sprite);

// Starts the download of a sprite_add or sprite_replace address (through
// the graphics hooks' download); false when it cannot start.
bool Sprite_StartDownload(const char* address, HttpDownloadCompletion completion, int64_t user);

// sprite_add: a local file loaded now (-1, slot dropped, on failure), or an
// address fetched later (the id at once; event 60 reports the outcome).
int32_t Sprite_AddFile(const char* name, const SpriteLoadSettings& settings);
// sprite_replace: false for a bad id or a missing or unreadable file; an
// address answers false and fills the sprite when the download completes.
bool Sprite_Replace(int32_t id, const char* name, const SpriteLoadSettings& settings);
// sprite_add_ext: the slot at once, the frames later through an image load
// request; event 60 reports the outcome. -1 (after posting status -3 or -4)
// for a missing file or contents no decoder takes.
int32_t Sprite_AddExt(const char* name, int32_t frames, int32_t xOrigin, int32_t yOrigin, bool prefetch);
// Fills the sprite from a decoded image load request: one texture of the
// whole image and a trimmed entry per frame. False leaves it empty.
bool Sprite_LoadFromImageRequest(CSprite* sprite, ImageLoadRequest* request);
// Forgets downloads under way (tests, game restart).
void SpriteLoad_Reset();
// Marks every image load request of the sprite cancelled (its map then says -2).
void Sprite_CancelImageRequests(int32_t id);

// sprite_assign: false for a bad or empty source or a bad destination.
bool Sprite_AssignIndex(int32_t destination, int32_t source);
// sprite_duplicate: the new id, -1 for a bad or empty source.
int32_t Sprite_Duplicate(int32_t id);

// The debug console line of a PNG save that found no pixels: false then.
bool Sprite_SaveFrame(const CSprite* sprite, int32_t frame, const char* path);
bool Sprite_SaveStrip(const CSprite* sprite, const char* path);
