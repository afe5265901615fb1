// Skeleton sprites: the skeleton block of the game data (scrambled texts,
// page records, checks against the file), the run-time file pair read at
// once or through an image load request, and the pages' textures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runner/assets/skeleton_block.h"
#include "runner/assets/skeleton_sprite.h"
#include "runner/assets/sprite.h"
#include "runner/assets/sprite_runtime.h"
#include "runner/collections/async_queue.h"
#include "runner/core/command_line.h"
#include "runner/core/console.h"
#include "runner/core/job_manager.h"
#include "runner/core/string/string_helpers.h"
#include "runner/events/async_events.h"
#include "runner/gamedata/save_area.h"
#include "runner/gfx/texture/image_load_request.h"
#include "runner/gfx/texture/texture_load_manager.h"
#include "runner/gfx/texture/texture_page_entry.h"
#include "runner/gfx/texture/texture_pages.h"
#include "runner/image/png_writer.h"
#include "runner/skeleton/skeleton_atlas.h"
#include "runner/skeleton/skeleton_data.h"
#include "tests/support/async_event_log.h"
#include "tests/support/capturing_console.h"
#include "tests/support/chunk_file.h"
#include "tests/support/gfx_test_support.h"
#include "tests/support/scratch_folder.h"
#include "tools/gamedata/skeleton_block_writer.h"
#include "tools/gamedata/skeleton_fixture.h"

namespace skeleton_sprite_test {

using gamedata::SkeletonBlockDescription;

// Three pages; the fixture's one region lies on the first.
const std::string kThreePages = std::string(skeleton_fixture::kAtlas) + "page: b.png\nsize: 8, 8\npage: c.png\nsize: 8, 8\n";

// A SPRT chunk of skeleton sprites, each with its page entries and block.
class SkeletonChunk : public ChunkFile {
public:
    // The same 8 x 8 rectangle each time, so the texture number is what tells entries apart in the
    // tests.
    uint32_t PageEntry(int16_t texture) { return Entry({0, 0, 8, 8, 0, 0, 8, 8, 8, 8, texture}); }
    // The record: header words, versioned layout 1 of kind 2, the entry list, the block.
    void Record(uint32_t slot, const char* name, const std::vector<uint32_t>& entries,
                const std::vector<uint8_t>& block)
    {
        // The name is written first, because the record starts with the word that points to it.
        // The position of that word is what goes into the slot.
        const uint32_t nameAt = Text(name);
        Patch(slot, Word(nameAt));
        for (uint32_t word : {16u, 8u, 0u, 15u, 7u, 0u, 1u, 0u, 1u, 0u, 0u, 0u, 0u}) Word(word);
        for (uint32_t word : {0xFFFFFFFFu, 1u, 2u, 0x41F00000u, 0u}) Word(word);
        // A count, then that many entry positions. The block follows directly, so a wrong count
        // would make the loader start the block at the wrong place.
        Word(static_cast<uint32_t>(entries.size()));
        for (uint32_t entry : entries) Word(entry);
        // Copied in as raw bytes and then padded to a multiple of four, so that a record written
        // after it starts on a word boundary.
        Raw().insert(Raw().end(), block.begin(), block.end());
        while (Raw().size() % 4 != 0) Raw().push_back(0);
    }
    bool Load() const { return Sprite_Load(View()); }
};

// The JSON is the fixture's unless a test replaces it afterwards; version, atlas and page records
// are what the cases vary.
SkeletonBlockDescription Block(uint32_t version, const std::string& atlas, std::vector<gamedata::SkeletonBlockPage> pages)
{
    SkeletonBlockDescription block;
    block.version = version;
    block.json = skeleton_fixture::kJson;
    block.atlas = atlas;
    block.pages = std::move(pages);
    // The same 64 x 32 that the tests give for the first page in their page records.
    block.imageWords[1] = 64;
    block.imageWords[2] = 32;
    return block;
}

class SkeletonBlockTest : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        m_saved = g_OutputConsole;
        g_OutputConsole = &m_output;
    }
    void TearDown() override
    {
        // Sprites live in a global table, so they are freed here or the next test would find them
        // under its own numbers.
        Sprite_FreeAll();
        g_OutputConsole = m_saved;
    }
    test_support::CapturingConsole m_output;
    tagIConsole* m_saved = nullptr;
};

