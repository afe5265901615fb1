// Text drawn on the OpenGL device into a frame of target pixels (y down),
// with the text built-ins in the table, and the frame read back.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "runner/bindings/builtin_registry.h"
#include "runner/compiled_code/compiled_code.h"
#include "runner/core/error/error.h"
#include "runner/core/error/error_settings.h"
#include "runner/draw/font/font.h"
#include "runner/draw/font/font_table.h"
#include "runner/draw/text/text.h"
#include "runner/draw/text/text_state.h"
#include "runner/gfx/batcher/batcher.h"
#include "runner/gfx/draw_state.h"
#include "runner/gfx/matrices.h"
#include "runner/gfx/texture/texture_defaults.h"
#include "runner/script/builtin_table.h"
#include "tests/support/gfx_test_support.h"
#include "tests/support/writer_game.h"
#include "tools/gamedata/game_description.h"

class TextDrawTest : public GraphicsTest {
protected:
    static constexpr int32_t kWidth = 128;
    static constexpr int32_t kHeight = 64;
    static constexpr const char* kDejaVuFolder = "/usr/share/fonts/truetype/dejavu/";

    void SetUp() override
    {
        GraphicsTest::SetUp();
        ErrorSettings_SetHeadless(true);
        Start(RenderDeviceKind::OpenGL, kWidth, kHeight);
        ASSERT_TRUE(GR_D3D_StartFrame());
        GR_SetViewport(0, 0, kWidth, kHeight);
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        float projection[16] = {};
        projection[0] = 2.0f / kWidth;
        projection[5] = -2.0f / kHeight;
        projection[10] = 1.0f;
        projection[12] = -1.0f;
        projection[13] = 1.0f;
        projection[15] = 1.0f;
        Graphics::SetMatrix(0, identity);
        Graphics::SetMatrix(2, identity);
        Graphics::SetMatrix(1, projection);
        Graphics::Clear(0xFF000000u, 1.0f, 0, 3);
        Font_FreeAll();
        Builtin_FreeTable();
        BuiltinRegistry_RegisterGroups();
        Font_FreeBuiltin();  // its page belongs to an earlier device
        GR_Text_ResetState();
        GR_Draw_SetColour(0xFFFFFF);
        GR_Draw_SetAlpha(1.0f);
        g_ErrorsThrow = true;
    }

    void TearDown() override
    {
        GR_Text_ResetState();
        Builtin_FreeTable();
        Font_FreeAll();
        Font_FreeBuiltin();
        if (m_loadedGame) GameData_Release();
        GraphicsTest::TearDown();
    }

    // A run-time font of a DejaVu face, made current.
    static int32_t UseDejaVu(const char* file, float size)
    {
        const int32_t font = Font_AddFromFile(file, size, false, false, 32, 127);
        EXPECT_GE(font, 0) << file;
        GR_Text_SetFont(font);
        return font;
    }

    // Fonts baked by the game-data writer from DejaVu faces (with U+25AF for
    // missing characters), loaded as the game's data; the first made current.
    void UseBakedDejaVu()
    {
        gamedata::GameDescription game;
        for (const auto& [file, size] : {std::pair{"DejaVuSans.ttf", 11.0f}, std::pair{"DejaVuSans-Bold.ttf", 14.0f}}) {
            gamedata::FontDescription font;
            font.name = file;
            font.file = std::string(kDejaVuFolder) + file;
            font.size = size;
            font.extraCharacters = {0x25AF};
            game.fonts.push_back(font);
        }
        ASSERT_TRUE(test_support::LoadWriterGame(game)) << console.text;
        m_loadedGame = true;
        GR_Text_SetFont(0);
    }

    template <typename... Args>
    static void Call(const char* name, Args... args)
    {
        test_support::CallBuiltin(name, nullptr, {test_support::BuiltinArg(args)...});
    }

    static qwl::Value Text(const char* text) { return qwl::Value(text); }

    // The frame as 0xAABBGGRR words, rows from the top, the batch drawn first.
    static std::vector<uint32_t> ReadFrame()
    {
        Graphics::Flush();
        std::vector<uint32_t> pixels(static_cast<size_t>(kWidth * kHeight), 0xDEADBEEFu);
        EXPECT_EQ(GR_D3D_Device->ReadPixels(FrameTarget_Texture(), 0, 0, kWidth, kHeight, pixels.data(), 0), RENDER_OK);
        return pixels;
    }

    // The smallest box holding every pixel brighter than the threshold in
    // some channel: left, top, right, bottom (exclusive); all 0 when none is.
    struct Box {
        int32_t left = 0, top = 0, right = 0, bottom = 0;
    };
    static Box LitBox(const std::vector<uint32_t>& pixels, int32_t threshold = 48)
    {
        Box box{kWidth, kHeight, 0, 0};
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x) {
                const uint32_t p = pixels[static_cast<size_t>(y * kWidth + x)];
                const bool lit = static_cast<int32_t>(p & 0xFF) > threshold ||
                                 static_cast<int32_t>((p >> 8) & 0xFF) > threshold ||
                                 static_cast<int32_t>((p >> 16) & 0xFF) > threshold;
                if (!lit) continue;
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
        return box.right == 0 ? Box{} : box;
    }

private:
    bool m_loadedGame = false;
};
