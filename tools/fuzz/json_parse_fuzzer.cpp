// Feeds arbitrary text to json_parse, then writes what it read back out with
// json_stringify, and reads the same text as json_decode does. A run must end
// in a value or a reported parse error: never a crash, a hang or a bad access.
// Everything an input made is freed again before the next one.
#include <cstddef>
#include <cstdint>
#include <string>

#include "runner/collections/ds_registry.h"
#include "runner/core/error/error.h"
#include "runner/core/gc/gc.h"
#include "runner/core/value/value.h"
#include "runner/json/json_builtins.h"

namespace {

void CallQuietly(void (*builtin)(RValue&, CInstance*, CInstance*, int32_t, RValue*), RValue* args, RValue* result)
{
    RValue_InitUndefined(result);
    builtin(*result, nullptr, nullptr, 1, args);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    g_ErrorsSuppressed = true;
    const std::string text(reinterpret_cast<const char*>(bytes), size);
    RValue argument;
    RValue_InitString(&argument, text.c_str());

    RValue parsed;
    CallQuietly(F_JsonParse, &argument, &parsed);
    g_ErrorPending = false;
    RValue written;
    CallQuietly(F_JsonStringify, &parsed, &written);
    RValue decoded;
    CallQuietly(F_JsonDecode, &argument, &decoded);

    RValue_Release(&written);
    RValue_Release(&decoded);
    RValue_Release(&parsed);
    RValue_Release(&argument);
    DS_FreeAll();
    GC_CollectAll();
    return 0;
}
