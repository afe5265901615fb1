// The completions of the HTTP built-ins: the event map of a finished request.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "runner/buffers/buffer.h"
#include "runner/buffers/buffer_table.h"
#include "runner/collections/ds_entry_points.h"
#include "runner/core/console.h"
#include "runner/net/http.h"
#include "runner/storage/load_save.h"

namespace {

// The value the three completions below return beside the map they create.
constexpr int32_t kHttpEvent = 62;

double Real(int32_t value) { return static_cast<double>(value); }

// A transfer the library ended in an error (cut short, timed out, refused)
// failed, whatever arrived before the error.
bool Failed(const HTTP_REQ_CONTEXT* request)
{
    return !static_cast<const HTTP_REQ_CONTEXT_WIN32*>(request)->errorText.empty();
}

// Succeeds only if the file opened, every byte was accepted and the close went well. An empty
// response is a success too and leaves an empty file.
bool WriteWholeFile(const char* path, std::span<const uint8_t> bytes)
{
    LoadSave_MakePathDirectories(path);
    std::FILE* file = LoadSave_fopenUTF8(path, "wb");
    if (file == nullptr) return false;
    // With no bytes the span's pointer may be null, so fwrite is skipped.
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The close comes first in the condition so that the file is closed even after a short write.
    // Its result counts because buffered bytes may reach the disk only now, and a full disk can
    // show up here.
    return std::fclose(file) == 0 && written;
}

}  // namespace

int32_t HTTP_OnTextComplete(HTTP_REQ_CONTEXT* request, void*, int32_t* map)
{
    const std::span<const uint8_t> bytes = HTTP_ReceivedBytes(request);
    // The received bytes carry no terminating zero; the string adds one. It has to live until the
    // map has been created from the pairs.
    const std::string text(bytes.begin(), bytes.end());
    // A pair holds either a number with a null text, or a text with an unused 0.0. The count
    // passed below must match the rows of this array.
    const DsMapPair pairs[] = {
        {"id", Real(request->id), nullptr},
        {"url", 0.0, request->name},
        {"result", 0.0, text.c_str()},
        {"http_status", Real(request->status), nullptr},
        {"response_headers", Real(request->headerMap), nullptr},
        {"status", bytes.empty() || Failed(request) ? -1.0 : 0.0, nullptr},
    };
    *map = DsMap_CreateFromPairArray(pairs, 6);
    return kHttpEvent;
}

int32_t HTTP_OnFileComplete(HTTP_REQ_CONTEXT* request, void* userData, int32_t* map)
{
    const auto* path = static_cast<const char*>(userData);
    // Without a whole response there is nothing to write: the file is left as it was.
    const bool responded = static_cast<HTTP_REQ_CONTEXT_WIN32*>(request)->responded;
    // The order matters: the file is opened for writing, which empties it, only after the path,
    // the response and the error text have passed. A cut-off transfer therefore never touches an
    // existing file.
    const bool written =
        path != nullptr && responded && !Failed(request) && WriteWholeFile(path, HTTP_ReceivedBytes(request));
    const DsMapPair pairs[] = {
        {"id", Real(request->id), nullptr},
        {"url", 0.0, request->name},
        {"result", 0.0, path != nullptr ? path : ""},
        {"http_status", Real(request->status), nullptr},
        {"response_headers", Real(request->headerMap), nullptr},
        {"status", written ? 0.0 : -1.0, nullptr},
    };
    *map = DsMap_CreateFromPairArray(pairs, 6);
    return kHttpEvent;
}

// The counterpart of the strdup in F_HttpGetFile. Clearing the pointer makes a second call
// harmless, since free accepts null.
void HTTP_FreePathUserData(HTTP_REQ_CONTEXT* request)
{
    std::free(request->userData);
    request->userData = nullptr;
}

// Appends the response at the buffer's current position and ends the hold F_HttpRequest took
// through asyncUsers. The "result" entry is the position after the data, or -1 if the buffer no
// longer exists.
int32_t HTTP_OnBufferComplete(HTTP_REQ_CONTEXT* request, void* userData, int32_t* map)
{
    const auto index = static_cast<int32_t>(reinterpret_cast<intptr_t>(userData));
    const std::span<const uint8_t> bytes = HTTP_ReceivedBytes(request);
    const auto received = static_cast<int32_t>(bytes.size());
    int32_t position = -1;
    bool copied = false;
    if (IBuffer* buffer = Buffer_Get(index); buffer != nullptr) {
        if (received > 0) {
            const int32_t end =
                buffer->CopyMemoryIn(bytes.data(), received, 0, received, buffer->Position(), true, false, false);
            if (end >= 0) {
                // Moves past the new data, so that a second response into the same buffer follows
                // the first and does not overwrite it.
                buffer->Seek(0, end);
                copied = true;
            }
        }
        position = buffer->Position();
        // Done whether or not anything arrived, because F_HttpRequest raised the count once for
        // each request it started.
        if (--buffer->asyncUsers < 0) g_DebugConsole->Output("Decrementing buffer ref count to less than zero\n");
    }
    const DsMapPair pairs[] = {
        {"id", Real(request->id), nullptr},
        {"url", 0.0, request->name},
        {"result", Real(position), nullptr},
        {"http_status", Real(request->status), nullptr},
        {"response_headers", Real(request->headerMap), nullptr},
        {"contentLength", Real(received), nullptr},
        {"sizeDownloaded", Real(received), nullptr},
        {"status", copied && !Failed(request) ? 0.0 : -1.0, nullptr},
    };
    *map = DsMap_CreateFromPairArray(pairs, 8);
    return kHttpEvent;
}
