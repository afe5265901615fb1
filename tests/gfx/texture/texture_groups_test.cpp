// Texture groups and the load manager on a writer-made file: PNG and
// "fioq" pages inside the game data in the default group, a "2zoq" page in
// a file of its own in a dynamic group. The dynamic page draws the fallback
// image until its load completes on demand, then itself (golden image).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "runner/bindings/builtin_registry.h"
#include "runner/core/command_line.h"
#include "runner/core/job_manager.h"
#include "runner/core/value/value.h"
#include "runner/gamedata/game_data.h"
#include "runner/gamedata/save_area.h"
#include "runner/gfx/gfx_hooks.h"
#include "runner/gfx/shader/shader.h"
#include "runner/gfx/texture/image_load_request.h"
#include "runner/gfx/texture/texture.h"
#include "runner/gfx/texture/texture_groups.h"
#include "runner/gfx/texture/texture_load_manager.h"
#include "runner/gfx/texture/texture_pages.h"
#include "runner/script/builtin_table.h"
#include "runner/shell/game_data_load.h"
#include "tests/gfx/batcher/batcher_test_support.h"
#include "tests/support/golden_image.h"
#include "tests/support/writer_game.h"

namespace {

// A 20 x 20 image of one colour with a 4 x 4 white square in its top-left
// corner, so a misplaced or flipped page shows.
gamedata::TextureImageDescription MarkedImage(const char* name, uint32_t colour, bool embedded = false)
{
    gamedata::TextureImageDescription image;
    image.name = name;
    image.width = 20;
    image.height = 20;
    image.pixels.assign(400, colour);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) image.pixels[static_cast<size_t>(y * 20 + x)] = 0xFFFFFFFFu;
    image.embedded = embedded;
    return image;
}

// Pages of 32 hold one 20 x 20 image each: image i is on page i.
gamedata::GameDescription GroupsGame()
{
    gamedata::GameDescription game;
    game.texturePageSize = 32;
    game.images = {MarkedImage("spr_png", 0xFF0000C0u), MarkedImage("spr_fioq", 0xFF00C000u),
                   MarkedImage("spr_level", 0xFFC00000u), MarkedImage("fallbacktexture", 0xFFC000C0u, true)};
    game.texturePages = {{0, "png", false, 0}, {1, "fioq", false, 0}, {2, "2zoq", true, 0}};
    game.textureGroups = {{"Default", "", "", false, {0, 1, 3}}, {"Level", "levels", ".ovq", true, {2}}};
    return game;
}

class TextureGroupsTest : public BatcherTest {
protected:
    void SetUp() override
    {
        BatcherTest::SetUp();
        m_folder = std::filesystem::temp_directory_path() / ("corvellan_groups_" + std::to_string(getpid()));
        std::filesystem::create_directories(m_folder / "levels");
        m_gameFile = (m_folder / "game.win").string();
        m_savedGameFile = g_GameFile;
        g_GameFile = m_gameFile.data();
        Runner_ForgetGameFolder();
        m_jobs = new JobManager(0);
        m_savedJobs = g_pJobManager;
        g_pJobManager = m_jobs;
        m_savedManager = g_pTextureLoadManager;
        g_pTextureLoadManager = new TextureLoadManager;
        g_pTextureLoadManager->Init();
    }

    void TearDown() override
    {
        delete g_pTextureLoadManager;
        g_pTextureLoadManager = m_savedManager;
        g_pJobManager = m_savedJobs;
        delete m_jobs;
        GameData_Release();
        TexturePages_Reset();
        g_GameFile = m_savedGameFile;
        Runner_ForgetGameFolder();
        std::filesystem::remove_all(m_folder);
        BatcherTest::TearDown();
    }

    bool LoadGame(const gamedata::GameDescription& game, bool withFiles = true)
    {
        if (withFiles) {
            for (const gamedata::ExternalPageFile& file : gamedata::ExternalPageFiles(game)) {
                FILE* out = std::fopen((m_folder / file.name).c_str(), "wb");
                if (out == nullptr) return false;
                std::fwrite(file.bytes.data(), 1, file.bytes.size(), out);
                std::fclose(out);
            }
        }
        return test_support::LoadWriterGame(game);
    }

