// Copying and editing sprites: assign, duplicate, merge, the alpha
// transfer, the box settings. The question each answers is whose frames a
// sprite draws: its own bitmaps and textures, or entries it shares with the
// game data's pages, which must never be resized or freed through it.
#include <algorithm>
#include <memory>
#include <vector>

#include "runner/assets/sprite.h"
#include "runner/assets/sprite_masks.h"
#include "runner/assets/sprite_runtime.h"
#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/core/value/conversions.h"
#include "runner/gfx/surface/surfaces.h"
#include "runner/gfx/texture/texture.h"
#include "runner/gfx/texture/texture_load_manager.h"
#include "runner/gfx/texture/texture_page_entry.h"
#include "runner/gfx/texture/texture_pages.h"
#include "runner/image/bitmap32.h"

namespace {

// Copies frames between sprites and puts the receiving sprite's textures, frame entries and masks
// back in step with them. Assign is the base: it borrows shared entries, or else copies textures
// or bitmaps. Sprite_Duplicate runs Assign and then, where the copy has frames but no bitmaps,
// reads the pixels back through GenerateBitmaps so that the copy can own its frames. Merging and
// the alpha transfer refuse a destination with borrowed entries. Where bitmaps change,
// CreateTextures runs first, then BuildFrameEntries, and the box and masks follow where they are
// renewed.
constexpr int32_t kCopyFormatRgba8 = 6;

// A new texture with the pixels of one read back; -1 when it cannot be read.
int32_t SpriteCopyTexture(int32_t texture)
{
    if (texture < 0) return -1;
    const TexturePage* page = GR_Texture_Get(texture);
    if (page == nullptr || page->loadError != 0 || page->texture == nullptr ||
        page->texture->format != kCopyFormatRgba8)
        return -1;
    const auto w = static_cast<int32_t>(page->texture->width), h = static_cast<int32_t>(page->texture->height);
    // The read-back buffer belongs to this function. GR_Texture_Create gets a plain pointer to it,
    // and the buffer is freed on return. The last argument is the byte count at four bytes a
    // pixel, so a 64 by 32 texture gives 8192.
    const std::unique_ptr<uint8_t[]> pixels(GR_Surface_ReadPixels(texture, 0, 0, w, h));
    if (pixels == nullptr) return -1;
    return GR_Texture_Create(w, h, kCopyFormatRgba8, pixels.get(), w * h * 4);
}

// The copy of the source's texture the entry's page maps to; 65535 (after
// the debug line) when the entry names none of them.
int16_t SpriteCopyRepoint(const TexturePageEntry& entry, const CSprite& source, const int32_t* copies, const char* who)
{
    // Entries hold a texture id in 16 signed bits, so the source's id is cut down the same way
    // before the comparison. Id 40000 is stored as -25536 and matches just because both sides are
    // narrowed. The position j links source.textures to copies, so both arrays must keep the same
    // order.
    for (int32_t j = 0; j < source.textureCount; ++j)
        if (static_cast<int16_t>(source.textures[j] & 0xFFFF) == entry.texture)
            return static_cast<int16_t>(copies[j] & 0xFFFF);
    g_DebugConsole->Output("%s Error duplicating TPE data for sprite %d\n", who, source.index);
    return -1;
}

// Deep copies of the source's bitmaps, in an array the caller owns. A null bitmap stays null at
// its position so that frame numbers still agree, and a source without bitmaps gives a null array.
CBitmap32** SpriteCopyBitmaps(const CSprite& source)
{
    if (source.bitmapCount == 0) return nullptr;
    auto** copies = new CBitmap32*[static_cast<size_t>(source.bitmapCount)];
    for (int32_t i = 0; i < source.bitmapCount; ++i)
        copies[i] = source.bitmaps[i] != nullptr ? new CBitmap32(*source.bitmaps[i]) : nullptr;
    return copies;
}

}  // namespace