TEST_F(SkeletonBlockTest, TheWritersBlockUnscramblesAndBindsSurplusPagesToTheLastRecord)
{
    // The atlas names three pages but there are two page records, which leaves page 2 without one
    // of its own.
    const std::vector<uint8_t> bytes = gamedata::WriteSkeletonBlock(Block(3, kThreePages, {{64, 32, 5}, {8, 8, 6}}));
    // The texts are stored scrambled and come back exactly.
    const size_t jsonAt = 20, jsonLength = std::strlen(skeleton_fixture::kJson);
    // Unscrambling works in place, so it is done on a copy. The text starts after five words of
    // four bytes, at byte 20.
    std::vector<uint8_t> json(bytes.begin() + jsonAt, bytes.begin() + static_cast<long>(jsonAt + jsonLength));
    EXPECT_NE(std::memcmp(json.data(), skeleton_fixture::kJson, jsonLength), 0);
    Skeleton_UnscrambleText(json.data(), json.size());
    EXPECT_EQ(std::string(json.begin(), json.end()), skeleton_fixture::kJson);

    SkeletonChunk file;
    const std::vector<uint32_t> slots = file.Slots(2);
    // Textures 7 and 9 belong to no real page; they are chosen so that the binding of each page
    // can be read off.
    const uint32_t first = file.PageEntry(7), second = file.PageEntry(9);
    file.Record(slots[0], "spr_hero", {first, second}, bytes);
    // A version 1 block after it: its page is described by no frame entry.
    file.Record(slots[1], "spr_old", {first}, gamedata::WriteSkeletonBlock(Block(1, skeleton_fixture::kAtlas, {})));
    // The loader must unscramble a copy of its own. If it worked on the file's bytes, a second
    // load of the same data would meet text that is already plain.
    const std::vector<uint8_t> before = file.Raw();
    ASSERT_TRUE(file.Load()) << m_output.text;
    EXPECT_EQ(file.Raw(), before) << "the game data keeps its bytes";
    EXPECT_EQ(Skeleton_LoadErrorCount(), 0);

    const CSprite* hero = Sprite_Get(0);
    ASSERT_NE(hero->skeleton, nullptr);
    ASSERT_TRUE(hero->skeleton->IsValid()) << hero->skeleton->LastError();
    EXPECT_EQ(hero->kind, SPRITE_KIND_SKELETON);
    EXPECT_EQ(hero->frameCount, 0x7fffffff);
    // Such a sprite has no frames in the usual sense: the count is the largest int32_t and no
    // frame has an entry.
    EXPECT_EQ(hero->GetFrameEntry(0), nullptr);
    const CSkeletonSprite& skeleton = *hero->skeleton;
    // The name comes from the skeleton's data; the sprite itself is called "spr_hero".
    EXPECT_EQ(skeleton.data->name, "hero");
    EXPECT_EQ(skeleton.IsPremultiplied(), 0);
    ASSERT_EQ(skeleton.GetPageCount(), 3);
    struct Case {
        // Pages 0 and 1 take the entries in order, and page 2 shares the last one. Numbers outside
        // the atlas, 5 and -1, fall back to the first page's texture.
        int32_t page, texture;
    } cases[] = {{0, 7}, {1, 9}, {2, 9}, {5, 7}, {-1, 7}};
    for (const Case& c : cases) EXPECT_EQ(skeleton.GetPageTexture(c.page), c.texture) << c.page;
    EXPECT_EQ(skeleton.atlas->Page(2)->width, 8);
    // Both skins have a "hand" for this slot, yet the name is listed once.
    EXPECT_EQ(skeleton.GetSlotAttachmentNames("hand"), (std::vector<std::string>{"blade", "hand"}));
    EXPECT_TRUE(skeleton.GetSlotAttachmentNames("nothing").empty());

    const CSprite* old = Sprite_Get(1);
    ASSERT_NE(old->skeleton, nullptr);
    ASSERT_TRUE(old->skeleton->IsValid());
    EXPECT_EQ(old->skeleton->atlas->FirstPage()->width, 64);
    EXPECT_EQ(old->skeleton->GetPageTexture(0), -1) << "no stale entry from the block before";
}

