// Feeds arbitrary bytes to the input-playback reader as a recording file in
// the save area. The first byte is a plan: with bit 0 set the rest is the
// recording's content before compression, and the target compresses it as
// the recorder's save does, so that the header and frame records are what
// the mutations reach; with bit 0 clear the rest is the file as it lies on
// disk. A recording that loads is played to its end (at most 256 frames).
// A file that does not inflate or is of another version must be refused
// with a message; never a crash, a hang or a leak.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "runner/buffers/buffer.h"
#include "runner/buffers/buffer_table.h"
#include "runner/collections/async_queue.h"
#include "runner/collections/ds_registry.h"
#include "runner/core/console.h"
#include "runner/core/error/error_settings.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/input/input_recorder.h"
#include "tools/fuzz/save_area_scratch.h"

namespace {

DummyConsole s_quiet;

// The content compressed through a buffer, as the recorder saves it.
std::vector<uint8_t> Compressed(const uint8_t* bytes, size_t size)
{
    Buffer_Standard plain;
    std::vector<uint8_t> copy(bytes, bytes + size);
    copy.push_back(0);
    plain.InitOverMemory(copy.data(), static_cast<int32_t>(size), BUFFER_FIXED, 1, false);
    plain.RaiseUsedSize(static_cast<int32_t>(size));
    int32_t packedSize = 0;
    uint8_t* packed = plain.Compress(0, static_cast<int32_t>(size), &packedSize);
    plain.InitEmpty();
    std::vector<uint8_t> out;
    if (packed != nullptr) out.assign(packed, packed + packedSize);
    MM_Free(packed);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    static fuzz_support::SaveAreaScratch* scratch = [] {
        ErrorSettings_SetHeadless(true);
        g_DebugConsole = &s_quiet;
        g_OutputConsole = &s_quiet;
        static fuzz_support::SaveAreaScratch made("corvellan-fuzz-zrc");
        return &made;
    }();
    if (size < 1 || size > 1u << 20) return 0;
    const std::filesystem::path file = scratch->SaveArea() / "take.zrc";
    if ((bytes[0] & 1) != 0) {
        const std::vector<uint8_t> packed = Compressed(bytes + 1, size - 1);
        if (!fuzz_support::SaveAreaScratch::Put(file, packed.data(), packed.size())) __builtin_trap();
    } else if (!fuzz_support::SaveAreaScratch::Put(file, bytes + 1, size - 1)) {
        __builtin_trap();
    }
    // As the built-in does: playback starts whatever the load's outcome.
    InputPlayback_Load("take.zrc");
    InputPlayback_Start();
    for (int frame = 0; frame < 256 && InputRecorder_Playing(); ++frame) InputPlayback_PlayFrame();
    InputRecorder_Reset();
    AsyncEvent_DropPosted();
    DS_FreeAll();
    Buffer_FreeAll();
    return 0;
}
