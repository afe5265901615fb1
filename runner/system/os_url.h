// The machine's services game code reaches: opening URLs in the user's
// browser, the user's language and region, and the game's domain.
#pragma once

#include <span>
#include <string>

#include "runner/core/routines.h"

// Starts the browser opener with the URL as its one argument; 0.0 when it
// started, 1.0 when the URL was refused or the opener did not start.
double OpenURL(const char* url);
// The URL OpenURL hands over: backslashes become slashes and a run of
// slashes becomes one, except the two after a scheme's colon.
std::string OpenURL_Normalise(const char* url);

// Tests see the program and arguments in place of a started process; the
// override answers whether the process started. Null restores spawning.
using OpenUrlSpawnFn = bool (*)(std::span<const char* const> argv);
void OpenURL_SetSpawnOverride(OpenUrlSpawnFn spawn);

// url_open, url_open_ext, url_open_full: only the first argument is used.
void F_UrlOpen(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_UrlOpenExt(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// Always "localhost".
void F_UrlGetDomain(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// The language and country parts of LANG ("de_DE.UTF-8" gives "de" and "DE").
void F_OsGetLanguage(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_OsGetRegion(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
