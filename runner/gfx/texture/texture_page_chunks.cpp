// The TPAG, TXTR and EMBI chunks: entries read in place in the game data,
// one page per TXTR record, and the table of named embedded images. Every
// offset and count is checked against the file; a corrupt one fails the
// load with a message naming it.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>
#include <zlib.h>

#include "runner/core/console.h"
#include "runner/gamedata/chunk_view.h"
#include "runner/gamedata/game_data.h"
#include "runner/gfx/gr_device.h"
#include "runner/gfx/texture/image_decode_kinds.h"
#include "runner/gfx/texture/texture.h"
#include "runner/gfx/texture/texture_decode_ahead.h"
#include "runner/gfx/texture/texture_groups.h"
#include "runner/gfx/texture/texture_internal.h"
#include "runner/gfx/texture/texture_pages.h"

namespace {

// Turns the game data's texture chunks into live pages and lookup tables. TPAG_Load collects
// pointers to the entries in the file image, TXTR_Load makes a page for each non-empty record, and
// whichever finishes second triggers the rewrite of entry page numbers into texture ids. EMBI_Load
// finds its entries through the offsets TPAG_Load sorted, so it must run after it, and
// Texture_InitFallback then searches the names EMBI_Load stored. The tables hold pointers into the
// game data, so TexturePages_ForgetGameData has to run before that data is freed or the chunks are
// loaded again.
constexpr uint32_t kTxtrRecordSize = 28;

// Pairs an entry with the file offset it was read from, because other chunks refer to entries by
// offset and not by position in the TPAG list.
struct TpagEntryPlace {
    uint32_t fileOffset;
    TexturePageEntry* entry;
};

// Entries in chunk order, and their file offsets sorted for lookups.
std::vector<TexturePageEntry*> s_tpagEntries;
std::vector<TpagEntryPlace> s_tpagByOffset;
// Indexed by TXTR record number; -1 marks a record whose offset is 0, or one not reached because
// the load failed before it.
std::vector<int32_t> s_txtrTextureIds;
// Set only after a chunk was read to its end, so the rewrite does not start on half a table.
bool s_tpagRead = false;
bool s_txtrRead = false;
std::vector<EmbeddedImage> s_embeddedImages;
// Points into s_embeddedImages, so it is good only while that vector is left unchanged.
const EmbeddedImage* s_fallbackImage = nullptr;

// Each entry's texture field holds a TXTR index; it becomes the page's
// texture id once both chunks are read, whichever came first. An entry that
// names no page could never be drawn: the load fails, naming it.
bool TexturePageChunks_RewriteEntries()
{
    // Called at the end of both loaders; the first call finds one flag still false and leaves the
    // work to the second. The rewrite must happen once per load, since a second pass would take
    // texture ids for TXTR indexes.
    if (!s_tpagRead || !s_txtrRead) return true;
    const auto count = static_cast<int32_t>(s_txtrTextureIds.size());
    for (size_t i = 0; i < s_tpagEntries.size(); ++i) {
        TexturePageEntry* entry = s_tpagEntries[i];
        const int32_t index = entry->texture;
        if (index < 0 || index >= count) {
            g_ErrorConsole->Output("what!!!!\n");
            GameData_Fail("Texture-page entry %zu names texture page %d, but TXTR holds pages 0 to %d", i, index,
                          count - 1);
            // A stale record number could name an unrelated page: no page at all is safer.
            entry->texture = -1;
            return false;
        }
        if (s_txtrTextureIds[static_cast<size_t>(index)] < 0) {
            GameData_Fail("Texture-page entry %zu names texture page %d, whose TXTR record is empty", i, index);
            entry->texture = -1;
            return false;
        }
        // With TXTR record 2 loaded as texture id 7, an entry that held 2 in the file holds 7 from
        // here on. The write goes into the game data itself.
        entry->texture = static_cast<int16_t>(s_txtrTextureIds[static_cast<size_t>(index)]);
    }
    return true;
}

// PNG stores its numbers with the high byte first: 00 00 00 0D reads as 13. Each byte is widened
// before the shift, as a byte of 0x80 or more shifted by 24 would not fit a signed int.
uint32_t TexturePageChunks_BigEndian(const uint8_t* bytes)
{
    return static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
           static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
}

// Raw image headers store the low byte first: 01 00 00 00 reads as 1. Built byte by byte, it needs
// no alignment of the image in the file.
uint32_t TexturePageChunks_LittleEndian(const uint8_t* bytes)
{
    return static_cast<uint32_t>(bytes[3]) << 24 | static_cast<uint32_t>(bytes[2]) << 16 |
           static_cast<uint32_t>(bytes[1]) << 8 | bytes[0];
}

// A PNG whose chunks all hold their checksums and that ends with IEND: what
// a damaged or cut file fails, without decoding the pixels now.
bool TexturePageChunks_PngSound(const uint8_t* data, uint32_t size, char* why, size_t whyBytes)
{
    // Chunks start after the 8-byte PNG signature. Each takes 12 bytes besides its data: length,
    // type and checksum, four bytes apiece. A 13-byte IHDR at 8 therefore puts the next chunk at 8
    // + 12 + 13 = 33.
    uint32_t at = 8;
    while (size >= at && size - at >= 12) {
        const uint32_t length = TexturePageChunks_BigEndian(data + at);
        // The loop condition guarantees that 12 bytes remain, so the subtraction cannot wrap;
        // adding length to the offset instead could.
        if (length > size - at - 12) {
            std::snprintf(why, whyBytes, "its chunk at +%u claims %u bytes, past the end of the image", at, length);
            return false;
        }
        const uint32_t stored = TexturePageChunks_BigEndian(data + at + 8 + length);
        // A PNG checksum covers the four type bytes and the data but not the length field, hence
        // the start at +4 and the length + 4. The inner call gives zlib's starting value.
        const auto computed = static_cast<uint32_t>(crc32(crc32(0, nullptr, 0), data + at + 4, length + 4));
        if (stored != computed) {
            std::snprintf(why, whyBytes, "its chunk %.4s at +%u fails its checksum", data + at + 4, at);
            return false;
        }
        // Tested after the checksum, so a damaged IEND is reported too. Bytes that follow IEND are
        // not looked at.
        if (std::memcmp(data + at + 4, "IEND", 4) == 0) return true;
        at += 12 + length;
    }
    std::snprintf(why, whyBytes, "it ends before its IEND chunk");
    return false;
}

// An image stored in the file must at least have a readable header (and a
// PNG sound chunks): otherwise the page could never be drawn, and the
// failure would show only when something first draws with it.
bool TexturePageChunks_CheckImage(uint32_t page, const uint8_t* data, uint32_t size, uint32_t offset)
{
    // An image of kind 0 passes through both branches with no message; TXTR_Load reports it when
    // no page can be made from it.
    const uint32_t kind = ImageData_Kind(data, size);
    // Doubles as the result: an empty text means that no check failed, so each failing check has
    // to write something here.
    char why[160] = "";
    if (kind == kImageKindRaw) {
        // Data shorter than the header yields zero sizes without reading past its end, and the
        // zero test below then rejects it.
        const uint32_t width = size >= kRawHeaderSize ? TexturePageChunks_LittleEndian(data + 4) : 0;
        const uint32_t height = size >= kRawHeaderSize ? TexturePageChunks_LittleEndian(data + 8) : 0;
        const uint32_t format = size >= kRawHeaderSize && TexturePageChunks_LittleEndian(data + 12) == 1 ? 11 : 6;
        // Widened to 64 bits before multiplying: 65536 x 65536 would come out as 0 in 32 bits and
        // pass as a tiny image. At four bytes per pixel, 256 x 256 needs 262144 bytes after the
        // header.
        const uint64_t needed = uint64_t{kRawHeaderSize} +
                                uint64_t{width} * height * static_cast<uint64_t>(SurfaceFormat_BytesPerPixel(format));
        if (width == 0 || height == 0 || needed > size)
            std::snprintf(why, sizeof why, "its raw image of %u x %u pixels needs %llu bytes but has %u", width, height,
                          static_cast<unsigned long long>(needed), size);
    } else if (kind != 0) {
        int32_t width = 0;
        int32_t height = 0;
        // For a PNG the header is tried first; the walk over its chunks runs only when the size
        // could be read and is positive.
        if (!ImageData_GetSize(kind, data, size, &width, &height) || width <= 0 || height <= 0)
            std::snprintf(why, sizeof why, "its image header cannot be read");
        else if (kind == kImageKindPng)
            TexturePageChunks_PngSound(data, size, why, sizeof why);
    }
    if (why[0] == '\0') return true;
    GameData_Fail("Texture page %u: the image at offset %u (%u bytes) is damaged: %s", page, offset, size, why);
    return false;
}

bool TexturePageChunks_ReadCount(const ChunkView& chunk, uint32_t* count)
{
    // The count word is followed by one 4-byte offset per record, so a chunk of 24 bytes can list
    // at most (24 - 4) / 4 = 5. Dividing the length avoids multiplying a corrupt count, which
    // could overflow. Once this passes, the loaders' reads at 4 + 4 * i lie inside the chunk.
    if (!chunk.Word(0, count) || *count > (chunk.length - 4) / 4) {
        GameData_Fail("Chunk %s holds too few bytes for its count of %u records", ChunkTagText(chunk.tag).text, *count);
        return false;
    }
    return true;
}

}  // namespace

