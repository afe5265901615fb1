// Pixel blocks to and from the OpenGL device: a block written into a
// surface over its edges, part of a surface as a bitmap, screen_save of the
// letterboxed rectangle, and the pages and surfaces freed at game end.
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "runner/bindings/builtin_registry.h"
#include "runner/buffers/buffer.h"
#include "runner/buffers/buffer_hooks.h"
#include "runner/core/console.h"
#include "runner/core/value/value.h"
#include "runner/gfx/gfx_hooks.h"
#include "runner/gfx/surface/surface_builtins.h"
#include "runner/gfx/surface/surface_pixels.h"
#include "runner/gfx/surface/surfaces.h"
#include "runner/gfx/texture/texture.h"
#include "runner/gfx/texture/texture_groups.h"
#include "runner/gfx/texture/texture_pages.h"
#include "runner/image/png_file.h"
#include "runner/image/tbitmap.h"
#include "runner/room/room_draw.h"
#include "runner/script/builtin_table.h"
#include "runner/storage/save_path.h"
#include "tests/gfx/batcher/batcher_test_support.h"
#include "tests/image/png_test_support.h"
#include "tests/support/capturing_console.h"
#include "tests/support/file_size_limit.h"

namespace surface_pixels_test {

constexpr uint32_t kPaleRed = 0xFF4040FFu;

class SurfacePixels : public BatcherTest {
protected:
    void TearDown() override
    {
        GR_Surface_FreeAll();
        BatcherTest::TearDown();
    }

    // A surface cleared to one colour.
    static int32_t Filled(int32_t width, int32_t height, uint32_t colour, uint32_t format = 6)
    {
        const int32_t id = GR_Surface_Create(width, height, -1, format);
        EXPECT_GE(id, 0);
        EXPECT_TRUE(GR_Surface_SetTarget(0, id));
        Graphics::Clear(colour, 1.0f, 0, 3);
        EXPECT_TRUE(GR_Surface_ResetTarget());
        return id;
    }

    // surface_save as game code calls it, with the folder as the save area.
    static void SurfaceSave(int32_t surface, const ScratchFolder& folder, const std::string& path)
    {
        Builtin_FreeTable();
        BuiltinRegistry_RegisterGroups();
        PathList_Add(PathList::Write, folder.Path().c_str(), true);
        RValue args[2];
        RValue_InitReal(&args[0], surface);
        RValue_InitString(&args[1], path.c_str());
        RValue result;
        RValue_InitUndefined(&result);
        int32_t index = -1;
        EXPECT_TRUE(Builtin_Find("surface_save", &index));
        if (index >= 0) Builtin_Row(index)->routine(result, nullptr, nullptr, 2, args);
        RValue_Release(&args[1]);
        Builtin_FreeTable();
        PathList_Reset();
    }