// Makes this sprite a copy of the source. A source of another kind, or the sprite itself, changes
// nothing; without the second test, Clear would destroy the frames about to be copied. There are
// three cases: borrowed entries, frames held just on textures, and bitmaps. The name is not
// copied, so callers enter one afterwards.
void CSprite::Assign(const CSprite& source)
{
    if (source.kind != SPRITE_KIND_BITMAP || &source == this) return;
    Clear();
    width = source.width;
    height = source.height;
    bboxLeft = source.bboxLeft;
    bboxTop = source.bboxTop;
    bboxRight = source.bboxRight;
    bboxBottom = source.bboxBottom;
    transparent = source.transparent;
    smooth = source.smooth;
    preload = source.preload;
    bboxMode = source.bboxMode;
    collisionKind = source.collisionKind;
    xOrigin = source.xOrigin;
    yOrigin = source.yOrigin;
    frameCount = source.frameCount;
    cullRadius = source.cullRadius;
    if (source.SharesFrameEntries()) {
        // The game data's entries: this sprite keeps an array of its own
        // pointing at them.
        frameEntries = new TexturePageEntry*[static_cast<size_t>(std::max(source.frameCount, 1))]();
        std::copy(source.frameEntries, source.frameEntries + source.frameCount, frameEntries);
        // Marks the entries as another's: the array is this sprite's to delete, the entries it
        // points at are not.
        ownsFrameEntries = false;
    } else if (source.frameEntries != nullptr && source.bitmapCount == 0) {
        // Frames only on textures: copies of the textures and of the entries.
        textureCount = source.textureCount;
        textures = new int32_t[static_cast<size_t>(std::max(textureCount, 1))];
        // A texture that cannot be read leaves -1 in its place, which keeps the later positions in
        // line with the source's list for SpriteCopyRepoint.
        for (int32_t j = 0; j < textureCount; ++j) textures[j] = SpriteCopyTexture(source.textures[j]);
        // The array starts out null-filled, so a frame whose source entry is null stays null here.
        // The minimum length of one gives a real array even for a source with no entries.
        frameEntries = new TexturePageEntry*[static_cast<size_t>(std::max(source.ownedEntryCount, 1))]();
        for (int32_t i = 0; i < source.ownedEntryCount; ++i) {
            if (source.frameEntries[i] == nullptr) continue;
            frameEntries[i] = new TexturePageEntry(*source.frameEntries[i]);
            // The copied entry still names the source's texture. Without this step the new sprite
            // would draw from a texture that goes away with the source.
            frameEntries[i]->texture =
                SpriteCopyRepoint(*source.frameEntries[i], source, textures, "CSprite::Assign()");
        }
        ownsFrameEntries = true;
        ownedEntryCount = source.ownedEntryCount;
        CreateMasks();
        if (source.nineSlice != nullptr) SetNineSlice(NineSlice_Copy(source.nineSlice));
        // Returning here keeps the texture copies and entries just made from being replaced by the
        // bitmap steps below.
        return;
    }
    bitmaps = SpriteCopyBitmaps(source);
    bitmapCount = source.bitmapCount;
    // Borrowed entries already say where the frames are drawn from, so new textures and entries
    // are made just for a sprite that does not share. Textures come first because the entries have
    // to refer to them.
    if (!SharesFrameEntries()) CreateTextures(false);
    if (!source.SharesFrameEntries()) BuildFrameEntries();
    CreateMasks();
    if (source.nineSlice != nullptr) SetNineSlice(NineSlice_Copy(source.nineSlice));
}

// Copies one slot's sprite over another's. The source must exist and the destination must be
// within the slot range, though it may be empty and is then filled first. The result is true even
// where Assign declines the source, for example one that is not of bitmap kind.
bool Sprite_AssignIndex(int32_t destination, int32_t source)
{
    const CSprite* from = Sprite_Get(source);
    if (from == nullptr || destination < 0 || destination >= Sprite_Count()) return false;
    if (Sprite_Get(destination) == nullptr) Sprite_FillEmptySlot(destination);
    CSprite* to = Sprite_Get(destination);
    to->Assign(*from);
    Sprite_EnterName(destination);
    return true;
}

// Replaces the sprite's bitmaps with pixels read back from what its frames draw. The old bitmaps
// are deleted at the start, so a failure does not bring them back.
bool CSprite::GenerateBitmaps()
{
    if (kind != SPRITE_KIND_BITMAP) return false;
    for (int32_t i = 0; i < bitmapCount; ++i) delete bitmaps[i];
    delete[] bitmaps;
    bitmapCount = 0;
    bitmaps = frameCount > 0 ? new CBitmap32*[static_cast<size_t>(frameCount)]() : nullptr;
    for (int32_t i = 0; i < frameCount; ++i) {
        CBitmap32* bitmap = Sprite_GenerateBitmapDataForFrame(this, i);
        if (bitmap == nullptr) return false;
        // A frame stored scaled down reads back at its drawn size; the copy
        // keeps the frame's own size so it draws where the source did.
        if (bitmap->Width() != width || bitmap->Height() != height) bitmap->Resize(width, height);
        // The count rises just after a bitmap is stored, so it matches the filled slots at each
        // exit. If frame 3 of 5 cannot be read, bitmapCount is 3 and the last two slots are null.
        bitmaps[bitmapCount++] = bitmap;
    }
    return true;
}

