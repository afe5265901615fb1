/*
 * Checks how names given by a game become paths on disk: first the pure text rules, then the save
 * side and the read side against a folder tree of the test's own. The Resolution fixture puts a
 * capturing console in place of the global one, and its two helpers turn an answer into a path or
 * the word "refused", so a case is one comparison. A relative name is read against the working
 * folder, then moved into the target folder, kept or refused. Tests change the working folder, the
 * path lists and the captured text as they go, so the order of their steps matters.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "runner/core/console.h"
#include "runner/storage/path_text.h"
#include "runner/storage/save_path.h"
#include "tests/storage/storage_fixture.h"
#include "tests/support/capturing_console.h"

namespace resolution_test {

class Resolution : public test_support::StorageTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first, so what it prints goes to the console already in place and
        // not into m_capture.
        StorageTest::SetUp();
        m_console = g_DebugConsole;
        g_DebugConsole = &m_capture;
    }
    void TearDown() override
    {
        // The global pointer must leave m_capture before the fixture, which owns it, is destroyed.
        g_DebugConsole = m_console;
        StorageTest::TearDown();
    }

    // The resolved path, or "refused".
    static std::string Save(const std::string& name, size_t capacity = 2048)
    {
        // Filled with 'x' so that a refusal has to write an empty string itself: an untouched
        // buffer would read as a non-empty path and fail the check below.
        std::string out(capacity, 'x');
        const bool ok = LoadSave_ResolveSavePath(out.data(), capacity, name.c_str());
        const std::string path = out.c_str();
        EXPECT_EQ(ok, !path.empty()) << name;
        return ok ? path : "refused";
    }
    static std::string Bundle(const std::string& name)
    {
        char out[2048];
        return LoadSave_ResolveBundlePath(out, sizeof out, name.c_str()) ? std::string(out) : "refused";
    }

    test_support::CapturingConsole m_capture;
    tagIConsole* m_console = nullptr;
};

TEST(PathText, NormalisesNamesByTheirTextAlone)
{
    // Dots are worked out on the text, without the disk. Climbing stops at the root: from /base
    // the first ".." of "../../../../x" gives "/", the other three change nothing, and the result
    // is "/x". A drive letter makes a name absolute, so "c:rel" gains a slash and the base is not
    // used.
    const struct {
        const char* name;
        const char* expected;
    } cases[] = {
        {"a\\b/c.txt", "/base/a/b/c.txt"},
        {"a\\..\\b", "/base/b"},
        {"./a//b/.", "/base/a/b"},
        {"../../../../x", "/x"},
        {"/abs\\x", "/abs/x"},
        {"\\abs", "/abs"},
        {"C:\\Windows\\x.txt", "C:/Windows/x.txt"},
        {"c:rel", "c:/rel"},
        {"", "/base"},
    };
    for (const auto& c : cases) EXPECT_EQ(Path_Normalise(c.name, "/base"), c.expected) << c.name;

    size_t rest = 0;
    EXPECT_TRUE(Path_IsWithin("/x/game/a", "/x/game/", &rest));
    // The rest is the index where the part below the folder starts: "/x/game/" has 8 characters,
    // so 8 points at "a".
    EXPECT_EQ(rest, 8u);
    EXPECT_TRUE(Path_IsWithin("/x/game", "/x/game", &rest));
    // The match has to end at a separator, otherwise "/x/game2" would count as inside "/x/game".
    EXPECT_FALSE(Path_IsWithin("/x/game2/a", "/x/game"));
    EXPECT_TRUE(Path_IsWithin("/a", "/", &rest));
    EXPECT_EQ(rest, 1u);
    EXPECT_FALSE(Path_IsWithin("C:/a", "/"));
}

TEST_F(Resolution, SaveNamesLandInTheSaveAreaOrAreRefused)
{
    const std::string root = Root();
    const std::string work = Base() + "/work";
    const struct {
        std::string name;
        std::string expected;
    } cases[] = {
        {"save.txt", root + "save.txt"},
        {"a\\..\\b", root + "b"},
        {"sub\\..\\save.txt", root + "save.txt"},
        {"myprograms\\a.cvlp", root + "myprograms/a.cvlp"},
        {work + "/a\\b.txt", root + "a/b.txt"},              // under the working folder: moved
        {Base() + "/game/level.json", root + "level.json"},  // under the game folder: moved
        {root + "x/y.txt", root + "x/y.txt"},                // already resolved: unchanged
        {"/etc/passwd", "refused"},
        {"C:\\Windows\\x.txt", "refused"},
        {"..\\..\\..\\outside.txt", "refused"},
        {work + "2/a.txt", "refused"},  // a longer folder name is not inside the working folder
        {"", "refused"},
    };
    for (const auto& c : cases) EXPECT_EQ(Save(c.name), c.expected) << c.name;
    EXPECT_NE(m_capture.text.find("Error! not allowing file operation with filename '/etc/passwd'."),
              std::string::npos);
    // Moving a name that no list grants is silent; the redirect warning belongs to granted names.
    EXPECT_EQ(m_capture.text.find("redirected"), std::string::npos);
}

TEST_F(Resolution, ResolvingTwiceGivesTheSamePathWhenTheWorkingFolderHoldsTheSaveArea)
{
    // The working folder is the data folder's parent (as $HOME holds
    // ~/.local/share): a resolved path is inside both.
    ChangeFolder(Base());
    const std::string once = Save("a\\b.txt");
    EXPECT_EQ(once, Root() + "a/b.txt");
    // The save area has to be tested before the working folder: taken as a path below Base(), the
    // resolved one would become Root() + "data/Corvellan/a/b.txt".
    EXPECT_EQ(Save(once), once);
    EXPECT_EQ(Save(Base() + "/other.txt"), Root() + "other.txt");
}

TEST_F(Resolution, AtTheRootFolderNothingOfTheNameIsLost)
{
    // The root is the one folder whose name is itself a separator. Skipping one more character
    // after that prefix would turn "/abc.txt" into "bc.txt".
    ChangeFolder("/");
    EXPECT_EQ(Save("/abc.txt"), Root() + "abc.txt");
    EXPECT_EQ(Save(Root() + "k.txt"), Root() + "k.txt");
}

TEST_F(Resolution, APathThatDoesNotFitIsRefused)
{
    const std::string name = "n.txt";
    // One more than the length, for the terminating zero: the exact size fits, and one byte less
    // is refused, not cut short.
    const size_t exact = (Root() + name).size() + 1;
    EXPECT_EQ(Save(name, exact), Root() + name);
    EXPECT_EQ(Save(name, exact - 1), "refused");
    EXPECT_EQ(Save(std::string(5000, 'a')), "refused");
}

TEST_F(Resolution, TheListsAndTheOptionGrantPathsOutside)
{
    // The last argument tells a folder entry (true) from a file entry (false).
    PathList_Add(PathList::Write, "/elsewhere/Chosen.TXT", false);
    PathList_Add(PathList::Write, "/granted/", true);
    EXPECT_EQ(Save("/ELSEWHERE/chosen.txt"), "/ELSEWHERE/chosen.txt");  // a file entry ignores case
    EXPECT_EQ(Save("/granted/in/a.txt"), "/granted/in/a.txt");
    EXPECT_EQ(Save("/Granted/a.txt"), "refused");  // a folder entry does not
    EXPECT_EQ(Save("/granted2/a.txt"), "refused");
    EXPECT_TRUE(PathList_HasDirPrefix(PathList::Write, "/granted/x"));
    // Exact file entries do not count here, even for their own path, and the read list below is
    // separate from the write list.
    EXPECT_FALSE(PathList_HasDirPrefix(PathList::Write, "/elsewhere/Chosen.TXT"));
    EXPECT_FALSE(PathList_Matches(PathList::Read, "/granted/x"));

    // Granted but inside the working folder: still moved, and said so.
    PathList_Add(PathList::Write, (Base() + "/work/w.txt").c_str(), false);
    EXPECT_EQ(Save(Base() + "/work/w.txt"), Root() + "w.txt");
    EXPECT_NE(m_capture.text.find("Warning! Save location - redirected to: '" + Root() + "w.txt'"), std::string::npos);
    // Granted and already in the save area: kept where it is, with the same warning.
    PathList_Add(PathList::Write, (Root() + "kept.txt").c_str(), false);
    // Emptied so that the comparison below covers the whole output: one warning and nothing else.
    m_capture.text.clear();
    EXPECT_EQ(Save(Root() + "kept.txt"), Root() + "kept.txt");
    EXPECT_EQ(m_capture.text, "Warning! Save location - redirected to: '" + Root() + "kept.txt'\n");

    // Emptied again, so the empty text at the end shows that the option lets a path through
    // without any message.
    m_capture.text.clear();
    LoadSave_SetUnrestrictedFileAccess(true);
    EXPECT_EQ(Save("/etc/passwd"), "/etc/passwd");
    EXPECT_EQ(m_capture.text, "");
}

TEST_F(Resolution, ReadNamesComeFromTheGameFolder)
{
    const std::string game = Base() + "/game/";
    // The name is first read as <base>/work/level1.json, then moved to the game folder. The file
    // does not exist, and resolving does not require it to.
    EXPECT_EQ(Bundle("level1.json"), game + "level1.json");
    EXPECT_EQ(Bundle("sub\\x.png"), game + "sub/x.png");
    EXPECT_EQ(Bundle(Base() + "/work/a.txt"), game + "a.txt");
    EXPECT_EQ(Bundle(game + "b.txt"), game + "b.txt");
    EXPECT_EQ(Bundle("/etc/passwd"), "refused");
    EXPECT_EQ(Bundle(""), "refused");
    EXPECT_EQ(m_capture.text, "");  // refused silently
    PathList_Add(PathList::Read, "/etc/passwd", false);
    EXPECT_EQ(Bundle("/etc/passwd"), "/etc/passwd");
}

// Relative names are read against the working folder: from a folder inside
// the game folder they stay there, and ".." may climb back into the game
// folder.
TEST_F(Resolution, ReadNamesFromAWorkingFolderInsideTheGameFolder)
{
    const std::string game = Base() + "/game/";
    // The folder has to exist before the change, as current_path throws for a missing one.
    std::filesystem::create_directories(game + "sub");
    ChangeFolder(game + "sub");
    EXPECT_EQ(Bundle("level1.json"), game + "sub/level1.json");
    EXPECT_EQ(Bundle("..\\level1.json"), game + "level1.json");
    EXPECT_EQ(Bundle(game + "b.txt"), game + "b.txt");
    // From game/sub the first ".." gives game and the second the scratch folder, so the name ends
    // at <base>/work/a.txt, outside both the working folder and the game folder.
    EXPECT_EQ(Bundle("..\\..\\work\\a.txt"), "refused");
}

}  // namespace resolution_test
