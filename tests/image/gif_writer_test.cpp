// GIF recording: the fixed palette and the quantiser on their own, then
// frames taken from surfaces on the OpenGL device, saved and read back
// through giflib.
#include <cstdlib>
#include <filesystem>
#include <gif_lib.h>
#include <memory>
#include <string>
#include <vector>

#include "runner/bindings/builtin_registry.h"
#include "runner/buffers/buffer.h"
#include "runner/buffers/buffer_table.h"
#include "runner/core/error/error.h"
#include "runner/core/error/error_exception.h"
#include "runner/core/string/string_helpers.h"
#include "runner/gamedata/game_data.h"
#include "runner/gamedata/save_area.h"
#include "runner/gfx/gif_builtins.h"
#include "runner/gfx/surface/surface_builtins.h"
#include "runner/gfx/surface/surfaces.h"
#include "runner/image/gif_quantiser.h"
#include "runner/image/gif_writer.h"
#include "runner/image/image_decode.h"
#include "runner/script/builtin_table.h"
#include "tests/gfx/batcher/batcher_test_support.h"
#include "tests/image/png_test_support.h"
#include "tests/support/scratch_folder.h"

namespace gif_writer_test {

// The index packs the top three bits of red, the top three of green and the top two of blue as r *
// 32 + g * 4 + b. 0x80, 0x40, 0xC0 becomes 4 * 32 + 2 * 4 + 3 = 139, while 31, 32, 63 gives 0 + 4
// + 0 = 4 because red and blue stay just below their next steps.
TEST(GifPalette, FixedEntriesAndTheirColours)
{
    struct Case {
        uint32_t r, g, b;
        uint8_t index;
    } cases[] = {{255, 255, 255, 255}, {0, 0, 0, 0}, {0x80, 0x40, 0xC0, 139}, {31, 32, 63, 4}, {32, 0, 64, 33}};
    for (const Case& c : cases)
        EXPECT_EQ(Gif_FixedPaletteIndex(c.r, c.g, c.b), c.index) << c.r << "," << c.g << "," << c.b;
    GifColorType palette[256];
    Gif_FixedPalette(palette);
    // An entry holds the middle of its range, not the colour that was looked up: red 7 * 32 + 15 =
    // 239 and blue 3 * 64 + 31 = 223. White stored through this palette therefore reads back
    // slightly darker.
    EXPECT_EQ(palette[255].Red, 239);
    EXPECT_EQ(palette[255].Green, 239);
    EXPECT_EQ(palette[255].Blue, 223);
    EXPECT_EQ(palette[0].Red, 15);
    EXPECT_EQ(palette[0].Blue, 31);
}

TEST(GifQuantiser, StepsAvoidDivisorsOfThePixelCount)
{
    // The step is the first of 499, 491, 487 and 503 that does not divide the count. 1000 leaves a
    // remainder by 499, 998 is 2 * 499 and moves on to 491, and the last count is a multiple of
    // the first three. A step sharing no prime factor with the count reaches all pixels before it
    // repeats.
    const struct {
        int32_t count, step;
    } cases[] = {{1000, 499}, {998, 491}, {499 * 491, 487}, {499 * 491 * 487, 503}};
    for (const auto& c : cases) EXPECT_EQ(Quantiser_Step(c.count), c.step) << c.count;
}

TEST(GifQuantiser, LearnsTheColoursOfAFewColourFrame)
{
    // Four colour bands, and a frame small enough that a cycle is shorter than a sample.
    const uint32_t colours[4] = {0xFF2020E0u, 0xFF20C020u, 0xFFD04010u, 0xFF808080u};
    for (const int32_t size : {40, 160}) {
        std::vector<uint32_t> pixels(static_cast<size_t>(size * size));
        // Bands run across whole rows: at size 40, row 25 gives 25 * 4 / 40 = 2, so rows 20 to 29
        // take the third colour.
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = colours[(i / static_cast<size_t>(size)) * 4 / size];
        auto quantiser = std::make_unique<ColourQuantiser>();
        // The calls build on each other: Init takes the pixels, Learn moves the palette towards
        // them, and BuildIndex orders the entries before Search looks anything up.
        Quantiser_Init(quantiser.get(), pixels.data(), static_cast<int32_t>(pixels.size()));
        Quantiser_Learn(quantiser.get());
        Quantiser_BuildIndex(quantiser.get());
        // After BuildIndex the palette must ascend by its middle component, the one compared with
        // bits 8 to 15 of a pixel below.
        for (int32_t i = 1; i < 256; ++i) ASSERT_LE(quantiser->palette[i - 1][1], quantiser->palette[i][1]);
        for (const uint32_t colour : colours) {
            const int32_t c1 = colour >> 16 & 0xFF, c2 = colour >> 8 & 0xFF, c3 = colour & 0xFF;
            const int32_t at = Quantiser_Search(quantiser.get(), c1, c2, c3);
            ASSERT_GE(at, 0);
            const int32_t* p = quantiser->palette[at];
            // Learning only approaches a colour, so the three channel differences together may
            // reach 6.
            EXPECT_LE(std::abs(p[0] - c1) + std::abs(p[1] - c2) + std::abs(p[2] - c3), 6)
                << std::hex << colour << " in a frame of " << std::dec << size << " squared";
        }
    }
}

// A save area of its own in a scratch folder, for the game "GifTest".
class ScratchSaveArea {
public:
    ScratchSaveArea() : m_folder("gif-save-area")
    {
        const char* data = std::getenv("XDG_DATA_HOME");
        m_hadData = data != nullptr;
        // The value is copied before setenv replaces the variable, since the pointer from getenv
        // need not survive that. The flag keeps an unset variable apart from an empty one, so the
        // destructor can restore either.
        if (m_hadData) m_savedData = data;
        setenv("XDG_DATA_HOME", (m_folder.Path() / "data").c_str(), 1);
        String_Free(g_GameHeader.gameName);
        g_GameHeader.gameName = String_Duplicate("GifTest");
        // The save area's root is remembered once found. It has to be forgotten after the variable
        // and the game name change, here and again in the destructor, or saves would still go to
        // the earlier folder.
        Runner_ForgetSaveAreaRoot();
    }
    ~ScratchSaveArea()
    {
        if (m_hadData)
            setenv("XDG_DATA_HOME", m_savedData.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        String_Free(g_GameHeader.gameName);
        // The name is left null, not put back to what it was before the constructor.
        g_GameHeader.gameName = nullptr;
        Runner_ForgetSaveAreaRoot();
    }
    ScratchSaveArea(const ScratchSaveArea&) = delete;
    ScratchSaveArea& operator=(const ScratchSaveArea&) = delete;

    // This path repeats the layout the runner is expected to use: the data home, then the game's
    // name, then the file.
    std::string File(const char* name) const { return (m_folder.Path() / "data" / "GifTest" / name).string(); }

private:
    ScratchFolder m_folder;
    bool m_hadData = false;
    std::string m_savedData;
};

class GifRecording : public BatcherTest {
protected:
    void SetUp() override
    {
        BatcherTest::SetUp();
        Builtin_FreeTable();
        BuiltinRegistry_RegisterGroups();
        // Runtime errors must arrive as exceptions, because Call catches them to read their
        // message.
        g_ErrorsThrow = true;
    }
    void TearDown() override
    {
        // Recordings and surfaces go before the base class takes the device down. Emptying the GIF
        // slots also lets each test expect its first gif_open to return 0.
        GifWriter_FreeAll();
        GR_Surface_FreeAll();
        Builtin_FreeTable();
        BatcherTest::TearDown();
    }

