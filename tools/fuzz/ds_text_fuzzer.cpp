// Feeds arbitrary text to the read of every structure kind's text form (each
// generation, with and without the legacy flag, and the map's colon text),
// then writes each structure out and reads that back. A run must end with
// the structure read or left alone: never a crash, a hang or a bad access.
// Records claiming more than 65536 positions are passed over (see
// ClaimsFewPositions).
#include <cstddef>
#include <cstdint>
#include <string>

#include "runner/collections/ds_grid.h"
#include "runner/collections/ds_list.h"
#include "runner/collections/ds_map.h"
#include "runner/collections/ds_priority.h"
#include "runner/collections/ds_queue.h"
#include "runner/collections/ds_registry.h"
#include "runner/collections/ds_stack.h"
#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/core/gc/gc.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/encoding/memory_stream.h"

namespace {

// A record whose counters claim more positions than this is not read: the
// reader makes every position it claims up front (a record cut short reads
// its missing values as the real 0), so such a record costs only memory, and
// writing it back would visit every position.
constexpr int64_t kMostPositions = 1 << 16;

bool ClaimsFewPositions(const char* text)
{
    CStream stream(0);
    stream.FromHex(text);
    stream.ReadInt32();  // the version word
    const int64_t a = stream.ReadInt32(), b = stream.ReadInt32(), c = stream.ReadInt32();
    for (const int64_t counter : {a, b, c, a * b})
        if (counter > kMostPositions || counter < -kMostPositions) return false;
    return true;
}

template <typename Structure>
void ReadAndBack(const char* text, bool legacy)
{
    Structure structure;
    structure.ReadText(text, legacy);
    char* written = structure.WriteText();
    Structure again;
    again.ReadText(written, false);
    MM_Free(written);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    static DummyConsole quiet;
    g_DebugConsole = &quiet;
    g_OutputConsole = &quiet;
    g_ErrorsSuppressed = true;
    // The first byte picks the version word's kind and generation, so that
    // every reader sees texts past its version check.
    if (size < 1) return 0;
    static const int32_t kVersions[] = {101, 102, 103, 201, 202, 203, 301, 302, 303,
                                        401, 402, 403, 501, 502, 503, 601, 602, 603};
    const int32_t version = kVersions[bytes[0] % std::size(kVersions)];
    const bool legacy = (bytes[0] & 0x80) != 0;
    char prefix[9];
    for (int i = 0; i < 4; ++i) {
        const auto byte = static_cast<uint8_t>(version >> (8 * i));
        prefix[2 * i] = "0123456789ABCDEF"[byte >> 4];
        prefix[2 * i + 1] = "0123456789ABCDEF"[byte & 0xF];
    }
    prefix[8] = '\0';
    // The rest once as the record's bytes in hex, and once as text of its own
    // (for the hex scan and the colon text).
    const std::string raw(reinterpret_cast<const char*>(bytes) + 1, size - 1);
    std::string text = prefix;
    for (const char c : raw) {
        text += "0123456789ABCDEF"[static_cast<uint8_t>(c) >> 4];
        text += "0123456789ABCDEF"[static_cast<uint8_t>(c) & 0xF];
    }

    for (const std::string* input : {static_cast<const std::string*>(&text), &raw}) {
        const char* chars = input->c_str();
        if (!ClaimsFewPositions(chars)) continue;
        ReadAndBack<CDS_Stack>(chars, legacy);
        ReadAndBack<CDS_Queue>(chars, legacy);
        ReadAndBack<CDS_List>(chars, legacy);
        ReadAndBack<CDS_Priority>(chars, legacy);
        ReadAndBack<CDS_Grid>(chars, legacy);
        CDS_Map map;
        map.ReadText(chars);
        char* written = map.WriteText();
        CDS_Map again;
        again.ReadText(written);
        MM_Free(written);
    }
    DS_FreeAll();
    GC_CollectAll();
    return 0;
}
