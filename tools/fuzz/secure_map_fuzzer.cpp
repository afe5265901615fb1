// Feeds arbitrary bytes to the secure map reader. The first byte is a plan:
// bit 0 puts this machine's header in front of the rest, so that the body
// is reached at all; bit 1 base64-encodes the rest first, so that the JSON
// reader behind the decoding sees the mutated text itself; bit 2 reads
// through a buffer (the load-from-buffer built-in) instead of from memory.
// A map that reads is saved again and read back: the second reading must
// give the same text as the first. Never a crash, a hang or a leak.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "runner/buffers/buffer.h"
#include "runner/buffers/buffer_table.h"
#include "runner/collections/ds_registry.h"
#include "runner/core/console.h"
#include "runner/core/error/error_settings.h"
#include "runner/core/value/value.h"
#include "runner/encoding/base64.h"
#include "runner/json/json_ds.h"
#include "runner/system/ds_map_secure.h"
#include "runner/system/os_info.h"

namespace {

DummyConsole s_quiet;

// The map the buffer built-in read, or -1.
int32_t ReadThroughBuffer(const std::vector<uint8_t>& bytes)
{
    const int32_t index = Buffer_Create(static_cast<int32_t>(bytes.size() > 0 ? bytes.size() : 1), BUFFER_GROW, 1);
    IBuffer* buffer = Buffer_Get(index);
    if (buffer == nullptr) return -1;
    if (!bytes.empty()) buffer->WriteArray(BUFFER_U8, bytes.data(), static_cast<int32_t>(bytes.size()));
    buffer->Seek(0, 0);
    RValue argument;
    RValue_InitRefTyped(&argument, REFTYPE_BUFFER, index);
    RValue result;
    RValue_InitUndefined(&result);
    F_DsMapSecureLoadBuffer(result, nullptr, nullptr, 1, &argument);
    const int32_t map = RValue_Kind(&result) == VALUE_REF ? RValue_RefIndex(&result) : -1;
    RValue_Release(&result);
    RValue_Release(&argument);
    Buffer_Free(index);
    return map;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    static const std::string machine = [] {
        ErrorSettings_SetHeadless(true);
        g_DebugConsole = &s_quiet;
        g_OutputConsole = &s_quiet;
        return Machine_GetId();
    }();
    if (size < 1 || size > 1u << 20) return 0;
    const uint8_t plan = bytes[0];
    std::string rest(reinterpret_cast<const char*>(bytes) + 1, size - 1);
    if ((plan & 2) != 0) {
        std::vector<char> encoded(rest.size() * 4 / 3 + 8, '\0');
        Base64_EncodeBytes(rest.data(), static_cast<int64_t>(rest.size()), encoded.data(),
                           static_cast<int64_t>(encoded.size()));
        rest = encoded.data();
    }
    if ((plan & 1) != 0) rest.insert(0, DsMap_SecureHeader(machine));
    // An exact-size copy, so that a read past the end is caught.
    const std::vector<uint8_t> image(rest.begin(), rest.end());

    int32_t map = -1;
    if ((plan & 4) != 0)
        map = ReadThroughBuffer(image);
    else
        DsMap_SecureRead(image.data(), image.size(), machine, &map);
    if (map >= 0) {
        const std::string first = DsMap_ToJsonText(map);
        const std::string saved = DsMap_SecureText(map, machine);
        int32_t again = -1;
        if (!DsMap_SecureRead(reinterpret_cast<const uint8_t*>(saved.data()), saved.size(), machine, &again) ||
            again < 0)
            __builtin_trap();
        if (DsMap_ToJsonText(again) != first) __builtin_trap();
    }
    DS_FreeAll();
    return 0;
}
