// Opening URLs starts the opener with the URL as one argument of its own; the
// language and region come from LANG.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "runner/bindings/builtin_registry.h"
#include "runner/core/console.h"
#include "runner/system/os_url.h"
#include "tests/storage/storage_fixture.h"
#include "tests/support/capturing_console.h"
#include "tests/support/builtin_calls.h"
#include "tests/support/capturing_console.h"

namespace os_url_test {

using test_support::BuiltinArg;

// Checks which command a URL leads to without starting a program. The fixture installs RecordSpawn
// in place of the real process start; each command it receives is added to this list, and
// s_spawnSucceeds decides what it reports back. Both variables stand outside the fixture because
// RecordSpawn is a plain function, so SetUp resets them before each test and TearDown takes the
// override out again.
std::vector<std::vector<std::string>> s_spawned;
bool s_spawnSucceeds = true;

// Copies the arguments into strings, since the caller's array need not outlive the call. Null
// entries are skipped: the null that ends an argument list is not an argument, so an opener and a
// URL are recorded as two strings.
bool RecordSpawn(std::span<const char* const> argv)
{
    std::vector<std::string> call;
    for (const char* arg : argv)
        if (arg != nullptr) call.emplace_back(arg);
    s_spawned.push_back(call);
    return s_spawnSucceeds;
}

class OsUrl : public test_support::StorageTest, protected test_support::BuiltinCalls {
protected:
    static void SetUpTestSuite() { BuiltinRegistry_RegisterGroups(); }
    void SetUp() override
    {
        test_support::StorageTest::SetUp();
        s_spawned.clear();
        s_spawnSucceeds = true;
        OpenURL_SetSpawnOverride(RecordSpawn);
    }
    // The override goes first, so nothing is recorded once the test is over.
    void TearDown() override
    {
        OpenURL_SetSpawnOverride(nullptr);
        test_support::StorageTest::TearDown();
    }
    std::string Text(const char* name, std::vector<BuiltinArg> args)
    {
        qwl::Value value = Call(name, std::move(args));
        return RValue_Kind(value.get()) == VALUE_STRING ? value->str->Text() : "<not a string>";
    }
    static BuiltinArg Str(const char* text) { return BuiltinArg(qwl::Value(text)); }
};

TEST_F(OsUrl, AWebUrlStartsTheOpenerOnceWithTheUrlAsOneArgument)
{
    // The spaces, &, $(id), backticks and semicolon would mean something to a shell. Finding them
    // unchanged in a single argument shows that no shell took the text apart.
    EXPECT_EQ(Num("url_open", {Str("https://example.invalid/x?a=1&b=$(id) `x`; rm")}), 0.0);
    ASSERT_EQ(s_spawned.size(), 1u);
    EXPECT_EQ(s_spawned[0], (std::vector<std::string>{"xdg-open", "https://example.invalid/x?a=1&b=$(id) `x`; rm"}));

    // The _ext and _full forms use their first argument only.
    s_spawned.clear();
    EXPECT_EQ(Num("url_open_ext", {Str("mailto:a@example.invalid"), Str("_blank")}), 0.0);
    EXPECT_EQ(Num("url_open_full", {Str("https://example.invalid/y"), Str("_self"), Str("w=1")}), 0.0);
    ASSERT_EQ(s_spawned.size(), 2u);
    EXPECT_EQ(s_spawned[0][1], "mailto:a@example.invalid");
    EXPECT_EQ(s_spawned[1][1], "https://example.invalid/y");

    // With the opener reporting failure the result is 1; the calls above that started it gave 0.
    s_spawnSucceeds = false;
    EXPECT_EQ(Num("url_open", {Str("https://example.invalid/")}), 1.0);
}

TEST_F(OsUrl, RefusedUrlsStartNothing)
{
    struct Case {
        const char* url;
        const char* error;  // empty: refused without an error, result 1
    };
    // Control characters are refused silently, while a bad scheme raises an error whatever its
    // letter case. The drive letter in C:/nowhere.html does not count as a protocol.
    const Case cases[] = {
        {"https://example.invalid/\nx", ""},
        {"https://example.invalid/\x1b[2J", ""},
        {"JavaScript:alert(1)", "Requested URI protocol is not supported."},
        {"FiLe:/etc/passwd", "Requested URI protocol is not supported."},
        {"nowhere.html", "Protocol missing from URL"},
        {"C:/nowhere.html", "Protocol missing from URL"},
    };
    for (const Case& c : cases) {
        std::string error;
        qwl::Value result = Call("url_open", {Str(c.url)}, &error);
        if (c.error[0] == '\0') {
            EXPECT_EQ(error, "") << c.url;
            EXPECT_EQ(RValue_ToReal(result.get()), 1.0) << c.url;
        } else {
            EXPECT_THAT(error, testing::HasSubstr(c.error)) << c.url;
        }
    }
    EXPECT_THAT(ErrorOf("url_open", {1.0}), testing::HasSubstr("Illegal argument type"));
    // One check for the whole table and the wrong argument type: any start in between would have
    // left an entry.
    EXPECT_TRUE(s_spawned.empty());
}

TEST_F(OsUrl, ASavedFileOpensAsAFileUrlOfItsPath)
{
    // Laid out by hand as the save folder under the fixture's base, while the script passes only
    // the bare name page.html.
    const std::string path = Base() + "/data/Corvellan/page.html";
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << "<p>";
    EXPECT_EQ(Num("url_open", {Str("page.html")}), 0.0);
    ASSERT_EQ(s_spawned.size(), 1u);
    // The expected path is made canonical too, so a link in the temporary folder's path does not
    // cause a mismatch.
    EXPECT_EQ(s_spawned[0][1], "file://" + std::filesystem::weakly_canonical(path).string());
}

TEST_F(OsUrl, SlashesAreNormalisedKeepingTheSchemesTwo)
{
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"https://example.invalid//a///b", "https://example.invalid/a/b"},
        {"https:\\\\example.invalid\\a", "https://example.invalid/a"},
        {"https:///example.invalid", "https://example.invalid"},
        {"//host/x", "/host/x"},
        {"mailto:a@b", "mailto:a@b"},
    };
    for (const Case& c : cases) EXPECT_EQ(OpenURL_Normalise(c.in), c.out) << c.in;
}

