// The runner's own client over wss: a loopback TLS server with a
// certificate this test makes, in front of the runner's own WebSocket
// server. The certificate is trusted only where the test says so.
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <thread>

#include "platform/net/tls_client.h"
#include "tests/net/socket_test_support.h"
#include "tests/support/tls_relay.h"

namespace socket_test {

namespace websocket_tls_test {

// A self-signed certificate for "localhost" and 127.0.0.1, and its key.
struct Credentials {
    EVP_PKEY* key = nullptr;
    X509* certificate = nullptr;
    Credentials()
    {
        key = EVP_EC_gen("P-256");
        certificate = X509_new();
        X509_set_version(certificate, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
        X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
        X509_gmtime_adj(X509_getm_notAfter(certificate), 3600);
        X509_set_pubkey(certificate, key);
        X509_NAME* name = X509_get_subject_name(certificate);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"), -1,
                                   -1, 0);
        X509_set_issuer_name(certificate, name);
        X509V3_CTX context;
        X509V3_set_ctx_nodb(&context);
        X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
        X509_EXTENSION* names =
            X509V3_EXT_conf_nid(nullptr, &context, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1");
        X509_add_ext(certificate, names, -1);
        X509_EXTENSION_free(names);
        X509_sign(certificate, key, EVP_sha256());
    }
    ~Credentials()
    {
        X509_free(certificate);
        EVP_PKEY_free(key);
    }
    std::string Pem() const
    {
        BIO* out = BIO_new(BIO_s_mem());
        PEM_write_bio_X509(out, certificate);
        char* data = nullptr;
        const long length = BIO_get_mem_data(out, &data);
        std::string pem(data, static_cast<size_t>(length));
        BIO_free(out);
        return pem;
    }
};

// Takes one TLS connection on 127.0.0.1 and passes its bytes to and from a
// plain TCP port; notes the server name the client asked for. Bounded: it
// gives up when nothing comes for a few seconds or when told to stop.
class TlsFront {
public:
    TlsFront(const Credentials& credentials, uint16_t target) : m_target(target)
    {
        m_context = SSL_CTX_new(TLS_server_method());
        SSL_CTX_use_certificate(m_context, credentials.certificate);
        SSL_CTX_use_PrivateKey(m_context, credentials.key);
        m_listen = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(m_listen, 1);
        socklen_t length = sizeof address;
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }
    ~TlsFront()
    {
        m_stop = true;
        m_thread.join();
        close(m_listen);
        SSL_CTX_free(m_context);
    }
    uint16_t port = 0;
    std::string serverName;  // read after the thread has finished its handshake
    std::atomic<bool> handshook{false};

private:
    void Serve()
    {
        pollfd entry{m_listen, POLLIN, 0};
        for (int i = 0; i < 500 && !m_stop; ++i)
            if (poll(&entry, 1, 10) > 0) break;
        if ((entry.revents & POLLIN) == 0) return;
        Peer outside(accept(m_listen, nullptr, nullptr));
        Peer inside = Peer::ConnectTo(m_target);
        SSL* ssl = SSL_new(m_context);
        SSL_set_fd(ssl, outside.Handle());
        if (SSL_accept(ssl) == 1) {
            const char* name = SSL_get_servername(ssl, TLSEXT_NAMETYPE_host_name);
            serverName = name != nullptr ? name : "";
            handshook = true;
            test_support::TlsRelay(ssl, outside.Handle(), inside.Handle(), 500, m_stop);
        }
        SSL_shutdown(ssl);
        SSL_free(ssl);
        ERR_clear_error();
    }
    uint16_t m_target;
    SSL_CTX* m_context = nullptr;
    int m_listen = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

}  // namespace websocket_tls_test

using namespace websocket_tls_test;

class SecureWebSocket : public SocketTest {
protected:
    ~SecureWebSocket() override { TlsClient_ResetTrust(); }
    Credentials credentials;
};

TEST_F(SecureWebSocket, OwnClientReachesOwnServerThroughTlsWithTheTrustedCertificate)
{
    ASSERT_TRUE(TlsClient_TrustPem(credentials.Pem()));
    const auto server = static_cast<int32_t>(Num("network_create_server", Args(6, 0, 10)));
    TlsFront front(credentials, ServerPort(server));
    const auto client = static_cast<int32_t>(Num("network_create_socket", Args(7)));
    // A bare host and port on a wss socket: secure, path "/".
    const std::string url = "localhost:" + std::to_string(front.port);
    ASSERT_EQ(Num("network_connect", Args(client, Text(url.c_str()), 0)), 0.0) << m_console.text;
    EXPECT_EQ(SocketAt(client)->m_url.secure, 1u);
    EXPECT_EQ(SocketAt(client)->m_url.path, "/");
    ASSERT_TRUE(front.handshook);
    EXPECT_EQ(front.serverName, "localhost");
    ASSERT_TRUE(StepUntil([&] { return HasEventOfType(1); }));

    // network_send_packet on a wss socket goes through the client.
    EXPECT_EQ(Num("network_send_packet", Args(client, BufferOf("sealed"), 6)), 18.0);
    ASSERT_TRUE(StepUntil([&] { return HasEventOfType(3); })) << m_console.text;
    EXPECT_EQ(EventsOfType(3)[0]["id"], EventsOfType(1)[0]["socket"]);
    EXPECT_EQ(EventsOfType(3)[0]["size"], "6");
}

TEST_F(SecureWebSocket, AnUntrustedCertificateFailsTheConnect)
{
    const auto server = static_cast<int32_t>(Num("network_create_server", Args(6, 0, 10)));
    TlsFront front(credentials, ServerPort(server));
    const auto client = static_cast<int32_t>(Num("network_create_socket", Args(7)));
    const std::string url = "wss://localhost:" + std::to_string(front.port) + "/";
    EXPECT_EQ(Num("network_connect", Args(client, Text(url.c_str()), 0)), -1.0);
    EXPECT_NE(m_console.text.find("certificate verify failed"), std::string::npos) << m_console.text;
    EXPECT_TRUE(EventsOfType(1).empty());
}

}  // namespace socket_test
