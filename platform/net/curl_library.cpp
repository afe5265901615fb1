/*
 * Fills one process-wide table of libcurl function pointers by symbol name and hands it out only
 * after a complete load. An entry added to CurlLibrary needs a lookup in FindAll too, or it stays
 * null while the load still succeeds.
 */
#include "platform/net/curl_library.h"

#include "platform/kernel/library.h"

namespace {

// The library's name for this ABI, which has not changed since 2006.
LazyLibrary g_Lazy{"libcurl.so.4"};
CurlLibrary g_Library{};

bool FindAll(LazyLibrary* lazy, void* library)
{
    // Every symbol is looked up, whichever are missing: `&`, not `&&`.
    const auto find = [lazy, library](const char* name, auto* out) -> int {
        // Gives an int so that the lookups can be joined with `&`: fifteen found and one missing
        // make 0, and the load fails.
        return LazyLibrary_Find(lazy, library, name, out) ? 1 : 0;
    };
    CurlLibrary& l = g_Library;
    return 0 != (find("curl_global_init", &l.globalInit) & find("curl_share_init", &l.shareInit) &
           find("curl_share_setopt", &l.shareSetopt) & find("curl_easy_init", &l.easyInit) &
           find("curl_easy_setopt", &l.easySetopt) & find("curl_easy_getinfo", &l.easyGetinfo) &
           find("curl_easy_perform", &l.easyPerform) & find("curl_easy_strerror", &l.easyStrerror) &
           find("curl_easy_cleanup", &l.easyCleanup) & find("curl_slist_append", &l.slistAppend) &
           find("curl_slist_free_all", &l.slistFreeAll) & find("curl_url", &l.url) & find("curl_url_set", &l.urlSet) &
           find("curl_url_get", &l.urlGet) & find("curl_url_cleanup", &l.urlCleanup) & find("curl_free", &l.free));
}

}  // namespace

const CurlLibrary* CurlLibrary_Get(const char** reason)
{
    return LazyLibrary_Load(&g_Lazy, FindAll, reason) ? &g_Library : nullptr;
}