TEST_F(OsUrl, ALongUrlOpensWholeAndOneTooLongForTheSystemFails)
{
    const std::string path = "https://example.invalid/" + std::string(5000, 'a');
    EXPECT_EQ(Num("url_open", {Str(path.c_str())}), 0.0);
    ASSERT_EQ(s_spawned.size(), 1u);
    EXPECT_EQ(s_spawned[0][1], path) << "not cut";

    // Linux takes at most 131072 bytes for one argument on 4 KiB pages, closing zero included. The
    // prefix adds 24 characters, so this URL is over the limit.
    const std::string huge = "https://example.invalid/" + std::string(131072, 'a');
    test_support::CapturingConsole console;
    tagIConsole* saved = g_DebugConsole;
    g_DebugConsole = &console;
    EXPECT_EQ(Num("url_open", {Str(huge.c_str())}), 1.0);
    g_DebugConsole = saved;
    // Still the one entry from the 5000-letter URL, as the list was not cleared in between.
    EXPECT_EQ(s_spawned.size(), 1u) << "nothing started";
    EXPECT_EQ(console.text, "OpenURL: Failed to generate full command line (URL too long?).");
}

TEST_F(OsUrl, DomainIsLocalhostAndLanguageFollowsLang)
{
    EXPECT_EQ(Text("url_get_domain", {Str("https://example.invalid")}), "localhost");

    const char* saved = std::getenv("LANG");
    // Copied at once, because setenv and unsetenv may make the pointer from getenv invalid.
    // Afterwards saved is only compared with null.
    const std::string keep = saved != nullptr ? saved : "";
    struct Case {
        const char* lang;  // null: unset
        const char* language;
        const char* region;
    };
    // The language is the part before the underscore and the region the part between it and the
    // dot, so de_DE.UTF-8 gives de and DE. C, POSIX and an unset variable all fall back to en with
    // no region.
    const Case cases[] = {
        {"de_DE.UTF-8", "de", "DE"}, {"pt_BR", "pt", "BR"}, {"fr", "fr", ""},
        {"C.UTF-8", "en", ""},       {"POSIX", "en", ""},   {nullptr, "en", ""},
    };
    for (const Case& c : cases) {
        if (c.lang != nullptr)
            setenv("LANG", c.lang, 1);
        else
            unsetenv("LANG");
        // LANG changes in each round, so the built-ins have to follow its current value and not
        // one kept from an earlier call.
        EXPECT_EQ(Text("os_get_language", {}), c.language) << (c.lang ? c.lang : "unset");
        EXPECT_EQ(Text("os_get_region", {}), c.region) << (c.lang ? c.lang : "unset");
    }
    if (saved != nullptr)
        setenv("LANG", keep.c_str(), 1);
    else
        unsetenv("LANG");
}

}  // namespace os_url_test