    static std::vector<uint32_t> Read(int32_t surface, int32_t width, int32_t height)
    {
        std::unique_ptr<uint8_t[]> block(GR_Surface_ReadPixels(GR_Surface_GetTexture(surface), 0, 0, width, height));
        std::vector<uint32_t> words(static_cast<size_t>(width * height), 0xDEADBEEFu);
        if (block != nullptr) std::memcpy(words.data(), block.get(), words.size() * 4);
        return words;
    }
};

TEST_F(SurfacePixels, AWrittenBlockLandsWhereItFallsOnTheSurface)
{
    const int32_t surface = Filled(8, 8, kBatcherBlue);
    // A 4 x 3 block numbered by position, written hanging over the left and bottom edges.
    std::vector<uint32_t> block(12);
    for (uint32_t i = 0; i < block.size(); ++i) block[i] = 0xFF000000u | (i + 1) * 0x10u;
    Graphics::WritePixels(reinterpret_cast<const uint8_t*>(block.data()), GR_Surface_GetTexture(surface), -2, 6, 4, 3);
    // Nothing of this one lies on the surface.
    Graphics::WritePixels(reinterpret_cast<const uint8_t*>(block.data()), GR_Surface_GetTexture(surface), 8, 0, 4, 3);
    const std::vector<uint32_t> pixels = Read(surface, 8, 8);
    struct Case {
        int32_t x, y;
        uint32_t colour;
    } cases[] = {
        {0, 6, 0xFF000030u},                       // block column 2, row 0
        {1, 6, 0xFF000040u}, {0, 7, 0xFF000070u},  // block row 1
        {1, 7, 0xFF000080u}, {2, 6, kBatcherBlue}, {0, 5, kBatcherBlue}, {7, 0, kBatcherBlue},
    };
    for (const Case& c : cases) EXPECT_EQ(pixels[static_cast<size_t>(c.y * 8 + c.x)], c.colour) << c.x << ", " << c.y;
}

TEST_F(SurfacePixels, APartOfASurfaceBecomesABitmapOfTheAskedSize)
{
    const int32_t surface = Filled(8, 8, kBatcherBlue);
    ASSERT_TRUE(GR_Surface_SetTarget(0, surface));
    ColourQuad(0, 0, 2, 2, kPaleRed);
    ASSERT_TRUE(GR_Surface_ResetTarget());
    console.text.clear();

    std::unique_ptr<IBitmap> inside(GR_Surface_Screenshot_Part(surface, 1, 1, 3, 2));
    ASSERT_NE(inside, nullptr);
    EXPECT_EQ(console.text, "");
    EXPECT_EQ(inside->GetWidth(), 3);
    EXPECT_EQ(inside->GetFormat(), BITMAP_FORMAT_RGBA32);
    int32_t pitch = 0;
    const auto* rows = inside->Lock(0, nullptr, &pitch);
    EXPECT_EQ(pitch, 12);
    auto word = [&](int32_t x, int32_t y) {
        uint32_t value = 0;
        std::memcpy(&value, rows + y * pitch + x * 4, 4);
        return value;
    };
    EXPECT_EQ(word(0, 0), kPaleRed);
    EXPECT_EQ(word(1, 0), kBatcherBlue);
    EXPECT_EQ(word(0, 1), kBatcherBlue);

    // Over the top-left corner: the part off the surface is clear, and the console says so.
    std::unique_ptr<IBitmap> over(GR_Surface_Screenshot_Part(surface, -2, -1, 4, 3));
    ASSERT_NE(over, nullptr);
    EXPECT_EQ(console.text, "Trying to grab data from outside surface bounds: x = -2, y = -1, w = 4, h = 3\n");
    rows = over->Lock(0, nullptr, &pitch);
    EXPECT_EQ(word(0, 0), 0u);
    EXPECT_EQ(word(1, 1), 0u);
    EXPECT_EQ(word(2, 1), kPaleRed);
    EXPECT_EQ(word(3, 2), kPaleRed);

    // Wholly off the surface still gives the asked size, all clear.
    std::unique_ptr<IBitmap> off(GR_Surface_Screenshot_Part(surface, 20, 20, 2, 2));
    ASSERT_NE(off, nullptr);
    rows = off->Lock(0, nullptr, &pitch);
    EXPECT_EQ(word(1, 1), 0u);

    const int32_t floats = Filled(4, 4, kBatcherWhite, 10);
    console.text.clear();
    EXPECT_EQ(GR_Surface_Screenshot_Part(floats, 0, 0, 2, 2), nullptr);
    EXPECT_EQ(console.text,
              "GR_Surface_Screenshot_Part - can't add surface with format surface_r32float, must be "
              "surface_rgba8unorm\n");
    EXPECT_EQ(GR_Surface_Screenshot_Part(12345, 0, 0, 2, 2), nullptr);
}

TEST_F(SurfacePixels, ScreenSaveKeepsToTheRectangleTheApplicationSurfaceIsShownIn)
{
    // A 1:1 application surface pillar-boxed in the 64 x 48 frame: columns 8 to 55.
    g_GraphicsDevice.keepAspect = true;
    g_AppSurface.inUse = true;
    g_AppSurface.width = 10;
    g_AppSurface.height = 10;
    // As room drawing does once it uses the application surface.
    g_GfxHooks.appSurfaceDrawRect = AppSurface_GetDrawRect;
    Graphics::Clear(0u, 1.0f, 0, 3);
    ColourQuad(8, 0, 9, 1, kPaleRed);
    ColourQuad(55, 47, 56, 48, kBatcherWhite);
    Builtin_FreeTable();
    BuiltinRegistry_RegisterGroups();
    ScratchFolder folder("surface-pixels");
    // Outside any save area: granted as a save-file chooser grants a folder.
    PathList_Add(PathList::Write, folder.Path().c_str(), true);
    const std::string path = folder.File("screen.png");
    RValue name;
    RValue_InitString(&name, path.c_str());
    RValue result;
    RValue_InitUndefined(&result);
    int32_t index = -1;
    ASSERT_TRUE(Builtin_Find("screen_save", &index));
    Builtin_Row(index)->routine(result, nullptr, nullptr, 1, &name);
    RValue_Release(&name);
    Builtin_FreeTable();

    const PngPixels png = ReadPngFile(path);
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(png.width, 48u);
    EXPECT_EQ(png.height, 48u);
    EXPECT_EQ(png.At(0, 0), 0xFF4040FFu);
    EXPECT_EQ(png.At(1, 0), 0x000000FFu);  // made opaque
    EXPECT_EQ(png.At(47, 47), 0xFFFFFFFFu);
}

TEST_F(SurfacePixels, ReadsOverTheLeftEdgeAndSurfaceSavesKeepEveryPixel)
{
    const int32_t surface = Filled(6, 4, kBatcherBlue);
    ASSERT_TRUE(GR_Surface_SetTarget(0, surface));
    ColourQuad(0, 0, 1, 4, kPaleRed);
    ColourQuad(5, 3, 6, 4, kBatcherWhite);
    ASSERT_TRUE(GR_Surface_ResetTarget());

    // Three columns over the left edge: the block keeps the asked width, those columns zero.
    std::unique_ptr<uint8_t[]> over(GR_Surface_ReadPixels(GR_Surface_GetTexture(surface), -3, 0, 6, 4));
    ASSERT_NE(over, nullptr);
    std::vector<uint32_t> words(24);
    std::memcpy(words.data(), over.get(), 96);
    for (int32_t y = 0; y < 4; ++y) {
        for (int32_t x = 0; x < 3; ++x) EXPECT_EQ(words[static_cast<size_t>(y * 6 + x)], 0u) << x << ", " << y;
        EXPECT_EQ(words[static_cast<size_t>(y * 6 + 3)], kPaleRed);
        EXPECT_EQ(words[static_cast<size_t>(y * 6 + 4)], kBatcherBlue);
    }
    EXPECT_EQ(GR_Surface_ReadPixels(GR_Surface_GetTexture(surface), -6, 0, 6, 4), nullptr);

    ScratchFolder folder("surface-save");
    const std::string path = folder.File("surface.png");
    SurfaceSave(surface, folder, path);

    const PngPixels png = ReadPngFile(path);
    ASSERT_TRUE(png.ok);
    ASSERT_EQ(png.width, 6u);
    ASSERT_EQ(png.height, 4u);
    const std::vector<uint32_t> pixels = Read(surface, 6, 4);
    // The PNG holds the bytes in order R, G, B, A; the words read back are 0xAABBGGRR.
    auto asPng = [](uint32_t word) {
        return (word & 0xFFu) << 24 | (word >> 8 & 0xFFu) << 16 | (word >> 16 & 0xFFu) << 8 | word >> 24;
    };
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 6; ++x)
            EXPECT_EQ(png.At(static_cast<uint32_t>(x), static_cast<uint32_t>(y)),
                      asPng(pixels[static_cast<size_t>(y * 6 + x)]))
                << x << ", " << y;
}