// Makes a new sprite from an existing one and returns its id, or -1 when there is none. Assign
// alone may leave the copy borrowing entries, which merging and the alpha transfer refuse, so the
// copy is then given bitmaps of its own.
int32_t Sprite_Duplicate(int32_t id)
{
    const CSprite* source = Sprite_Get(id);
    if (source == nullptr) return -1;
    const int32_t copyId = Sprite_AppendSlot(true);
    CSprite* copy = Sprite_Get(copyId);
    copy->Assign(*source);
    // If the read-back fails, the copy keeps what Assign gave it and still draws, with its entries
    // shared or copied as before.
    if (copy->bitmapCount == 0 && copy->frameCount > 0) {
        if (copy->GenerateBitmaps()) {
            if (copy->SharesFrameEntries()) {
                // Deletes the pointer array but not the entries, which belong to the game data.
                // The null then lets CreateTextures and BuildFrameEntries start from a sprite that
                // no longer shares.
                delete[] copy->frameEntries;
                copy->frameEntries = nullptr;
            }
            copy->CreateTextures(false);
            copy->BuildFrameEntries();
            // Game-data masks are not copied: the copy makes its own.
            copy->CreateMasks();
        }
    }
    Sprite_EnterName(copyId);
    return copyId;
}

// Appends the source's frames after this sprite's own. A destination with bitmaps takes bitmaps
// and rebuilds its textures; one without, including an empty sprite, takes texture copies and
// entries even if the source has bitmaps. An empty destination first adopts the source's size, so
// its scale is 1.
bool CSprite::AddFromSprite(const CSprite& source)
{
    if (frameCount == 0) {
        width = source.width;
        height = source.height;
    }
    // The game data's entries, or entries shared with a game-data sprite,
    // belong to another sprite and never grow through this one.
    if (fromGameData || SharesFrameEntries()) {
        Error_Show(
            "sprite_merge() requires the destination sprite to have been either duplicated or loaded dynamically");
        return false;
    }
    if (bitmapCount > 0) {
        // New frames are gathered here before the sprite is touched, so one that cannot be read
        // leaves the existing frames as they were.
        std::vector<CBitmap32*> added;
        for (int32_t i = 0; i < source.frameCount; ++i) {
            CBitmap32* bitmap = i < source.bitmapCount && source.bitmaps[i] != nullptr
                                    ? new CBitmap32(*source.bitmaps[i])
                                    : Sprite_GenerateBitmapDataForFrame(&source, i);
            if (bitmap == nullptr) {
                for (CBitmap32* made : added) delete made;
                g_DebugConsole->Output("sprite_merge(): frame %d of sprite %d could not be read\n", i, source.index);
                return false;
            }
            if (bitmap->Width() != width || bitmap->Height() != height) bitmap->Resize(width, height);
            added.push_back(bitmap);
        }
        auto** grown = new CBitmap32*[static_cast<size_t>(bitmapCount) + added.size() + 1];
        std::copy(bitmaps, bitmaps + bitmapCount, grown);
        std::copy(added.begin(), added.end(), grown + bitmapCount);
        // Just the old pointer array goes; its bitmaps live on in the grown one. Source bitmaps
        // were read before this point, which lets a sprite be merged with itself.
        delete[] bitmaps;
        bitmaps = grown;
        bitmapCount += static_cast<int32_t>(added.size());
        frameCount = bitmapCount;
        CreateTextures(false);
        BuildFrameEntries();
        ComputeBoundingBox();
        CreateMasks();
        return true;
    }
    // Frames only on textures: the source's textures are copied and its
    // entries appended, scaled to this sprite's frame size.
    if (source.frameEntries == nullptr || !source.ownsFrameEntries) {
        g_DebugConsole->Output("sprite_merge(): sprite %d has no frames of its own to merge\n", source.index);
        return false;
    }
    // Scales from the source's frame size to this one's. A width of 48 against 32 gives 1.5, so an
    // xOffset of 5 becomes 7.5 and is cut to 7.
    const float sx = static_cast<float>(width) / static_cast<float>(source.width);
    const float sy = static_cast<float>(height) / static_cast<float>(source.height);
    auto* grownTextures = new int32_t[static_cast<size_t>(textureCount + source.textureCount) + 1];
    std::copy(textures, textures + textureCount, grownTextures);
    // The copies follow this sprite's own textures in the same array. With two of its own, the
    // source's texture 0 is copied to position 2.
    int32_t* copies = grownTextures + textureCount;
    for (int32_t j = 0; j < source.textureCount; ++j) copies[j] = SpriteCopyTexture(source.textures[j]);
    const int32_t entries = ownedEntryCount + source.ownedEntryCount;
    auto** grownEntries = new TexturePageEntry*[static_cast<size_t>(entries) + 1]();
    if (frameEntries != nullptr) std::copy(frameEntries, frameEntries + ownedEntryCount, grownEntries);
    for (int32_t i = 0; i < source.ownedEntryCount; ++i) {
        const TexturePageEntry* from = source.frameEntries[i];
        if (from == nullptr) continue;
        auto* entry = new TexturePageEntry(*from);
        entry->cropWidth = static_cast<int16_t>(Real_TruncateToInt32(static_cast<float>(from->cropWidth) * sx));
        entry->xOffset = static_cast<int16_t>(Real_TruncateToInt32(static_cast<float>(from->xOffset) * sx));
        entry->cropHeight = static_cast<int16_t>(Real_TruncateToInt32(static_cast<float>(from->cropHeight) * sy));
        entry->yOffset = static_cast<int16_t>(Real_TruncateToInt32(static_cast<float>(from->yOffset) * sy));
        entry->texture = SpriteCopyRepoint(*from, source, copies, "CSprite::AddFromSprite()");
        // Placing by i keeps each frame at its number even where a null source entry was skipped.
        // ownedEntryCount must still hold the old count here, so it is raised after the loop.
        grownEntries[ownedEntryCount + i] = entry;
    }
    delete[] textures;
    textures = grownTextures;
    textureCount += source.textureCount;
    delete[] frameEntries;
    frameEntries = grownEntries;
    ownsFrameEntries = true;
    // Read before frameCount grows. An empty sprite's box covers nothing yet, so the source's
    // scaled box replaces it instead of being joined to it.
    const bool empty = frameCount == 0;
    ownedEntryCount = entries;
    frameCount += source.frameCount;
    const float l = sx * source.bboxLeft, r = sx * source.bboxRight;
    const float t = sy * source.bboxTop, b = sy * source.bboxBottom;
    bboxLeft = empty ? l : std::min(l, bboxLeft);
    bboxRight = empty ? r : std::max(r, bboxRight);
    bboxTop = empty ? t : std::min(t, bboxTop);
    bboxBottom = empty ? b : std::max(b, bboxBottom);
    CreateMasks();
    return true;
}