    // The real result, or the message of the error the call raised.
    double Call(const char* name, std::vector<RValue> args, std::string* error = nullptr)
    {
        // Takes over the arguments and releases them whether or not the routine throws, so callers
        // pass fresh values from Num and Text.
        int32_t index = -1;
        EXPECT_TRUE(Builtin_Find(name, &index)) << name;
        RValue result;
        // The result starts undefined, so a routine that leaves no number gives -99, distinct from
        // the -1 of a refused call. A routine may set -1 and then raise an error; that -1 is still
        // returned.
        RValue_InitUndefined(&result);
        CurrentBuiltinScope running(Builtin_Row(index));
        try {
            Builtin_Row(index)->routine(result, nullptr, nullptr, static_cast<int32_t>(args.size()), args.data());
        } catch (OVQWLException& exception) {
            // The message is read before the exception's value is released, as the exception is
            // what carries it.
            if (error != nullptr) *error = OVQWLException_GetMessage(exception);
            RValue_Release(&exception.value);
        }
        for (RValue& arg : args) RValue_Release(&arg);
        const double real = RValue_Kind(&result) == VALUE_REAL ? result.real : -99.0;
        RValue_Release(&result);
        return real;
    }
    static RValue Num(double real)
    {
        RValue value;
        RValue_InitReal(&value, real);
        return value;
    }
    static RValue Text(const std::string& text)
    {
        RValue value;
        RValue_InitString(&value, text.c_str());
        return value;
    }

