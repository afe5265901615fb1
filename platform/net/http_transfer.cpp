/*
 * Runs one blocking libcurl transfer and streams the response to a sink. HttpTransfer_Perform
 * makes a fresh easy handle, sets it up from the request and lets libcurl call back: OnHeader
 * gathers the header block, OnBody passes data on, OnProgress watches for an abort. All three
 * share a TransferState, through which Report tells the sink about the headers once and ahead of
 * the body. The handles share one cookie store guarded by g_ShareLocks. The library table g_Curl
 * is set by HttpTransfer_Init, which has to succeed before any other use of it.
 */
#include "platform/net/http_transfer.h"

#include <array>
#include <cstring>
#include <mutex>
#include <strings.h>
#include <sys/socket.h>

#include "platform/net/curl_library.h"

namespace {

// Every transfer ends: a connection that cannot be made, a server that stops
// sending and one that trickles for too long are all given up.
constexpr long kConnectTimeoutSeconds = 30;
constexpr long kStalledSeconds = 60;
// Counts connecting as well as data, and applies even while data still flows: 600 MB has to
// average 1 MB a second to finish in time.
constexpr long kWholeTransferSeconds = 600;
constexpr long kMaxRedirects = 10;

const CurlLibrary* g_Curl = nullptr;  // set once the library is loaded
CURLSH* g_Share = nullptr;
bool g_InitOk = false;
std::once_flag g_InitOnce;
std::array<std::mutex, CURL_LOCK_DATA_LAST> g_ShareLocks;

// One mutex for each kind of shared data. The access argument is not used: readers exclude each
// other too, as std::mutex has no shared mode.
void LockShare(CURL*, curl_lock_data data, curl_lock_access, void*) { g_ShareLocks[data].lock(); }
void UnlockShare(CURL*, curl_lock_data data, void*) { g_ShareLocks[data].unlock(); }

// Runs once under g_InitOnce. A failed step returns with g_InitOk still false, and as a normal
// return counts as done, the failure lasts for the run.
void InitOnce()
{
    g_Curl = CurlLibrary_Get();
    if (g_Curl == nullptr) return;
    if (g_Curl->globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) return;
    // The run's cookies, shared by every transfer that does not opt out.
    g_Share = g_Curl->shareInit();
    if (g_Share == nullptr) return;
    g_Curl->shareSetopt(g_Share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    g_Curl->shareSetopt(g_Share, CURLSHOPT_LOCKFUNC, LockShare);
    g_Curl->shareSetopt(g_Share, CURLSHOPT_UNLOCKFUNC, UnlockShare);
    g_InitOk = true;
}

// The size test comes first because a view has no terminator to stop strncasecmp at its end.
bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && strncasecmp(text.data(), prefix.data(), prefix.size()) == 0;
}

// The value of the first header of the name in a raw block, or empty.
std::string_view HeaderValue(std::string_view block, std::string_view name)
{
    // Walks the block line by line. With the name "content-length", the line "Content-Length: 42"
    // matches on 14 characters and has its colon at index 14; dropping 15 characters and then the
    // space leaves "42". The result points into the block, so it is good only until the block
    // changes.
    size_t start = 0;
    while (start < block.size()) {
        size_t end = block.find('\n', start);
        if (end == std::string_view::npos) end = block.size();
        std::string_view line = block.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // The colon must follow at once, or "content-length" would also match a longer name that
        // begins with it.
        if (!StartsWithNoCase(line, name) || line.size() <= name.size() || line[name.size()] != ':') continue;
        line.remove_prefix(name.size() + 1);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        return line;
    }
    return {};
}

// Lives on the stack of HttpTransfer_Perform for one transfer, and is the user pointer of its
// callbacks. `block` holds the raw header lines of the latest response only.
struct TransferState {
    const HttpTransfer* transfer;
    HttpTransferSink* sink;
    CURL* easy;
    std::string block;
    bool reported = false;
};

// Called at the end of a header block, before each body piece and after the transfer; the first
// call that finds a status reports, and the later ones do nothing.
void Report(TransferState* state)
{
    if (state->reported) return;
    long code = 0;
    g_Curl->easyGetinfo(state->easy, CURLINFO_RESPONSE_CODE, &code);
    // No response has come yet. `reported` stays false so that a later call can still report.
    if (code == 0) return;
    state->reported = true;
    int64_t length = -1;
    const std::string_view announced = HeaderValue(state->block, "content-length");
    // A value that does not begin with a digit counts as no announced length and stays -1.
    if (!announced.empty() && announced.front() >= '0' && announced.front() <= '9') {
        length = 0;
        for (char c : announced) {
            // Up to this bound, length * 10 + 9 still fits in an int64_t.
            if (c < '0' || c > '9' || length > (INT64_MAX - 9) / 10) break;
            length = length * 10 + (c - '0');
        }
    }
    state->sink->OnResponseHeaders(static_cast<int32_t>(code), length, state->block);
}

// libcurl passes one whole header line at a time, and the blank line that ends a block is the
// moment to decide whether this response is the final one. Returning anything but the full length
// would make libcurl fail the transfer.
size_t OnHeader(char* data, size_t size, size_t count, void* user)
{
    auto* state = static_cast<TransferState*>(user);
    const size_t length = size * count;
    const std::string_view line(data, length);
    // Each response of a redirect chain (and an interim 1xx) starts a new block.
    if (line.starts_with("HTTP/")) state->block.clear();
    state->block.append(line);
    if (line != "\r\n" && line != "\n") return length;
    long code = 0;
    g_Curl->easyGetinfo(state->easy, CURLINFO_RESPONSE_CODE, &code);
    const bool interim = code >= 100 && code < 200;
    // A 302 with a Location is held back, because the response it leads to starts a new block. A
    // 304 without one is final and is reported here. If the redirect limit stops the chain, the
    // last held block is reported after the transfer ends.
    const bool followed = code >= 300 && code < 400 && !HeaderValue(state->block, "location").empty();
    if (!interim && !followed) Report(state);
    return length;
}

size_t OnBody(char* data, size_t size, size_t count, void* user)
{
    auto* state = static_cast<TransferState*>(user);
    // Makes sure the sink has the headers before its first body bytes.
    Report(state);
    const size_t length = size * count;
    // A count other than the one offered makes libcurl end the transfer with a write error, which
    // is how the sink's false stops it.
    return state->sink->OnBody(reinterpret_cast<const uint8_t*>(data), length) ? length : 0;
}

// A nonzero result makes libcurl give up the transfer. It calls this regularly even while no data
// moves, so an abort also takes effect on a silent connection.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto* state = static_cast<TransferState*>(user);
    return state->transfer->abort != nullptr && state->transfer->abort->load() ? 1 : 0;
}