// Replaces the alpha of this sprite's bitmaps with values taken from the source's frames, then
// makes the textures again. Both sprites must have entries of their own and a bitmap for each
// frame; otherwise nothing changes.
bool CSprite::SetAlphaFromSprite(const CSprite& source)
{
    if (source.frameCount == 0) return false;
    if (SharesFrameEntries()) {
        Error_Show("sprite_set_alpha_from_sprite() requires the destination sprite to have been duplicated");
        return false;
    }
    if (source.SharesFrameEntries()) {
        Error_Show("sprite_set_alpha_from_sprite() requires the source sprite to have been duplicated");
        return false;
    }
    // The transfer works on bitmaps: a sprite without them (one filled by
    // sprite_add_ext) is left as it is.
    const bool complete = bitmapCount >= frameCount && source.bitmapCount >= source.frameCount &&
                          std::all_of(bitmaps, bitmaps + frameCount, [](const CBitmap32* b) { return b != nullptr; }) &&
                          std::all_of(source.bitmaps, source.bitmaps + source.frameCount,
                                      [](const CBitmap32* b) { return b != nullptr; });
    // The count tests stand before the scans in the chain, so neither scan runs past the end of
    // its array.
    if (!complete) {
        g_DebugConsole->Output("sprite_set_alpha_from_sprite(): sprite %d or %d has no bitmaps to work on\n", index,
                               source.index);
        return false;
    }
    // The frame number is brought into the source's range, so a source with fewer frames can serve
    // a longer destination.
    for (int32_t i = 0; i < frameCount; ++i)
        bitmaps[i]->ApplyAlphaFromBitmap(*source.bitmaps[Sprite_WrapFrame(i, source.frameCount)]);
    // The bitmaps alone were edited, so drawing would show the old alpha until the textures are
    // made again.
    CreateTextures(false);
    BuildFrameEntries();
    return true;
}

// Takes the box as given, but just in manual mode; in the other modes the call is ignored and the
// computed box stays.
void CSprite::SetBBox(float left, float top, float right, float bottom)
{
    if (bboxMode != SPRITE_BBOX_MANUAL) return;
    bboxLeft = left;
    bboxTop = top;
    bboxRight = right;
    bboxBottom = bottom;
}

void CSprite::SetBBoxMode(int32_t mode)
{
    // The unsigned cast lets one test reject both ends: -1 becomes 4294967295, so just 0, 1 and 2
    // pass. Setting the current mode again skips the recomputation.
    if (static_cast<uint32_t>(mode) >= 3 || mode == bboxMode) return;
    bboxMode = mode;
    ComputeBoundingBox();
}
