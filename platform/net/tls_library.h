// OpenSSL, loaded the first time a secure connection needs it rather than
// with the program: loading its two libraries and relocating them leaves
// some 1.7 MiB resident in every run, though most games never open one.
#pragma once

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

// Each entry point the client uses, as (member, function).
#define TLS_LIBRARY_FUNCTIONS(X)                                                            \
    X(clientMethod, TLS_client_method)                                                      \
    X(ctxNew, SSL_CTX_new)                                                                  \
    X(ctxFree, SSL_CTX_free)                                                                \
    X(ctxCtrl, SSL_CTX_ctrl)                                                                \
    X(ctxSetVerify, SSL_CTX_set_verify)                                                     \
    X(ctxSetDefaultVerifyPaths, SSL_CTX_set_default_verify_paths)                           \
    X(ctxGetCertStore, SSL_CTX_get_cert_store)                                              \
    X(sslNew, SSL_new)                                                                      \
    X(sslFree, SSL_free)                                                                    \
    X(sslCtrl, SSL_ctrl)                                                                    \
    X(sslSetBio, SSL_set_bio)                                                               \
    X(sslSetConnectState, SSL_set_connect_state)                                            \
    X(sslGet0Param, SSL_get0_param)                                                         \
    X(sslSet1Host, SSL_set1_host)                                                           \
    X(sslDoHandshake, SSL_do_handshake)                                                     \
    X(sslGetError, SSL_get_error)                                                           \
    X(sslGetVerifyResult, SSL_get_verify_result)                                            \
    X(sslRead, SSL_read)                                                                    \
    X(sslWrite, SSL_write)                                                                  \
    X(sslShutdown, SSL_shutdown)                                                            \
    X(errGetError, ERR_get_error)                                                           \
    X(errErrorStringN, ERR_error_string_n)                                                  \
    X(errClearError, ERR_clear_error)                                                       \
    X(bioNew, BIO_new)                                                                      \
    X(bioNewMemBuf, BIO_new_mem_buf)                                                        \
    X(bioFree, BIO_free)                                                                    \
    X(bioCtrl, BIO_ctrl)                                                                    \
    X(bioIntCtrl, BIO_int_ctrl)                                                             \
    X(bioSetFlags, BIO_set_flags)                                                           \
    X(bioClearFlags, BIO_clear_flags)                                                       \
    X(bioSockShouldRetry, BIO_sock_should_retry)                                            \
    X(bioSSocket, BIO_s_socket)                                                             \
    X(bioGetNewIndex, BIO_get_new_index)                                                    \
    X(bioMethNew, BIO_meth_new)                                                             \
    X(bioMethSetWrite, BIO_meth_set_write)                                                  \
    X(bioMethSetRead, BIO_meth_set_read)                                                    \
    X(bioMethSetPuts, BIO_meth_set_puts)                                                    \
    X(bioMethSetCtrl, BIO_meth_set_ctrl)                                                    \
    X(bioMethSetCreate, BIO_meth_set_create)                                                \
    X(bioMethSetDestroy, BIO_meth_set_destroy)                                              \
    X(bioMethGetRead, BIO_meth_get_read)                                                    \
    X(bioMethGetPuts, BIO_meth_get_puts)                                                    \
    X(bioMethGetCtrl, BIO_meth_get_ctrl)                                                    \
    X(bioMethGetCreate, BIO_meth_get_create)                                                \
    X(bioMethGetDestroy, BIO_meth_get_destroy)                                              \
    X(pemReadBioX509, PEM_read_bio_X509)                                                    \
    X(x509Free, X509_free)                                                                  \
    X(x509StoreAddCert, X509_STORE_add_cert)                                                \
    X(x509VerifyParamSet1IpAsc, X509_VERIFY_PARAM_set1_ip_asc)                              \
    X(x509VerifyCertErrorString, X509_verify_cert_error_string)

// A table of function pointers, one member for each pair in the list above. tls_library.cpp owns
// the single instance and fills it by running the same list through a lookup by name, so a pair
// added to the list gains both its member and its lookup. The pointers start out null, so take the
// table from TlsLibrary_Get or TlsLibrary_IfLoaded and test the answer before calling through it.
// Sessions share this one table: each TlsClient keeps a pointer to it, not a copy, and does not
// free it.
struct TlsLibrary {
// Declares one pointer with the exact type of the OpenSSL function: (sslRead, SSL_read) becomes
// `int (*sslRead)(SSL*, void*, int)`. decltype does not evaluate its operand, so naming the
// function here creates no link-time reference to it. The leading `::` picks the global
// declaration from the OpenSSL headers. The lookup at run time goes by name and has no signature
// to compare, so these headers must describe the same ABI as the libssl.so.3 that is loaded;
// otherwise a call could pass its arguments wrongly.
#define TLS_LIBRARY_MEMBER(member, function) decltype(&::function) member;
    // Expands the list into the members, in its order. An entry has to be a real function of the
    // library: helper macros such as SSL_CTX_set_mode have no symbol to look up, which is why the
    // client spells that one out as ctxCtrl with SSL_CTRL_MODE. A misspelt function name already
    // fails to compile here, since decltype needs its declaration. A name that is declared but
    // absent from the loaded library shows only at run time, when TlsLibrary_Get answers null, so
    // each pair added is one more thing the installed library must provide.
    TLS_LIBRARY_FUNCTIONS(TLS_LIBRARY_MEMBER)
#undef TLS_LIBRARY_MEMBER
};

// The library's entry points, loaded on the first call (safe from any
// thread); null when the library or one of its entry points is missing, and
// then `reason` (when given) says which.
const TlsLibrary* TlsLibrary_Get(const char** reason = nullptr);
// The entry points when an earlier call loaded them; null, loading nothing, otherwise.
const TlsLibrary* TlsLibrary_IfLoaded();