// Every socket the transfer opens is closed on exec, so a program the game
// starts never inherits a connection.
curl_socket_t OnOpenSocket(void*, curlsocktype, curl_sockaddr* address)
{
    return socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

// The request's header lines; `encodings` is set when one of them names the
// content encodings the caller accepts.
curl_slist* HeaderList(const char* text, bool* encodings)
{
    curl_slist* list = nullptr;
    // Never wait for a "100 Continue" the server may not send.
    list = g_Curl->slistAppend(list, "Expect:");
    if (text == nullptr) return list;
    std::string_view rest(text);
    while (!rest.empty()) {
        // Cuts at either CR or LF and then skips the whole run of them, so "A: 1\r\nB: 2\r\n"
        // gives two lines and blank lines add nothing.
        size_t end = rest.find_first_of("\r\n");
        if (end == std::string_view::npos) end = rest.size();
        if (end > 0) {
            // slistAppend needs a terminated string, which a view into the text is not. It keeps
            // its own copy, so this one may go.
            const std::string line(rest.substr(0, end));
            if (StartsWithNoCase(line, "accept-encoding:")) *encodings = true;
            // A failed append returns null and leaves the old list as it was; storing the null
            // would lose and leak the lines gathered so far.
            if (curl_slist* grown = g_Curl->slistAppend(list, line.c_str()); grown != nullptr) list = grown;
        }
        rest.remove_prefix(end);
        while (!rest.empty() && (rest.front() == '\r' || rest.front() == '\n')) rest.remove_prefix(1);
    }
    return list;
}

// Verbs are compared with case. A body turns the handle into a POST, and the custom verb then puts
// back the real name, as for PUT. A DELETE without a body takes none of the branches: it goes out
// as the handle's default GET with only the verb changed.
void SetMethodAndBody(CURL* easy, const HttpTransfer& transfer)
{
    const bool get = std::strcmp(transfer.method, "GET") == 0;
    const bool post = std::strcmp(transfer.method, "POST") == 0;
    if (transfer.body != nullptr) {
        g_Curl->easySetopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(transfer.bodyLength));
        // libcurl keeps the pointer and not a copy, so the caller's body must stay unchanged until
        // the transfer has ended.
        g_Curl->easySetopt(easy, CURLOPT_POSTFIELDS,
                           transfer.bodyLength > 0 ? transfer.body : reinterpret_cast<const uint8_t*>(""));
    } else if (get) {
        g_Curl->easySetopt(easy, CURLOPT_HTTPGET, 1L);
    } else if (post) {
        g_Curl->easySetopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(0));
        g_Curl->easySetopt(easy, CURLOPT_POSTFIELDS, "");
    }
    // A HEAD response may announce a length but carries no body; without this the library would
    // wait for one.
    if (std::strcmp(transfer.method, "HEAD") == 0) g_Curl->easySetopt(easy, CURLOPT_NOBODY, 1L);
    // Plain GET and POST are left to the library, since a custom verb is repeated on every
    // redirect, even where a POST would go on as a GET.
    if (!post && !(get && transfer.body == nullptr)) g_Curl->easySetopt(easy, CURLOPT_CUSTOMREQUEST, transfer.method);
}

