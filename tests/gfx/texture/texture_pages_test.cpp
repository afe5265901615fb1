// Texture pages: writer-made TPAG, TXTR and EMBI chunks read back (entries
// rewritten to texture ids, the packed pixels where the entries say), the
// embedded-image lookups, corrupt chunks refused, and the page table's slots.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "runner/core/console.h"
#include "runner/gamedata/game_data.h"
#include "runner/gfx/texture/image_decode_kinds.h"
#include "runner/gfx/texture/texture.h"
#include "runner/gfx/texture/texture_internal.h"
#include "runner/gfx/texture/texture_pages.h"
#include "runner/shell/game_data_load.h"
#include "tests/support/gfx_test_support.h"
#include "tests/support/runner_fixture.h"
#include "tests/support/writer_game.h"

namespace {

// A w x h image of one colour with its top-left pixel marked.
gamedata::TextureImageDescription SolidImage(const char* name, int32_t width, int32_t height, uint32_t colour,
                                             bool embedded = false)
{
    gamedata::TextureImageDescription image;
    image.name = name;
    image.width = width;
    image.height = height;
    image.pixels.assign(static_cast<size_t>(width * height), colour);
    // The marked pixel lets a test tell where an image landed: its top-left must read 0xFF123456
    // and its bottom-right the plain colour, so a page that is shifted, flipped or misaddressed
    // fails one of the two checks.
    image.pixels[0] = 0xFF123456u;
    image.embedded = embedded;
    return image;
}

// The order of the images matters, because the tests address them by index: image i becomes TPAG
// entry i. The 20 x 10, 8 x 8 and 4 x 4 images fit together on one page of 32, and the longer
// fallback name stands before the exact one for the substring search.
gamedata::GameDescription PagesGame()
{
    gamedata::GameDescription game;
    game.texturePageSize = 32;
    game.images.push_back(SolidImage("spr_a", 20, 10, 0xFF0000FFu));
    game.images.push_back(SolidImage("pt_shape_disk_fallbacktexture", 8, 8, 0xFF00FF00u, true));
    game.images.push_back(SolidImage("fallbacktexture", 4, 4, 0xFFFF0000u, true));
    game.images.push_back(SolidImage("spr_big", 40, 6, 0xFFFFFFFFu));  // wider than a page: a page of its own
    return game;
}

// The file offset of a chunk's data; 0 when the file has no such chunk.
uint32_t ChunkData(const std::vector<uint8_t>& file, const char* tag)
{
    // The walk starts past the 8-byte header of the whole file. Each chunk is a 4-byte tag, a
    // 4-byte length and then that many bytes of data, so the smallest offset that can be returned
    // is 16 and 0 is free to mean not found.
    for (uint32_t at = 8; at + 8 <= file.size();) {
        uint32_t length = 0;
        std::memcpy(&length, &file[at + 4], 4);
        if (std::memcmp(&file[at], tag, 4) == 0) return at + 8;
        at += 8 + length;
    }
    return 0;
}

// There is no bounds check here: the caller passes an offset with four bytes left in the file.
// Copying the bytes also allows offsets that are not aligned to a word.
uint32_t WordAt(const std::vector<uint8_t>& file, uint32_t at)
{
    uint32_t word = 0;
    std::memcpy(&word, &file[at], 4);
    return word;
}

// Overwrites in place, so the file keeps its size and the other offsets stored in it stay valid; a
// spoiled file differs only in the bytes written.
void PutWord(std::vector<uint8_t>& file, uint32_t at, uint32_t word) { std::memcpy(&file[at], &word, 4); }

// The pixel of a page's encoded image, decoded.
uint32_t PagePixel(const TexturePage* page, int32_t x, int32_t y)
{
    const Texture* texture = page->texture;
    // The kind is told from the encoded bytes themselves, and the same kind must go to
    // ImageData_Free below so that the pixels are released by the decoder that made them.
    const uint32_t kind = ImageData_Kind(texture->pendingData, texture->pendingSize);
    int32_t width = 0;
    int32_t height = 0;
    uint8_t* pixels = ImageData_Decode(kind, texture->pendingData, texture->pendingSize, false, &width, &height);
    EXPECT_NE(pixels, nullptr);
    // EXPECT_NE records the failure but does not leave the function, so this return keeps the copy
    // below from reading through null.
    if (pixels == nullptr) return 0;
    uint32_t word = 0;
    // Rows are as wide as the decoded image, four bytes a pixel. On a page 32 wide, pixel (19, 9)
    // is at byte (9 * 32 + 19) * 4 = 1228.
    std::memcpy(&word, pixels + (static_cast<size_t>(y) * static_cast<size_t>(width) + x) * 4, 4);
    ImageData_Free(kind, pixels);
    return word;
}

// Output and error text both go to one console that the tests can search. The page table is
// emptied before and after each test, so texture ids and slots left by one test cannot shift those
// of the next.
class TexturePages : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        g_OutputConsole = &console;
        g_ErrorConsole = &console;
        TexturePages_Reset();
    }
    void TearDown() override
    {
        GameData_Release();
        TexturePages_Reset();
    }
    LineConsole console;
};