// A save the disk cuts short names the stage of the image that failed, and
// leaves no file behind.
TEST_F(SurfacePixels, ASaveCutShortTellsTheStageThatFailed)
{
    const int32_t surface = Filled(6, 4, kBatcherBlue);
    ScratchFolder folder("surface-save-cut");
    const std::string path = folder.File("surface.png");
    SurfaceSave(surface, folder, path);
    const auto whole = static_cast<rlim_t>(std::filesystem::file_size(path));
    std::filesystem::remove(path);

    test_support::CapturingConsole console;
    tagIConsole* saved = g_ErrorConsole;
    g_ErrorConsole = &console;
    const struct {
        rlim_t limit;
        const char* line;
    } cases[] = {
        {0, "[write_png_file] Error during writing header\n"},
        {33, "[write_png_file] Error during writing bytes"},         // the signature and the header fit
        {whole - 12, "[write_png_file] Error during end of write"},  // all but the closing chunk fits
    };
    for (const auto& c : cases) {
        console.text.clear();
        {
            FileSizeLimit limit(c.limit);
            SurfaceSave(surface, folder, path);
        }
        EXPECT_EQ(console.text, c.line) << c.limit;
        EXPECT_TRUE(FolderEntries(folder.Path()).empty()) << c.limit;
    }
    g_ErrorConsole = saved;
}

