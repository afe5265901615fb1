/*
 * Keeps asynchronous requests in one singly linked list with a head, a tail and an id counter,
 * changed under AsyncRequest_Mutex. A posted event becomes a record whose user data is a small
 * block with its map, sub-type and buffer, linked as already completed. The process callback later
 * reads that block and the cleanup callback frees it along with the map and buffer, so cleanup has
 * to run before the record is deleted. Records leave one at a time through AsyncRequest_Unlink, or
 * all together through AsyncEvent_DropPosted.
 */
#include "runner/collections/async_queue.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "runner/collections/ds_entry_points.h"
#include "runner/collections/ds_registry.h"

AsyncRequestHooks g_AsyncRequestHooks;

namespace {

// Head and tail are null together when the list is empty; linking, unlinking and dropping each
// keep that true.
HTTP_REQ_CONTEXT* g_RequestHead = nullptr;
// Posted events append: the tail is kept, so a step's many posts cost no walk.
HTTP_REQ_CONTEXT* g_RequestTail = nullptr;
int32_t g_NextRequestId = 0;

// The user data of a posted event.
struct PostedEvent {
    int32_t map;
    int32_t subtype;
    int32_t buffer;  // -1 none
};

// Hands out the map index but keeps it in the user data, since PostedEvent_Cleanup still needs it.
int32_t PostedEvent_Process(HTTP_REQ_CONTEXT*, void* userData, int32_t* map)
{
    const auto* posted = static_cast<const PostedEvent*>(userData);
    *map = posted->map;
    return posted->subtype;
}

void PostedEvent_Cleanup(HTTP_REQ_CONTEXT* request)
{
    auto* posted = static_cast<PostedEvent*>(request->userData);
    if (posted == nullptr) return;
    // Gone already when the event ran; still there when the record is dropped unrun.
    DsMap_DestroyIndex(posted->map);
    if (posted->buffer >= 0 && g_AsyncRequestHooks.freeBuffer != nullptr)
        g_AsyncRequestHooks.freeBuffer(posted->buffer);
    delete posted;
    // A second cleanup of the same record then stops at the null check above.
    request->userData = nullptr;
}

HTTP_REQ_CONTEXT* Post(int32_t map, int32_t buffer, int32_t subtype)
{
    // The braces follow the field order of PostedEvent (map, subtype, buffer), which is not the
    // parameter order of Post.
    auto* request = new HTTP_REQ_CONTEXT(nullptr, 0, PostedEvent_Process, PostedEvent_Cleanup,
                                         new PostedEvent{map, subtype, buffer});
    // Complete from the start, so no walk sees it half made.
    AsyncRequest_Link(request, true, ASYNC_STATE_COMPLETED);
    return request;
}

}  // namespace

HTTP_REQ_CONTEXT::HTTP_REQ_CONTEXT(const char* requestName, int32_t bufferSize, AsyncProcessCallback processCallback,
                                   AsyncCleanupCallback cleanupCallback, void* user)
    : userData(user), process(processCallback), cleanup(cleanupCallback)
{
    if (bufferSize > 0) {
        buffer = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(bufferSize)));
        if (buffer != nullptr) {
            std::memset(buffer, 0xFF, static_cast<size_t>(bufferSize));
            // Set only when the allocation worked, so a failed one leaves a null buffer with
            // capacity 0.
            bufferCapacity = bufferSize;
        }
    }
    if (requestName != nullptr) name = strdup(requestName);
    headerMap = DsMap_CreateFromPairArray(nullptr, 0);
}

// Does not run the cleanup callback; user data must be released before the delete.
HTTP_REQ_CONTEXT::~HTTP_REQ_CONTEXT() { Release(); }

void HTTP_REQ_CONTEXT::Release()
{
    std::free(buffer);
    buffer = nullptr;
    bufferCapacity = 0;
    std::free(name);
    name = nullptr;
    if (headerMap >= 0) DsMap_DestroyIndex(headerMap);
    headerMap = -1;
}

