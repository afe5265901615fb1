// Opening a URL: the opener is started with the URL as one argument of its
// own, never through a shell, so no character of the URL can become a command.
#include <cstring>
#include <spawn.h>
#include <string>
#include <strings.h>
#include <sys/wait.h>
#include <thread>

#include "runner/core/error/error.h"
#include "runner/core/string/string_helpers.h"
#include "runner/core/value/value.h"
#include "runner/storage/file_tables.h"
#include "runner/storage/load_save.h"
#include "runner/storage/save_path.h"
#include "runner/system/os_url.h"

extern char** environ;

namespace {

OpenUrlSpawnFn s_spawnOverride = nullptr;

bool Spawn(std::span<const char* const> argv)
{
    if (s_spawnOverride != nullptr) return s_spawnOverride(argv);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, const_cast<char* const*>(argv.data()), environ) != 0)
        return false;
    // The opener hands the URL on and ends; it is reaped off the main thread.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    return true;
}

bool HasControlCharacters(const char* text)
{
    for (const char* c = text; *c != '\0'; ++c)
        if (static_cast<unsigned char>(*c) < 0x20 || *c == 0x7F) return true;
    return false;
}

bool IsFileReference(const char* url)
{
    const char* colon = std::strchr(url, ':');
    return colon == nullptr || colon == url + 1;
}

// A bare name (no ':' or a drive letter's) names a file of the save area or
// of the game; it opens as a file URL of its absolute path ("file://" and
// the path's own leading slash), which is not normalised further.
void OpenFileReference(RValue& result, const char* name)
{
    constexpr char kPrefix[] = "file://";
    const size_t prefix = sizeof kPrefix - 1;
    char buffer[1024];
    std::memcpy(buffer, kPrefix, prefix);
    bool resolved = false;
    if (LoadSave_SaveFileExists(name))
        resolved = LoadSave_ResolveSavePath(buffer + prefix, sizeof buffer - prefix, name);
    else if (LoadSave_BundleFileExists(name))
        resolved = LoadSave_ResolveBundlePath(buffer + prefix, sizeof buffer - prefix, name);
    else {
        Error_Show(
            "Protocol missing from URL. Should start with http, https, mailto etc or reference a saved or "
            "included file.");
        return;
    }
    if (!resolved || buffer[prefix] == '\0') {
        RValue_InitReal(&result, OpenURL(name));
        return;
    }
    const char* argv[] = {"xdg-open", buffer, nullptr};
    RValue_InitReal(&result, Spawn(std::span<const char* const>(argv, 3)) ? 0.0 : 1.0);
}

void UrlOpen(RValue& result, int32_t argc, RValue* args, bool onlyFirst)
{
    RValue_InitReal(&result, 0.0);
    if (onlyFirst && argc > 1) argc = 1;
    if (argc != 1) {
        Error_Show("Illegal argument count");
        return;
    }
    if (RValue_Kind(&args[0]) != VALUE_STRING) {
        Error_Show("Illegal argument type");
        return;
    }
    const char* url = args[0].str != nullptr && args[0].str->Text() != nullptr ? args[0].str->Text() : "";
    if (IsFileReference(url)) {
        OpenFileReference(result, url);
        return;
    }
    if (strncasecmp(url, "file:/", 6) == 0 || strncasecmp(url, "javascript:", 11) == 0) {
        Error_Show("Requested URI protocol is not supported.");
        return;
    }
    RValue_InitReal(&result, OpenURL(url));
}

}  // namespace

void OpenURL_SetSpawnOverride(OpenUrlSpawnFn spawn) { s_spawnOverride = spawn; }

std::string OpenURL_Normalise(const char* url)
{
    std::string out;
    out.reserve(std::strlen(url));
    for (const char* c = url; *c != '\0'; ++c) {
        const char ch = *c == '\\' ? '/' : *c;
        // A slash after a slash drops, unless the first one follows a colon
        // (the scheme's two); a pair at the very start drops one too.
        if (ch == '/' && !out.empty() && out.back() == '/') {
            const bool afterColon = out.size() >= 2 && out[out.size() - 2] == ':';
            if (!afterColon) continue;
        }
        out += ch;
    }
    return out;
}

double OpenURL(const char* url)
{
    if (url == nullptr || HasControlCharacters(url)) {
        Debug_Printf("OpenURL: Refused a URL holding control characters.\n");
        return 1.0;
    }
    const std::string normalised = OpenURL_Normalise(url);
    // The longest argument the system hands a new program (terminator included).
    constexpr size_t kLongestArgument = 131072;
    if (normalised.size() + 1 > kLongestArgument) {
        Debug_Printf("OpenURL: Failed to generate full command line (URL too long?).");
        return 1.0;
    }
    const char* argv[] = {"xdg-open", normalised.c_str(), nullptr};
    if (!Spawn(std::span<const char* const>(argv, 3))) {
        Debug_Printf("OpenURL: Failed to start the browser.\n");
        return 1.0;
    }
    return 0.0;
}

void F_UrlOpen(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    UrlOpen(result, argc, args, false);
}

void F_UrlOpenExt(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    UrlOpen(result, argc, args, true);
}

void F_UrlGetDomain(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue_InitString(&result, "localhost");
}