    // A 32 x 24 surface: its left half red, its right half white.
    int32_t Painted()
    {
        const int32_t surface = GR_Surface_Create(32, 24, -1, 6);
        EXPECT_TRUE(GR_Surface_SetTarget(0, surface));
        // The clear paints the whole surface red, then the quad covers columns 16 to 31 with
        // white.
        Graphics::Clear(kBatcherRed, 1.0f, 0, 3);
        ColourQuad(16, 0, 32, 24, kBatcherWhite);
        EXPECT_TRUE(GR_Surface_ResetTarget());
        return surface;
    }
};

// Opens a GIF and reads it whole through giflib. A null file means that opening or reading failed,
// so check it before calling Index or Colour. Copying is ruled out because the destructor closes
// the handle.
struct GifFile {
    explicit GifFile(const std::string& path)
    {
        int error = 0;
        file = DGifOpenFileName(path.c_str(), &error);
        if (file != nullptr && DGifSlurp(file) != GIF_OK) {
            DGifCloseFile(file, &error);
            // Set to null after closing, or the destructor would close the handle a second time.
            file = nullptr;
        }
    }
    ~GifFile()
    {
        int error = 0;
        if (file != nullptr) DGifCloseFile(file, &error);
    }
    GifFile(const GifFile&) = delete;
    GifFile& operator=(const GifFile&) = delete;

