// Feeds arbitrary bytes to the asset chunk readers read after the code: the
// first byte picks the reader (SEQN, ACRV, TMLN, PATH, PSEM, PSYS, EXTN,
// TAGS, LANG), the rest is the file image. The chunk's data starts at offset
// 16, after a file header and a chunk header as the writer lays them out;
// its length is the chunk header's word, cut to the image. A record the
// image cannot hold must be refused or read short: never a crash or a read
// outside the image.
//
// Each input runs as one cycle of the restart loop does: the once-per-cycle
// start-up, the reader, then the run's shut-down, so that what the reader
// made is freed again and a leak is the reader's own.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "runner/core/console.h"
#include "runner/core/error/error_settings.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/gamedata/chunk_view.h"
#include "runner/gamedata/game_data.h"
#include "runner/instance/events/timeline.h"
#include "runner/lookup/asset_tags.h"
#include "runner/particles/particle_assets.h"
#include "runner/paths/path.h"
#include "runner/sequence/animcurve.h"
#include "runner/sequence/sequence_chunk.h"
#include "runner/shell/game_data_load.h"
#include "runner/shell/shutdown.h"
#include "runner/shell/startup.h"
#include "runner/system/extension_records.h"
#include "runner/system/language_table.h"

namespace {

struct FatalExit {};

[[noreturn]] void ThrowInsteadOfExit(int) { throw FatalExit{}; }

DummyConsole s_quiet;

constexpr ChunkReader kReaders[] = {SEQN_Load, ACRV_Load,           TMLN_Load, Path_Load,         PSEM_Load,
                                    PSYS_Load, Extension_Load, TAGS_Load, Language_LoadChunk};
constexpr uint32_t kTags[] = {ChunkTag("SEQN"), ChunkTag("ACRV"), ChunkTag("TMLN"), ChunkTag("PATH"), ChunkTag("PSEM"),
                              ChunkTag("PSYS"), ChunkTag("EXTN"), ChunkTag("TAGS"), ChunkTag("LANG")};
constexpr size_t kReaderCount = sizeof(kReaders) / sizeof(kReaders[0]);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    static const bool setUp = [] {
        ErrorSettings_SetHeadless(true);
        g_DebugConsole = &s_quiet;
        g_OutputConsole = &s_quiet;
        g_GameDataFatalExit = ThrowInsteadOfExit;
        return true;
    }();
    (void)setUp;
    if (size < 1 + 16 || size > 1u << 20) return 0;
    const size_t pick = bytes[0] % kReaderCount;
    const auto fileSize = static_cast<uint32_t>(size - 1);

    Runner_InitOnce();
    // An exact-size block, so that a read past the image is caught; the game
    // data owns it and the shut-down frees it.
    auto* image = static_cast<uint8_t*>(MM_Alloc(fileSize));
    std::memcpy(image, bytes + 1, fileSize);
    g_GameData.data = image;
    g_GameData.size = fileSize;
    ChunkView chunk;
    chunk.file = image;
    chunk.fileSize = fileSize;
    chunk.start = 16;
    uint32_t length = 0;
    std::memcpy(&length, image + 12, 4);
    chunk.length = std::min(length, fileSize - 16);
    chunk.tag = kTags[pick];
    try {
        kReaders[pick](chunk);
    } catch (const FatalExit&) {
    }
    Runner_Shutdown();
    Runner_FreeRunState();
    ParticleAssets_Free();
    Extension_Clear();
    return 0;
}
