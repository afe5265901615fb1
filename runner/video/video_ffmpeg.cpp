/*
 * Opens FFmpeg's shared libraries at run time and fills one table of function pointers, through
 * which the video session makes its calls. Ffmpeg_Load does the work on its first call and
 * remembers the outcome; Ffmpeg hands out the table without checking it, so a successful
 * Ffmpeg_Load has to come first.
 */
#include "runner/video/video_ffmpeg.h"

#include <cstddef>
#include <string>

#include <libavcodec/version.h>
#include <libavformat/version.h>
#include <libavutil/macros.h>
#include <libavutil/version.h>
#include <libswresample/version.h>
#include <libswscale/version.h>

#include "platform/kernel/library.h"

namespace {

// The libraries of the versions the runner was built against, those others
// depend on first.
constexpr const char* kLibraries[] = {
    "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR),
    "libswresample.so." AV_STRINGIFY(LIBSWRESAMPLE_VERSION_MAJOR),
    "libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR),
    "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR),
    "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR),
};
constexpr size_t kLibraryCount = sizeof kLibraries / sizeof kLibraries[0];

FfmpegLibrary s_library;

// Every function found, or the first missing piece named in *error.
bool Ffmpeg_LoadAll(std::string* error)
{
    void* handles[kLibraryCount] = {};
    for (size_t i = 0; i < kLibraryCount; ++i) {
        const char* reason = nullptr;
        handles[i] = Library_Open(kLibraries[i], &reason);
        if (handles[i] == nullptr) {
            *error =
                std::string("cannot load ") + kLibraries[i] + (reason != nullptr ? std::string(": ") + reason : "");
            return false;
        }
    }
    // Tries the handles in list order, so the function list need not say which library holds which
    // function.
    auto find = [&](const char* name) -> void* {
        for (void* handle : handles)
            if (void* address = Library_Find(handle, name)) return address;
        *error = std::string("FFmpeg has no function ") + name;
        return nullptr;
    };
// decltype takes each pointer's type from FFmpeg's own header; the return inside the macro leaves
// Ffmpeg_LoadAll at the first name not found.
#define FFMPEG_FIND(name)                                              \
    s_library.name = reinterpret_cast<decltype(&::name)>(find(#name)); \
    if (s_library.name == nullptr) return false;
    FFMPEG_FUNCTIONS(FFMPEG_FIND)
#undef FFMPEG_FIND
    return true;
}

}  // namespace

const FfmpegLibrary* Ffmpeg_Load(std::string* error)
{
    // The libraries stay loaded for the rest of the process.
    static std::string s_error;
    // The language runs this initialiser once even if threads meet here, and s_error is already
    // constructed when the loader writes to it.
    static const bool s_loaded = Ffmpeg_LoadAll(&s_error);
    if (!s_loaded && error != nullptr) *error = s_error;
    return s_loaded ? &s_library : nullptr;
}

const FfmpegLibrary& Ffmpeg() { return s_library; }