    GifByteType Index(int32_t frame, int32_t x, int32_t y) const
    {
        const SavedImage& image = file->SavedImages[frame];
        return image.RasterBits[y * image.ImageDesc.Width + x];
    }
    GifColorType Colour(int32_t frame, int32_t x, int32_t y) const
    {
        const ColorMapObject* map = file->SavedImages[frame].ImageDesc.ColorMap;
        // A frame's own colour map takes precedence; the global one serves only frames without it.
        if (map == nullptr) map = file->SColorMap;
        return map->Colors[Index(frame, x, y)];
    }
    GifFileType* file = nullptr;
};

TEST_F(GifRecording, FramesFromSurfacesAreSavedAndReadBack)
{
    const int32_t surface = Painted();
    // A name as games give it: the file lands in the save area.
    const ScratchSaveArea saveArea;
    const std::string name = "clips/clip.gif";
    const std::string path = saveArea.File("clips/clip.gif");

    const double id = Call("gif_open", {Num(32), Num(24), Num(0x00FF00)});  // background: green
    ASSERT_EQ(id, 0.0);
    // Fixed palette, moved 8 right and 4 down into the surface: the uncovered edge keeps the background.
    EXPECT_EQ(Call("gif_add_surface", {Num(id), Num(surface), Num(5), Num(8), Num(4), Num(0)}), 0.0);
    // The quantiser, the surface as it lies.
    EXPECT_EQ(Call("gif_add_surface", {Num(id), Num(surface), Num(7)}), 0.0);
    // The quantiser asked for by mode, moved 4 left: the uncovered columns enter as clear black.
    EXPECT_EQ(Call("gif_add_surface", {Num(id), Num(surface), Num(9), Num(-4), Num(0), Num(1)}), 0.0);
    // The test never creates the clips folder, so the save has to make it.
    EXPECT_EQ(Call("gif_save", {Num(id), Text(name)}), 0.0);
    EXPECT_EQ(Call("gif_save", {Num(id), Text(name)}), -1.0) << "a saved GIF's slot is closed";
    EXPECT_FALSE(std::filesystem::exists(name)) << "nothing is written beside the program";

    const GifFile gif(path);
    ASSERT_NE(gif.file, nullptr);
    EXPECT_EQ(gif.file->SWidth, 32);
    EXPECT_EQ(gif.file->SBackGroundColor, 28);  // green's fixed entry: 0 * 32 + 7 * 4 + 0
    ASSERT_EQ(gif.file->ImageCount, 3);
    struct Case {
        int32_t x, y;
        uint8_t index;
    } fixed[] = {{0, 0, 224}, {7, 0, 224}, {8, 0, 255}, {23, 19, 255}, {24, 0, 28}, {0, 20, 28}, {31, 23, 28}};
    for (const Case& c : fixed) EXPECT_EQ(gif.Index(0, c.x, c.y), c.index) << c.x << ", " << c.y;
    const GifColorType red = gif.Colour(1, 3, 3);
    const GifColorType white = gif.Colour(1, 30, 20);
    // The bounds also prove that a learned palette was used: the fixed one would give 239 for red
    // and 239 + 239 + 223 = 701 for white.
    EXPECT_GE(red.Red, 250);
    EXPECT_LE(red.Green + red.Blue, 8);
    EXPECT_GE(white.Red + white.Green + white.Blue, 750);
    const GifColorType uncovered = gif.Colour(2, 1, 1);
    EXPECT_LE(uncovered.Red + uncovered.Green + uncovered.Blue, 8);
    // With the offset of -4, column 7 shows surface column 3, which is red, while column 1 falls
    // outside.
    const GifColorType moved = gif.Colour(2, 7, 3);
    EXPECT_GE(moved.Red, 250);

    for (int32_t frame = 0; frame < 3; ++frame) {
        const SavedImage& image = gif.file->SavedImages[frame];
        // giflib keeps the application extension's name and its loop data as separate blocks, and
        // the graphics control block makes the third.
        ASSERT_GE(image.ExtensionBlockCount, 3);
        EXPECT_EQ(image.ExtensionBlocks[0].Function, APPLICATION_EXT_FUNC_CODE);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(image.ExtensionBlocks[0].Bytes), 11), "NETSCAPE2.0");
        GraphicsControlBlock control{};
        ASSERT_EQ(DGifSavedExtensionToGCB(gif.file, frame, &control), GIF_OK);
        // The delays are the third arguments given above: 5, 7 and 9.
        EXPECT_EQ(control.DelayTime, 5 + 2 * frame);
        EXPECT_EQ(control.TransparentColor, NO_TRANSPARENT_COLOR);
    }
}

