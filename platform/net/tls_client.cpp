/*
 * Runs client TLS sessions over a caller's non-blocking socket. Start loads the library, takes a
 * session from one shared context, ties it to the socket through a custom BIO and sets the name or
 * address to check. The caller then repeats Handshake until it answers 1 or fails, moves data with
 * Read and Write, waits on the socket between tries in the direction WantsWrite gives, and ends
 * with Free. TrustPem adds certificates to the shared context, and ResetTrust drops that context
 * so that the next use builds a fresh one.
 */
#include "platform/net/tls_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <mutex>

#include "platform/net/tls_library.h"

// OpenSSL's helper macros call its entry points by name; here each goes
// through the library loaded on first use, as the macro it stands for does.
struct TlsClient {
    const TlsLibrary* tls = nullptr;
    SSL* ssl = nullptr;
    // Updated only when a call does not succeed; a success leaves the old value, so it has meaning
    // just after an answer of "not now".
    bool wantsWrite = false;
};

namespace {

std::mutex g_ContextLock;
SSL_CTX* g_Context = nullptr;

// The one client context, made on first use with the system's authorities.
SSL_CTX* Context(const TlsLibrary& tls)
{
    std::lock_guard<std::mutex> lock(g_ContextLock);
    if (g_Context != nullptr) return g_Context;
    g_Context = tls.ctxNew(tls.clientMethod());
    if (g_Context == nullptr) return nullptr;
    tls.ctxCtrl(g_Context, SSL_CTRL_SET_MIN_PROTO_VERSION, TLS1_2_VERSION, nullptr);
    tls.ctxSetVerify(g_Context, SSL_VERIFY_PEER, nullptr);
    tls.ctxSetDefaultVerifyPaths(g_Context);
    // Partial writes let a write return once a record is out; the moving buffer lets a retry pass
    // the same bytes from another address.
    tls.ctxCtrl(g_Context, SSL_CTRL_MODE, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER, nullptr);
    return g_Context;
}

// Takes the oldest entry of this thread's OpenSSL error queue and empties the rest, so that a
// later sslGetError does not read leftovers as its own failure.
std::string LastErrorText(const TlsLibrary& tls)
{
    char text[256] = "";
    const unsigned long code = tls.errGetError();
    if (code != 0) tls.errErrorStringN(code, text, sizeof text);
    tls.errClearError();
    return code != 0 ? text : "unknown TLS error";
}

// The socket BIO with sends that never raise SIGPIPE when the server has
// gone: its own write, everything else the stock socket BIO's. Only a
// session made through the loaded library calls it.
int WriteWithoutSignal(BIO* bio, const char* data, int length)
{
    const TlsLibrary& tls = *TlsLibrary_IfLoaded();
    int handle = -1;
    tls.bioCtrl(bio, BIO_C_GET_FD, 0, &handle);
    // The retry test reads errno, so an old value must not be mistaken for this send's.
    errno = 0;
    const auto sent = static_cast<int>(send(handle, data, static_cast<size_t>(length), MSG_NOSIGNAL));
    tls.bioClearFlags(bio, BIO_FLAGS_RWS | BIO_FLAGS_SHOULD_RETRY);
    if (sent <= 0 && tls.bioSockShouldRetry(sent)) tls.bioSetFlags(bio, BIO_FLAGS_WRITE | BIO_FLAGS_SHOULD_RETRY);
    return sent;
}

BIO_METHOD* SocketMethod(const TlsLibrary& tls)
{
    // Built once, under the language's guard for static locals, and kept from then on. Control,
    // create and destroy come from the stock method, so the handle is kept where the stock read
    // expects it.
    static BIO_METHOD* method = [&tls] {
        const BIO_METHOD* stock = tls.bioSSocket();
        BIO_METHOD* own = tls.bioMethNew(tls.bioGetNewIndex() | BIO_TYPE_SOURCE_SINK | BIO_TYPE_DESCRIPTOR,
                                         "socket without SIGPIPE");
        tls.bioMethSetWrite(own, WriteWithoutSignal);
        tls.bioMethSetRead(own, tls.bioMethGetRead(stock));
        tls.bioMethSetPuts(own, tls.bioMethGetPuts(stock));
        tls.bioMethSetCtrl(own, tls.bioMethGetCtrl(stock));
        tls.bioMethSetCreate(own, tls.bioMethGetCreate(stock));
        tls.bioMethSetDestroy(own, tls.bioMethGetDestroy(stock));
        return own;
    }();
    return method;
}

bool IsNumericAddress(const char* host)
{
    in6_addr six{};
    in_addr four{};
    return inet_pton(AF_INET, host, &four) == 1 || inet_pton(AF_INET6, host, &six) == 1;
}

}  // namespace

