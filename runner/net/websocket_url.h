// The address a WebSocket socket connects to: "ws://host:port/path",
// "wss://...", or without a scheme a bare "host[:port][/path]" that takes
// the socket's default (wss for kind 7 sockets).
#pragma once

#include <cstdint>
#include <string>

struct WebSocketUrl {
    uint32_t secure = 0;  // 0 ws, 1 wss
    std::string host;
    uint32_t port = 0;
    std::string path;
};

// False, with "Invalid WebSocket URL '<text>'" in `error`, for a text that is
// not such an address.
bool WebSocketUrl_Parse(const char* text, bool defaultSecure, WebSocketUrl* url, std::string* error);