bool TPAG_Load(const ChunkView& chunk)
{
    uint32_t count = 0;
    if (!TexturePageChunks_ReadCount(chunk, &count)) return false;
    // The old entries are dropped here without being unregistered; TexturePages_ForgetGameData
    // does that, and must come before a repeated load.
    s_tpagEntries.clear();
    s_tpagByOffset.clear();
    // Constness is cast away because the rewrite stores texture ids in the entries where they lie,
    // so the file image must be writable memory.
    auto* file = const_cast<uint8_t*>(chunk.file);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t offset = 0;
        chunk.Word(4 + 4 * i, &offset);
        // The entry is used in place as a struct of 16-bit fields, which needs an even offset.
        // Comparing the offset with the file size first keeps the subtraction after it from
        // wrapping.
        if (offset == 0 || offset % 2 != 0 || offset > chunk.fileSize ||
            chunk.fileSize - offset < sizeof(TexturePageEntry)) {
            GameData_Fail("Texture-page entry %u lies at offset %u, outside the file or unaligned", i, offset);
            return false;
        }
        auto* entry = reinterpret_cast<TexturePageEntry*>(file + offset);
        s_tpagEntries.push_back(entry);
        s_tpagByOffset.push_back({offset, entry});
        // Gives the entry a handle slot that scripts can use. After a failure further on, the
        // entries registered so far are still listed for TexturePages_ForgetGameData to
        // unregister.
        TexturePageEntry_Register(entry);
    }
    // TPAG_EntryAtFileOffset does a binary search, which needs this order; the file does not have
    // to list its offsets in ascending order.
    std::sort(s_tpagByOffset.begin(), s_tpagByOffset.end(),
              [](const TpagEntryPlace& a, const TpagEntryPlace& b) { return a.fileOffset < b.fileOffset; });
    s_tpagRead = true;
    return TexturePageChunks_RewriteEntries();
}

