// Pages decoded ahead as jobs: the upload takes the result and the device
// holds the same pixels as after a decode at the upload; results nobody
// takes are dropped; a decode not begun is called off and the upload decodes
// as before. The jobs go to the main thread's queue, run when a test says.
#include <cstring>
#include <vector>

#include "runner/core/job_manager.h"
#include "runner/gfx/texture/texture_decode_ahead.h"
#include "runner/image/image_decode.h"
#include "tests/gfx/texture/texture_test_support.h"
#include "tools/gamedata/image_fixtures.h"

namespace {

// A 3 x 2 picture with every pixel different, alpha included.
const std::vector<uint8_t> kPixels = {
    0xFF, 0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x80, 0x00, 0x00, 0xFF, 0x40,
    0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC,
};

class TextureDecodeAheadTest : public TextureTest {
protected:
    void TearDown() override
    {
        TextureDecodeAhead_DropAll();
        g_pJobManager = m_savedJobs;
        delete m_jobs;
        TextureTest::TearDown();
    }

    void SetUp() override
    {
        TextureTest::SetUp();
        m_jobs = new JobManager(0);
        m_savedJobs = g_pJobManager;
        g_pJobManager = m_jobs;
    }

    void RunJobs() { m_jobs->RunMainThreadJobs(10'000'000); }

    // The encoded picture as a texture owns it, and the texture.
    Texture* PngTexture(const std::vector<uint8_t>& png)
    {
        auto* data = new uint8_t[png.size()];
        std::memcpy(data, png.data(), png.size());
        return Own(Graphics::CreateTextureFromData(data, static_cast<uint32_t>(png.size()), nullptr, 6, false));
    }

    JobManager* m_jobs = nullptr;
    JobManager* m_savedJobs = nullptr;
};

TEST_F(TextureDecodeAheadTest, TheUploadTakesTheDecodedPageAndShowsItsPixels)
{
    Start(RenderDeviceKind::OpenGL, 64, 48);
    const std::vector<uint8_t> png = EncodePng(PNG_FORMAT_RGBA, 3, 2, kPixels.data());
    ASSERT_FALSE(png.empty());
    Texture* texture = PngTexture(png);
    ASSERT_NE(texture, nullptr);

    TextureDecodeAhead_Start(texture->pendingData, texture->pendingSize);
    RunJobs();
    Graphics::EnsureTextureOnDevice(texture, false, 0, nullptr, 0, 0);
    ASSERT_NE(texture->resources, nullptr);
    EXPECT_EQ(ReadBack(texture, kPixels.size()), kPixels);
    // Taken: nothing is left for a second taker.
    uint8_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    EXPECT_FALSE(TextureDecodeAhead_Take(texture->pendingData, texture->pendingSize, &pixels, &width, &height));
}

TEST_F(TextureDecodeAheadTest, ResultsAreTakenOnceAndDroppedUntaken)
{
    const std::vector<uint8_t> png = EncodePng(PNG_FORMAT_RGBA, 3, 2, kPixels.data());
    const auto size = static_cast<uint32_t>(png.size());
    uint8_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;

    TextureDecodeAhead_Start(png.data(), size);
    RunJobs();
    EXPECT_FALSE(TextureDecodeAhead_Take(png.data(), size - 1, &pixels, &width, &height));
    ASSERT_TRUE(TextureDecodeAhead_Take(png.data(), size, &pixels, &width, &height));
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 2);
    EXPECT_EQ(std::vector<uint8_t>(pixels, pixels + kPixels.size()), kPixels);
    Image_FreePNG(pixels);

    // Dropped decoded, and dropped before being decoded, at a frame's end.
    TextureDecodeAhead_Start(png.data(), size);
    RunJobs();
    TextureDecodeAhead_DropAll();
    EXPECT_FALSE(TextureDecodeAhead_Take(png.data(), size, &pixels, &width, &height));
    TextureDecodeAhead_Start(png.data(), size);
    TextureDecodeAhead_DropUntaken();
    RunJobs();
    EXPECT_FALSE(TextureDecodeAhead_Take(png.data(), size, &pixels, &width, &height));

