// The texture and texture-group built-ins called as game code calls them, on
// a writer-made game: a default group of pages inside the game data, a
// dynamic group whose page is a file of its own, and a group without pages.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "runner/assets/sprite.h"
#include "runner/core/command_line.h"
#include "runner/core/error/error_settings.h"
#include "runner/core/job_manager.h"
#include "runner/debug/debug_overlay.h"
#include "runner/draw/shape/shapes.h"
#include "runner/gamedata/game_data.h"
#include "runner/gamedata/save_area.h"
#include "runner/gfx/batcher/batcher.h"
#include "runner/gfx/batcher/batcher_internal.h"
#include "runner/gfx/texture/texture.h"
#include "runner/gfx/texture/texture_debug.h"
#include "runner/gfx/texture/texture_groups.h"
#include "runner/gfx/texture/texture_load_manager.h"
#include "runner/gfx/texture/texture_pages.h"
#include "runner/shell/game_data_load.h"
#include "tests/gfx/batcher/batcher_test_support.h"
#include "tests/support/builtin_calls.h"
#include "tests/support/capturing_console.h"

namespace texture_group_builtins_test {

// Calls the texture and texture-group built-ins by name and checks their results, their messages
// and the state of the pages behind them. GroupsGame describes a small game of flat 20 x 20
// images, and the fixture writes its external page file to a temporary folder and loads the game
// with a job manager and a load manager of its own. A load asked for by a test is queued and makes
// progress in StepLoads, which runs the manager and the job queue in turn. Errors are read from
// m_errors and debug messages from console, so tests clear these before comparing them.
gamedata::TextureImageDescription FlatImage(const char* name, uint32_t colour, bool embedded = false)
{
    gamedata::TextureImageDescription image;
    image.name = name;
    image.width = 20;
    image.height = 20;
    image.pixels.assign(400, colour);
    image.embedded = embedded;
    return image;
}

// Pages of 32 hold one 20 x 20 image each: image i is on page i, and the
// sprite's one frame on page 4.
gamedata::GameDescription GroupsGame()
{
    gamedata::GameDescription game;
    game.texturePageSize = 32;
    // The order matters, as tests reach images and pages by index: image 2 is the dynamic group's,
    // and image 3 is the fallback.
    game.images = {FlatImage("spr_png", 0xFF0000C0u), FlatImage("spr_fioq", 0xFF00C000u),
                   FlatImage("spr_level", 0xFFC00000u), FlatImage("fallbacktexture", 0xFFC000C0u, true)};
    // Page 2 is the external one, and its file ends up as levels/Level_0.ovq, made from the
    // folder, name and extension of the group Level below.
    game.texturePages = {{0, "png", false, 0}, {1, "fioq", false, 0}, {2, "2zoq", true, 0}};
    gamedata::SpriteDescription standIn;
    standIn.name = "spr_stand_in";
    standIn.width = 20;
    standIn.height = 20;
    standIn.frames = {{"", std::vector<uint32_t>(400, 0xFF00C0C0u)}};
    game.sprites = {standIn};
    // Level lists page 2, sprite 0, no fonts and tilesets 2 and 5, which GroupNamesAndContents
    // reads back. The sprite's own frame is on page 4 of Default, so it can stand in for Level
    // while that is not loaded.
    game.textureGroups = {{"Default", "", "", false, {0, 1, 3, 4}},
                          {"Level", "levels", ".ovq", true, {2}, {0}, {}, {2, 5}},
                          {"Empty", "", "", true, {}}};
    return game;
}

// Each test gets a freshly loaded game. The globals for the game file, the jobs and the loads are
// saved in members and put back in TearDown, so a new global swapped in SetUp needs the same pair.
class TextureGroupBuiltins : public BatcherTest, protected test_support::BuiltinCalls {
protected:
    void SetUp() override
    {
        BatcherTest::SetUp();
        ErrorSettings_SetHeadless(true);
        // The process id keeps test processes that run at the same time out of each other's files.
        m_folder = std::filesystem::temp_directory_path() / ("corvellan_group_builtins_" + std::to_string(getpid()));
        // The subfolder has to exist before the page file is written, as fopen creates no folders.
        std::filesystem::create_directories(m_folder / "levels");
        m_gameFile = (m_folder / "game.win").string();
        m_savedGameFile = g_GameFile;
        // The global points into the string's own buffer, so m_gameFile must not be changed or
        // destroyed until TearDown has put the old pointer back.
        g_GameFile = m_gameFile.data();
        // Done after each change of g_GameFile, here and in TearDown, so that no folder worked out
        // from the former path stays in use.
        Runner_ForgetGameFolder();
        // Without worker threads the jobs wait in the main thread's queue, which lets a test see a
        // group while it is still loading.
        m_jobs = new JobManager(0);
        m_savedJobs = g_pJobManager;
        g_pJobManager = m_jobs;
        m_savedManager = g_pTextureLoadManager;
        g_pTextureLoadManager = new TextureLoadManager;
        g_pTextureLoadManager->Init();
        g_ErrorConsole = &m_errors;

        const gamedata::GameDescription game = GroupsGame();
        for (const gamedata::ExternalPageFile& file : gamedata::ExternalPageFiles(game)) {
            FILE* out = std::fopen((m_folder / file.name).c_str(), "wb");
            // A fatal failure here ends SetUp early, but TearDown still runs, so it has to cope
            // with a game that was not loaded.
            ASSERT_NE(out, nullptr);
            std::fwrite(file.bytes.data(), 1, file.bytes.size(), out);
            std::fclose(out);
        }
        ASSERT_TRUE(test_support::LoadWriterGame(game));
        // Built-ins take texture ids, not page indices, so the id of page 2 is looked up once the
        // game is loaded.
        m_level = TXTR_GetTextureId(2);
        // Drops whatever loading the game printed, as DebugMessagesOfLoadsAndFlushes expects an
        // empty console at first.
        console.text.clear();
    }

