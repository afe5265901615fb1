// Sprites made while the game runs, through their built-ins: loading image
// strips (at once and through image load requests), grabbing surfaces,
// duplicating, merging, saving, the box settings, and the guards on
// sprites that share the game data's entries or lack bitmaps.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "runner/assets/sprite.h"
#include "runner/assets/sprite_masks.h"
#include "runner/assets/sprite_runtime.h"
#include "runner/assets/sprite_url_load.h"
#include "runner/collections/async_queue.h"
#include "runner/collections/ds_entry_points.h"
#include "runner/collections/ds_map.h"
#include "runner/core/array/array_thing.h"
#include "runner/core/command_line.h"
#include "runner/core/job_manager.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/events/async_events.h"
#include "runner/gfx/surface/surfaces.h"
#include "runner/gfx/texture/texture_load_manager.h"
#include "runner/gfx/texture/texture_page_entry.h"
#include "runner/gfx/texture/texture_pages.h"
#include "runner/image/bitmap32.h"
#include "runner/image/image_decode.h"
#include "runner/image/png_file.h"
#include "runner/net/http.h"
#include "runner/storage/save_path.h"
#include "tests/draw/shape/shape_test_support.h"
#include "tests/net/loopback_server.h"
#include "tests/support/async_event_log.h"
#include "tests/support/capturing_console.h"
#include "tests/support/scratch_folder.h"
#include "tools/gamedata/game_description.h"
#include "tools/gamedata/vector_block_writer.h"

namespace sprite_runtime_test {

using draw_test::Arg;
using draw_test::Outcome;

// Runs the sprite built-ins by name through Call and checks them from three sides: the getters,
// the CSprite behind the id, and pixels read back from textures or the screen. The fixture swaps
// its own job manager, texture load manager and debug console into the globals, so loads move on
// only when a test steps them. StepLoads works the requests and their jobs, and
// AsyncEvent_ProcessRequests then delivers the posted events to a live AsyncEventLog. Source
// images go to a scratch folder, mostly as colour bands, so a frame's colour tells which cell it
// was cut from.
constexpr uint32_t kRed = 0xFF0000FFu;  // as RGBA bytes read into a word
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kBlue = 0xFFFF0000u;

class SpriteRuntime : public draw_test::ShapeTest {
protected:
    // The old managers and console are saved before they are replaced, so TearDown can put the
    // same pointers back. File access is unrestricted meanwhile, because the tests pass full
    // scratch folder paths to the built-ins.
    void SetUp() override
    {
        ShapeTest::SetUp();
        LoadSave_SetUnrestrictedFileAccess(true);
        // StepLoads pumps this manager's jobs through RunMainThreadJobs, so decoding advances
        // inside a test's own steps.
        m_jobs = new JobManager(0);
        m_savedJobs = g_pJobManager;
        g_pJobManager = m_jobs;
        m_savedManager = g_pTextureLoadManager;
        g_pTextureLoadManager = new TextureLoadManager;
        g_pTextureLoadManager->Init();
        m_savedConsole = g_DebugConsole;
        g_DebugConsole = &m_debug;
        // Sprites and posted events left from before would upset the tests that compare
        // Sprite_Count or expect exactly one event.
        Sprite_FreeAll();
        AsyncEvent_DropPosted();
    }
    // Sprites go first, while the managers they were loaded through are still installed. The load
    // manager is deleted through the global, so that global must still hold the fixture's own; the
    // job manager is deleted through m_jobs, after the load manager that posted work to it.
    void TearDown() override
    {
        Sprite_FreeAll();
        AsyncEvent_DropPosted();
        delete g_pTextureLoadManager;
        g_pTextureLoadManager = m_savedManager;
        g_pJobManager = m_savedJobs;
        delete m_jobs;
        g_DebugConsole = m_savedConsole;
        LoadSave_SetUnrestrictedFileAccess(false);
        ShapeTest::TearDown();
    }

    // A PNG in the scratch folder; its path.
    std::string WritePng(const char* name, int32_t w, int32_t h, const std::vector<uint32_t>& pixels)
    {
        const std::string path = m_folder.File(name);
        // The words are handed over as bytes in memory order, which is why the colour constants
        // are written with red in the lowest byte. A failed write is reported here, but the path
        // is still returned.
        EXPECT_TRUE(write_png_file(path.c_str(), reinterpret_cast<const uint8_t*>(pixels.data()), w, h));
        return path;
    }
    std::string WriteBytes(const char* name, const std::string& bytes)
    {
        const std::string path = m_folder.File(name);
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the file is complete when its path is returned. Binary mode keeps line-end bytes inside
        // images unchanged.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // A w x h image whose column x has colour columns[x / band].
    static std::vector<uint32_t> Bands(int32_t w, int32_t h, int32_t band, std::vector<uint32_t> colours)
    {
        // The band number wraps round the colour list, so one colour fills the whole image. With
        // band 1000 and four colours, column 19500 is in band 19, and 19 % 4 = 3 picks the fourth
        // colour. The list must not be empty, as its size is the divisor.
        std::vector<uint32_t> pixels(static_cast<size_t>(w * h));
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                pixels[static_cast<size_t>(y * w + x)] = colours[static_cast<size_t>(x / band) % colours.size()];
        return pixels;
    }

    // Calls a built-in that returns an array and converts its elements to reals. A result of
    // another kind gives an empty list, so the caller's comparison fails instead of reading a
    // pointer that is not there.
    static std::vector<double> RealsOf(const char* name, std::vector<Arg> args)
    {
        Outcome outcome = Call(name, std::move(args));
        std::vector<double> reals;
        if (RValue_Kind(outcome.value.get()) != VALUE_ARRAY) return reals;
        for (int32_t i = 0; i < outcome.value->arr->m_length; ++i)
            reals.push_back(RValue_ToReal(&outcome.value->arr->m_pItems[i]));
        return reals;
    }

    static std::string ErrorOf(const char* name, std::vector<Arg> args) { return Call(name, std::move(args)).error; }

    // Takes the slot number out of the reference a built-in returned; the loads here that make no
    // sprite give -1.
    static int32_t RefOf(const Outcome& outcome) { return RValue_RefIndex(outcome.value.get()); }

    // Steps the load requests and runs their jobs until the events are posted.
    void StepLoads()
    {
        // The loop ends as soon as no request is left, and after 20 turns at the latest, so a
        // request that never completes shows up as a failed expectation instead of a hang. Update
        // comes before the jobs, so work it queues can run in the same turn.
        for (int frame = 0; frame < 20 && g_pTextureLoadManager->ImageRequestCount() > 0; ++frame) {
            g_pTextureLoadManager->Update();
            m_jobs->RunMainThreadJobs(1'000'000);
        }
    }

    // A sprite like one read from the game data: entries on a shared page,
    // not owned, no bitmaps. Frame i is the 16 x 16 cell at (16 i, 0).
    int32_t GameDataSprite(int32_t frames)
    {
        // The page is 64 columns wide, so it holds at most four 16 x 16 frames.
        std::vector<uint32_t> page(static_cast<size_t>(64 * 16));
        // Diagonal red stripes lie over cells that alternate blue and green. At (0, 0) the sum is
        // 0, so red; at (16, 0), 16 % 3 = 1 and cell 1 is green. Neighbouring frames therefore
        // differ, and a shifted or mirrored copy does not match its source.
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 64; ++x)
                page[static_cast<size_t>(y * 64 + x)] = (x + y) % 3 == 0 ? kRed : (x / 16) % 2 ? kGreen : kBlue;
        m_page = GR_Texture_Create(64, 16, 6, page.data(), 64 * 16 * 4);
        auto* sprite = new CSprite();
        sprite->width = sprite->height = 16;
        sprite->frameCount = frames;
        sprite->fromGameData = true;
        sprite->frameEntries = new TexturePageEntry*[static_cast<size_t>(frames)];
        for (int32_t i = 0; i < frames; ++i) {
            m_entries.push_back(TexturePageEntry{static_cast<int16_t>(16 * i), 0, 16, 16, 0, 0, 16, 16, 16, 16,
                                                 static_cast<int16_t>(m_page)});
        }
        // The entries are taken from the front of m_entries, so the deque must be empty when this
        // is called: once per test, before other entries are pushed. Entries pushed later are
        // fine, since push_back on a deque does not move the elements already there.
        for (int32_t i = 0; i < frames; ++i) sprite->frameEntries[i] = &m_entries[static_cast<size_t>(i)];
        // Box edges are inclusive: a frame 16 wide ends at column 15.
        sprite->bboxRight = sprite->bboxBottom = 15;
        return Sprite_AddNamed(sprite, "spr_file");
    }

    // Every frame of the sprite read back from its texture.
    static std::vector<std::vector<uint32_t>> FramePixels(int32_t id)
    {
        // The result has one element per frame, and a frame that cannot be read back is an empty
        // vector. The element is added before the null test so that later frames keep their own
        // index.
        std::vector<std::vector<uint32_t>> frames;
        const CSprite* sprite = Sprite_Get(id);
        for (int32_t i = 0; i < sprite->frameCount; ++i) {
            CBitmap32* bitmap = Sprite_GenerateBitmapDataForFrame(sprite, i);
            frames.emplace_back();
            if (bitmap == nullptr) continue;
            frames.back().assign(bitmap->Pixels(), bitmap->Pixels() + bitmap->Width() * bitmap->Height());
            // The bitmap was made for this call, so it is deleted once its pixels are copied.
            delete bitmap;
        }
        return frames;
    }

