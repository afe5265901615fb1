// The PNG writer: what it writes reads back exactly, and a write that
// cannot complete leaves the target folder as it found it.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "runner/core/console.h"
#include "runner/image/png_writer.h"
#include "tests/image/png_test_support.h"
#include "tests/support/runner_fixture.h"

namespace {

class PngWriterTest : public test_support::RunnerTest {
protected:
    void SetUp() override { g_ErrorConsole = &console; }

    TErrStreamConsole console;
    ScratchFolder folder{"png-writer-test"};
};

// A 3 x 2 image in rows padded to 16 bytes; the padding must not leak in.
std::vector<uint8_t> PaddedImage()
{
    const uint8_t rows[2][16] = {
        {0xFF, 0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x80, 0x00, 0x00, 0xFF, 0x00, 0xEE, 0xEE, 0xEE, 0xEE},
        {0x01, 0x02, 0x03, 0x04, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0xEE, 0xEE, 0xEE, 0xEE},
    };
    return std::vector<uint8_t>(&rows[0][0], &rows[0][0] + sizeof rows);
}

TEST_F(PngWriterTest, WritesRgbaRowsTopFirstThatReadBackExactly)
{
    const std::vector<uint8_t> image = PaddedImage();
    const std::string path = folder.File("out.png");
    ASSERT_TRUE(Image_WritePng(path.c_str(), 3, 2, image.data(), 16)) << console.Text();

    const PngPixels png = ReadPngFile(path);
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(png.width, 3u);
    EXPECT_EQ(png.height, 2u);
    EXPECT_EQ(png.sourceFormat, static_cast<uint32_t>(PNG_FORMAT_RGBA));
    const uint32_t expected[2][3] = {{0xFF0000FFu, 0x00FF0080u, 0x0000FF00u}, {0x01020304u, 0xFFFFFFFFu, 0x00000000u}};
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 3; ++x) EXPECT_EQ(png.At(x, y), expected[y][x]) << x << "," << y;
    EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>{"out.png"});
}

TEST_F(PngWriterTest, ReplacesAnExistingFileWhole)
{
    const std::string path = folder.File("out.png");
    std::ofstream(path) << "an older file, much longer than nothing at all";
    const uint8_t pixel[4] = {9, 8, 7, 6};
    ASSERT_TRUE(Image_WritePng(path.c_str(), 1, 1, pixel, 4)) << console.Text();
    const PngPixels png = ReadPngFile(path);
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(png.At(0, 0), 0x09080706u);
    EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>{"out.png"});
}

TEST_F(PngWriterTest, RefusesWhatCannotBeWrittenAndLeavesNothingBehind)
{
    const std::vector<uint8_t> image = PaddedImage();
    std::filesystem::create_directory(folder.Path() / "taken");
    const std::string header = "[write_png_file] Error during writing header\n";
    struct Case {
        const char* what;
        std::string path;
        int32_t width, height, pitch;
        const uint8_t* pixels;
        std::string said;  // on the error console
    };
    const Case cases[] = {
        // A file that cannot be opened, or put in place, fails silently.
        {"missing folder", folder.File("no/such/folder/out.png"), 3, 2, 16, image.data(), ""},
        // The encode succeeds and only the rename fails: the finished
        // temporary file must still go.
        {"a folder in the way", folder.File("taken"), 3, 2, 16, image.data(), ""},
        // Sizes libpng refuses fail in the header stage.
        {"zero width", folder.File("a.png"), 0, 2, 16, image.data(), header},
        {"negative height", folder.File("a.png"), 3, -1, 16, image.data(), header},
        {"rows shorter than the width", folder.File("a.png"), 3, 2, 8, image.data(), ""},
        {"no pixels", folder.File("a.png"), 3, 2, 16, nullptr, ""},
        {"no name", "", 3, 2, 16, image.data(), ""},
    };
    for (const Case& c : cases) {
        console.Empty();
        EXPECT_FALSE(Image_WritePng(c.path.c_str(), c.width, c.height, c.pixels, c.pitch)) << c.what;
        EXPECT_EQ(std::string(console.Text()), c.said) << c.what;
        EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>{"taken"}) << c.what;
    }
}

}  // namespace