void HTTP_REQ_CONTEXT::SetResponseHeaders(const char* text)
{
    if (text == nullptr || headerMap < 0) return;
    // Held over the whole block, and taken again inside by each DsMap_AddString, so the lock has
    // to nest.
    DsLockScope lock;
    const char* cursor = text;
    while (*cursor != '\0') {
        const size_t length = std::strcspn(cursor, "\r\n");
        const std::string line(cursor, length);
        cursor += length;
        while (*cursor == '\r' || *cursor == '\n') ++cursor;
        // For "HTTP/1.1 200 OK\r\nServer: abc" the first line has no ": " and is skipped; the
        // second splits at 6, giving key "Server" and, from offset 8, value "abc".
        const size_t colon = line.find(": ");
        if (colon == std::string::npos) continue;
        const std::string key = line.substr(0, colon);
        DsMap_AddString(headerMap, key.c_str(), line.c_str() + colon + 2);
    }
}

bool HTTP_REQ_CONTEXT::GrowBuffer(int32_t capacity)
{
    if (capacity <= bufferCapacity) return true;
    auto* grown = static_cast<uint8_t*>(std::realloc(buffer, static_cast<size_t>(capacity)));
    // A failed realloc leaves the old block valid, so buffer and capacity stay as they were.
    if (grown == nullptr) return false;
    buffer = grown;
    bufferCapacity = capacity;
    return true;
}

Mutex& AsyncRequest_Mutex()
{
    static Mutex mutex("HttpMutex");
    return mutex;
}

int32_t AsyncRequest_Link(HTTP_REQ_CONTEXT* request, bool append, int32_t state)
{
    MutexLock lock(AsyncRequest_Mutex());
    request->id = g_NextRequestId++;
    request->state = state;
    request->next = nullptr;
    // An append to an empty list takes the other branch, which sets both ends. Appending A and B
    // and then pushing C gives C, A, B with B as the tail.
    if (append && g_RequestTail != nullptr) {
        g_RequestTail->next = request;
        g_RequestTail = request;
    } else {
        request->next = g_RequestHead;
        g_RequestHead = request;
        if (g_RequestTail == nullptr) g_RequestTail = request;
    }
    return request->id;
}

bool AsyncRequest_Unlink(HTTP_REQ_CONTEXT* request, HTTP_REQ_CONTEXT* previous)
{
    MutexLock lock(AsyncRequest_Mutex());
    // A hint that no longer precedes the record is dropped and the list is searched from the head.
    if (previous == nullptr || previous->next != request) {
        previous = nullptr;
        if (g_RequestHead != request) {
            previous = g_RequestHead;
            while (previous != nullptr && previous->next != request) previous = previous->next;
            if (previous == nullptr) return false;
        }
    }
    (previous != nullptr ? previous->next : g_RequestHead) = request->next;
    // Removing the last record moves the tail back to its predecessor, or to null when it was the
    // only one.
    if (g_RequestTail == request) g_RequestTail = previous;
    request->next = nullptr;
    return true;
}

void AsyncRequest_Remove(HTTP_REQ_CONTEXT* request)
{
    if (request != nullptr && AsyncRequest_Unlink(request)) delete request;
}

int32_t AsyncRequest_NextId()
{
    // The id is only read, not reserved: another thread may link a record first and take it.
    MutexLock lock(AsyncRequest_Mutex());
    return g_NextRequestId;
}

int32_t* AsyncRequest_NextIdCounter() { return &g_NextRequestId; }

HTTP_REQ_CONTEXT* AsyncRequest_Head() { return g_RequestHead; }

HTTP_REQ_CONTEXT* AsyncEvent_Post(int32_t map, int32_t subtype) { return Post(map, -1, subtype); }

HTTP_REQ_CONTEXT* AsyncEvent_PostWithBuffer(int32_t map, int32_t buffer, int32_t subtype)
{
    return Post(map, buffer, subtype);
}

void AsyncEvent_DropPosted()
{
    HTTP_REQ_CONTEXT* request = nullptr;
    {
        // Only detaching the chain needs the mutex; the cleanups below run without it.
        MutexLock lock(AsyncRequest_Mutex());
        request = g_RequestHead;
        g_RequestHead = nullptr;
        g_RequestTail = nullptr;
        g_NextRequestId = 0;
    }
    while (request != nullptr) {
        // Read before the delete, which takes the link with it.
        HTTP_REQ_CONTEXT* next = request->next;
        if (request->cleanup != nullptr) request->cleanup(request);
        delete request;
        request = next;
    }
}

void AsyncRequestHooks_UpdateThreads()
{
    if (g_AsyncRequestHooks.updateThreads != nullptr) g_AsyncRequestHooks.updateThreads();
}