bool TXTR_Load(const ChunkView& chunk)
{
    uint32_t count = 0;
    if (!TexturePageChunks_ReadCount(chunk, &count)) return false;
    // Ids are filled in as pages are made, so after a failure halfway TexturePages_ForgetGameData
    // still finds the pages that exist.
    s_txtrTextureIds.assign(count, -1);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t offset = 0;
        chunk.Word(4 + 4 * i, &offset);
        // An empty record keeps its -1 and is no error by itself; the load fails only if a
        // texture-page entry names it.
        if (offset == 0) continue;
        uint32_t words[7] = {};
        if (offset > chunk.fileSize || chunk.fileSize - offset < kTxtrRecordSize) {
            GameData_Fail("Texture page %u lies at offset %u, outside the file", i, offset);
            return false;
        }
        // Copied out instead of read through a pointer, as the record's offset is not checked for
        // alignment. The seven words are exactly the 28 bytes of a record.
        std::memcpy(words, chunk.file + offset, kTxtrRecordSize);
        const uint32_t dataSize = words[2];
        const uint32_t dataOffset = words[6];
        // Written as a subtraction because offset + size could wrap: 0xFFFFFFF0 + 0x20 gives 0x10
        // in 32 bits. An offset of 0 means the file holds no image for this page.
        if (dataOffset != 0 && (dataOffset > chunk.fileSize || chunk.fileSize - dataOffset < dataSize)) {
            GameData_Fail("Texture page %u claims %u bytes of image at offset %u, past the end of the file", i,
                          dataSize, dataOffset);
            return false;
        }
        if (dataOffset != 0 && !TexturePageChunks_CheckImage(i, chunk.file + dataOffset, dataSize, dataOffset))
            return false;
        const int32_t id = GR_Texture_CreateFromTXTR(dataOffset != 0 ? chunk.file + dataOffset : nullptr, dataSize,
                                                     (words[0] & 1) != 0);
        if (id < 0) {
            GameData_Fail("Texture page %u holds an image of no known kind", i);
            return false;
        }
        TexturePage* page = GR_Texture_GetPage(id);
        // The first frame most often draws from the first pages; a run
        // without a window draws none.
        if (page->texture != nullptr && g_GraphicsDevice.window != nullptr)
            TextureDecodeAhead_Start(page->texture->pendingData, page->texture->pendingSize);
        page->txtrIndex = static_cast<int32_t>(i);
        page->fileNumber = words[5];
        page->mipLimit = words[1];
        // Marked with its group once every page exists.
        page->group = -1;
        // A page without an image in the file was made as 1 x 1, so its real size comes from the
        // low 16 bits of two record words. A zero side keeps a texel size of 1 to avoid a division
        // by zero.
        if (page->texture == nullptr) {
            const auto width = static_cast<int16_t>(words[3] & 0xFFFF);
            const auto height = static_cast<int16_t>(words[4] & 0xFFFF);
            page->width = page->textureWidth = static_cast<uint16_t>(width);
            page->height = page->textureHeight = static_cast<uint16_t>(height);
            page->texelWidth = width != 0 ? 1.0f / static_cast<float>(width) : 1.0f;
            page->texelHeight = height != 0 ? 1.0f / static_cast<float>(height) : 1.0f;
        } else if (page->mipLimit != 0) {
            // The device texture needs the limit as well as the page; with a limit of 0 its flags
            // stay as they were created.
            page->texture->mipLimit = page->mipLimit;
            page->texture->flags |= TEXTURE_WANTS_MIPS;
        }
        s_txtrTextureIds[i] = id;
    }
    s_txtrRead = true;
    // Both group calls wait for the loop to end because they need the complete table of pages.
    TextureGroup_RemapPages(count);
    TextureGroup_MarkPages();
    return TexturePageChunks_RewriteEntries();
}

