#include "platform/net/tls_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <cerrno>
#include <mutex>

struct TlsClient {
    SSL* ssl = nullptr;
    bool wantsWrite = false;
};

namespace {

std::mutex g_ContextLock;
SSL_CTX* g_Context = nullptr;

// The one client context, made on first use with the system's authorities.
SSL_CTX* Context()
{
    std::lock_guard<std::mutex> lock(g_ContextLock);
    if (g_Context != nullptr) return g_Context;
    g_Context = SSL_CTX_new(TLS_client_method());
    if (g_Context == nullptr) return nullptr;
    SSL_CTX_set_min_proto_version(g_Context, TLS1_2_VERSION);
    SSL_CTX_set_verify(g_Context, SSL_VERIFY_PEER, nullptr);
    SSL_CTX_set_default_verify_paths(g_Context);
    SSL_CTX_set_mode(g_Context, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    return g_Context;
}

std::string LastErrorText()
{
    char text[256] = "";
    const unsigned long code = ERR_get_error();
    if (code != 0) ERR_error_string_n(code, text, sizeof text);
    ERR_clear_error();
    return code != 0 ? text : "unknown TLS error";
}

// The socket BIO with sends that never raise SIGPIPE when the server has
// gone: its own write, everything else the stock socket BIO's.
int WriteWithoutSignal(BIO* bio, const char* data, int length)
{
    int handle = -1;
    BIO_get_fd(bio, &handle);
    errno = 0;
    const auto sent = static_cast<int>(send(handle, data, static_cast<size_t>(length), MSG_NOSIGNAL));
    BIO_clear_retry_flags(bio);
    if (sent <= 0 && BIO_sock_should_retry(sent)) BIO_set_retry_write(bio);
    return sent;
}

BIO_METHOD* SocketMethod()
{
    static BIO_METHOD* method = [] {
        const BIO_METHOD* stock = BIO_s_socket();
        BIO_METHOD* own = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK | BIO_TYPE_DESCRIPTOR,
                                       "socket without SIGPIPE");
        BIO_meth_set_write(own, WriteWithoutSignal);
        BIO_meth_set_read(own, BIO_meth_get_read(stock));
        BIO_meth_set_puts(own, BIO_meth_get_puts(stock));
        BIO_meth_set_ctrl(own, BIO_meth_get_ctrl(stock));
        BIO_meth_set_create(own, BIO_meth_get_create(stock));
        BIO_meth_set_destroy(own, BIO_meth_get_destroy(stock));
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
    SSL_CTX* context = Context();
    if (context == nullptr) {
        *error = LastErrorText();
        return nullptr;
    }
    SSL* ssl = SSL_new(context);
    if (ssl == nullptr) {
        *error = LastErrorText();
        return nullptr;
    }
    BIO* bio = BIO_new(SocketMethod());
    if (bio == nullptr) {
        *error = LastErrorText();
        SSL_free(ssl);
        return nullptr;
    }
    BIO_set_fd(bio, handle, BIO_NOCLOSE);
    SSL_set_bio(ssl, bio, bio);
    SSL_set_connect_state(ssl);
    X509_VERIFY_PARAM* check = SSL_get0_param(ssl);
    bool named = false;
    if (IsNumericAddress(host)) {
        named = X509_VERIFY_PARAM_set1_ip_asc(check, host) == 1;
    } else {
        // The name the server picks its certificate by, and the one its certificate must carry.
        named = SSL_set_tlsext_host_name(ssl, host) == 1 && SSL_set1_host(ssl, host) == 1;
    }
    if (!named) {
        *error = LastErrorText();
        SSL_free(ssl);
        return nullptr;
    }
    auto* client = new TlsClient;
    client->ssl = ssl;
    return client;
}

int TlsClient_Handshake(TlsClient* client, std::string* error)
{
    const int result = SSL_do_handshake(client->ssl);
    if (result == 1) return 1;
    const int reason = SSL_get_error(client->ssl, result);
    client->wantsWrite = reason == SSL_ERROR_WANT_WRITE;
    if (reason == SSL_ERROR_WANT_READ || reason == SSL_ERROR_WANT_WRITE) return 0;
    const long verified = SSL_get_verify_result(client->ssl);
    if (verified != X509_V_OK)
        *error = std::string("certificate verify failed: ") + X509_verify_cert_error_string(verified);
    else
        *error = LastErrorText();
    ERR_clear_error();
    return -1;
}

int64_t TlsClient_Read(TlsClient* client, void* buffer, size_t length)
{
    const int result = SSL_read(client->ssl, buffer, static_cast<int>(length > 1u << 30 ? 1u << 30 : length));
    if (result > 0) return result;
    const int reason = SSL_get_error(client->ssl, result);
    client->wantsWrite = reason == SSL_ERROR_WANT_WRITE;
    if (reason == SSL_ERROR_WANT_READ || reason == SSL_ERROR_WANT_WRITE) return -1;
    ERR_clear_error();
    return reason == SSL_ERROR_ZERO_RETURN ? 0 : -2;
}

int64_t TlsClient_Write(TlsClient* client, const void* data, size_t length)
{
    if (length == 0) return 0;
    const int result = SSL_write(client->ssl, data, static_cast<int>(length > 1u << 30 ? 1u << 30 : length));
    if (result > 0) return result;
    const int reason = SSL_get_error(client->ssl, result);
    client->wantsWrite = reason == SSL_ERROR_WANT_WRITE;
    if (reason == SSL_ERROR_WANT_READ || reason == SSL_ERROR_WANT_WRITE) return -1;
    ERR_clear_error();
    return -2;
}

bool TlsClient_WantsWrite(const TlsClient* client) { return client->wantsWrite; }

void TlsClient_Free(TlsClient* client)
{
    if (client == nullptr) return;
    SSL_shutdown(client->ssl);
    SSL_free(client->ssl);
    ERR_clear_error();
    delete client;
}

bool TlsClient_TrustPem(const std::string& pem)
{
    SSL_CTX* context = Context();
    if (context == nullptr) return false;
    BIO* input = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    if (input == nullptr) return false;
    X509_STORE* store = SSL_CTX_get_cert_store(context);
    int added = 0;
    while (X509* certificate = PEM_read_bio_X509(input, nullptr, nullptr, nullptr)) {
        added += X509_STORE_add_cert(store, certificate) == 1 ? 1 : 0;
        X509_free(certificate);
    }
    BIO_free(input);
    ERR_clear_error();
    return added > 0;
}

void TlsClient_ResetTrust()
{
    std::lock_guard<std::mutex> lock(g_ContextLock);
    // Sessions still open keep their own reference to the old context.
    SSL_CTX_free(g_Context);
    g_Context = nullptr;
}
