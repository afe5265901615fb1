// One background or tileset record: reading it from the game data, its
// texture and page entry, and drawing a part of its image.
#include <cstring>

#include "runner/assets/background.h"
#include "runner/gamedata/chunk_view.h"
#include "runner/gamedata/game_data.h"
#include "runner/gfx/batcher/textured_quads.h"
#include "runner/gfx/texture/texture_load_manager.h"
#include "runner/gfx/texture/texture_pages.h"
#include "runner/image/bitmap32.h"

namespace {

// Reads a background record from the game data, gives it a texture and a page entry, and passes
// draws on to the batcher. LoadFromChunk starts with Free, so a record can be loaded again. A page
// entry found in the game data is borrowed and one built by MakePageEntry is owned; pageEntryOwned
// tells them apart. CreateTexture has to run before MakePageEntry, because the new entry copies
// the texture id. Drawing and texture lookups prefer the page entry and fall back on the texture.
constexpr uint32_t kBackgroundTileFields = 0x18;  // the first field of version 2
// The last fixed field is the 8-byte frame length at 0x38, so the table starts at 0x38 + 8.
constexpr uint32_t kBackgroundFrameTable = 0x40;
constexpr int32_t kBackgroundFormatRgba8 = 6;

int32_t BackgroundRecord_Int(const ChunkView& chunk, uint32_t at)
{
    uint32_t word = 0;
    chunk.FileWord(at, &word);
    return static_cast<int32_t>(word);
}

}  // namespace

void CBackground::Free()
{
    delete bitmap;
    bitmap = nullptr;
    width = height = 0;
    transparent = smooth = preload = false;
    // A borrowed entry lies inside the game data and must not be deleted. An owned one leaves the
    // registry first, so that no dangling pointer stays there.
    if (pageEntryOwned != 0 && pageEntry != nullptr) {
        TexturePageEntry_Unregister(pageEntry);
        delete pageEntry;
    }
    pageEntryOwned = 0;
    pageEntry = nullptr;
    ReleaseTexture();
    tileWidth = tileHeight = tileHSep = tileVSep = tileColumns = 0;
    framesPerTile = tileCount = 0;
    frameLength = 0;
    // The table lies in the game data, so the pointer is dropped without freeing anything.
    tileFrames = nullptr;
    collisionSprite = -1;
}

bool CBackground::LoadFromChunk(const ChunkView& chunk, uint32_t at)
{
    Free();
    // The offset must be a multiple of 4 because the frame table is later read in place as
    // int32_t. Testing at > fileSize first keeps the unsigned subtraction from wrapping. With a
    // 100-byte file, offset 80 leaves 20 bytes, under the 24 needed, and is refused.
    if (at % 4 != 0 || at > chunk.fileSize || chunk.fileSize - at < kBackgroundTileFields) {
        GameData_Fail("Background record at offset %u runs past the end of the file", at);
        return false;
    }
    uint32_t entryOffset = 0;
    chunk.FileWord(at + 0x10, &entryOffset);
    if (entryOffset != 0) {
        // Entries are read through typed pointers: whole and 2-byte aligned.
        if (entryOffset % 2 != 0 || entryOffset > chunk.fileSize ||
            chunk.fileSize - entryOffset < sizeof(TexturePageEntry)) {
            GameData_Fail("Background record at offset %u names a texture-page entry outside the file", at);
            return false;
        }
        // The entry is used where it lies, so the file's bytes must outlive this record.
        // pageEntryOwned is still 0 from Free, which marks it as borrowed.
        pageEntry = reinterpret_cast<TexturePageEntry*>(const_cast<uint8_t*>(chunk.file) + entryOffset);
        width = pageEntry->originalWidth;
        height = pageEntry->originalHeight;
    }
    transparent = BackgroundRecord_Int(chunk, at + 0x04) != 0;
    smooth = BackgroundRecord_Int(chunk, at + 0x08) != 0;
    preload = BackgroundRecord_Int(chunk, at + 0x0C) != 0;
    // Records below version 2 end here: their tile fields keep the zeros from Free and
    // collisionSprite stays -1.
    if (BackgroundRecord_Int(chunk, at + 0x14) < 2) return true;

    if (chunk.fileSize - at < kBackgroundFrameTable) {
        GameData_Fail("Background record at offset %u runs past the end of the file", at);
        return false;
    }
    tileWidth = BackgroundRecord_Int(chunk, at + 0x18);
    tileHeight = BackgroundRecord_Int(chunk, at + 0x1C);
    tileHSep = BackgroundRecord_Int(chunk, at + 0x20);
    tileVSep = BackgroundRecord_Int(chunk, at + 0x24);
    tileColumns = BackgroundRecord_Int(chunk, at + 0x28);
    framesPerTile = BackgroundRecord_Int(chunk, at + 0x2C);
    tileCount = BackgroundRecord_Int(chunk, at + 0x30);
    collisionSprite = BackgroundRecord_Int(chunk, at + 0x34);
    // Copied bytewise, since the record is only known to be 4-byte aligned and this value is 8
    // bytes long.
    std::memcpy(&frameLength, chunk.file + at + 0x38, 8);
    const uint64_t room = chunk.fileSize - at - kBackgroundFrameTable;
    // Negative counts are refused before the casts would turn them into huge ones. The product is
    // taken in 64 bits, as 65536 x 65536 would wrap to 0 in 32. With 40 bytes of room, 10 entries
    // fit: 5 tiles of 2 frames pass, 4 tiles of 3 do not.
    if (tileCount < 0 || framesPerTile < 0 ||
        uint64_t{static_cast<uint32_t>(tileCount)} * static_cast<uint32_t>(framesPerTile) > room / 4) {
        GameData_Fail(
            "Background record at offset %u has a tile frame table (%d tiles of %d frames) that does not "
            "fit the file",
            at, tileCount, framesPerTile);
        tileCount = framesPerTile = 0;
        return false;
    }
    tileFrames = reinterpret_cast<const int32_t*>(chunk.file + at + kBackgroundFrameTable);
    return true;
}