TEST_F(SkeletonBlockTest, LengthsAndCountsPastTheFileFailTheLoadAndBadTextsGiveTheLoadErrorReport)
{
    const std::vector<uint8_t> good = gamedata::WriteSkeletonBlock(Block(2, skeleton_fixture::kAtlas, {{64, 32, 0}}));
    // Changes a single 32-bit word in a fresh copy, so each case has one wrong value and is sound
    // otherwise. Word 2 is the JSON length, 3 the atlas length and 4 the page count.
    auto patched = [&](size_t word, uint32_t value) {
        std::vector<uint8_t> bytes = good;
        std::memcpy(&bytes[word * 4], &value, 4);
        return bytes;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> block;
    } broken[] = {
        {"JSON length past the end", patched(2, 0x10000000u)},
        {"atlas length past the end", patched(3, 0xFFFFFFF0u)},
        {"page count past the end", patched(4, 0x08000000u)},
        {"block cut short", std::vector<uint8_t>(good.begin(), good.begin() + 12)},
    };
    // The values are large enough to catch sums done in 32 bits: 0xFFFFFFF0 plus the 20 bytes of
    // header wraps round to 4, which would look like a position inside the file.
    for (const Case& c : broken) {
        SCOPED_TRACE(c.name);
        SkeletonChunk file;
        const uint32_t slot = file.Slots(1)[0];
        file.Record(slot, "spr_bad", {}, c.block);
        // The block's own lengths are checked: the record ends where the chunk ends.
        EXPECT_FALSE(file.Load());
        // Clears whatever the failed load may have left before the next case starts.
        Sprite_FreeAll();
    }

    SkeletonBlockDescription badJson = Block(2, skeleton_fixture::kAtlas, {{64, 32, 0}});
    // The text stops in the middle of an array, so the block's lengths are right and only the
    // parser can object.
    badJson.json = "{\"bones\": [";
    SkeletonBlockDescription future = Block(4, skeleton_fixture::kAtlas, {});
    SkeletonChunk file;
    const std::vector<uint32_t> slots = file.Slots(2);
    file.Record(slots[0], "spr_broken", {}, gamedata::WriteSkeletonBlock(badJson));
    file.Record(slots[1], "spr_future", {}, gamedata::WriteSkeletonBlock(future));
    // Unlike a wrong length, a text that does not parse or a version that is not known lets the
    // chunk load; the trouble shows in the error count and the report.
    ASSERT_TRUE(file.Load());
    EXPECT_EQ(Skeleton_LoadErrorCount(), 2);
    const size_t at = m_output.text.find("Spine Error Detected: spr_broken - Invalid JSON");
    ASSERT_NE(at, std::string::npos) << m_output.text;
    // Takes the first report with its line break. The second report contains it whole, so the
    // expected text is put together from this piece.
    const std::string brokenReport = m_output.text.substr(at, m_output.text.find('\n', at) + 1 - at);
    // A block of a later version makes no skeleton: its report carries the last error text there was.
    EXPECT_EQ(Skeleton_LastLoadError(), "Spine Error Detected: spr_future - " + brokenReport + "\n");
    EXPECT_NE(m_output.text.find(std::string(77, '!') + "\n"), std::string::npos);
    for (int32_t i = 0; i < 2; ++i) {
        // Both sprites keep the skeleton kind although they have nothing to draw, so code that
        // uses the skeleton must check for null and for IsValid.
        EXPECT_EQ(Sprite_Get(i)->kind, SPRITE_KIND_SKELETON) << i;
        EXPECT_TRUE(Sprite_Get(i)->skeleton == nullptr || !Sprite_Get(i)->skeleton->IsValid()) << i;
    }
}