TEST_F(TexturePages, WriterPagesReadBackWithEntriesOnTheirPages)
{
    ASSERT_TRUE(test_support::LoadWriterGame(PagesGame()));
    ASSERT_EQ(TPAG_GetCount(), 4);
    // Listed in the order of the images in PagesGame, since entry i is compared with row i.
    struct Expected {
        int32_t width, height;
        uint32_t colour;
    } expected[] = {{20, 10, 0xFF0000FFu}, {8, 8, 0xFF00FF00u}, {4, 4, 0xFFFF0000u}, {40, 6, 0xFFFFFFFFu}};
    for (int32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const TexturePageEntry* entry = TPAG_GetEntry(i);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->w, expected[i].width);
        EXPECT_EQ(entry->h, expected[i].height);
        // The images are stored untrimmed, so the crop size and the original size both equal the
        // size on the page.
        EXPECT_EQ(entry->cropWidth, expected[i].width);
        EXPECT_EQ(entry->originalHeight, expected[i].height);
        const TexturePage* page = GR_Texture_GetPage(entry->texture);
        ASSERT_NE(page, nullptr);
        // An entry holds a texture id, not the TXTR index it had in the file. Going from the page
        // back through its TXTR index must give the same id.
        EXPECT_EQ(TXTR_GetTextureId(page->txtrIndex), entry->texture);
        EXPECT_FLOAT_EQ(page->texelWidth, 1.0f / page->textureWidth);
        EXPECT_EQ(PagePixel(page, entry->x, entry->y), 0xFF123456u);
        EXPECT_EQ(PagePixel(page, entry->x + entry->w - 1, entry->y + entry->h - 1), expected[i].colour);
        EXPECT_EQ(TexturePageEntry_FromHandle(TexturePageEntry_ToHandle(entry)), entry);
    }
    // Three small images share a page; the wide one has its own, sized to it.
    EXPECT_EQ(TPAG_GetEntry(0)->texture, TPAG_GetEntry(2)->texture);
    const TexturePage* own = GR_Texture_GetPage(TPAG_GetEntry(3)->texture);
    EXPECT_EQ(own->width, 40);
    EXPECT_EQ(own->height, 6);
    EXPECT_EQ(GR_Texture_GetPage(TPAG_GetEntry(0)->texture)->width, 32);
}

TEST_F(TexturePages, EmbeddedImagesFoundByNameAndFallbackIsFirstContainingName)
{
    ASSERT_TRUE(test_support::LoadWriterGame(PagesGame()));
    const EmbeddedImage* exact = EmbeddedImage_Find("fallbacktexture", false);
    ASSERT_NE(exact, nullptr);
    EXPECT_EQ(exact->entry, TPAG_GetEntry(2));
    // A longer name earlier in the table wins a substring search.
    EXPECT_EQ(EmbeddedImage_Find("fallbacktexture", true)->entry, TPAG_GetEntry(1));
    EXPECT_EQ(Texture_GetFallback(), EmbeddedImage_Find("fallbacktexture", true));
    // The name is a true prefix of an embedded image's name, which shows that the exact search
    // does not accept partial matches.
    EXPECT_EQ(EmbeddedImage_Find("pt_shape_disk", false), nullptr);
    EXPECT_EQ(EmbeddedImage_Find("spr_a", true), nullptr);  // not embedded
}

TEST_F(TexturePages, HandlesAreNeitherTextureIdsNorAddresses)
{
    ASSERT_TRUE(test_support::LoadWriterGame(PagesGame()));
    const int64_t handle = TexturePageEntry_ToHandle(TPAG_GetEntry(1));
    // Handles start above the range of texture ids, so a number passed to the wrong lookup gives
    // null instead of some other entry.
    EXPECT_GT(handle, g_TexturePageCount);
    // The values tried are small numbers that could be texture ids, a negative one, a handle far
    // past the four entries, and the entry's raw address.
    for (int64_t value : {int64_t{0}, int64_t{1}, int64_t{-1}, handle + 1000,
                          static_cast<int64_t>(reinterpret_cast<intptr_t>(TPAG_GetEntry(1)))})
        EXPECT_EQ(TexturePageEntry_FromHandle(value), nullptr) << value;
    GameData_Release();
    // A handle kept after the game data is released must resolve to null, not to freed memory.
    EXPECT_EQ(TexturePageEntry_FromHandle(handle), nullptr);
    EXPECT_EQ(TPAG_GetCount(), 0);
}

