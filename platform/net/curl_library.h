// libcurl, loaded the first time a transfer needs it rather than with the
// program: it brings some twenty libraries (TLS, Kerberos, LDAP, ...) whose
// loading and start-up code would otherwise run before every game's first
// frame, though most games never make a request.
#pragma once

#include <curl/curl.h>

struct CurlLibrary {
    decltype(&::curl_global_init) globalInit;
    decltype(&::curl_share_init) shareInit;
    decltype(&::curl_share_setopt) shareSetopt;
    decltype(&::curl_easy_init) easyInit;
    decltype(&::curl_easy_setopt) easySetopt;
    decltype(&::curl_easy_getinfo) easyGetinfo;
    decltype(&::curl_easy_perform) easyPerform;
    decltype(&::curl_easy_strerror) easyStrerror;
    decltype(&::curl_easy_cleanup) easyCleanup;
    decltype(&::curl_slist_append) slistAppend;
    decltype(&::curl_slist_free_all) slistFreeAll;
    decltype(&::curl_url) url;
    decltype(&::curl_url_set) urlSet;
    decltype(&::curl_url_get) urlGet;
    decltype(&::curl_url_cleanup) urlCleanup;
    decltype(&::curl_free) free;
};

// The library's entry points, loaded on the first call (safe from any
// thread); null when the library or one of its entry points is missing, and
// then `reason` (when given) says which.
const CurlLibrary* CurlLibrary_Get(const char** reason = nullptr);
