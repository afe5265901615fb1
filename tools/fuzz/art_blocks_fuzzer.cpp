// Feeds arbitrary bytes to the readers of a sprite record's art blocks. An
// even first byte reads the rest as a vector block; an odd one as the texts
// of a skeleton block: the second byte gives the page count (1 to 4) and the
// next four the JSON text's length, cut to what is left; the atlas text
// follows it. The texts are scrambled as the game data holds them, so the
// inputs stay plain text. A damaged block must give false (vector) or a
// sprite with its reason and no data (skeleton): never a crash, a hang or a
// read outside the block.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "runner/assets/skeleton_block.h"
#include "runner/assets/skeleton_sprite.h"
#include "runner/assets/vector_sprite.h"
#include "runner/core/console.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    static DummyConsole quiet;
    g_DebugConsole = &quiet;
    if (size < 1 || size > 1u << 20) return 0;
    if ((bytes[0] & 1) == 0) {
        // An exact-size copy, so that a read past the block is caught.
        const std::vector<uint8_t> block(bytes + 1, bytes + size);
        VectorArt art;
        std::string error;
        const bool read = VectorBlock_Read(block.data(), block.size(), &art, &error);
        if (!read && error.empty()) __builtin_trap();
        return 0;
    }
    if (size < 6) return 0;
    const int32_t pageCount = 1 + (bytes[1] & 3);
    uint32_t jsonLength = 0;
    std::memcpy(&jsonLength, bytes + 2, 4);
    const auto textLength = static_cast<uint32_t>(size - 6);
    jsonLength = std::min(jsonLength, textLength);
    // One byte spare, so that empty texts still lie at a real address as in the game data.
    std::vector<uint8_t> text(bytes + 6, bytes + size);
    text.push_back(0);
    Skeleton_ScrambleText(text.data(), jsonLength);
    Skeleton_ScrambleText(text.data() + jsonLength, textLength - jsonLength);
    uint32_t pages[4 * 3] = {64, 32, 0, 16, 16, 0, 1, 1, 0, 0, 0, 0};
    CSkeletonSprite sprite(text.data(), static_cast<int32_t>(jsonLength), static_cast<int32_t>(textLength - jsonLength),
                           pageCount, reinterpret_cast<const uint8_t*>(pages), nullptr, 0);
    if (sprite.data == nullptr && sprite.LastError()[0] == '\0') __builtin_trap();
    return 0;
}