    ScratchFolder m_folder{"corvellan_sprite_runtime"};
    JobManager* m_jobs = nullptr;
    JobManager* m_savedJobs = nullptr;
    TextureLoadManager* m_savedManager = nullptr;
    tagIConsole* m_savedConsole = nullptr;
    // Captures what the built-ins write to the debug console. Tests that compare the whole text
    // clear it first, since it gathers over the whole test.
    test_support::CapturingConsole m_debug;
    std::deque<TexturePageEntry> m_entries;  // entries of "game-data" sprites; they stay put
    int32_t m_page = -1;
};

// Covers the cut itself and then four files that must fail without using up a sprite slot.
TEST_F(SpriteRuntime, AStripIsCutIntoFramesAndBadFilesLeaveNoSlot)
{
    // Three bands of 33 columns and one spare column.
    const std::string strip = WritePng("strip.png", 100, 20, Bands(100, 20, 33, {kRed, kGreen, kBlue, 0xFFFFFFFFu}));
    const int32_t id = RefOf(Call("sprite_add", {strip.c_str(), 3, 0, 0, 4, 5}));
    ASSERT_GE(id, 0);
    // 100 columns over 3 frames is 33 each. Column 99, the white band, is left over and must not
    // turn up in a frame.
    EXPECT_EQ(Num("sprite_get_number", {id}), 3);
    EXPECT_EQ(Num("sprite_get_width", {id}), 33);
    EXPECT_EQ(Num("sprite_get_height", {id}), 20);
    EXPECT_EQ(Num("sprite_get_xoffset", {id}), 4);
    // The slot names itself after its id, and that name must find the same id again.
    EXPECT_STREQ(Sprite_GetName(id), ("__newsprite" + std::to_string(id)).c_str());
    EXPECT_EQ(Sprite_Find(Sprite_GetName(id)), id);
    const std::vector<std::vector<uint32_t>> frames = FramePixels(id);
    const uint32_t expected[3] = {kRed, kGreen, kBlue};
    // The first and last pixels are opposite corners of a frame. Frame 1 covers columns 33 to 65,
    // so a cut one column off in either direction would bring a neighbour's colour into one of
    // them.
    for (int32_t i = 0; i < 3; ++i) {
        ASSERT_EQ(frames[static_cast<size_t>(i)].size(), 33u * 20u);
        EXPECT_EQ(frames[static_cast<size_t>(i)].front(), expected[i]) << i;
        EXPECT_EQ(frames[static_cast<size_t>(i)].back(), expected[i]) << i;
    }
    // A frame count below 1 is one frame.
    EXPECT_EQ(Num("sprite_get_width", {RefOf(Call("sprite_add", {strip.c_str(), 0, 0, 0, 0, 0}))}), 100);

    struct Case {
        const char* name;
        std::string path;
    } cases[] = {
        {"missing", m_folder.File("none.png")},
        {"unknown bytes", WriteBytes("junk.png", "not an image at all")},
        // A compressed texture file of 4 x 4 x 4 blocks: no 2-D texture has them.
        {"compressed texture of a volume", WriteBytes("tex.astc", std::string("\x13\xAB\xA1\x5C", 4) + std::string(76, '\x04'))},
        {"strip narrower than its frames", WritePng("thin.png", 2, 2, Bands(2, 2, 1, {kRed}))},
    };
    // The thin strip is 2 columns wide and asked for 3 frames, which leaves no whole column for a
    // frame. The other three fail before there is an image to cut.
    for (const Case& c : cases) {
        const int32_t before = Sprite_Count();
        EXPECT_EQ(RefOf(Call("sprite_add", {c.path.c_str(), 3, 0, 0, 0, 0})), -1) << c.name;
        EXPECT_EQ(Sprite_Count(), before) << c.name << ": the failed slot is given back";
    }
}

// An image wider than any texture is a strip like any other: cut into
// frames, or one frame whose texture the texture layer limits.
TEST_F(SpriteRuntime, AStripWiderThanAnyTextureMakesASprite)
{
    const std::string strip =
        WritePng("wide.png", 20000, 64, Bands(20000, 64, 1000, {kRed, kGreen, kBlue, 0xFFFFFFFFu}));
    // A console of the test's own catches errors, because the point is that neither load reports
    // one.
    test_support::CapturingConsole errors;
    tagIConsole* saved = g_ErrorConsole;
    g_ErrorConsole = &errors;
    const int32_t id = RefOf(Call("sprite_add", {strip.c_str(), 20, 0, 0, 0, 0}));
    const int32_t whole = RefOf(Call("sprite_add", {strip.c_str(), 1, 0, 0, 0, 0}));
    // The old console goes back before the first assertion that can leave the test, since the
    // global would otherwise point at a local object that is gone.
    g_ErrorConsole = saved;
    EXPECT_EQ(errors.text, "");
    ASSERT_GE(id, 0);
    EXPECT_EQ(Num("sprite_get_number", {id}), 20);
    EXPECT_EQ(Num("sprite_get_width", {id}), 1000);
    EXPECT_EQ(Num("sprite_get_height", {id}), 64);
    const std::vector<std::vector<uint32_t>> frames = FramePixels(id);
    ASSERT_EQ(frames.size(), 20u);
    // Bands and frames are both 1000 wide, so frame k has colour k % 4: 18 gives blue, 19 white,
    // and 17, drawn below, green. The late frames show that the far end of the wide image survives
    // the cut.
    EXPECT_EQ(frames[18].back(), kBlue);
    EXPECT_EQ(frames[19].front(), 0xFFFFFFFFu);
    Call("draw_sprite", {id, 17, 0, 0});
    EXPECT_EQ(PixelAt(ReadFrame(), 10, 10), kGreen);
    ASSERT_GE(whole, 0);
    EXPECT_EQ(Num("sprite_get_number", {whole}), 1);
    // The sprite keeps the image's full width as its own size, whatever the size of the texture
    // behind it.
    EXPECT_EQ(Num("sprite_get_width", {whole}), 20000);
}

// An 8 x 4 compressed texture file of two 4 x 4 blocks, each one colour
// throughout (a block of constant colour: its 16-bit channels).
std::string AstcFile(uint16_t left[4], uint16_t right[4])
{
    // The explicit length of 16 matters: the header contains zero bytes, and a string built from
    // the bare literal would stop at the first one.
    std::string file("\x13\xAB\xA1\x5C\x04\x04\x01\x08\x00\x00\x04\x00\x00\x01\x00\x00", 16);
    for (const uint16_t* colour : {left, right}) {
        file += std::string("\xFC\xFD\xFF\xFF\xFF\xFF\xFF\xFF", 8);
        // Channels are written low byte first, two bytes each. With the eight bytes before them a
        // block takes 16 bytes, so the whole file is 16 + 2 x 16 = 48.
        for (int32_t channel = 0; channel < 4; ++channel) {
            file += static_cast<char>(colour[channel] & 0xFF);
            file += static_cast<char>(colour[channel] >> 8);
        }
    }
    return file;
}

// Loads such a file through sprite_add and sprite_replace, then draws it where the driver can.
TEST_F(SpriteRuntime, ACompressedTextureFileIsAOneFrameSpriteDrawnFromItsBlocks)
{
    uint16_t red[4] = {0xFFFF, 0, 0, 0xFFFF}, green[4] = {0, 0xFFFF, 0, 0xFFFF};
    const std::string file = WriteBytes("blocks.astc", AstcFile(red, green));
    const int32_t id = RefOf(Call("sprite_add", {file.c_str(), 3, 0, 0, 2, 1}));
    ASSERT_GE(id, 0);
    EXPECT_EQ(Num("sprite_get_number", {id}), 1) << "one frame whatever the count asked";
    EXPECT_EQ(Num("sprite_get_width", {id}), 8);
    EXPECT_EQ(Num("sprite_get_height", {id}), 4);
    EXPECT_EQ(Num("sprite_get_xoffset", {id}), 2);
    // The box covers the whole 8 x 4 frame with inclusive edges, so it ends at column 7 and row 3.
    EXPECT_EQ(Num("sprite_get_bbox_right", {id}), 7);
    EXPECT_EQ(Num("sprite_get_bbox_bottom", {id}), 3);
    EXPECT_EQ(Sprite_Find(Sprite_GetName(id)), id);

    // sprite_replace takes one too, in place of a strip.
    const std::string strip = WritePng("strip.png", 8, 2, Bands(8, 2, 4, {kBlue}));
    // The sprite starts as two frames of 4 x 2, so a count of 1 and a height of 4 afterwards can
    // come only from the replacement.
    const int32_t replaced = RefOf(Call("sprite_add", {strip.c_str(), 2, 0, 0, 0, 0}));
    EXPECT_EQ(Num("sprite_replace", {replaced, file.c_str(), 1, 0, 0, 0, 0}), 1);
    EXPECT_EQ(Num("sprite_get_number", {replaced}), 1);
    EXPECT_EQ(Num("sprite_get_height", {replaced}), 4);

    // The skip comes after the checks on size, box and name, so those still run on a driver
    // without the formats; only the drawing below needs them.
    if (!GR_D3D_Device->Info().astcFormats) GTEST_SKIP() << "the driver has no ASTC formats";
    // About its origin (2, 1): the frame covers 10 to 17 across, 9 to 12 down.
    Call("draw_sprite", {id, 0, 12, 10});
    const std::vector<uint32_t> frame = ReadFrame();
    // Opposite corners of the frame, one in each block: (10, 9) is its pixel (0, 0) and (17, 12)
    // its pixel (7, 3).
    EXPECT_EQ(PixelAt(frame, 10, 9), kRed);
    EXPECT_EQ(PixelAt(frame, 17, 12), kGreen);
    EXPECT_EQ(PixelAt(frame, 18, 11), 0xFF000000u) << "nothing past the frame";
    EXPECT_EQ(PixelAt(frame, 12, 13), 0xFF000000u);
}

// First a load that succeeds, checked down to the trimmed frame entries, then five ways a request
// can end without a picture, each with its own event values.
TEST_F(SpriteRuntime, LoadRequestsReportTheirOutcome)
{
    // Frame 0 opaque only in a 4 x 4 square at (5, 6); frame 1 has nothing opaque.
    std::vector<uint32_t> pixels(static_cast<size_t>(32 * 16), 0u);
    for (int32_t y = 6; y < 10; ++y)
        for (int32_t x = 5; x < 9; ++x) pixels[static_cast<size_t>(y * 32 + x)] = kRed;
    const std::string strip = WritePng("square.png", 32, 16, pixels);
    const std::string junk = WriteBytes("junk.png", "no image");

    const int32_t id = RefOf(Call("sprite_add_ext", {strip.c_str(), 2, 1, 2, 0}));
    ASSERT_GE(id, 0);
    EXPECT_EQ(Num("sprite_get_number", {id}), 0) << "empty until the request is built";
    // Order matters here: StepLoads builds the sprite and posts the event, the log must exist
    // before events are delivered, and only AsyncEvent_ProcessRequests delivers them.
    StepLoads();
    test_support::AsyncEventLog log;
    AsyncEvent_ProcessRequests();
    ASSERT_EQ(log.Seen().size(), 1u);
    EXPECT_EQ(log.Seen()[0].subtype, 60);
    EXPECT_EQ(log.Seen()[0]["status"], "0");
    EXPECT_EQ(log.Seen()[0]["id"], std::to_string(id));
    // A file read from disk reports 200 too, so a game can treat it like a finished download.
    EXPECT_EQ(log.Seen()[0]["http_status"], "200");
    const CSprite* sprite = Sprite_Get(id);
    ASSERT_EQ(sprite->frameCount, 2);
    EXPECT_EQ(sprite->width, 16);
    EXPECT_EQ(sprite->xOrigin, 1);
    // The entry is trimmed to the opaque square, with the offset saying where it sits in the
    // frame; the original size stays 16, so the sprite still draws in place.
    const TexturePageEntry* square = sprite->GetFrameEntry(0);
    EXPECT_EQ(square->w, 4);
    EXPECT_EQ(square->h, 4);
    EXPECT_EQ(square->xOffset, 5);
    EXPECT_EQ(square->yOffset, 6);
    EXPECT_EQ(square->originalWidth, 16);
    // The empty frame keeps the whole frame and stays out of the box.
    const TexturePageEntry* empty = sprite->GetFrameEntry(1);
    EXPECT_EQ(empty->x, 16);
    EXPECT_EQ(empty->w, 16);
    EXPECT_EQ(empty->h, 16);
    // The box comes from frame 0 alone: columns 5 to 5 + 4 - 1 = 8 and rows 6 to 9. Had the empty
    // frame counted, it would have grown to the full 16 x 16.
    EXPECT_EQ(sprite->bboxLeft, 5);
    EXPECT_EQ(sprite->bboxTop, 6);
    EXPECT_EQ(sprite->bboxRight, 8);
    EXPECT_EQ(sprite->bboxBottom, 9);
    // The cases below expect one event each, so nothing may be left over from the first load.
    AsyncEvent_DropPosted();

    const std::string texture = WriteBytes("tex.astc", std::string("\x13\xAB\xA1\x5C", 4) + std::string(28, '\x04'));
    // The made id is -2 here: a sprite made, whose id the map carries.
    struct Case {
        const char* name;
        std::string path;
        bool deleteFirst, noJobs;
        double id, httpStatus, status;
        const char* line;
    } cases[] = {
        {"missing", m_folder.File("none.png"), false, false, -1, 0, -3, ""},
        {"bytes no decoder takes", junk, false, false, -2, 200, -5, ""},
        {"a compressed texture file", texture, false, false, -2, 200, -5, ""},
        {"a decode that cannot start", strip, false, true, -2, 200, -5, "sprite_add_ext() - couldn't decompress PNG\n"},
        {"deleted before it was filled", strip, true, false, -2, 200, -2, ""},
    };
    // The request is made, optionally deleted, stepped and delivered in the same order for each
    // case. An id of -2 in the table stands for the id just made, which is not known when the
    // table is written.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_debug.text.clear();
        // The job manager is absent only while the request is made, so its decode cannot be
        // started. It is back before StepLoads, which needs the steps to run normally.
        if (c.noJobs) g_pJobManager = nullptr;
        const int32_t made = RefOf(Call("sprite_add_ext", {c.path.c_str(), 1, 0, 0, 0}));
        g_pJobManager = m_jobs;
        EXPECT_EQ(made >= 0, c.id == -2);
        // Deleting the sprite does not withdraw its request: the event still arrives, carries the
        // old id and reports -2.
        if (c.deleteFirst) {
            EXPECT_EQ(Num("sprite_delete", {made}), 1);
        }
        StepLoads();
        // The log from the first load is still recording, so its list is emptied to make the count
        // of one belong to this case.
        test_support::g_SeenEvents.clear();
        AsyncEvent_ProcessRequests();
        ASSERT_EQ(log.Seen().size(), 1u);
        const test_support::SeenEvent& seen = log.Seen()[0];
        EXPECT_EQ(std::stod(seen["id"]), c.id == -2 ? made : c.id);
        EXPECT_EQ(std::stod(seen["http_status"]), c.httpStatus);
        EXPECT_EQ(std::stod(seen["status"]), c.status);
        // The whole text is compared, so the cases with an empty line also check that nothing was
        // written.
        EXPECT_EQ(m_debug.text, c.line);
    }
}