// Corrupt chunks: each spoils the written file in one way.
struct Spoiled {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> spoil;
    const char* message;  // part of the console's report
};

TEST_F(TexturePages, CorruptChunksFailTheLoadWithAMessage)
{
    // The offsets follow the chunk layouts. TPAG and TXTR data begin with a count, then one file
    // offset per record, so + 4 is record 0 and + 8 is record 1. A TXTR record has its image's
    // byte length at + 8 and the image's file offset at + 24. EMBI has its version at + 0, and its
    // first image's name and entry offsets at + 8 and + 12.
    const Spoiled cases[] = {
        {"TPAG count past the chunk", [](std::vector<uint8_t>& f) { PutWord(f, ChunkData(f, "TPAG"), 5000); },
         "too few bytes"},
        {"TPAG entry outside the file",
         [](std::vector<uint8_t>& f) { PutWord(f, ChunkData(f, "TPAG") + 4, static_cast<uint32_t>(f.size()) - 4); },
         "outside the file"},
        {"TPAG entry odd offset",
         [](std::vector<uint8_t>& f) { PutWord(f, ChunkData(f, "TPAG") + 4, WordAt(f, ChunkData(f, "TPAG") + 4) + 1); },
         "unaligned"},
        {"TXTR record outside the file",
         [](std::vector<uint8_t>& f) { PutWord(f, ChunkData(f, "TXTR") + 4, 0xFFFFFF00u); }, "outside the file"},
        {"TXTR image past the end",
         [](std::vector<uint8_t>& f) { PutWord(f, WordAt(f, ChunkData(f, "TXTR") + 4) + 8, 0x7FFFFFFFu); },
         "past the end of the file"},
        {"TXTR image of no known kind",
         [](std::vector<uint8_t>& f) { PutWord(f, WordAt(f, WordAt(f, ChunkData(f, "TXTR") + 4) + 24), 0); },
         "no known kind"},
        {"EMBI entry that is no entry",
         [](std::vector<uint8_t>& f) { PutWord(f, ChunkData(f, "EMBI") + 12, ChunkData(f, "TPAG")); },
         "no texture-page entry"},
        {"EMBI name outside the file",
         [](std::vector<uint8_t>& f) { PutWord(f, ChunkData(f, "EMBI") + 8, 0xFFFFFFF0u); }, "no name"},
        {"EMBI version 2", [](std::vector<uint8_t>& f) { PutWord(f, ChunkData(f, "EMBI"), 2); },
         "EMBI is of version 2"},
        {"TPAG entry naming a page TXTR lacks",
         [](std::vector<uint8_t>& f) {
             // The game has two pages, so 77 names none. The page index is a 16-bit field at byte
             // 20 of the entry, hence the two-byte copy in place of PutWord.
             const uint16_t missing = 77;
             std::memcpy(&f[WordAt(f, ChunkData(f, "TPAG") + 8) + 20], &missing, 2);
         },
         "entry 1 names texture page 77"},
        {"TPAG entry naming an empty TXTR record",
         [](std::vector<uint8_t>& f) { PutWord(f, ChunkData(f, "TXTR") + 4, 0); }, "whose TXTR record is empty"},
        {"TPAG entries with no TXTR chunk",
         [](std::vector<uint8_t>& f) { std::memcpy(&f[ChunkData(f, "TXTR") - 8], "DAFL", 4); }, "no TXTR chunk"},
        {"PNG page with a damaged byte",
         [](std::vector<uint8_t>& f) { f[WordAt(f, WordAt(f, ChunkData(f, "TXTR") + 4) + 24) + 40] ^= 0x20; },
         "Texture page 0: the image at offset"},
        {"PNG page cut before its end",
         [](std::vector<uint8_t>& f) {
             // A PNG's closing IEND chunk is exactly 12 bytes: length, type and checksum with no
             // data. Shortening the recorded length by 12 therefore drops that chunk and nothing
             // else.
             const uint32_t record = WordAt(f, ChunkData(f, "TXTR") + 4);
             PutWord(f, record + 8, WordAt(f, record + 8) - 12);
         },
         "ends before its IEND chunk"},
    };
    for (const Spoiled& c : cases) {
        SCOPED_TRACE(c.what);
        // The file is written anew for each case, so one case's damage never reaches the next.
        std::vector<uint8_t> file = gamedata::WriteGameData(PagesGame());
        c.spoil(file);
        LineConsole debug;
        // These reports go to the debug console, which gets a fresh buffer per case so that a
        // message from an earlier case cannot satisfy the search. The saved console is put back
        // before the buffer goes out of scope.
        tagIConsole* saved = g_DebugConsole;
        g_DebugConsole = &debug;
        EXPECT_FALSE(test_support::LoadGameBytes(file));
        g_DebugConsole = saved;
        EXPECT_NE(debug.text.find(c.message), std::string::npos) << debug.text;
        // A failed load can leave chunks already read in place, so they are dropped before the
        // next case loads.
        GameData_Release();
    }
}

