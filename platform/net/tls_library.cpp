#include "platform/net/tls_library.h"

#include <atomic>
#include <mutex>
#include <string>

#include "platform/kernel/library.h"

namespace {

// The TLS library's name for OpenSSL 3's ABI; it brings libcrypto with it,
// whose entry points are found through it.
constexpr const char* kLibraryName = "libssl.so.3";

TlsLibrary g_Library{};
std::atomic<bool> g_Loaded{false};
std::string g_Reason;
std::once_flag g_LoadOnce;

template <typename Function>
bool Find(void* library, const char* name, Function* out)
{
    *out = reinterpret_cast<Function>(Library_Find(library, name));
    if (*out == nullptr && g_Reason.empty()) g_Reason = std::string(kLibraryName) + " lacks " + name;
    return *out != nullptr;
}

void Load()
{
    const char* error = nullptr;
    void* library = Library_Open(kLibraryName, &error);
    if (library == nullptr) {
        g_Reason = error != nullptr ? error : std::string(kLibraryName) + " could not be loaded";
        return;
    }
    // Kept for the rest of the process: its global state lives as long.
    bool found = true;
#define TLS_LIBRARY_FIND(member, function) found &= Find(library, #function, &g_Library.member);
    TLS_LIBRARY_FUNCTIONS(TLS_LIBRARY_FIND)
#undef TLS_LIBRARY_FIND
    g_Loaded.store(found, std::memory_order_release);
}

}  // namespace

const TlsLibrary* TlsLibrary_Get(const char** reason)
{
    std::call_once(g_LoadOnce, Load);
    const bool loaded = g_Loaded.load(std::memory_order_acquire);
    if (!loaded && reason != nullptr) *reason = g_Reason.c_str();
    return loaded ? &g_Library : nullptr;
}

const TlsLibrary* TlsLibrary_IfLoaded()
{
    return g_Loaded.load(std::memory_order_acquire) ? &g_Library : nullptr;
}