// Codes that mean no usable connection name the connect stage. The others depend on how far the
// response came: a timeout before the headers gives "HttpSendRequest", one in the middle of the
// body "InternetReadFile". Call it after the last Report.
const char* StageOf(CURLcode code, const TransferState& state)
{
    switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION: return "InternetConnect";
    default: return state.reported ? "InternetReadFile" : "HttpSendRequest";
    }
}

}  // namespace

bool HttpTransfer_Init()
{
    // Threads that arrive during the set-up wait here until it is done, so the globals it fills
    // can then be read without a lock.
    std::call_once(g_InitOnce, InitOnce);
    return g_InitOk;
}

HttpTransferOutcome HttpTransfer_Perform(const HttpTransfer& transfer, HttpTransferSink& sink)
{
    HttpTransferOutcome outcome;
    if (!HttpTransfer_Init()) {
        outcome.stage = "InternetOpen";
        outcome.error = "the HTTP library could not be set up";
        return outcome;
    }
    CURL* easy = g_Curl->easyInit();
    if (easy == nullptr) {
        outcome.stage = "InternetOpen";
        outcome.error = "no transfer handle";
        return outcome;
    }
    // The library holds the addresses of `state` and `errorText`, so both must outlive the handle.
    TransferState state{&transfer, &sink, easy, {}};
    char errorText[CURL_ERROR_SIZE] = {};
    bool encodings = false;
    curl_slist* headers = HeaderList(transfer.headerText, &encodings);

    g_Curl->easySetopt(easy, CURLOPT_URL, transfer.url);
    g_Curl->easySetopt(easy, CURLOPT_ERRORBUFFER, errorText);
    // Keeps libcurl from using signals for its timeouts, which would not work with transfers on
    // several threads.
    g_Curl->easySetopt(easy, CURLOPT_NOSIGNAL, 1L);
    g_Curl->easySetopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    g_Curl->easySetopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, HttpTransfer_RedirectProtocols(transfer.url));
    g_Curl->easySetopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    g_Curl->easySetopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
    // The certificate must lead to a trusted authority, and the 2 below requires that it names the
    // host as well.
    g_Curl->easySetopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    g_Curl->easySetopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    g_Curl->easySetopt(easy, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    // Below 1 byte a second for 60 seconds counts as stalled. A server that sends 5 bytes a second
    // passes this test and is stopped by the whole-transfer limit instead.
    g_Curl->easySetopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    g_Curl->easySetopt(easy, CURLOPT_LOW_SPEED_TIME, kStalledSeconds);
    g_Curl->easySetopt(easy, CURLOPT_TIMEOUT, kWholeTransferSeconds);
    if (transfer.userAgent != nullptr) g_Curl->easySetopt(easy, CURLOPT_USERAGENT, transfer.userAgent);
    // A handle outside the share has no cookie handling turned on: it neither sends the run's
    // cookies nor stores the ones it receives.
    if (!transfer.noCookies) {
        g_Curl->easySetopt(easy, CURLOPT_SHARE, g_Share);
        g_Curl->easySetopt(easy, CURLOPT_COOKIEFILE, "");
    }
    g_Curl->easySetopt(easy, CURLOPT_HTTPHEADER, headers);
    // A caller that asks for compressed bodies gets them decoded: the empty
    // list lets the library decode every encoding it knows, while the
    // caller's own line is the one sent.
    if (encodings) g_Curl->easySetopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    SetMethodAndBody(easy, transfer);
    g_Curl->easySetopt(easy, CURLOPT_HEADERFUNCTION, OnHeader);
    g_Curl->easySetopt(easy, CURLOPT_HEADERDATA, &state);
    g_Curl->easySetopt(easy, CURLOPT_WRITEFUNCTION, OnBody);
    g_Curl->easySetopt(easy, CURLOPT_WRITEDATA, &state);
    // libcurl calls no progress function while its progress meter is off, so without this an abort
    // would go unseen.
    g_Curl->easySetopt(easy, CURLOPT_NOPROGRESS, 0L);
    g_Curl->easySetopt(easy, CURLOPT_XFERINFOFUNCTION, OnProgress);
    g_Curl->easySetopt(easy, CURLOPT_XFERINFODATA, &state);
    g_Curl->easySetopt(easy, CURLOPT_OPENSOCKETFUNCTION, OnOpenSocket);

    const CURLcode code = g_Curl->easyPerform(easy);
    // A response without a body (or cut short) still reports its headers.
    Report(&state);
    outcome.responded = state.reported;
    // Only the transfer itself is judged: a 404 that was read to its end is ok, and the caller
    // learns the status from the sink.
    outcome.ok = code == CURLE_OK;
    if (!outcome.ok) {
        outcome.stage = StageOf(code, state);
        // The buffer has the more precise text when libcurl wrote one; otherwise the general text
        // for the code is used.
        outcome.error = errorText[0] != '\0' ? errorText : g_Curl->easyStrerror(code);
    }
    // libcurl does not copy the header list, so it is freed only now that the transfer is over.
    g_Curl->slistFreeAll(headers);
    g_Curl->easyCleanup(easy);
    return outcome;
}

