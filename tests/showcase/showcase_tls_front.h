// A TLS front for the networking area's secure WebSocket: it takes one TLS
// connection on 127.0.0.1 with a self-signed certificate for "localhost" made
// here, which the runner's TLS client is told to trust, and passes the bytes
// to and from a plain TCP port on 127.0.0.1 from a thread of its own.
#pragma once

#include <cstdint>

namespace showcase {

// The front's port, or 0 when it could not start.
uint16_t StartTlsFront(uint16_t target);
// Stops the front's thread and forgets the certificate; harmless when none runs.
void StopTlsFront();

}  // namespace showcase
