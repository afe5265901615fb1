#include "platform/net/curl_library.h"

#include <mutex>
#include <string>

#include "platform/kernel/library.h"

namespace {

// The library's name for this ABI, which has not changed since 2006.
constexpr const char* kLibraryName = "libcurl.so.4";

CurlLibrary g_Library{};
bool g_Loaded = false;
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
    CurlLibrary& l = g_Library;
    g_Loaded = Find(library, "curl_global_init", &l.globalInit) & Find(library, "curl_share_init", &l.shareInit) &
               Find(library, "curl_share_setopt", &l.shareSetopt) & Find(library, "curl_easy_init", &l.easyInit) &
               Find(library, "curl_easy_setopt", &l.easySetopt) & Find(library, "curl_easy_getinfo", &l.easyGetinfo) &
               Find(library, "curl_easy_perform", &l.easyPerform) &
               Find(library, "curl_easy_strerror", &l.easyStrerror) &
               Find(library, "curl_easy_cleanup", &l.easyCleanup) & Find(library, "curl_slist_append", &l.slistAppend) &
               Find(library, "curl_slist_free_all", &l.slistFreeAll) & Find(library, "curl_url", &l.url) &
               Find(library, "curl_url_set", &l.urlSet) & Find(library, "curl_url_get", &l.urlGet) &
               Find(library, "curl_url_cleanup", &l.urlCleanup) & Find(library, "curl_free", &l.free);
}

}  // namespace

const CurlLibrary* CurlLibrary_Get(const char** reason)
{
    std::call_once(g_LoadOnce, Load);
    if (!g_Loaded && reason != nullptr) *reason = g_Reason.c_str();
    return g_Loaded ? &g_Library : nullptr;
}