// Files in a save area and a game folder of the test's own, on the null
// graphics device, with a job manager and texture load manager for requests.
class SkeletonFiles : public GraphicsTest {
protected:
    void SetUp() override
    {
        GraphicsTest::SetUp();
        Start(RenderDeviceKind::Null, 64, 64);
        const char* data = std::getenv("XDG_DATA_HOME");
        // The marker stands for a variable that was not set. An empty text could not do that,
        // since the variable may be set and empty, and TearDown has to tell the two apart.
        m_savedData = data != nullptr ? data : "\x01";
        m_base = std::filesystem::weakly_canonical(m_scratch.Path()).string();
        // Moves the save area into the scratch folder, so the tests neither read nor write the
        // user's own files.
        setenv("XDG_DATA_HOME", (m_base + "/data").c_str(), 1);
        String_Free(g_GameHeader.gameName);
        // The name becomes part of the save area's path, as SaveArea() spells it out. The copy is
        // the test's own and is freed in TearDown.
        g_GameHeader.gameName = String_Duplicate("Corvellan");
        Runner_SetGameFile((m_base + "/game/data.win").c_str());
        // Both folders are remembered once found, so they must be forgotten after the variable,
        // name and game file have changed; otherwise the old places would stay in use.
        Runner_ForgetGameFolder();
        Runner_ForgetSaveAreaRoot();
        // Found now: its "SavePrePend" line comes before the console the tests read.
        Runner_GetSaveAreaRoot();
        m_jobs = new JobManager(0);
        m_savedJobs = g_pJobManager;
        g_pJobManager = m_jobs;
        m_savedManager = g_pTextureLoadManager;
        g_pTextureLoadManager = new TextureLoadManager;
        g_pTextureLoadManager->Init();
        m_savedDebug = g_DebugConsole;
        g_DebugConsole = &m_debug;
        // Events left by an earlier test would be counted as this one's.
        AsyncEvent_DropPosted();
    }
    void TearDown() override
    {
        // Sprites go first, while the managers and the graphics device their textures depend on
        // still exist. The load manager goes before the job manager, and the device last.
        Sprite_FreeAll();
        AsyncEvent_DropPosted();
        delete g_pTextureLoadManager;
        g_pTextureLoadManager = m_savedManager;
        g_pJobManager = m_savedJobs;
        delete m_jobs;
        g_DebugConsole = m_savedDebug;
        if (m_savedData == "\x01")
            unsetenv("XDG_DATA_HOME");
        else
            setenv("XDG_DATA_HOME", m_savedData.c_str(), 1);
        String_Free(g_GameHeader.gameName);
        g_GameHeader.gameName = nullptr;
        // The variable and the name have changed back, so the folders found for this test are no
        // longer right.
        Runner_ForgetSaveAreaRoot();
        Runner_ForgetGameFolder();
        GraphicsTest::TearDown();
    }

    std::string SaveArea() const { return m_base + "/data/Corvellan/"; }
    std::string Bundle() const { return m_base + "/game/"; }
    static void Write(const std::string& path, const std::string& bytes)
    {
        // The folder is made first, as opening a file for writing does not create it. The unnamed
        // stream is closed at the end of its statement, so the file is complete on return.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static void WritePng(const std::string& path, int32_t w, int32_t h)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        const std::vector<uint32_t> pixels(static_cast<size_t>(w * h), 0xFF0000FFu);
        // Written where asked: the runner's own writer would move a path in
        // the working folder into the save area.
        ASSERT_TRUE(Image_WritePng(path.c_str(), w, h, reinterpret_cast<const uint8_t*>(pixels.data()), w * 4));
    }
    // dir/hero.atlas, dir/hero.json and the 16 x 8 page image in the folder.
    static void WriteHero(const std::string& folder, const std::string& json = skeleton_fixture::kJson)
    {
        // The atlas names its page "hero.png", so the image must have that name and lie beside the
        // atlas.
        Write(folder + "dir/hero.atlas", skeleton_fixture::kAtlas);
        Write(folder + "dir/hero.json", json);
        WritePng(folder + "dir/hero.png", 16, 8);
    }
    // Runs the loading by hand: the manager moves its requests on, then the jobs meant for the
    // main thread are run. The limit of 20 rounds makes a stuck request fail the caller's count
    // check rather than hang the test.
    void StepLoads()
    {
        for (int frame = 0; frame < 20 && g_pTextureLoadManager->ImageRequestCount() > 0; ++frame) {
            g_pTextureLoadManager->Update();
            m_jobs->RunMainThreadJobs(1'000'000);
        }
    }

    ScratchFolder m_scratch{"corvellan_skeleton_files"};
    std::string m_base, m_savedData;
    JobManager* m_jobs = nullptr;
    JobManager* m_savedJobs = nullptr;
    TextureLoadManager* m_savedManager = nullptr;
    tagIConsole* m_savedDebug = nullptr;
    test_support::CapturingConsole m_debug;
};