bool HttpTransfer_CrackUrl(const char* url, HttpUrlParts* parts)
{
    *parts = HttpUrlParts{};
    // The parts are already reset here, and the set-up must come first because it fills g_Curl.
    if (url == nullptr || !HttpTransfer_Init()) return false;
    CURLU* handle = g_Curl->url();
    if (handle == nullptr) return false;
    // Characters that a URL may not hold are encoded, a space in the path as %20. No scheme is
    // guessed, so "host/p" is refused.
    bool ok = g_Curl->urlSet(handle, CURLUPART_URL, url, CURLU_URLENCODE) == CURLUE_OK;
    // The text belongs to the library and goes back through its own free. A part the URL lacks
    // gives false and leaves `out` alone.
    auto get = [handle](CURLUPart part, unsigned flags, std::string* out) {
        char* text = nullptr;
        if (g_Curl->urlGet(handle, part, &text, flags) != CURLUE_OK) return false;
        *out = text;
        g_Curl->free(text);
        return true;
    };
    std::string port;
    std::string query;
    ok = ok && get(CURLUPART_SCHEME, 0, &parts->scheme) && get(CURLUPART_HOST, 0, &parts->host) &&
         get(CURLUPART_PORT, CURLU_DEFAULT_PORT, &port) && get(CURLUPART_PATH, 0, &parts->objectPath);
    // User, password and query may be absent, so a failed lookup just leaves the field as it is.
    // The query comes without its "?", which is put back here.
    if (ok) {
        get(CURLUPART_USER, CURLU_URLDECODE, &parts->userName);
        get(CURLUPART_PASSWORD, CURLU_URLDECODE, &parts->password);
        if (get(CURLUPART_QUERY, 0, &query)) parts->objectPath += "?" + query;
        parts->port = static_cast<uint16_t>(std::strtoul(port.c_str(), nullptr, 10));
    } else {
        *parts = HttpUrlParts{};
    }
    g_Curl->urlCleanup(handle);
    return ok;
}

// Only a URL that reads as http gets both schemes; one that cannot be read gets the narrower
// answer.
const char* HttpTransfer_RedirectProtocols(const char* url)
{
    HttpUrlParts parts;
    if (HttpTransfer_CrackUrl(url, &parts) && strcasecmp(parts.scheme.c_str(), "http") == 0) return "http,https";
    return "https";
}