TEST_F(TexturePages, EntryWithABadPageIndexStillSaysWhat)
{
    std::vector<uint8_t> file = gamedata::WriteGameData(PagesGame());
    const uint32_t entry = WordAt(file, ChunkData(file, "TPAG") + 4);
    const uint16_t bad = 77;
    std::memcpy(&file[entry + 20], &bad, 2);
    EXPECT_FALSE(test_support::LoadGameBytes(file));
    EXPECT_NE(console.text.find("what!!!!"), std::string::npos);
    // The entry is still readable after the failed load, as nothing has released the game data
    // yet, and its texture is -1 instead of the bad index 77.
    EXPECT_EQ(TPAG_GetEntry(0)->texture, -1);
}

TEST_F(TexturePages, ExternalPageTakesItsRecordSizeAndHasNoTexture)
{
    std::vector<uint8_t> file = gamedata::WriteGameData(PagesGame());
    const uint32_t record = WordAt(file, ChunkData(file, "TXTR") + 8);  // the wide image's page
    // 0xABCD0030 keeps 0x0030, which is the width of 48 expected below. It differs from the
    // image's real 40, so the size can only have come from the record.
    PutWord(file, record + 12, 0xABCD0030u);                            // only the low 16 bits count
    PutWord(file, record + 16, 24);
    PutWord(file, record + 20, 3);
    // A zero image offset inside a record means the pixels are in a file of their own, which is
    // valid; a zero offset to the record itself is refused.
    PutWord(file, record + 24, 0);
    ASSERT_TRUE(test_support::LoadGameBytes(file));
    const TexturePage* page = GR_Texture_GetPage(TXTR_GetTextureId(1));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->texture, nullptr);
    EXPECT_EQ(page->width, 48);
    EXPECT_EQ(page->height, 24);
    EXPECT_EQ(page->fileNumber, 3u);
    EXPECT_FLOAT_EQ(page->texelHeight, 1.0f / 24);
}

TEST_F(TexturePages, RunTimeSlotsAreReusedLowestFirstAndFilePagesStay)
{
    ASSERT_TRUE(test_support::LoadWriterGame(PagesGame()));
    const uint32_t white[4] = {~0u, ~0u, ~0u, ~0u};
    const int32_t a = GR_Texture_Create(2, 2, 6, white, 16);
    const int32_t b = GR_Texture_Create(2, 2, 6, white, 16);
    const int32_t c = GR_Texture_Create(1, 1, 6, white, 4);
    ASSERT_GE(a, 0);
    // The second slot is freed first, yet the next texture created takes the first one, so slots
    // are chosen by lowest number and not by which was freed earliest.
    GR_Texture_Release(b);
    GR_Texture_Release(a);
    EXPECT_EQ(GR_Texture_GetPage(a), nullptr);
    EXPECT_EQ(GR_Texture_Create(1, 1, 6, white, 4), a);
    EXPECT_EQ(GR_Texture_Create(1, 1, 6, white, 4), b);
    // Both gaps are filled by now and c was never released, so the table has to grow by one slot.
    EXPECT_EQ(GR_Texture_Create(1, 1, 6, white, 4), c + 1);
    // A page of the file loses its texture but keeps its slot.
    const int32_t filePage = TXTR_GetTextureId(0);
    // The entries read from the file still name this id, so handing its slot to a run-time texture
    // would make them draw the wrong image.
    GR_Texture_Release(filePage);
    ASSERT_NE(GR_Texture_GetPage(filePage), nullptr);
    EXPECT_EQ(GR_Texture_GetDeviceTexture(filePage), nullptr);
    // Bytes that are not width x height pixels of the format are an encoded image, whatever the format.
    EXPECT_EQ(GR_Texture_Create(4, 4, 9, white, 16), -1);
}

}  // namespace