TEST_F(SkeletonFiles, PathsWithAndWithoutTheExtensionReadTheSamePairAndTheSaveAreaComesFirst)
{
    WriteHero(Bundle());
    std::string saved = skeleton_fixture::kJson;
    // Both texts are replaced with their quotes, six characters for "hero", so the JSON stays well
    // formed and differs in its name alone.
    saved.replace(saved.find("\"hero\""), 6, "\"saved\"");
    // Just the JSON is put in the save area. The atlas and image still come from the game's
    // folder, so the search is made file by file and not for the pair as a whole.
    Write(SaveArea() + "dir/hero.json", saved);
    for (const char* path : {"dir/hero.json", "dir/hero"}) {
        SCOPED_TRACE(path);
        m_debug.text.clear();
        CSkeletonSprite skeleton;
        // The -1 means that no load request is involved: the files are read before the call
        // returns.
        ASSERT_TRUE(skeleton.LoadFromFile(path, -1)) << m_debug.text;
        ASSERT_TRUE(skeleton.IsValid());
        EXPECT_EQ(skeleton.data->name, "saved");
        // The page image is the bundle's 16 x 8 picture, whatever the atlas said.
        EXPECT_GE(skeleton.GetPageTexture(0), 0);
        EXPECT_EQ(skeleton.atlas->FirstPage()->width, 16);
        // The whole text is compared, which also shows that loading succeeded without a warning.
        EXPECT_EQ(m_debug.text,
                  "First region name: hand, x: 0, y: 0\n"
                  "First page name: hero.png, size: 16, 8\n"
                  "Default skin name: default\n");
    }
    CSkeletonSprite none;
    EXPECT_FALSE(none.LoadFromFile("hero.json", -1)) << "a bare name is read from the top, which has no pair";
    EXPECT_FALSE(none.LoadFromFile("dir/villain.json", -1));
    EXPECT_FALSE(none.IsValid());
    // After failed loads the object still answers: no pages, and -1 for a texture.
    EXPECT_EQ(none.GetPageTexture(0), -1);
    EXPECT_EQ(none.GetPageCount(), 0);

    // A JSON text the reader refuses says why.
    Write(SaveArea() + "dir/hero.json", "{\"bones\": []}");
    m_debug.text.clear();
    CSkeletonSprite refused;
    EXPECT_FALSE(refused.LoadFromFile("dir/hero.json", -1));
    EXPECT_NE(m_debug.text.find("Error: The skeleton has no bones\n"), std::string::npos) << m_debug.text;
}

TEST_F(SkeletonFiles, OnlyFreeingTheSkeletonGivesItsPageTexturesBack)
{
    WriteHero(Bundle());
    CSkeletonSprite skeleton;
    ASSERT_TRUE(skeleton.LoadFromFile("dir/hero.json", -1));
    // Kept in a variable because the skeleton no longer knows the number after Free, and the last
    // check needs it.
    const int32_t texture = skeleton.GetPageTexture(0);
    ASSERT_NE(GR_Texture_GetDeviceTexture(texture), nullptr);
    // Another atlas over the same image, disposed on its own (as a custom
    // attachment's atlas is): its page keeps its texture.
    SkelAtlas* other = SkelAtlas::Create(skeleton_fixture::kAtlas, static_cast<int32_t>(std::strlen(skeleton_fixture::kAtlas)),
                                         "dir/", nullptr);
    ASSERT_NE(other, nullptr);
    // The atlas made this record for its page while it was being read; it holds the texture
    // number.
    auto* record = static_cast<SkeletonPageRecord*>(other->FirstPage()->rendererObject);
    ASSERT_NE(record, nullptr);
    // Read before Dispose, which destroys the page that leads to the record.
    const int32_t otherTexture = record->texture;
    SkelAtlas::Dispose(other);
    EXPECT_NE(GR_Texture_GetDeviceTexture(otherTexture), nullptr);
    // Dispose leaves the texture and the record behind, so the test gives both back itself.
    GR_Texture_Release(otherTexture);
    delete record;
    skeleton.Free();
    EXPECT_EQ(GR_Texture_GetDeviceTexture(texture), nullptr);
    EXPECT_FALSE(skeleton.IsValid());
}

