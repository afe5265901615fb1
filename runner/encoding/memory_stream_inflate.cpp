// ZDecompressStream: zlib's inflate through two fixed 16 KiB chunks, its
// allocations through the memory manager.
#include <algorithm>
#include <memory>
#include <zlib.h>

#include "runner/core/console.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/encoding/memory_stream.h"

namespace {

constexpr int32_t kChunk = 16384;

voidpf ZAlloc(voidpf, uInt items, uInt size)
{
    return MM_AllocClear(static_cast<uint64_t>(items) * static_cast<uint64_t>(size));
}

void ZFree(voidpf, voidpf block) { MM_Free(block); }

// 0 once the compressed stream ended, else zlib's error (-3 for input that
// runs out first or wants a dictionary, -1 for output that cannot grow).
int Inflate(CStream* input, CStream* output)
{
    z_stream stream{};
    stream.zalloc = ZAlloc;
    stream.zfree = ZFree;
    if (inflateInit(&stream) != Z_OK) return Z_MEM_ERROR;
    auto in = std::make_unique<uint8_t[]>(kChunk);
    auto out = std::make_unique<uint8_t[]>(kChunk);
    int code = Z_DATA_ERROR;
    bool done = false;
    while (!done) {
        const int32_t taken = input->ReadBytes(in.get(), kChunk);
        if (taken < 1) break;  // input exhausted before the end of the stream
        stream.next_in = in.get();
        stream.avail_in = static_cast<uInt>(taken);
        do {
            stream.next_out = out.get();
            stream.avail_out = kChunk;
            const int result = inflate(&stream, Z_NO_FLUSH);
            if (result == Z_NEED_DICT || result == Z_DATA_ERROR || result == Z_MEM_ERROR || result == Z_STREAM_ERROR) {
                code = result == Z_MEM_ERROR ? Z_MEM_ERROR : Z_DATA_ERROR;
                done = true;
                break;
            }
            const int32_t produced = kChunk - static_cast<int32_t>(stream.avail_out);
            if (produced > 0 && output->WriteBytes(out.get(), produced) != produced) {
                code = -1;
                done = true;
                break;
            }
            if (result == Z_STREAM_END) {
                code = Z_OK;
                done = true;
                break;
            }
        } while (stream.avail_out == 0);
    }
    inflateEnd(&stream);
    return code;
}

}  // namespace

CStream* ZDecompressStream(CStream* source)
{
    auto output = std::make_unique<CStream>(0);
    CStream input(0);
    const auto length = static_cast<uint32_t>(source->ReadInt32());
    if (length > 0) {
        // In place: only the bytes that really follow the length word.
        const int64_t take = std::min<int64_t>(length, source->BytesLeft());
        input.UseExternal(take > 0 ? source->Data() + source->Position() : nullptr, take);
        source->Seek(static_cast<int32_t>(source->Position() + take), 0);
    } else {
        input.UseExternal(source->Data(), source->Capacity());
        source->Seek(0, 2);
    }
    g_DebugConsole->Output("ZDecompressStream %d\n", static_cast<int32_t>(length));
    if (Inflate(&input, output.get()) != Z_OK) return nullptr;
    g_DebugConsole->Output("Done ZDecompressStream\n");
    output->Seek(0, 0);
    return output.release();
}
