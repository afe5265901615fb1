// One HTTP transfer over libcurl, run to its end on the calling thread: the
// worker threads of the runner's HTTP requests each run one. The transfer
// reports the response's header block once (the final response, after any
// redirects) and then its body in pieces as they arrive.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

struct HttpTransfer {
    const char* url = nullptr;
    const char* method = "GET";  // "GET", "POST" or any other verb, sent as given
    const char* userAgent = nullptr;
    const uint8_t* body = nullptr;  // sent when not null (also when empty)
    size_t bodyLength = 0;
    const char* headerText = nullptr;          // request header lines, each ended by CR LF
    bool noCookies = false;                    // leave the run's shared cookies out of this transfer
    const std::atomic<bool>* abort = nullptr;  // set: the transfer stops at its next progress check
};

class HttpTransferSink {
public:
    virtual ~HttpTransferSink() = default;
    // The status code, the announced body length (-1 when none) and the raw
    // header lines of the response, each ended by CR LF, status line first.
    virtual void OnResponseHeaders(int32_t status, int64_t contentLength, const std::string& headerBlock) = 0;
    // False stops the transfer.
    virtual bool OnBody(const uint8_t* bytes, size_t count) = 0;
};

struct HttpTransferOutcome {
    bool ok = false;         // the whole response was read
    bool responded = false;  // a response's headers arrived
    // Where it failed ("InternetConnect", "HttpSendRequest", "InternetReadFile")
    // and the library's text for it; empty when ok.
    std::string stage;
    std::string error;
};

// Sets up the library once for the run (global state, shared cookies); false
// when that fails. Safe to call from any thread, again and again.
bool HttpTransfer_Init();
HttpTransferOutcome HttpTransfer_Perform(const HttpTransfer& transfer, HttpTransferSink& sink);

// The parts of a URL as the transfer will use them. The object path is the
// path followed by the query ("/p?q=1"); the port is the scheme's when the
// URL gives none. False when the URL cannot be read (the parts stay empty).
struct HttpUrlParts {
    std::string scheme;
    std::string host;
    std::string userName;
    std::string password;
    std::string objectPath;
    uint16_t port = 0;
};
bool HttpTransfer_CrackUrl(const char* url, HttpUrlParts* parts);
// The schemes a transfer starting at the address may be redirected to: a
// transfer that began over https never continues in the clear.
const char* HttpTransfer_RedirectProtocols(const char* url);