bool EMBI_Load(const ChunkView& chunk)
{
    uint32_t version = 0;
    uint32_t count = 0;
    if (!chunk.Word(0, &version)) {
        GameData_Fail("Chunk EMBI of %u bytes is too short for its version", chunk.length);
        return false;
    }
    if (version != 1) {
        GameData_Fail("Chunk EMBI is of version %u; only version 1 can be loaded", version);
        return false;
    }
    // Version and count take 8 bytes, then each image has a name offset and an entry offset. Image
    // 2 thus has its name offset at 24 and its entry offset at 28.
    if (!chunk.Word(4, &count) || count > (chunk.length - 8) / 8) {
        GameData_Fail("Chunk EMBI holds too few bytes for its count of %u images", count);
        return false;
    }
    s_embeddedImages.clear();
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t nameOffset = 0;
        uint32_t entryOffset = 0;
        chunk.Word(8 + 8 * i, &nameOffset);
        chunk.Word(12 + 8 * i, &entryOffset);
        const char* name = chunk.Text(nameOffset);
        // Accepts only an offset where a TPAG entry starts; before TPAG_Load has run, the lookup
        // finds nothing and the load fails.
        TexturePageEntry* entry = TPAG_EntryAtFileOffset(entryOffset);
        if (name == nullptr || entry == nullptr) {
            GameData_Fail("Embedded image %u has no name or no texture-page entry at offset %u", i, entryOffset);
            return false;
        }
        s_embeddedImages.push_back({name, entry});
    }
    return true;
}

