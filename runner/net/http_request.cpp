// Making HTTP requests and keeping the table of their threads.
#include <cstring>

#include "platform/kernel/threads.h"
#include "platform/net/http_transfer.h"
#include "runner/core/command_line.h"
#include "runner/core/console.h"
#include "runner/net/http.h"
#include "runner/net/http_worker.h"

// Raised by the HTTP built-ins and lowered by HTTP_StopAll. Transfer errors are printed only while
// it is set, so downloads made for other subsystems alone stay quiet.
bool g_HttpInUse = false;

namespace {

// 131072 bytes, handed to the base record as its buffer size; the worker grows the buffer when a
// response needs more.
constexpr int32_t kRequestBufferSize = 0x20000;
// Requests beyond this many wait in the request list in a parked state until HTTP_UpdateThreads
// finds a free row.
constexpr int32_t kMaxThreads = 8;

// The request is borrowed: removing a row joins the thread but does not delete the record.
struct ThreadRow {
    KernelThread thread;
    HTTP_REQ_CONTEXT_WIN32* request;
};
// Rows 0 .. count-1 in use, no holes; changed on the main thread only.
ThreadRow g_Threads[kMaxThreads];
int32_t g_ThreadCount = 0;

enum class StartResult { STARTED, PARKED, FAILED };

// The parked state keeps the kind of request visible while it waits. OldestParked has to recognise
// every value returned here.
int32_t ParkedState(HttpRequestKind kind)
{
    switch (kind) {
    case HTTP_KIND_POST: return ASYNC_STATE_PARKED_POST;
    case HTTP_KIND_CUSTOM: return ASYNC_STATE_PARKED_CUSTOM;
    default: return ASYNC_STATE_PARKED_GET;
    }
}

// Fills the first free row but counts it only once the thread exists. After a failure the row is
// simply overwritten by the next start.
StartResult StartThread(HTTP_REQ_CONTEXT_WIN32* request)
{
    if (g_ThreadCount >= kMaxThreads) return StartResult::PARKED;
    ThreadRow& row = g_Threads[g_ThreadCount];
    row.request = request;
    const int error = KernelThread_Create(&row.thread, HTTP_Worker, request, KERNEL_THREAD_NORMAL, "Http Request");
    if (error != 0) {
        g_DebugConsole->Output("Create Http Thread: %s\n", std::strerror(error));
        return StartResult::FAILED;
    }
    ++g_ThreadCount;
    return StartResult::STARTED;
}

// Links the request and starts it, or parks it; -1 (the request deleted)
// when its thread cannot be made.
int32_t Launch(HTTP_REQ_CONTEXT_WIN32* request)
{
    // Decided before linking, so that the request enters the list with its right state at once.
    // Rows change on the main thread only, so the answer still holds when StartThread is called.
    const bool full = g_ThreadCount >= kMaxThreads;
    const int32_t id = AsyncRequest_Link(request, false, full ? ParkedState(request->kind) : ASYNC_STATE_CREATED);
    if (full) return id;
    if (StartThread(request) == StartResult::FAILED) {
        // The caller gets -1 and still owns its user data, which HTTP_Download and F_HttpGetFile
        // then release themselves.
        AsyncRequest_Remove(request);
        return -1;
    }
    return id;
}

// The library is set up by the first request; without it no request is made.
bool LibraryReady()
{
    if (HttpTransfer_Init()) return true;
    g_DebugConsole->Output("InternetOpen: the HTTP library could not be set up\n");
    return false;
}

// The oldest parked request (the last one in the list), or null.
HTTP_REQ_CONTEXT_WIN32* OldestParked()
{
    // The list is shared between threads, so the walk needs its mutex.
    MutexLock lock(AsyncRequest_Mutex());
    HTTP_REQ_CONTEXT_WIN32* oldest = nullptr;
    for (HTTP_REQ_CONTEXT* request = AsyncRequest_Head(); request != nullptr; request = request->next) {
        const int32_t state = request->state;
        // A range check: it relies on the parked states lying together, with the POST one lowest
        // and the CUSTOM one highest. The loop does not stop at a match, because the last one
        // found is the oldest.
        if (request->active != 0 && state >= ASYNC_STATE_PARKED_POST && state <= ASYNC_STATE_PARKED_CUSTOM)
            oldest = static_cast<HTTP_REQ_CONTEXT_WIN32*>(request);
    }
    return oldest;
}

}  // namespace

HTTP_REQ_CONTEXT_WIN32::HTTP_REQ_CONTEXT_WIN32(const char* url, HttpRequestKind requestKind,
                                               AsyncProcessCallback completion, AsyncCleanupCallback cleanupCallback,
                                               void* user)
    : HTTP_REQ_CONTEXT(url, kRequestBufferSize, completion, cleanupCallback, user), kind(requestKind)
{}

