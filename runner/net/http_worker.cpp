/*
 * Carries out one HTTP transfer on its own thread and stores the outcome in the request's record.
 * HTTP_Worker calls Run, which checks the address, describes the transfer and performs it with a
 * RecordSink; the sink takes the status and headers first and then appends the body piece by
 * piece. Errors are not returned but left as text in errorText. The main thread may treat the
 * record as complete only after the finished flag is set, which is the worker's last step.
 */
#include "runner/net/http_worker.h"

#include <climits>
#include <cstring>

#include "platform/net/http_transfer.h"
#include "runner/net/http.h"

namespace {

constexpr const char* kUserAgent = "Quillwork HTTP";
constexpr size_t kReadChunk = 32768;

// Fills the record as the response arrives. Only this thread writes it.
class RecordSink final : public HttpTransferSink {
public:
    explicit RecordSink(HTTP_REQ_CONTEXT_WIN32* request) : m_request(request) {}

    void OnResponseHeaders(int32_t status, int64_t contentLength, const std::string& headerBlock) override
    {
        m_request->status = status;
        m_request->responded = true;
        m_request->SetResponseHeaders(headerBlock.c_str());
        // A negative length, or one too large for the buffer, is not recorded; the buffer then
        // grows as data arrives. The strict upper bound also keeps length + 1 from overflowing.
        if (contentLength >= 0 && contentLength < INT32_MAX) {
            const auto length = static_cast<int32_t>(contentLength);
            m_request->contentLength = length;
            // Makes room for the announced body at once, which spares Append repeated growing. A
            // failure is not handled here, because Append checks the capacity again before each
            // copy.
            if (m_request->bufferCapacity < length) m_request->GrowBuffer(length + 1);
        }
        m_request->state = ASYNC_STATE_RECEIVING;
    }

    // Returning false tells the transfer that the body could not be stored; the reason is then
    // already in errorText.
    bool OnBody(const uint8_t* bytes, size_t count) override
    {
        // Pieces of at most one read chunk, as the record's progress counts them.
        while (count > 0) {
            const size_t piece = count < kReadChunk ? count : kReadChunk;
            if (!Append(bytes, static_cast<int32_t>(piece))) return false;
            bytes += piece;
            count -= piece;
        }
        return true;
    }

private:
    bool Append(const uint8_t* bytes, int32_t count)
    {
        const int32_t received = m_request->dataLength.load();
        // Written as a subtraction because received + count could overflow the 32-bit length.
        if (count > INT32_MAX - received) return Fail("the response is too large");
        if (m_request->bufferCapacity - received < count) {
            // Grows by half, or to the exact need if that is more, and is worked out in 64 bits so
            // that it cannot wrap. A capacity of 131072 becomes 196608.
            int64_t capacity = static_cast<int64_t>(m_request->bufferCapacity) * 3 / 2;
            if (capacity < static_cast<int64_t>(received) + count) capacity = static_cast<int64_t>(received) + count;
            if (capacity > INT32_MAX) capacity = INT32_MAX;
            if (!m_request->GrowBuffer(static_cast<int32_t>(capacity))) return Fail("out of memory");
        }
        std::memcpy(m_request->buffer + received, bytes, static_cast<size_t>(count));
        // Raised only after the bytes are in place, so a reader of the count never sees bytes that
        // have not been copied.
        m_request->dataLength = received + count;
        return true;
    }

    bool Fail(const char* text)
    {
        m_request->errorText = std::string("InternetReadFile: ") + text + "\n";
        return false;
    }

    HTTP_REQ_CONTEXT_WIN32* m_request;
};

void Run(HTTP_REQ_CONTEXT_WIN32* request)
{
    // Only custom requests have a method, headers and a cookie choice of their own, and the kind
    // decides whether the cast is valid.
    const auto* full = request->kind == HTTP_KIND_CUSTOM ? static_cast<const HTTP_REQ_CONTEXT_FULL*>(request) : nullptr;
    HttpUrlParts parts;
    if (!HttpTransfer_CrackUrl(request->name, &parts)) {
        request->errorText = "InternetCanonicalizeUrl: the address cannot be read\n";
        // Leaves responded unset, so HTTP_Worker reports status 0.
        return;
    }

    HttpTransfer transfer;
    transfer.url = request->name;
    transfer.userAgent = kUserAgent;
    // The flag HTTP_StopAll raises from the main thread to end a running transfer.
    transfer.abort = &request->abort;
    if (request->hasBody) {
        // The transfer only points into the record, so the body, method and headers must not
        // change until it has been performed.
        transfer.body = request->body.data();
        transfer.bodyLength = request->body.size();
    }
    if (full != nullptr) {
        transfer.method = full->method.c_str();
        transfer.headerText = full->headerText.c_str();
        transfer.noCookies = full->noCookies;
        // Other methods, such as PUT, leave the state unchanged until the response headers arrive.
        if (full->method == "POST")
            request->state = ASYNC_STATE_SENT_POST;
        else if (full->method == "GET")
            request->state = ASYNC_STATE_SENT;
    } else if (request->kind == HTTP_KIND_POST) {
        transfer.method = "POST";
        transfer.headerText = "Content-Type: application/x-www-form-urlencoded\r\n";
        // An empty vector may give a null pointer. A non-null one with length 0 keeps this a POST
        // with an empty body.
        if (transfer.body == nullptr) transfer.body = reinterpret_cast<const uint8_t*>("");
        request->state = ASYNC_STATE_SENT;
    } else {
        request->state = ASYNC_STATE_SENT;
    }

    RecordSink sink(request);
    const HttpTransferOutcome outcome = HttpTransfer_Perform(transfer, sink);
    // A text already set by the sink says more precisely why the transfer stopped, so it is kept.
    if (!outcome.ok && request->errorText.empty()) request->errorText = outcome.stage + ": " + outcome.error + "\n";
}

}  // namespace

void HTTP_Worker(void* argument)
{
    auto* request = static_cast<HTTP_REQ_CONTEXT_WIN32*>(argument);
    Run(request);
    // No status was read: a failed request says so, never 200.
    if (!request->responded) request->status = 0;
    // From here on HTTP_UpdateThreads may join this thread and complete the request, so nothing
    // may touch the record afterwards.
    request->finished = true;
}
