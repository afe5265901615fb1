#include "platform/net/tls_library.h"

#include "platform/kernel/library.h"

namespace {

// The TLS library's name for OpenSSL 3's ABI; it brings libcrypto with it,
// whose entry points are found through it.
LazyLibrary g_Lazy{"libssl.so.3"};
TlsLibrary g_Library{};

bool FindAll(LazyLibrary* lazy, void* library)
{
    bool found = true;
#define TLS_LIBRARY_FIND(member, function) found &= LazyLibrary_Find(lazy, library, #function, &g_Library.member);
    TLS_LIBRARY_FUNCTIONS(TLS_LIBRARY_FIND)
#undef TLS_LIBRARY_FIND
    return found;
}

}  // namespace

const TlsLibrary* TlsLibrary_Get(const char** reason)
{
    return LazyLibrary_Load(&g_Lazy, FindAll, reason) ? &g_Library : nullptr;
}

const TlsLibrary* TlsLibrary_IfLoaded() { return LazyLibrary_Loaded(g_Lazy) ? &g_Library : nullptr; }
