// The request list: every result of work that finishes outside the step (an
// HTTP transfer, a dialog, an image load, socket traffic, an event game code
// posts) is a record here until the asynchronous phase of a step
// (runner/events/async_events.h) hands it to game code as an Other event 60
// to 80 with its data map, then deletes it.
//
// Records are made and completed from any thread; the list and the id
// counter are guarded by "HttpMutex", always taken before "DsMutex".
#pragma once

#include <atomic>
#include <cstdint>

#include "runner/core/mutex.h"

struct HTTP_REQ_CONTEXT;

// Builds the event's map, stores its index through `map` and answers the
// event's sub-type; one below 60 delivers nothing (the map is still destroyed).
using AsyncProcessCallback = int32_t (*)(HTTP_REQ_CONTEXT* request, void* userData, int32_t* map);
// Releases the producer's user data before the record is deleted.
using AsyncCleanupCallback = void (*)(HTTP_REQ_CONTEXT* request);
// Called on every pass of the walk while the record is listed (main thread).
using AsyncPollCallback = void (*)(HTTP_REQ_CONTEXT* request);

// The walk acts on 3 and 7 only; the others are the producers'.
enum AsyncRequestState : int32_t {
    ASYNC_STATE_CREATED = 1,
    ASYNC_STATE_RECEIVING = 3,  // an HTTP body is arriving: a progress event each step
    ASYNC_STATE_SENT = 5,
    ASYNC_STATE_SENT_POST = 6,
    ASYNC_STATE_COMPLETED = 7,  // delivered and deleted by the next walk
    ASYNC_STATE_PARKED_POST = 8,
    ASYNC_STATE_PARKED_GET = 9,
    ASYNC_STATE_PARKED_CUSTOM = 10,
};

// The base of every asynchronous request. A producer makes one (or a
// subclass), sets its own fields and then links it with AsyncRequest_Link;
// from then on the list owns it.
struct HTTP_REQ_CONTEXT {
    // A buffer of bufferSize bytes (filled with 0xFF) when bufferSize is above
    // 0; a new empty header map in every case. The name (null allowed) is copied.
    HTTP_REQ_CONTEXT(const char* name, int32_t bufferSize, AsyncProcessCallback process, AsyncCleanupCallback cleanup,
                     void* userData);
    virtual ~HTTP_REQ_CONTEXT();
    HTTP_REQ_CONTEXT(const HTTP_REQ_CONTEXT&) = delete;
    HTTP_REQ_CONTEXT& operator=(const HTTP_REQ_CONTEXT&) = delete;

    // Frees the buffer and the name and destroys the header map; the record
    // stays linked. Safe to call twice.
    void Release();
    // Adds "Name: value" lines of a raw header block (CR or LF separated) to
    // the header map; lines without ": " (the status line) are passed over,
    // and a repeated name keeps its first value. Null adds nothing.
    void SetResponseHeaders(const char* text);
    // Grows (never shrinks) the buffer to the capacity, keeping its bytes;
    // false when the memory cannot be had.
    bool GrowBuffer(int32_t capacity);

    HTTP_REQ_CONTEXT* next = nullptr;
    uint8_t* buffer = nullptr;
    void* userData = nullptr;
    char* name = nullptr;
    AsyncProcessCallback process = nullptr;
    AsyncCleanupCallback cleanup = nullptr;
    AsyncPollCallback poll = nullptr;
    uint8_t active = 1;
    // Written by producer threads, read by the walk: whole words, no lock.
    std::atomic<int32_t> state{ASYNC_STATE_CREATED};
    int32_t id = -1;  // given when the record is linked
    std::atomic<int32_t> status{200};
    int32_t headerMap = -1;
    int32_t bufferCapacity = 0;
    std::atomic<int32_t> dataLength{0};
    std::atomic<int32_t> contentLength{-1};
};

// Links the record in the given state and gives it the next id (its answer),
// under "HttpMutex": appended at the tail when `append` (posted events),
// else pushed at the head, so other producers' records run newest first.
int32_t AsyncRequest_Link(HTTP_REQ_CONTEXT* request, bool append, int32_t state = ASYNC_STATE_CREATED);
// Unlinks the record and deletes it; a record not in the list is left alone.
void AsyncRequest_Remove(HTTP_REQ_CONTEXT* request);
// Unlinks without deleting; false when the record is not in the list.
// `previous`, when not null and still before it, saves the search.
bool AsyncRequest_Unlink(HTTP_REQ_CONTEXT* request, HTTP_REQ_CONTEXT* previous = nullptr);
// The id the next record will take.
int32_t AsyncRequest_NextId();
// The counter itself, for native extension modules that read it.
int32_t* AsyncRequest_NextIdCounter();
HTTP_REQ_CONTEXT* AsyncRequest_Head();
// "HttpMutex": re-entrant, made on first use.
Mutex& AsyncRequest_Mutex();

// Queues an already completed event with the map (which now belongs to the
// event and is destroyed after it); answers the record. WithBuffer also
// frees the buffer (an index of the buffer table) after the event.
HTTP_REQ_CONTEXT* AsyncEvent_Post(int32_t map, int32_t subtype);
HTTP_REQ_CONTEXT* AsyncEvent_PostWithBuffer(int32_t map, int32_t buffer, int32_t subtype);

// Deletes every record (a reset, shut-down), running each one's cleanup;
// their event maps are not made, and ids start again from 0. Producers stop
// their own workers first.
void AsyncEvent_DropPosted();

// What the list needs of higher layers, filled at start-up; null-safe.
struct AsyncRequestHooks {
    // Reaps finished HTTP workers and starts parked requests (the walk's first act).
    void (*updateThreads)() = nullptr;
    // Frees a buffer of the buffer table (events posted with a buffer).
    void (*freeBuffer)(int32_t buffer) = nullptr;
};
extern AsyncRequestHooks g_AsyncRequestHooks;
void AsyncRequestHooks_UpdateThreads();