void CBackground::ReleaseTexture()
{
    if (texture >= 0) GR_Texture_Release(texture);
    texture = -1;
}

void CBackground::CreateTexture()
{
    // The old texture goes even when there is no bitmap, which leaves texture at -1.
    ReleaseTexture();
    if (bitmap == nullptr) return;
    texture = GR_Texture_Create(bitmap->Width(), bitmap->Height(), kBackgroundFormatRgba8, bitmap->Pixels(),
                                bitmap->Width() * bitmap->Height() * 4);
    if (preload && texture >= 0) GR_Texture_Preload(texture);
}

void CBackground::MakePageEntry()
{
    // An entry that came with the game data stays as it is; only a missing or owned one is built
    // anew.
    if (pageEntry != nullptr && pageEntryOwned == 0) return;
    if (pageEntryOwned != 0 && pageEntry != nullptr) {
        TexturePageEntry_Unregister(pageEntry);
        delete pageEntry;
    }
    pageEntry = nullptr;
    pageEntryOwned = 0;
    if (bitmap == nullptr) return;
    const auto w = static_cast<int16_t>(bitmap->Width());
    const auto h = static_cast<int16_t>(bitmap->Height());
    // The entry covers the whole bitmap with no offsets and equal sizes, so both ratios are 1 and
    // Trimmed is false.
    pageEntry = new TexturePageEntry{0, 0, w, h, 0, 0, w, h, w, h, static_cast<int16_t>(texture)};
    pageEntryOwned = 1;
    TexturePageEntry_Register(pageEntry);
}

// Each tile has a row of framesPerTile entries, and frames past the end wrap round. With 4 frames
// per tile, tile 2 at frame 5 uses column 1 and reads entry 2 x 4 + 1 = 9. A negative frame reads
// column 0, and a tile outside the table gives 0.
int32_t CBackground::FrameTile(int32_t tile, int32_t frame) const
{
    if (tileFrames == nullptr || framesPerTile <= 0 || tile < 0 || tile >= tileCount) return 0;
    const int32_t column = frame >= 0 ? frame % framesPerTile : 0;
    return tileFrames[int64_t{tile} * framesPerTile + column];
}

// Width on the page divided by original width: an image 200 wide stored at 100 gives 0.5. Without
// an entry or a width it gives 1, which also avoids dividing by zero.
float CBackground::RatioX() const
{
    if (pageEntry == nullptr || pageEntry->originalWidth == 0) return 1.0f;
    return static_cast<float>(pageEntry->w) / static_cast<float>(pageEntry->originalWidth);
}

float CBackground::RatioY() const
{
    if (pageEntry == nullptr || pageEntry->originalHeight == 0) return 1.0f;
    return static_cast<float>(pageEntry->h) / static_cast<float>(pageEntry->originalHeight);
}

// Compares the crop with the original size, not with the size on the page, so an image that was
// only scaled down does not count as trimmed.
bool CBackground::Trimmed() const
{
    return pageEntry != nullptr &&
           (pageEntry->xOffset != 0 || pageEntry->yOffset != 0 || pageEntry->cropWidth != pageEntry->originalWidth ||
            pageEntry->cropHeight != pageEntry->originalHeight);
}

int32_t CBackground::TextureId() const { return pageEntry != nullptr ? pageEntry->texture : texture; }

int32_t Background_GetWidth(const CBackground* background) { return background != nullptr ? background->width : 0; }

int32_t Background_GetHeight(const CBackground* background) { return background != nullptr ? background->height : 0; }

// The result is a page-entry handle when there is an entry and a plain texture id otherwise; -1
// stands for no background as well as no texture.
int64_t Background_GetTexture(const CBackground* background)
{
    if (background == nullptr) return -1;
    if (background->pageEntry != nullptr) return TexturePageEntry_ToHandle(background->pageEntry);
    return background->texture;
}

bool Background_DrawGeneral(const CBackground* background, float left, float top, float width, float height, float x,
                            float y, float xScale, float yScale, float angle, uint32_t colour1, uint32_t colour2,
                            uint32_t colour3, uint32_t colour4, float alpha)
{
    if (background == nullptr) return false;
    // Callers give degrees and both draw calls take radians: 90 becomes about 1.5708.
    const float radians = angle * 3.1415927f / 180.0f;
    if (background->pageEntry != nullptr)
        return GR_TPE_DrawGeneral(background->pageEntry, left, top, width, height, x, y, xScale, yScale, radians,
                                  colour1, colour2, colour3, colour4, alpha);
    return GR_Texture_DrawGeneral(background->texture, left, top, width, height, x, y, xScale, yScale, radians, colour1,
                                  colour2, colour3, colour4, alpha);
}