TEST_F(SkeletonFiles, ABlockWithNoPageRecordsReadsEachPageImageByItsAtlasName)
{
    WritePng(Bundle() + "skel/a.png", 8, 4);
    // An 8 x 4 compressed texture file of two constant-colour blocks.
    Write(Bundle() + "skel/c.tex", std::string("\x13\xAB\xA1\x5C\x04\x04\x01\x08\x00\x00\x04\x00\x00\x01\x00\x00", 16) +
                                       std::string("\xFC\xFD\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x00\x00\x00\x00\xFF\xFF", 16) +
                                       std::string("\xFC\xFD\xFF\xFF\xFF\xFF\xFF\xFF\x00\x00\xFF\xFF\x00\x00\xFF\xFF", 16));
    // The first page claims 64 x 32 although its image is 8 x 4, and the second names an image
    // that was not written.
    const std::string atlas = "page: skel/a.png\nsize: 64, 32\nregion: hand\nxy: 0, 0\nsize: 4, 2\npage: skel/b.png\nsize: 8, "
                              "8\npage: skel/c.tex\nsize: 16, 16\n";
    SkeletonChunk file;
    // The empty list of page records is what sends the loader to the image files.
    file.Record(file.Slots(1)[0], "spr_files", {}, gamedata::WriteSkeletonBlock(Block(2, atlas, {})));
    ASSERT_TRUE(file.Load());
    const CSkeletonSprite& skeleton = *Sprite_Get(0)->skeleton;
    ASSERT_TRUE(skeleton.IsValid());
    EXPECT_GE(skeleton.GetPageTexture(0), 0);
    // The height comes from the image that was read and replaces the 32 of the atlas text.
    EXPECT_EQ(skeleton.atlas->FirstPage()->height, 4);
    // A page whose image is missing has no texture, but the skeleton as a whole stays valid and
    // the pages after it are still read.
    EXPECT_EQ(skeleton.GetPageTexture(1), -1) << "b.png exists nowhere";
    // The compressed file's blocks go to the texture as they are; the page
    // keeps the size its atlas text gave.
    const int32_t blocks = skeleton.GetPageTexture(2);
    ASSERT_GE(blocks, 0);
    // The texture is 8 wide while its page says 16, so for such files the two sizes may differ.
    EXPECT_EQ(GR_Texture_GetPage(blocks)->width, 8);
    EXPECT_EQ(skeleton.atlas->Page(2)->width, 16);
}

TEST_F(SkeletonFiles, SpriteAddOfAJsonFileInAnyCaseMakesASkeletonSpriteOfTheSetupPosesSize)
{
    WriteHero(Bundle());
    // The capital letters test the check of the extension. The copied atlas still names
    // "hero.png", which WriteHero has put in the same folder.
    Write(Bundle() + "dir/upper.JSON", skeleton_fixture::kJson);
    Write(Bundle() + "dir/upper.atlas", skeleton_fixture::kAtlas);
    for (const char* path : {"dir/hero.json", "dir/upper.JSON"}) {
        SCOPED_TRACE(path);
        const int32_t id = Sprite_AddFile(path, SpriteLoadSettings{});
        ASSERT_GE(id, 0);
        const CSprite* sprite = Sprite_Get(id);
        EXPECT_EQ(sprite->kind, SPRITE_KIND_SKELETON);
        EXPECT_EQ(sprite->frameCount, 0x7fffffff);
        // The hand stands on end at (14..16, 28..32).
        EXPECT_EQ(sprite->width, 2);
        EXPECT_EQ(sprite->height, 4);
    }
    // Without files there is no sprite, and the answer is -1 instead of a number.
    EXPECT_EQ(Sprite_AddFile("dir/villain.json", SpriteLoadSettings{}), -1);
    // Replacing a bitmap-less slot keeps its name and makes it a skeleton sprite.
    const int32_t empty = Sprite_CreateEmpty();
    EXPECT_TRUE(Sprite_Replace(empty, "dir/hero.json", SpriteLoadSettings{}));
    EXPECT_EQ(Sprite_Get(empty)->kind, SPRITE_KIND_SKELETON);
}