    // Draws image i at (x, y) from the page GR_Texture_Get gives; a page
    // lending the fallback's texture draws the fallback image's rectangle.
    static void DrawPage(int32_t image, float x, float y)
    {
        const TexturePageEntry* entry = TPAG_GetEntry(image);
        TexturePage* page = GR_Texture_Get(entry->texture);
        ASSERT_NE(page, nullptr);
        if (page->borrowed != 0) entry = Texture_GetFallback()->entry;
        const float u0 = entry->x * page->texelWidth;
        const float v0 = entry->y * page->texelHeight;
        const float u1 = (entry->x + entry->w) * page->texelWidth;
        const float v1 = (entry->y + entry->h) * page->texelHeight;
        auto* v = static_cast<VertexTextured*>(
            Graphics::AllocVerts(PRIMITIVE_TRIANGLE_LIST, page->texture, VERTEX_FORMAT_TEXTURED, 6));
        const VertexTextured corners[4] = {{u0, v0, 0xFFFFFFFFu, x, y, 0},
                                           {u1, v0, 0xFFFFFFFFu, x + 20, y, 0},
                                           {u0, v1, 0xFFFFFFFFu, x, y + 20, 0},
                                           {u1, v1, 0xFFFFFFFFu, x + 20, y + 20, 0}};
        const int order[6] = {0, 1, 2, 2, 1, 3};
        for (int i = 0; i < 6; ++i) v[i] = corners[order[i]];
    }

    // Runs the frames' load steps and the jobs they queue until the page
    // has its own texture.
    void StepUntilLoaded(int32_t image)
    {
        const TexturePage* page = GR_Texture_GetPage(TPAG_GetEntry(image)->texture);
        for (int frame = 0; frame < 20 && (page->texture == nullptr || page->borrowed != 0); ++frame) {
            g_pTextureLoadManager->Update();
            m_jobs->RunMainThreadJobs(1'000'000);
        }
    }

    std::filesystem::path m_folder;
    std::string m_gameFile;
    char* m_savedGameFile = nullptr;
    JobManager* m_jobs = nullptr;
    JobManager* m_savedJobs = nullptr;
    TextureLoadManager* m_savedManager = nullptr;
};

TEST_F(TextureGroupsTest, TginGroupsAndTheirPages)
{
    gamedata::GameDescription game = GroupsGame();
    // A page number past the TXTR records is kept as it is.
    game.textureGroups.push_back({"Stray", "", "", true, {1, 40}});
    ASSERT_TRUE(LoadGame(game));
    ASSERT_EQ(TextureGroup_Count(), 3);
    const TextureGroup* stray = TextureGroup_Get(2);
    ASSERT_EQ(stray->pageCount, 2);
    EXPECT_EQ(stray->pages[0], TXTR_GetTextureId(1));
    EXPECT_EQ(stray->pages[1], 40);
    EXPECT_EQ(TextureGroup_GetStatus(2), TEXTURE_GROUP_UNLOADED);
    int32_t index = -1;
    const TextureGroup* level = TextureGroup_FindByName("LEVEL", &index);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(level->loadType, TEXTURE_GROUP_DYNAMIC);
    EXPECT_STREQ(level->directory, "levels");
    EXPECT_STREQ(level->extension, ".ovq");
    ASSERT_EQ(level->pageCount, 1);
    EXPECT_EQ(level->pages[0], TXTR_GetTextureId(2));
    EXPECT_EQ(TextureGroup_FindByTexture(TXTR_GetTextureId(1)), TextureGroup_Get(0));
    EXPECT_EQ(GR_Texture_GetPage(TXTR_GetTextureId(2))->group, 1);
    EXPECT_EQ(TextureGroup_GetStatus(0), TEXTURE_GROUP_LOADED);
    EXPECT_EQ(TextureGroup_GetStatus(1), TEXTURE_GROUP_UNLOADED);
    EXPECT_EQ(TextureGroup_GetStatus(3), TEXTURE_GROUP_UNKNOWN);
    char name[64];
    ASSERT_TRUE(TexturePage_FileName(GR_Texture_GetPage(TXTR_GetTextureId(2)), name, sizeof name));
    EXPECT_STREQ(name, "levels/Level_0.ovq");
}

