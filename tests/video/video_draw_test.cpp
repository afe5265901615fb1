// video_draw on the OpenGL device: the first frame drawn into the video
// surface, the surface remade for a new size, and the answers without a
// frame or a player.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "runner/core/array/array_access.h"
#include "runner/core/value/value.h"
#include "runner/gfx/surface/surfaces.h"
#include "runner/video/video_draw.h"
#include "runner/video/video_player.h"
#include "tests/support/gfx_test_support.h"
#include "tests/support/golden_image.h"
#include "tests/video/video_clip.h"

namespace video_draw_test {

// A clip passes along one chain: OpenClip writes the file and starts the player, the decoded frame
// arrives in the player's buffer, Draw runs Video_Draw and unpacks its result array, and Read
// fetches the surface's pixels. Player and surfaces are global state, so TearDown gives up both.
// Draw can expect status 0 only once OpenClip has seen a frame.
class VideoDrawTest : public GraphicsTest {
protected:
    void SetUp() override
    {
        GraphicsTest::SetUp();
        Start(RenderDeviceKind::OpenGL, 64, 48);
        Surface_InstallBufferHooks();
        // The process id keeps test processes that run at once out of each other's folders, which
        // TearDown deletes whole.
        folder = std::filesystem::temp_directory_path() / ("video_draw_test_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override
    {
        Video_Shutdown();
        GR_Surface_FreeAll();
        std::filesystem::remove_all(folder);
    }

    // Opens a one-frame clip and waits for its frame.
    void OpenClip(const char* name, int32_t width, int32_t height)
    {
        const std::string path = (folder / name).string();
        ASSERT_TRUE(video_clip::Write(path, width, height, 1, 25));
        Video_Open(path.c_str());
        VideoPlayer* player = Video_Player();
        ASSERT_NE(player, nullptr);
        // Polls for at least 5 s (2500 waits of 2 ms). The inner block drops the lock before the
        // sleep, so the frame can be stored meanwhile.
        for (int32_t wait = 0; wait < 2500; ++wait) {
            {
                std::lock_guard lock(player->frameMutex);
                if (!player->frame.empty()) return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        FAIL() << "no frame";
    }

    struct Drawn {
        double status;
        int32_t surface;
    };
    static Drawn Draw()
    {
        RValue result;
        Video_Draw(&result);
        const RValue* surface = RefArray_Element(result.arr, 1);
        // Element 1 counts as a surface only when it is a reference, its index in the low 32 bits.
        // Both values are copied out before the release below, since the pointer leads into that
        // array.
        Drawn drawn{RefArray_Element(result.arr, 0)->real,
                    RValue_Kind(surface) == VALUE_REF ? static_cast<int32_t>(surface->v64 & 0xFFFFFFFF) : -1};
        EXPECT_EQ(RefArray_Element(result.arr, 2)->real, -1.0);
        RValue_Release(&result);
        return drawn;
    }

    static std::vector<uint32_t> Read(int32_t surface, int32_t width, int32_t height)
    {
        std::unique_ptr<uint8_t[]> block(GR_Surface_ReadPixels(GR_Surface_GetTexture(surface), 0, 0, width, height));
        // The filler stays when no block comes back, so a failed read shows as wrong pixels.
        std::vector<uint32_t> words(static_cast<size_t>(width * height), 0xDEADBEEFu);
        if (block != nullptr) std::memcpy(words.data(), block.get(), words.size() * 4);
        return words;
    }

    std::filesystem::path folder;
};

TEST_F(VideoDrawTest, TheFirstFrameIsDrawnIntoASurfaceOfItsSize)
{
    const Drawn none = Draw();
    EXPECT_EQ(none.status, -1.0);
    EXPECT_EQ(none.surface, -1);

    OpenClip("bars.mkv", 16, 8);
    const Drawn drawn = Draw();
    EXPECT_EQ(drawn.status, 0.0);
    ASSERT_GE(drawn.surface, 0);
    EXPECT_EQ(GR_Surface_GetWidth(drawn.surface), 16);
    EXPECT_EQ(GR_Surface_GetHeight(drawn.surface), 8);
    golden::Expect("video_first_frame", Read(drawn.surface, 16, 8), 16, 8, 0);

    // A new size: the surface is freed and made again at that size.
    Video_Close();
    Video_Update();
    Video_Update();
    for (int32_t wait = 0; wait < 2500 && Video_Player()->state != VIDEO_FINISHED; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        Video_Update();
    }
    OpenClip("wide.mkv", 32, 4);
    const Drawn wide = Draw();
    ASSERT_GE(wide.surface, 0);
    EXPECT_EQ(GR_Surface_GetWidth(wide.surface), 32);
    EXPECT_EQ(GR_Surface_GetHeight(wide.surface), 4);
    EXPECT_TRUE(wide.surface == drawn.surface || !GR_Surface_Exists(drawn.surface));
    // Word 31 ends row 0: column 31 of 32 lies in the fourth bar (31 * 4 / 32 = 3). In
    // little-endian order the value is R 0, G 255, B 1, A 255.
    EXPECT_EQ(Read(wide.surface, 32, 4)[31], 0xFF01FF00u) << "the green bar, bytes R G B A";
}

}  // namespace video_draw_test