    // Only PNG data is decoded ahead.
    const uint8_t notPng[16] = {'f', 'i', 'o', 'q'};
    TextureDecodeAhead_Start(notPng, sizeof notPng);
    EXPECT_FALSE(TextureDecodeAhead_Take(notPng, sizeof notPng, &pixels, &width, &height));
}

// A first frame drawing from several small pages finds every one decoded;
// past the first two pages, a page whose pixels would take those held over
// the budget is left to its upload.
TEST_F(TextureDecodeAheadTest, PagesPastTheFirstTwoAreDecodedWithinTheBudget)
{
    uint8_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<std::vector<uint8_t>> pages;
    for (int i = 0; i < 5; ++i) {
        std::vector<uint8_t> pixelsOfPage = kPixels;
        pixelsOfPage[0] = static_cast<uint8_t>(i);
        pages.push_back(EncodePng(PNG_FORMAT_RGBA, 3, 2, pixelsOfPage.data()));
    }
    for (const std::vector<uint8_t>& page : pages)
        TextureDecodeAhead_Start(page.data(), static_cast<uint32_t>(page.size()));
    RunJobs();
    for (size_t i = 0; i < pages.size(); ++i) {
        ASSERT_TRUE(
            TextureDecodeAhead_Take(pages[i].data(), static_cast<uint32_t>(pages[i].size()), &pixels, &width, &height))
            << "page " << i;
        EXPECT_EQ(pixels[0], i);
        Image_FreePNG(pixels);
    }

    // A 2048 x 2048 page holds the whole budget: one more page still goes
    // ahead as the second, a third does not.
    const std::vector<uint8_t> big(size_t{2048} * 2048 * 4, 0x7F);
    const std::vector<uint8_t> bigPng = EncodePng(PNG_FORMAT_RGBA, 2048, 2048, big.data());
    ASSERT_FALSE(bigPng.empty());
    TextureDecodeAhead_Start(bigPng.data(), static_cast<uint32_t>(bigPng.size()));
    for (int i = 0; i < 2; ++i) TextureDecodeAhead_Start(pages[i].data(), static_cast<uint32_t>(pages[i].size()));
    RunJobs();
    EXPECT_TRUE(
        TextureDecodeAhead_Take(pages[0].data(), static_cast<uint32_t>(pages[0].size()), &pixels, &width, &height));
    Image_FreePNG(pixels);
    EXPECT_FALSE(
        TextureDecodeAhead_Take(pages[1].data(), static_cast<uint32_t>(pages[1].size()), &pixels, &width, &height));
    ASSERT_TRUE(TextureDecodeAhead_Take(bigPng.data(), static_cast<uint32_t>(bigPng.size()), &pixels, &width, &height));
    EXPECT_EQ(width, 2048);
    EXPECT_EQ(height, 2048);
    Image_FreePNG(pixels);
}

// A decode not begun by the upload is called off: the upload decodes the
// page itself.
TEST_F(TextureDecodeAheadTest, ADecodeNotBegunIsCalledOff)
{
    Start(RenderDeviceKind::OpenGL, 64, 48);
    Texture* texture = PngTexture(EncodePng(PNG_FORMAT_RGBA, 3, 2, kPixels.data()));
    ASSERT_NE(texture, nullptr);
    TextureDecodeAhead_Start(texture->pendingData, texture->pendingSize);
    Graphics::EnsureTextureOnDevice(texture, false, 0, nullptr, 0, 0);
    EXPECT_EQ(ReadBack(texture, kPixels.size()), kPixels);
    // The queued job, run late, finds nothing to do.
    RunJobs();
    uint8_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    EXPECT_FALSE(TextureDecodeAhead_Take(texture->pendingData, texture->pendingSize, &pixels, &width, &height));
}

}  // namespace