TEST_F(TextureGroupsTest, DynamicPageDrawsTheFallbackUntilItLoadsOnDemand)
{
    ASSERT_TRUE(LoadGame(GroupsGame()));
    DrawPage(0, 2, 2);
    DrawPage(1, 24, 2);
    DrawPage(2, 2, 24);  // not loaded: the fallback image's page stands in
    EXPECT_EQ(TextureGroup_GetStatus(1), TEXTURE_GROUP_LOADING);
    const std::vector<uint32_t> before = ReadFrame();
    EXPECT_EQ(PixelAt(before, 12, 34), 0xFFC000C0u);
    StepUntilLoaded(2);
    EXPECT_EQ(TextureGroup_GetStatus(1), TEXTURE_GROUP_FETCHED);
    Graphics::Clear(kBatcherBlack, 1.0f, 0, 3);
    DrawPage(0, 2, 2);
    DrawPage(1, 24, 2);
    DrawPage(2, 2, 24);
    golden::Expect("texture_groups", ReadFrame(), kWidth, kHeight);
}

TEST_F(TextureGroupsTest, LoadAndUnloadGroupByIndex)
{
    LineConsole output;
    LineConsole errors;
    tagIConsole* savedOutput = g_OutputConsole;
    tagIConsole* savedErrors = g_ErrorConsole;
    g_OutputConsole = &output;
    g_ErrorConsole = &errors;
    ASSERT_TRUE(LoadGame(GroupsGame()));
    TextureLoadManager* manager = g_pTextureLoadManager;
    // Groups that cannot be loaded or unloaded are told on the error console.
    EXPECT_TRUE(manager->LoadGroup(0, false, true));  // a default group: reported, but success
    EXPECT_FALSE(manager->LoadGroup(7, false, true));
    EXPECT_FALSE(manager->UnloadGroup(0));
    EXPECT_FALSE(manager->UnloadGroup(-1));
    EXPECT_EQ(errors.text,
              "TextureLoadManager::LoadGroup(): Only dynamic groups can be loaded with texturegroup_load() - "
              "\"Default\" is of type Default\n"
              "TextureLoadManager::LoadGroup(): Texture group with index 7 not found\n"
              "TextureLoadManager::UnloadGroup(): Texture group Default is in WAD and can't be unloaded\n"
              "TextureLoadManager::UnloadGroup(): Texture group with index -1 not found\n");
    EXPECT_EQ(output.text.find("TextureLoadManager"), std::string::npos) << output.text;
    EXPECT_TRUE(manager->LoadGroup(1, false, true));
    EXPECT_FALSE(manager->LoadGroup(1, false, true));  // already pending
    StepUntilLoaded(2);
    for (int frame = 0; frame < 3; ++frame) manager->Update();
    EXPECT_EQ(manager->GroupRequestCount(), 0);
    EXPECT_EQ(manager->PageRequestCount(), 0);
    EXPECT_EQ(TextureGroup_GetStatus(1), TEXTURE_GROUP_LOADED);
    EXPECT_TRUE(manager->UnloadGroup(1));
    EXPECT_EQ(TextureGroup_GetStatus(1), TEXTURE_GROUP_UNLOADED);
    // At once, on this thread.
    EXPECT_TRUE(manager->LoadGroup(1, true, false));
    EXPECT_EQ(TextureGroup_GetStatus(1), TEXTURE_GROUP_FETCHED);
    g_OutputConsole = savedOutput;
    g_ErrorConsole = savedErrors;
}

