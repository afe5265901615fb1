// Feeds arbitrary bytes to a sprite record's art blocks and follows what the
// sprite's load does with them. An even first byte reads the rest as a
// vector block; bit 1 of it makes the sprite one that collides by its
// masks. An odd one reads the texts of a skeleton block: the second byte
// gives the page count (1 to 4) and the next four the JSON text's length,
// cut to what is left; the atlas text follows it. The texts are scrambled
// as the game data holds them, so the inputs stay plain text.
//
// The sprite is filled as the game data's sprite reader fills it: its
// frame entries name a texture page, the block is read, the masks decoded
// and the textures made on the null device (tools/fuzz/fuzz_graphics.h);
// then its first frames are drawn and its masks tested, as the first frame
// of a room showing it would. A damaged block must give false (vector) or a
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
#include "runner/assets/sprite.h"
#include "runner/assets/vector_sprite.h"
#include "runner/draw/sprite/sprite_draw.h"
#include "runner/gfx/texture/texture_page_entry.h"
#include "runner/gfx/texture/texture_pages.h"
#include "tools/fuzz/fuzz_graphics.h"

namespace {

// The page every entry of the sprite names, and the entries: a whole page
// and a corner of it.
TexturePageEntry* Entries()
{
    static TexturePageEntry entries[2] = {};
    static const bool made = [] {
        std::vector<uint32_t> pixels(64 * 32, 0xFF00FF00u);
        const auto page = static_cast<int16_t>(GR_Texture_Create(64, 32, 6, pixels.data(), 64 * 32 * 4));
        entries[0] = {0, 0, 64, 32, 0, 0, 64, 32, 64, 32, page};
        entries[1] = {8, 8, 16, 8, 2, 2, 16, 8, 20, 12, page};
        return true;
    }();
    (void)made;
    return entries;
}

void DrawAndTest(const CSprite& sprite)
{
    for (const float frame : {0.0f, 1.0f}) Sprite_Draw(&sprite, frame, 40, 40, 1, 1, 0, 0xFFFFFF, 1.0f);
    Sprite_Draw(&sprite, 0, 100, 60, -2.5f, 0.5f, 30, 0xFF8040, 0.5f);
    if (sprite.collisionKind == SPRITE_COLLISION_PRECISE) {
        const float box[4] = {0, 0, static_cast<float>(sprite.width), static_cast<float>(sprite.height)};
        const SpritePlacement at{0, box, 0, 0, 1, 1, 0};
        sprite.PreciseCollision_Rect(at, -4, -4, 400, 400);
        sprite.PreciseCollision_Point(at, 1.5f, 1.5f);
    }
    fuzz_support::Graphics_NextFrame();
}

void VectorSprite(const uint8_t* bytes, size_t size, bool precise)
{
    // An exact-size copy, so that a read past the block is caught.
    const std::vector<uint8_t> block(bytes, bytes + size);
    CSprite sprite;
    sprite.fromGameData = true;
    sprite.kind = SPRITE_KIND_VECTOR;
    sprite.collisionKind = precise ? SPRITE_COLLISION_PRECISE : SPRITE_COLLISION_BOX;
    std::string error;
    if (!sprite.LoadVectorFrames(block.data(), block.size(), 4, 4, &error)) {
        if (error.empty()) __builtin_trap();
        return;
    }
    TexturePageEntry* entries = Entries();
    sprite.vectorArt->entries.assign({&entries[0], &entries[1]});
    DrawAndTest(sprite);
}

void SkeletonSprite(const uint8_t* bytes, size_t size)
{
    if (size < 6) return;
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
    TexturePageEntry* entries = Entries();
    TexturePageEntry* const pageEntries[2] = {&entries[0], &entries[1]};
    CSprite sprite;
    sprite.fromGameData = true;
    sprite.kind = SPRITE_KIND_SKELETON;
    sprite.frameCount = 0x7fffffff;
    sprite.skeleton = new CSkeletonSprite(text.data(), static_cast<int32_t>(jsonLength),
                                          static_cast<int32_t>(textLength - jsonLength), pageCount,
                                          reinterpret_cast<const uint8_t*>(pages), pageEntries, 2);
    if (sprite.skeleton->data == nullptr && sprite.skeleton->LastError()[0] == '\0') __builtin_trap();
    DrawAndTest(sprite);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    fuzz_support::Graphics_StartOnce();
    if (size < 1 || size > 1u << 20) return 0;
    if ((bytes[0] & 1) == 0)
        VectorSprite(bytes + 1, size - 1, (bytes[0] & 2) != 0);
    else
        SkeletonSprite(bytes, size);
    return 0;
}
