// Sprites an extension downloads into itself: it reserves a new empty sprite
// and a load record, and hands the record as user data, with the completion
// and the cleanup below, to an HTTP GET of its own.
#pragma once

#include <cstdint>

struct HTTP_REQ_CONTEXT;
struct SpriteLoadSettings;

// The asynchronous event sub-type that reports a sprite's image load.
constexpr int32_t kSpriteImageLoadedEvent = 60;

// What the completion fills: 20 bytes, laid out as extensions expect them.
struct SpriteLoadRecord {
    int32_t sprite;
    int32_t frames;
    int32_t xOrigin;
    int32_t yOrigin;
    // Bit 0 precise collisions, bit 1 remove the background, bit 2 smooth
    // its edges, bit 3 preload.
    uint32_t flags;
};
static_assert(sizeof(SpriteLoadRecord) == 20);

// A new empty sprite in a new slot named "__newsprite<id>" (its id in
// *sprite), and a new record for it; free it with Sprite_FreeLoadRecord.
SpriteLoadRecord* Sprite_ReserveForLoad(int32_t* sprite, int32_t xOrigin, int32_t yOrigin, int32_t frames,
                                        uint32_t flags);
// The completion: decodes the downloaded PNG, GIF or JPEG data into the
// record's sprite and makes the event map {"filename", "id", "http_status",
// "status"} ("status" -1 when no data arrived, else 0); answers the
// image-loaded event's sub-type.
int32_t Sprite_OnURLImageLoaded(HTTP_REQ_CONTEXT* request, void* record, int32_t* map);
// What either download completion does with the bytes that arrived for an
// existing sprite: decoded as a PNG, GIF or JPEG strip into it (no other
// kind comes by download), "Failed to decode data in Sprite_Add <address>"
// on the debug console when they are none of these; the sprite keeps its
// slot's name and id, and the instances showing it are told.
void Sprite_FillFromDownload(int32_t sprite, const uint8_t* data, uint32_t size, const SpriteLoadSettings& settings,
                             const char* address);
// The cleanup: frees the request's load record.
void Sprite_FreeLoadRecord(HTTP_REQ_CONTEXT* request);