bool TexturePageChunks_CheckComplete()
{
    // With both chunks read, the rewrite has already judged each entry; an empty TPAG list needs
    // no pages.
    if (!s_tpagRead || s_txtrRead || s_tpagEntries.empty()) return true;
    GameData_Fail("Chunk TPAG lists %zu texture-page entries but the file has no TXTR chunk with their pages",
                  s_tpagEntries.size());
    return false;
}

void TexturePages_ForgetGameData()
{
    // Must precede TextureGroups_Forget, because releasing a page also updates its group. Ids of
    // -1 from empty records give a null page and are skipped.
    for (int32_t id : s_txtrTextureIds) {
        TexturePage* page = GR_Texture_GetPage(id);
        if (page == nullptr) continue;
        // The page's encoded image lies in the game data about to go.
        page->txtrIndex = -1;
        // Frees the slot only because the index was set to -1 just before; otherwise the release
        // would keep the page in use for reloading.
        GR_Texture_Release(id);
    }
    for (TexturePageEntry* entry : s_tpagEntries) TexturePageEntry_Unregister(entry);
    s_tpagEntries.clear();
    s_tpagByOffset.clear();
    s_txtrTextureIds.clear();
    s_embeddedImages.clear();
    s_fallbackImage = nullptr;
    s_tpagRead = false;
    s_txtrRead = false;
    TextureGroups_Forget();
}

// Answers -1 both for an index outside the table and for an empty record, so callers need a single
// test.
int32_t TXTR_GetTextureId(int32_t txtrIndex)
{
    if (txtrIndex < 0 || txtrIndex >= static_cast<int32_t>(s_txtrTextureIds.size())) return -1;
    return s_txtrTextureIds[static_cast<size_t>(txtrIndex)];
}

int32_t TPAG_GetCount() { return static_cast<int32_t>(s_tpagEntries.size()); }

TexturePageEntry* TPAG_GetEntry(int32_t index)
{
    if (index < 0 || index >= TPAG_GetCount()) return nullptr;
    return s_tpagEntries[static_cast<size_t>(index)];
}

TexturePageEntry* TPAG_EntryAtFileOffset(uint32_t fileOffset)
{
    // Finds the first entry at or after the offset, so an exact match must still be checked: with
    // entries at 100 and 122, a search for 110 stops at 122 and answers null.
    const auto found =
        std::lower_bound(s_tpagByOffset.begin(), s_tpagByOffset.end(), fileOffset,
                         [](const TpagEntryPlace& place, uint32_t offset) { return place.fileOffset < offset; });
    return found != s_tpagByOffset.end() && found->fileOffset == fileOffset ? found->entry : nullptr;
}

// Walks the images in chunk order and returns the first match, case-sensitive. The pointer leads
// into the table and ends with the next EMBI_Load or TexturePages_ForgetGameData.
const EmbeddedImage* EmbeddedImage_Find(const char* name, bool substring)
{
    if (name == nullptr) return nullptr;
    for (const EmbeddedImage& image : s_embeddedImages) {
        if (substring ? std::strstr(image.name, name) != nullptr : std::strcmp(image.name, name) == 0) return &image;
    }
    return nullptr;
}

// Has to follow EMBI_Load; with no matching name the fallback stays null.
void Texture_InitFallback() { s_fallbackImage = EmbeddedImage_Find("fallbacktexture", true); }

const EmbeddedImage* Texture_GetFallback() { return s_fallbackImage; }
