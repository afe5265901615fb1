// TLS for client connections (OpenSSL): a session over a connected
// non-blocking socket, with the host name sent for the server to choose its
// certificate (SNI) and the server's certificate checked against the
// system's trusted authorities and the host name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct TlsClient;

// A session that still has to shake hands; null, with the reason, when none can be made.
TlsClient* TlsClient_Start(int handle, const char* host, std::string* error);
// Moves the handshake on: 1 done, 0 not yet (wait for the socket), -1 failed with the reason.
int TlsClient_Handshake(TlsClient* client, std::string* error);
// Bytes read or written; 0 from a read: the peer closed; -1 not now; -2 failed.
int64_t TlsClient_Read(TlsClient* client, void* buffer, size_t length);
int64_t TlsClient_Write(TlsClient* client, const void* data, size_t length);
// True when the last call that could not go on waits for the socket to be writable.
bool TlsClient_WantsWrite(const TlsClient* client);
// Sends the closing alert when it can and frees the session (not the socket).
void TlsClient_Free(TlsClient* client);

// Certificates (PEM) trusted beside the system's for sessions started from
// now on, for a private server or a test's own; false when none was read.
bool TlsClient_TrustPem(const std::string& pem);
// Back to the system's authorities alone.
void TlsClient_ResetTrust();