TlsClient* TlsClient_Start(int handle, const char* host, std::string* error)
{
    const char* reason = nullptr;
    const TlsLibrary* loaded = TlsLibrary_Get(&reason);
    if (loaded == nullptr) {
        *error = std::string("TLS unavailable: ") + reason;
        return nullptr;
    }
    const TlsLibrary& tls = *loaded;
    SSL_CTX* context = Context(tls);
    if (context == nullptr) {
        *error = LastErrorText(tls);
        return nullptr;
    }
    SSL* ssl = tls.sslNew(context);
    if (ssl == nullptr) {
        *error = LastErrorText(tls);
        return nullptr;
    }
    BIO* bio = tls.bioNew(SocketMethod(tls));
    if (bio == nullptr) {
        *error = LastErrorText(tls);
        tls.sslFree(ssl);
        return nullptr;
    }
    tls.bioIntCtrl(bio, BIO_C_SET_FD, BIO_NOCLOSE, handle);
    // From here the session owns the BIO, so later failures free only the session.
    tls.sslSetBio(ssl, bio, bio);
    tls.sslSetConnectState(ssl);
    X509_VERIFY_PARAM* check = tls.sslGet0Param(ssl);
    bool named = false;
    // A numeric host is matched against the certificate's IP addresses and sends no SNI, which
    // carries names only.
    if (IsNumericAddress(host)) {
        named = tls.x509VerifyParamSet1IpAsc(check, host) == 1;
    } else {
        // The name the server picks its certificate by, and the one its certificate must carry.
        named = tls.sslCtrl(ssl, SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name, const_cast<char*>(host)) == 1 &&
                tls.sslSet1Host(ssl, host) == 1;
    }
    if (!named) {
        *error = LastErrorText(tls);
        tls.sslFree(ssl);
        return nullptr;
    }
    auto* client = new TlsClient;
    client->tls = loaded;
    client->ssl = ssl;
    return client;
}

int TlsClient_Handshake(TlsClient* client, std::string* error)
{
    const TlsLibrary& tls = *client->tls;
    const int result = tls.sslDoHandshake(client->ssl);
    if (result == 1) return 1;
    const int reason = tls.sslGetError(client->ssl, result);
    client->wantsWrite = reason == SSL_ERROR_WANT_WRITE;
    if (reason == SSL_ERROR_WANT_READ || reason == SSL_ERROR_WANT_WRITE) return 0;
    // A rejected certificate has its own, clearer text. The verify result stays X509_V_OK when the
    // failure lay elsewhere, and the error queue supplies the reason then.
    const long verified = tls.sslGetVerifyResult(client->ssl);
    if (verified != X509_V_OK)
        *error = std::string("certificate verify failed: ") + tls.x509VerifyCertErrorString(verified);
    else
        *error = LastErrorText(tls);
    tls.errClearError();
    return -1;
}

int64_t TlsClient_Read(TlsClient* client, void* buffer, size_t length)
{
    const TlsLibrary& tls = *client->tls;
    // sslRead takes an int: 3 GiB would turn negative in the cast, so one request is capped at 1
    // GiB (1073741824).
    const int result = tls.sslRead(client->ssl, buffer, static_cast<int>(length > 1u << 30 ? 1u << 30 : length));
    if (result > 0) return result;
    const int reason = tls.sslGetError(client->ssl, result);
    client->wantsWrite = reason == SSL_ERROR_WANT_WRITE;
    if (reason == SSL_ERROR_WANT_READ || reason == SSL_ERROR_WANT_WRITE) return -1;
    tls.errClearError();
    // Only the peer's closing alert counts as an end; a connection dropped without one answers -2,
    // so cut-off data is not taken for complete.
    return reason == SSL_ERROR_ZERO_RETURN ? 0 : -2;
}

int64_t TlsClient_Write(TlsClient* client, const void* data, size_t length)
{
    if (length == 0) return 0;
    const TlsLibrary& tls = *client->tls;
    const int result = tls.sslWrite(client->ssl, data, static_cast<int>(length > 1u << 30 ? 1u << 30 : length));
    // Can be less than `length`: of 40000 bytes perhaps 16384, one full record, leaving 23616 for
    // the caller to send. After -1 the same bytes must be offered again.
    if (result > 0) return result;
    const int reason = tls.sslGetError(client->ssl, result);
    client->wantsWrite = reason == SSL_ERROR_WANT_WRITE;
    if (reason == SSL_ERROR_WANT_READ || reason == SSL_ERROR_WANT_WRITE) return -1;
    tls.errClearError();
    return -2;
}

bool TlsClient_WantsWrite(const TlsClient* client) { return client->wantsWrite; }

void TlsClient_Free(TlsClient* client)
{
    if (client == nullptr) return;
    const TlsLibrary& tls = *client->tls;
    tls.sslShutdown(client->ssl);
    tls.sslFree(client->ssl);
    tls.errClearError();
    delete client;
}

bool TlsClient_TrustPem(const std::string& pem)
{
    const TlsLibrary* loaded = TlsLibrary_Get();
    if (loaded == nullptr) return false;
    const TlsLibrary& tls = *loaded;
    SSL_CTX* context = Context(tls);
    if (context == nullptr) return false;
    BIO* input = tls.bioNewMemBuf(pem.data(), static_cast<int>(pem.size()));
    if (input == nullptr) return false;
    X509_STORE* store = tls.ctxGetCertStore(context);
    int added = 0;
    // Reading stops at the end or at the first block that does not parse, so certificates before a
    // damaged one stay trusted. The store keeps its own reference, hence the free here.
    while (X509* certificate = tls.pemReadBioX509(input, nullptr, nullptr, nullptr)) {
        added += tls.x509StoreAddCert(store, certificate) == 1 ? 1 : 0;
        tls.x509Free(certificate);
    }
    tls.bioFree(input);
    tls.errClearError();
    return added > 0;
}

void TlsClient_ResetTrust()
{
    std::lock_guard<std::mutex> lock(g_ContextLock);
    // Without the library loaded no context was made.
    const TlsLibrary* tls = TlsLibrary_IfLoaded();
    if (tls == nullptr) return;
    // Sessions still open keep their own reference to the old context.
    tls->ctxFree(g_Context);
    g_Context = nullptr;
}
