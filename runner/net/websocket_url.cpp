/*
 * Splits a WebSocket address into security, host, port and path in one pass from left to right,
 * with `at` marking how far it has read. Each part left out gets its default, the port's depending
 * on the security found before it. On failure, fields already read keep their new values.
 */
#include "runner/net/websocket_url.h"

#include <algorithm>

bool WebSocketUrl_Parse(const char* text, bool defaultSecure, WebSocketUrl* url, std::string* error)
{
    auto fail = [&] {
        *error = std::string("Invalid WebSocket URL '") + (text != nullptr ? text : "") + "'";
        return false;
    };
    if (text == nullptr) return fail();
    const std::string all(text);
    size_t at = 0;
    const size_t scheme = all.size() >= 3 ? all.find("://") : std::string::npos;
    if (scheme != std::string::npos) {
        const std::string name = all.substr(0, scheme);
        if (name == "ws")
            url->secure = 0;
        else if (name == "wss")
            url->secure = 1;
        else
            return fail();
        at = scheme + 1;
        while (at < all.size() && all[at] == '/') ++at;
    } else {
        url->secure = defaultSecure ? 1 : 0;
    }
    const size_t hostEnd = std::min(all.find_first_of(":/", at), all.size());
    if (hostEnd == at) return fail();
    url->host = all.substr(at, hostEnd - at);
    at = hostEnd;
    url->port = url->secure != 0 ? 443 : 80;
    if (at < all.size() && all[at] == ':') {
        ++at;
        const size_t digits = at;
        uint32_t port = 0;
        while (at < all.size() && all[at] >= '0' && all[at] <= '9') {
            port = port * 10 + static_cast<uint32_t>(all[at] - '0');
            // Tested after each digit, so `port` never exceeds 655359 and cannot wrap, however
            // many digits follow.
            if (port > 65535) return fail();
            ++at;
        }
        // A colon must be followed by a digit: "host:" and "host:/path" are refused.
        if (at == digits) return fail();
        url->port = port;
    }
    if (at == all.size()) {
        url->path = "/";
        return true;
    }
    if (all[at] != '/') return fail();
    url->path = all.substr(at);
    return true;
}
