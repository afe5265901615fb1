/*
 * Shell_ShowSplash runs five complete device frames and has Splash_Draw put the picture into each.
 * The first draw loads the file into s_splash, later ones reuse it, and a negative frame number
 * frees it and clears that state. Splash_Fit works out the bars from the two shapes alone. The
 * graphics device must be up before any of the drawing.
 */
#include "runner/shell/splash.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/kernel/threads.h"
#include "runner/gamedata/save_area.h"
#include "runner/gfx/batcher/batcher.h"
#include "runner/gfx/gr_device.h"
#include "runner/gfx/gr_frame.h"
#include "runner/gfx/matrices.h"
#include "runner/gfx/state/render_state_manager.h"
#include "runner/gfx/texture/texture.h"
#include "runner/window_base/message_pump.h"

int32_t g_SplashFramePauseMs = 500;

namespace {

struct SplashState {
    bool loaded = false;
    Texture* texture = nullptr;
    int32_t imageWidth = 0;
    int32_t imageHeight = 0;
    int32_t framesDrawn = 0;
};
SplashState s_splash;

// The name is appended without a separator, so the game folder has to end in one.
std::string SplashPath() { return std::string(Runner_GetGameFolder()) + "splash.png"; }

// The texture keeps the encoded data and decodes it when first drawn; an
// image that does not decode draws nothing.
void LoadSplashOnce()
{
    if (s_splash.loaded) return;
    // Set before the read, so a file that is empty or refused is not tried again on each frame;
    // only FreeSplash allows another attempt.
    s_splash.loaded = true;
    std::ifstream file(SplashPath(), std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (bytes.empty()) return;
    auto* data = new uint8_t[bytes.size()];
    std::copy(bytes.begin(), bytes.end(), data);
    TextureInfo info{};
    s_splash.texture = Graphics::CreateTextureFromData(data, static_cast<uint32_t>(bytes.size()), &info, 6, false);
    if (s_splash.texture == nullptr) {
        delete[] data;
        return;
    }
    s_splash.imageWidth = info.width;
    s_splash.imageHeight = info.height;
}

void FreeSplash()
{
    if (s_splash.texture != nullptr) Graphics::FreeTexture(s_splash.texture);
    s_splash = SplashState{};
}

}  // namespace

// Only the ratios count, so a small image is enlarged. A square image in a 1600x900 window gives
// left = (1 - 1 / 1.778) * 0.5 = 0.219 and right = 0.781; equal ratios, or a size of zero or less,
// keep the full window.
SplashFit Splash_Fit(float windowWidth, float windowHeight, float imageWidth, float imageHeight)
{
    SplashFit fit{0.0f, 0.0f, 1.0f, 1.0f};
    if (windowWidth <= 0.0f || windowHeight <= 0.0f || imageWidth <= 0.0f || imageHeight <= 0.0f) return fit;
    const float windowRatio = windowWidth / windowHeight;
    const float imageRatio = imageWidth / imageHeight;
    if (windowRatio > imageRatio) {
        fit.left = (1.0f - imageRatio / windowRatio) * 0.5f;
        fit.right = 1.0f - fit.left;
    } else if (windowRatio < imageRatio) {
        fit.top = (1.0f - windowRatio / imageRatio) * 0.5f;
        fit.bottom = 1.0f - fit.top;
    }
    return fit;
}

bool Splash_Exists()
{
    std::ifstream file(SplashPath(), std::ios::binary);
    return file.good();
}

void Splash_Draw(int32_t frame)
{
    if (frame < 0) {
        FreeSplash();
        return;
    }
    if (!Splash_Exists()) return;
    LoadSplashOnce();
    if (s_splash.texture != nullptr) {
        const auto width = static_cast<float>(g_GraphicsDevice.backBufferWidth);
        const auto height = static_cast<float>(g_GraphicsDevice.backBufferHeight);
        const SplashFit fit = Splash_Fit(width, height, static_cast<float>(s_splash.imageWidth),
                                         static_cast<float>(s_splash.imageHeight));
        float projection[16];
        float identity[16];
        Matrix_BuildOrtho(projection, width, -height, 1.0f, 32000.0f);
        Matrix_Identity(identity);
        Graphics::SetMatrices(identity, identity, projection);
        // The projection centres the window on the origin, y down.
        const float left = (fit.left - 0.5f) * width;
        // For that square image, left and right become -450 and 450: 900 pixels wide, as high as
        // the window.
        const float right = (fit.right - 0.5f) * width;
        const float top = (fit.top - 0.5f) * height;
        const float bottom = (fit.bottom - 0.5f) * height;
        auto* quad = static_cast<VertexTextured*>(
            Graphics::AllocVerts(PRIMITIVE_TRIANGLE_FAN, s_splash.texture, VERTEX_FORMAT_TEXTURED, 4));
        quad[0] = VertexTextured{0.0f, 0.0f, 0xFFFFFFFFu, left, top, 1.0f};
        quad[1] = VertexTextured{1.0f, 0.0f, 0xFFFFFFFFu, right, top, 1.0f};
        quad[2] = VertexTextured{1.0f, 1.0f, 0xFFFFFFFFu, right, bottom, 1.0f};
        quad[3] = VertexTextured{0.0f, 1.0f, 0xFFFFFFFFu, left, bottom, 1.0f};
    }
    // The wait comes before this frame is presented, so it holds the previous one on screen. The
    // first frame has none to hold: five frames make four pauses, 2 seconds at 500 ms. A negative
    // pause must not reach the unsigned cast, where it would become a huge wait.
    if (s_splash.framesDrawn > 0 && g_SplashFramePauseMs > 0)
        KernelThread_SleepMs(static_cast<uint32_t>(g_SplashFramePauseMs));
    ++s_splash.framesDrawn;
}

void Shell_ShowSplash()
{
    if (!Splash_Exists()) return;
    // The sampler filtering is remembered here and put back after the loop, so the splash does not
    // change it for the game.
    const bool filtered = g_RenderStateManager.IsStage0Filtered();
    g_RenderStateManager.ResetSamplerStates(true);
    for (int32_t frame = 0; frame < 5; ++frame) {
        GR_D3D_StartFrame();
        Graphics::Clear(0xFF000000u, 1.0f, 0, 1);
        Splash_Draw(frame);
        Graphics::Flush();
        GR_D3D_EndFrame(true);
        // Messages are handled after each frame, as the pauses would otherwise leave the window
        // unresponsive for the whole splash.
        Runner_ProcessMessages();
    }
    g_RenderStateManager.ResetSamplerStates(filtered);
    Splash_Draw(-1);
}
