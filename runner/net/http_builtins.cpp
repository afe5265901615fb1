/*
 * Turns script calls into HTTP requests and answers each with the request's id. A requesting
 * built-in starts with Begin, which puts -1 in the result, then reads its arguments and checks the
 * address; any early return from there leaves the -1 standing. What passes goes to HTTP_Get,
 * HTTP_Post or HTTP_Request together with a completion, which builds the event map once the
 * transfer has ended. Data a completion needs later, a file path or a buffer index, travels as the
 * request's user data.
 */
#include "runner/net/http_builtins.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "runner/buffers/buffer.h"
#include "runner/buffers/buffer_table.h"
#include "runner/core/command_line.h"
#include "runner/core/error/error.h"
#include "runner/core/value/value.h"
#include "runner/net/http.h"
#include "runner/script/argument_getters.h"
#include "runner/storage/load_save.h"
#include "runner/storage/save_path.h"

namespace {

constexpr size_t kPathCapacity = 1024;

// Live wallpapers make no requests: the error, then (where it returns) on as usual.
void CheckWallpaper(const char* name)
{
    if (g_RunnerOptions.wallpaper) Error_Show("Error :: %s invalid in a Live Wallpaper\n", name);
}

// Sets g_HttpInUse even when the address is refused afterwards; HTTP_UpdateThreads prints transfer
// errors only while that flag is set.
void Begin(const char* name, RValue& result)
{
    CheckWallpaper(name);
    g_HttpInUse = true;
    RValue_InitReal(&result, -1.0);
}

bool AcceptedUrl(const char* url)
{
    return url != nullptr && (std::strncmp(url, "http://", 7) == 0 || std::strncmp(url, "https://", 8) == 0);
}

void Answer(RValue& result, int32_t id) { RValue_InitReal(&result, static_cast<double>(id)); }

bool BufferExists(int32_t index) { return Buffer_Get(index) != nullptr; }

}  // namespace

void F_HttpGet(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    Begin("http_get", result);
    const char* url = Arg_GetString(args, 0);
    if (!AcceptedUrl(url)) return;
    Answer(result, HTTP_Get(url, HTTP_OnTextComplete, nullptr, nullptr));
}

void F_HttpPostString(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    Begin("http_post_string", result);
    const char* url = Arg_GetString(args, 0);
    const char* body = Arg_GetString(args, 1);
    if (!AcceptedUrl(url)) return;
    Answer(result, HTTP_Post(url, body, HTTP_OnTextComplete, nullptr, nullptr));
}

void F_HttpGetFile(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    Begin("http_get_file", result);
    const char* url = Arg_GetString(args, 0);
    const char* destination = Arg_GetString(args, 1);
    if (!AcceptedUrl(url)) return;
    char path[kPathCapacity];
    if (!LoadSave_ResolveSavePath(path, sizeof path, destination)) return;
    // The folders are there from now on, whatever the transfer does.
    LoadSave_MakePathDirectories(path);
    // The path array is gone when this function returns, long before the transfer ends, so the
    // request gets a heap copy. HTTP_FreePathUserData releases it with free, which is why it is
    // made with strdup.
    char* owned = strdup(path);
    const int32_t id = HTTP_Get(url, HTTP_OnFileComplete, HTTP_FreePathUserData, owned);
    // Without a request no completion will use the copy, so it is released here.
    if (id < 0) std::free(owned);
    Answer(result, id);
}

void F_HttpRequest(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    Begin("http_request", result);
    const char* url = Arg_GetString(args, 0);
    const std::string method = Arg_GetString(args, 1);
    const auto headerMap = static_cast<int32_t>(Arg_GetRef(args, 2, REFTYPE_DS_MAP));

    const uint8_t* body = nullptr;
    int32_t bodyLength = -1;
    IBuffer* buffer = nullptr;
    int32_t bufferIndex = -1;
    const RValue* bodyArgument = &args[3];
    // A text argument is the body itself; anything else is taken as a buffer reference.
    if (RValue_Kind(bodyArgument) == VALUE_STRING && bodyArgument->str != nullptr &&
        bodyArgument->str->m_pText != nullptr) {
        body = reinterpret_cast<const uint8_t*>(bodyArgument->str->m_pText);
        // A Content-Length in the headers can shorten the text, never lengthen it.
        bodyLength = static_cast<int32_t>(std::strlen(bodyArgument->str->m_pText));
    } else {
        bufferIndex = Arg_GetRefValidated(args, 3, REFTYPE_BUFFER, BufferExists);
        buffer = Buffer_Get(bufferIndex);
        // An empty buffer leaves the length at -1, since it is there to receive and not to send.
        if (buffer != nullptr && buffer->UsedSize() != 0) bodyLength = buffer->UsedSize();
    }
    bool noCookies = false;
    // Has to run before the body is handed over: it may lower bodyLength and decides noCookies.
    // With a text of 10 bytes and a Content-Length of 4, only 4 bytes are sent.
    const std::string headers = HTTP_BuildHeaderString(headerMap, &bodyLength, &noCookies);
    if (!AcceptedUrl(url)) return;

    if (buffer != nullptr && buffer->UsedSize() != 0) {
        // HTTP_Request copies these bytes into its record, so the script may change the buffer as
        // soon as the call returns.
        body = buffer->Data();
    } else if (buffer != nullptr) {
        // The response goes into this buffer; it stays until the event.
        ++buffer->asyncUsers;
        // The index goes along in place of a pointer, so HTTP_OnBufferComplete looks the buffer up
        // again and notices when it no longer exists.
        const int32_t id =
            HTTP_Request(url, method.c_str(), headers.c_str(), nullptr, -1, HTTP_OnBufferComplete, nullptr,
                         reinterpret_cast<void*>(static_cast<intptr_t>(bufferIndex)), noCookies);
        // No completion will run for a request that was not made, so the count raised above is
        // taken back here.
        if (id < 0) --buffer->asyncUsers;
        Answer(result, id);
        return;
    }
    // Reached with a text, a filled buffer or no body at all. Without a body the length is forced
    // to -1, whatever limit the header map set.
    Answer(result, HTTP_Request(url, method.c_str(), headers.c_str(), body, body != nullptr ? bodyLength : -1,
                                HTTP_OnTextComplete, nullptr, nullptr, noCookies));
}

// Makes no request, so it skips Begin and leaves g_HttpInUse as it was.
void F_HttpGetRequestCrossorigin(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    CheckWallpaper("http_get_request_crossorigin");
    RValue_InitString(&result, "");
}

void F_HttpSetRequestCrossorigin(RValue&, CInstance*, CInstance*, int32_t, RValue*)
{
    CheckWallpaper("http_set_request_crossorigin");
}