TEST_F(GifRecording, MisuseGivesMinusOne)
{
    std::string error;
    EXPECT_EQ(Call("gif_open", {Num(32)}, &error), -1.0);
    EXPECT_EQ(error, "gif_open: must specify dimensions for gif");

    const int32_t surface = Painted();
    const double small = Call("gif_open", {Num(20), Num(20)});
    EXPECT_EQ(small, 0.0);
    EXPECT_EQ(Call("gif_open", {Num(40), Num(40)}), 1.0);
    error.clear();
    // Without offsets the surface must fit the GIF, and 32 x 24 does not fit 20 x 20. The same
    // call with offsets of 0 is accepted and crops instead.
    Call("gif_add_surface", {Num(small), Num(surface), Num(1)}, &error);
    EXPECT_EQ(error, "Gif too small");
    EXPECT_EQ(Call("gif_add_surface", {Num(small), Num(surface), Num(1), Num(0), Num(0), Num(0)}), 0.0);

    // Slot 7 was never opened, and surface 999 does not exist. The 40 x 40 GIF in slot 1 is large
    // enough that size cannot be the reason for the refusals that follow.
    EXPECT_EQ(Call("gif_add_surface", {Num(7), Num(surface), Num(1)}), -1.0);
    EXPECT_EQ(Call("gif_add_surface", {Num(1), Num(999), Num(1)}), -1.0);
    const int32_t floats = GR_Surface_Create(8, 8, -1, 10);
    console.text.clear();
    EXPECT_EQ(Call("gif_add_surface", {Num(1), Num(floats), Num(1)}), -1.0);
    EXPECT_EQ(console.text,
              "gif_add_surface - can't add surface with format surface_r32float, must be surface_rgba8unorm\n");

    // Saved to a buffer the slot closes and is taken again first; a closed slot saves nothing.
    const double saved = Call("gif_save_buffer", {Num(small)});
    EXPECT_GE(saved, 0.0);
    EXPECT_EQ(Call("gif_save_buffer", {Num(small)}), -1.0);
    // Slot 0 is handed out again although slot 1 is still open.
    EXPECT_EQ(Call("gif_open", {Num(4), Num(4)}), 0.0);
    Buffer_Free(static_cast<int32_t>(saved));
}

// A recorded GIF read back as an image shows the surface's colours: its
// frames carry their own colour maps, which the decoder takes before the
// fixed global one the indices do not refer to.
TEST_F(GifRecording, ARecordedGifReadsBackInItsOwnColours)
{
    const int32_t surface = Painted();
    const double id = Call("gif_open", {Num(32), Num(24)});
    ASSERT_EQ(Call("gif_add_surface", {Num(id), Num(surface), Num(1)}), 0.0);
    // This second frame uses the fixed palette, whose red is 239, so the bounds below hold only
    // for the first frame's colours.
    ASSERT_EQ(Call("gif_add_surface", {Num(id), Num(surface), Num(1), Num(8), Num(0), Num(0)}), 0.0);
    const auto index = static_cast<int32_t>(Call("gif_save_buffer", {Num(id)}));
    IBuffer* buffer = Buffer_Get(index);
    ASSERT_NE(buffer, nullptr);
    int32_t width = 0;
    int32_t height = 0;
    uint8_t* pixels =
        ReadGIF(buffer->Data(), static_cast<uint32_t>(buffer->Position()), &width, &height, false, false);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(width, 32);
    EXPECT_EQ(height, 24);
    // Four bytes per pixel, row by row: (3, 3) starts at byte (3 * 32 + 3) * 4 = 396, in the red
    // half.
    const uint8_t* red = pixels + (3 * 32 + 3) * 4;
    const uint8_t* white = pixels + (20 * 32 + 30) * 4;
    EXPECT_GE(red[0], 250);
    EXPECT_LE(red[1] + red[2], 8);
    EXPECT_EQ(red[3], 255);
    EXPECT_GE(white[0] + white[1] + white[2], 750);
    Image_FreeGIF(pixels);
    Buffer_Free(index);
}

// The GIF lands in a grow buffer of at least 16 KiB from its start, the
// position just past its trailer.
TEST_F(GifRecording, ABufferHoldsTheWholeFile)
{
    const int32_t surface = Painted();
    const double id = Call("gif_open", {Num(32), Num(32)});
    ASSERT_EQ(Call("gif_add_surface", {Num(id), Num(surface), Num(1), Num(0), Num(0), Num(0)}), 0.0);
    const auto index = static_cast<int32_t>(Call("gif_save_buffer", {Num(id)}));
    IBuffer* buffer = Buffer_Get(index);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->Type(), BUFFER_GROW);
    EXPECT_EQ(buffer->Size(), 16384);
    // Checked with an assert because the signature and the last byte are read from the data next.
    ASSERT_GT(buffer->Position(), 6);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer->Data()), 6), "GIF89a");
    EXPECT_EQ(buffer->Data()[buffer->Position() - 1], 0x3B);  // the trailer
    Buffer_Free(index);
}

}  // namespace gif_writer_test