int32_t HTTP_Get(const char* url, AsyncProcessCallback completion, AsyncCleanupCallback cleanup, void* userData)
{
    if (!LibraryReady()) return -1;
    return Launch(new HTTP_REQ_CONTEXT_WIN32(url, HTTP_KIND_GET, completion, cleanup, userData));
}

int32_t HTTP_Post(const char* url, const char* bodyText, AsyncProcessCallback completion, AsyncCleanupCallback cleanup,
                  void* userData)
{
    if (!LibraryReady()) return -1;
    auto* request = new HTTP_REQ_CONTEXT_WIN32(url, HTTP_KIND_POST, completion, cleanup, userData);
    // Set even for a null text, so that a POST without text still goes out with an empty body.
    request->hasBody = true;
    // Copied, because the worker reads the body after this call has returned and the script's
    // string may be gone by then.
    if (bodyText != nullptr) request->body.assign(bodyText, bodyText + std::strlen(bodyText));
    return Launch(request);
}

int32_t HTTP_Request(const char* url, const char* method, const char* headers, const uint8_t* body, int32_t bodyLength,
                     AsyncProcessCallback completion, AsyncCleanupCallback cleanup, void* userData, bool noCookies)
{
    if (!LibraryReady()) return -1;
    auto* request = new HTTP_REQ_CONTEXT_FULL(url, completion, cleanup, userData);
    request->method = method != nullptr ? method : "GET";
    request->headerText = headers != nullptr ? headers : "";
    request->noCookies = noCookies;
    if (body != nullptr) {
        // A negative length means the body is text ended by a zero byte. Otherwise exactly
        // bodyLength bytes are taken, zeros included.
        const size_t length =
            bodyLength < 0 ? std::strlen(reinterpret_cast<const char*>(body)) : static_cast<size_t>(bodyLength);
        request->body.assign(body, body + length);
        request->hasBody = true;
    }
    return Launch(request);
}

// Runs in two passes: finished threads are joined and their rows freed first, then parked requests
// take the free rows, oldest first. In the other order a waiting request would lose a turn.
void HTTP_UpdateThreads()
{
    for (int32_t i = 0; i < g_ThreadCount;) {
        HTTP_REQ_CONTEXT_WIN32* request = g_Threads[i].request;
        if (!request->finished.load()) {
            ++i;
            continue;
        }
        // After the join the worker can no longer write to the record, so errorText can be read
        // and the state changed without a lock.
        KernelThread_Join(&g_Threads[i].thread);
        if (!request->errorText.empty() && g_HttpInUse)
            g_DebugConsole->Output("HttpError:%s\n", request->errorText.c_str());
        request->state = ASYNC_STATE_COMPLETED;
        // The last row fills the gap, and i stays put so that the moved row is looked at too. With
        // 3 rows and row 0 finished, row 2 moves to 0, the count becomes 2 and row 0 is checked
        // again.
        g_Threads[i] = g_Threads[--g_ThreadCount];
    }
    while (g_ThreadCount < kMaxThreads) {
        HTTP_REQ_CONTEXT_WIN32* parked = OldestParked();
        if (parked == nullptr) break;
        // Leaves the parked range before the thread starts. Otherwise OldestParked would find the
        // same request again and the loop would not move on.
        parked->state = ASYNC_STATE_CREATED;
        // Its id was handed out already: a thread that cannot be made ends
        // the request with a failure event rather than none.
        if (StartThread(parked) == StartResult::FAILED) {
            // A text here is what makes the completions report status -1.
            parked->errorText = "Create Http Thread: no thread could be started\n";
            parked->status = 0;
            parked->state = ASYNC_STATE_COMPLETED;
        }
    }
}

int32_t HTTP_RunningThreads() { return g_ThreadCount; }

void HTTP_StopAll()
{
    // All flags are raised before the first join, so the transfers wind down side by side and the
    // wait is not the sum of them all.
    for (int32_t i = 0; i < g_ThreadCount; ++i) g_Threads[i].request->abort = true;
    for (int32_t i = 0; i < g_ThreadCount; ++i) KernelThread_Join(&g_Threads[i].thread);
    g_ThreadCount = 0;
    g_HttpInUse = false;
}

// A view into the record's own buffer, not a copy. GrowBuffer may replace that buffer, so use the
// view only once the worker has finished, and not beyond the life of the record.
std::span<const uint8_t> HTTP_ReceivedBytes(const HTTP_REQ_CONTEXT* request)
{
    if (request->buffer == nullptr) return {};
    return {request->buffer, static_cast<size_t>(request->dataLength.load())};
}
