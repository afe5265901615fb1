// Cloud storage requests, analytics, sensors, permissions, orientation and
// the small answers of the Orva group. The platform hooks are empty here:
// a cloud request gets its id and nothing follows it.
#include <string>
#include <vector>

#include "runner/collections/async_queue.h"
#include "runner/collections/ds_entry_points.h"
#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/timing.h"
#include "runner/core/value/value.h"
#include "runner/gamedata/game_data.h"
#include "runner/script/argument_getters.h"
#include "runner/storage/load_save.h"
#include "runner/system/orva_builtins.h"

namespace {

constexpr int32_t kCloudSubtype = 67;

bool IsString(const RValue& value) { return RValue_Kind(&value) == VALUE_STRING; }

bool IsNumber(const RValue& value)
{
    const uint32_t kind = RValue_Kind(&value);
    return kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64 || kind == VALUE_BOOL;
}

// The checks both cloud saves make: false (after the report) when the call
// cannot be a save.
bool CloudArgumentsOk(int32_t argc, const RValue* args)
{
    if (argc != 2) {
        Error_Show("Illegal argument count");
        return false;
    }
    if (!IsString(args[0]) && !IsString(args[1])) {
        Error_Show("Illegal argument type");
        return false;
    }
    return true;
}

}  // namespace

// The request's buffer capacity is the download's size and its data length
// the offset where the payload starts.
int32_t Orva_CloudFuncAsync(HTTP_REQ_CONTEXT* request, void* /*userData*/, int32_t* map)
{
    const int32_t size = request->bufferCapacity > 0 && request->buffer != nullptr ? request->bufferCapacity : 0;
    int32_t offset = request->dataLength.load();
    if (offset < 0) offset = 0;
    if (offset > size) offset = size;
    const char* bytes = reinterpret_cast<const char*>(request->buffer);
    const std::string description = size > 0 ? std::string(bytes, static_cast<size_t>(offset)) : std::string();
    const std::string payload =
        size > 0 ? std::string(bytes + offset, static_cast<size_t>(size - offset)) : std::string();
    const std::string whole = size > 0 ? std::string(bytes, static_cast<size_t>(size)) : std::string();
    g_OutputConsole->Output("CloudFuncAsync. nDownloadBufferSize: %d. nDownloadOffset: %d. Buffer: %s.\n", size,
                            offset, whole.c_str());
    const int32_t status = request->status.load();
    std::vector<DsMapPair> pairs;
    pairs.push_back({"id", static_cast<double>(request->id), nullptr});
    pairs.push_back({"status", static_cast<double>(status), nullptr});
    if (status >= 0) pairs.push_back({"description", 0.0, description.c_str()});
    if (status == 0) pairs.push_back({"resultString", 0.0, payload.c_str()});
    if (status < 0) pairs.push_back({"errorString", 0.0, payload.c_str()});
    *map = DsMap_CreateFromPairArray(pairs.data(), static_cast<int32_t>(pairs.size()));
    return kCloudSubtype;
}

void F_CloudFileSave(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t argc, RValue* args)
{
    RValue_InitReal(&result, 0.0);
    if (!CloudArgumentsOk(argc, args)) return;
    const char* name = Arg_GetString(args, 0);
    int32_t size = 0;
    uint8_t* data = LoadSave_SaveFileExists(name) ? LoadSave_LoadSaveFile(name, &size) : nullptr;
    if (data == nullptr) data = LoadSave_LoadBundleFile(name, &size);
    if (data == nullptr) {
        g_DebugConsole->Output("ERROR!!! :: Failed to open file: %s\n", name);
        return;
    }
    // The platform's cloud save would take the data and the description here.
    MM_Free(data);
    RValue_InitReal(&result, AsyncRequest_NextId());
}

void F_CloudStringSave(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t argc, RValue* args)
{
    RValue_InitReal(&result, 0.0);
    if (!CloudArgumentsOk(argc, args)) return;
    RValue_InitReal(&result, AsyncRequest_NextId());
}

void F_CloudSynchronise(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/,
                        RValue* /*args*/)
{
    RValue_InitReal(&result, AsyncRequest_NextId());
}

void F_AnalyticsEvent(RValue& /*result*/, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/, RValue* args)
{
    // The platform's analytics hook takes the name; there is none here.
    Arg_GetString(args, 0);
}

void F_AnalyticsEventExt(RValue& /*result*/, CInstance* /*self*/, CInstance* /*other*/, int32_t argc, RValue* args)
{
    if (argc < 1) return;
    Arg_GetString(args, 0);
    if (argc < 3) return;
    for (int32_t i = 1; i < argc; i += 2) {
        if (i + 1 >= argc || !IsString(args[i]) || !IsNumber(args[i + 1])) {
            Error_Show("malformed analytics parameter must be string, number pair");
            return;
        }
    }
    // The extended analytics hook would take the name and the pairs here.
}

void F_OsGetConfig(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/, RValue* /*args*/)
{
    const char* name = g_GameHeader.configName;
    RValue_InitString(&result, name != nullptr ? name : "Default");
}

void F_GetTimer(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/, RValue* /*args*/)
{
    RValue_InitReal(&result, static_cast<double>(Timing_GetTimeUS()));
}

void F_CodeIsCompiled(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/, RValue* /*args*/)
{
    RValue_InitReal(&result, 1.0);
}

void F_OrvaZero(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/, RValue* /*args*/)
{
    RValue_InitReal(&result, 0.0);
}

void F_OsLockOrientation(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t argc, RValue* args)
{
    // The orientation hook would take the game's orientations or the current one.
    if (argc > 0) Arg_GetReal(args, 0);
    RValue_InitReal(&result, 0.0);
}

void F_OsSetOrientationLock(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t argc, RValue* args)
{
    for (int32_t i = 0; i < argc && i < 2; ++i) Arg_GetBool(args, i);
    RValue_InitReal(&result, 0.0);
}

void F_ShopLeaveRating(RValue& /*result*/, CInstance* /*self*/, CInstance* /*other*/, int32_t argc, RValue* args)
{
    // The rating hook would take the four texts.
    for (int32_t i = 0; i < argc && i < 4; ++i) Arg_GetString(args, i);
}

void F_ExtensionStubfuncString(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/,
                               RValue* /*args*/)
{
    RValue_InitString(&result, "");
}