// sprite_add_ext's prefetch flag: set, the built sprite's texture is on the
// device at once; clear, it is made from the file's bytes and decoded there
// when first drawn. Either way the frames draw the same.
TEST_F(SpriteRuntime, PrefetchDecidesWhetherTheTextureGoesOnTheDeviceAtOnce)
{
    const std::string strip = WritePng("pair.png", 32, 16, Bands(32, 16, 16, {kRed, kGreen}));
    for (const double prefetch : {0.0, 1.0}) {
        SCOPED_TRACE(prefetch);
        const int32_t id = RefOf(Call("sprite_add_ext", {strip.c_str(), 2, 0, 0, prefetch}));
        StepLoads();
        AsyncEvent_DropPosted();
        const CSprite* sprite = Sprite_Get(id);
        ASSERT_EQ(sprite->frameCount, 2);
        // Both frames share one texture, so its readiness speaks for the whole sprite.
        ASSERT_EQ(sprite->textureCount, 1);
        const double texture = sprite->textures[0];
        // The flag doubles as the expected answer: 0 means not yet on the device, 1 means there
        // already. This has to be asked before the draw, which makes the texture ready in both
        // cases.
        EXPECT_EQ(Num("texture_is_ready", {texture}), prefetch);
        // The screen is cleared in each round, so the second round cannot pass on pixels the first
        // one drew.
        Graphics::Clear(0xFF000000u, 1.0f, 0, 3);
        Call("draw_sprite", {id, 1, 10, 10});
        const std::vector<uint32_t> frame = ReadFrame();
        // The 16 x 16 frame drawn at (10, 10) covers 10 to 25 both ways, so (12, 12) and (25, 25)
        // are inside and column 26 is the first outside.
        EXPECT_EQ(PixelAt(frame, 12, 12), kGreen);
        EXPECT_EQ(PixelAt(frame, 25, 25), kGreen);
        EXPECT_EQ(PixelAt(frame, 26, 12), 0xFF000000u) << "nothing past the frame";
        EXPECT_EQ(Num("texture_is_ready", {texture}), 1.0) << "drawn, it is there";
        Call("sprite_delete", {id});
    }
}

