// Feeds arbitrary bytes to buffer_load and buffer_decompress as game code
// calls them: the first byte is a plan, the rest a file in the save area of
// the running game (tools/fuzz/action_game.h). In a step the file is loaded
// into a buffer and the buffer decompressed into another; both are read to
// their ends with buffer_read in the types the plan picks (after a seek it
// picks), summed with buffer_md5, and deleted. A file or a stream that does
// not inflate must give -1, and every read must stay inside its buffer:
// never a crash, a hang or a leak.
#include <cstddef>
#include <cstdint>

#include "runner/buffers/buffer.h"
#include "tools/fuzz/action_game.h"

namespace {

using qwl::Value;

OVCVarRow s_load{"buffer_load", -1};
OVCVarRow s_decompress{"buffer_decompress", -1};
OVCVarRow s_read{"buffer_read", -1};
OVCVarRow s_seek{"buffer_seek", -1};
OVCVarRow s_tell{"buffer_tell", -1};
OVCVarRow s_size{"buffer_get_size", -1};
OVCVarRow s_md5{"buffer_md5", -1};
OVCVarRow s_delete{"buffer_delete", -1};

uint8_t s_plan = 0;

double Number(const Value& value) { return RValue_AsReal(value.get()); }

bool IsBuffer(const Value& value) { return RValue_Kind(value.get()) != VALUE_UNDEFINED && Number(value) >= 0; }

void ReadToTheEnd(CInstance* self, CInstance* other, Value& buffer)
{
    static const double kTypes[] = {BUFFER_U8,  BUFFER_S16, BUFFER_U32,    BUFFER_F32,  BUFFER_F64,
                                    BUFFER_F16, BUFFER_U64, BUFFER_STRING, BUFFER_TEXT, BUFFER_BOOL};
    Value size, at, result;
    qwl::CallBuiltin(self, other, size.get(), s_size, buffer);
    Value offset(static_cast<double>(static_cast<int8_t>(s_plan))), base(static_cast<double>(s_plan & 1));
    fuzz_support::CatchScriptErrors([&] { qwl::CallBuiltin(self, other, result.get(), s_seek, buffer, base, offset); });
    for (int32_t i = 0; i < 4096; ++i) {
        qwl::CallBuiltin(self, other, at.get(), s_tell, buffer);
        if (Number(at) >= Number(size) || Number(at) < 0) break;
        Value type(kTypes[static_cast<size_t>((s_plan >> 1) + i) % std::size(kTypes)]);
        fuzz_support::CatchScriptErrors([&] { qwl::CallBuiltin(self, other, result.get(), s_read, buffer, type); });
    }
    Value from(0.0), whole(-1.0), digest;
    fuzz_support::CatchScriptErrors([&] { qwl::CallBuiltin(self, other, digest.get(), s_md5, buffer, from, whole); });
}

void Step(CInstance* self, CInstance* other)
{
    Value name("input.bin"), loaded, inflated, done;
    qwl::CallBuiltin(self, other, loaded.get(), s_load, name);
    if (!IsBuffer(loaded)) return;
    fuzz_support::CatchScriptErrors([&] { qwl::CallBuiltin(self, other, inflated.get(), s_decompress, loaded); });
    ReadToTheEnd(self, other, loaded);
    if (IsBuffer(inflated)) {
        ReadToTheEnd(self, other, inflated);
        qwl::CallBuiltin(self, other, done.get(), s_delete, inflated);
    }
    qwl::CallBuiltin(self, other, done.get(), s_delete, loaded);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    action_game::StartOnce({&s_load, &s_decompress, &s_read, &s_seek, &s_tell, &s_size, &s_md5, &s_delete});
    if (size < 1 || size > 1u << 20) return 0;
    s_plan = bytes[0];
    action_game::Put("input.bin", bytes + 1, size - 1);
    action_game::RunFrames(1, Step);
    return 0;
}
