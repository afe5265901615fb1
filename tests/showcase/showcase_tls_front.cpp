/*
 * Accepts one TLS connection on a loopback port and relays it to a plain TCP port on the same
 * machine, so a TLS client can talk to a server that knows no TLS. StartTlsFront makes a fresh
 * self-signed certificate, hands it to the TLS client as trusted, and starts a thread that serves
 * the connection. StopTlsFront ends that thread and resets the client's trust. A single front
 * exists at a time, held in s_front.
 */
#include "tests/showcase/showcase_tls_front.h"

#include <arpa/inet.h>
#include <atomic>
#include <memory>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "platform/net/tls_client.h"
#include "tests/support/tls_relay.h"

namespace showcase {

namespace {

// How long the front waits, in 10 ms polls, for the connection and then for bytes.
constexpr int kIdlePolls = 1000;

class TlsFront {
public:
    explicit TlsFront(uint16_t target) : m_target(target) {}
    ~TlsFront()
    {
        // The thread uses the listening socket and the context, so it is stopped and joined before
        // either is released. The free calls accept null, which covers a Start that gave up early.
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
        if (m_listen >= 0) close(m_listen);
        SSL_CTX_free(m_context);
        X509_free(m_certificate);
        EVP_PKEY_free(m_key);
        TlsClient_ResetTrust();
    }

    // The port it listens on, or 0.
    uint16_t Start()
    {
        // The certificate is its own issuer, so the client can verify it only once its PEM text is
        // trusted.
        if (!MakeCertificate() || !TlsClient_TrustPem(Pem())) return 0;
        m_context = SSL_CTX_new(TLS_server_method());
        if (m_context == nullptr || SSL_CTX_use_certificate(m_context, m_certificate) != 1 ||
            SSL_CTX_use_PrivateKey(m_context, m_key) != 1)
            return 0;
        m_listen = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The port in the address is 0, so bind lets the system choose a free one; getsockname
        // then writes the chosen port back into the address for the return value.
        if (m_listen < 0 || bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(m_listen, 1) != 0 || getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return 0;
        // Started last, when the context and the listening socket that Serve reads are set. A
        // client may connect before Serve reaches accept: the connection waits in the listen
        // queue.
        m_thread = std::thread([this] { Serve(); });
        return ntohs(address.sin_port);
    }

private:
    bool MakeCertificate()
    {
        m_key = EVP_EC_gen("P-256");
        m_certificate = X509_new();
        if (m_key == nullptr || m_certificate == nullptr) return false;
        // The field counts from zero, so 2 means X.509 version 3, the version that allows
        // extensions.
        X509_set_version(m_certificate, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(m_certificate), 1);
        // Valid from an hour before now to an hour after, in seconds.
        X509_gmtime_adj(X509_getm_notBefore(m_certificate), -3600);
        X509_gmtime_adj(X509_getm_notAfter(m_certificate), 3600);
        X509_set_pubkey(m_certificate, m_key);
        X509_NAME* name = X509_get_subject_name(m_certificate);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"), -1,
                                   -1, 0);
        X509_set_issuer_name(m_certificate, name);
        X509V3_CTX context;
        X509V3_set_ctx_nodb(&context);
        X509V3_set_ctx(&context, m_certificate, m_certificate, nullptr, nullptr, 0);
        X509_EXTENSION* names =
            X509V3_EXT_conf_nid(nullptr, &context, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1");
        if (names == nullptr) return false;
        // Adds a copy, so the extension is still freed here.
        X509_add_ext(m_certificate, names, -1);
        X509_EXTENSION_free(names);
        // Signing comes last because the signature covers every field set above; it returns the
        // signature's length, or 0 on failure.
        return X509_sign(m_certificate, m_key, EVP_sha256()) > 0;
    }

    std::string Pem() const
    {
        BIO* out = BIO_new(BIO_s_mem());
        PEM_write_bio_X509(out, m_certificate);
        char* data = nullptr;
        const long length = BIO_get_mem_data(out, &data);
        // The bytes belong to the BIO, so they are copied before it is freed.
        std::string pem(data, static_cast<size_t>(length));
        BIO_free(out);
        return pem;
    }

    void Serve()
    {
        pollfd entry{m_listen, POLLIN, 0};
        // Short polls let the destructor's stop flag be noticed within about 10 ms; with no
        // client, the wait ends after 1000 polls, about 10 seconds.
        for (int i = 0; i < kIdlePolls && !m_stop; ++i)
            if (poll(&entry, 1, 10) > 0) break;
        if ((entry.revents & POLLIN) == 0) return;
        const int outside = accept(m_listen, nullptr, nullptr);
        const int inside = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(m_target);
        if (outside >= 0 && inside >= 0 &&
            connect(inside, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            SSL* ssl = SSL_new(m_context);
            SSL_set_fd(ssl, outside);
            if (SSL_accept(ssl) == 1) test_support::TlsRelay(ssl, outside, inside, kIdlePolls, m_stop);
            SSL_shutdown(ssl);
            SSL_free(ssl);
        }
        ERR_clear_error();
        // SSL_set_fd leaves the descriptor with the caller, so SSL_free does not close it.
        if (outside >= 0) close(outside);
        if (inside >= 0) close(inside);
    }


    uint16_t m_target;
    EVP_PKEY* m_key = nullptr;
    X509* m_certificate = nullptr;
    SSL_CTX* m_context = nullptr;
    int m_listen = -1;
    // Set by the destructor's thread while the serving thread reads it.
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

std::unique_ptr<TlsFront> s_front;

}  // namespace

uint16_t StartTlsFront(uint16_t target)
{
    // The assignment destroys any earlier front, trust reset included, before Start makes the new
    // certificate trusted.
    s_front = std::make_unique<TlsFront>(target);
    const uint16_t port = s_front->Start();
    // A failed start leaves no front behind, and its destructor undoes whatever was set up.
    if (port == 0) s_front.reset();
    return port;
}

// Blocks until the serving thread has ended; does nothing when no front is running.
void StopTlsFront() { s_front.reset(); }

}  // namespace showcase