// Five downloads run at once against a local server: a strip, an address that answers 404, a
// compressed texture, a 404 whose body is an image, and one whose sprite is deleted on the way.
TEST_F(SpriteRuntime, AnAddressIsDownloadedThenCutIntoFrames)
{
    const std::string strip = WritePng("web.png", 40, 10, Bands(40, 10, 20, {kRed, kGreen}));
    uint16_t red[4] = {0xFFFF, 0, 0, 0xFFFF}, green[4] = {0, 0xFFFF, 0, 0xFFFF};
    // A compressed texture file makes a sprite only from the game's own files.
    const std::string blocks = AstcFile(red, green);
    std::ifstream file(strip, std::ios::binary);
    const std::string png((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Answers by path; a path it does not know falls through to the empty 404 at the end.
    loopback::Server server([&](const loopback::Request& request) {
        if (request.target == "/web.png") return loopback::Ok(png);
        if (request.target == "/blocks.astc") return loopback::Ok(blocks);
        if (request.target == "/slow.png") {
            loopback::Response held = loopback::Ok(png);
            // The answer is held until the test releases it by this name, which guarantees that
            // the sprite is deleted before its image arrives.
            held.hold = "slow";
            return held;
        }
        loopback::Response missing;
        missing.head = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n";
        // An error page that happens to hold an image is still no image.
        if (request.target == "/error.png") {
            // The length header is rebuilt because this 404 does carry a body, and the client has
            // to receive all of it for the case to mean anything.
            missing.head = "HTTP/1.1 404 Not Found\r\nContent-Length: " + std::to_string(png.size()) + "\r\n";
            missing.body = png;
        }
        return missing;
    });
    test_support::AsyncEventLog log;
    const int32_t id = RefOf(Call("sprite_add", {server.Url("/web.png").c_str(), 2, 0, 0, 0, 0}));
    const int32_t gone = RefOf(Call("sprite_add", {server.Url("/gone.png").c_str(), 1, 0, 0, 0, 0}));
    const int32_t compressed = RefOf(Call("sprite_add", {server.Url("/blocks.astc").c_str(), 1, 0, 0, 0, 0}));
    const int32_t refused = RefOf(Call("sprite_add_ext", {server.Url("/error.png").c_str(), 1, 0, 0, 0}));
    // Deleted while its download is on the way: the image that arrives is no sprite's.
    const int32_t deleted = RefOf(Call("sprite_add_ext", {server.Url("/slow.png").c_str(), 1, 0, 0, 0}));
    ASSERT_GE(id, 0);
    ASSERT_GE(gone, 0);
    ASSERT_GE(compressed, 0);
    ASSERT_GE(refused, 0);
    ASSERT_GE(deleted, 0);
    EXPECT_EQ(Num("sprite_delete", {deleted}), 1);
    server.Release("slow");
    // A body still arriving when the walk passes may also show its progress
    // (event 62): only the loads' own events count here.
    const auto loads = [&] {
        std::vector<test_support::SeenEvent> seen;
        for (const test_support::SeenEvent& event : log.Seen())
            if (event.subtype != 62) seen.push_back(event);
        return seen;
    };
    // Downloads finish in their own time, so the test polls, with a limit of 30 seconds so that a
    // lost event fails the count below instead of hanging.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (loads().size() < 5 && std::chrono::steady_clock::now() < deadline) {
        // Both calls are needed in a turn: the first delivers events and handles downloads that
        // have arrived, the second works the image requests of sprite_add_ext, whose events then
        // go out in a later turn.
        AsyncEvent_ProcessRequests();
        StepLoads();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The requests are stopped before the first assertion that can end the test, because leaving
    // it destroys the local server they talk to.
    HTTP_StopAll();
    ASSERT_EQ(loads().size(), 5u);
    for (const test_support::SeenEvent& event : loads()) {
        EXPECT_EQ(event.subtype, 60);
        const std::string who = event["id"];
        // Nothing arrived for sprite_add; sprite_add_ext's image failed to load.
        const struct {
            int32_t id;
            const char* httpStatus;
            const char* status;
        } expected[] = {{id, "200", "0"},
                        {gone, "404", "-1"},
                        {compressed, "200", "0"},
                        {refused, "404", "-4"},
                        {deleted, "200", "-4"}};
        // Events arrive in no fixed order, so the row is looked up by the sprite id the event
        // carries.
        for (const auto& row : expected) {
            if (who != std::to_string(row.id)) continue;
            EXPECT_EQ(event["http_status"], row.httpStatus) << who;
            EXPECT_EQ(event["status"], row.status) << who;
        }
    }
    EXPECT_EQ(Num("sprite_get_number", {id}), 2);
    EXPECT_EQ(Num("sprite_get_width", {id}), 20);
    // sprite_add reported status 0 for this download because the bytes did arrive. That they made
    // no picture shows only in the frame count of 0 and the line on the debug console.
    EXPECT_EQ(Num("sprite_get_number", {compressed}), 0);
    EXPECT_NE(m_debug.text.find("Failed to decode data in Sprite_Add " + server.Url("/blocks.astc") + "\n"),
              std::string::npos);
    const std::vector<std::vector<uint32_t>> frames = FramePixels(id);
    ASSERT_EQ(frames.size(), 2u);
    // The 40 columns are cut into two frames of 20, so frame 1 starts at column 20, the first
    // green one.
    EXPECT_EQ(frames[1].front(), kGreen);
}

// An extension that downloads into a sprite itself: it reserves the slot and
// hands the finished request to the completion, which fills the sprite only
// from a 200 answer and leaves it its slot's name and id either way.
TEST_F(SpriteRuntime, AnExtensionsDownloadFillsTheSpriteItReserved)
{
    const std::string strip = WritePng("ext.png", 8, 4, Bands(8, 4, 4, {kRed, kGreen}));
    std::ifstream file(strip, std::ios::binary);
    const std::string png((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    uint16_t red[4] = {0xFFFF, 0, 0, 0xFFFF}, green[4] = {0, 0xFFFF, 0, 0xFFFF};
    const struct {
        const char* what;
        int32_t httpStatus;
        std::string body;
        int32_t frames;
        const char* line;
    } cases[] = {
        {"an image", 200, png, 2, ""},
        {"an error page holding an image", 404, png, 0, ""},
        {"bytes no decoder takes", 200, "no image", 0, "Failed to decode data in Sprite_Add http://host/x.png\n"},
        {"a compressed texture file", 200, AstcFile(red, green), 0,
         "Failed to decode data in Sprite_Add http://host/x.png\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_debug.text.clear();
        int32_t id = -1;
        // Reserves the slot and gives back its id and the record that the completion needs to find
        // the sprite again.
        SpriteLoadRecord* record = Sprite_ReserveForLoad(&id, 1, 2, 2, 0);
        const std::string name = "__newsprite" + std::to_string(id);
        // The request is filled in by hand as a finished download would leave it, so the test
        // needs no server: body in the buffer, its length, then the HTTP status that decides
        // whether the body is used.
        HTTP_REQ_CONTEXT request("http://host/x.png", static_cast<int32_t>(c.body.size()), nullptr,
                                 Sprite_FreeLoadRecord, record);
        std::memcpy(request.buffer, c.body.data(), c.body.size());
        request.dataLength = static_cast<int32_t>(c.body.size());
        request.status = c.httpStatus;
        int32_t map = -1;
        // The completion returns the event number to raise, 60, and gives the event's map through
        // the last argument.
        EXPECT_EQ(Sprite_OnURLImageLoaded(&request, record, &map), 60);
        // Nothing runs the request's own clean-up here, so the test calls the function it was
        // given.
        Sprite_FreeLoadRecord(&request);
        const CSprite* sprite = Sprite_Get(id);
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->frameCount, c.frames);
        // Filling a sprite must not disturb its identity: index, name and lookup by name are
        // compared in the failing cases as well as the good one.
        EXPECT_EQ(sprite->index, id);
        ASSERT_NE(sprite->name, nullptr);
        EXPECT_EQ(std::string(sprite->name), name);
        EXPECT_EQ(Sprite_Find(name.c_str()), id);
        EXPECT_EQ(m_debug.text, c.line);
        // A key that is absent reads as -99, a value none of the checks expect, so it cannot pass
        // for a real 0.
        const auto value = [map](const char* key) {
            qwl::Value k(key);
            const DsMapEntry* entry = DsMap_Get(map)->Find(k.get());
            return entry != nullptr ? RValue_ToReal(&entry->value) : -99.0;
        };
        EXPECT_EQ(value("id"), id);
        EXPECT_EQ(value("http_status"), c.httpStatus);
        // The status is 0 in all four cases, even for the 404, so only http_status and the frame
        // count tell them apart.
        EXPECT_EQ(value("status"), 0.0);
        // The map was not handed on to an event, so the test destroys it itself.
        DsMap_DestroyIndex(map);
    }
}

// Draws marks on a surface, grabs it as a sprite, and compares the drawn sprite with the surface's
// own pixels.
TEST_F(SpriteRuntime, ASurfaceGrabDrawsTheSamePixelsAboutItsOrigin)
{
    const int32_t surface = GR_Surface_Create(64, 64, -1, 6);
    ASSERT_GE(surface, 0);
    ASSERT_TRUE(GR_Surface_SetTarget(0, surface));
    Graphics::Clear(0x00000000u, 1.0f, 0, 3);
    GR_Draw_SetColour(0x00FFFF);
    // Eight small bars step 8 across and 7 down, from (0, 0) to (56, 49). The unequal steps make
    // the pattern lopsided, so a flipped or transposed grab does not match.
    for (int32_t i = 0; i < 8; ++i) Call("draw_rectangle", {8 * i, 7 * i, 8 * i + 2, 7 * i + 1, 0});
    GR_Surface_ResetTarget();
    // Drawing goes back to the screen here, so the pixel coordinates used below are set up again
    // after the surface was the target.
    UsePixelSpace();
    // The reference pixels come straight from the surface's texture, before the sprite exists; the
    // unique_ptr frees the buffer.
    const std::unique_ptr<uint8_t[]> grabbed(GR_Surface_ReadPixels(GR_Surface_GetTexture(surface), 0, 0, 64, 64));

    const double id = Num("sprite_create_from_surface", {surface, 0, 0, 64, 64, 0, 0, 10, 20});
    EXPECT_EQ(Num("sprite_get_width", {id}), 64);
    EXPECT_EQ(Num("sprite_get_yoffset", {id}), 20);
    Graphics::Clear(0xFF000000u, 1.0f, 0, 3);
    // With the origin at (10, 20), a draw at (40, 25) puts the top-left corner at (30, 5), the
    // offset used in the loop.
    Call("draw_sprite", {id, 0, 40, 25});
    const std::vector<uint32_t> frame = ReadFrame();
    const auto* source = reinterpret_cast<const uint32_t*>(grabbed.get());
    int32_t lit = 0;
    // The loop stops at the edge of the view, since PixelAt can only be asked for pixels inside
    // the frame that was read.
    for (int32_t y = 0; y < 64 && y + 5 < kHeight; ++y)
        for (int32_t x = 0; x < 64 && x + 30 < kWidth; ++x) {
            // A clear surface pixel leaves the black background showing; any other must appear
            // with its own colour, opaque because the screen is.
            const uint32_t want = source[y * 64 + x] >> 24 != 0 ? source[y * 64 + x] | 0xFF000000u : 0xFF000000u;
            ASSERT_EQ(PixelAt(frame, x + 30, y + 5), want) << x << "," << y;
            lit += want != 0xFF000000u;
        }
    // Guards against an empty success: if the surface had stayed blank, black would have matched
    // black throughout.
    EXPECT_GT(lit, 0);
    GR_Surface_Free(surface, false);
}

// The grab goes through the surface screenshot: a surface of another format
// than RGBA8 leaves the new sprite empty and says why; a grab hanging over
// the surface's edge is clear where it leaves the surface.
TEST_F(SpriteRuntime, ASurfaceGrabOfAnotherFormatOrOverTheEdge)
{
    const int32_t floats = GR_Surface_Create(8, 8, -1, 10);
    ASSERT_GE(floats, 0);
    console.text.clear();
    const double empty = Num("sprite_create_from_surface", {floats, 0, 0, 8, 8, 0, 0, 0, 0});
    // The call still returns a usable sprite id; the refusal shows as a count of 0 and in the
    // console text.
    EXPECT_EQ(Num("sprite_get_number", {empty}), 0);
    EXPECT_NE(console.text.find("GR_Surface_Screenshot_Part - can't add surface with format surface_r32float, must "
                                "be surface_rgba8unorm"),
              std::string::npos)
        << console.text;
    GR_Surface_Free(floats, false);

    const int32_t surface = GR_Surface_Create(8, 8, -1, 6);
    ASSERT_TRUE(GR_Surface_SetTarget(0, surface));
    Graphics::Clear(0xFFFF0000u, 1.0f, 0, 3);  // blue
    GR_Surface_ResetTarget();
    // The grab starts at column 4 and is 8 wide, while the surface ends at column 7. Columns 0 to
    // 3 of the sprite are therefore blue and 4 to 7 lie outside, fully clear.
    const double id = Num("sprite_create_from_surface", {surface, 4, 0, 8, 8, 0, 0, 0, 0});
    // Freeing the surface before the pixels are read shows that the sprite holds a copy.
    GR_Surface_Free(surface, false);
    ASSERT_EQ(Num("sprite_get_number", {id}), 1);
    const std::vector<uint32_t> pixels = FramePixels(static_cast<int32_t>(id))[0];
    ASSERT_EQ(pixels.size(), 64u);
    for (int32_t x = 0; x < 8; ++x) EXPECT_EQ(pixels[static_cast<size_t>(x)], x < 4 ? kBlue : 0u) << x;
}

// A game-data sprite shares its page and has no bitmaps; its duplicate must have frames, textures
// and bitmaps of its own, and so can be saved where the source cannot.
TEST_F(SpriteRuntime, ADuplicateOwnsItsFramesDrawsAlikeAndSavesThem)
{
    const int32_t file = GameDataSprite(2);
    const int32_t copy = static_cast<int32_t>(Num("sprite_duplicate", {file}));
    ASSERT_GT(copy, file);
    const CSprite* duplicate = Sprite_Get(copy);
    EXPECT_TRUE(duplicate->ownsFrameEntries);
    EXPECT_EQ(duplicate->bitmapCount, 2);
    // A frame still naming m_page would be drawing from the source's texture instead of a copy.
    for (int32_t i = 0; i < 2; ++i) EXPECT_NE(duplicate->GetFrameEntry(i)->texture, m_page);
    EXPECT_EQ(FramePixels(copy), FramePixels(file));
    // Drawn side by side, the two look the same.
    Graphics::Clear(0xFF000000u, 1.0f, 0, 3);
    Call("draw_sprite", {file, 1, 0, 0});
    Call("draw_sprite", {copy, 1, 40, 0});
    const std::vector<uint32_t> drawn = ReadFrame();
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x) ASSERT_EQ(PixelAt(drawn, x + 40, y), PixelAt(drawn, x, y)) << x << "," << y;
    // The side-by-side comparison would also pass if neither sprite had drawn, so one pixel is
    // checked against the background. It is column 16 of the page, row 0: 16 % 3 = 1, so green.
    EXPECT_NE(PixelAt(drawn, 0, 0), 0xFF000000u);

    // Frame 1 saved as a PNG reads back as the source's frame 1.
    const std::string saved = m_folder.File("frame.png");
    Call("sprite_save", {copy, 1, saved.c_str()});
    // The file is decoded independently of the sprite code, so the comparison covers the saved
    // bytes and not the sprite's own idea of them.
    std::ifstream in(saved, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int32_t w = 0, h = 0;
    uint8_t* decoded = Image_DecodePNG(reinterpret_cast<const uint8_t*>(bytes.data()),
                                       static_cast<uint32_t>(bytes.size()), &w, &h, false);
    ASSERT_NE(decoded, nullptr);
    ASSERT_EQ(w * h, 256);
    EXPECT_EQ(std::vector<uint32_t>(reinterpret_cast<uint32_t*>(decoded), reinterpret_cast<uint32_t*>(decoded) + 256),
              FramePixels(file)[1]);
    // The decoder allocated these pixels, so they go back through its own release function.
    Image_FreePixels(decoded);
    // The game-data sprite has no bitmaps to save.
    m_debug.text.clear();
    Call("sprite_save", {file, 0, m_folder.File("none.png").c_str()});
    EXPECT_EQ(m_debug.text, "sprite_save() failed - no bitmap data available\n");
    // The refusal must come before the file is created, or an empty file would be left behind.
    EXPECT_FALSE(std::filesystem::exists(m_folder.File("none.png")));
}

// Merges small frames into a larger sprite, then checks that sprites using the game data's entries
// are left alone.
TEST_F(SpriteRuntime, MergingScalesTheSourceAndRefusesSharedEntries)
{
    // Three 32 x 32 frames on textures only (as a load request leaves them),
    // then two 16 x 16 frames of a run-time sprite.
    const std::string big = WritePng("big.png", 96, 32, Bands(96, 32, 32, {kRed, kGreen, kBlue}));
    const int32_t to = RefOf(Call("sprite_add_ext", {big.c_str(), 3, 0, 0, 0}));
    StepLoads();
    const std::string small = WritePng("small.png", 32, 16, Bands(32, 16, 16, {kGreen, kRed}));
    const int32_t from = RefOf(Call("sprite_add", {small.c_str(), 2, 0, 0, 0, 0}));
    // Confirms the starting point: the destination has textures but no bitmaps, so the merge has
    // to manage without them.
    ASSERT_EQ(Sprite_Get(to)->bitmapCount, 0);
    // Gives the source a narrower box than its frame. Even at twice the size it lies inside the
    // destination's box, so the merged box must stay 0 to 31.
    Sprite_Get(from)->bboxLeft = 2;
    Sprite_Get(from)->bboxRight = 12;

    Call("sprite_merge", {to, from});
    const CSprite* merged = Sprite_Get(to);
    ASSERT_EQ(merged->frameCount, 5);
    // Frames 0 to 2 were there before, so 3 and 4 are the appended ones; i - 3 finds the source
    // texture each came from. Their 16 x 16 pixels are scaled to the destination's 32 x 32.
    for (int32_t i = 3; i < 5; ++i) {
        EXPECT_EQ(merged->GetFrameEntry(i)->cropWidth, 32) << i;
        EXPECT_EQ(merged->GetFrameEntry(i)->cropHeight, 32) << i;
        EXPECT_NE(merged->GetFrameEntry(i)->texture, Sprite_Get(from)->textures[i - 3]) << "a copy of its own";
    }
    EXPECT_EQ(merged->bboxLeft, 0);
    EXPECT_EQ(merged->bboxRight, 31);

    // Into a game-data sprite, or one sharing its entries: refused, unchanged.
    const int32_t file = GameDataSprite(1);
    const int32_t assigned = Sprite_CreateEmpty();
    // After the assignment the new sprite uses the other's entries without owning them, which
    // makes it as unfit for merging as the original.
    Call("sprite_assign", {assigned, file});
    ASSERT_TRUE(Sprite_Get(assigned)->SharesFrameEntries());
    for (const int32_t target : {file, assigned}) {
        EXPECT_EQ(
            ErrorOf("sprite_merge", {target, from}),
            "sprite_merge() requires the destination sprite to have been either duplicated or loaded dynamically");
        EXPECT_EQ(Sprite_Get(target)->frameCount, 1);
        // Compares the pointer itself, so an entry replaced by an equal copy would be noticed as
        // well.
        EXPECT_EQ(Sprite_Get(target)->frameEntries[0], &m_entries[0]);
    }
}

// The same strip is loaded three ways: as one 16 x 8 frame, as two 8 x 8 frames, and through a
// request that leaves no bitmaps.
TEST_F(SpriteRuntime, AlphaTransferNeedsBitmapsOnBothSides)
{
    const std::string strip = WritePng("pair.png", 16, 8, Bands(16, 8, 8, {kRed, 0xFF808080u}));
    const int32_t to = RefOf(Call("sprite_add", {strip.c_str(), 1, 0, 0, 0, 0}));
    const int32_t mask = RefOf(Call("sprite_add", {strip.c_str(), 2, 0, 0, 0, 0}));
    const int32_t textured = RefOf(Call("sprite_add_ext", {strip.c_str(), 1, 0, 0, 0}));
    StepLoads();
    // A sprite filled by a load request has no bitmaps: left as it is.
    const TexturePageEntry* before = Sprite_Get(textured)->GetFrameEntry(0);
    Call("sprite_set_alpha_from_sprite", {textured, mask});
    // An unchanged entry pointer shows that no new texture was made for the sprite that was
    // refused.
    EXPECT_EQ(Sprite_Get(textured)->GetFrameEntry(0), before);
    EXPECT_EQ(Sprite_Get(textured)->bitmapCount, 0);
    // Frame 0 takes the mask's red frame 0: alpha becomes its brightness,
    // (255 + 0 + 0) / 3, over the 8 columns both cover.
    Call("sprite_set_alpha_from_sprite", {to, mask});
    const uint32_t* pixels = Sprite_Get(to)->bitmaps[0]->Pixels();
    EXPECT_EQ(pixels[0] >> 24, 85u);
    EXPECT_EQ(pixels[0] & 0xFFFFFFu, kRed & 0xFFFFFFu);
    // Column 12 lies beyond the mask's 8 columns, so its alpha stays as it was.
    EXPECT_EQ(pixels[12] >> 24, 0xFFu);
}

// Goes through the box modes, the answers for a sprite that does not exist, texture coordinates
// and texture handles.
TEST_F(SpriteRuntime, BoxSettingsQueriesAndTextureHandles)
{
    const std::string strip = WritePng("box.png", 32, 32, Bands(32, 32, 32, {kRed}));
    const int32_t id = RefOf(Call("sprite_add", {strip.c_str(), 1, 0, 0, 0, 0}));
    // The box moves only in manual mode; modes outside 0..2 change nothing.
    Call("sprite_set_bbox", {id, 4, 5, 6, 7});
    EXPECT_EQ(Num("sprite_get_bbox_left", {id}), 0);
    // One mode on either side of the valid range; the mode must still read 0 after both.
    for (const int32_t bad : {3, -1}) {
        Call("sprite_set_bbox_mode", {id, bad});
        EXPECT_EQ(Num("sprite_get_bbox_mode", {id}), 0);
    }
    // Mode 2 is the manual one, so the same call that did nothing above now moves the box.
    Call("sprite_set_bbox_mode", {id, 2});
    Call("sprite_set_bbox", {id, 4, 5, 6, 7});
    EXPECT_EQ(Num("sprite_get_bbox_left", {id}), 4);
    EXPECT_EQ(Num("sprite_get_bbox_bottom", {id}), 7);

    // A missing sprite: silent for sprite_exists, an error elsewhere.
    EXPECT_EQ(Num("sprite_exists", {-5}), 0);
    EXPECT_EQ(Num("sprite_get_width", {-5}), -1);
    // Handlers that read a checked reference report it before their own lines.
    const std::pair<const char*, std::vector<Arg>> checked[] = {
        {"sprite_get_height", {-5}},      {"sprite_get_speed", {-5}},      {"sprite_get_speed_type", {-5}},
        {"sprite_set_speed", {-5, 1, 0}}, {"sprite_get_nineslice", {-5}},  {"sprite_set_nineslice", {-5, -1}},
        {"sprite_get_uvs", {-5, 0}},      {"sprite_get_texture", {-5, 0}}, {"sprite_flush", {-5}},
        {"sprite_prefetch", {-5}},
    };
    // The expected text is built from the built-in's own name and the current sprite count, so
    // this relies on no sprite being added or removed during the loop.
    for (const auto& [name, args] : checked)
        EXPECT_EQ(ErrorOf(name, args), std::string(name) +
                                           " argument 1 invalid reference to (sprite) - requested -5 max is " +
                                           std::to_string(Sprite_Count()));
    EXPECT_STREQ(Sprite_GetName(-5), "<undefined>");

    // 32 x 32 at the top left of a 256 x 256 page.
    std::vector<uint32_t> page(256 * 256, kRed);
    const int32_t pageId = GR_Texture_Create(256, 256, 6, page.data(), 256 * 256 * 4);
    auto* onPage = new CSprite();
    onPage->width = onPage->height = 32;
    onPage->frameCount = 1;
    m_entries.push_back(TexturePageEntry{0, 0, 32, 32, 0, 0, 32, 32, 32, 32, static_cast<int16_t>(pageId)});
    onPage->frameEntries = new TexturePageEntry* [1] { &m_entries.back() };
    const int32_t paged = Sprite_Add(onPage);
    // The frame covers 32 of the page's 256 columns and rows, so its far corner is at 32 / 256 =
    // 0.125.
    EXPECT_EQ(RealsOf("sprite_get_uvs", {paged, 0}), (std::vector<double>{0, 0, 0.125, 0.125, 0, 0, 1, 1}));
    // A frame no int holds is the lowest int, which wraps to the one frame.
    for (const double frame : {static_cast<double>(NAN), 1e20})
        EXPECT_EQ(RealsOf("sprite_get_uvs", {paged, frame}), (std::vector<double>{0, 0, 0.125, 0.125, 0, 0, 1, 1}));

    // Textures go out as checked handles, never addresses; a deleted sprite's die with it.
    Outcome texture = Call("sprite_get_texture", {id, -1});
    // Frame -1 wraps to frame 0 of this one-frame sprite. The pointer field carries the handle as
    // a number, so it is converted back to an integer and looked up, never followed.
    ASSERT_EQ(RValue_Kind(texture.value.get()), VALUE_PTR);
    const auto handle = static_cast<int64_t>(reinterpret_cast<intptr_t>(texture.value->ptr));
    EXPECT_EQ(TexturePageEntry_FromHandle(handle), Sprite_Get(id)->GetFrameEntry(0));
    Call("sprite_delete", {id});
    // A game may keep a handle after deleting its sprite; the lookup must then answer null and not
    // return the freed entry.
    EXPECT_EQ(TexturePageEntry_FromHandle(handle), nullptr);
    EXPECT_EQ(Num("sprite_exists", {id}), 0);
}

TEST_F(SpriteRuntime, ASpriteDeletedRightAfterItsDrawStillShowsThatDraw)
{
    // The draw waits in the open batch when its texture goes: the batch is
    // drawn with it first, and a draw after that starts afresh.
    const std::string strip = WritePng("red.png", 8, 8, Bands(8, 8, 8, {kRed}));
    const int32_t id = RefOf(Call("sprite_add", {strip.c_str(), 1, 0, 0, 0, 0}));
    ASSERT_GE(id, 0);
    // The square covers 4 to 11 both ways. Nothing is read back until the end, so the deletion
    // below meets a draw that is still waiting.
    Call("draw_sprite", {id, 0, 4, 4});
    Call("sprite_delete", {id});
    const std::string green = WritePng("green.png", 8, 8, Bands(8, 8, 8, {kGreen}));
    const int32_t next = RefOf(Call("sprite_add", {green.c_str(), 1, 0, 0, 0, 0}));
    // Drawn at 20 to 27 across, clear of the first square, so each colour can be checked at a
    // place only one of them covers.
    Call("draw_sprite", {next, 0, 20, 4});
    const std::vector<uint32_t> frame = ReadFrame();
    EXPECT_EQ(PixelAt(frame, 6, 6), kRed);
    EXPECT_EQ(PixelAt(frame, 22, 6), kGreen);
}

TEST_F(SpriteRuntime, AnAutomaticCollisionMaskTrimsTheFramesAndTheToleranceOnlyMovesTheBox)
{
    // Two 4 x 4 frames: one solid pixel at (2, 1) in the first, nothing in the second.
    std::vector<uint32_t> pixels(8 * 4, 0);
    // Row 1 of an image 8 wide, column 2, which falls in the first frame as that covers columns 0
    // to 3.
    pixels[1 * 8 + 2] = kRed;
    const std::string strip = WritePng("mask.png", 8, 4, pixels);
    const int32_t id = RefOf(Call("sprite_add", {strip.c_str(), 2, 0, 0, 0, 0}));
    // The arguments after the id ask for a mask per frame and the automatic box mode; the four box
    // values are 0, and the last two are the mask kind and the alpha tolerance.
    Call("sprite_collision_mask", {id, 1, 0, 0, 0, 0, 0, 0, 0});
    Outcome info = Call("sprite_get_info", {id});
    ASSERT_EQ(RValue_Kind(info.value.get()), VALUE_OBJECT);
    const RValue* frames = OVObjectBase_FindMember(info.value->obj, "frames");
    ASSERT_EQ(RValue_Kind(frames), VALUE_ARRAY);
    ASSERT_EQ(frames->arr->m_length, 2);
    // Expected values for the frame with the pixel and for the bare one. The first is trimmed to
    // that pixel at (2, 1); the second shrinks to 1 x 1 at the corner. Both keep the original 4 x
    // 4 size.
    const struct {
        const char* key;
        double solid, bare;
    } rows[] = {{"x_offset", 2, 0},     {"y_offset", 1, 0},        {"crop_width", 1, 1},
                {"crop_height", 1, 1}, {"original_width", 4, 4}, {"original_height", 4, 4}};
    for (const auto& row : rows)
        for (int32_t frame = 0; frame < 2; ++frame)
            EXPECT_EQ(RValue_ToReal(OVObjectBase_FindMember(frames->arr->m_pItems[frame].obj, row.key)),
                      frame == 0 ? row.solid : row.bare)
                << row.key << " of frame " << frame;
    // A single solid pixel makes a box of one cell: left and right are 2, top and bottom 1.
    EXPECT_EQ(Num("sprite_get_bbox_left", {id}), 2);
    EXPECT_EQ(Num("sprite_get_bbox_bottom", {id}), 1);

    // No pixel passes a tolerance of 255: the box closes up, yet the precise mask keeps the pixel.
    Call("sprite_collision_mask", {id, 1, 0, 0, 0, 0, 0, 0, 255});
    for (const char* side : {"sprite_get_bbox_left", "sprite_get_bbox_top", "sprite_get_bbox_right",
                             "sprite_get_bbox_bottom"})
        EXPECT_EQ(Num(side, {id}), 0) << side;
    const uint8_t* mask = Sprite_Get(id)->GetMask(0);
    ASSERT_NE(mask, nullptr);
    // A row of 4 pixels takes one byte, so byte 1 is row 1. The leftmost pixel is the highest bit,
    // which puts column 2 at 0x80 >> 2 = 0x20.
    EXPECT_EQ(mask[1], 0x20);
}

// Follows one settings object as it is created on demand, switched on, copied, refused, detached
// and replaced.
TEST_F(SpriteRuntime, NineSliceSettingsAttachDetachAndTravelWithCopies)
{
    const std::string strip = WritePng("panel.png", 32, 32, Bands(32, 32, 32, {kRed}));
    const int32_t id = RefOf(Call("sprite_add", {strip.c_str(), 1, 0, 0, 0, 0}));
    Outcome made = Call("sprite_get_nineslice", {id});
    ASSERT_EQ(RValue_Kind(made.value.get()), VALUE_OBJECT);
    // The result in made keeps hold of the object, so the pointer can still be used after the
    // sprite lets go of it.
    auto* settings = static_cast<CNineSliceData*>(made.value->obj);
    EXPECT_EQ(settings->m_objectKind, OBJECT_KIND_NINESLICE);
    // Merely asking for the settings attaches them to the sprite, but they stay off until enabled
    // is set.
    EXPECT_EQ(Sprite_Get(id)->nineSlice, settings);
    EXPECT_EQ(Call("sprite_get_nineslice", {id}).value->obj, settings) << "the same object again";
    EXPECT_FALSE(Sprite_Get(id)->NineSliceOn());
    settings->left = 8;
    settings->tilemode[4] = NINESLICE_REPEAT;
    settings->enabled = true;
    EXPECT_TRUE(Sprite_Get(id)->NineSliceOn());

    // A copy gets settings of its own with the same values.
    const int32_t copy = static_cast<int32_t>(Num("sprite_duplicate", {id}));
    const CNineSliceData* copied = Sprite_Get(copy)->nineSlice;
    ASSERT_NE(copied, nullptr);
    // The copy must not share the object, or a later change to one sprite's borders would move the
    // other's.
    EXPECT_NE(copied, settings);
    EXPECT_EQ(copied->left, 8);
    EXPECT_EQ(copied->tilemode[4], NINESLICE_REPEAT);
    EXPECT_TRUE(copied->enabled);

    m_debug.text.clear();
    Call("sprite_set_nineslice", {id, 5});
    EXPECT_EQ(m_debug.text,
              "Invalid second argument passed to sprite_set_nineslice() - should be a nineslice object\n");
    // A number that is not an object is refused with a message, and the settings in place stay.
    // Only -1 detaches them, as the next call shows.
    EXPECT_EQ(Sprite_Get(id)->nineSlice, settings);
    Call("sprite_set_nineslice", {id, -1});
    EXPECT_EQ(Sprite_Get(id)->nineSlice, nullptr);
    // Settings can also be made without a sprite and attached afterwards; the sprite then holds
    // that very object.
    Outcome fresh = Call("sprite_nineslice_create");
    Call("sprite_set_nineslice", {id, Arg(fresh.value)});
    EXPECT_EQ(Sprite_Get(id)->nineSlice, fresh.value->obj);
    EXPECT_EQ(ErrorOf("sprite_get_nineslice", {id, 1}),
              "Invalid number of arguments to sprite_get_nineslice() - should be 1 argument");
}

TEST_F(SpriteRuntime, TheInformationStructDescribesAThreeFrameSprite)
{
    const int32_t id = GameDataSprite(3);
    Outcome info = Call("sprite_get_info", {id});
    ASSERT_EQ(info.error, "");
    ASSERT_EQ(RValue_Kind(info.value.get()), VALUE_OBJECT);
    OVObjectBase* object = info.value->obj;
    auto member = [&](const char* key) { return OVObjectBase_FindMember(object, key); };
    // The helper sets the size, frame count and right and bottom box edges. The remaining values
    // are what a sprite reports when nothing has set them.
    const struct {
        const char* key;
        double value;
    } reals[] = {{"width", 16},         {"height", 16},     {"xoffset", 0},     {"yoffset", 0},
                 {"transparent", 1},    {"smooth", 0},      {"preload", 1},     {"type", 0},
                 {"bbox_left", 0},      {"bbox_top", 0},    {"bbox_right", 15}, {"bbox_bottom", 15},
                 {"num_subimages", 3},  {"frame_speed", 1}, {"frame_type", -1}, {"use_mask", 1},
                 {"rotated_bounds", 0}, {"num_masks", 0}};
    for (const auto& row : reals) {
        const RValue* value = member(row.key);
        ASSERT_NE(value, nullptr) << row.key;
        EXPECT_EQ(RValue_ToReal(value), row.value) << row.key;
    }
    ASSERT_NE(member("name"), nullptr);
    EXPECT_EQ(RValue_Kind(member("name")), VALUE_STRING);
    // These members must be present but undefined, so the null check comes first: a member left
    // out altogether is a different failure.
    for (const char* key : {"nineslice", "frame_info", "messages"}) {
        ASSERT_NE(member(key), nullptr) << key;
        EXPECT_EQ(RValue_Kind(member(key)), VALUE_UNDEFINED) << key;
    }
    const RValue* frames = member("frames");
    ASSERT_EQ(RValue_Kind(frames), VALUE_ARRAY);
    ASSERT_EQ(frames->arr->m_length, 3);
    for (int32_t i = 0; i < 3; ++i) {
        OVObjectBase* frame = frames->arr->m_pItems[i].obj;
        // Frame i starts at column 16 i of the shared page, so the x values 0, 16 and 32 also
        // prove the order of the frames.
        EXPECT_EQ(RValue_ToReal(OVObjectBase_FindMember(frame, "x")), 16 * i) << i;
        EXPECT_EQ(RValue_ToReal(OVObjectBase_FindMember(frame, "original_width")), 16) << i;
        EXPECT_EQ(RValue_ToReal(OVObjectBase_FindMember(frame, "texture")), m_page) << i;
    }
    // No frames: "frames" is the real 0.
    const int32_t empty = Sprite_CreateEmpty();
    Outcome none = Call("sprite_get_info", {empty});
    const RValue* noFrames = OVObjectBase_FindMember(none.value->obj, "frames");
    ASSERT_NE(noFrames, nullptr);
    // The kind is checked apart from the value, to tell the number 0 from an empty array.
    EXPECT_EQ(RValue_Kind(noFrames), VALUE_REAL);
    EXPECT_EQ(RValue_ToReal(noFrames), 0);
}

// Covers replacing from a file, saving a strip, flushing lists, duplicating kinds that cannot be
// copied, and a download that is refused.
TEST_F(SpriteRuntime, ReplacingStripsFlushingAndAddresses)
{
    const std::string red = WritePng("red.png", 16, 8, Bands(16, 8, 8, {kRed, kGreen}));
    const std::string blue = WritePng("blue.png", 24, 4, Bands(24, 4, 8, {kBlue}));
    const int32_t id = RefOf(Call("sprite_add", {red.c_str(), 2, 0, 0, 0, 0}));
    const std::string name = Sprite_GetName(id);
    // 24 columns over 3 frames is 8 each. The sprite had two frames before, so the count shows
    // that the new file took over.
    EXPECT_EQ(Num("sprite_replace", {id, blue.c_str(), 3, 0, 0, 1, 1}), 1);
    EXPECT_EQ(Num("sprite_get_number", {id}), 3);
    EXPECT_EQ(Num("sprite_get_width", {id}), 8);
    EXPECT_EQ(Sprite_Find(name.c_str()), id) << "the slot keeps its name";
    EXPECT_EQ(Num("sprite_replace", {id, m_folder.File("none.png").c_str(), 1, 0, 0, 0, 0}), 0);
    EXPECT_EQ(Num("sprite_get_number", {id}), 3) << "a missing file leaves the sprite";

    // The strip: every frame side by side.
    const std::string strip = m_folder.File("strip.png");
    Call("sprite_save_strip", {id, strip.c_str()});
    std::ifstream in(strip, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int32_t w = 0, h = 0;
    uint8_t* decoded = Image_DecodePNG(reinterpret_cast<const uint8_t*>(bytes.data()),
                                       static_cast<uint32_t>(bytes.size()), &w, &h, false);
    ASSERT_NE(decoded, nullptr);
    // Three frames of 8 side by side make 24 columns. Pixel 23 is the last of the top row and so
    // belongs to the third frame.
    EXPECT_EQ(w, 24);
    EXPECT_EQ(h, 4);
    EXPECT_EQ(reinterpret_cast<uint32_t*>(decoded)[23], kBlue);
    Image_FreePixels(decoded);

    // Flushing many stops at the first vector sprite.
    auto* vector = new CSprite();
    vector->kind = SPRITE_KIND_VECTOR;
    const int32_t vectorId = Sprite_Add(vector);
    EXPECT_EQ(Num("sprite_flush", {id}), 0);
    m_debug.text.clear();
    // The array is put together by hand because the helpers pass single values. The list is
    // initialised before its fields are set, and its items come zeroed, so none holds a stray
    // value before it is filled.
    RValue list;
    RValue_InitUndefined(&list);
    list.arr = Array_Create();
    list.kind = VALUE_ARRAY;
    list.flags = 0;
    list.arr->m_pItems = static_cast<RValue*>(MM_AllocClear(sizeof(RValue) * 3));
    list.arr->m_length = 3;
    // The vector sprite sits in the middle, between two sprites that can be flushed, so the call
    // has to notice it partway through the list.
    for (int32_t i = 0; i < 3; ++i) RValue_InitReal(&list.arr->m_pItems[i], i == 1 ? vectorId : id);
    // The Value keeps its own hold on the array, so the list's hold can be released at once.
    const qwl::Value sprites(list);
    RValue_Release(&list);
    EXPECT_EQ(Num("sprite_flush_multi", {Arg(sprites)}), -1);
    EXPECT_EQ(m_debug.text,
              "sprite_flush_multi: not supported for vector sprites (sprite id " + std::to_string(vectorId) + ")\n");

    // Each element is read as a sprite argument: one naming an empty slot
    // or no slot at all is the reference error, numbered by its place.
    const int32_t gone = RefOf(Call("sprite_add", {red.c_str(), 1, 0, 0, 0, 0}));
    Call("sprite_delete", {gone});
    for (const char* name : {"sprite_flush_multi", "sprite_prefetch_multi"})
        for (const int32_t missing : {gone, Sprite_Count() + 3}) {
            list.arr = Array_Create();
            list.kind = VALUE_ARRAY;
            list.flags = 0;
            list.arr->m_pItems = static_cast<RValue*>(MM_AllocClear(sizeof(RValue) * 2));
            list.arr->m_length = 2;
            RValue_InitReal(&list.arr->m_pItems[0], id);
            RValue_InitReal(&list.arr->m_pItems[1], missing);
            const qwl::Value withMissing(list);
            RValue_Release(&list);
            EXPECT_EQ(ErrorOf(name, {Arg(withMissing)}),
                      std::string(name) + " argument 2 invalid reference to (sprite) - requested " +
                          std::to_string(missing) + " max is " + std::to_string(Sprite_Count()));
        }

    // A sprite of a kind that cannot be copied: the error, and no result.
    for (const auto& [kind, text] : {std::pair{SPRITE_KIND_VECTOR, "sprite_duplicate: not supported for vector sprites"},
                                     std::pair{SPRITE_KIND_SKELETON,
                                               "sprite_duplicate: not supported for skeleton based sprites"}}) {
        // An otherwise empty sprite is enough, since the kind alone decides the refusal.
        auto* uncopied = new CSprite();
        uncopied->kind = kind;
        const Outcome duplicated = Call("sprite_duplicate", {Sprite_Add(uncopied)});
        EXPECT_EQ(duplicated.error, text);
        EXPECT_EQ(RValue_Kind(duplicated.value.get()), VALUE_UNDEFINED) << text;
    }

    // A download that cannot connect: the sprite stays empty and event 60
    // says so.
    const loopback::RefusingPort refusing;
    const std::string nowhere = "http://127.0.0.1:" + std::to_string(refusing.Port()) + "/a.png";
    test_support::AsyncEventLog log;
    const int32_t remote = RefOf(Call("sprite_add", {nowhere.c_str(), 1, 0, 0, 0, 0}));
    ASSERT_GE(remote, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (log.Seen().empty() && std::chrono::steady_clock::now() < deadline) {
        AsyncEvent_ProcessRequests();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    HTTP_StopAll();
    ASSERT_EQ(log.Seen().size(), 1u);
    EXPECT_EQ(log.Seen()[0]["status"], "-1");
    // No answer came, so there is no HTTP status to report; 0 sets this apart from a server that
    // answered 404.
    EXPECT_EQ(log.Seen()[0]["http_status"], "0");
    EXPECT_EQ(Num("sprite_get_number", {remote}), 0);
}

// Frames arrive in other sizes, 16 x 16 from a surface and from a sprite, and must end up 8 x 8
// like the frame already there.
TEST_F(SpriteRuntime, FramesAppendedFromSurfacesAndSpritesTakeTheSpriteSize)
{
    const std::string red = WritePng("red.png", 8, 8, Bands(8, 8, 8, {kRed}));
    const int32_t id = RefOf(Call("sprite_add", {red.c_str(), 1, 0, 0, 0, 0}));
    const int32_t surface = GR_Surface_Create(16, 16, -1, 6);
    ASSERT_TRUE(GR_Surface_SetTarget(0, surface));
    Graphics::Clear(0xFFFF0000u, 1.0f, 0, 3);  // blue
    GR_Surface_ResetTarget();
    Call("sprite_add_from_surface", {id, surface, 0, 0, 16, 16, 0, 0});
    GR_Surface_Free(surface, false);
    const CSprite* sprite = Sprite_Get(id);
    ASSERT_EQ(sprite->frameCount, 2);
    EXPECT_EQ(sprite->bitmaps[1]->Width(), 8) << "scaled to the sprite's size";
    EXPECT_EQ(FramePixels(id)[1], std::vector<uint32_t>(64, kBlue));

    // A source frame that cannot be read back: the merge is refused whole.
    auto* broken = new CSprite();
    broken->width = broken->height = 8;
    broken->frameCount = 2;
    // The entry names texture 9999, which does not exist here, so its pixels cannot be read back.
    // Both frames use this one entry.
    m_entries.push_back(TexturePageEntry{0, 0, 8, 8, 0, 0, 8, 8, 8, 8, 9999});
    broken->frameEntries = new TexturePageEntry* [2] { &m_entries.back(), &m_entries.back() };
    const int32_t brokenId = Sprite_Add(broken);
    m_debug.text.clear();
    Call("sprite_merge", {id, brokenId});
    // The count is still the 2 from before, in frames and bitmaps alike: a merge that fails
    // partway must not leave some of its frames behind.
    EXPECT_EQ(Sprite_Get(id)->frameCount, 2);
    EXPECT_EQ(Sprite_Get(id)->bitmapCount, 2);
    EXPECT_NE(m_debug.text.find("could not be read"), std::string::npos);

    // A readable one: its frames scaled to 8 x 8 and appended.
    const std::string wide = WritePng("wide.png", 32, 16, Bands(32, 16, 16, {kGreen, kRed}));
    const int32_t source = RefOf(Call("sprite_add", {wide.c_str(), 2, 0, 0, 0, 0}));
    Call("sprite_merge", {id, source});
    ASSERT_EQ(Sprite_Get(id)->frameCount, 4);
    // Frames 2 and 3 follow the source's order, green then red, and a uniform 8 x 8 block shows
    // that scaling mixed in no neighbouring colour.
    EXPECT_EQ(FramePixels(id)[2], std::vector<uint32_t>(64, kGreen));
    EXPECT_EQ(FramePixels(id)[3], std::vector<uint32_t>(64, kRed));
}

// Builds vector data in memory, loads it through both built-ins, then tries a file cut short, one
// with oversized masks and one with bounds no integer can hold.
TEST_F(SpriteRuntime, VectorFilesLoadThroughSpriteAddAndDamagedOnesLeaveNoSlot)
{
    // Two frames of a 10 x 8 rectangle, red then green.
    gamedata::VectorArtDescription art;
    art.bounds[1] = 10.0f;
    art.bounds[3] = 8.0f;
    for (const uint32_t colour : {kRed, kGreen}) {
        gamedata::VectorMeshDescription mesh;
        mesh.fillStyle = 0;
        // The shape uses 20 units to a pixel: 200 / 20 = 10 and 160 / 20 = 8 give the bounds set
        // above. The four corners are joined by the two triangles below.
        mesh.fillVertices = {0, 0, 200, 0, 200, 160, 0, 160};
        mesh.fillTriangles = {0, 1, 2, 0, 2, 3};
        gamedata::VectorSubshapeDescription sub;
        sub.fills = {{}};
        sub.fills[0].colour = colour;
        sub.meshes = {mesh};
        gamedata::VectorItemDescription item;
        item.subshapes = {sub};
        art.items.push_back(item);
        gamedata::VectorObjectDescription object;
        // The size is read before the frame is added, so frame 0 points at item 0, the red one,
        // and frame 1 at item 1, the green one.
        object.item = static_cast<int32_t>(art.frames.size());
        art.frames.push_back({{object}});
    }
    const std::vector<uint8_t> block = gamedata::WriteVectorBlock(art);
    const std::string whole = WriteBytes("art.ovs", std::string(block.begin(), block.end()));
    // One frame is asked for, but the count checked below is the file's own, 2.
    const int32_t id = RefOf(Call("sprite_add", {whole.c_str(), 1, 0, 0, 2, 3}));
    ASSERT_GE(id, 0);
    EXPECT_EQ(Num("sprite_get_number", {id}), 2);
    EXPECT_EQ(Num("sprite_get_width", {id}), 10);
    EXPECT_EQ(Num("sprite_get_height", {id}), 8);
    EXPECT_EQ(Num("sprite_get_xoffset", {id}), 2);
    EXPECT_EQ(Sprite_Find(Sprite_GetName(id)), id);
    // The full-image mode still takes the shapes' bounds, not the frame's last pixel.
    Call("sprite_set_bbox_mode", {id, 1});
    EXPECT_EQ(Num("sprite_get_bbox_right", {id}), 10);
    EXPECT_EQ(Num("sprite_get_bbox_bottom", {id}), 8);
    Call("draw_sprite", {id, 1, 20, 20});
    // With the origin at (2, 3), the draw at (20, 20) covers columns 18 to 27 and rows 17 to 24.
    // So (22, 20) is inside and (30, 20) outside.
    const std::vector<uint32_t> frame = ReadFrame();
    EXPECT_EQ(PixelAt(frame, 22, 20) & 0xFFFFu, 0xFD00u);  // frame 1, green, drawn about its origin
    EXPECT_EQ(PixelAt(frame, 30, 20), 0xFF000000u);

    EXPECT_GE(RefOf(Call("sprite_add_ext", {whole.c_str(), 1, 0, 0, 0})), 0);
    // Only the first 40 bytes are kept, so the data ends before what it announces and the load has
    // to be refused.
    const std::string cut = WriteBytes("cut.ovs", std::string(block.begin(), block.begin() + 40));
    // Masks of 524288 x 65536 pixels: (width + 7) / 8 x height bytes wrap a 32-bit count to 0.
    art.maskWidth = 524288;
    art.maskHeight = 65536;
    art.masks = {{0xFF, 0xFF}, {0xFF}};
    const std::vector<uint8_t> wide = gamedata::WriteVectorBlock(art);
    const std::string huge = WriteBytes("huge.ovs", std::string(wide.begin(), wide.end()));
    const struct {
        const char* name;
        std::vector<Arg> args;
    } refusals[] = {{"sprite_add", {cut.c_str(), 1, 0, 0, 0, 0}},
                    {"sprite_add_ext", {cut.c_str(), 1, 0, 0, 0}},
                    {"sprite_add", {huge.c_str(), 1, 0, 0, 0, 0}}};
    // A refused file must hand back the slot it took, so the count is compared on both sides of
    // the call.
    for (const auto& refusal : refusals) {
        const int32_t before = Sprite_Count();
        EXPECT_EQ(RefOf(Call(refusal.name, refusal.args)), -1) << refusal.name;
        EXPECT_EQ(Sprite_Count(), before) << refusal.name;
    }
    EXPECT_NE(m_debug.text.find("cut.ovs"), std::string::npos);
    EXPECT_NE(m_debug.text.find("huge.ovs: vector data: the mask size is too large"), std::string::npos);

    // Without masks the size is the bounds' whole part: bounds no 32 bits can
    // hold, or NaN, convert as the processor converts them.
    art.masks.clear();
    art.bounds[1] = 1e30f;
    art.bounds[3] = std::numeric_limits<float>::quiet_NaN();
    const std::vector<uint8_t> vast = gamedata::WriteVectorBlock(art);
    const int32_t far = RefOf(
        Call("sprite_add", {WriteBytes("vast.ovs", std::string(vast.begin(), vast.end())).c_str(), 1, 0, 0, 0, 0}));
    ASSERT_GE(far, 0);
    EXPECT_EQ(Num("sprite_get_width", {far}), INT32_MIN);
    EXPECT_EQ(Num("sprite_get_height", {far}), INT32_MIN);
    // The culling radius is worked out from such a size too, and must come to the same lowest
    // integer.
    EXPECT_EQ(Sprite_Get(far)->cullRadius, INT32_MIN);
}

}  // namespace sprite_runtime_test
