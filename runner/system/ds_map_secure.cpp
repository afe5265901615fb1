#include "runner/system/ds_map_secure.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "runner/buffers/buffer.h"
#include "runner/buffers/buffer_table.h"
#include "runner/collections/ds_builtins_internal.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/value/value.h"
#include "runner/encoding/base64.h"
#include "runner/encoding/sha1.h"
#include "runner/json/json_ds.h"
#include "runner/script/argument_getters.h"
#include "runner/storage/load_save.h"
#include "runner/system/os_info.h"

namespace {

// The header's derivation. A three-digit tag comes from the identifier's
// middle character and one of two mixing bytes (picked by that character's
// low bit); it is inserted into the identifier at a position its first
// character picks. The header interleaves the words of the SHA-1 of that
// text and of the tag, each with its zero byte.
constexpr uint32_t kMixEven = 0x5B;
constexpr uint32_t kMixOdd = 0xC7;

void Digest(const char* text, size_t length, uint32_t words[5])
{
    SHA1Context context;
    SHA1_Reset(&context);
    SHA1_Input(&context, text, static_cast<int64_t>(length));
    SHA1_Result(&context);
    for (int i = 0; i < 5; ++i) words[i] = context.state[i];
}

// The map as a new reference value with that index (-1 included).
void MapResult(RValue& result, int32_t map)
{
    RValue_Release(&result);
    RValue_InitRefTyped(&result, REFTYPE_DS_MAP, map);
}

}  // namespace

std::string DsMap_SecureHeader(const std::string& machineId)
{
    const std::string id = machineId.empty() ? std::string("NOT SUPPORTED") : machineId;
    const auto middle = static_cast<uint8_t>(id[id.size() / 2]);
    const uint32_t mix = (middle & 1) != 0 ? kMixOdd : kMixEven;
    char tag[4];
    std::snprintf(tag, sizeof tag, "%03u", (middle * 7u + mix) % 1000u);
    std::string text = id;
    text.insert(static_cast<uint8_t>(id[0]) % id.size(), tag);
    uint32_t a[5];
    uint32_t b[5];
    Digest(text.c_str(), text.size() + 1, a);
    Digest(tag, sizeof tag, b);
    char header[kDsMapSecureHeaderLength + 1];
    for (int i = 0; i < 5; ++i) std::snprintf(header + 16 * i, 17, "%08x%08x", a[i], b[i]);
    return std::string(header, kDsMapSecureHeaderLength);
}

bool DsMap_SecureHeaderMatches(const uint8_t* bytes, size_t size, const std::string& machineId)
{
    if (bytes == nullptr || size < kDsMapSecureHeaderLength) return false;
    const std::string header = DsMap_SecureHeader(machineId);
    return std::memcmp(bytes, header.data(), kDsMapSecureHeaderLength) == 0;
}

std::string DsMap_SecureText(int32_t map, const std::string& machineId)
{
    std::string json = DsMap_ToJsonText(map);
    if (json.empty()) json = "{ }";
    // The text's terminating zero is encoded too.
    const int64_t length = static_cast<int64_t>(json.size()) + 1;
    std::vector<char> encoded(static_cast<size_t>(length * 4 / 3 + 4), '\0');
    Base64_EncodeBytes(json.c_str(), length, encoded.data(), static_cast<int64_t>(encoded.size()));
    return DsMap_SecureHeader(machineId) + encoded.data();
}

bool DsMap_SecureRead(const uint8_t* bytes, size_t size, const std::string& machineId, int32_t* map)
{
    *map = -1;
    if (!DsMap_SecureHeaderMatches(bytes, size, machineId)) return false;
    const size_t bodyLength = size - kDsMapSecureHeaderLength;
    std::string body(reinterpret_cast<const char*>(bytes) + kDsMapSecureHeaderLength, bodyLength);
    // A zero inside the body ends the text there, as it ends the decoding.
    std::vector<char> decoded((bodyLength + 1) * 3 / 4 + 4, '\0');
    Base64_DecodeToMemory(body.c_str(), static_cast<int64_t>(decoded.size()) - 1, decoded.data(), true);
    *map = DsMap_FromJsonText(decoded.data(), -1);
    return true;
}

void F_DsMapSecureSave(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_InitReal(&result, 0.0);
    int32_t map = -1;
    if (DsMap_FromArg(args, 0, &map) == nullptr) return;
    const char* name = Arg_GetString(args, 1);
    const std::string text = DsMap_SecureText(map, Machine_GetId());
    // Through a new file that then takes the name; a failure is not reported.
    LoadSave_WriteSaveFile(name, text.data(), text.size());
}

void F_DsMapSecureLoad(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_InitReal(&result, -1.0);
    const char* name = Arg_GetString(args, 0);
    int32_t size = 0;
    uint8_t* bytes = LoadSave_LoadSaveFile(name, &size);
    if (bytes == nullptr) return;
    int32_t map = -1;
    if (DsMap_SecureRead(bytes, static_cast<size_t>(size), Machine_GetId(), &map)) MapResult(result, map);
    MM_Free(bytes);
}

void F_DsMapSecureSaveBuffer(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    int32_t map = -1;
    if (DsMap_FromArg(args, 0, &map) == nullptr) return;
    const int32_t buffer = Arg_GetInt32(args, 1);
    RValue text;
    RValue_InitString(&text, DsMap_SecureText(map, Machine_GetId()).c_str());
    const int32_t written = Buffer_WriteValueAt(buffer, BUFFER_TEXT, &text);
    RValue_Release(&text);
    RValue_InitReal(&result, written);
}

void F_DsMapSecureLoadBuffer(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_InitReal(&result, -1.0);
    IBuffer* buffer = Buffer_Get(static_cast<int32_t>(Arg_GetRef(args, 0, REFTYPE_BUFFER)));
    if (buffer == nullptr) return;
    // The header from the position on, then what the buffer's whole size allows.
    std::vector<uint8_t> bytes(kDsMapSecureHeaderLength);
    if (buffer->ReadBytes(bytes.data(), 1, kDsMapSecureHeaderLength) != kDsMapSecureHeaderLength) return;
    if (!DsMap_SecureHeaderMatches(bytes.data(), bytes.size(), Machine_GetId())) return;
    const int32_t rest = buffer->Size() - static_cast<int32_t>(kDsMapSecureHeaderLength) + 1;
    if (rest > 0) {
        bytes.resize(kDsMapSecureHeaderLength + static_cast<size_t>(rest));
        const int32_t got = buffer->ReadBytes(bytes.data() + kDsMapSecureHeaderLength, 1, rest);
        bytes.resize(kDsMapSecureHeaderLength + static_cast<size_t>(got > 0 ? got : 0));
    }
    int32_t map = -1;
    if (DsMap_SecureRead(bytes.data(), bytes.size(), Machine_GetId(), &map)) MapResult(result, map);
}
