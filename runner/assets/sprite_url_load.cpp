/*
 * Downloads images into sprites reserved beforehand. Reserving makes the slot and a heap record of
 * the load's settings; the HTTP completion reads that record, reports the outcome in a new map,
 * and hands a non-empty 200 response to the fill step, which decodes it into the sprite. The
 * cleanup deletes the record, so it has to come after the completion has read it.
 */
#include "runner/assets/sprite_url_load.h"

#include "runner/assets/sprite.h"
#include "runner/assets/sprite_runtime.h"
#include "runner/collections/async_queue.h"
#include "runner/collections/ds_entry_points.h"
#include "runner/core/console.h"

namespace {

// Unpacks the flag bits one at a time: flags of 5 (binary 101) give collision kind 1 and smooth
// edges, with transparent and preload false.
SpriteLoadSettings RecordSettings(const SpriteLoadRecord& record)
{
    SpriteLoadSettings settings;
    settings.frames = record.frames;
    settings.collisionKind = (record.flags & 1u) != 0 ? 1 : 0;
    settings.transparent = (record.flags & 2u) != 0;
    settings.smooth = (record.flags & 4u) != 0;
    settings.preload = (record.flags & 8u) != 0;
    settings.xOrigin = record.xOrigin;
    settings.yOrigin = record.yOrigin;
    return settings;
}

}  // namespace

SpriteLoadRecord* Sprite_ReserveForLoad(int32_t* sprite, int32_t xOrigin, int32_t yOrigin, int32_t frames,
                                        uint32_t flags)
{
    const int32_t id = Sprite_AppendSlot(true);
    if (sprite != nullptr) *sprite = id;
    return new SpriteLoadRecord{id, frames, xOrigin, yOrigin, flags};
}

int32_t Sprite_OnURLImageLoaded(HTTP_REQ_CONTEXT* request, void* user, int32_t* map)
{
    const auto* record = static_cast<const SpriteLoadRecord*>(user);
    const uint8_t* data = request->buffer;
    // A missing buffer counts as zero bytes whatever length the request holds, so the map says
    // status -1 and nothing is decoded.
    const auto size = static_cast<uint32_t>(data != nullptr ? request->dataLength.load() : 0);
    const int32_t id = record != nullptr ? record->sprite : -1;
    *map = DsMap_CreateFromPairs(4, "filename", 0.0, request->name != nullptr ? request->name : "", "id",
                                 static_cast<double>(id), nullptr, "http_status",
                                 static_cast<double>(request->status.load()), nullptr, "status",
                                 size > 0 ? 0.0 : -1.0, nullptr);
    // A server's error page is no image, whatever it holds.
    if (request->status.load() != 200 || size == 0 || Sprite_Get(id) == nullptr) return kSpriteImageLoadedEvent;
    Sprite_FillFromDownload(id, data, size, RecordSettings(*record), request->name != nullptr ? request->name : "");
    return kSpriteImageLoadedEvent;
}

void Sprite_FillFromDownload(int32_t id, const uint8_t* data, uint32_t size, const SpriteLoadSettings& settings,
                             const char* address)
{
    CSprite* sprite = Sprite_Get(id);
    if (sprite == nullptr) return;
    // Compressed texture files are read from the game's own files only.
    const bool image = Sprite_ImageKind(data, size) != SPRITE_IMAGE_ASTC;
    // A failed decode is only logged; the steps after it still run.
    if (!image || !sprite->LoadFromImageData(data, size, settings))
        g_DebugConsole->Output("Failed to decode data in Sprite_Add %s\n", address);
    // Loading clears the record: the slot gives it back its identity, decoded or not.
    Sprite_EnterName(id);
    Sprite_MarkInstancesBBoxDirty(id);
}

void Sprite_FreeLoadRecord(HTTP_REQ_CONTEXT* request)
{
    delete static_cast<SpriteLoadRecord*>(request->userData);
    // With the pointer cleared, a repeated call deletes null, which does nothing.
    request->userData = nullptr;
}
