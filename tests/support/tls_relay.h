// The loopback TLS fronts of the tests: bytes relayed between an accepted
// TLS connection and a plain connection to the server behind it, until
// either side closes, `idlePolls` polls of 10 ms pass without traffic, or
// `stop` is set.
#pragma once

#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>

#include <atomic>

namespace test_support {

inline void TlsRelay(SSL* ssl, int outside, int inside, int idlePolls, const std::atomic<bool>& stop)
{
    char bytes[4096];
    for (int idle = 0; idle < idlePolls && !stop;) {
        pollfd entries[2] = {{outside, POLLIN, 0}, {inside, POLLIN, 0}};
        if (SSL_pending(ssl) == 0 && poll(entries, 2, 10) <= 0) {
            ++idle;
            continue;
        }
        idle = 0;
        if (SSL_pending(ssl) > 0 || (entries[0].revents & (POLLIN | POLLHUP)) != 0) {
            const int got = SSL_read(ssl, bytes, sizeof bytes);
            if (got <= 0) return;
            if (send(inside, bytes, static_cast<size_t>(got), MSG_NOSIGNAL) != got) return;
        }
        if ((entries[1].revents & (POLLIN | POLLHUP)) != 0) {
            const ssize_t got = recv(inside, bytes, sizeof bytes, 0);
            if (got <= 0) return;
            if (SSL_write(ssl, bytes, static_cast<int>(got)) != got) return;
        }
    }
}

}  // namespace test_support
