// How addresses are read into the parts a transfer connects with, and which
// hosts count as this machine.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <string>
#include <vector>

#include "platform/net/http_transfer.h"
#include "tests/support/program_libraries.h"

namespace url_parts_test {

TEST(UrlParts, PortPathQueryAndCredentialsAreTakenApart)
{
    const struct {
        const char* url;
        const char* scheme;
        const char* host;
        uint16_t port;
        const char* objectPath;
        const char* user;
        const char* password;
    } cases[] = {
        {"http://host:8080/p?q=1", "http", "host", 8080, "/p?q=1", "", ""},
        {"http://example.org", "http", "example.org", 80, "/", "", ""},
        {"https://example.org/a/b.txt", "https", "example.org", 443, "/a/b.txt", "", ""},
        {"http://me:secret@h/x?y=2&z=3", "http", "h", 80, "/x?y=2&z=3", "me", "secret"},
        {"http://[::1]:81/", "http", "[::1]", 81, "/", "", ""},
    };
    for (const auto& c : cases) {
        HttpUrlParts parts;
        ASSERT_TRUE(HttpTransfer_CrackUrl(c.url, &parts)) << c.url;
        EXPECT_EQ(parts.scheme, c.scheme) << c.url;
        EXPECT_EQ(parts.host, c.host) << c.url;
        EXPECT_EQ(parts.port, c.port) << c.url;
        EXPECT_EQ(parts.objectPath, c.objectPath) << c.url;
        EXPECT_EQ(parts.userName, c.user) << c.url;
        EXPECT_EQ(parts.password, c.password) << c.url;
    }
    HttpUrlParts parts;
    EXPECT_FALSE(HttpTransfer_CrackUrl("http://", &parts));
    EXPECT_FALSE(HttpTransfer_CrackUrl(nullptr, &parts));
    EXPECT_TRUE(parts.host.empty());
}

// A transfer that began over https is never redirected to plain http; one
// that began over http may move to https. Anything not plainly http keeps the
// stricter rule.
TEST(UrlParts, RedirectsFromHttpsStayOnHttps)
{
    const struct {
        const char* url;
        const char* protocols;
    } cases[] = {
        {"https://example.org/a", "https"},
        {"HTTPS://example.org/", "https"},
        {"hTtPs://h:8443/x?y", "https"},
        {"http://example.org/a", "http,https"},
        {"HTTP://h/", "http,https"},
        {"example.org/x", "https"},
        {"http://", "https"},
    };
    for (const auto& c : cases) EXPECT_STREQ(HttpTransfer_RedirectProtocols(c.url), c.protocols) << c.url;
}


TEST(UrlParts, TheHttpLibraryIsLoadedByItsFirstUseNotWithTheProgram)
{
    const std::vector<std::string> needed = test_support::ProgramNeeds();
    // Read right, the list holds the window library the program is linked with.
    bool window = false;
    for (const std::string& name : needed) {
        EXPECT_EQ(name.find("libcurl"), std::string::npos) << name;
        window = window || name.starts_with("libSDL2");
    }
    EXPECT_TRUE(window);
    HttpUrlParts parts;
    ASSERT_TRUE(HttpTransfer_CrackUrl("http://localhost:8080/a", &parts));
    EXPECT_EQ(parts.port, 8080);
    void* loaded = dlopen("libcurl.so.4", RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(loaded, nullptr);
    if (loaded != nullptr) dlclose(loaded);
}

}  // namespace url_parts_test
