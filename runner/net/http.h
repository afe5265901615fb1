// HTTP requests: each one a record of the request list
// (runner/collections/async_queue.h) worked by a thread of its own, at most
// eight at once; further requests wait parked and start oldest first as
// threads end. The result reaches game code as asynchronous event 62 (or
// whatever the caller's completion answers); while the body arrives, each
// step raises a progress event with status 1.
//
// For other subsystems (sprites from an address, extensions): HTTP_Get with
// a completion of their own is "fetch this URL, tell me when done". The
// completion runs on the main thread in the asynchronous phase; it reads the
// bytes with HTTP_ReceivedBytes, builds its map (DsMap_CreateFromPairs),
// stores its index and answers the event's sub-type (62, 60, ...).
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "runner/collections/async_queue.h"

enum HttpRequestKind : int32_t { HTTP_KIND_GET, HTTP_KIND_POST, HTTP_KIND_CUSTOM };

// The record of one request. Made and started on the main thread; while
// its worker runs, the worker alone writes it (state, status, lengths,
// buffer, error text), and the main thread reads only the atomics until it
// has seen `finished` and joined the thread.
struct HTTP_REQ_CONTEXT_WIN32 : HTTP_REQ_CONTEXT {
    HTTP_REQ_CONTEXT_WIN32(const char* url, HttpRequestKind requestKind, AsyncProcessCallback completion,
                           AsyncCleanupCallback cleanupCallback, void* user);

    HttpRequestKind kind;
    std::vector<uint8_t> body;  // sent when hasBody
    bool hasBody = false;
    bool responded = false;     // a status and headers were read
    std::string errorText;      // the first failure, "<stage>: <text>\n"
    std::atomic<bool> abort{false};
    std::atomic<bool> finished{false};
};

// A request of http_request: its own method and header lines.
struct HTTP_REQ_CONTEXT_FULL : HTTP_REQ_CONTEXT_WIN32 {
    HTTP_REQ_CONTEXT_FULL(const char* url, AsyncProcessCallback completion, AsyncCleanupCallback cleanupCallback,
                          void* user)
        : HTTP_REQ_CONTEXT_WIN32(url, HTTP_KIND_CUSTOM, completion, cleanupCallback, user)
    {}

    std::string method;
    std::string headerText;  // lines ended by CR LF
    bool noCookies = false;
};

// Each answers the new request's id, or -1 when no request could be made
// (then no event will come for it). A request with no free thread is parked.
int32_t HTTP_Get(const char* url, AsyncProcessCallback completion, AsyncCleanupCallback cleanup, void* userData);
// The text (null: none) is sent as it is, as form data.
int32_t HTTP_Post(const char* url, const char* bodyText, AsyncProcessCallback completion, AsyncCleanupCallback cleanup,
                  void* userData);
// bodyLength below 0 takes the body as zero-terminated text; a null body sends none.
int32_t HTTP_Request(const char* url, const char* method, const char* headers, const uint8_t* body, int32_t bodyLength,
                     AsyncProcessCallback completion, AsyncCleanupCallback cleanup, void* userData, bool noCookies);

// A download for another subsystem: the completion gets a copy of the body
// (null on failure or an empty body; it owns the copy, delete[]) and the
// http status (0 when none was read), on the main thread. False when no
// request could be made; then the completion is never called.
using HttpBytesCompletion = void (*)(uint8_t* data, uint32_t size, int32_t httpStatus, int64_t user);
bool HTTP_Download(const char* address, HttpBytesCompletion completion, int64_t user);

// Main thread, first act of the asynchronous phase: requests whose threads
// have ended become completed (state 7), and parked requests take the freed
// threads, oldest first.
void HTTP_UpdateThreads();
// Running request threads.
int32_t HTTP_RunningThreads();
// Stops every running request and waits for its thread (a reset); the
// records stay in the request list for its owner to drop.
void HTTP_StopAll();

// The received body of a request (valid inside its completion).
std::span<const uint8_t> HTTP_ReceivedBytes(const HTTP_REQ_CONTEXT* request);

// The header lines of a ds_map for http_request. A "Content-Length" key (any
// case) lowers *bodyLength to its number (an exact-case key is also written
// with that length); a "Cookie" key (any case) sets *noCookies. Either
// pointer may be null. A map index that names no map gives "".
std::string HTTP_BuildHeaderString(int32_t map, int32_t* bodyLength, bool* noCookies);

// The completions of the built-ins: event 62 with "id", "url", "result",
// "http_status", "response_headers" and "status" (0 done, -1 failed).
// Text: the body as text. File: the body written to the path in the user
// data (a malloc'd copy, freed by HTTP_FreePathUserData), only when a
// response arrived. Buffer: the body copied into the buffer (index in the
// user data) at its position, "result" the position after it.
int32_t HTTP_OnTextComplete(HTTP_REQ_CONTEXT* request, void* userData, int32_t* map);
int32_t HTTP_OnFileComplete(HTTP_REQ_CONTEXT* request, void* userData, int32_t* map);
int32_t HTTP_OnBufferComplete(HTTP_REQ_CONTEXT* request, void* userData, int32_t* map);
void HTTP_FreePathUserData(HTTP_REQ_CONTEXT* request);

// Set by the built-ins and the image loaders: only then are the workers'
// error texts written to the debug console.
extern bool g_HttpInUse;
