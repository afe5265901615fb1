// How addresses are read into the parts a transfer connects with, and which
// hosts count as this machine.
#include <gtest/gtest.h>

#include <string>

#include "platform/net/http_transfer.h"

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

TEST(UrlParts, LoopbackHosts)
{
    for (const char* host : {"localhost", "LOCALHOST", "127.0.0.1", "127.1.2.3", "::1", "[::1]"})
        EXPECT_TRUE(HttpTransfer_IsLoopbackHost(host)) << host;
    for (const char* host : {"example.org", "192.0.2.1", "128.0.0.1", "localhost.example.org", "", "[::2]"})
        EXPECT_FALSE(HttpTransfer_IsLoopbackHost(host)) << host;
}

}  // namespace url_parts_test
