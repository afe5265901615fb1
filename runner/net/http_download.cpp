// Downloads for other subsystems (image loads, sprites from an address): the
// body is handed to the caller's completion on the main thread, in the
// asynchronous phase, and the caller posts whatever event it reports with.
#include <cstring>
#include <new>

#include "runner/net/http.h"

namespace {

struct Download {
    HttpBytesCompletion completion;
    int64_t user;
};

// The copy handed over belongs to the completion (delete[]); no response or
// an empty body hands over null.
int32_t DownloadArrived(HTTP_REQ_CONTEXT* request, void* userData, int32_t*)
{
    const auto* download = static_cast<const Download*>(userData);
    const std::span<const uint8_t> bytes = HTTP_ReceivedBytes(request);
    const bool responded = static_cast<HTTP_REQ_CONTEXT_WIN32*>(request)->responded;
    uint8_t* copy = nullptr;
    if (responded && !bytes.empty()) {
        copy = new (std::nothrow) uint8_t[bytes.size()];
        if (copy != nullptr) std::memcpy(copy, bytes.data(), bytes.size());
    }
    const uint32_t size = copy != nullptr ? static_cast<uint32_t>(bytes.size()) : 0;
    download->completion(copy, size, responded ? request->status.load() : 0, download->user);
    return 0;  // the caller's own event reports the outcome
}

void DownloadFinished(HTTP_REQ_CONTEXT* request)
{
    delete static_cast<Download*>(request->userData);
    request->userData = nullptr;
}

}  // namespace

bool HTTP_Download(const char* address, HttpBytesCompletion completion, int64_t user)
{
    if (address == nullptr || completion == nullptr) return false;
    auto* download = new Download{completion, user};
    if (HTTP_Get(address, DownloadArrived, DownloadFinished, download) >= 0) return true;
    delete download;
    return false;
}