// A page whose file is missing keeps drawing the fallback; its group
// records the error, and the request ends without a texture.
TEST_F(TextureGroupsTest, MissingPageFileKeepsTheFallback)
{
    ASSERT_TRUE(LoadGame(GroupsGame(), false));
    const int32_t id = TXTR_GetTextureId(2);
    EXPECT_FALSE(GR_Texture_EnsureLoaded(id, false, false, true, false));
    TexturePage* page = GR_Texture_Get(id, false, false, true, false);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->borrowed, 1);
    EXPECT_EQ(page->loadError, -1);
    EXPECT_EQ(TextureGroup_Get(1)->error, 1);
    EXPECT_FALSE(g_pTextureLoadManager->LoadGroup(1, false, false));
}

// In explicit mode nothing loads on first use.
TEST_F(TextureGroupsTest, ExplicitModeStartsNoLoad)
{
    ASSERT_TRUE(LoadGame(GroupsGame()));
    g_pTextureLoadManager->automaticLoading = 0;
    TexturePage* page = GR_Texture_Get(TXTR_GetTextureId(2));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->borrowed, 1);
    EXPECT_EQ(g_pTextureLoadManager->GroupRequestCount(), 0);
    EXPECT_EQ(g_pTextureLoadManager->PageRequestCount(), 0);
}

// A texture argument of the shader built-ins asks for its page as drawing it
// would: while the page loads in the background the stage is left without a
// texture, and once it is in, the stage gets the page's own.
TEST_F(TextureGroupsTest, ShaderTextureArgumentsLoadTheirPage)
{
    ASSERT_TRUE(LoadGame(GroupsGame()));
    Builtin_FreeTable();
    BuiltinRegistry_RegisterGroups();
    auto call = [](const char* name, double stage, double texture) {
        int32_t row = -1;
        EXPECT_TRUE(Builtin_Find(name, &row)) << name;
        RValue args[2];
        RValue_InitReal(&args[0], stage);
        RValue_InitReal(&args[1], texture);
        RValue result;
        RValue_InitUndefined(&result);
        CurrentBuiltinScope running(Builtin_Row(row));
        const bool one = std::string(name) != "texture_set_stage";
        Builtin_Row(row)->routine(result, nullptr, nullptr, one ? 1 : 2, one ? &args[1] : args);
        return RValue_Kind(&result) == VALUE_REAL ? result.real : -99.0;
    };
    const int32_t id = TXTR_GetTextureId(2);
    call("texture_set_stage", 1, id);
    EXPECT_EQ(TextureGroup_GetStatus(1), TEXTURE_GROUP_LOADING);
    EXPECT_EQ(Graphics::GetAppliedTexture(1), nullptr);
    EXPECT_EQ(call("texture_get_texel_width", 0, id), 1.0) << "not in yet";
    StepUntilLoaded(2);
    call("texture_set_stage", 1, id);
    const TexturePage* page = GR_Texture_GetPage(id);
    ASSERT_NE(page->texture, nullptr);
    EXPECT_EQ(page->borrowed, 0);
    EXPECT_EQ(Graphics::GetAppliedTexture(1), page->texture);
    EXPECT_EQ(call("texture_get_texel_width", 0, id), 1.0 / 32.0);
    call("texture_set_stage", 1, -1);
    Builtin_FreeTable();
}

// An address load without networking ends with status -4, once.
TEST_F(TextureGroupsTest, AddressImageLoadFailsCleanlyWithoutNetworking)
{
    // No download layer: the shell's HTTP download is taken away.
    const auto download = g_GfxHooks.httpDownload;
    g_GfxHooks.httpDownload = nullptr;
    auto* request = new ImageLoadRequest;
    request->Init("https://example.invalid/a.png", 3, 1, 0, 0, true);
    g_pTextureLoadManager->ProcessImageRequest(request, true);
    EXPECT_EQ(request->state.load(), IMAGE_LOAD_HELD);
    EXPECT_FALSE(ImageRequest_StartAddressLoad(request));
    EXPECT_EQ(g_pTextureLoadManager->ImageRequestCount(), 1);
    for (int frame = 0; frame < 4; ++frame) g_pTextureLoadManager->Update();
    EXPECT_EQ(g_pTextureLoadManager->ImageRequestCount(), 0);
    g_GfxHooks.httpDownload = download;
}

}  // namespace
