// Reading atlases and skeleton JSON: pages and regions with the page hooks,
// and bad input refused with an error text rather than read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/skeleton/skeleton_atlas.h"
#include "runner/skeleton/skeleton_data.h"
#include "runner/skeleton/skeleton_json.h"
#include "tools/gamedata/skeleton_fixture.h"

namespace skeleton_read_test {

// The page hooks are free functions, so they record into these two globals, which outlive a single
// test. A test that reads them has to clear them first.
std::vector<std::string> s_created;
std::vector<std::string> s_disposed;

// Records the path as handed over, folder included, and points rendererObject back at the page, so
// loading an atlas here needs no real texture.
void CreatePage(SkelAtlasPage* page, const char* path)
{
    s_created.push_back(path);
    page->rendererObject = page;
}
// Records the page's own name, without the folder: the page created as "dir/a.png" is noted here
// as "a.png".
void DisposePage(SkelAtlasPage* page) { s_disposed.push_back(page->name); }

TEST(SkeletonAtlas, PagesAndRegionsAndOneHookCallPerPageInOrder)
{
    s_created.clear();
    s_disposed.clear();
    // The hooks are global state. They are set for the load, cleared before the first assertion
    // that can leave the test early, and set again just for the disposal, so a failure there does
    // not leave them behind for later tests.
    g_SkelPageHooks = {CreatePage, DisposePage};
    // The layout varies within one text: a comment line, one CR LF ending, indented and unindented
    // keys. The first region gives orig and offset, the second leaves both out.
    const std::string text =
        "# two pages\n"
        "page: a.png\r\n"
        "size: 100, 50\n"
        "filter: Linear, Linear\n"
        "region: left\n"
        "  xy: 10, 20\n"
        "  size: 30, 10\n"
        "  orig: 40, 12\n"
        "  offset: 2, 1\n"
        "page: b.png\n"
        "size: 16, 16\n"
        "region: turned\n"
        "rotate: true\n"
        "xy: 0, 0\n"
        "size: 8, 4\n";
    SkelAtlas* atlas = SkelAtlas::Create(text.data(), static_cast<int32_t>(text.size()), "dir/", nullptr);
    g_SkelPageHooks = {};
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(s_created, (std::vector<std::string>{"dir/a.png", "dir/b.png"}));
    ASSERT_EQ(atlas->PageCount(), 2);
    // The pages form a linked list as well as being reachable by index, and the two views have to
    // agree.
    EXPECT_EQ(atlas->FirstPage()->next, atlas->Page(1));
    const SkelAtlasRegion* left = atlas->FindRegion("left");
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->page, atlas->FirstPage());
    EXPECT_EQ(left->originalWidth, 40);
    EXPECT_EQ(left->offsetY, 1);
    // Texture coordinates are pixels over the page size: the left edge is 10 / 100 = 0.1, and the
    // bottom edge is (20 + 10) / 50 = 0.6.
    EXPECT_FLOAT_EQ(left->u, 0.1f);
    EXPECT_FLOAT_EQ(left->v2, 0.6f);
    const SkelAtlasRegion* turned = atlas->FindRegion("turned");
    ASSERT_NE(turned, nullptr);
    // Packed turned: 4 across the page, 8 down.
    EXPECT_FLOAT_EQ(turned->u2, 0.25f);
    // The size line gives the region unturned, 8 by 4. On the 16 by 16 page the swapped sides give
    // 4 / 16 = 0.25 and 8 / 16 = 0.5; without the swap the two results would change places.
    EXPECT_FLOAT_EQ(turned->v2, 0.5f);
    // With no orig line the original width falls back to the size line's 8, not to the 4 pixels
    // the turned region covers across the page.
    EXPECT_EQ(turned->originalWidth, 8);
    g_SkelPageHooks = {CreatePage, DisposePage};
    SkelAtlas::Dispose(atlas);
    g_SkelPageHooks = {};
    EXPECT_EQ(s_disposed, (std::vector<std::string>{"a.png", "b.png"}));
}

TEST(SkeletonAtlas, MalformedTextIsRefusedWithTheLine)
{
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"region: r\n", "atlas line 1: a region before any page"},
        {"page: a.png\nregion: r\n", "atlas line 2: the page has no size"},
        {"page: a.png\nsize: 0, 4\n", "atlas line 2: a page of no pixels"},
        {"page: a.png\nsize: 4\n", "atlas line 2: size takes two counts"},
        {"page: a.png\nsize: 4, 4\nregion: r\nxy: 1, x\n", "atlas line 4: expected two numbers"},
        {"page: a.png\nsize: 4, 4\nregion: r\nrotate: maybe\n", "atlas line 4: rotate is true or false"},
        {"page: a.png\nnonsense\n", "atlas line 2: expected \"key: value\""},
        {"page: a.png\n", "atlas line 0: the last page has no size"},
    };
    for (const Case& c : cases) {
        std::string error;
        SkelAtlas* atlas = SkelAtlas::Create(c.text, static_cast<int32_t>(std::string(c.text).size()), "", nullptr,
                                             &error);
        EXPECT_EQ(atlas, nullptr) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        // The checks above do not stop the test, so an atlas that was wrongly accepted is still
        // released here.
        SkelAtlas::Dispose(atlas);
    }
}

