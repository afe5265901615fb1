// The request header lines of http_request, from a ds_map.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "runner/collections/ds_entry_points.h"
#include "runner/collections/ds_map.h"
#include "runner/collections/ds_registry.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/value/value.h"
#include "runner/core/value/value_text.h"
#include "runner/net/http.h"

namespace {

// RValue_AppendString allocates the text and moves the cursor to its end, so the length is the
// distance between the two pointers. The block comes from the memory manager and has to go back
// through MM_Free, after the copy is made.
std::string TextOf(const RValue* value)
{
    char* base = nullptr;
    char* cursor = nullptr;
    int32_t capacity = 0;
    RValue_AppendString(&cursor, &base, &capacity, value);
    std::string text(base, static_cast<size_t>(cursor - base));
    MM_Free(base);
    return text;
}

}  // namespace

// Returns one "key: value" line per pair, each ended by CR LF. Without a map the text is empty and
// bodyLength and noCookies stay as the caller set them.
std::string HTTP_BuildHeaderString(int32_t map, int32_t* bodyLength, bool* noCookies)
{
    // Held for the whole function, so the map cannot change or go away while it is walked.
    DsLockScope lock;
    const CDS_Map* headers = DsMap_Get(map);
    if (headers == nullptr) return {};
    struct Line {
        std::string key;
        std::string value;
        bool stringKey;
    };
    std::string text;
    // First the limits the pairs set, then the lines: an exact "Content-Length"
    // is written with the length the body is cut to, whichever pair set it.
    std::vector<Line> lines;
    headers->ForEach([&](const DsMapEntry& entry) {
        Line line{TextOf(&entry.key), TextOf(&entry.value), RValue_Kind(&entry.key) == VALUE_STRING};
        // Any spelling of the key limits the body, but only the exact "Content-Length" has its
        // value rewritten below. With a body of 10 bytes, "4" gives 4 in both places, while "50"
        // leaves the body at 10 and the line says 10.
        if (line.stringKey && bodyLength != nullptr && strcasecmp(line.key.c_str(), "Content-Length") == 0) {
            // Capped before the cast, so that a huge number becomes INT32_MAX and does not wrap.
            const long long limit = std::min<long long>(std::strtoll(line.value.c_str(), nullptr, 10), INT32_MAX);
            // A length of -1 means none is known yet, so the first limit replaces it; after that
            // only a smaller one does. Negative limits are ignored.
            if (limit >= 0 && (*bodyLength < 0 || *bodyLength > limit)) *bodyLength = static_cast<int32_t>(limit);
        }
        if (line.stringKey && noCookies != nullptr && strcasecmp(line.key.c_str(), "Cookie") == 0) *noCookies = true;
        lines.push_back(std::move(line));
    });
    for (const Line& line : lines) {
        text += line.key;
        text += ": ";
        if (line.stringKey && bodyLength != nullptr && line.key == "Content-Length")
            text += std::to_string(*bodyLength);
        else
            text += line.value;
        text += "\r\n";
    }
    return text;
}