TEST_F(SkeletonFiles, RequestsLoadThePagesAndAFileFoundNowhereEndsWithStatusMinusFour)
{
    WriteHero(Bundle());
    Write(Bundle() + "lost/hero.json", skeleton_fixture::kJson);  // no atlas beside it
    test_support::AsyncEventLog log;
    // The number is handed out at once; the pages are read later, in StepLoads.
    const int32_t id = Sprite_AddExt("dir/hero.json", 1, 0, 0, false);
    ASSERT_GE(id, 0);
    StepLoads();
    EXPECT_EQ(g_pTextureLoadManager->ImageRequestCount(), 0);
    // The end of a load is posted and not raised on the spot, so the log stays empty until the
    // posted events are processed.
    AsyncEvent_ProcessRequests();
    ASSERT_EQ(log.Seen().size(), 1u);
    EXPECT_EQ(log.Seen()[0]["status"], "0");
    const CSprite* sprite = Sprite_Get(id);
    ASSERT_NE(sprite->skeleton, nullptr);
    EXPECT_EQ(sprite->kind, SPRITE_KIND_SKELETON);
    EXPECT_EQ(sprite->width, 2);
    EXPECT_GE(sprite->skeleton->GetPageTexture(0), 0);
    // The atlas must not keep a link to the request once it has ended.
    EXPECT_EQ(sprite->skeleton->atlas->rendererObject, nullptr);
    EXPECT_EQ(sprite->skeleton->atlas->FirstPage()->width, 16);

    // Emptied so that the count of one below refers to the second request.
    test_support::g_SeenEvents.clear();
    const int32_t lost = Sprite_AddExt("lost/hero.json", 1, 0, 0, false);
    // The missing atlas is not noticed here: a valid number is returned, and the failure comes
    // with the event.
    ASSERT_GE(lost, 0);
    StepLoads();
    EXPECT_EQ(g_pTextureLoadManager->ImageRequestCount(), 0) << "the request ended";
    AsyncEvent_ProcessRequests();
    ASSERT_EQ(log.Seen().size(), 1u);
    EXPECT_EQ(log.Seen()[0]["status"], "-4");
    EXPECT_EQ(Sprite_Get(lost)->skeleton, nullptr);
}

// Every request ends with one event: a bare name reads its pair from the top
// of the game's folder; a pair that does not parse says why on the error
// console and ends as missing files do; a request with no skeleton to read
// into ends as one without pages.
TEST_F(SkeletonFiles, EveryRequestEndsWithOneEventABareNameIncluded)
{
    Write(Bundle() + "hero.atlas", skeleton_fixture::kAtlas);
    Write(Bundle() + "hero.json", skeleton_fixture::kJson);
    WritePng(Bundle() + "hero.png", 16, 8);
    Write(Bundle() + "broken.atlas", skeleton_fixture::kAtlas);
    Write(Bundle() + "broken.json", "{\"bones\": []}");
    test_support::CapturingConsole errors;
    tagIConsole* savedErrors = g_ErrorConsole;
    // The reason for a failed request goes to the error console, where a direct load writes it to
    // the debug console.
    g_ErrorConsole = &errors;
    test_support::AsyncEventLog log;
    struct Case {
        const char* name;
        bool withSkeleton;
        const char* status;
        const char* error;
    };
    // The three endings are 0 for a loaded pair, -4 for one that does not parse and -3 for a
    // request whose sprite has no skeleton. The last is not a parsing error, so no text is
    // expected.
    const Case cases[] = {{"hero.json", true, "0", ""},
                          {"broken.json", true, "-4", "Error: The skeleton has no bones\n"},
                          {"hero.json", false, "-3", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.status);
        test_support::g_SeenEvents.clear();
        errors.text.clear();
        int32_t id = -1;
        // Declared outside the branch because the load goes on in StepLoads; it has to live until
        // the end of the pass.
        CSkeletonSprite unattached;
        if (c.withSkeleton) {
            id = Sprite_AddExt(c.name, 1, 0, 0, false);
        } else {
            // Sprite_AddExt would attach a skeleton, so the request is built by hand for an empty
            // sprite. The files are read into an object that the sprite does not know.
            id = Sprite_CreateEmpty();
            auto* request = new ImageLoadRequest();
            request->Init(c.name, id, 1, 0, 0, true);
            // The manager has to know the request before the load below refers to it by its
            // number.
            g_pTextureLoadManager->ProcessImageRequest(request, false);
            unattached.LoadFromFile(c.name, request->id);
        }
        ASSERT_GE(id, 0);
        StepLoads();
        EXPECT_EQ(g_pTextureLoadManager->ImageRequestCount(), 0);
        AsyncEvent_ProcessRequests();
        // Exactly one event is the point: none would leave a game waiting, and two would report
        // the same load twice.
        ASSERT_EQ(log.Seen().size(), 1u);
        EXPECT_EQ(log.Seen()[0]["status"], c.status);
        EXPECT_EQ(log.Seen()[0]["id"], std::to_string(id));
        EXPECT_EQ(errors.text, c.error);
        // A sprite holds a skeleton after success alone; in the failing cases the pointer is null.
        EXPECT_EQ(Sprite_Get(id)->skeleton != nullptr, std::string(c.status) == "0");
    }
    g_ErrorConsole = savedErrors;
}

}  // namespace skeleton_sprite_test