TEST(SkeletonJson, BadSkeletonsAreRefusedWithTheReason)
{
    // A valid bones member without the outer braces, so that a case can add one faulty member
    // after it and fail for that reason alone.
    const std::string bone = R"("bones": [{"name": "root"}])";
    // The mesh has six uv numbers, so three vertices, and index 3 is one past the last. A bounding
    // box of three vertices would hold six plain numbers; a list of five is read as weighted
    // instead: a bone count, then bone index, x, y and weight. Thus [1, 7, 0, 0, 1] names bone 7
    // where bone 0 is the only one, and a NaN in the first place spoils the count rather than the
    // index.
    struct Case {
        // NaN gets past the JSON parser as a number, so the reader itself has to refuse it
        // wherever a count or index is expected. The draw order case has the right length for two
        // slots but repeats s and leaves out t, so checking the length would not catch it.
        std::string json;
        const char* error;
    } cases[] = {
        {"{ \"bones\": [", "Invalid JSON"},
        {"[]", "Invalid JSON: not an object"},
        {"{}", "The skeleton has no bones"},
        {R"({"bones": [{"name": "root"}, {"name": "arm", "parent": "leg"}]})", "Parent bone not found: leg"},
        {R"({"bones": [{"name": "root"}, {"name": "arm"}]})", "Only the first bone may have no parent: arm"},
        {R"({"bones": [{"name": "root", "transform": "sideways"}]})", "Unknown transform mode: sideways"},
        {"{" + bone + R"(, "slots": [{"name": "s", "bone": "leg"}]})", "Slot bone not found: leg"},
        {"{" + bone + R"(, "slots": [{"name": "s", "bone": "root", "color": "red"}]})", "Bad colour: red"},
        {"{" + bone + R"(, "slots": [{"name": "s", "bone": "root"}], "skins": [{"name": "default", "attachments":
            {"s": {"a": {"path": "missing"}}}}]})",
         "Region not found in atlas: missing (attachment: a)"},
        {"{" + bone + R"(, "slots": [{"name": "s", "bone": "root"}], "skins": [{"name": "default", "attachments":
            {"s": {"m": {"type": "mesh", "path": "hand", "uvs": [0,0,1,0,1,1], "triangles": [0,1,3],
                         "vertices": [0,0,1,0,1,1]}}}}]})",
         "Triangle index outside the mesh: m"},
        {"{" + bone + R"(, "slots": [{"name": "s", "bone": "root"}], "skins": [{"name": "default", "attachments":
            {"s": {"b": {"type": "boundingbox", "vertexCount": 3, "vertices": [1, 7, 0, 0, 1]}}}}]})",
         "Bad bone index in attachment b"},
        // What no count or index holds: not a number.
        {"{" + bone + R"(, "slots": [{"name": "s", "bone": "root"}], "skins": [{"name": "default", "attachments":
            {"s": {"b": {"type": "boundingbox", "vertexCount": 3, "vertices": [1, NaN, 0, 0, 1]}}}}]})",
         "Bad bone index in attachment b"},
        {"{" + bone + R"(, "slots": [{"name": "s", "bone": "root"}], "skins": [{"name": "default", "attachments":
            {"s": {"b": {"type": "boundingbox", "vertexCount": 3, "vertices": [NaN, 0, 0, 0, 1]}}}}]})",
         "Bad vertex weights in attachment b"},
        {"{" + bone + R"(, "slots": [{"name": "s", "bone": "root"}], "skins": [{"name": "default", "attachments":
            {"s": {"m": {"type": "mesh", "path": "hand", "uvs": [0,0,1,0,1,1], "triangles": [0,1,NaN],
                         "vertices": [0,0,1,0,1,1]}}}}]})",
         "Triangle index outside the mesh: m"},
        {"{" + bone + R"(, "slots": [{"name": "s", "bone": "root"}], "skins": [{"name": "default", "attachments":
            {"s": {"b": {"type": "boundingbox", "vertexCount": 2, "vertices": [0, 0, 1, 1]}}}}]})",
         "A polygon needs 3 or more vertices: b"},
        {"{" + bone + R"(, "animations": {"a": {"bones": {"root": {"rotate":
            [{"time": 1, "angle": 0}, {"time": 0.5, "angle": 0}]}}}}})",
         "Keys out of time order in root rotate"},
        {"{" + bone + R"(, "animations": {"a": {"bones": {"leg": {"rotate": [{"time": 0}]}}}}})",
         "Animation bone not found: leg"},
        {"{" + bone + R"(, "animations": {"a": {"events": [{"time": 0, "name": "boom"}]}}})", "Event not found: boom"},
        {"{" + bone + R"(, "slots": [{"name": "s", "bone": "root"}, {"name": "t", "bone": "root"}],
            "animations": {"a": {"drawOrder": [{"time": 0, "order": ["s", "s"]}]}}})",
         "A draw order key must name every slot once in a"},
    };
    // Just the fixture's atlas is used. The mesh cases need its "hand" region to get as far as the
    // triangle check, while "missing" is not in it.
    skeleton_fixture::Loaded atlasOnly;
    for (const Case& c : cases) {
        // A new reader for each case keeps an error text from one case out of the next.
        SkelJsonReader reader(atlasOnly.atlas);
        SkelSkeletonData* data = reader.ReadSkeletonData(c.json.data(), static_cast<int32_t>(c.json.size()));
        EXPECT_EQ(data, nullptr) << c.json;
        // rfind from position 0 tests for a prefix, so the reader may add detail after the
        // expected text, such as what the parser found wrong.
        EXPECT_EQ(reader.Error().rfind(c.error, 0), 0u) << c.json << "\n -> " << reader.Error();
        // Deleting null does nothing; this frees the data of a case that was wrongly accepted.
        delete data;
    }
}

}  // namespace skeleton_read_test