    void TearDown() override
    {
        // The debug level and the overlay flags are global and would otherwise carry over from the
        // tests that set them.
        TextureDebug_SetLevel(0);
        DebugOverlay_SetFlags(0);
        // The load manager queues its decodes on m_jobs, so it goes first, while that job manager
        // still exists.
        delete g_pTextureLoadManager;
        g_pTextureLoadManager = m_savedManager;
        g_pJobManager = m_savedJobs;
        delete m_jobs;
        Sprite_FreeAll();
        GameData_Release();
        TexturePages_Reset();
        g_GameFile = m_savedGameFile;
        Runner_ForgetGameFolder();
        std::filesystem::remove_all(m_folder);
        BatcherTest::TearDown();
    }

    static qwl::Value Text(const char* text) { return qwl::Value(text); }

    // The frames' load steps and the decode jobs they queue, until the
    // manager has nothing left to do.
    void StepLoads()
    {
        // Update may queue a decode whose result a later Update picks up, so the two alternate.
        // The 20 frames are a ceiling: a load that gets stuck fails the test's next check instead
        // of hanging it.
        for (int frame = 0; frame < 20; ++frame) {
            g_pTextureLoadManager->Update();
            m_jobs->RunMainThreadJobs(1'000'000);
            if (g_pTextureLoadManager->PageRequestCount() == 0 && g_pTextureLoadManager->GroupRequestCount() == 0)
                return;
        }
    }

