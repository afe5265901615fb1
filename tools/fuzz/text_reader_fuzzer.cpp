// Feeds arbitrary text to the text-file reader the way game code reads it:
// the first bytes choose a sequence of reads (read_string, readln,
// read_real, eof, eoln), the rest is the file. Every read must end inside
// the text: never a crash, a hang or an access outside it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "runner/core/console.h"
#include "runner/core/value/value.h"
#include "runner/storage/file_builtins.h"

namespace {

constexpr size_t kOps = 16;

void Release(RValue& value)
{
    RValue_Release(&value);
    RValue_InitUndefined(&value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    static DummyConsole quiet;
    g_DebugConsole = &quiet;
    g_OutputConsole = &quiet;
    if (size < kOps) return 0;
    const std::string text(reinterpret_cast<const char*>(bytes + kOps), size - kOps);
    RValue argument;
    RValue_InitString(&argument, text.c_str());
    RValue result;
    RValue_InitUndefined(&result);
    F_FileTextOpenFromString(result, nullptr, nullptr, 1, &argument);
    RValue_Release(&argument);
    RValue id = result;
    // Each op byte: its low 3 bits the read, its high bits how often.
    for (size_t i = 0; i < kOps; ++i) {
        for (int repeat = 0; repeat <= (bytes[i] >> 5); ++repeat) {
            RValue out;
            RValue_InitUndefined(&out);
            switch (bytes[i] & 7) {
            case 0: F_FileTextReadString(out, nullptr, nullptr, 1, &id); break;
            case 1: F_FileTextReadln(out, nullptr, nullptr, 1, &id); break;
            case 2: F_FileTextReadReal(out, nullptr, nullptr, 1, &id); break;
            case 3: F_FileTextEof(out, nullptr, nullptr, 1, &id); break;
            default: F_FileTextEoln(out, nullptr, nullptr, 1, &id); break;
            }
            Release(out);
        }
    }
    RValue none;
    RValue_InitUndefined(&none);
    F_FileTextClose(none, nullptr, nullptr, 1, &id);
    return 0;
}
