// The typed memory stream over arbitrary bytes: hex text in, typed reads to
// the end, and the inflation of a length-prefixed block. Nothing may be read
// outside the stream's block, and a block that does not inflate gives none.
#include <cstddef>
#include <cstdint>
#include <string>

#include "runner/core/console.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/encoding/memory_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    static DummyConsole quiet;
    g_DebugConsole = &quiet;
    if (size < 1 || size > (1 << 20)) return 0;

    // The first byte picks the reads; the rest is the data.
    const uint8_t plan = bytes[0];
    CStream stream(0);
    stream.WriteBytes(bytes + 1, static_cast<int32_t>(size - 1));
    stream.Seek(static_cast<int8_t>(plan), plan & 1);
    for (int i = 0; i < 64 && stream.BytesLeft() > 0; ++i) {
        switch (((plan >> 1) + i) & 3) {
        case 0: stream.ReadInt32(); break;
        case 1: stream.ReadDouble(); break;
        case 2: MM_Free(stream.ReadString()); break;
        default: {
            char scratch[16];
            stream.ReadBytes(scratch, (plan >> 3) & 15);
            break;
        }
        }
    }
    stream.Seek(0, 0);
    delete ZDecompressStream(&stream);

    const std::string text(reinterpret_cast<const char*>(bytes) + 1, size - 1);
    CStream fromText(0);
    fromText.FromHex(text.c_str());
    MM_Free(fromText.ToHex());
    delete ZDecompressStream(&fromText);
    return 0;
}