    std::filesystem::path m_folder;
    std::string m_gameFile;
    char* m_savedGameFile = nullptr;
    JobManager* m_jobs = nullptr;
    JobManager* m_savedJobs = nullptr;
    TextureLoadManager* m_savedManager = nullptr;
    test_support::CapturingConsole m_errors;
    // Texture id of the page in the group Level, the one page that is not inside the game data.
    int32_t m_level = -1;
};

TEST_F(TextureGroupBuiltins, LoadStatusAndUnloadOfGroupsByName)
{
    // A default group loads with the game: reported, yet a success.
    m_errors.text.clear();
    // The result is 0, the same as for a load that was queued, so the message is what tells the
    // two apart.
    EXPECT_EQ(Num("texturegroup_load", {Text("Default")}), 0);
    EXPECT_EQ(m_errors.text,
              "TextureLoadManager::LoadGroup(): Only dynamic groups can be loaded with "
              "texturegroup_load() - \"Default\" is of type Default\n");
    EXPECT_EQ(Num("texturegroup_get_status", {Text("Default")}), TEXTURE_GROUP_LOADED);

    EXPECT_EQ(Num("texturegroup_get_status", {Text("Level")}), TEXTURE_GROUP_UNLOADED);
    EXPECT_EQ(Num("texturegroup_load", {Text("level")}), 0);  // queued; names ignore case
    // Nothing has been stepped yet: the request alone changes the status.
    EXPECT_EQ(Num("texturegroup_get_status", {Text("Level")}), TEXTURE_GROUP_LOADING);
    EXPECT_EQ(Num("texturegroup_load", {Text("Level")}), -1) << "a load of the group is pending";
    StepLoads();
    // Fetched means that the pages are on the device as well; the load without prefetching at the
    // end of this test stops at loaded.
    EXPECT_EQ(Num("texturegroup_get_status", {Text("Level")}), TEXTURE_GROUP_FETCHED);
    EXPECT_EQ(Num("texture_is_ready", {Text("Level")}), 1);

    m_errors.text.clear();
    EXPECT_EQ(Num("texturegroup_unload", {Text("Default")}), -1);
    EXPECT_EQ(m_errors.text,
              "TextureLoadManager::UnloadGroup(): Texture group Default is in WAD and can't be unloaded\n");
    EXPECT_EQ(Num("texturegroup_unload", {Text("Level")}), 0);
    EXPECT_EQ(Num("texturegroup_get_status", {Text("Level")}), TEXTURE_GROUP_UNLOADED);
    // An unload takes the texture away from the page, whereas a flush leaves it there, as
    // ReadinessPrefetchAndFlushOfPagesAndGroups shows.
    EXPECT_EQ(GR_Texture_GetPage(m_level)->texture, nullptr);

    // Without prefetching the pages load but stay off the device.
    EXPECT_EQ(Num("texturegroup_load", {Text("Level"), 0.0}), 0);
    StepLoads();
    EXPECT_EQ(Num("texturegroup_get_status", {Text("Level")}), TEXTURE_GROUP_LOADED);
    EXPECT_EQ(Num("texture_is_ready", {Text("Level")}), 0);
}

TEST_F(TextureGroupBuiltins, GroupsNotFoundAndArgumentsThatAreNoName)
{
    // The message is compared as a whole, including the built-in's name it gives, and an empty one
    // means that nothing may be reported.
    struct Case {
        const char* builtin;
        std::vector<test_support::BuiltinArg> args;
        double result;
        const char* message;
    };
    const Case cases[] = {
        {"texture_flush", {Text("Nowhere")}, -1, "texture_flush(): Texture group Nowhere not found\n"},
        {"texture_is_ready", {Text("Nowhere")}, 0, "texture_is_ready(): Texture group Nowhere not found\n"},
        {"texture_prefetch", {Text("Nowhere")}, -1, "texture_prefetch(): Texture group Nowhere not found\n"},
        {"texturegroup_load", {Text("Nowhere")}, -1, "texturegroup_load(): Texture group \"Nowhere\" not found\n"},
        {"texturegroup_unload", {Text("Nowhere")}, -1, "texturegroup_load(): Texture group Nowhere not found\n"},
        {"texturegroup_get_status", {Text("Nowhere")}, -1, "texturegroup_load(): Texture group Nowhere not found\n"},
        // A value that is not a string names no group and is refused quietly.
        {"texturegroup_load", {1.0}, -1, ""},
        {"texturegroup_unload", {1.0}, -1, ""},
        {"texturegroup_get_status", {1.0}, -1, ""},
        // Any other value is a texture id, and one that names no page is simply not ready.
        {"texture_is_ready", {99999.0}, 0, ""},
        {"texture_is_ready", {-1.0}, 0, ""},
    };
    for (const Case& c : cases) {
        m_errors.text.clear();
        EXPECT_EQ(Num(c.builtin, c.args), c.result) << c.builtin << " " << c.message;
        EXPECT_EQ(m_errors.text, c.message) << c.builtin;
    }

    // Without a load manager no group's status can be known.
    TextureLoadManager* manager = g_pTextureLoadManager;
    // The manager must be back in the global before the test ends, as TearDown deletes it through
    // there. The checks in between are EXPECTs, which do not leave the function.
    g_pTextureLoadManager = nullptr;
    m_errors.text.clear();
    EXPECT_EQ(Num("texturegroup_get_status", {Text("Level")}), -1);
    EXPECT_EQ(m_errors.text, "texturegroup_load(): Texture group Level status can't be determined\n");
    g_pTextureLoadManager = manager;
}

TEST_F(TextureGroupBuiltins, GroupNamesAndContents)
{
    // The strings below are read out of this array, so the value has to stay alive until they are
    // compared.
    qwl::Value names = Call("texturegroup_get_names", {});
    ASSERT_EQ(RValue_Kind(names.get()), VALUE_ARRAY);
    ASSERT_EQ(names->arr->m_length, 3);
    EXPECT_STREQ(RValue_GetStringOrEmpty(&names->arr->m_pItems[0]), "Default");
    EXPECT_STREQ(RValue_GetStringOrEmpty(&names->arr->m_pItems[1]), "Level");
    EXPECT_STREQ(RValue_GetStringOrEmpty(&names->arr->m_pItems[2]), "Empty");

    // No expected list contains -999, so a result that falls back to this one cannot pass, not
    // even where an empty list is expected.
    const std::vector<double> notArray = {-999};
    EXPECT_EQ(RealsOf("texturegroup_get_textures", {Text("Level")}, notArray), std::vector<double>{double(m_level)});
    // Written in capitals, as the lookup ignores case here too.
    EXPECT_EQ(RealsOf("texturegroup_get_sprites", {Text("LEVEL")}, notArray), std::vector<double>{0});
    EXPECT_EQ(RealsOf("texturegroup_get_fonts", {Text("Level")}, notArray), std::vector<double>{});
    EXPECT_EQ(RealsOf("texturegroup_get_tilesets", {Text("Level")}, notArray), (std::vector<double>{2, 5}));
    EXPECT_EQ(RealsOf("texturegroup_get_textures", {Text("Nowhere")}, notArray), std::vector<double>{});

    for (const char* builtin : {"texturegroup_get_textures", "texturegroup_get_sprites", "texturegroup_get_fonts",
                                "texturegroup_get_tilesets"}) {
        const std::string message = std::string(builtin) + "() - needs the name of the texture group";
        EXPECT_NE(ErrorOf(builtin, {}).find(message), std::string::npos) << builtin;
        // One argument too many raises the same error as none at all.
        EXPECT_NE(ErrorOf(builtin, {Text("Level"), Text("Default")}).find(message), std::string::npos) << builtin;
    }
}

TEST_F(TextureGroupBuiltins, ReadinessPrefetchAndFlushOfPagesAndGroups)
{
    const int32_t png = TXTR_GetTextureId(0);
    // Pages inside the game data have their textures, but nothing is on the device until asked for.
    EXPECT_EQ(Num("texture_is_ready", {double(png)}), 0);
    // texture_prefetch also returns -1 for a group it cannot find, so the readiness check after it
    // is what proves the page arrived.
    EXPECT_EQ(Num("texture_prefetch", {double(png)}), -1);
    EXPECT_EQ(Num("texture_is_ready", {double(png)}), 1);
    // A group is ready when all its pages are; the other three pages of Default are still off the
    // device.
    EXPECT_EQ(Num("texture_is_ready", {Text("Default")}), 0) << "only one of its pages is on the device";
    EXPECT_EQ(Num("texture_prefetch", {Text("Default")}), -1);
    EXPECT_EQ(Num("texture_is_ready", {Text("Default")}), 1);
    EXPECT_EQ(Num("texturegroup_get_status", {Text("Default")}), TEXTURE_GROUP_FETCHED);
    EXPECT_EQ(Num("texture_is_ready", {Text("Empty")}), 1) << "a group without pages has nothing to wait for";

    EXPECT_EQ(Num("texture_flush", {double(png)}), -1);
    EXPECT_EQ(Num("texture_is_ready", {double(png)}), 0);
    ASSERT_NE(GR_Texture_GetPage(png)->texture, nullptr) << "flushed from the device, not freed";
    // One page off the device is enough to take the group from fetched back to loaded.
    EXPECT_EQ(Num("texturegroup_get_status", {Text("Default")}), TEXTURE_GROUP_LOADED);
    EXPECT_EQ(Num("texture_flush", {Text("Default")}), -1);
    EXPECT_EQ((GR_Texture_GetPage(TXTR_GetTextureId(1))->texture->flags & TEXTURE_ON_DEVICE), 0u);

    // In explicit mode a dynamic page is prefetched alone, through a queued load.
    EXPECT_EQ(Num("texturegroup_set_mode", {1.0}), -1);
    EXPECT_EQ(Num("texture_prefetch", {double(m_level)}), -1);
    // One page request and no group request: with automatic loading off, asking for a page does
    // not bring in the rest of its group.
    EXPECT_EQ(g_pTextureLoadManager->PageRequestCount(), 1);
    EXPECT_EQ(g_pTextureLoadManager->GroupRequestCount(), 0);
    EXPECT_EQ(Num("texture_is_ready", {double(m_level)}), 0);
    StepLoads();
    EXPECT_EQ(Num("texture_is_ready", {double(m_level)}), 1);
    EXPECT_EQ(Num("texturegroup_get_status", {Text("Level")}), TEXTURE_GROUP_FETCHED);

    // A flush cancels the group's pending loads as well.
    EXPECT_EQ(Num("texturegroup_unload", {Text("Level")}), 0);
    EXPECT_EQ(Num("texturegroup_load", {Text("Level")}), 0);
    EXPECT_EQ(Num("texture_flush", {Text("Level")}), -1);
    // The steps run after the flush on purpose: a load that survived it would make the group ready
    // again by the last check.
    StepLoads();
    EXPECT_EQ(g_pTextureLoadManager->GroupRequestCount(), 0);
    EXPECT_EQ(Num("texture_is_ready", {Text("Level")}), 0);
}

// A page lent the fallback image's texture flushes nothing of it, and is
// never handed out as having a device texture of its own (which is asked for
// as drawing asks).
TEST_F(TextureGroupBuiltins, FlushOfAPageDrawnWithTheFallbackKeepsTheFallback)
{
    // Automatic loading has to be off before the page is first used, or GR_Texture_Get would queue
    // a load of the group and the request count below would not be 0.
    EXPECT_EQ(Num("texturegroup_set_mode", {1.0}), -1);
    TexturePage* page = GR_Texture_Get(m_level);
    ASSERT_NE(page, nullptr);
    // The page of Level has no texture yet, so GR_Texture_Get lent it the fallback's and marked it
    // as borrowed.
    ASSERT_EQ(page->borrowed, 1);
    Texture* fallback = page->texture;
    EXPECT_EQ(fallback, GR_Texture_GetPage(Texture_GetFallback()->entry->texture)->texture);
    EXPECT_EQ(GR_Texture_GetDeviceTexture(m_level), nullptr);
    // The fallback is put on the device so that a flush reaching it through the borrowing page
    // would show below.
    Graphics::PrefetchTexture(fallback);
    ASSERT_NE(fallback->flags & TEXTURE_ON_DEVICE, 0u);

    // Flushed both by id and by group name, as either way could reach the lent texture.
    EXPECT_EQ(Num("texture_flush", {double(m_level)}), -1);
    EXPECT_EQ(Num("texture_flush", {Text("Level")}), -1);
    EXPECT_NE(fallback->flags & TEXTURE_ON_DEVICE, 0u);
    EXPECT_NE(fallback->resources, nullptr);
    EXPECT_EQ(Num("texture_is_ready", {double(m_level)}), 0) << "the lent texture is not the page's";
    EXPECT_EQ(g_pTextureLoadManager->GroupRequestCount() + g_pTextureLoadManager->PageRequestCount(), 0);

    // Automatic loading on again: the next use of the page loads its group.
    EXPECT_EQ(Num("texturegroup_set_mode", {0.0}), -1);
    EXPECT_EQ(g_pTextureLoadManager->automaticLoading, 1);
    // This call returns null but also starts the load, as the status on the next line shows.
    EXPECT_EQ(GR_Texture_GetDeviceTexture(m_level), nullptr) << "still loading";
    EXPECT_EQ(Num("texturegroup_get_status", {Text("Level")}), TEXTURE_GROUP_LOADING);
    StepLoads();
    // The page now has its own texture and the same call hands it out, while the fallback's stays
    // with its own page.
    EXPECT_EQ(page->borrowed, 0);
    EXPECT_NE(page->texture, fallback);
    EXPECT_EQ(GR_Texture_GetDeviceTexture(m_level), page->texture);
}

// A primitive list on an image whose page is still lent the fallback's
// texture draws with that texture, as a sprite would.
TEST_F(TextureGroupBuiltins, PrimitivesOnAPageLentTheFallbackDrawWithIt)
{
    // Set on the manager directly; drawing would otherwise queue a load of the page's group.
    g_pTextureLoadManager->automaticLoading = 0;
    // Entry 2 is the image on Level's page, which is not loaded, so beginning the primitive is
    // what makes the page borrow.
    GR_Draw_PrimitiveBegin(4, TexturePageEntry_ToHandle(TPAG_GetEntry(2)));
    GR_Draw_VertexTexture(0, 0, 0, 0);
    GR_Draw_VertexTexture(8, 0, 1, 0);
    GR_Draw_VertexTexture(0, 8, 0, 1);
    GR_Draw_PrimitiveEnd();
    const TexturePage* page = GR_Texture_GetPage(m_level);
    ASSERT_EQ(page->borrowed, 1);
    // The batch is checked before Flush, while it still holds the texture the primitive chose.
    EXPECT_EQ(g_Batcher.texture, page->texture);
    Graphics::Flush();
}

TEST_F(TextureGroupBuiltins, SetModeDebugViewAndFallbackSprite)
{
    TextureLoadManager* manager = g_pTextureLoadManager;
    // A flag of another view is set beforehand to show that switching the texture view on and off
    // leaves it alone.
    DebugOverlay_SetFlags(OVERLAY_FLAG_FPS);
    EXPECT_EQ(Num("texturegroup_set_mode", {1.0, 1.0}), -1);
    EXPECT_EQ(manager->automaticLoading, 0);
    EXPECT_EQ(manager->debugView, 1);
    EXPECT_EQ(DebugOverlay_GetFlags(), OVERLAY_FLAG_FPS | OVERLAY_FLAG_TEXTURE_GROUPS | OVERLAY_FLAG_OPEN);
    EXPECT_EQ(Num("texturegroup_set_mode", {1.0, 0.0}), -1);
    EXPECT_EQ(manager->debugView, 0);
    // Switching the view off clears its own flag and keeps the open flag that switching it on had
    // set.
    EXPECT_EQ(DebugOverlay_GetFlags(), OVERLAY_FLAG_FPS | OVERLAY_FLAG_OPEN) << "the overlay stays open";

    // The chosen sprite's first frame stands in for pages not loaded.
    EXPECT_EQ(Num("texturegroup_set_mode", {1.0, 0.0, 0.0}), -1);
    EXPECT_EQ(manager->fallbackSprite, 0);
    const TexturePage* page = GR_Texture_Get(m_level);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->borrowed, 1);
    EXPECT_EQ(page->texture, GR_Texture_GetPage(TXTR_GetTextureId(4))->texture);