TEST_F(SurfacePixels, GameEndFreesEveryPageAndSurface)
{
    const uint32_t pixels[4] = {kBatcherWhite, kBatcherWhite, kBatcherWhite, kBatcherWhite};
    const int32_t page = GR_Texture_Create(2, 2, 6, pixels, sizeof pixels);
    ASSERT_GE(page, 0);
    const int32_t surface = Filled(4, 4, kBatcherBlue);
    ASSERT_NE(GR_Texture_GetPage(page), nullptr);

    Texture_FreeAll();
    EXPECT_EQ(g_TexturePageCount, 0);
    EXPECT_EQ(GR_Texture_GetPage(page), nullptr);
    EXPECT_FALSE(GR_Surface_Exists(surface));
    // Releasing what is gone is harmless, as the fonts do after this step.
    GR_Texture_Release(page);
    GR_Surface_Free(surface, true);
    // The table starts again from its first slot.
    EXPECT_EQ(GR_Texture_Create(2, 2, 6, pixels, sizeof pixels), 0);
}

TEST_F(SurfacePixels, BuffersTakeASurfacesPixelsAndGiveThemBack)
{
    Surface_InstallBufferHooks();
    const int32_t surface = Filled(4, 2, kPaleRed);
    Buffer_Standard buffer(0, BUFFER_GROW, 1);
    buffer.GetSurface(surface);
    ASSERT_EQ(buffer.UsedSize(), 32);
    uint32_t first = 0;
    std::memcpy(&first, buffer.Data() + 28, 4);
    EXPECT_EQ(first, kPaleRed);
    const uint32_t blue = kBatcherBlue;
    std::memcpy(buffer.Data(), &blue, 4);
    EXPECT_EQ(buffer.SetSurface(surface, 0), 1);
    const std::vector<uint32_t> pixels = Read(surface, 4, 2);
    EXPECT_EQ(pixels[0], kBatcherBlue);
    EXPECT_EQ(pixels[7], kPaleRed);
    g_BufferHooks = BufferHooks{};
}

TEST(PngFile, MissingFoldersOfTheNameAreMade)
{
    ScratchFolder folder("png-file");
    PathList_Add(PathList::Write, folder.Path().c_str(), true);
    const std::string path = folder.File("shots/today/one.png");
    const uint32_t pixels[2] = {0xFF0000FFu, 0x80FF0000u};
    ASSERT_TRUE(write_png_file(path.c_str(), reinterpret_cast<const uint8_t*>(pixels), 2, 1));
    const PngPixels png = ReadPngFile(path);
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(png.At(0, 0), 0xFF0000FFu);
    EXPECT_EQ(png.At(1, 0), 0x0000FF80u);  // alpha kept as it is
    EXPECT_FALSE(write_png_file(std::string(3000, 'a').c_str(), reinterpret_cast<const uint8_t*>(pixels), 2, 1));
    PathList_Reset();
}

}  // namespace surface_pixels_test
