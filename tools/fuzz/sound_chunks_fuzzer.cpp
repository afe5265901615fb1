// Feeds arbitrary bytes to the sound chunk readers as a file image: the
// first word splits the rest into a SOND chunk and an AUDO chunk, which is
// also read as an AGRP chunk. Records the image cannot hold must be refused:
// never a crash or a read outside the image.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "runner/audio/audio_tables.h"
#include "runner/audio/sound_assets.h"
#include "runner/audio/sound_data.h"
#include "runner/core/console.h"
#include "runner/gamedata/chunk_view.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    if (size < 4 || size > 1u << 20) return 0;
    static DummyConsole quiet;
    g_DebugConsole = &quiet;
    // An exact-size copy, so that a read past the image is caught.
    const std::vector<uint8_t> image(bytes, bytes + size);
    uint32_t split = 0;
    std::memcpy(&split, image.data(), 4);
    const auto rest = static_cast<uint32_t>(size - 4);
    split %= rest + 1;
    ChunkView sond;
    sond.file = image.data();
    sond.fileSize = static_cast<uint32_t>(size);
    sond.start = 4;
    sond.length = split;
    ChunkView audo = sond;
    audo.start = 4 + split;
    audo.length = rest - split;
    Audio_LoadSOND(sond);
    Audio_LoadAUDO(audo);
    Audio_LoadAGRP(audo);
    // Every attached entry lies inside the image with its whole length.
    for (const SoundData* sound : Audio_SoundTable(SoundTable::Sound)) {
        if (sound == nullptr || sound->data == nullptr) continue;
        uint32_t length = 0;
        std::memcpy(&length, sound->data, 4);
        if (sound->data < image.data() || sound->data + 4 + length > image.data() + size) __builtin_trap();
    }
    Audio_ResetTables();
    Audio_ForgetGroups();
    return 0;
}