    m_errors.text.clear();
    // The game has a single sprite, so 42 names none and the choice made above is replaced by -1,
    // the default.
    EXPECT_EQ(Num("texturegroup_set_mode", {1.0, 0.0, 42.0}), -1);
    EXPECT_EQ(m_errors.text, "texturegroup_mode: Specified sprite 42 does not exist, switching back to default\n");
    EXPECT_EQ(manager->fallbackSprite, -1);
}

TEST_F(TextureGroupBuiltins, DebugMessagesOfLoadsAndFlushes)
{
    const uint32_t white[4] = {~0u, ~0u, ~0u, ~0u};
    // Four pixels of four bytes, 16 in all. The page is made outside the game's groups and so is
    // released by hand at the end.
    const int32_t loose = GR_Texture_Create(2, 2, 6, white, 16);  // in no group
    ASSERT_GE(loose, 0);
    Texture* looseTexture = GR_Texture_GetPage(loose)->texture;
    const std::string id = std::to_string(m_level);
    const std::string looseId = std::to_string(loose);

    // Off: nothing printed.
    EXPECT_EQ(Num("texturegroup_load", {Text("Level")}), 0);
    StepLoads();
    // A texture has to be on the device for a flush to take it off, so the prefetch comes first
    // here and in the rounds below.
    Graphics::PrefetchTexture(looseTexture);
    EXPECT_EQ(Num("texture_flush", {Text("Level")}), -1);
    EXPECT_EQ(Num("texture_flush", {double(loose)}), -1);
    EXPECT_EQ(console.text, "");

    // The flush kept the page's texture, so the group is unloaded to make the next load read the
    // file again and report it.
    EXPECT_EQ(Num("texturegroup_unload", {Text("Level")}), 0);
    // Level 1 reports textures that belong to a group; those in none are reported from level 2 on.
    EXPECT_EQ(Num("texture_debug_messages", {1.0}), -1);
    EXPECT_EQ(Num("texturegroup_load", {Text("Level")}), 0);
    StepLoads();
    Graphics::PrefetchTexture(looseTexture);
    EXPECT_EQ(Num("texture_flush", {Text("Level")}), -1);
    EXPECT_EQ(Num("texture_flush", {double(loose)}), -1);
    // The file size or time after the dash is not fixed, so the messages are searched for rather
    // than compared whole.
    EXPECT_NE(console.text.find("Loaded texture - levels/Level_0.ovq - "), std::string::npos) << console.text;
    EXPECT_NE(console.text.find("Texture unpacked - Group: \"Level\", Texture ID: " + id + ", Width: 32, Height 32\n"),
              std::string::npos)
        << console.text;
    EXPECT_NE(console.text.find("Texture flushed - Group: \"Level\", Texture ID: " + id + ", Width: 32, Height 32\n"),
              std::string::npos)
        << console.text;
    EXPECT_EQ(console.text.find("Group: None"), std::string::npos) << "a texture in no group waits for level 2";

    console.text.clear();
    EXPECT_EQ(Num("texture_debug_messages", {2.0}), -1);
    // The flush at level 1 took the texture off the device without a message, so this prefetch
    // unpacks it anew and prints the first of the two lines.
    Graphics::PrefetchTexture(looseTexture);
    EXPECT_EQ(Num("texture_flush", {double(loose)}), -1);
    EXPECT_EQ(console.text, "Texture unpacked - Group: None, Texture ID: " + looseId + ", Width: 2, Height 2\n" +
                                "Texture flushed - Group: None, Texture ID: " + looseId + ", Width: 2, Height 2\n");
    GR_Texture_Release(loose);
}

}  // namespace texture_group_builtins_test
